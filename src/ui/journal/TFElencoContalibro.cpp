/*
 * Shows the journal of movements as a filtered list page: a filter panel, a grid of movements with
 * income, expense and balance columns, and a strip above the grid with the period and balance.
 * CalcolaMov reads the filters through filter(), asks the journal's CalcolaMov for a
 * JournalResult, keeps it in result_ and hands it to the grid as a row source. The balance strip,
 * footer balance, printout and worksheet are all built from that same result. Commands arrive in
 * run; each one that changes data opens an editor through a stored callable and then recomputes
 * the list.
 */
#include "ui/journal/TFElencoContalibro.h"
#include "ui/bank/TFImportaEstratto.h"
#include "core/store/ArchiveSettings.h"
#include "core/masterdata/Contacts.h"
#include "core/masterdata/Accounts.h"
#include <QAbstractButton>
#include <QApplication>
#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QFile>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPainterPath>
#include <QRadioButton>
#include <QScrollArea>
#include <QTableView>
#include <QVBoxLayout>
#include "core/journal/Attachments.h"
#include "ui/journal/JournalGridRows.h"
#include "core/journal/JournalReport.h"
#include "core/journal/Movement.h"
#include "core/journal/Transfer.h"
#include "ui/kit/EditorFields.h"
#include "ui/kit/FilterFields.h"
#include "ui/kit/ErrorHandler.h"
#include "ui/kit/GridView.h"
#include "ui/kit/PromptService.h"
#include "ui/kit/LongWork.h"
#include "ui/kit/ReportPreview.h"
#include "ui/kit/XlsxWriter.h"
#include "core/store/Dates.h"
#include "core/store/TDM.h"
#include "ui/journal/TFContalibro.h"
#include "ui/journal/TFGiroConto.h"
#include "ui/kit/ListFocus.h"

namespace clb::ui::journal {

namespace {

const QString kLayoutKey = QStringLiteral("dbgcontalibro");
const QColor kGreen(0, 128, 0);
const QColor kRed(192, 0, 0);

// The receipt and payment pictures: those of the shared collection when
// present, otherwise drawn here.
QIcon typeIcon(int tipo)
{
    // The resource pictures are used when present; otherwise a 16×16 disc with a white arrow is
    // painted, green for receipts and red for payments.
    const QString file = tipo == 0 ? QStringLiteral(":/icons/entrata.png") : QStringLiteral(":/icons/uscita.png");
    if (QFile::exists(file))
        return QIcon(file);
    // The fallback pixmap starts transparent, so only the disc and arrow are visible.
    QPixmap pm(16, 16);
    pm.fill(Qt::transparent);
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    p.setBrush(tipo == 0 ? QColor(46, 160, 67) : QColor(210, 50, 45));
    p.drawEllipse(QRectF(1, 1, 14, 14));
    p.setBrush(Qt::white);
    QPainterPath arrow;
    if (tipo == 0) {   // into the cash: arrow down
        arrow.moveTo(8, 12.5); arrow.lineTo(4, 7.5); arrow.lineTo(6.5, 7.5); arrow.lineTo(6.5, 3.5);
        arrow.lineTo(9.5, 3.5); arrow.lineTo(9.5, 7.5); arrow.lineTo(12, 7.5); arrow.closeSubpath();
    } else {           // out of the cash: arrow up
        arrow.moveTo(8, 3.5); arrow.lineTo(12, 8.5); arrow.lineTo(9.5, 8.5); arrow.lineTo(9.5, 12.5);
        arrow.lineTo(6.5, 12.5); arrow.lineTo(6.5, 8.5); arrow.lineTo(4, 8.5); arrow.closeSubpath();
    }
    p.drawPath(arrow);
    return QIcon(pm);
}

using kit::chosen;
using kit::dateOf;
using kit::makeDateEdit;
using kit::makeLookup;

} // namespace

TFElencoContalibro::TFElencoContalibro(kit::AppContext& ctx, QWidget* parent)
    : kit::ListPage(ctx, parent, kLayoutKey)
{
    setObjectName(QStringLiteral("FElencoContalibro"));
    // The editors, the statement import and the preview are reached only through these callables,
    // which are set here to the real windows.
    movementEditor = [this](qint64 id, int tipo) { TFContalibro::Enter(ctx_, this, id, tipo, 0); };
    transferEditor = [this](qint64 id) { TFGiroConto::Enter(ctx_, this, id); };
    statementImport = [this] {
        bank::TFImportaEstratto dlg(ctx_, this);
        dlg.exec();
    };
    previewer = [this](std::shared_ptr<reports::PagedReport> report) {
        kit::showReportPreview(std::move(report), ctx_.prompt, ctx_.files, QStringLiteral("Contalibro"), this);
    };
    buildUi();
}

void TFElencoContalibro::buildUi()
{
    // The strip above the grid: period text on the left and balance on the right, both rich text
    // filled in by CalcolaMov.
    auto* strip = new QWidget(this);
    strip->setObjectName(QStringLiteral("PSaldo"));
    strip->setFixedHeight(27);
    auto* sl = new QHBoxLayout(strip);
    sl->setContentsMargins(8, 0, 8, 0);
    lPeriodo_ = new QLabel(strip);
    lPeriodo_->setObjectName(QStringLiteral("LPeriodo"));
    lPeriodo_->setTextFormat(Qt::RichText);
    lSaldo_ = new QLabel(strip);
    lSaldo_->setObjectName(QStringLiteral("LSaldo"));
    lSaldo_->setTextFormat(Qt::RichText);
    lSaldo_->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    sl->addWidget(lPeriodo_);
    sl->addStretch(1);
    sl->addWidget(lSaldo_);

    buildFrame(QStringLiteral("Contalibro"), QStringLiteral("rgb(0,128,192)"), strip, buildFilters(),
               QStringLiteral("DBGMovimenti"));
    setupGrid();
}

QWidget* TFElencoContalibro::buildFilters()
{
    QVBoxLayout* v = nullptr;
    QWidget* panel = newFilterPanel(&v);

    // Periodo
    auto* gp = new QGroupBox(QStringLiteral("Periodo"), panel);
    auto* pl = new QGridLayout(gp);
    pl->setVerticalSpacing(2);
    period_ = new QButtonGroup(this);
    // One radio button per journal period, with the period's enum value as its button id; filter()
    // and periodChanged read it back through checkedId.
    for (int i = 0; i < store::kJournalPeriodCount; ++i) {
        auto* rb = new QRadioButton(store::periodCaption(store::JournalPeriod(i)), gp);
        rb->setObjectName(QStringLiteral("RBPeriodo%1").arg(i));
        period_->addButton(rb, i);
        pl->addWidget(rb, i, 0, 1, 2);
    }
    // The current month is the starting period.
    period_->button(int(store::JournalPeriod::MeseCorrente))->setChecked(true);
    makePeriodBounds(gp);
    pl->addWidget(new QLabel(QStringLiteral("Dal"), gp), store::kJournalPeriodCount, 0);
    pl->addWidget(dateStart_, store::kJournalPeriodCount, 1);
    pl->addWidget(new QLabel(QStringLiteral("al"), gp), store::kJournalPeriodCount + 1, 0);
    pl->addWidget(dateEnd_, store::kJournalPeriodCount + 1, 1);
    pl->setColumnStretch(1, 1);
    v->addWidget(gp);

    operazione_ = addTextFilter(v, QStringLiteral("Operazione"), QStringLiteral("cxOperazione"));
    controparte_ = addLookupFilter(v, QStringLiteral("Controparte"), QStringLiteral("CBControparte"));
    // The category filter also yields the include-subcategories check box, which categoryChanged
    // and GeneraCategoria enable or disable.
    categoria_ = addCategoryFilter(v, &sottoCategorie_);
    conto_ = addLookupFilter(v, QStringLiteral("Conto"), QStringLiteral("CBConto"));

    // Tipo
    auto* gt = new QGroupBox(QStringLiteral("Tipo"), panel);
    gt->setObjectName(QStringLiteral("cxRGTipo"));
    auto* tl = new QHBoxLayout(gt);
    // Button ids 0, 1 and 2 (all, receipts, payments) are cast to TipoFiltro in filter().
    tipo_ = new QButtonGroup(this);
    const QStringList tipi = {QStringLiteral("Tutti"), QStringLiteral("Entrate"), QStringLiteral("Uscite")};
    for (int i = 0; i < tipi.size(); ++i) {
        auto* rb = new QRadioButton(tipi[i], gt);
        rb->setObjectName(QStringLiteral("RBTipo%1").arg(i));
        tipo_->addButton(rb, i);
        tl->addWidget(rb);
    }
    tipo_->button(0)->setChecked(true);
    v->addWidget(gt);

    riferimento_ = addReferenceFilter(v, &dataDocumento_);
    v->addStretch(1);

    // Every change recomputes at once.
    connect(period_, &QButtonGroup::idToggled, this, [this](int, bool on) { if (on) periodChanged(); });
    connect(categoria_, &QComboBox::currentIndexChanged, this, [this] { categoryChanged(); });
    connect(tipo_, &QButtonGroup::idToggled, this, [this](int, bool on) { if (on) filterChanged(); });
    return panel;
}

void TFElencoContalibro::setupGrid()
{
    const QString prefix = QStringLiteral("DBGMovimentiDBTableView1");
    // Each column's object name is the grid prefix plus its field name; for example, the
    // tipo_movimento column becomes DBGMovimentiDBTableView1tipo_movimento.
    auto named = [&](kit::GridColumn c) { c.objectName(prefix + c.field); return c; };
    // The type column is added first, so index 0 of each row holds the movement type that the
    // amount rules below read.
    const int tipoCol = 0;
    QVector<kit::GridColumn> cols;

    kit::GridColumn tipo = named(kit::GridColumn::icon(QStringLiteral("tipo_movimento"), QStringLiteral("Tipo"), 20).fixed());
    tipo.icons = {{0, typeIcon(0)}, {1, typeIcon(1)}};
    tipo.iconTexts = {{0, QStringLiteral("Entrata")}, {1, QStringLiteral("Uscita")}};
    cols << tipo;
    // a paperclip on the movements that have attachments
    kit::GridColumn allegati = named(kit::GridColumn::icon(QStringLiteral("allegati"), QStringLiteral("Allegati"), 14).fixed());
    const QIcon clip(QStringLiteral(":/icons/graffetta.png"));
    allegati.headerIcon = clip;
    // Only the value 1 has a picture, so rows without attachments show an empty cell.
    allegati.icons = {{1, clip}};
    allegati.iconTexts = {{0, QString()}, {1, QStringLiteral("Sì")}};
    cols << allegati;
    cols << named(kit::GridColumn::date(QStringLiteral("data_operazione"), QStringLiteral("Data"), 41).fixed());
    cols << named(kit::GridColumn::text(QStringLiteral("conto"), QStringLiteral("Conto"), 38));
    cols << named(kit::GridColumn::text(QStringLiteral("categoria"), QStringLiteral("Categoria"), 67));
    cols << named(kit::GridColumn::text(QStringLiteral("denominazione"), QStringLiteral("Controparte"), 83));
    cols << named(kit::GridColumn::text(QStringLiteral("operazione"), QStringLiteral("Operazione"), 101)
                      .countFooter(QStringLiteral("N° Movimenti: ")));
    // These columns are hidden at first; the column chooser can show them, and it can show the two
    // competence columns only when setColumnAllowed allows them.
    cols << named(kit::GridColumn::text(QStringLiteral("riferimento"), QStringLiteral("Riferimento"), 80).hidden());
    cols << named(kit::GridColumn::date(QStringLiteral("data_documento"), QStringLiteral("Data Doc."), 50).hidden());
    cols << named(kit::GridColumn::date(QStringLiteral("data_competenza_inizio"), QStringLiteral("Inizio Competenza"), 50).hidden());
    cols << named(kit::GridColumn::date(QStringLiteral("data_competenza_fine"), QStringLiteral("Fine Competenza"), 50).hidden());

    const Qt::Alignment right = Qt::AlignRight | Qt::AlignVCenter;
    // The other direction's amount column stays blank; the footer still sums the values.
    kit::GridColumn entrate = named(kit::GridColumn::money(QStringLiteral("entrate"), QStringLiteral("Entrate"), 44).fixed().sumFooter(false));
    entrate.headerAlign = right;
    entrate.color = kGreen;
    entrate.footer.bold = true;
    entrate.footer.pointSize = 8;
    kit::GridColumn uscite = named(kit::GridColumn::money(QStringLiteral("uscite"), QStringLiteral("Uscite"), 45).fixed().sumFooter(false));
    uscite.headerAlign = right;
    uscite.color = kRed;
    uscite.footer.bold = true;
    uscite.footer.pointSize = 8;
    kit::GridColumn saldo = named(kit::GridColumn::money(QStringLiteral("saldo"), QStringLiteral("Saldo"), 58).fixed());
    saldo.headerAlign = right;
    // The Saldo footer is not computed from the rows; showFooterBalance fills it with the closing
    // balance.
    saldo.footer.kind = kit::FooterKind::Text;
    saldo.footer.bold = true;
    saldo.footer.pointSize = 8;
    cols << entrate << uscite << saldo;
    grid_->setColumns(cols);

    kit::GridModel* m = grid_->model();
    const int ce = m->columnIndex(QStringLiteral("entrate"));
    const int cu = m->columnIndex(QStringLiteral("uscite"));
    const int cs = m->columnIndex(QStringLiteral("saldo"));
    // Set after the columns exist so the lambdas can format with the model.
    QVector<kit::GridColumn> withRules = m->columns();
    // Receipt rows (type 0) show their amount under Entrate and a blank under Uscite, and payment
    // rows (type 1) the reverse; a payment of 50 therefore reads blank under Entrate and 50 under
    // Uscite.
    withRules[ce].textFor = [m, ce, tipoCol](const kit::GridRow& r) {
        return r[tipoCol].toInt() == 1 ? QString() : m->formatValue(m->column(ce), r[ce]);
    };
    withRules[cu].textFor = [m, cu, tipoCol](const kit::GridRow& r) {
        return r[tipoCol].toInt() == 0 ? QString() : m->formatValue(m->column(cu), r[cu]);
    };
    // Per-row colour of the balance: red below zero, green at zero or above.
    withRules[cs].colorFor = [cs](const kit::GridRow& r) {
        return kit::GridModel::toMoney(r[cs]) < store::Money() ? kRed : kGreen;
    };
    grid_->setColumns(withRules);

    grid_->setEditable(false);
    grid_->setSortingEnabled(false);
    grid_->setUserGrouping(false);
    grid_->setColumnsMovable(false);
    grid_->setColumnChooserEnabled(true);
    grid_->setFitColumnsToWidth(true);
    grid_->setFooterVisible(true);
    QFont f = grid_->font();
    f.setPointSize(10);
    grid_->setGridFont(f);
    // The competence date columns are allowed only while analisi_ is on, and the attachments
    // column only when the archive manages attachments; LoadForm and CalcolaMov call
    // applyColumnRules after analisi_ may have changed.
    grid_->setColumnAllowed([this](const QString& field) {
        if (field == QLatin1String("data_competenza_inizio") || field == QLatin1String("data_competenza_fine"))
            return analisi_;
        if (field == QLatin1String("allegati"))
            return ctx_.dm.GestioneAllegati();
        return true;
    });
    // Activating a row runs the same EditMov as the Edit command, which works on the grid's
    // current row.
    connect(grid_, &kit::GridView::rowActivated, this, [this](int) { kit::guarded(ctx_.prompt, this, [this] { EditMov(); }); });
}

clb::journal::JournalFilter TFElencoContalibro::filter() const
{
    clb::journal::JournalFilter f;
    // checkedId is -1 when no button is checked; max clamps that to 0, the first period, and the
    // tipo line below does the same for the first type.
    f.period = store::JournalPeriod(std::max(0, period_->checkedId()));
    f.dal = dateOf(dateStart_);
    f.al = dateOf(dateEnd_);
    f.operazione = operazione_->text();
    f.controparte = chosen(controparte_);
    f.categoria = chosen(categoria_);
    // Subcategories count only while the box is also enabled, so a box left checked from a parent
    // category is ignored once a subcategory is chosen.
    f.includiSottocategorie = sottoCategorie_->isChecked() && sottoCategorie_->isEnabled();
    f.conto = chosen(conto_);
    f.tipo = clb::journal::TipoFiltro(std::max(0, tipo_->checkedId()));
    f.riferimento = riferimento_->text();
    f.dataDocumento = dateOf(dataDocumento_);
    return f;
}

void TFElencoContalibro::periodChanged()
{
    customPeriod(period_->checkedId() == int(store::JournalPeriod::Personalizzato));
}

void TFElencoContalibro::categoryChanged()
{
    // A subcategory has no subcategories to include.
    const QVariant parent = categoria_->currentIndex() >= 0 ? categoria_->itemData(categoria_->currentIndex(), Qt::UserRole + 1)
                                                            : QVariant();
    // Qt::UserRole + 1 holds the category's parent id; no value or 0 means a top-level category,
    // which keeps the box enabled, while any other value disables it.
    sottoCategorie_->setEnabled(!(parent.isValid() && parent.toLongLong() != 0));
    filterChanged();
}

void TFElencoContalibro::pageShown()
{
    // The stored layout is applied under the competence rule of this archive.
    analisi_ = ctx_.dm.Impostazioni().analisiPeriodo();
    restoreLayout();
    // LoadForm refills the filter lookups with loading_ set; the list is then computed once by
    // CalcolaMov.
    LoadForm();
    CalcolaMov();
}

void TFElencoContalibro::showFiltered(const clb::journal::JournalFilter& f)
{
    analisi_ = ctx_.dm.Impostazioni().analisiPeriodo();
    restoreLayout();
    LoadForm();
    {
        // loading_ is held true while the widgets are set, then restored rather than cleared, so
        // an outer load stays marked; the list is computed once at the end.
        const bool was = loading_;
        loading_ = true;
        auto choose = [](QComboBox* c, const std::optional<qint64>& id) {
            // An id missing from the combo makes findData return -1, which clears the choice, just
            // as an empty id does.
            c->setCurrentIndex(id ? c->findData(*id) : -1);
        };
        // A period or type id with no button leaves the current choice as it is.
        if (QAbstractButton* b = period_->button(int(f.period)))
            b->setChecked(true);
        // Bounds only for a period that has them: the custom ones typed before stay.
        if (f.dal.isValid())
            dateStart_->setDate(f.dal);
        if (f.al.isValid())
            dateEnd_->setDate(f.al);
        operazione_->setText(f.operazione);
        choose(controparte_, f.controparte);
        choose(categoria_, f.categoria);
        sottoCategorie_->setChecked(f.includiSottocategorie);
        choose(conto_, f.conto);
        if (QAbstractButton* b = tipo_->button(int(f.tipo)))
            b->setChecked(true);
        riferimento_->setText(f.riferimento);
        // The document date is set even when it is invalid, unlike the period bounds.
        dataDocumento_->setDate(f.dataDocumento);
        loading_ = was;
    }
    CalcolaMov();
}

void TFElencoContalibro::LoadForm()
{
    // Competence columns only while the analysis is on, whatever the stored layout says.
    analisi_ = ctx_.dm.Impostazioni().analisiPeriodo();
    // Reapplies the column rules now that analisi_ may have changed.
    grid_->applyColumnRules();

    const bool was = loading_;
    loading_ = true;
    refill(conto_, clb::masterdata::Accounts(ctx_.dm.ConnessioneDB()).QConti());
    GeneraCategoria();
    refill(controparte_, clb::masterdata::Contacts(ctx_.dm.ConnessioneDB()).QAnagrafiche());
    loading_ = was;
}

void TFElencoContalibro::GeneraCategoria()
{
    refillCategories(categoria_, clb::journal::GeneraCategoria(ctx_.dm.ConnessioneDB()));
    const QVariant parent = categoria_->currentIndex() >= 0 ? categoria_->itemData(categoria_->currentIndex(), Qt::UserRole + 1)
                                                            : QVariant();
    // Unlike categoryChanged, this also disables the box when no category is selected.
    sottoCategorie_->setEnabled(categoria_->currentIndex() >= 0 && !(parent.isValid() && parent.toLongLong() != 0));
}

void TFElencoContalibro::CalcolaMov()
{
    QApplication::setOverrideCursor(Qt::WaitCursor);
    // Restores the cursor on every way out of this method, an exception included.
    struct Restore { ~Restore() { QApplication::restoreOverrideCursor(); } } restore;

    const bool custom = period_->checkedId() == int(store::JournalPeriod::Personalizzato);
    // A custom period with an empty bound gets today's date for it; signals are blocked so filling
    // the dates emits no change signal.
    if (custom) {
        QSignalBlocker b1(dateStart_), b2(dateEnd_);
        const QDate today = ctx_.dm.clock().today();
        if (dateStart_->isEmpty())
            dateStart_->setDate(today);
        if (dateEnd_->isEmpty())
            dateEnd_->setDate(today);
    }
    dateStart_->setEnabled(custom);
    dateEnd_->setEnabled(custom);

    // The old rows go before the new ones are read: two lists of a million
    // rows at once would double the memory the page needs.
    grid_->setRows({});
    // Dropping this page's hold on the old result here, after the grid has let go of its rows,
    // means the old result need not stay alive while the new one is computed.
    result_ = std::make_shared<clb::journal::JournalResult>();
    result_ = std::make_shared<clb::journal::JournalResult>(
        clb::journal::CalcolaMov(ctx_.dm.ConnessioneDB(), ctx_.dm.clock(), filter(), {ctx_.dm.currencySymbol()}));
    grid_->setCurrencySymbol(ctx_.dm.currencySymbol());
    // the folders are read once per list, never once per row
    grid_->setRowSource(std::make_shared<JournalRowSource>(
        result_, ctx_.dm.GestioneAllegati() ? clb::journal::Attachments::movementsWithFiles(ctx_.dm.DBSourceAllegati())
                                            : QSet<qint64>{}));
    // The result decides whether the competence analysis applies; when it differs from the page's
    // setting, the column rules are applied again.
    if (analisi_ != result_->analisiPeriodo) {
        analisi_ = result_->analisiPeriodo;
        grid_->applyColumnRules();
    }
    // The period label is HTML-escaped because the label shows rich text.
    lPeriodo_->setText(QStringLiteral("<p align=\"left\">") + result_->periodLabel.toHtmlEscaped() + QStringLiteral("</p>"));
    // Five spaces and the balance in bold, one space after them.
    lSaldo_->setText(QStringLiteral("<p align=\"right\">") + result_->balanceHead.toHtmlEscaped()
                     + QStringLiteral("<b>&nbsp;&nbsp;&nbsp;&nbsp;&nbsp;") + result_->balanceAmount.toHtmlEscaped()
                     + QStringLiteral("</b>&nbsp;</p>"));
    showFooterBalance();
}

// Puts the closing balance in the Saldo footer as an amount, red when negative and green
// otherwise; Stampa calls this again after the preview.
void TFElencoContalibro::showFooterBalance()
{
    // an amount, so the worksheet gets a figure and not its text
    grid_->model()->setFooterAmount(grid_->columnIndex(QStringLiteral("saldo")), result_->closing,
                                    result_->closing < store::Money() ? kRed : kGreen);
}

bool TFElencoContalibro::handles(kit::PageCommand c) const
{
    using enum kit::PageCommand;
    // These are the commands that run below accepts; any other command reaches run's default
    // branch and does nothing.
    return c == NewReceipt || c == NewPayment || c == NewTransfer || c == Edit || c == Delete || c == Print
        || c == Export || c == ImportStatement;
}

void TFElencoContalibro::run(const kit::Command& c)
{
    // NewMov, EditMov, DeleteMov and ImportStatement all recompute the list after their work is
    // done.
    switch (c.id) {
    case kit::PageCommand::NewReceipt: NewMov(0); break;
    case kit::PageCommand::NewPayment: NewMov(1); break;
    case kit::PageCommand::NewTransfer: NewMov(2); break;
    case kit::PageCommand::Edit: EditMov(); break;
    case kit::PageCommand::Delete: DeleteMov(); break;
    case kit::PageCommand::Print: Stampa(); break;
    case kit::PageCommand::Export: ExportXls(); break;
    case kit::PageCommand::ImportStatement:
        statementImport();
        // contacts and categories may be new, movements surely
        GeneraCategoria();
        CalcolaMov();
        break;
    default: break;
    }
}

void TFElencoContalibro::NewMov(int tipo_m)
{
    // Type 2 is a transfer and has its own editor; 0 and 1 open the movement editor as a receipt
    // or a payment.
    if (tipo_m == 2)
        transferEditor(0);
    else
        movementEditor(0, tipo_m);
    // categories made from within the editor join the filter
    GeneraCategoria();
    CalcolaMov();
}

void TFElencoContalibro::EditMov()
{
    // The current row is checked against the number of rows in result_; without one, nothing
    // happens.
    const std::optional<int> at = currentRowOf(result_->rows.size());
    if (!at)
        return;
    const int row = *at;
    // The row is copied, not referenced, because CalcolaMov below replaces result_.
    const clb::journal::JournalRow mov = result_->rows[size_t(row)];
    // Transfer rows open the transfer editor with the row's id; other rows open the movement
    // editor with the row's type.
    if (mov.giroConto)
        transferEditor(mov.id);
    else
        movementEditor(mov.id, mov.tipoMovimento);
    // The position is restored, not the movement.
    CalcolaMov();
    // If the list has become shorter, for example because the edited last row no longer matches
    // the filter, the old position no longer exists and the selection is left as CalcolaMov left
    // it.
    if (row < int(result_->rows.size()))
        grid_->setCurrentRow(row);
}

void TFElencoContalibro::DeleteMov()
{
    const std::optional<int> row = currentRowOf(result_->rows.size());
    if (!row)
        return;
    const clb::journal::JournalRow& mov = result_->rows[size_t(*row)];
    const QString o = result_->operazione(mov);
    const QString t = store::dates::toItalian(mov.dataOperazione);
    const QString question = mov.giroConto
        ? QStringLiteral("Eliminare il movimento ") + o + QStringLiteral(" del ") + t
              + QStringLiteral(" e il movimento collegato di giro conto?")
        : QStringLiteral("Eliminare il movimento ") + o + QStringLiteral(" del ") + t + QStringLiteral(" ?");
    if (!ctx_.prompt.confirmDelete(this, question))
        return;
    // The grid's displayed position is kept for focusNeighbour, since CalcolaMov replaces result_
    // and the rows mov belongs to.
    const int shown = kit::shownRow(grid_);
    // Read now because mov refers into the old rows that CalcolaMov releases.
    const bool transfer = mov.giroConto;
    const QDateTime now = ctx_.dm.clock().now();
    // remove returns how many rows went; a transfer also takes its linked movement, as the
    // question says.
    const int removed = transfer ? clb::journal::Transfer::remove(ctx_.dm.ConnessioneDB(), mov.id, now)
                                 : clb::journal::Movement::remove(ctx_.dm.ConnessioneDB(), mov.id, now);
    CalcolaMov();   // mov goes with the old rows
    kit::focusNeighbour(grid_, shown);
    // nothing to delete: another program got there first, and the list now shows it
    if (removed == 0)
        ctx_.prompt.info(this, transfer ? QStringLiteral("Il giro conto era già stato eliminato da un altro programma.")
                                             : QStringLiteral("Il movimento era già stato eliminato da un altro programma."));
}

std::shared_ptr<reports::PagedReport> TFElencoContalibro::printReport() const
{
    reports::Layout layout = reports::loadLayoutFrom(QStringLiteral(":/reports/elenco_contalibro.json"), QString());
    reports::RenderOptions options;
    options.printDate = ctx_.dm.clock().now();
    options.currencySymbol = ctx_.dm.currencySymbol();
    options.site = ctx_.dm.settings().webCaption();
    // The rows stay in the page's list; the preview lays pages out as it shows them.
    return std::make_shared<reports::PagedReport>(std::move(layout), clb::journal::journalReportData(result_),
                                                  std::move(options), QStringLiteral("Contalibro"));
}

void TFElencoContalibro::Stampa()
{
    previewer(printReport());
    showFooterBalance();
}

reports::XlsxSheet TFElencoContalibro::worksheet(const reports::Progress& progress) const
{
    reports::XlsxSheet sheet = kit::XlsxWriter::sheetOf(*grid_, QStringLiteral("Movimenti"), progress);
    // The carried-forward line of the printout, as the first row.
    reports::SheetRow carried;
    // One cell per exported column: the day before the period starts under the date, the balance
    // heading under Operazione, the carried balance under Saldo, and empty cells elsewhere; with
    // no valid start date, the date cell stays empty.
    for (const reports::SheetColumn& c : sheet.columns) {
        if (c.field == QLatin1String("data_operazione") && result_->bounds.start.isValid())
            carried.cells.append(result_->bounds.start.addDays(-1));
        else if (c.field == QLatin1String("operazione"))
            carried.cells.append(result_->balanceHead.trimmed());
        else if (c.field == QLatin1String("saldo"))
            carried.cells.append(QVariant::fromValue(result_->carried));
        else
            carried.cells.append(QVariant());
    }
    sheet.rows.prepend(carried);
    sheet.landscape = true;
    sheet.onePageWide = true;
    sheet.repeatCaptions = true;
    sheet.widthsFromContent = true;
    return sheet;
}

void TFElencoContalibro::ExportXls()
{
    // The worksheet is built inside the export helper through this lambda, which passes the
    // helper's progress on to worksheet.
    kit::exportSheetToXlsx(
        this, ctx_.prompt, ctx_.files, [this](const reports::Progress& progress) { return worksheet(progress); },
        QStringLiteral("contalibro"));
}

} // namespace clb::ui::journal
