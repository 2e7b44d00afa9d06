/*
 * Shows due dates as a filtered list page with a filter panel, a grid, and commands for creating,
 * editing, deleting, settling, printing, exporting and showing invoices. Every filter change ends
 * in CalcolaScad, which asks clb::duedates::CalcolaScad for rows matching filter(), keeps them in
 * result_ and loads the same rows into the grid. The row-based commands read result_.rows by grid
 * row, so result_ and the grid must be refilled together. Editors, previewers and the invoice
 * import run through std::function hooks set in the constructor, and each edit ends by recomputing
 * the list.
 */
#include "ui/duedates/TFElencoScadenze.h"
#include "core/masterdata/Contacts.h"
#include "core/masterdata/Accounts.h"
#include <QApplication>
#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>
#include <QScrollArea>
#include <QTableView>
#include <QVBoxLayout>
#include "core/duedates/DueDate.h"
#include "core/duedates/DueDateReport.h"
#include "core/reports/Layout.h"
#include "core/store/Dates.h"
#include "core/store/TDM.h"
#include "core/einvoice/InvoiceFiles.h"
#include "core/einvoice/InvoiceReport.h"
#include "ui/duedates/TFScadenza.h"
#include "ui/einvoice/TFImportaFatture.h"
#include "ui/journal/TFContalibro.h"
#include "ui/kit/EditorFields.h"
#include "ui/kit/FilterFields.h"
#include "ui/kit/ErrorHandler.h"
#include "ui/kit/GridView.h"
#include "ui/kit/PromptService.h"
#include "ui/kit/LongWork.h"
#include "ui/kit/ReportPreview.h"
#include "ui/kit/XlsxWriter.h"
#include "ui/kit/ListFocus.h"

namespace clb::ui::duedates {

using namespace clb::duedates;

namespace {

const QString kLayoutKey = QStringLiteral("dbgscadenze");
// Serves both as the check column's field name and as the name the click handler looks up, so the
// two always agree.
const QString kPagato = QStringLiteral("Pagato");
const QColor kGreen(0, 128, 0);
const QColor kRed(192, 0, 0);

using kit::chosen;
using kit::dateOf;
using kit::makeDateEdit;
using kit::makeLookup;

// Button ids are caption positions, so checkedId() can be cast straight to the filter enums. names
// needs at least as many entries as captions. The group belongs to owner, while the buttons are
// children of box.
QButtonGroup* radios(QWidget* box, QLayout* layout, const QStringList& captions, const QStringList& names, QObject* owner)
{
    auto* g = new QButtonGroup(owner);
    for (int i = 0; i < captions.size(); ++i) {
        auto* rb = new QRadioButton(captions[i], box);
        rb->setObjectName(names[i]);
        g->addButton(rb, i);
        layout->addWidget(rb);
    }
    return g;
}

// One grid row per list row, in the column order of setupGrid.
QVector<kit::GridRow> gridRows(const std::vector<DueRow>& rows)
{
    QVector<kit::GridRow> out;
    out.reserve(qsizetype(rows.size()));
    // An invalid document date becomes a null QDate-typed variant rather than a variant holding an
    // invalid date, so the cell stays empty but keeps the date type.
    const QVariant noDate{QMetaType(QMetaType::QDate)};
    for (const DueRow& r : rows) {
        kit::GridRow v;
        // There are eleven values, one per column of setupGrid. Index 0 (tipo) is also read by the
        // amount columns' textFor rules.
        v.reserve(11);
        v << QVariant(r.tipo) << QVariant(r.pagato) << QVariant(r.dataScadenza) << QVariant(r.conto)
          << QVariant(r.clcCategoria) << QVariant(r.denominazione) << QVariant(r.operazione) << QVariant(r.riferimento)
          << (r.dataDocumento.isValid() ? QVariant(r.dataDocumento) : noDate)
          << QVariant::fromValue(r.entrate) << QVariant::fromValue(r.uscite);
        out.push_back(std::move(v));
    }
    return out;
}

} // namespace

TFElencoScadenze::TFElencoScadenze(kit::AppContext& ctx, QWidget* parent) : kit::ListPage(ctx, parent, kLayoutKey)
{
    setObjectName(QStringLiteral("FElencoScadenze"));
    // The hooks are set before buildUi. NewScad, EditScad, settle, Stampa, showInvoice and
    // importInvoices call through them rather than opening dialogs directly.
    dueDateEditor = [this](qint64 id, int tipo) { TFScadenza::Enter(ctx_, this, id, tipo); };
    movementEditor = [this](qint64 idScadenza, int tipo) { journal::TFContalibro::Enter(ctx_, this, 0, tipo, idScadenza); };
    previewer = [this](const reports::Document& doc) {
        kit::showReportPreview(doc, ctx_.prompt, ctx_.files, QStringLiteral("Scadenza"), this);
    };
    invoicePreviewer = [this](const reports::Document& doc) {
        kit::showReportPreview(doc, ctx_.prompt, ctx_.files, doc.title, this);
    };
    invoiceImport = [this] {
        einvoice::TFImportaFatture dlg(ctx_, this);
        dlg.exec();
    };
    buildUi();
}

void TFElencoScadenze::buildUi()
{
    // Holds the period text that CalcolaScad writes as escaped rich text.
    lPeriodo_ = new QLabel(this);
    lPeriodo_->setObjectName(QStringLiteral("LPeriodo"));
    lPeriodo_->setTextFormat(Qt::RichText);
    lPeriodo_->setFixedHeight(27);
    lPeriodo_->setContentsMargins(8, 0, 8, 0);
    buildFrame(QStringLiteral("Scadenze"), QStringLiteral("rgb(0,51,102)"), lPeriodo_, buildFilters(),
               QStringLiteral("DBGScadenze"));
    setupGrid();
}

QWidget* TFElencoScadenze::buildFilters()
{
    QVBoxLayout* v = nullptr;
    QWidget* panel = newFilterPanel(&v);

    // The three states one under the other: side by side they do not fit the panel.
    auto* gs = new QGroupBox(QStringLiteral("Stato"), panel);
    auto* sl = new QVBoxLayout(gs);
    sl->setSpacing(2);
    stato_ = radios(gs, sl, {QStringLiteral("Tutti"), QStringLiteral("Da Pagare"), QStringLiteral("Pagati")},
                    {QStringLiteral("cxRBStatoTutti"), QStringLiteral("cxRBStatoDaSaldare"), QStringLiteral("cxRBStatoSaldati")},
                    this);
    // Selects "Da Pagare" only while int(Stato::DaPagare) equals that caption's position in the
    // list (1).
    stato_->button(int(Stato::DaPagare))->setChecked(true);
    v->addWidget(gs);

    auto* gt = new QGroupBox(QStringLiteral("Tipo"), panel);
    auto* tl = new QHBoxLayout(gt);
    tipo_ = radios(gt, tl, {QStringLiteral("Tutti"), QStringLiteral("Entrate"), QStringLiteral("Uscite")},
                   {QStringLiteral("cxRBTipoTutti"), QStringLiteral("cxRBTipoEntrate"), QStringLiteral("cxRBTipoUscite")}, this);
    tipo_->button(0)->setChecked(true);
    v->addWidget(gt);

    auto* gp = new QGroupBox(QStringLiteral("Periodo"), panel);
    auto* pl = new QVBoxLayout(gp);
    pl->setSpacing(2);
    // Names are indexed by caption position, so kPeriodoCount must not exceed the eight object
    // names passed below.
    QStringList captions;
    for (int i = 0; i < kPeriodoCount; ++i)
        captions << store::periodCaption(Periodo(i));
    period_ = radios(gp, pl, captions,
                     {QStringLiteral("cxRBTutto"), QStringLiteral("cxRBOggi"), QStringLiteral("cxRBSettimanaCorrente"),
                      QStringLiteral("cxRBMeseCorrente"), QStringLiteral("cxRBMeseProssimo"),
                      QStringLiteral("cxRBProssimoSemestre"), QStringLiteral("cxRBAnnoCorrente"),
                      QStringLiteral("cxRBPeriodo")},
                     this);
    period_->button(int(Periodo::Tutto))->setChecked(true);
    auto* dates = new QGridLayout;
    // Must run before the addWidget calls below, which place dateStart_ and dateEnd_.
    makePeriodBounds(gp);
    dates->addWidget(new QLabel(QStringLiteral("Dal"), gp), 0, 0);
    dates->addWidget(dateStart_, 0, 1);
    dates->addWidget(new QLabel(QStringLiteral("al"), gp), 1, 0);
    dates->addWidget(dateEnd_, 1, 1);
    dates->setColumnStretch(1, 1);
    pl->addLayout(dates);
    v->addWidget(gp);

    operazione_ = addTextFilter(v, QStringLiteral("Operazione"), QStringLiteral("cxOperazione"));
    controparte_ = addLookupFilter(v, QStringLiteral("Controparte"), QStringLiteral("CBControparte"));
    categoria_ = addCategoryFilter(v, &sottoCategorie_);
    conto_ = addLookupFilter(v, QStringLiteral("Conto"), QStringLiteral("CBConto"));
    riferimento_ = addReferenceFilter(v, &dataDocumento_);
    v->addStretch(1);

    // Every change recomputes at once.
    auto onToggle = [this](int, bool on) { if (on) filterChanged(); };
    connect(stato_, &QButtonGroup::idToggled, this, onToggle);
    connect(tipo_, &QButtonGroup::idToggled, this, onToggle);
    // A period change does not call filterChanged here; it only tells customPeriod whether
    // "Personalizzato" is chosen.
    connect(period_, &QButtonGroup::idToggled, this, [this](int, bool on) { if (on) periodChanged(); });
    connect(categoria_, &QComboBox::currentIndexChanged, this, [this] { categoryChanged(); });
    return panel;
}

void TFElencoScadenze::setupGrid()
{
    const QString prefix = QStringLiteral("DBGScadenzeDBTableView1");
    // Each column's object name is the prefix plus its field, for example
    // "DBGScadenzeDBTableView1conto".
    auto named = [&](kit::GridColumn c) { c.objectName(prefix + c.field); return c; };
    const int tipoCol = 0;
    const Qt::Alignment right = Qt::AlignRight | Qt::AlignVCenter;

    QVector<kit::GridColumn> cols;
    // Maps tipo 0 to the entrata icon and tipo 1 to the uscita icon, matching NewScad(0) for
    // receipts and NewScad(1) for payments.
    kit::GridColumn tipo = named(kit::GridColumn::icon(QStringLiteral("tipo_movimento"), QStringLiteral("Tipo"), 20).fixed());
    tipo.icons = {{0, QIcon(QStringLiteral(":/icons/entrata.png"))}, {1, QIcon(QStringLiteral(":/icons/uscita.png"))}};
    tipo.iconTexts = {{0, QStringLiteral("Entrata")}, {1, QStringLiteral("Uscita")}};
    cols << tipo;
    cols << named(kit::GridColumn::check(kPagato, QStringLiteral("Pagato"), 24));
    cols << named(kit::GridColumn::date(QStringLiteral("data_operazione"), QStringLiteral("Data"), 41).fixed());
    cols << named(kit::GridColumn::text(QStringLiteral("conto"), QStringLiteral("Conto"), 50));
    cols << named(kit::GridColumn::text(QStringLiteral("categoria"), QStringLiteral("Categoria"), 70));
    cols << named(kit::GridColumn::text(QStringLiteral("denominazione"), QStringLiteral("Controparte"), 80));
    cols << named(kit::GridColumn::text(QStringLiteral("operazione"), QStringLiteral("Operazione"), 110)
                      .countFooter(QStringLiteral("N° Scadenze: ")));
    cols << named(kit::GridColumn::text(QStringLiteral("riferimento"), QStringLiteral("Riferimento"), 60).hidden());
    cols << named(kit::GridColumn::date(QStringLiteral("data_documento"), QStringLiteral("Data Doc."), 41).hidden());
    // The other kind's amount column stays blank; the footer still sums the values.
    kit::GridColumn entrate = named(kit::GridColumn::money(QStringLiteral("entrate"), QStringLiteral("Entrate"), 45).fixed().sumFooter(false));
    entrate.headerAlign = right;
    entrate.color = kGreen;
    entrate.footer.bold = true;
    kit::GridColumn uscite = named(kit::GridColumn::money(QStringLiteral("uscite"), QStringLiteral("Uscite"), 45).fixed().sumFooter(false));
    uscite.headerAlign = right;
    uscite.color = kRed;
    uscite.footer.bold = true;
    cols << entrate << uscite;
    grid_->setColumns(cols);

    // The columns are set twice because the textFor rules need the model's column indices, which
    // exist only after the first setColumns.
    kit::GridModel* m = grid_->model();
    const int ce = m->columnIndex(QStringLiteral("entrate"));
    const int cu = m->columnIndex(QStringLiteral("uscite"));
    QVector<kit::GridColumn> withRules = m->columns();
    // Example: a row with tipo 1 shows a blank Entrate cell and its formatted amount under Uscite;
    // a row with tipo 0 shows the reverse. The lambdas hold the model pointer m.
    withRules[ce].textFor = [m, ce, tipoCol](const kit::GridRow& r) {
        return r[tipoCol].toInt() == 1 ? QString() : m->formatValue(m->column(ce), r[ce]);
    };
    withRules[cu].textFor = [m, cu, tipoCol](const kit::GridRow& r) {
        return r[tipoCol].toInt() == 0 ? QString() : m->formatValue(m->column(cu), r[cu]);
    };
    grid_->setColumns(withRules);

    grid_->setEditable(false);
    grid_->setSortingEnabled(false);
    grid_->setUserGrouping(false);
    grid_->setColumnsMovable(false);
    grid_->setColumnChooserEnabled(true);
    grid_->setFitColumnsToWidth(true);
    grid_->setFooterVisible(true);
    // The activated row number is ignored; EditScad works on the grid's current row instead.
    connect(grid_, &kit::GridView::rowActivated, this, [this](int) { kit::guarded(ctx_.prompt, this, [this] { EditScad(); }); });
    // Settlement starts from a click in the "Pagato" column only.
    connect(grid_->tableView(), &QTableView::clicked, this, [this](const QModelIndex& i) {
        if (i.column() != grid_->columnIndex(kPagato))
            return;
        // Maps the clicked view row to the model's source row. A negative result means no row, and
        // the click is ignored.
        const int src = grid_->model()->sourceRowOf(i.row());
        if (src >= 0)
            settle(src);
    });
}

DueFilter TFElencoScadenze::filter() const
{
    DueFilter f;
    // checkedId() is -1 when no button is checked; std::max turns that into enum value 0, the
    // first caption.
    f.stato = Stato(std::max(0, stato_->checkedId()));
    f.tipo = TipoFiltro(std::max(0, tipo_->checkedId()));
    f.periodo = Periodo(std::max(0, period_->checkedId()));
    f.dal = dateOf(dateStart_);
    f.al = dateOf(dateEnd_);
    f.operazione = operazione_->text();
    f.controparte = chosen(controparte_);
    f.categoria = chosen(categoria_);
    // Subcategories count only while the box is both ticked and enabled; categoryChanged disables
    // it for a subcategory.
    f.includiSottocategorie = sottoCategorie_->isChecked() && sottoCategorie_->isEnabled();
    f.conto = chosen(conto_);
    f.riferimento = riferimento_->text();
    f.dataDocumento = dateOf(dataDocumento_);
    return f;
}

void TFElencoScadenze::periodChanged()
{
    customPeriod(period_->checkedId() == int(Periodo::Personalizzato));
}

void TFElencoScadenze::categoryChanged()
{
    // A subcategory has no subcategories to include; clearing the box leaves it as it was.
    if (categoria_->currentIndex() >= 0) {
        // Item data at UserRole+1 holds the parent category id. Example: a parent of 0 means a
        // top-level category, so subcategories can be included; any other value disables the box.
        const QVariant parent = categoria_->itemData(categoria_->currentIndex(), Qt::UserRole + 1);
        sottoCategorie_->setEnabled(parent.toLongLong() == 0);
    }
    filterChanged();
}

void TFElencoScadenze::pageShown()
{
    // filterChanged runs even when LoadForm fails inside guarded, so the list is still computed
    // with whatever lookups were filled.
    restoreLayout();
    kit::guarded(ctx_.prompt, this, [this] { LoadForm(); });
    filterChanged();
}

void TFElencoScadenze::LoadForm()
{
    // loading_ stays true during the refills and goes back to its earlier value when Restore is
    // destroyed, including on an exception. A nested call therefore leaves an outer true in place.
    const bool was = loading_;
    loading_ = true;
    struct Restore { bool& flag; bool value; ~Restore() { flag = value; } } restore{loading_, was};
    refill(conto_, clb::masterdata::Accounts(ctx_.dm.ConnessioneDB()).QConti());
    GeneraCategoria();
    refill(controparte_, clb::masterdata::Contacts(ctx_.dm.ConnessioneDB()).QAnagrafiche());
}

void TFElencoScadenze::GeneraCategoria()
{
    refillCategories(categoria_, clb::duedates::GeneraCategoria(ctx_.dm.ConnessioneDB()));
}

void TFElencoScadenze::CalcolaScad()
{
    // Restore puts the cursor back on every exit, including the rethrow below.
    QApplication::setOverrideCursor(Qt::WaitCursor);
    struct Restore { ~Restore() { QApplication::restoreOverrideCursor(); } } restore;

    DueResult r;
    try {
        r = clb::duedates::CalcolaScad(ctx_.dm.ConnessioneDB(), ctx_.dm.clock(), filter());
    } catch (...) {
        // The list is left empty, ready for the next recomputation; the caller tells the error.
        result_ = DueResult();
        grid_->setRows({});
        throw;
    }
    // result_ stays empty while setRows runs and receives the new rows only afterwards, so at the
    // end result_ and the grid hold the same rows.
    result_ = DueResult();
    grid_->setCurrencySymbol(ctx_.dm.currencySymbol());
    grid_->setRows(gridRows(r.rows));
    result_ = std::move(r);
    // The label is rich text, so the period text is escaped before it is wrapped in HTML.
    lPeriodo_->setText(QStringLiteral("<p align=\"left\">") + result_.periodLabel.toHtmlEscaped() + QStringLiteral("</p>"));
}

// Reselects the same index only if it still exists. Example: after recomputing, row 5 with only 5
// rows left (0–4) selects nothing.
void TFElencoScadenze::recomputeAt(int row)
{
    CalcolaScad();
    if (row >= 0 && row < int(result_.rows.size()))
        grid_->setCurrentRow(row);
}

bool TFElencoScadenze::handles(kit::PageCommand c) const
{
    using enum kit::PageCommand;
    // Lists exactly the eight commands that run dispatches; any other id falls to run's default
    // and does nothing.
    return c == NewReceipt || c == NewPayment || c == Edit || c == Delete || c == Print || c == Export
           || c == ImportInvoices || c == ShowInvoice;
}

void TFElencoScadenze::run(const kit::Command& c)
{
    switch (c.id) {
    case kit::PageCommand::NewReceipt: NewScad(0); break;
    case kit::PageCommand::NewPayment: NewScad(1); break;
    case kit::PageCommand::Edit: EditScad(); break;
    case kit::PageCommand::Delete: DeleteScad(); break;
    case kit::PageCommand::Print: Stampa(); break;
    case kit::PageCommand::Export: ExportXls(); break;
    case kit::PageCommand::ImportInvoices: importInvoices(); break;
    case kit::PageCommand::ShowInvoice: showInvoice(); break;
    default: break;
    }
}

void TFElencoScadenze::importInvoices()
{
    // Runs the modal import dialog. Afterwards the lookups are refilled and the list is
    // recomputed; exceptions go to the caller, since nothing here is guarded.
    invoiceImport();
    // contacts and categories may be new
    GeneraCategoria();
    LoadForm();
    CalcolaScad();
}

void TFElencoScadenze::showInvoice()
{
    const int row = grid_->currentRow();
    // Uses the current row directly as an index into result_.rows; with no valid row it returns
    // silently.
    if (row < 0 || row >= int(result_.rows.size()))
        return;
    const qint64 idScadenza = result_.rows[size_t(row)].id;
    kit::guarded(ctx_.prompt, this, [&] {
        store::Database& db = ctx_.dm.ConnessioneDB();
        // A result of 0 means the due date is not linked to an imported electronic invoice.
        const qint64 idFattura = clb::duedates::DueDates(db).fatturaOf(idScadenza);
        if (idFattura == 0) {
            ctx_.prompt.info(this, QStringLiteral("La scadenza non viene da una fattura elettronica importata."));
            return;
        }
        QString error;
        // On failure load returns an empty value and fills error, which is shown as information.
        const auto stored = clb::einvoice::InvoiceFiles::load(db, ctx_.dm.archivePath(), idFattura, &error);
        if (!stored) {
            ctx_.prompt.info(this, error);
            return;
        }
        reports::RenderOptions o;
        o.printDate = ctx_.dm.clock().now();
        o.currencySymbol = ctx_.dm.currencySymbol();
        const reports::Layout layout = clb::einvoice::invoiceLayout(stored->invoice, stored->signature);
        reports::Document doc = reports::paginate(layout, clb::einvoice::invoiceData(stored->invoice), o);
        // Copying the layout's title lets invoicePreviewer name the preview after the invoice.
        doc.title = layout.title;
        invoicePreviewer(doc);
    });
}

void TFElencoScadenze::NewScad(int tipo_s)
{
    dueDateEditor(0, tipo_s);
    // Categories made from inside the editor join the filter list.
    GeneraCategoria();
    CalcolaScad();
}

void TFElencoScadenze::EditScad()
{
    const std::optional<int> row = currentRowOf(result_.rows.size());
    if (!row)
        return;
    // A copy, because recomputeAt replaces result_ and would invalidate a reference into it.
    const DueRow due = result_.rows[size_t(*row)];
    dueDateEditor(due.id, due.tipo);
    // The position is restored, not the due date.
    recomputeAt(*row);
}

void TFElencoScadenze::DeleteScad()
{
    const std::optional<int> row = currentRowOf(result_.rows.size());
    if (!row)
        return;
    // A reference into result_.rows is fine here, because due is no longer read once CalcolaScad
    // replaces result_.
    const DueRow& due = result_.rows[size_t(*row)];
    const QString question = QStringLiteral("Eliminare la scadenza ") + due.operazione + QStringLiteral(" del ")
        + store::dates::toItalian(due.dataScadenza) + QStringLiteral(" ?");
    if (!ctx_.prompt.confirmDelete(this, question))
        return;
    // The shown position is taken before removal so focusNeighbour can select the row beside the
    // deleted one.
    const int shown = kit::shownRow(grid_);
    // remove returns false when there was nothing left to delete.
    const bool removed = DueDates(ctx_.dm.ConnessioneDB()).remove(due.id, ctx_.dm.clock().now());
    CalcolaScad();
    kit::focusNeighbour(grid_, shown);
    // nothing to delete: another program got there first, and the list now shows it
    if (!removed)
        ctx_.prompt.info(this, QStringLiteral("La scadenza era già stata eliminata da un altro programma."));
}

void TFElencoScadenze::settle(int row)
{
    if (row < 0 || row >= int(result_.rows.size()))
        return;
    // The grid is disabled while the questions are open so another click cannot start a second
    // settlement; Enable re-enables it on every exit.
    grid_->setEnabled(false);
    struct Enable { kit::GridView* g; ~Enable() { g->setEnabled(true); } } enable{grid_};
    const DueRow due = result_.rows[size_t(row)];
    // Two separate decisions, each a complete write of its own: the flag is
    // stored first; the movement editor, if wanted, then stores or not.
    kit::guarded(ctx_.prompt, this, [&] {
        DueDates repo(ctx_.dm.ConnessioneDB());
        if (due.pagato) {
            // Unmarking never offers a movement. If either question is declined, the lambda
            // returns without recomputing.
            if (!ctx_.prompt.question(this, QStringLiteral("Segnare la scadenza ") + due.operazione
                                                 + QStringLiteral(" come NON PAGATA?")))
                return;
            repo.setPagato(due.id, false, ctx_.dm.clock().today());
        } else {
            if (!ctx_.prompt.question(this, QStringLiteral("Segnare la scadenza ") + due.operazione
                                                 + QStringLiteral(" come PAGATA?")))
                return;
            // The movement is offered only when setPagato reports the flag was stored and the user
            // agrees.
            if (repo.setPagato(due.id, true, ctx_.dm.clock().today())
                && ctx_.prompt.question(this, QStringLiteral(
                       "Si desidera creare un movimento di Contalibro a partire da questa scadenza?")))
                movementEditor(due.id, due.tipo);
        }
        recomputeAt(row);
    });
}

// Prints the rows in result_, the list as last computed, without querying again.
reports::Document TFElencoScadenze::printDocument(const reports::Progress& progress) const
{
    const reports::Layout layout = reports::loadLayoutFrom(QStringLiteral(":/reports/elenco_scadenze.json"), QString());
    reports::RenderOptions options;
    options.printDate = ctx_.dm.clock().now();
    options.currencySymbol = ctx_.dm.currencySymbol();
    options.site = ctx_.dm.settings().webCaption();
    options.progress = progress;
    reports::Document doc = reports::paginate(layout, dueListReportData(result_), options);
    doc.title = QStringLiteral("Scadenza");
    return doc;
}

void TFElencoScadenze::Stampa()
{
    // previewer is called only when printout yields a document.
    if (const std::optional<reports::Document> doc = printout([this](const reports::Progress& p) { return printDocument(p); }))
        previewer(*doc);
}

void TFElencoScadenze::ExportXls()
{
    // Exports the grid's columns and rows to an .xlsx file through the prompt and file services.
    kit::exportGridToXlsx(this, ctx_.prompt, ctx_.files, *grid_, QStringLiteral("scadenzario"), QStringLiteral("Scadenze"));
}

} // namespace clb::ui::duedates
