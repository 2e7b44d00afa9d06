/*
 * Dialog with the debit VAT, credit VAT and balance for a chosen year and VAT period. Each change
 * of either input reruns the register computation on the open database and writes the three
 * formatted amounts into their labels. The one-page printout reads those label texts back rather
 * than computing again. The period's documents are fetched anew for their own printout and
 * worksheet export, from the same year and period. Computations run inside kit::guarded with the
 * context's prompt service.
 */
#include "ui/analysis/TFRegistroIva.h"
#include <QApplication>
#include <QComboBox>
#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QSpinBox>
#include <QVBoxLayout>
#include "core/analysis/VatRegister.h"
#include "core/reports/Layout.h"
#include "core/store/Periods.h"
#include "core/store/TDM.h"
#include "core/reports/XlsxSheet.h"
#include "ui/kit/ErrorHandler.h"
#include "ui/kit/LongWork.h"
#include "ui/kit/PromptService.h"
#include "ui/kit/ReportPreview.h"

namespace clb::ui::analysis {

// The hint flags ask for a title bar with only a close button, and for a fixed-size frame on
// Windows.
TFRegistroIva::TFRegistroIva(kit::AppContext& ctx, QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::WindowTitleHint | Qt::WindowCloseButtonHint | Qt::MSWindowsFixedSizeDialogHint),
      ctx_(ctx)
{
    setObjectName(QStringLiteral("FRegistroIva"));
    setWindowTitle(QStringLiteral("Registro Iva"));

    auto* v = new QVBoxLayout(this);
    // Fixed to what it holds, growing with a longer figure: a window manager then
    // draws no resize handle under it.
    v->setSizeConstraint(QLayout::SetFixedSize);
    v->setContentsMargins(16, 14, 16, 14);
    v->setSpacing(12);

    auto* inputs = new QHBoxLayout;
    inputs->setSpacing(8);
    auto* annoCaption = new QLabel(QStringLiteral("Anno"), this);
    inputs->addWidget(annoCaption);
    anno_ = new QSpinBox(this);
    anno_->setObjectName(QStringLiteral("SEAnno"));
    // Years outside 1900..3000 cannot be entered, so the engine only ever receives years in that
    // range.
    anno_->setRange(1900, 3000);
    anno_->setMinimumWidth(80);
    // setBuddy ties each caption to its input for keyboard focus.
    annoCaption->setBuddy(anno_);
    inputs->addWidget(anno_);
    inputs->addSpacing(12);
    auto* periodoCaption = new QLabel(QStringLiteral("Periodo"), this);
    inputs->addWidget(periodoCaption);
    periodo_ = new QComboBox(this);
    periodo_->setObjectName(QStringLiteral("CBPeriodo"));
    // The combo's index is passed to the engine as the period, so the captions must stay in the
    // engine's period order.
    periodo_->addItems(store::vatPeriodCaptions());
    // Tall enough for kVatPeriodCount rows.
    periodo_->setMaxVisibleItems(clb::analysis::kVatPeriodCount);
    periodo_->setMinimumWidth(150);
    periodoCaption->setBuddy(periodo_);
    inputs->addWidget(periodo_, 1);
    v->addLayout(inputs);

    auto* figures = new QGridLayout;
    figures->setHorizontalSpacing(24);
    figures->setVerticalSpacing(8);
    // The labels start from the currency text of a zero amount, so the dialog has its size before
    // the first computation.
    const QString zero = ctx_.dm.currency(store::Money());
    // Builds one right-aligned amount label; bold is used only for the balance.
    auto amount = [&](const char* name, bool bold) {
        auto* l = new QLabel(zero, this);
        l->setObjectName(QLatin1String(name));
        l->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        l->setMinimumWidth(130);
        if (bold) {
            QFont f = l->font();
            f.setBold(true);
            l->setFont(f);
        }
        return l;
    };
    figures->addWidget(new QLabel(QStringLiteral("Iva a debito (Entrate)"), this), 0, 0);
    debito_ = amount("LIvaDebito", false);
    figures->addWidget(debito_, 0, 1);
    figures->addWidget(new QLabel(QStringLiteral("Iva a credito (Uscite)"), this), 1, 0);
    credito_ = amount("LIvaCredito", false);
    figures->addWidget(credito_, 1, 1);
    auto* rule = new QFrame(this);
    rule->setFrameShape(QFrame::HLine);
    rule->setFrameShadow(QFrame::Sunken);
    figures->addWidget(rule, 2, 0, 1, 2);
    auto* saldoCaption = new QLabel(QStringLiteral("Saldo"), this);
    QFont bold = saldoCaption->font();
    bold.setBold(true);
    saldoCaption->setFont(bold);
    figures->addWidget(saldoCaption, 3, 0);
    saldo_ = amount("LSaldo", true);
    figures->addWidget(saldo_, 3, 1);
    v->addLayout(figures);

    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    auto* stampa = new QPushButton(QStringLiteral("Stampa"), this);
    stampa->setObjectName(QStringLiteral("BStampa"));
    stampa->setIcon(QIcon(QStringLiteral(":/icons/stampa.png")));
    // autoDefault is off on all three buttons, so none becomes the dialog's default and Enter in
    // an input starts no printout or export.
    stampa->setAutoDefault(false);
    buttons->addWidget(stampa);
    // The register of the documents beside the three totals.
    auto* documenti = new QPushButton(QStringLiteral("Registro documenti"), this);
    documenti->setObjectName(QStringLiteral("BStampaDocumenti"));
    documenti->setToolTip(QStringLiteral("Stampa i documenti del periodo (vendite e acquisti) con i totali per aliquota"));
    documenti->setIcon(QIcon(QStringLiteral(":/icons/stampa.png")));
    documenti->setAutoDefault(false);
    buttons->addWidget(documenti);
    auto* foglio = new QPushButton(QStringLiteral("Esporta documenti (.xlsx)"), this);
    foglio->setObjectName(QStringLiteral("BEsportaDocumenti"));
    foglio->setToolTip(QStringLiteral("Salva i documenti del periodo in un foglio di lavoro"));
    foglio->setAutoDefault(false);
    buttons->addWidget(foglio);
    v->addLayout(buttons);
    connect(documenti, &QPushButton::clicked, this, [this] { StampaDocumenti(); });
    connect(foglio, &QPushButton::clicked, this, [this] { EsportaDocumenti(); });

    // The current year and month at opening, then the first computation.
    anno_->setValue(ctx_.dm.clock().today().year());
    periodo_->setCurrentIndex(store::vatPeriodIndex(ctx_.dm.clock()));
    // Connected only after the initial year and period are set, so those two assignments fire no
    // computation; the single call below makes the first one.
    connect(anno_, &QSpinBox::valueChanged, this, [this] { CalcolaRegistroIva(); });
    connect(periodo_, &QComboBox::currentIndexChanged, this, [this] { CalcolaRegistroIva(); });
    connect(stampa, &QPushButton::clicked, this, [this] { Stampa(); });
    CalcolaRegistroIva();
}

void TFRegistroIva::CalcolaRegistroIva()
{
    // The labels are written only after the whole computation has returned, so when it throws,
    // guarded handles the error and all three keep their texts.
    kit::guarded(ctx_.prompt, this, [this] {
        const auto t = clb::analysis::CalcolaRegistroIva(ctx_.dm.ConnessioneDB(), anno_->value(), periodo_->currentIndex());
        debito_->setText(ctx_.dm.currency(t.debito));
        credito_->setText(ctx_.dm.currency(t.credito));
        saldo_->setText(ctx_.dm.currency(t.saldo));
    });
}

reports::Document TFRegistroIva::printDocument() const
{
    reports::Layout layout = reports::loadLayout(QStringLiteral("registro_iva"), QString(), ctx_.dm.paths());
    // Fields are filled from the visible texts, so the printout shows exactly what the dialog
    // shows, currency formatting included: the period reads as the year, " - " and the period
    // caption.
    layout.setText(QStringLiteral("periodo"), anno_->text() + QStringLiteral(" - ") + periodo_->currentText());
    layout.setText(QStringLiteral("iva_entrate"), debito_->text());
    layout.setText(QStringLiteral("iva_uscite"), credito_->text());
    layout.setText(QStringLiteral("saldo"), saldo_->text());
    reports::RenderOptions options;
    options.printDate = ctx_.dm.clock().now();
    options.currencySymbol = ctx_.dm.currencySymbol();
    options.site = ctx_.dm.settings().webCaption();
    // An empty ReportData: the layout's fixed texts are the printout's only content.
    reports::Document doc = reports::paginate(layout, reports::ReportData(), options);
    doc.title = QStringLiteral("Registro Iva");
    return doc;
}

void TFRegistroIva::Stampa()
{
    reports::Document doc;
    // guarded returns false when building the printout failed, and the preview is then skipped.
    if (!kit::guarded(ctx_.prompt, this, [&] { doc = printDocument(); }))
        return;
    kit::showReportPreview(doc, ctx_.prompt, ctx_.files, QStringLiteral("Registro Iva"), this);
}

clb::analysis::VatDocuments TFRegistroIva::documents() const
{
    // Computed again on every call from the database and the archive path, so the result always
    // follows the current year and period.
    return clb::analysis::vatDocuments(ctx_.dm.ConnessioneDB(), ctx_.dm.archivePath(), anno_->value(),
                                       periodo_->currentIndex());
}

reports::Document TFRegistroIva::documentsDocument() const
{
    const reports::Layout layout = reports::loadLayout(QStringLiteral("registro_iva_documenti"), QString(), ctx_.dm.paths());
    reports::RenderOptions options;
    options.printDate = ctx_.dm.clock().now();
    options.currencySymbol = ctx_.dm.currencySymbol();
    options.site = ctx_.dm.settings().webCaption();
    reports::Document doc = reports::paginate(layout, clb::analysis::vatDocumentsReportData(documents()), options);
    doc.title = QStringLiteral("Registro Iva dei documenti");
    return doc;
}

void TFRegistroIva::StampaDocumenti()
{
    reports::Document doc;
    QStringList avvisi;
    // The warnings and the printout are built in one guarded call, so an error in either shows
    // neither the message nor the preview.
    if (!kit::guarded(ctx_.prompt, this, [&] {
            avvisi = documents().avvisi;
            doc = documentsDocument();
        }))
        return;
    // Imported invoices listed without a rate are reported one per line before the preview opens.
    if (!avvisi.isEmpty())
        ctx_.prompt.info(this, QStringLiteral("Alcune fatture importate sono elencate senza aliquota:\n")
                                      + avvisi.join(QLatin1Char('\n')));
    kit::showReportPreview(std::move(doc), ctx_.prompt, ctx_.files, QStringLiteral("Registro Iva documenti"), this);
}

QString TFRegistroIva::EsportaDocumenti()
{
    clb::analysis::VatDocuments docs;
    // The documents are fetched first; an error ends the export before any file dialog, returning
    // an empty path.
    if (!kit::guarded(ctx_.prompt, this, [&] { docs = documents(); }))
        return {};
    // The sheet is captured by reference in the writer below, so the writer must run before this
    // method returns.
    const reports::XlsxSheet sheet = clb::analysis::vatDocumentsSheet(docs, ctx_.dm.currencySymbol());
    return kit::exportFile(this, ctx_.prompt, ctx_.files, QStringLiteral("Esporta documenti"),
                           QStringLiteral("Registro Iva documenti.xlsx"), QStringLiteral("Excel (*.xlsx)"),
                           QStringLiteral("Esportazione in corso…"),
                           [&sheet](const QString& to, QString* why, const reports::Progress& progress) {
                               // The progress callback is passed on, so exportFile's progress
                               // display follows the worksheet writing.
                               return reports::writeXlsx(sheet, to, why, progress);
                           });
}

} // namespace clb::ui::analysis
