/*
 * Runs the e-invoice import dialog from reading files to writing them. Chosen paths are read by
 * the Loader under a cancellable progress window, the Importer turns the documents into plan_, and
 * every later action edits plan_'s rows in place and then calls refresh(), which rebuilds the
 * grid, the counter label and the details pane from plan_. importChosen checks the ticked rows,
 * runs the import in one guarded call and then builds a fresh Importer for the next preview. The
 * last account and category applied are kept as the batch choice and fill rows that still have
 * neither, including rows of later loads.
 */
#include "ui/einvoice/TFImportaFatture.h"
#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QFileDialog>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSplitter>
#include <QVBoxLayout>
#include "core/einvoice/InvoiceFiles.h"
#include "core/einvoice/Loader.h"
#include "core/journal/Movement.h"
#include "core/masterdata/Accounts.h"
#include "core/store/TDM.h"
#include "ui/kit/ErrorHandler.h"
#include "ui/kit/GridView.h"
#include "ui/kit/LongWork.h"
#include "ui/kit/PromptService.h"

namespace clb::ui::einvoice {

using clb::einvoice::Direction;
using clb::einvoice::PlanRow;

namespace {

// The order here must match the GridRow fields built in refresh(). "importa" must stay column 0,
// because the edit handler accepts edits only there, and it is the only column editable in place.
QVector<kit::GridColumn> columns()
{
    using kit::GridColumn;
    return {
        GridColumn::check(QStringLiteral("importa"), QStringLiteral("Importa"), 55).editableInPlace().fixed(),
        GridColumn::text(QStringLiteral("file"), QStringLiteral("File"), 170),
        GridColumn::text(QStringLiteral("direzione"), QStringLiteral("Direzione"), 70),
        GridColumn::text(QStringLiteral("tipo"), QStringLiteral("Tipo"), 45),
        GridColumn::text(QStringLiteral("numero"), QStringLiteral("Numero"), 80),
        GridColumn::date(QStringLiteral("data"), QStringLiteral("Data"), 75),
        GridColumn::text(QStringLiteral("controparte"), QStringLiteral("Controparte"), 160),
        GridColumn::money(QStringLiteral("imponibile"), QStringLiteral("Imponibile"), 85),
        GridColumn::money(QStringLiteral("iva"), QStringLiteral("IVA"), 75),
        GridColumn::money(QStringLiteral("totale"), QStringLiteral("Totale"), 85),
        GridColumn::integer(QStringLiteral("rate"), QStringLiteral("Rate"), 40),
        GridColumn::text(QStringLiteral("firma"), QStringLiteral("Firma"), 60),
        GridColumn::text(QStringLiteral("conto"), QStringLiteral("Conto"), 90),
        GridColumn::text(QStringLiteral("categoria"), QStringLiteral("Categoria"), 110),
        GridColumn::text(QStringLiteral("stato"), QStringLiteral("Stato"), 180).countFooter(QStringLiteral("Righe: ")),
    };
}

// Text for the "Firma" column: a document without a signature gets an empty cell. The return after
// the switch covers a value outside the listed cases.
QString signatureText(clb::einvoice::Signature s)
{
    switch (s) {
    case clb::einvoice::Signature::None: return QString();
    case clb::einvoice::Signature::Valid: return QStringLiteral("firmata");
    case clb::einvoice::Signature::Broken: return QStringLiteral("non valida");
    }
    return QString();
}

} // namespace

TFImportaFatture::TFImportaFatture(kit::AppContext& ctx, QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::WindowTitleHint | Qt::WindowCloseButtonHint | Qt::WindowMaximizeButtonHint), ctx_(ctx)
{
    setObjectName(QStringLiteral("FImportaFatture"));
    setWindowTitle(QStringLiteral("Importa fatture elettroniche"));
    // The choosers are public members so that tests can replace them. By default they open the Qt
    // file dialogs, parented to this window.
    chooseFiles = [this] {
        return QFileDialog::getOpenFileNames(this, QStringLiteral("Scegliere le fatture elettroniche"), QString(),
                                             QStringLiteral("Fatture elettroniche (*.xml *.p7m *.zip *.XML *.P7M *.ZIP);;"
                                                            "Tutti i file (*)"));
    };
    chooseFolder = [this] {
        return QFileDialog::getExistingDirectory(this, QStringLiteral("Scegliere la cartella delle fatture"));
    };

    auto* v = new QVBoxLayout(this);
    auto* top = new QHBoxLayout;
    auto* files = new QPushButton(QStringLiteral("File o zip…"), this);
    files->setObjectName(QStringLiteral("BFile"));
    auto* folder = new QPushButton(QStringLiteral("Cartella…"), this);
    folder->setObjectName(QStringLiteral("BCartella"));
    conteggio_ = new QLabel(QStringLiteral("Scegliere i file, una cartella o uno zip delle fatture."), this);
    conteggio_->setObjectName(QStringLiteral("LConteggio"));
    top->addWidget(files);
    top->addWidget(folder);
    top->addSpacing(12);
    top->addWidget(conteggio_, 1);
    v->addLayout(top);

    grid_ = new kit::GridView(this);
    grid_->setObjectName(QStringLiteral("GFatture"));
    grid_->setColumns(columns());
    grid_->setEditable(true);
    grid_->setMultiSelect(true);
    grid_->setCurrencySymbol(ctx_.dm.currencySymbol());
    // Accepts only a tick in column 0, on an in-range row whose plan row is importable, and stores
    // it in that row's selected flag. Returning false rejects the edit, so rows that cannot be
    // imported can never be ticked.
    grid_->model()->setEditHandler([this](int row, int column, const QVariant& value) {
        if (column != 0 || row < 0 || row >= int(plan_.rows.size()) || !plan_.rows[size_t(row)].importable())
            return false;
        plan_.rows[size_t(row)].selected = value.toBool();
        return true;
    });

    auto* split = new QSplitter(Qt::Vertical, this);
    split->addWidget(grid_);
    dettagli_ = new QPlainTextEdit(this);
    dettagli_->setObjectName(QStringLiteral("MDettagli"));
    dettagli_->setReadOnly(true);
    split->addWidget(dettagli_);
    split->setStretchFactor(0, 4);
    split->setStretchFactor(1, 1);
    v->addWidget(split, 1);

    auto* choices = new QGridLayout;
    conto_ = new QComboBox(this);
    conto_->setObjectName(QStringLiteral("CBConto"));
    categoria_ = new QComboBox(this);
    categoria_->setObjectName(QStringLiteral("CBCategoria"));
    auto* apply = new QPushButton(QStringLiteral("Applica alle righe selezionate"), this);
    apply->setObjectName(QStringLiteral("BApplica"));
    direzione_ = new QComboBox(this);
    direzione_->setObjectName(QStringLiteral("CBDirezione"));
    direzione_->addItem(QStringLiteral("emessa (entrate)"), int(Direction::Emessa));
    direzione_->addItem(QStringLiteral("ricevuta (uscite)"), int(Direction::Ricevuta));
    auto* dir = new QPushButton(QStringLiteral("Imposta la direzione"), this);
    dir->setObjectName(QStringLiteral("BDirezione"));
    choices->addWidget(new QLabel(QStringLiteral("Conto"), this), 0, 0);
    choices->addWidget(conto_, 0, 1);
    choices->addWidget(new QLabel(QStringLiteral("Categoria"), this), 0, 2);
    choices->addWidget(categoria_, 0, 3);
    choices->addWidget(apply, 0, 4);
    choices->addWidget(new QLabel(QStringLiteral("Direzione"), this), 1, 0);
    choices->addWidget(direzione_, 1, 1);
    choices->addWidget(dir, 1, 4);
    choices->setColumnStretch(1, 1);
    choices->setColumnStretch(3, 2);
    v->addLayout(choices);

    riepilogo_ = new QPlainTextEdit(this);
    riepilogo_->setObjectName(QStringLiteral("MRiepilogo"));
    riepilogo_->setReadOnly(true);
    riepilogo_->setMaximumHeight(70);
    riepilogo_->setPlaceholderText(QStringLiteral("Il riepilogo dell'importazione comparirà qui."));
    v->addWidget(riepilogo_);

    auto* bottom = new QHBoxLayout;
    auto* copy = new QPushButton(QStringLiteral("Copia riepilogo"), this);
    copy->setObjectName(QStringLiteral("BCopia"));
    importa_ = new QPushButton(QStringLiteral("Importa"), this);
    importa_->setObjectName(QStringLiteral("BImporta"));
    importa_->setEnabled(false);
    auto* close = new QPushButton(QStringLiteral("Chiudi"), this);
    close->setObjectName(QStringLiteral("BChiudi"));
    // With auto-default off, pressing Enter in the dialog does not fire whichever button has the
    // focus, such as Importa or Chiudi.
    for (QPushButton* b : {files, folder, apply, dir, copy, importa_, close})
        b->setAutoDefault(false);
    bottom->addWidget(copy);
    bottom->addStretch();
    bottom->addWidget(importa_);
    bottom->addWidget(close);
    v->addLayout(bottom);

    connect(files, &QPushButton::clicked, this, &TFImportaFatture::addFiles);
    connect(folder, &QPushButton::clicked, this, &TFImportaFatture::addFolder);
    connect(apply, &QPushButton::clicked, this, &TFImportaFatture::applyChoices);
    connect(dir, &QPushButton::clicked, this, &TFImportaFatture::applyDirection);
    connect(importa_, &QPushButton::clicked, this, &TFImportaFatture::importChosen);
    connect(copy, &QPushButton::clicked, this, &TFImportaFatture::copySummary);
    connect(close, &QPushButton::clicked, this, &QDialog::reject);
    connect(grid_, &kit::GridView::currentRowChanged, this, &TFImportaFatture::showDetails);

    // If this block does not complete, importer_ can stay null. loadPaths checks for that and then
    // does nothing.
    kit::guarded(ctx_.prompt, this, [&] {
        importer_ = std::make_unique<clb::einvoice::Importer>(ctx_.dm.ConnessioneDB());
        fillChoices();
    });
    resize(1180, 640);
}

TFImportaFatture::~TFImportaFatture() = default;

// Fills both combos, with ids as item data, and the id-to-text maps that refresh() uses for the
// Conto and Categoria columns. Both are cleared first, so the method can run again.
void TFImportaFatture::fillChoices()
{
    store::Database& db = ctx_.dm.ConnessioneDB();
    conto_->clear();
    conti_.clear();
    for (const store::LookupRow& r : masterdata::Accounts(db).QConti()) {
        conto_->addItem(r.text, r.id);
        conti_.insert(r.id, r.text);
    }
    categoria_->clear();
    categorie_.clear();
    // receipts' categories, then the payments' ones not already listed
    for (int tipo : {0, 1})
        for (const journal::CategoryRow& r : journal::CaricaCategorie(db, tipo))
            if (!categorie_.contains(r.id)) {
                // Categories are de-duplicated by id, so a category found for both types appears
                // once.
                categoria_->addItem(r.descrizione, r.id);
                categorie_.insert(r.id, r.descrizione);
            }
}

void TFImportaFatture::addFiles()
{
    // An empty list means the dialog was cancelled, so the current preview stays.
    const QStringList paths = chooseFiles();
    if (!paths.isEmpty())
        loadPaths(paths);
}

void TFImportaFatture::addFolder()
{
    const QString path = chooseFolder();
    if (!path.isEmpty())
        loadPaths({path});
}

void TFImportaFatture::loadPaths(const QStringList& paths)
{
    // importer_ is null only when the constructor's guarded block failed.
    if (!importer_)
        return;
    kit::guarded(ctx_.prompt, this, [&] {
        std::vector<clb::einvoice::Document> docs;
        {
            // The inner scope closes the progress window before the preview is built.
            kit::LongWork work(this, QStringLiteral("Lettura delle fatture…"));
            const reports::Progress progress = work.progress();
            qint64 seen = 0;
            // The Loader's callback returns true to stop. It counts each call in seen and asks
            // reports::goOn, with a total of 0, whether to go on.
            docs = clb::einvoice::Loader().load(paths, [&] { return !reports::goOn(progress, ++seen, 0); });
            // On cancel the lambda returns before plan_ is replaced, so the previous preview stays
            // on screen.
            if (work.cancelled())
                return;
        }
        // The new plan replaces the old one whole: ticks and per-row choices are lost, and only
        // the batch choice is applied again below.
        plan_ = importer_->preview(std::move(docs));
        // what the user chose for the batch stays for rows without a proposal
        if (batchConto_ != 0 && batchCategoria_ != 0)
            for (PlanRow& r : plan_.rows)
                if (r.body >= 0 && r.idConto == 0 && r.idCategoria == 0) {
                    r.idConto = batchConto_;
                    r.idCategoria = batchCategoria_;
                }
        // The summary described the previous plan, so it is cleared.
        riepilogo_->clear();
        refresh();
        // Selecting the first row after refresh() makes the details pane show it.
        grid_->selectFirstRow();
    });
}

QVector<int> TFImportaFatture::targetRows() const
{
    // The rows to act on are the selected ones, or else the current row alone. The result is empty
    // when neither exists.
    QVector<int> rows = grid_->selectedRows();
    if (rows.isEmpty() && grid_->currentRow() >= 0)
        rows << grid_->currentRow();
    return rows;
}

void TFImportaFatture::applyChoices()
{
    // The combos carry ids as data. An empty combo gives 0, and the method then returns without
    // changing anything.
    const qint64 conto = conto_->currentData().toLongLong();
    const qint64 cat = categoria_->currentData().toLongLong();
    if (conto == 0 || cat == 0)
        return;
    // Indexes outside plan_ are skipped.
    for (int r : targetRows())
        if (r >= 0 && r < int(plan_.rows.size())) {
            plan_.rows[size_t(r)].idConto = conto;
            plan_.rows[size_t(r)].idCategoria = cat;
        }
    // rows nobody chose for yet take the batch's choice
    batchConto_ = conto;
    batchCategoria_ = cat;
    // With conto 5 and category 9, every row that passes the body test and has both ids at 0 gets
    // 5 and 9. A row with only one of the two set is left as it is.
    for (PlanRow& r : plan_.rows)
        if (r.body >= 0 && r.idConto == 0 && r.idCategoria == 0) {
            r.idConto = conto;
            r.idCategoria = cat;
        }
    refresh();
}

void TFImportaFatture::applyDirection()
{
    // The combo's data holds the Direction as an int.
    const auto d = Direction(direzione_->currentData().toInt());
    kit::guarded(ctx_.prompt, this, [&] {
        // setDirection is called once per target row inside the guarded block. refresh() runs
        // after the block either way, so rows already changed before a failure are shown as
        // changed.
        for (int r : targetRows())
            importer_->setDirection(plan_, size_t(r), d);
    });
    refresh();
}

void TFImportaFatture::importChosen()
{
    // Counts rows that are both importable and ticked, the same test the grid uses to show the
    // tick.
    int chosen = 0;
    for (const PlanRow& r : plan_.rows)
        chosen += r.importable() && r.selected ? 1 : 0;
    if (chosen == 0) {
        ctx_.prompt.info(this, QStringLiteral("Nessuna fattura da importare è selezionata."));
        return;
    }
    // A single ticked row missing its account or category stops the whole import before anything
    // is written.
    for (const PlanRow& r : plan_.rows)
        if (r.importable() && r.selected && (r.idConto == 0 || r.idCategoria == 0)) {
            ctx_.prompt.info(this, QStringLiteral("Scegliere il conto e la categoria delle scadenze (\"Applica alle righe "
                                                   "selezionate\") prima di importare."));
            return;
        }
    const QString root = clb::einvoice::InvoiceFiles::rootFor(ctx_.dm.archivePath());
    clb::einvoice::ImportResult res;
    const bool ok = kit::guarded(ctx_.prompt, this, [&] {
        QApplication::setOverrideCursor(Qt::WaitCursor);
        // The destructor of Restore puts the cursor back even when run() throws out of the lambda.
        struct Restore { ~Restore() { QApplication::restoreOverrideCursor(); } } restore;
        res = importer_->run(plan_, root, ctx_.dm.clock().now());
    });
    // When the guarded call fails, the summary says nothing was written.
    if (!ok) {
        riepilogo_->setPlainText(QStringLiteral("Importazione non eseguita: nulla è stato scritto."));
        return;
    }
    // imported_ adds up all the imports made during the dialog's lifetime.
    imported_ += res.imported;
    riepilogo_->setPlainText(res.summary());
    // contacts and due dates may have been made: the next preview must see them
    importer_ = std::make_unique<clb::einvoice::Importer>(ctx_.dm.ConnessioneDB());
    // The plan is redrawn as run() left it.
    refresh();
}

void TFImportaFatture::copySummary()
{
    QApplication::clipboard()->setText(riepilogo_->toPlainText());
}

QString TFImportaFatture::summary() const
{
    return riepilogo_->toPlainText();
}

void TFImportaFatture::refresh()
{
    QVector<kit::GridRow> rows;
    rows.reserve(int(plan_.rows.size()));
    int importable = 0, invoices = 0;
    for (const PlanRow& r : plan_.rows) {
        const clb::einvoice::Invoice* inv = plan_.invoice(r);
        // Each row points into plan_.documents through its document index. The document supplies
        // the signature, even for rows without an invoice.
        const clb::einvoice::Document& doc = plan_.documents[size_t(r.document)];
        importable += r.importable() ? 1 : 0;
        // A row without an invoice shows only its file, signature, account, category and state.
        // Its other cells are empty values.
        invoices += inv ? 1 : 0;
        QString state = r.stateText();
        if (!r.flags.isEmpty())
            state += QStringLiteral(" · importi da verificare");
        if (!r.contactDifferences.isEmpty())
            state += QStringLiteral(" · anagrafica diversa");
        rows.push_back(kit::GridRow{
            r.importable() && r.selected,
            r.label,
            inv ? clb::einvoice::directionName(r.direction) : QString(),
            inv ? inv->tipoDocumento : QString(),
            inv ? inv->numero : QString(),
            inv ? QVariant(inv->data) : QVariant(),
            inv ? r.counterpartyName : QString(),
            inv ? QVariant::fromValue(inv->imponibile()) : QVariant(),
            inv ? QVariant::fromValue(inv->imposta()) : QVariant(),
            inv ? QVariant::fromValue(inv->totale()) : QVariant(),
            inv ? QVariant(qlonglong(r.installments.size())) : QVariant(),
            signatureText(doc.signature),
            conti_.value(r.idConto),
            categorie_.value(r.idCategoria),
            state,
        });
    }
    // The current row is restored after setRows when it still exists, so the details pane does not
    // jump.
    const int current = grid_->currentRow();
    grid_->setRows(rows);
    if (current >= 0 && current < int(rows.size()))
        grid_->setCurrentRow(current);
    // The label shows three counts: the files read (documents), the rows with an invoice, and the
    // rows that can be imported. Importa is enabled only when the last count is above zero.
    conteggio_->setText(QStringLiteral("%1 file letti, %2 fatture, %3 da importare")
                            .arg(plan_.documents.size()).arg(invoices).arg(importable));
    importa_->setEnabled(importable > 0);
    // The details are rebuilt because the current row's data may have changed.
    showDetails();
}

void TFImportaFatture::showDetails()
{
    const int row = grid_->currentRow();
    // With no current row, or one beyond plan_, the pane is cleared.
    if (row < 0 || row >= int(plan_.rows.size())) {
        dettagli_->clear();
        return;
    }
    const PlanRow& r = plan_.rows[size_t(row)];
    QStringList l;
    l << QStringLiteral("File: ") + r.label;
    l << QStringLiteral("Stato: ") + r.stateText();
    if (const clb::einvoice::Invoice* inv = plan_.invoice(r)) {
        l << QStringLiteral("%1 N. %2 del %3 – cedente %4, cessionario %5")
                 .arg(clb::einvoice::typeName(inv->tipoDocumento), inv->numero, inv->data.toString(QStringLiteral("dd/MM/yyyy")),
                      inv->cedente.displayName(), inv->cessionario.displayName());
        for (const clb::einvoice::Installment& i : r.installments)
            l << QStringLiteral("Scadenza %1: %2 %3").arg(i.data.toString(QStringLiteral("dd/MM/yyyy")),
                                                          i.tipo == 0 ? QStringLiteral("entrata") : QStringLiteral("uscita"),
                                                          ctx_.dm.currency(i.importo));
        if (r.proposed)
            l << QStringLiteral("Conto e categoria proposti dall'ultima scadenza della controparte.");
    }
    for (const QString& f : r.flags)
        l << QStringLiteral("Importi: ") + f;
    for (const QString& d : r.contactDifferences)
        l << QStringLiteral("Anagrafica (non modificata): ") + d;
    dettagli_->setPlainText(l.join(QLatin1Char('\n')));
}

} // namespace clb::ui::einvoice
