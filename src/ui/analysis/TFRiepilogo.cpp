/*
 * Summary page for a year and period: a strip of inputs, four tabs (accounts, categories in a
 * summary or detailed view, counterparties, daily balance) and a label stating the basis of the
 * amounts. One Calcola fills tables_ with every table from the open database and rebuilds all
 * grids from it; the two category views can also recompute only their own table. The loading_ flag
 * lets code set several inputs without each change starting a computation. Printouts are built
 * from tables_ and basis_ as last computed, not from the grids.
 */
#include "ui/analysis/TFRiepilogo.h"
#include "core/store/ArchiveSettings.h"
#include <QApplication>
#include <QButtonGroup>
#include <QComboBox>
#include <QDir>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QRadioButton>
#include <QSpinBox>
#include <QStackedWidget>
#include <QTabBar>
#include <QTabWidget>
#include <QTableView>
#include <QVBoxLayout>
#include "core/analysis/TextExport.h"
#include "core/reports/DocumentSheet.h"
#include "core/reports/Layout.h"
#include "core/store/Periods.h"
#include "core/store/TDM.h"
#include "ui/kit/ErrorHandler.h"
#include "ui/kit/GridView.h"
#include "ui/kit/LongWork.h"
#include "ui/kit/PromptService.h"
#include "ui/kit/ReportPreview.h"
#include "ui/kit/XlsxWriter.h"

namespace clb::ui::analysis {

using namespace clb::analysis;
using kit::GridColumn;
using kit::GridRow;

namespace {

// Tab indexes in the order buildTabs adds the tabs; tabChanging compares QTabWidget indexes
// against them.
enum Tab { TabConti = 0, TabCategorie = 1, TabAnagrafiche = 2, TabGiorni = 3 };

// The busy cursor for as long as the object lives.
struct BusyCursor {
    // Each set is paired with a restore in the destructor, so the wait cursor goes away even when
    // the computation inside the scope throws.
    BusyCursor() { QApplication::setOverrideCursor(Qt::WaitCursor); }
    ~BusyCursor() { QApplication::restoreOverrideCursor(); }
};

QVariant money(store::Money m) { return QVariant::fromValue(m); }
// An invalid date becomes an empty QVariant, so its grid cell stays blank.
QVariant date(const QDate& d) { return d.isValid() ? QVariant(d) : QVariant(); }

QRadioButton* radio(const char* name, const QString& text, QWidget* parent)
{
    auto* r = new QRadioButton(text, parent);
    r->setObjectName(QLatin1String(name));
    return r;
}

// A money column whose header is aligned right and vertically centred.
GridColumn amount(const QString& field, const QString& caption, int width)
{
    GridColumn c = GridColumn::money(field, caption, width);
    c.headerAlign = Qt::AlignRight | Qt::AlignVCenter;
    return c;
}

// A movement is a receipt or a payment: the other column stays blank.
GridColumn blankZero(GridColumn c)
{
    // Used on both the receipts and the payments column of the detailed view.
    c.blankWhenZero = true;
    return c;
}

kit::GridView* makeGrid(const char* name, QWidget* parent)
{
    auto* g = new kit::GridView(parent);
    g->setObjectName(QLatin1String(name));
    // The column chooser is turned off on each grid made here.
    g->setColumnChooserEnabled(false);
    return g;
}

} // namespace

TFRiepilogo::TFRiepilogo(kit::AppContext& ctx, QWidget* parent)
    : kit::Page(ctx, parent)
{
    setObjectName(QStringLiteral("FRiepilogo"));
    auto* v = new QVBoxLayout(this);
    v->setContentsMargins(6, 6, 6, 6);
    v->setSpacing(6);
    // The order matters: buildStrip and buildTabs append to the layout created here through
    // layout(), and setupGrids needs the grids that buildTabs creates.
    buildStrip();
    buildTabs();
    setupGrids();
}

void TFRiepilogo::buildStrip()
{
    auto* strip = new QWidget(this);
    strip->setObjectName(QStringLiteral("PInput"));
    auto* h = new QHBoxLayout(strip);
    h->setContentsMargins(0, 0, 0, 0);

    auto* periodo = new QGroupBox(QStringLiteral("Periodo"), strip);
    periodo->setObjectName(QStringLiteral("GBPeriodo"));
    auto* ph = new QHBoxLayout(periodo);
    anno_ = new QSpinBox(periodo);
    anno_->setObjectName(QStringLiteral("EAnno"));
    anno_->setRange(1900, 3000);
    // Set before the valueChanged connection at the end of this method, so it starts no
    // computation.
    anno_->setValue(ctx_.dm.clock().today().year());
    anno_->setMinimumWidth(80);
    periodo_ = new QComboBox(periodo);
    periodo_->setObjectName(QStringLiteral("CBPeriodo"));
    periodo_->addItems(store::summaryPeriodCaptions());
    periodo_->setMinimumWidth(150);
    ph->addWidget(anno_);
    ph->addWidget(periodo_);
    h->addWidget(periodo);

    mostraImporti_ = new QGroupBox(QStringLiteral("Mostra importi"), strip);
    mostraImporti_->setObjectName(QStringLiteral("GBMostraImporti"));
    auto* mh = new QHBoxLayout(mostraImporti_);
    ivaInclusa_ = radio("RBIvaInclusa", QStringLiteral("Iva Inclusa"), mostraImporti_);
    ivaEsclusa_ = radio("RBIvaEsclusa", QStringLiteral("Iva Esclusa"), mostraImporti_);
    // Inclusive VAT is the default; the two radios share the group box as parent, so Qt's
    // auto-exclusivity keeps exactly one of them checked.
    ivaInclusa_->setChecked(true);
    mh->addWidget(ivaInclusa_);
    mh->addWidget(ivaEsclusa_);
    // Shown only by tabChanging, on tabs other than Conti and when VAT handling is on.
    mostraImporti_->setVisible(false);
    h->addWidget(mostraImporti_);
    h->addStretch(1);
    layout()->addWidget(strip);
    basisLabel_ = new QLabel(this);
    basisLabel_->setObjectName(QStringLiteral("LBase"));
    basisLabel_->setWordWrap(true);
    layout()->addWidget(basisLabel_);

    connect(anno_, &QSpinBox::valueChanged, this, [this] { inputChanged(); });
    connect(periodo_, &QComboBox::currentIndexChanged, this, [this] { inputChanged(); });
    // toggled fires for the button turned off as well as for the one turned on; reacting only to
    // on gives one computation per switch.
    connect(ivaInclusa_, &QRadioButton::toggled, this, [this](bool on) { if (on) inputChanged(); });
    connect(ivaEsclusa_, &QRadioButton::toggled, this, [this](bool on) { if (on) inputChanged(); });
}

void TFRiepilogo::buildTabs()
{
    tabs_ = new QTabWidget(this);
    tabs_->setObjectName(QStringLiteral("PCRiepilogo"));

    auto* contiTab = new QWidget(tabs_);
    auto* cv = new QVBoxLayout(contiTab);
    cv->setContentsMargins(0, 4, 0, 0);
    conti_ = makeGrid("DBGConti", contiTab);
    connect(conti_, &kit::GridView::rowActivated, this, [this](int row) {
        // The activated row indexes tables_ directly, so it is checked against that table's size;
        // an out-of-range row emits nothing.
        if (row < 0 || size_t(row) >= tables_.VTRiepilogoConti.size())
            return;
        const SummaryInputs in = inputs();
        // The account is reported with the start and end of the selected period, as the inputs
        // stand when the row is activated.
        const store::PeriodBounds b = store::summaryPeriodBounds(in.year, in.period);
        emit accountChosen(tables_.VTRiepilogoConti[size_t(row)].ID_conto, b.start, b.end);
    });
    cv->addWidget(conti_);
    tabs_->addTab(contiTab, QStringLiteral("Conti"));

    auto* catTab = new QWidget(tabs_);
    auto* kv = new QVBoxLayout(catTab);
    kv->setContentsMargins(0, 4, 0, 0);
    auto* catStrip = new QWidget(catTab);
    auto* ks = new QHBoxLayout(catStrip);
    ks->setContentsMargins(4, 0, 4, 0);
    auto* analisi = new QLabel(QStringLiteral("Analisi:"), catStrip);
    analisi->setObjectName(QStringLiteral("LAnalisi"));
    sintetica_ = radio("RBSintetica", QStringLiteral("Sintetica"), catStrip);
    dettagliata_ = radio("RBDettagliata", QStringLiteral("Dettagliata"), catStrip);
    sintetica_->setChecked(true);
    // The button group makes these two exclusive as one set, apart from the date-basis radios.
    auto* viewGroup = new QButtonGroup(catStrip);
    viewGroup->addButton(sintetica_);
    viewGroup->addButton(dettagliata_);
    ks->addWidget(analisi);
    ks->addWidget(sintetica_);
    ks->addWidget(dettagliata_);
    ks->addSpacing(24);
    analizzaPer_ = new QGroupBox(QStringLiteral("Analizza per:"), catStrip);
    analizzaPer_->setObjectName(QStringLiteral("GBAnalizzaPer"));
    auto* ah = new QHBoxLayout(analizzaPer_);
    dataMovimento_ = radio("RBDataMovimento", QStringLiteral("Data movimento"), analizzaPer_);
    dataCompetenza_ = radio("RBDataCompetenza", QStringLiteral("Data competenza"), analizzaPer_);
    dataMovimento_->setChecked(true);
    ah->addWidget(dataMovimento_);
    ah->addWidget(dataCompetenza_);
    // Stays hidden until LoadForm finds period analysis enabled in the settings; while it is
    // hidden, inputs() always uses the movement date.
    analizzaPer_->setVisible(false);
    ks->addWidget(analizzaPer_);
    ks->addStretch(1);
    kv->addWidget(catStrip);
    // showSintetica and showDettagliata switch the stack, so only one category grid is visible at
    // a time.
    categorieStack_ = new QStackedWidget(catTab);
    categorieStack_->setObjectName(QStringLiteral("SCategorie"));
    catSintetica_ = makeGrid("DBGCategorieSintetica", categorieStack_);
    catDettagliata_ = makeGrid("DBGCategorieDettagliata", categorieStack_);
    categorieStack_->addWidget(new QWidget(categorieStack_));   // nothing until the tab is first entered
    categorieStack_->addWidget(catSintetica_);
    categorieStack_->addWidget(catDettagliata_);
    kv->addWidget(categorieStack_, 1);
    tabs_->addTab(catTab, QStringLiteral("Categorie"));

    auto* anagTab = new QWidget(tabs_);
    auto* av = new QVBoxLayout(anagTab);
    av->setContentsMargins(0, 4, 0, 0);
    anagrafiche_ = makeGrid("DBGAnagrafiche", anagTab);
    av->addWidget(anagrafiche_);
    tabs_->addTab(anagTab, QStringLiteral("Anagrafiche"));

    auto* dayTab = new QWidget(tabs_);
    auto* dv = new QVBoxLayout(dayTab);
    dv->setContentsMargins(0, 4, 0, 0);
    giorni_ = makeGrid("DBGSaldoGiornaliero", dayTab);
    dv->addWidget(giorni_);
    tabs_->addTab(dayTab, QStringLiteral("Saldo Giornaliero"));
    layout()->addWidget(tabs_);

    // "About to become active": the tab bar reports the new index before the page is painted.
    connect(tabs_, &QTabWidget::currentChanged, this, [this](int i) { tabChanging(i); });
    // Switching view shows the chosen grid at once and recomputes only its table, unless loading_
    // is set.
    connect(sintetica_, &QRadioButton::toggled, this, [this](bool on) {
        if (on) {
            showSintetica();
            if (!loading_)
                kit::guarded(ctx_.prompt, this, [this] { CalcolaCategorieSintetica(); });
        }
    });
    connect(dettagliata_, &QRadioButton::toggled, this, [this](bool on) {
        if (on) {
            showDettagliata();
            if (!loading_)
                kit::guarded(ctx_.prompt, this, [this] { CalcolaCategorieDettagliata(); });
        }
    });
    // A change of date basis affects every table, so it reruns the full Calcola through
    // inputChanged.
    connect(dataMovimento_, &QRadioButton::toggled, this, [this](bool on) { if (on) inputChanged(); });
    connect(dataCompetenza_, &QRadioButton::toggled, this, [this](bool on) { if (on) inputChanged(); });
}

void TFRiepilogo::setupGrids()
{
    const QString cur = ctx_.dm.currencySymbol();
    // Each grid gets the currency symbol once, at construction.
    for (kit::GridView* g : {conti_, catSintetica_, catDettagliata_, anagrafiche_, giorni_})
        g->setCurrencySymbol(cur);

    // Each setColumns fixes the order in which the fill methods must supply row values. Conti, for
    // example, takes five: name, previous balance, receipts, payments and balance.
    conti_->setColumns({
        GridColumn::text(QStringLiteral("nome_conto"), QStringLiteral("Conto"), 180).countFooter(QStringLiteral("N° Conti: ")),
        amount(QStringLiteral("saldo_precedente"), QStringLiteral("Saldo precedente"), 70),
        amount(QStringLiteral("entrate"), QStringLiteral("Entrate"), 70).sumFooter(false),
        amount(QStringLiteral("uscite"), QStringLiteral("Uscite"), 70).sumFooter(false),
        amount(QStringLiteral("saldo"), QStringLiteral("Saldo"), 70).sumFooter(false),
    });

    // One integer column with a sum footer, used in the summary category view.
    GridColumn n = GridColumn::integer(QStringLiteral("numero_movimenti"), QStringLiteral("N° Movimenti"), 50).sumFooter();
    catSintetica_->setColumns({
        GridColumn::text(QStringLiteral("nome_categoria"), QStringLiteral("Categoria"), 200).countFooter(QStringLiteral("N° Categorie: ")),
        n,
        amount(QStringLiteral("entrate"), QStringLiteral("Entrate"), 70).sumFooter(),
        amount(QStringLiteral("uscite"), QStringLiteral("Uscite"), 70).sumFooter(),
        amount(QStringLiteral("saldo"), QStringLiteral("Totale"), 70).sumFooter(),
        GridColumn::text(QStringLiteral("categoria_principale"), QStringLiteral("Categoria"), 100).hidden().notInChooser(),
    });
    catSintetica_->setColumnsMovable(true);
    // Rows are grouped by the hidden main-category column, which fillSintetica supplies as its
    // last value.
    catSintetica_->setGroupBy({QStringLiteral("categoria_principale")});
    catSintetica_->setGroupFootersShown(true);
    // The group header shows the value and its row count; a group of three rows with value Casa
    // reads "Casa (3)".
    catSintetica_->model()->setGroupCaption([](const GridColumn&, const QString& value, int rows) {
        return QStringLiteral("%1 (%2)").arg(value).arg(rows);
    });

    // Movement types 0 and 1 map to the entrata and uscita icons, with the text from
    // tipoMovimentoStr for each.
    GridColumn tipo = GridColumn::icon(QStringLiteral("tipo_movimento"), QStringLiteral("Tipo"), 24).fixed();
    tipo.icons = {{0, QIcon(QStringLiteral(":/icons/entrata.png"))}, {1, QIcon(QStringLiteral(":/icons/uscita.png"))}};
    tipo.iconTexts = {{0, tipoMovimentoStr(0)}, {1, tipoMovimentoStr(1)}};
    catDettagliata_->setColumns({
        tipo,
        GridColumn::date(QStringLiteral("data_operazione"), QStringLiteral("Data"), 60).fixed(),
        GridColumn::text(QStringLiteral("conto"), QStringLiteral("Conto"), 80),
        GridColumn::text(QStringLiteral("denominazione"), QStringLiteral("Controparte"), 110),
        GridColumn::text(QStringLiteral("operazione"), QStringLiteral("Operazione"), 160).countFooter(QStringLiteral("N° Movimenti: ")),
        GridColumn::text(QStringLiteral("riferimento"), QStringLiteral("Riferimento"), 80).hidden(),
        GridColumn::date(QStringLiteral("data_documento"), QStringLiteral("Data Doc."), 60).hidden(),
        GridColumn::date(QStringLiteral("data_competenza_inizio"), QStringLiteral("Inizio Competenza"), 60).hidden().notInChooser(),
        GridColumn::date(QStringLiteral("data_competenza_fine"), QStringLiteral("Fine Competenza"), 60).hidden().notInChooser(),
        blankZero(amount(QStringLiteral("entrate"), QStringLiteral("Entrate"), 70).sumFooter(false)),
        blankZero(amount(QStringLiteral("uscite"), QStringLiteral("Uscite"), 70).sumFooter(false)),
        GridColumn::text(QStringLiteral("categoria"), QStringLiteral("Categoria"), 100).hidden().notInChooser(),
    });
    // Grouped by the hidden categoria column, the last of the twelve values fillDettagliata
    // supplies; this view shows no group footers.
    catDettagliata_->setGroupBy({QStringLiteral("categoria")});
    catDettagliata_->setGroupFootersShown(false);
    catDettagliata_->model()->setGroupCaption([](const GridColumn&, const QString& value, int rows) {
        return QStringLiteral("Categoria: %1 (%2)").arg(value).arg(rows);
    });

    anagrafiche_->setColumns({
        GridColumn::text(QStringLiteral("anagrafica"), QStringLiteral("Anagrafica"), 200).countFooter(QStringLiteral("N° Anagrafiche: ")),
        GridColumn::integer(QStringLiteral("n_movimenti"), QStringLiteral("N° Movimenti"), 50),
        amount(QStringLiteral("entrate"), QStringLiteral("Entrate"), 70).sumFooter(false),
        amount(QStringLiteral("uscite"), QStringLiteral("Uscite"), 70).sumFooter(false),
        amount(QStringLiteral("saldo"), QStringLiteral("Totale"), 70).sumFooter(false),
    });

    // These field names are capitalised, like the RigaGiorno members that fillGiorni reads.
    giorni_->setColumns({
        GridColumn::date(QStringLiteral("Data"), QStringLiteral("Data"), 100).countFooter(QStringLiteral("N° Giorni: ")),
        amount(QStringLiteral("Saldo"), QStringLiteral("Saldo"), 100),
    });
}

// ------------------------------------------------------------------ inputs

SummaryInputs TFRiepilogo::inputs() const
{
    SummaryInputs in;
    in.year = anno_->value();
    // currentIndex is -1 when nothing is selected, and clamping then gives period 0.
    in.period = std::max(0, periodo_->currentIndex());
    in.amount = ivaEsclusa_->isChecked() ? AmountBasis::IvaEsclusa : AmountBasis::IvaInclusa;
    // isHidden reflects an explicit hide, not whether the page is on screen, so the competence
    // date applies exactly when LoadForm showed the group and its radio is checked.
    in.date = dataCompetenza_->isChecked() && !analizzaPer_->isHidden() ? DateBasis::DataCompetenza : DateBasis::DataMovimento;
    in.analisiPeriodo = !analizzaPer_->isHidden();
    return in;
}

QString TFRiepilogo::TitoloRiepilogo() const
{
    // The same clamped period as inputs(), so the title matches the computed figures.
    return clb::analysis::TitoloRiepilogo(anno_->value(), std::max(0, periodo_->currentIndex()));
}

void TFRiepilogo::inputChanged()
{
    // Input changes made while loading_ is set stop here; pageShown runs one Calcola once it has
    // cleared the flag.
    if (loading_)
        return;
    // guarded shows any error; tables_ is replaced only when the computation returns, so it keeps
    // its previous contents otherwise.
    kit::guarded(ctx_.prompt, this, [this] { Calcola(); });
}

void TFRiepilogo::LoadForm()
{
    loading_ = true;
    // Resetting to the movement date happens while loading_ is set, so its toggled signal computes
    // nothing.
    dataMovimento_->setChecked(true);
    // Period analysis is read only with a database open; otherwise the date-basis group stays
    // hidden.
    const bool on = ctx_.dm.isOpen() && ctx_.dm.Impostazioni().analisiPeriodo();
    analizzaPer_->setVisible(on);
    loading_ = false;
}

void TFRiepilogo::pageShown()
{
    // The current month and year, then one computation for all the changes.
    loading_ = true;
    anno_->setValue(ctx_.dm.clock().today().year());
    periodo_->setCurrentIndex(store::summaryPeriodIndex(ctx_.dm.clock()));
    LoadForm();
    // LoadForm clears loading_ on exit, so the flag is set again to keep tabChanging from
    // computing the category table before the full computation below.
    loading_ = true;
    tabChanging(tabs_->currentIndex());
    loading_ = false;
    // One full computation covers the year, period, date-basis and tab changes made above.
    Calcola();
}

void TFRiepilogo::tabChanging(int index)
{
    const bool iva = ctx_.dm.GestioneIva();
    // The Iva Inclusa/Esclusa choice is offered on every tab but Conti, and only when VAT handling
    // is on.
    mostraImporti_->setVisible(index != TabConti && iva);
    if (index == TabCategorie) {
        // When the summary view is already checked, setChecked would emit nothing, so here it is
        // shown and recomputed directly.
        if (sintetica_->isChecked()) {
            showSintetica();
            if (!loading_)
                kit::guarded(ctx_.prompt, this, [this] { CalcolaCategorieSintetica(); });
        } else {
            sintetica_->setChecked(true);   // shows it and recomputes it
        }
    }
}

void TFRiepilogo::showSintetica()
{
    categorieStack_->setCurrentWidget(catSintetica_);
}

void TFRiepilogo::showDettagliata()
{
    categorieStack_->setCurrentWidget(catDettagliata_);
}

// --------------------------------------------------------------- computing

void TFRiepilogo::Calcola()
{
    // With no database open, nothing is computed and the grids keep their rows.
    if (!ctx_.dm.isOpen())
        return;
    BusyCursor busy;
    // All of tables_ is replaced at once; the fill calls then rebuild every grid from it, and
    // showBasis refreshes the label and basis_.
    tables_ = clb::analysis::Calcola(ctx_.dm.ConnessioneDB(), inputs());
    fillConti();
    fillSintetica();
    fillDettagliata();
    fillAnagrafiche();
    fillGiorni();
    showBasis();
}

void TFRiepilogo::showBasis()
{
    const SummaryInputs in = inputs();
    // The left-out competence figures are queried only on the competence-date basis; otherwise an
    // empty value is passed.
    const clb::analysis::CompetenceLeftOut out = in.date == clb::analysis::DateBasis::DataCompetenza
                                                     ? clb::analysis::competenceLeftOut(ctx_.dm.ConnessioneDB(), in)
                                                     : clb::analysis::CompetenceLeftOut{};
    // Kept in basis_ because printDocument hands it to the printout, which therefore states the
    // basis of the last computation.
    basis_ = clb::analysis::summaryBasis(in, out, ctx_.dm.currencySymbol());
    basisLabel_->setText(basis_);
}

void TFRiepilogo::CalcolaCategorieSintetica()
{
    if (!ctx_.dm.isOpen())
        return;
    BusyCursor busy;
    // Only the category summary table is replaced; the other tables keep the figures of the last
    // full computation.
    tables_.VTRiepilogoCategorie = clb::analysis::CalcolaCategorieSintetica(ctx_.dm.ConnessioneDB(), inputs());
    fillSintetica();
    showBasis();
}

void TFRiepilogo::CalcolaCategorieDettagliata()
{
    if (!ctx_.dm.isOpen())
        return;
    BusyCursor busy;
    tables_.VTMovimenti = clb::analysis::CalcolaCategorieDettagliata(ctx_.dm.ConnessioneDB(), inputs());
    fillDettagliata();
    showBasis();
}

void TFRiepilogo::fillConti()
{
    QVector<GridRow> rows;
    rows.reserve(qsizetype(tables_.VTRiepilogoConti.size()));
    // Values go in the column order set in setupGrids.
    for (const RigaConto& c : tables_.VTRiepilogoConti)
        rows.push_back({c.nome_conto, money(c.saldo_precedente), money(c.entrate), money(c.uscite), money(c.saldo)});
    conti_->setRows(std::move(rows));
}

void TFRiepilogo::fillSintetica()
{
    QVector<GridRow> rows;
    rows.reserve(qsizetype(tables_.VTRiepilogoCategorie.size()));
    for (const RigaCategoria& c : tables_.VTRiepilogoCategorie)
        rows.push_back({c.nome_categoria, c.numero_movimenti, money(c.entrate), money(c.uscite), money(c.saldo),
                        c.categoria_principale});
    catSintetica_->setRows(std::move(rows));
    // Groups are expanded after every refill, so each category's rows are visible.
    catSintetica_->model()->expandAll();
}

void TFRiepilogo::fillDettagliata()
{
    QVector<GridRow> rows;
    rows.reserve(qsizetype(tables_.VTMovimenti.size()));
    for (const RigaMovimento& m : tables_.VTMovimenti)
        rows.push_back({m.tipo_movimento, m.data_operazione, m.conto, m.denominazione, m.operazione, m.riferimento,
                        date(m.data_documento), date(m.data_competenza_inizio), date(m.data_competenza_fine),
                        money(m.entrate), money(m.uscite), m.categoria});
    catDettagliata_->setRows(std::move(rows));
    catDettagliata_->model()->expandAll();
    catDettagliata_->selectFirstRow();
    catDettagliata_->tableView()->scrollToTop();   // the first group's header stays in sight
}

void TFRiepilogo::fillAnagrafiche()
{
    QVector<GridRow> rows;
    rows.reserve(qsizetype(tables_.VTRiepilogoAnagrafiche.size()));
    for (const RigaAnagrafica& a : tables_.VTRiepilogoAnagrafiche)
        rows.push_back({a.anagrafica, a.n_movimenti, money(a.entrate), money(a.uscite), money(a.saldo)});
    anagrafiche_->setRows(std::move(rows));
}

void TFRiepilogo::fillGiorni()
{
    QVector<GridRow> rows;
    rows.reserve(qsizetype(tables_.VTSaldoGiornaliero.size()));
    for (const RigaGiorno& g : tables_.VTSaldoGiornaliero)
        rows.push_back({g.Data, money(g.Saldo)});
    giorni_->setRows(std::move(rows));
}

// ------------------------------------------------------ commands, printouts

bool TFRiepilogo::handles(kit::PageCommand c) const
{
    using enum kit::PageCommand;
    // Only these three commands are routed to run by this page.
    return c == PrintSummary || c == ExportSummary || c == ExportSummaryText;
}

void TFRiepilogo::run(const kit::Command& c)
{
    switch (c.id) {
    // The command's report field chooses which printout or export is made.
    case kit::PageCommand::PrintSummary: StampaRiepilogo(c.report); break;
    case kit::PageCommand::ExportSummary: ExportRiepilogo(c.report); break;
    case kit::PageCommand::ExportSummaryText: EsportaTesto(); break;
    default: break;
    }
}

// The layout comes from the resource ":/reports/" + layoutName(kind) + ".json" and is filled from
// tables_, the title and basis_ rather than from the grids.
reports::Document TFRiepilogo::printDocument(StampaKind kind, const reports::Progress& progress) const
{
    const reports::Layout layout = reports::loadLayoutFrom(
        QStringLiteral(":/reports/") + layoutName(kind) + QStringLiteral(".json"), QString());
    reports::RenderOptions options;
    options.printDate = ctx_.dm.clock().now();
    options.currencySymbol = ctx_.dm.currencySymbol();
    options.site = ctx_.dm.settings().webCaption();
    options.progress = progress;
    reports::Document doc = reports::paginate(layout, summaryReportData(tables_, TitoloRiepilogo(), basis_), options);
    doc.title = pdfName(kind);
    return doc;
}

void TFRiepilogo::StampaRiepilogo(StampaKind kind)
{
    reports::Document doc;
    {
        // The LongWork lives only in this block, so its progress display is closed before the
        // preview opens; a cancelled build shows no preview.
        kit::LongWork work(this, QStringLiteral("Preparazione della stampa…"));
        doc = printDocument(kind, work.progress());
        if (work.cancelled())
            return;
    }
    kit::showReportPreview(doc, ctx_.prompt, ctx_.files, pdfName(kind), this);
}

kit::GridView* TFRiepilogo::gridOf(StampaKind kind) const
{
    switch (kind) {
    case StampaKind::Conti: return conti_;
    case StampaKind::CategorieSintetica: return catSintetica_;
    case StampaKind::Anagrafiche: return anagrafiche_;
    case StampaKind::SaldoGiornaliero: return giorni_;
    case StampaKind::CategorieDettagliata: return catDettagliata_;
    case StampaKind::Completo: break;
    }
    // Completo spans all the tables and has no single grid.
    return nullptr;
}

void TFRiepilogo::ExportRiepilogo(StampaKind kind)
{
    // The file's stem, and the sheet named after its tab (and the category analysis it shows).
    struct Names {
        const char* stem;
        const char* sheet;
    };
    auto names = [](StampaKind k) -> Names {
        switch (k) {
        case StampaKind::Conti: return {"conti", "Conti"};
        case StampaKind::CategorieSintetica: return {"categoria_sintetica", "Categorie sintetica"};
        case StampaKind::Anagrafiche: return {"anagrafiche", "Anagrafiche"};
        case StampaKind::SaldoGiornaliero: return {"saldo_giornaliero", "Saldo Giornaliero"};
        case StampaKind::CategorieDettagliata: return {"categoria_dettagliata", "Categorie dettagliata"};
        case StampaKind::Completo: break;
        }
        return {"riepilogo", "Riepilogo"};
    };
    // The complete summary is exported from its printout, not from a grid, so it is handled before
    // the names are looked up.
    if (kind == StampaKind::Completo) {
        exportCompleto();
        return;
    }
    const Names n = names(kind);
    // The grid is exported as it stands, with the file stem and sheet name taken from names.
    if (kit::GridView* g = gridOf(kind))
        kit::exportGridToXlsx(this, ctx_.prompt, ctx_.files, *g, QLatin1String(n.stem), QString::fromUtf8(n.sheet));
}

void TFRiepilogo::exportCompleto()
{
    // Read before the writer runs, so the sheet's currency format uses the same symbol as the
    // grids.
    const QString symbol = ctx_.dm.currencySymbol();
    kit::exportFile(this, ctx_.prompt, ctx_.files, QStringLiteral("Esporta"), QStringLiteral("riepilogo.xlsx"),
                    QStringLiteral("Excel (*.xlsx)"), QStringLiteral("Esportazione in corso…"),
                    [&](const QString& to, QString* why, const reports::Progress& progress) {
                        const reports::Document doc = printDocument(StampaKind::Completo, progress);
                        // A printout with no pages writes nothing and counts as a failure.
                        return !doc.pages.empty()
                               && reports::writeXlsx(reports::documentSheet(doc, QStringLiteral("Riepilogo"), symbol), to, why);
                    });
}

void TFRiepilogo::EsportaTesto()
{
    // ExportPer chooses both the text layout and the destination. 0 asks for a file, offering
    // conti.txt; 1 writes straight to fileDatiBilancio; any other value does nothing.
    const int layout = ctx_.dm.ExportPer();
    const QStringList lines = righeEsportaTesto(tables_, layout);
    if (layout == 0) {
        kit::exportFile(this, ctx_.prompt, ctx_.files, QStringLiteral("Esporta"), QStringLiteral("conti.txt"),
                        QStringLiteral("Testo (*.txt)"), QStringLiteral("Esportazione in corso…"),
                        [&](const QString& to, QString* why, const reports::Progress&) {
                            return scriviTesto(to, testoFile(lines), why);
                        });
    } else if (layout == 1) {
        QString error;
        // A failed write is thrown to the caller, so the success message appears only after a
        // write that succeeded.
        if (!scriviTesto(fileDatiBilancio(ctx_.dm.paths()), testoFile(lines), &error))
            throw std::runtime_error(error.toStdString());
        ctx_.prompt.success(this, QStringLiteral("Operazione completata"));
    }
}

} // namespace clb::ui::analysis
