/*
 * Edits a single receipt or payment movement. Enter builds the window and calls load, which fills
 * the lookups, applies the archive's VAT, competence and attachment settings, and copies either
 * the stored movement or a new one, optionally prefilled from a due date, into the fields through
 * show_. current reads the fields back over row_, the row as loaded or last stored; Verifica
 * checks that result and Salva inserts or updates it. Stampa and Allegati call Salva(true), which
 * stores a new movement once without closing the window. The manager buttons open master-data
 * windows and reload the lookups afterwards.
 */
#include "ui/journal/TFContalibro.h"
#include "core/einvoice/InvoiceFiles.h"
#include "core/store/ArchiveSettings.h"
#include "core/masterdata/Contacts.h"
#include "core/masterdata/Accounts.h"
#include "core/masterdata/Company.h"
#include <QComboBox>
#include <optional>
#include <QFrame>
#include <QIntValidator>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QToolButton>
#include "core/journal/Attachments.h"
#include "ui/kit/ErrorHandler.h"
#include "ui/kit/EditorFields.h"
#include "ui/kit/SheetPreview.h"
#include "ui/journal/TFAllegati.h"
#include "ui/kit/PromptService.h"
#include "ui/masterdata/TFAnagrafiche.h"
#include "ui/masterdata/TFGestioneCategorie.h"
#include "ui/masterdata/TFGestioneConti.h"
#include "core/store/TDM.h"


namespace clb::ui::journal {

using namespace clb::journal;
using kit::DateField;
using kit::LookupCombo;
using kit::MoneyField;
using kit::fieldButton;
using kit::fieldLabel;
using kit::formButton;


TFContalibro::TFContalibro(kit::AppContext& ctx, QWidget* parent) : QDialog(parent), ctx_(ctx)
{
    setObjectName(QStringLiteral("FContalibro"));
    setWindowTitle(QStringLiteral("Movimento"));
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint
                   | Qt::WindowCloseButtonHint);
    // Enter creates the dialog on its own stack, so the window must not delete itself when it
    // closes.
    setAttribute(Qt::WA_DeleteOnClose, false);
    buildUi();
}

void TFContalibro::buildUi()
{
    setFixedSize(552, 347);
    // L and R are the left and right x edges of the form; field widths below are measured between
    // them.
    const int L = 8, R = 544;

    DBDateMovimento = new DateField(this);
    DBDateMovimento->setObjectName(QStringLiteral("DBDateMovimento"));
    DBDateMovimento->setNowButton(true);
    DBDateMovimento->setClock(&ctx_.dm.clock());
    DBDateMovimento->setGeometry(L, 19, 124, 24);
    fieldLabel(this, QStringLiteral("Data movimento"), DBDateMovimento->lineEdit(), L, 3);

    CBControparte = new LookupCombo(this);
    CBControparte->setObjectName(QStringLiteral("CBControparte"));
    CBControparte->setClearable(true);
    CBControparte->setGeometry(146, 19, 364, 24);
    fieldLabel(this, QStringLiteral("Controparte"), CBControparte, 146, 3);
    BControparte = fieldButton(this, QStringLiteral("BControparte"), QStringLiteral("Gestione Anagrafiche"),
                              QStringLiteral("…"));
    BControparte->setGeometry(514, 19, 30, 24);

    CBConto = new LookupCombo(this);
    CBConto->setObjectName(QStringLiteral("CBConto"));
    CBConto->setGeometry(L, 63, 230, 24);
    fieldLabel(this, QStringLiteral("Conto"), CBConto, L, 47);
    BConto = fieldButton(this, QStringLiteral("BConto"), QStringLiteral("Gestione Conti"), QStringLiteral("…"));
    BConto->setGeometry(242, 63, 30, 24);

    CBCategoria = new LookupCombo(this);
    CBCategoria->setObjectName(QStringLiteral("CBCategoria"));
    CBCategoria->setGeometry(282, 63, 228, 24);
    fieldLabel(this, QStringLiteral("Categoria"), CBCategoria, 282, 47);
    BCategoria = fieldButton(this, QStringLiteral("BCategoria"), QStringLiteral("Gestione categorie movimenti"),
                            QStringLiteral("…"));
    BCategoria->setGeometry(514, 63, 30, 24);

    MDescrizione = new QPlainTextEdit(this);
    MDescrizione->setObjectName(QStringLiteral("MDescrizione"));
    MDescrizione->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    MDescrizione->setTabChangesFocus(true);
    MDescrizione->setGeometry(L, 106, R - L, 32);
    fieldLabel(this, QStringLiteral("Descrizione movimento"), MDescrizione, L, 91);

    // Left column: amount, VAT rate, VAT amount; right column: reference,
    // document date, competence period.
    EImporto = new MoneyField(this);
    EImporto->setObjectName(QStringLiteral("EImporto"));
    EImporto->setCurrency(ctx_.dm.currencySymbol());
    LImporto = fieldLabel(this, QStringLiteral("Importo Totale"), EImporto, L, 143);
    EImporto->setGeometry(L, 156, 140, 24);

    cxDBCIva = new QComboBox(this);
    cxDBCIva->setObjectName(QStringLiteral("cxDBCIva"));
    cxDBCIva->setEditable(true);
    cxDBCIva->setInsertPolicy(QComboBox::NoInsert);
    cxDBCIva->addItems({QStringLiteral("4"), QStringLiteral("10"), QStringLiteral("22")});
    // Any whole rate from 0 to 999 can be typed; the three listed rates are only suggestions, and
    // NoInsert keeps typed rates out of the list.
    cxDBCIva->lineEdit()->setValidator(new QIntValidator(0, 999, cxDBCIva));
    cxDBCIva->setGeometry(L, 194, 72, 24);
    QLabel* lIva = fieldLabel(this, QStringLiteral("Iva %"), cxDBCIva, L, 181, 70);
    cxBRicalcola = fieldButton(this, QStringLiteral("cxBRicalcola"), QStringLiteral("Ricalcola Imposta"),
                              QStringLiteral("↻"));
    cxBRicalcola->setGeometry(L + 76, 194, 30, 24);

    cxDBIvaSulTotale = new MoneyField(this);
    cxDBIvaSulTotale->setObjectName(QStringLiteral("cxDBIvaSulTotale"));
    cxDBIvaSulTotale->setCurrency(ctx_.dm.currencySymbol());
    cxDBIvaSulTotale->setGeometry(L, 232, 140, 24);
    QLabel* lIvaTot = fieldLabel(this, QStringLiteral("Iva sul totale"), cxDBIvaSulTotale, L, 219);
    // These five widgets are shown or hidden together by applySettings according to the VAT
    // setting.
    vatControls_ = {lIva, cxDBCIva, cxBRicalcola, lIvaTot, cxDBIvaSulTotale};

    ERiferimento = new QLineEdit(this);
    ERiferimento->setObjectName(QStringLiteral("ERiferimento"));
    ERiferimento->setMaxLength(255);
    ERiferimento->setGeometry(282, 156, R - 282, 24);
    fieldLabel(this, QStringLiteral("Riferimento (es. numero doc.)"), ERiferimento, 282, 143, R - 282);

    cxDBDateDocumento = new DateField(this);
    cxDBDateDocumento->setObjectName(QStringLiteral("cxDBDateDocumento"));
    cxDBDateDocumento->setClock(&ctx_.dm.clock());
    cxDBDateDocumento->setGeometry(282, 194, 124, 24);
    fieldLabel(this, QStringLiteral("Data documento"), cxDBDateDocumento->lineEdit(), 282, 181);

    // Competence period.
    auto* sep = new QFrame(this);
    sep->setFrameShape(QFrame::HLine);
    sep->setFrameShadow(QFrame::Sunken);
    sep->setGeometry(282, 222, R - 282, 4);
    QLabel* lPeriodo = fieldLabel(this, QStringLiteral("Periodo di competenza:"), nullptr, 282, 228, 260);
    cxDBDatePeriodoCInizio = new DateField(this);
    cxDBDatePeriodoCInizio->setObjectName(QStringLiteral("cxDBDatePeriodoCInizio"));
    cxDBDatePeriodoCInizio->setClock(&ctx_.dm.clock());
    cxDBDatePeriodoCInizio->setGeometry(306, 246, 108, 24);
    QLabel* lDal = fieldLabel(this, QStringLiteral("Dal:"), cxDBDatePeriodoCInizio->lineEdit(), 282, 250, 24);
    cxDBDatePeriodoCFine = new DateField(this);
    cxDBDatePeriodoCFine->setObjectName(QStringLiteral("cxDBDatePeriodoCFine"));
    cxDBDatePeriodoCFine->setClock(&ctx_.dm.clock());
    cxDBDatePeriodoCFine->setGeometry(R - 108, 246, 108, 24);
    QLabel* lAl = fieldLabel(this, QStringLiteral("Al:"), cxDBDatePeriodoCFine->lineEdit(), R - 108 - 20, 250, 18);
    // Too narrow for the hint text.
    cxDBDatePeriodoCInizio->lineEdit()->setPlaceholderText(QString());
    cxDBDatePeriodoCFine->lineEdit()->setPlaceholderText(QString());
    // Hidden together by applySettings when the competence analysis is off.
    competenceControls_ = {sep, lPeriodo, lDal, cxDBDatePeriodoCInizio, lAl, cxDBDatePeriodoCFine};

    auto* bottom = new QFrame(this);
    bottom->setFrameShape(QFrame::HLine);
    bottom->setFrameShadow(QFrame::Sunken);
    bottom->setGeometry(L, 296, R - L, 4);
    BAllegati = formButton(this, QStringLiteral("BAllegati"), QStringLiteral("Allegati"));
    BAllegati->setGeometry(L, 308, 112, 30);
    BStampa = formButton(this, QStringLiteral("BStampa"), QStringLiteral("Stampa"));
    BStampa->setGeometry(L + 118, 308, 100, 30);
    BConferma = formButton(this, QStringLiteral("BConferma"), QStringLiteral("Conferma"));
    BConferma->setGeometry(R - 206, 308, 100, 30);
    BAnnulla = formButton(this, QStringLiteral("BAnnulla"), QStringLiteral("Annulla"));
    BAnnulla->setGeometry(R - 100, 308, 100, 30);

    const QList<QWidget*> order = {DBDateMovimento->lineEdit(), CBControparte, BControparte, CBConto, BConto,
                                   CBCategoria, BCategoria, MDescrizione, EImporto, cxDBCIva, cxBRicalcola,
                                   cxDBIvaSulTotale, ERiferimento, cxDBDateDocumento->lineEdit(),
                                   cxDBDatePeriodoCInizio->lineEdit(), cxDBDatePeriodoCFine->lineEdit(), BAllegati,
                                   BStampa, BConferma, BAnnulla};
    // Each widget is chained to the next, so Tab walks the form in this list's order rather than
    // in creation order.
    for (int i = 1; i < order.size(); ++i)
        setTabOrder(order.at(i - 1), order.at(i));
    // StrongFocus lets these tool buttons take keyboard focus both by Tab and by click.
    for (QToolButton* b : {BControparte, BConto, BCategoria, cxBRicalcola})
        b->setFocusPolicy(Qt::StrongFocus);

    // The VAT amount is recomputed when the amount is committed, when a rate is typed or picked,
    // and when the recalculate button is pressed; CalcolaIva itself does nothing while VAT
    // management is off.
    connect(EImporto, &MoneyField::valueCommitted, this, &TFContalibro::CalcolaIva);
    connect(cxDBCIva->lineEdit(), &QLineEdit::editingFinished, this, &TFContalibro::CalcolaIva);
    connect(cxDBCIva, &QComboBox::activated, this, [this] { CalcolaIva(); });
    connect(cxBRicalcola, &QToolButton::clicked, this, &TFContalibro::CalcolaIva);
    // Conferma saves with stay set to false, which closes the dialog once the save succeeds.
    connect(BConferma, &QPushButton::clicked, this, [this] { Salva(false); });
    connect(BAnnulla, &QPushButton::clicked, this, &QDialog::reject);
    connect(BStampa, &QPushButton::clicked, this, &TFContalibro::BStampaClick);
    connect(BAllegati, &QPushButton::clicked, this, &TFContalibro::BAllegatiClick);
    connect(BConto, &QToolButton::clicked, this, &TFContalibro::openAccounts);
    connect(BCategoria, &QToolButton::clicked, this, &TFContalibro::openCategories);
    connect(BControparte, &QToolButton::clicked, this, &TFContalibro::openContacts);
}

// Returns false without showing anything when load fails; otherwise the result reflects every
// store made while the window was open, including one made by Stampa or Allegati and followed by
// Annulla.
bool TFContalibro::Enter(kit::AppContext& ctx, QWidget* parent, qint64 id_m, int tipo_m, qint64 id_scad)
{
    TFContalibro f(ctx, parent);
    if (!f.load(id_m, tipo_m, id_scad))
        return false;
    f.exec();
    return f.stored();
}

bool TFContalibro::load(qint64 id_m, int tipo_m, qint64 id_scad)
{
    id_movimento = id_m;
    tipo_movimento = tipo_m;
    id_scadenza = id_scad;
    store::Database& db = ctx_.dm.ConnessioneDB();

    // Lookups and settings come first: show_ below only selects keys in these lists, and
    // applySettings decides which fields are visible.
    CBControparte->setLookup(clb::masterdata::Contacts(ctx_.dm.ConnessioneDB()).QAnagrafiche());
    conti_ = clb::masterdata::Accounts(ctx_.dm.ConnessioneDB()).QConti();
    CBConto->setLookup(conti_);
    CaricaCategorie(tipo_m);
    applySettings();

    if (id_m != 0) {
        const auto m = Movement::load(db, id_m);
        if (!m) {
            ctx_.prompt.info(parentWidget(), QStringLiteral("Il movimento non esiste più."));
            return false;
        }
        // row_ keeps the whole loaded row, so fields the window does not show are carried into
        // current() and saved unchanged.
        row_ = *m;
        setWindowTitle(m->tipo == 0 ? QStringLiteral("Modifica Movimento - Entrata")
                                    : QStringLiteral("Modifica Movimento - Uscita"));
        // The attachments button shows its count only for stored movements; a new one has no
        // folder yet.
        ContaAllegati(attachmentsFolder());
    } else {
        // A new movement is built by Movement::nuovo from the type and the current time of the
        // archive's clock.
        row_ = Movement::nuovo(tipo_m, ctx_.dm.clock().now());
        setWindowTitle(tipo_m == 0 ? QStringLiteral("Nuovo Movimento - Entrata")
                                   : QStringLiteral("Nuovo Movimento - Uscita"));
        // When the window is opened from a due date, the fields come from it; if that succeeds and
        // VAT is managed, the VAT amount is worked out from the prefilled amount and rate, with a
        // missing rate counting as 0.
        if (id_scad != 0 && DaScadenza(db, id_scad, row_) && gestIva_)
            row_.iva = clb::journal::CalcolaIva(row_.importo, row_.ivaPercentuale.value_or(0));
    }
    show_(row_);
    // an archive open read-only: the editor shows, and says why it cannot save
    if (ctx_.dm.readOnly()) {
        BConferma->setEnabled(false);
        BConferma->setToolTip(ctx_.dm.readOnlyReason());
    }
    return true;
}

void TFContalibro::applySettings()
{
    // The settings are read from the archive each time the window is loaded and cached in gestIva_
    // and analisi_ for CalcolaIva and Verifica.
    gestIva_ = ctx_.dm.GestioneIva();
    analisi_ = ctx_.dm.Impostazioni().analisiPeriodo();
    for (QWidget* w : vatControls_)
        w->setVisible(gestIva_);
    for (QWidget* w : competenceControls_)
        w->setVisible(analisi_);
    // Without VAT the amount takes the place of the VAT amount.
    LImporto->move(LImporto->x(), gestIva_ ? 143 : 219);
    // The y values match buildUi: 143 and 156 are the amount's own label and field rows, and 219
    // and 232 are those of the VAT amount.
    EImporto->move(EImporto->x(), gestIva_ ? 156 : 232);
    BAllegati->setVisible(ctx_.dm.GestioneAllegati());
    if (!ctx_.dm.GestioneAllegati()) {
        // With the attachments button hidden, Stampa moves into its place at the left of the
        // button row.
        BStampa->move(BAllegati->pos());
    }
}

void TFContalibro::show_(const Movement& m)
{
    DBDateMovimento->setValue(m.dataOperazione);
    CBControparte->setKey(m.idControparte);
    CBConto->setKey(m.idConto);
    CBCategoria->setKey(m.idCategoria);
    MDescrizione->setPlainText(m.operazione);
    EImporto->setValue(m.importo);
    cxDBCIva->setEditText(m.ivaPercentuale ? QString::number(*m.ivaPercentuale) : QString());
    cxDBIvaSulTotale->setValue(m.iva);
    ERiferimento->setText(m.riferimento);
    cxDBDateDocumento->setValue(m.dataDocumento);
    cxDBDatePeriodoCInizio->setValue(m.competenzaInizio);
    cxDBDatePeriodoCFine->setValue(m.competenzaFine);
}

// Starts from row_ so unshown fields survive; the id is id_movimento, which Salva sets after
// inserting a new movement. Rate text that does not parse as a whole number, such as an empty box,
// gives no rate rather than 0.
Movement TFContalibro::current() const
{
    Movement m = row_;
    m.id = id_movimento;
    m.dataOperazione = DBDateMovimento->value();
    m.idControparte = CBControparte->key();
    m.idConto = CBConto->key();
    m.idCategoria = CBCategoria->key();
    m.operazione = MDescrizione->toPlainText();
    m.importo = EImporto->value();
    bool ok = false;
    const int rate = cxDBCIva->currentText().trimmed().toInt(&ok);
    m.ivaPercentuale = ok ? std::optional<int>(rate) : std::nullopt;
    m.iva = cxDBIvaSulTotale->value();
    m.riferimento = ERiferimento->text();
    m.dataDocumento = cxDBDateDocumento->value();
    m.competenzaInizio = cxDBDatePeriodoCInizio->value();
    m.competenzaFine = cxDBDatePeriodoCFine->value();
    return m;
}

void TFContalibro::showEvent(QShowEvent* e)
{
    QDialog::showEvent(e);
    // Initial focus is set only on the first show: the date for a new movement, the counterpart
    // for a stored one.
    if (shownOnce_)
        return;
    shownOnce_ = true;
    if (id_movimento != 0)
        CBControparte->setFocus();
    else
        DBDateMovimento->setFocus();
}

void TFContalibro::CaricaCategorie(int tipo)
{
    // VTCategoria keeps the full category rows for Verifica; the combo only gets id and
    // description pairs.
    VTCategoria = clb::journal::CaricaCategorie(ctx_.dm.ConnessioneDB(), tipo);
    QList<store::LookupRow> rows;
    rows.reserve(VTCategoria.size());
    for (const CategoryRow& r : VTCategoria)
        rows.append({r.id, r.descrizione});
    CBCategoria->setLookup(rows);
}

void TFContalibro::CalcolaIva()
{
    if (!gestIva_)
        return;
    bool ok = false;
    const int rate = cxDBCIva->currentText().trimmed().toInt(&ok);
    // A rate that does not parse, such as an empty box, is passed as 0, and the result replaces
    // whatever VAT amount was typed.
    cxDBIvaSulTotale->setValue(clb::journal::CalcolaIva(EImporto->value(), ok ? rate : 0));
}

bool TFContalibro::Verifica()
{
    // What the drop-downs show decides: a stored key that is no longer listed is no selection.
    const Verdict v = clb::journal::Verifica(current(), conti_, VTCategoria, analisi_);
    if (v)
        return true;
    // On failure the message is shown and focus goes to the field the verdict names, if any.
    ctx_.prompt.info(this, v.message);
    switch (v.focus) {
    case MovementField::Conto: CBConto->setFocus(); break;
    case MovementField::Categoria: CBCategoria->setFocus(); break;
    case MovementField::CompetenzaInizio: cxDBDatePeriodoCInizio->setFocus(); break;
    case MovementField::CompetenzaFine: cxDBDatePeriodoCFine->setFocus(); break;
    case MovementField::None: break;
    }
    return false;
}

bool TFContalibro::Salva(bool stay)
{
    if (!Verifica())
        return false;
    Movement m = current();
    store::Database& db = ctx_.dm.ConnessioneDB();
    // stay set to true is the path of Stampa and Allegati: the window stays open and nothing is
    // accepted.
    if (stay) {
        // A new movement is stored once, so later actions update the same row;
        // a stored one keeps its pending edits until Conferma.
        if (id_movimento != 0)
            return true;
        // The result of guarded is what this path returns, so a failed insert stops the printout
        // or the attachments.
        return kit::guarded(ctx_.prompt, this, [&] {
            m.insert(db);
            id_movimento = m.id;
            // settling a due date made from an invoice: the invoice goes with the movement
            clb::einvoice::InvoiceFiles::attachToMovement(db, ctx_.dm.archivePath(), id_scadenza, id_movimento);
            row_ = m;
            stored_ = true;
        });
    }
    // savedOrTold is given one lambda that stores and one that reloads the stored row into the
    // window; the outcome it returns decides whether the dialog closes.
    const kit::SaveOutcome outcome = kit::savedOrTold(
        ctx_.prompt, this,
        [&] {
            // A new movement not yet stored by Stampa or Allegati is inserted here, with the same
            // invoice attaching as on the stay path.
            if (id_movimento == 0) {
                m.insert(db);
                id_movimento = m.id;
                clb::einvoice::InvoiceFiles::attachToMovement(db, ctx_.dm.archivePath(), id_scadenza, id_movimento);
            } else {
                m.update(db);
            }
            row_ = m;
            stored_ = true;
        },
        [&] {
            // another program's values take the place of the edits, with their version
            const auto now = Movement::load(db, id_movimento);
            if (now) {
                row_ = *now;
                show_(row_);
            }
            // False when the movement no longer exists, so there is nothing to reload.
            return bool(now);
        });
    switch (outcome) {
    case kit::SaveOutcome::Saved:
        accept();
        return true;
    case kit::SaveOutcome::Deleted:
        reject();   // nothing left to edit
        return false;
    case kit::SaveOutcome::Changed:
    case kit::SaveOutcome::Failed:
        return false;
    }
    return false;
}

void TFContalibro::BStampaClick()
{
    // A new movement is stored first; a stored one is printed as current() shows it, pending edits
    // included, without saving them.
    if (!Verifica() || !Salva(true))
        return;
    Firm firm;
    // The firm's name and city go into the printout; if reading them fails, nothing is printed.
    if (!kit::guarded(ctx_.prompt, this, [&] {
            const clb::masterdata::CompanyData c = clb::masterdata::Company::load(ctx_.dm.ConnessioneDB());
            firm = {c.denominazione, c.citta};
        }))
        return;
    const PrintSheet sheet = movementSheet(firm, current(), CBConto->currentText(), CBCategoria->currentText(),
                                           CBControparte->currentText());
    if (onPrint)
        onPrint(sheet);
    else
        kit::showSheetPreview(ctx_, this, sheet, QStringLiteral("Movimento"));
}

// Empty when attachments have no base folder or the movement has no id yet; otherwise
// Attachments::folderFor derives the folder from both.
QString TFContalibro::attachmentsFolder() const
{
    if (ctx_.dm.DBSourceAllegati().isEmpty() || id_movimento == 0)
        return {};
    return Attachments::folderFor(ctx_.dm.DBSourceAllegati(), id_movimento);
}

void TFContalibro::BAllegatiClick()
{
    if (!Verifica())
        return;
    // The folder depends on the movement id, so a new movement must be stored before it can have
    // attachments.
    if (id_movimento == 0 && !Salva(true))
        return;
    const QString folder = attachmentsFolder();
    if (folder.isEmpty())
        return;
    Attachments att(folder);
    // The folder is created before the dialog opens, so TFAllegati finds it existing and watches
    // it from the start.
    if (!att.ensureFolder()) {
        ctx_.prompt.ask(this, QStringLiteral("Attenzione!"),
                         QStringLiteral("Non è stato possibile creare la cartella degli allegati: ") + folder,
                         kit::PromptIcon::Warning, kit::PromptButtons::Ok);
        return;
    }
    TFAllegati dlg(ctx_, folder, this);
    dlg.exec();
    // After the dialog closes, the button text is recomputed from the folder, so it reflects any
    // imports and deletions made there.
    ContaAllegati(folder);
}

void TFContalibro::ContaAllegati(const QString& folder)
{
    if (folder.isEmpty())
        return;
    BAllegati->setText(clb::journal::ContaAllegati(folder));
}

void TFContalibro::openAccounts()
{
    masterdata::TFGestioneConti w(ctx_, this);
    w.exec();
    // The accounts are read again after the manager closes; conti_ is also the list Verifica
    // checks against.
    conti_ = clb::masterdata::Accounts(ctx_.dm.ConnessioneDB()).QConti();
    CBConto->setLookup(conti_);
}

void TFContalibro::openCategories()
{
    masterdata::TFGestioneCategorie w(ctx_, this);
    w.exec();
    // Reloaded for the type of the row being edited.
    CaricaCategorie(row_.tipo);
}

void TFContalibro::openContacts()
{
    // The picker's "Seleziona" gives the contact for this movement.
    const std::optional<qint64> chosen = masterdata::TFAnagrafiche::pick(ctx_, this, CBControparte->key(), QStringLiteral("Contalibro"));
    // The list is reloaded whether or not a contact was picked, so contacts created in the picker
    // appear; if one was picked, it is then selected.
    CBControparte->setLookup(clb::masterdata::Contacts(ctx_.dm.ConnessioneDB()).QAnagrafiche());
    if (chosen)
        CBControparte->setKey(*chosen);
}

} // namespace clb::ui::journal
