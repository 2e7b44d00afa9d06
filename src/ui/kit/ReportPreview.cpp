#include "ui/kit/ReportPreview.h"
#include "ui/kit/Files.h"
#include "ui/kit/LongWork.h"

#include <QDir>
#include <QHBoxLayout>
#include <QKeySequence>
#include <QKeyEvent>
#include <QLabel>
#include <QPrintDialog>
#include <QPrintPreviewWidget>
#include <QToolButton>
#include <QVBoxLayout>

#include "ui/kit/PromptService.h"
#include "core/reports/ReportPainter.h"
#include "ui/kit/ReportPrint.h"

namespace clb::ui::kit {

ReportPreview::ReportPreview(reports::Document doc, PromptService& prompt, FileFolders& folders, QWidget* parent)
    : QDialog(parent), doc_(std::move(doc)), prompt_(prompt), folders_(folders), printer_(std::make_unique<QPrinter>(QPrinter::HighResolution))
{
    setObjectName(QStringLiteral("FAnteprima"));
    setWindowTitle(doc_.title.isEmpty() ? QStringLiteral("Anteprima di stampa")
                                        : QStringLiteral("Anteprima di stampa - ") + doc_.title);
    setWindowFlag(Qt::WindowMaximizeButtonHint, true);
    resize(1000, 780);

    auto* root = new QVBoxLayout(this);
    root->setContentsMargins(4, 4, 4, 4);
    root->setSpacing(4);
    bar_ = new QHBoxLayout;
    bar_->setSpacing(2);
    root->addLayout(bar_);

    printer_->setFullPage(true);
    view_ = new QPrintPreviewWidget(printer_.get(), this);
    view_->setObjectName(QStringLiteral("Anteprima"));
    root->addWidget(view_, 1);
    connect(view_, &QPrintPreviewWidget::paintRequested, this, [this](QPrinter* p) {
        // A few thousand pages take a while; cancelling closes the preview.
        LongWork work(this, QStringLiteral("Preparazione dell'anteprima…"));
        printReport(doc_, *p, work.progress(), PrintTarget::Preview);
        if (work.cancelled())
            QMetaObject::invokeMethod(this, &QDialog::reject, Qt::QueuedConnection);
    });
    connect(view_, &QPrintPreviewWidget::previewChanged, this, [this] { updatePageLabel(); });

    auto* printButton = addButton(QStringLiteral("BStampa"), QStringLiteral("Stampa"), QStringLiteral("Stampa il documento"));
    printButton->setShortcut(QKeySequence::Print);
    connect(printButton, &QToolButton::clicked, this, &ReportPreview::print);
    connect(addButton(QStringLiteral("BEsportaPdf"), QStringLiteral("Esporta PDF"),
                      QStringLiteral("Salva il documento in un file PDF")),
            &QToolButton::clicked, this, [this] { exportPdf(); });
    xlsButton_ = addButton(QStringLiteral("BEsportaXls"), QStringLiteral("Esporta Excel"),
                           QStringLiteral("Salva i dati in un foglio di lavoro"));
    xlsButton_->setVisible(false);
    connect(xlsButton_, &QToolButton::clicked, this, [this] {
        if (worksheet_) worksheet_(this);
    });
    bar_->addSpacing(12);
    auto* zoomIn = addButton(QStringLiteral("BZoomIn"), QStringLiteral("Zoom +"), QStringLiteral("Ingrandisci"));
    zoomIn->setShortcut(QKeySequence::ZoomIn);
    connect(zoomIn, &QToolButton::clicked, view_, [this] { view_->zoomIn(); });
    auto* zoomOut = addButton(QStringLiteral("BZoomOut"), QStringLiteral("Zoom −"), QStringLiteral("Riduci"));
    zoomOut->setShortcut(QKeySequence::ZoomOut);
    connect(zoomOut, &QToolButton::clicked, view_, [this] { view_->zoomOut(); });
    connect(addButton(QStringLiteral("BLarghezza"), QStringLiteral("Larghezza pagina"),
                      QStringLiteral("Adatta alla larghezza della pagina")),
            &QToolButton::clicked, view_, &QPrintPreviewWidget::fitToWidth);
    connect(addButton(QStringLiteral("BPaginaIntera"), QStringLiteral("Pagina intera"),
                      QStringLiteral("Mostra la pagina intera")),
            &QToolButton::clicked, view_, &QPrintPreviewWidget::fitInView);
    bar_->addSpacing(12);
    connect(addButton(QStringLiteral("BPrimaPagina"), QStringLiteral("|◀"), QStringLiteral("Prima pagina")),
            &QToolButton::clicked, this, [this] { setCurrentPage(1); });
    connect(addButton(QStringLiteral("BPaginaPrecedente"), QStringLiteral("◀"), QStringLiteral("Pagina precedente")),
            &QToolButton::clicked, this, [this] { setCurrentPage(currentPage() - 1); });
    pageLabel_ = new QLabel(this);
    pageLabel_->setObjectName(QStringLiteral("LPagina"));
    pageLabel_->setMinimumWidth(110);
    pageLabel_->setAlignment(Qt::AlignCenter);
    bar_->addWidget(pageLabel_);
    connect(addButton(QStringLiteral("BPaginaSuccessiva"), QStringLiteral("▶"), QStringLiteral("Pagina successiva")),
            &QToolButton::clicked, this, [this] { setCurrentPage(currentPage() + 1); });
    connect(addButton(QStringLiteral("BUltimaPagina"), QStringLiteral("▶|"), QStringLiteral("Ultima pagina")),
            &QToolButton::clicked, this, [this] { setCurrentPage(pageCount()); });
    bar_->addStretch(1);
    connect(addButton(QStringLiteral("BChiudi"), QStringLiteral("Chiudi"), QStringLiteral("Chiudi l'anteprima")),
            &QToolButton::clicked, this, &QDialog::reject);

    view_->setViewMode(QPrintPreviewWidget::SinglePageView);
    view_->updatePreview();
    view_->fitToWidth();
    updatePageLabel();
}

ReportPreview::~ReportPreview() = default;

QToolButton* ReportPreview::addButton(const QString& name, const QString& text, const QString& tip)
{
    auto* b = new QToolButton(this);
    b->setObjectName(name);
    b->setText(text);
    b->setToolTip(tip);
    b->setAutoRaise(true);
    b->setToolButtonStyle(Qt::ToolButtonTextOnly);
    bar_->addWidget(b);
    return b;
}

void ReportPreview::setWorksheetExport(std::function<void(QWidget*)> fn)
{
    worksheet_ = std::move(fn);
    xlsButton_->setVisible(bool(worksheet_));
}

int ReportPreview::currentPage() const
{
    return view_->currentPage();
}

void ReportPreview::setCurrentPage(int page)
{
    view_->setCurrentPage(std::clamp(page, 1, std::max(1, pageCount())));
    updatePageLabel();
}

void ReportPreview::updatePageLabel()
{
    pageLabel_->setText(QStringLiteral("Pagina %1 di %2").arg(std::max(1, currentPage())).arg(pageCount()));
}

bool ReportPreview::exportPdf()
{
    return !exportFile(
                this, prompt_, folders_, QStringLiteral("Esporta PDF"), defaultName_ + QStringLiteral(".pdf"),
                QStringLiteral("PDF (*.pdf)"), QStringLiteral("Esportazione PDF in corso…"),
                [this](const QString& to, QString* why, const reports::Progress& progress) {
                    return reports::writeReportPdf(doc_, to, why, progress);
                },
                exportDir_)
                .isEmpty();
}

void ReportPreview::print()
{
    QPrinter printer(QPrinter::HighResolution);
    QPrintDialog dlg(&printer, this);
    dlg.setWindowTitle(QStringLiteral("Stampa"));
    dlg.setMinMax(1, std::max(1, pageCount()));
    if (dlg.exec() != QDialog::Accepted) return;
    reports::Document toPrint = doc_;
    if (printer.printRange() == QPrinter::PageRange && printer.fromPage() > 0) {
        const int from = printer.fromPage(), to = std::max(printer.fromPage(), printer.toPage());
        toPrint.pages.clear();
        for (int p = from; p <= to && p <= pageCount(); ++p)
            toPrint.pages.push_back(doc_.pages[size_t(p - 1)]);
    }
    LongWork work(this, QStringLiteral("Stampa in corso…"));
    if (!printReport(toPrint, printer, work.progress()) && !work.cancelled())
        prompt_.error(this, QStringLiteral("Impossibile stampare il documento."));
}

namespace {
ReportPreviewHook& previewHook()
{
    static ReportPreviewHook hook;
    return hook;
}
} // namespace

void setReportPreviewHook(ReportPreviewHook hook)
{
    previewHook() = std::move(hook);
}

void showReportPreview(reports::Document doc, PromptService& prompt, FileFolders& folders,
                       const QString& defaultFileName, QWidget* parent)
{
    if (previewHook()) {
        previewHook()(doc, defaultFileName);
        return;
    }
    // A few thousand pages are not copied.
    ReportPreview dlg(std::move(doc), prompt, folders, parent);
    dlg.setDefaultFileName(defaultFileName);
    dlg.exec();
}

} // namespace clb::ui::kit