/*
 * Imports a bank statement file into the chosen account. Reading goes through StatementFile, which
 * also applies a CSV layout, and the file's IBAN preselects the account.
 * StatementImporter::preview turns the statement into plan_, whose rows the grid shows. The edit
 * buttons change plan_ in place and then call refresh to redraw it. read, preview and refresh must
 * run in that order: read fills statement_, preview rebuilds plan_ from it (dropping any manual
 * choices), and refresh turns plan_ into grid rows and enables Importa. Importing, undoing the
 * last batch, and saving CSV profiles and rules all write through StatementImporter or
 * CsvProfiles.
 */
#include "ui/bank/TFImportaEstratto.h"
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QFileDialog>
#include <QFileInfo>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QVBoxLayout>
#include "core/bank/CsvProfiles.h"
#include "core/bank/StatementFile.h"
#include "core/journal/Movement.h"
#include "core/masterdata/Accounts.h"
#include "core/masterdata/Contacts.h"
#include "core/store/Dates.h"
#include "core/store/TDM.h"
#include "ui/kit/ErrorHandler.h"
#include "ui/kit/GridView.h"
#include "ui/kit/PromptService.h"

namespace clb::ui::bank {

using clb::bank::CsvProfile;
using clb::bank::PlanRow;
using State = PlanRow::State;

namespace {

// The column order must match the order of the values in the GridRow that refresh builds. Only
// column 0 is editable, which is why the edit handler accepts only column 0.
QVector<kit::GridColumn> columns()
{
    using kit::GridColumn;
    return {
        GridColumn::check(QStringLiteral("importa"), QStringLiteral("Importa"), 55).editableInPlace().fixed(),
        GridColumn::date(QStringLiteral("data"), QStringLiteral("Data"), 75),
        GridColumn::date(QStringLiteral("valuta"), QStringLiteral("Valuta"), 75),
        GridColumn::money(QStringLiteral("importo"), QStringLiteral("Importo"), 85),
        GridColumn::text(QStringLiteral("tipo"), QStringLiteral("Tipo"), 60),
        GridColumn::text(QStringLiteral("descrizione"), QStringLiteral("Descrizione"), 220),
        GridColumn::text(QStringLiteral("controparte_file"), QStringLiteral("Controparte"), 130),
        GridColumn::text(QStringLiteral("categoria"), QStringLiteral("Categoria"), 110),
        GridColumn::text(QStringLiteral("contatto"), QStringLiteral("Anagrafica"), 110),
        GridColumn::text(QStringLiteral("stato"), QStringLiteral("Stato"), 200).countFooter(QStringLiteral("Righe: ")),
        GridColumn::text(QStringLiteral("motivo"), QStringLiteral("Perché"), 170),
    };
}

} // namespace

TFImportaEstratto::TFImportaEstratto(kit::AppContext& ctx, QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::WindowTitleHint | Qt::WindowCloseButtonHint | Qt::WindowMaximizeButtonHint), ctx_(ctx)
{
    setObjectName(QStringLiteral("FImportaEstratto"));
    setWindowTitle(QStringLiteral("Importa estratto conto"));
    // openFile asks this member function object for the path instead of opening a file dialog
    // itself. It returns an empty string on cancel, and openFile ignores that.
    chooseFile = [this] {
        return QFileDialog::getOpenFileName(this, QStringLiteral("Scegliere l'estratto conto"), QString(),
                                            QStringLiteral("Estratti conto (*.xml *.ofx *.qfx *.csv *.txt *.xlsx *.XML *.OFX *.QFX *.CSV *.XLSX);;"
                                                           "Tutti i file (*)"));
    };

    auto* v = new QVBoxLayout(this);
    auto* top = new QHBoxLayout;
    auto* fileButton = new QPushButton(QStringLiteral("File…"), this);
    fileButton->setObjectName(QStringLiteral("BFile"));
    file_ = new QLabel(QStringLiteral("Scegliere il file dell'estratto conto (camt.053, OFX, CSV, xlsx)."), this);
    file_->setObjectName(QStringLiteral("LFile"));
    conto_ = new QComboBox(this);
    conto_->setObjectName(QStringLiteral("CBConto"));
    conto_->setMinimumWidth(180);
    top->addWidget(fileButton);
    top->addWidget(file_, 1);
    top->addWidget(new QLabel(QStringLiteral("Conto"), this));
    top->addWidget(conto_);
    v->addLayout(top);

    // the CSV layout, as guessed, for the user to correct
    csvBox_ = new QGroupBox(QStringLiteral("Formato del CSV"), this);
    csvBox_->setObjectName(QStringLiteral("GBFormatoCsv"));
    auto* csvRows = new QVBoxLayout(csvBox_);
    auto* c = new QHBoxLayout;
    csvRows->addLayout(c);
    separatore_ = new QComboBox(csvBox_);
    separatore_->setObjectName(QStringLiteral("CBSeparatore"));
    separatore_->addItem(QStringLiteral("punto e virgola"), QStringLiteral(";"));
    separatore_->addItem(QStringLiteral("virgola"), QStringLiteral(","));
    separatore_->addItem(QStringLiteral("tabulazione"), QStringLiteral("\t"));
    separatore_->addItem(QStringLiteral("barra verticale"), QStringLiteral("|"));
    virgola_ = new QCheckBox(QStringLiteral("Virgola decimale"), csvBox_);
    virgola_->setObjectName(QStringLiteral("CVirgolaDecimale"));
    ordine_ = new QComboBox(csvBox_);
    ordine_->setObjectName(QStringLiteral("CBOrdineData"));
    // Each item's data is the enum's int value; showProfile looks it up and readAgain casts it
    // back to DateOrder.
    for (auto o : {CsvProfile::DateOrder::GiornoMeseAnno, CsvProfile::DateOrder::MeseGiornoAnno, CsvProfile::DateOrder::AnnoMeseGiorno})
        ordine_->addItem(clb::bank::dateOrderName(o), int(o));
    codifica_ = new QComboBox(csvBox_);
    codifica_->setObjectName(QStringLiteral("CBCodifica"));
    codifica_->addItem(QStringLiteral("UTF-8"), int(CsvProfile::Encoding::Utf8));
    codifica_->addItem(QStringLiteral("Windows-1252"), int(CsvProfile::Encoding::Windows1252));
    salta_ = new QSpinBox(csvBox_);
    salta_->setObjectName(QStringLiteral("ERigheDaSaltare"));
    salta_->setRange(0, 1000);
    intestazione_ = new QCheckBox(QStringLiteral("Intestazione"), csvBox_);
    intestazione_->setObjectName(QStringLiteral("CIntestazione"));
    auto* reread = new QPushButton(QStringLiteral("Rileggi"), csvBox_);
    reread->setObjectName(QStringLiteral("BRileggi"));
    nomeProfilo_ = new QLineEdit(csvBox_);
    nomeProfilo_->setObjectName(QStringLiteral("ENomeProfilo"));
    nomeProfilo_->setPlaceholderText(QStringLiteral("nome del profilo"));
    nomeProfilo_->setMinimumWidth(140);
    auto* saveProfile = new QPushButton(QStringLiteral("Salva profilo"), csvBox_);
    saveProfile->setObjectName(QStringLiteral("BSalvaProfilo"));
    c->addWidget(new QLabel(QStringLiteral("Separatore"), csvBox_));
    c->addWidget(separatore_);
    c->addWidget(virgola_);
    c->addWidget(new QLabel(QStringLiteral("Date"), csvBox_));
    c->addWidget(ordine_);
    c->addWidget(new QLabel(QStringLiteral("Codifica"), csvBox_));
    c->addWidget(codifica_);
    c->addWidget(new QLabel(QStringLiteral("Righe da saltare"), csvBox_));
    c->addWidget(salta_);
    c->addWidget(intestazione_);
    c->addWidget(reread);
    c->addStretch(1);
    c->addWidget(nomeProfilo_);
    c->addWidget(saveProfile);
    // which column holds what: one signed amount, or Dare (out) and Avere (in)
    auto* cols = new QHBoxLayout;
    // These two arrays run in parallel, and their nine entries must stay in the same order as the
    // cols arrays in showProfile and readAgain, which index colonne_ by position.
    const char* const names[] = {"Data", "Valuta", "Importo", "Dare", "Avere", "Descrizione", "Controparte", "IBAN", "Riferimento"};
    const char* const objects[] = {"CBColData", "CBColValuta", "CBColImporto", "CBColDare", "CBColAvere", "CBColDescrizione",
                                   "CBColControparte", "CBColIban", "CBColRiferimento"};
    for (int i = 0; i < 9; ++i) {
        auto* combo = new QComboBox(csvBox_);
        combo->setObjectName(QLatin1String(objects[i]));
        // "—" carries -1 for "no column". The numbered items show one-based labels but carry
        // zero-based indexes, so label "3" has data 2. A profile column outside 0..39 falls back
        // to "—" in showProfile.
        combo->addItem(QStringLiteral("—"), -1);
        for (int k = 0; k < 40; ++k)
            combo->addItem(QString::number(k + 1), k);
        cols->addWidget(new QLabel(QString::fromLatin1(names[i]), csvBox_));
        cols->addWidget(combo);
        colonne_ << combo;
    }
    cols->addStretch(1);
    csvRows->addLayout(cols);
    // Hidden until read finds a CSV file; read sets the visibility from csv_ on every file.
    csvBox_->setVisible(false);
    v->addWidget(csvBox_);

    grid_ = new kit::GridView(this);
    grid_->setObjectName(QStringLiteral("GMovimenti"));
    grid_->setColumns(columns());
    grid_->setEditable(true);
    grid_->setMultiSelect(true);
    grid_->setCurrencySymbol(ctx_.dm.currencySymbol());
    // Grid row i is plan_.rows[i] because refresh builds the rows in plan order. The handler
    // writes only the Importa check back into the plan, and refuses any other column or an
    // out-of-range row by returning false.
    grid_->model()->setEditHandler([this](int row, int column, const QVariant& value) {
        if (column != 0 || row < 0 || row >= int(plan_.rows.size()))
            return false;
        plan_.rows[size_t(row)].selected = value.toBool();
        return true;
    });
    v->addWidget(grid_, 1);

    auto* edits = new QGridLayout;
    categoria_ = new QComboBox(this);
    categoria_->setObjectName(QStringLiteral("CBCategoria"));
    controparte_ = new QComboBox(this);
    controparte_->setObjectName(QStringLiteral("CBControparte"));
    stato_ = new QComboBox(this);
    stato_->setObjectName(QStringLiteral("CBStato"));
    regola_ = new QLineEdit(this);
    regola_->setObjectName(QStringLiteral("ERegola"));
    regola_->setPlaceholderText(QStringLiteral("descrizione contiene…"));
    auto* applyCat = new QPushButton(QStringLiteral("Applica categoria"), this);
    applyCat->setObjectName(QStringLiteral("BCategoria"));
    auto* applyContact = new QPushButton(QStringLiteral("Applica anagrafica"), this);
    applyContact->setObjectName(QStringLiteral("BControparte"));
    auto* applyState = new QPushButton(QStringLiteral("Applica stato"), this);
    applyState->setObjectName(QStringLiteral("BStato"));
    auto* addRule = new QPushButton(QStringLiteral("Salva regola"), this);
    addRule->setObjectName(QStringLiteral("BRegola"));
    edits->addWidget(new QLabel(QStringLiteral("Categoria"), this), 0, 0);
    edits->addWidget(categoria_, 0, 1);
    edits->addWidget(applyCat, 0, 2);
    edits->addWidget(new QLabel(QStringLiteral("Regola: se la descrizione contiene"), this), 0, 3);
    edits->addWidget(regola_, 0, 4);
    edits->addWidget(addRule, 0, 5);
    edits->addWidget(new QLabel(QStringLiteral("Anagrafica"), this), 1, 0);
    edits->addWidget(controparte_, 1, 1);
    edits->addWidget(applyContact, 1, 2);
    edits->addWidget(new QLabel(QStringLiteral("Stato"), this), 1, 3);
    edits->addWidget(stato_, 1, 4);
    edits->addWidget(applyState, 1, 5);
    edits->setColumnStretch(1, 1);
    edits->setColumnStretch(4, 1);
    v->addLayout(edits);

    riepilogo_ = new QPlainTextEdit(this);
    riepilogo_->setObjectName(QStringLiteral("MRiepilogo"));
    riepilogo_->setReadOnly(true);
    riepilogo_->setMaximumHeight(60);
    riepilogo_->setPlaceholderText(QStringLiteral("Il riepilogo dell'importazione comparirà qui."));
    v->addWidget(riepilogo_);

    auto* bottom = new QHBoxLayout;
    conteggio_ = new QLabel(this);
    conteggio_->setObjectName(QStringLiteral("LConteggio"));
    annulla_ = new QPushButton(QStringLiteral("Annulla ultima importazione"), this);
    annulla_->setObjectName(QStringLiteral("BAnnullaImportazione"));
    importa_ = new QPushButton(QStringLiteral("Importa"), this);
    importa_->setObjectName(QStringLiteral("BImporta"));
    importa_->setEnabled(false);
    auto* close = new QPushButton(QStringLiteral("Chiudi"), this);
    close->setObjectName(QStringLiteral("BChiudi"));
    // In a QDialog, Enter triggers the auto-default button. Turning autoDefault off stops Enter in
    // the profile name or rule field from also clicking a button.
    for (QPushButton* b : {fileButton, reread, saveProfile, applyCat, applyContact, applyState, addRule, annulla_, importa_, close})
        b->setAutoDefault(false);
    bottom->addWidget(conteggio_, 1);
    bottom->addWidget(annulla_);
    bottom->addWidget(importa_);
    bottom->addWidget(close);
    v->addLayout(bottom);

    connect(fileButton, &QPushButton::clicked, this, &TFImportaEstratto::openFile);
    connect(reread, &QPushButton::clicked, this, &TFImportaEstratto::readAgain);
    connect(saveProfile, &QPushButton::clicked, this, &TFImportaEstratto::storeProfile);
    connect(applyCat, &QPushButton::clicked, this, &TFImportaEstratto::applyCategory);
    connect(applyContact, &QPushButton::clicked, this, &TFImportaEstratto::applyCounterparty);
    connect(applyState, &QPushButton::clicked, this, &TFImportaEstratto::applyStateChoice);
    connect(addRule, &QPushButton::clicked, this, &TFImportaEstratto::storeRule);
    connect(importa_, &QPushButton::clicked, this, &TFImportaEstratto::importChosen);
    connect(annulla_, &QPushButton::clicked, this, &TFImportaEstratto::undoLastImport);
    connect(close, &QPushButton::clicked, this, &QDialog::reject);
    // The state choices include the current row's due dates, so they are rebuilt whenever the
    // current row changes.
    connect(grid_, &kit::GridView::currentRowChanged, this, &TFImportaEstratto::fillStateChoices);
    // The plan depends on the account, so changing the account rebuilds it, replacing any manual
    // choices.
    connect(conto_, &QComboBox::activated, this, [this] { preview(); });

    // Both calls read the database. guarded reports any failure through the prompt service, so the
    // dialog still opens.
    kit::guarded(ctx_.prompt, this, [&] {
        fillChoices();
        updateUndo();
    });
    resize(1200, 680);
}

TFImportaEstratto::~TFImportaEstratto() = default;

// Rebuilds the three combos together with the id→text maps that refresh uses to show names.
// Categories of tipo 0 and tipo 1 go into one list; an id already added from the first list is
// skipped, so it appears once. The counterparty combo starts with "(nessuna)", whose data 0 is
// what applyCounterparty writes for "no contact".
void TFImportaEstratto::fillChoices()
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
    for (int tipo : {0, 1})
        for (const journal::CategoryRow& r : journal::CaricaCategorie(db, tipo))
            if (!categorie_.contains(r.id)) {
                categoria_->addItem(r.descrizione, r.id);
                categorie_.insert(r.id, r.descrizione);
            }
    controparte_->clear();
    contatti_.clear();
    controparte_->addItem(QStringLiteral("(nessuna)"), 0);
    for (const store::LookupRow& r : masterdata::Contacts(db).QAnagrafiche()) {
        controparte_->addItem(r.text, r.id);
        contatti_.insert(r.id, r.text);
    }
}

void TFImportaEstratto::openFile()
{
    const QString path = chooseFile();
    if (!path.isEmpty())
        loadFile(path);
}

// Passing std::nullopt lets StatementFile::read choose the layout itself, using the saved profiles
// that read hands it.
void TFImportaEstratto::loadFile(const QString& path)
{
    path_ = path;
    file_->setText(QFileInfo(path).fileName());
    read(std::nullopt);
}

// The saved profiles are reloaded from their file on every read, so a profile saved just before is
// seen. On a reading error, statement_ and plan_ are emptied and refresh runs, leaving an empty
// grid, Importa disabled and the error text in the summary box.
void TFImportaEstratto::read(const std::optional<CsvProfile>& profile)
{
    kit::guarded(ctx_.prompt, this, [&] {
        const clb::bank::CsvProfiles saved(clb::bank::CsvProfiles::fileIn(ctx_.dm.paths()));
        const clb::bank::StatementFile f = clb::bank::StatementFile::read(path_, profile, &saved);
        csv_ = f.csv;
        profile_ = f.profile;
        csvBox_->setVisible(csv_);
        // The profile is shown even when reading failed, so the user can correct the layout and
        // press Rileggi.
        showProfile();
        if (!f.reading.ok()) {
            statement_ = {};
            plan_ = {};
            refresh();
            riepilogo_->setPlainText(QStringLiteral("File non letto: ") + f.reading.error + QStringLiteral(". Nulla è stato scritto."));
            ctx_.prompt.info(this, QStringLiteral("Il file non si può leggere: ") + f.reading.error);
            return;
        }
        statement_ = f.reading.statement;
        // the account that holds the file's IBAN, when one does
        if (const qint64 id = clb::bank::StatementImporter(ctx_.dm.ConnessioneDB()).accountForIban(statement_.iban)) {
            const int at = conto_->findData(id);
            if (at >= 0)
                conto_->setCurrentIndex(at);
        }
        // For example, a file giugno.csv with 42 lines reads "giugno.csv · <formato> · 42 righe",
        // followed by the IBAN and, for CSV, how the layout was found.
        QString what = QStringLiteral("%1 · %2 · %3 righe").arg(QFileInfo(path_).fileName(), statement_.formato).arg(statement_.lines.size());
        if (!statement_.iban.isEmpty())
            what += QStringLiteral(" · IBAN ") + statement_.iban;
        // When Rileggi supplied an unnamed profile the text is "formato corretto"; a named profile
        // shows its name instead.
        if (csv_)
            what += f.profileGuessed        ? QStringLiteral(" · formato indovinato")
                    : profile_.nome.isEmpty() ? QStringLiteral(" · formato corretto")
                                              : QStringLiteral(" · profilo «%1»").arg(profile_.nome);
        file_->setText(what);
        riepilogo_->clear();
        preview();
    });
}

void TFImportaEstratto::showProfile()
{
    // findData gives -1 for a value not offered, and max(0, …) then picks the first item:
    // semicolon, the first date order, UTF-8, or "—".
    separatore_->setCurrentIndex(std::max(0, separatore_->findData(QString(profile_.separatore))));
    virgola_->setChecked(profile_.virgolaDecimale);
    ordine_->setCurrentIndex(std::max(0, ordine_->findData(int(profile_.ordineData))));
    codifica_->setCurrentIndex(std::max(0, codifica_->findData(int(profile_.codifica))));
    salta_->setValue(profile_.righeDaSaltare);
    intestazione_->setChecked(profile_.intestazione);
    nomeProfilo_->setText(profile_.nome);
    const int cols[] = {profile_.colData, profile_.colValuta, profile_.colImporto, profile_.colDare, profile_.colAvere,
                        profile_.colDescrizione, profile_.colControparte, profile_.colIban, profile_.colRiferimento};
    for (int i = 0; i < 9; ++i)
        colonne_[i]->setCurrentIndex(std::max(0, colonne_[i]->findData(cols[i])));
}

// Starts from profile_ so that fields the controls don't show, such as nome, carry over. Then the
// file is read again with this explicit profile, which read passes to StatementFile.
void TFImportaEstratto::readAgain()
{
    if (path_.isEmpty())
        return;
    CsvProfile p = profile_;
    const QString sep = separatore_->currentData().toString();
    // Every separator item holds one character; the size check keeps the profile's separator if
    // that ever fails.
    if (sep.size() == 1)
        p.separatore = sep[0];
    p.virgolaDecimale = virgola_->isChecked();
    p.ordineData = CsvProfile::DateOrder(ordine_->currentData().toInt());
    p.codifica = CsvProfile::Encoding(codifica_->currentData().toInt());
    p.righeDaSaltare = salta_->value();
    p.intestazione = intestazione_->isChecked();
    int* cols[] = {&p.colData, &p.colValuta, &p.colImporto, &p.colDare, &p.colAvere, &p.colDescrizione, &p.colControparte,
                   &p.colIban, &p.colRiferimento};
    for (int i = 0; i < 9; ++i)
        *cols[i] = colonne_[i]->currentData().toInt();
    read(p);
}

// The name is taken before readAgain, because read → showProfile overwrites nomeProfilo_ with
// profile_.nome. It is then set on profile_ and shown again.
void TFImportaEstratto::storeProfile()
{
    if (!csv_)
        return;
    // the layout as the controls say it, under the name typed
    const QString name = nomeProfilo_->text().trimmed();
    readAgain();
    profile_.nome = name;
    nomeProfilo_->setText(name);
    QString error;
    const clb::bank::CsvProfiles saved(clb::bank::CsvProfiles::fileIn(ctx_.dm.paths()));
    if (!saved.save(profile_, &error)) {
        ctx_.prompt.info(this, error);
        return;
    }
    riepilogo_->setPlainText(QStringLiteral("Profilo «%1» salvato: sarà proposto per i file della stessa forma.").arg(profile_.nome));
}

// With no statement lines there is nothing to plan, so the current plan stays. Otherwise plan_ is
// replaced as a whole, which drops any category, counterparty or state set by hand. Callers after
// a rule save, an account change or an undo rely on that recomputation.
void TFImportaEstratto::preview()
{
    if (statement_.lines.empty())
        return;
    kit::guarded(ctx_.prompt, this, [&] {
        plan_ = clb::bank::StatementImporter(ctx_.dm.ConnessioneDB())
                    .preview(statement_, conto_->currentData().toLongLong(), QFileInfo(path_).fileName());
        refresh();
        grid_->selectFirstRow();
    });
}

// The selected rows; with none selected, just the current row, and with no current row an empty
// list, so the apply buttons do nothing.
QVector<int> TFImportaEstratto::targetRows() const
{
    QVector<int> rows = grid_->selectedRows();
    if (rows.isEmpty() && grid_->currentRow() >= 0)
        rows << grid_->currentRow();
    return rows;
}

// motivo "scelta" replaces the reason the plan gave, so the Perché column shows that the category
// was set by hand.
void TFImportaEstratto::applyCategory()
{
    const qint64 cat = categoria_->currentData().toLongLong();
    for (int r : targetRows())
        if (r >= 0 && r < int(plan_.rows.size())) {
            plan_.rows[size_t(r)].idCategoria = cat;
            plan_.rows[size_t(r)].motivo = QStringLiteral("scelta");
        }
    refresh();
}

void TFImportaEstratto::applyCounterparty()
{
    const qint64 id = controparte_->currentData().toLongLong();
    for (int r : targetRows())
        if (r >= 0 && r < int(plan_.rows.size()))
            plan_.rows[size_t(r)].idControparte = id;
    refresh();
}

// Each choice's data is a code that applyStateChoice parses: "N", "G", "S:<due date id>" or
// "T:<account id>". For example, a due date with id 17 becomes "S:17". Due dates come from the
// current row only. Transfers are offered to every loaded account except the plan's own.
void TFImportaEstratto::fillStateChoices()
{
    stato_->clear();
    stato_->addItem(QStringLiteral("nuovo"), QStringLiteral("N"));
    stato_->addItem(QStringLiteral("già presente (non importare)"), QStringLiteral("G"));
    const int row = grid_->currentRow();
    if (row >= 0 && row < int(plan_.rows.size()))
        for (qint64 id : plan_.rows[size_t(row)].scadenze)
            stato_->addItem(QStringLiteral("paga la scadenza ") + plan_.scadenzaText.value(id), QStringLiteral("S:%1").arg(id));
    for (auto it = conti_.cbegin(); it != conti_.cend(); ++it)
        if (it.key() != plan_.idConto)
            stato_->addItem(QStringLiteral("giroconto con ") + it.value(), QStringLiteral("T:%1").arg(it.key()));
}

// The chosen code is applied to every target row, so an "S:" due date picked on the current row is
// also set on any other selected rows.
void TFImportaEstratto::applyStateChoice()
{
    const QString code = stato_->currentData().toString();
    for (int i : targetRows()) {
        if (i < 0 || i >= int(plan_.rows.size()))
            continue;
        PlanRow& r = plan_.rows[size_t(i)];
        // a line of a closed period stays out, whatever is chosen
        if (r.state == State::PeriodoChiuso)
            continue;
        // Each state also sets the Importa check: on for rows to write, off for "già presente". An
        // empty or unknown code matches no branch and leaves the row as it is.
        if (code == QLatin1String("N")) {
            r.state = State::Nuovo;
            r.selected = true;
        } else if (code == QLatin1String("G")) {
            r.state = State::GiaPresente;
            r.selected = false;
        } else if (code.startsWith(QLatin1String("S:"))) {
            r.state = State::PagaScadenza;
            r.idScadenza = code.mid(2).toLongLong();
            r.selected = true;
        } else if (code.startsWith(QLatin1String("T:"))) {
            r.state = State::Giroconto;
            r.idContoGiro = code.mid(2).toLongLong();
            // A transfer picked by hand starts without a linked movement; idMovimentoGiro 0 means
            // none.
            r.idMovimentoGiro = 0;
            r.selected = true;
        }
    }
    refresh();
}

void TFImportaEstratto::storeRule()
{
    const QString text = regola_->text().trimmed();
    if (text.isEmpty())
        return;
    // A new rule sends the combo's current category and zeros in the other two fields. preview
    // then rebuilds the plan so the rule takes effect on this file.
    clb::bank::BankRule rule{0, text, categoria_->currentData().toLongLong(), 0};
    if (kit::guarded(ctx_.prompt, this, [&] { clb::bank::StatementImporter(ctx_.dm.ConnessioneDB()).addRule(rule); })) {
        riepilogo_->setPlainText(QStringLiteral("Regola salvata: descrizione contiene «%1» → %2.").arg(text, categoria_->currentText()));
        regola_->clear();
        preview();
    }
}

// Counts only the rows that would be written; "già presente" and closed-period rows never count,
// even when checked.
void TFImportaEstratto::importChosen()
{
    int chosen = 0;
    for (const PlanRow& r : plan_.rows)
        chosen += r.selected && r.state != State::GiaPresente && r.state != State::PeriodoChiuso ? 1 : 0;
    if (chosen == 0) {
        ctx_.prompt.info(this, QStringLiteral("Nessun movimento nuovo da importare è selezionato."));
        return;
    }
    clb::bank::ImportResult res;
    const bool ok = kit::guarded(ctx_.prompt, this, [&] {
        QApplication::setOverrideCursor(Qt::WaitCursor);
        // The destructor restores the cursor even if run throws inside guarded.
        struct Restore { ~Restore() { QApplication::restoreOverrideCursor(); } } restore;
        res = clb::bank::StatementImporter(ctx_.dm.ConnessioneDB()).run(plan_, ctx_.dm.clock().now());
    });
    // guarded returned false, meaning run failed.
    if (!ok) {
        riepilogo_->setPlainText(QStringLiteral("Importazione non eseguita: nulla è stato scritto."));
        return;
    }
    QString done = QStringLiteral("Importazione eseguita: ") + res.summary() + QLatin1Char('.');
    // the layout that read this file is kept for the next file of the same shape
    if (csv_) {
        // The profile name comes from, in order: the profile's own name, the typed name, or "Conto
        // " plus the account's text. A failed save adds nothing to the message.
        if (profile_.nome.isEmpty())
            profile_.nome = nomeProfilo_->text().trimmed().isEmpty() ? QStringLiteral("Conto ") + conto_->currentText()
                                                                      : nomeProfilo_->text().trimmed();
        if (clb::bank::CsvProfiles(clb::bank::CsvProfiles::fileIn(ctx_.dm.paths())).save(profile_)) {
            nomeProfilo_->setText(profile_.nome);
            done += QStringLiteral(" Formato salvato nel profilo «%1».").arg(profile_.nome);
        }
    }
    riepilogo_->setPlainText(done);
    // plan_ is left as it was; refresh redraws it, and updateUndo enables undo for the batch just
    // written.
    refresh();
    updateUndo();
}

// When there is no batch, nothing happens. A batch that carries a refusal shows that text instead
// of being undone. Otherwise undo asks for confirmation first. updateUndo and preview run
// afterwards in every case, so the plan is recomputed against the movements as they stand now.
void TFImportaEstratto::undoLastImport()
{
    kit::guarded(ctx_.prompt, this, [&] {
        clb::bank::StatementImporter imp(ctx_.dm.ConnessioneDB());
        const auto last = imp.lastBatch();
        if (!last)
            return;
        if (!last->refusal.isEmpty()) {
            ctx_.prompt.info(this, last->refusal);
            return;
        }
        if (!ctx_.prompt.question(this, QStringLiteral("Annullare l'importazione di %1 del %2 (%3 movimenti)?")
                                            .arg(last->file, store::dates::toItalian(last->data, true)).arg(last->movimenti)))
            return;
        imp.undo(last->id);
        riepilogo_->setPlainText(QStringLiteral("Importazione di %1 annullata: %2 movimenti tolti.").arg(last->file).arg(last->movimenti));
    });
    updateUndo();
    preview();
}

// The button is enabled whenever a last batch exists, even one that carries a refusal. In that
// case the tooltip, and a click, show the refusal.
void TFImportaEstratto::updateUndo()
{
    const auto last = clb::bank::StatementImporter(ctx_.dm.ConnessioneDB()).lastBatch();
    annulla_->setEnabled(bool(last));
    annulla_->setToolTip(last ? (last->refusal.isEmpty() ? QStringLiteral("Toglie i movimenti importati da %1").arg(last->file)
                                                         : last->refusal)
                              : QString());
}

// The text currently in the summary box: the outcome of the last read, import, undo or save.
QString TFImportaEstratto::summary() const
{
    return riepilogo_->toPlainText();
}

// Rebuilds every grid row from plan_, mapping ids to text through the maps filled by fillChoices.
void TFImportaEstratto::refresh()
{
    QVector<kit::GridRow> rows;
    rows.reserve(int(plan_.rows.size()));
    int fresh = 0;
    for (const PlanRow& r : plan_.rows) {
        const clb::bank::StatementLine& l = plan_.lineOf(r);
        // Rows marked already present or in a closed period show an unchecked Importa and are not
        // counted. For example, 10 rows with 3 already present show "10 righe, 7 da importare".
        const bool writable = r.state != State::GiaPresente && r.state != State::PeriodoChiuso;
        fresh += writable ? 1 : 0;
        rows.push_back(kit::GridRow{
            r.selected && writable,
            l.data,
            l.valuta.isValid() ? QVariant(l.valuta) : QVariant(),
            QVariant::fromValue(l.importo),
            l.tipo() == 0 ? QStringLiteral("Entrata") : QStringLiteral("Uscita"),
            l.descrizione,
            l.controparte,
            r.state == State::Giroconto ? QString() : categorie_.value(r.idCategoria),
            contatti_.value(r.idControparte),
            plan_.stateText(r),
            r.motivo,
        });
    }
    // setRows resets the grid, so the current row is saved beforehand and restored when it still
    // exists.
    const int current = grid_->currentRow();
    grid_->setRows(rows);
    if (current >= 0 && current < int(rows.size()))
        grid_->setCurrentRow(current);
    conteggio_->setText(plan_.rows.empty() ? QString()
                                           : QStringLiteral("%1 righe, %2 da importare").arg(plan_.rows.size()).arg(fresh));
    importa_->setEnabled(fresh > 0);
    // The plan may have changed its rows or account, so the state choices are rebuilt with it.
    fillStateChoices();
}

} // namespace clb::ui::bank
