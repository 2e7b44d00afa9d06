/*
 * A modal editor for one due date. Kind 0 is shown as "Entrata", any other kind as "Uscita". Enter
 * builds the dialog on the stack, and load fills the counterparty, account and category lookups,
 * places the stored row or DueDate::nuovo in row_, and shows it. current() lays the widgets over
 * row_. Verifica checks that result against the account list conti_ and the category list
 * VTCategoria, and Salva writes it. stored_ records any write, including the insert a printout
 * makes, so Enter can report it even when the user then cancels. The master-data buttons reopen
 * their windows and reload the lookup, keeping the selection.
 */
#include "ui/duedates/TFScadenza.h"
#include "core/masterdata/Company.h"
#include "core/masterdata/Contacts.h"
#include "core/masterdata/Accounts.h"
#include <QCheckBox>
#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QToolButton>
#include "core/duedates/DueDateReport.h"
#include "core/store/TDM.h"
#include "ui/duedates/TFScadenzeRicorrenti.h"
#include "ui/kit/ErrorHandler.h"
#include "ui/kit/EditorFields.h"
#include "ui/kit/SheetPreview.h"
#include "ui/kit/PromptService.h"
#include "ui/masterdata/TFAnagrafiche.h"
#include "ui/masterdata/TFGestioneCategorie.h"
#include "ui/masterdata/TFGestioneConti.h"

namespace clb::ui::duedates {

using namespace clb::duedates;
using kit::DateField;
using kit::LookupCombo;
using kit::MoneyField;

namespace {

// The due-date editor's field buttons take the focus, unlike the movement editor's.
QToolButton* toolButton(QWidget* parent, const QString& name, const QString& hint)
{
    // StrongFocus lets Tab reach these buttons, which the tab order built in buildUi includes.
    QToolButton* b = kit::fieldButton(parent, name, hint, QStringLiteral("…"));
    b->setFocusPolicy(Qt::StrongFocus);
    return b;
}

} // namespace

TFScadenza::TFScadenza(kit::AppContext& ctx, QWidget* parent) : QDialog(parent), ctx_(ctx)
{
    setObjectName(QStringLiteral("FScadenza"));
    setWindowTitle(QStringLiteral("Scadenza"));
    // Only the title, system menu and close button are asked for, so the window has no minimize or
    // maximize button; its size is fixed below.
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint
                   | Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint);
    buildUi();
}

void TFScadenza::buildUi()
{
    setFixedSize(552, 306);
    // The layout uses absolute pixels. L and R are the left and right edges inside the 552-pixel
    // width, so full-width widgets are R - L = 536 wide.
    const int L = 8, R = 544;

    DBDataScadenza = new DateField(this);
    DBDataScadenza->setObjectName(QStringLiteral("DBDataScadenza"));
    DBDataScadenza->setNowButton(true);
    DBDataScadenza->setClock(&ctx_.dm.clock());
    DBDataScadenza->setGeometry(L, 19, 124, 24);
    kit::fieldLabel(this, QStringLiteral("Data scadenza"), DBDataScadenza->lineEdit(), L, 3, 220);

    CBControparte = new LookupCombo(this);
    CBControparte->setObjectName(QStringLiteral("CBControparte"));
    // Only the counterparty box is made clearable.
    CBControparte->setClearable(true);
    CBControparte->setGeometry(146, 19, 364, 24);
    kit::fieldLabel(this, QStringLiteral("Controparte"), CBControparte, 146, 3, 220);
    BControparte = toolButton(this, QStringLiteral("BControparte"), QStringLiteral("Gestione Anagrafiche"));
    BControparte->setGeometry(514, 19, 30, 24);

    CBConto = new LookupCombo(this);
    CBConto->setObjectName(QStringLiteral("CBConto"));
    CBConto->setGeometry(L, 63, 230, 24);
    kit::fieldLabel(this, QStringLiteral("Conto"), CBConto, L, 47, 220);
    BConto = toolButton(this, QStringLiteral("BConto"), QStringLiteral("Gestione Conti"));
    BConto->setGeometry(242, 63, 30, 24);

    CBCategoria = new LookupCombo(this);
    CBCategoria->setObjectName(QStringLiteral("CBCategoria"));
    CBCategoria->setGeometry(282, 63, 228, 24);
    kit::fieldLabel(this, QStringLiteral("Categoria"), CBCategoria, 282, 47, 220);
    BCategoria = toolButton(this, QStringLiteral("BCategoria"), QStringLiteral("Gestione categorie movimenti"));
    BCategoria->setGeometry(514, 63, 30, 24);

    MDescrizione = new QPlainTextEdit(this);
    MDescrizione->setObjectName(QStringLiteral("MDescrizione"));
    MDescrizione->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    MDescrizione->setTabChangesFocus(true);
    MDescrizione->setGeometry(L, 106, R - L, 50);
    kit::fieldLabel(this, QStringLiteral("Descrizione scadenza"), MDescrizione, L, 91, 220);

    EImporto = new MoneyField(this);
    EImporto->setObjectName(QStringLiteral("EImporto"));
    EImporto->setCurrency(ctx_.dm.currencySymbol());
    EImporto->setGeometry(L, 177, 140, 24);
    kit::fieldLabel(this, QStringLiteral("Importo"), EImporto, L, 162, 220);

    ERiferimento = new QLineEdit(this);
    ERiferimento->setObjectName(QStringLiteral("ERiferimento"));
    // The field refuses input past 255 characters.
    ERiferimento->setMaxLength(255);
    ERiferimento->setGeometry(282, 177, R - 282, 24);
    kit::fieldLabel(this, QStringLiteral("Riferimento (es. numero documento)"), ERiferimento, 282, 162, R - 282);

    cxDBDateEdit1 = new DateField(this);
    cxDBDateEdit1->setObjectName(QStringLiteral("cxDBDateEdit1"));
    cxDBDateEdit1->setClock(&ctx_.dm.clock());
    cxDBDateEdit1->setGeometry(282, 224, 124, 24);
    kit::fieldLabel(this, QStringLiteral("Data documento"), cxDBDateEdit1->lineEdit(), 282, 209, 220);

    CBCompletato = new QCheckBox(QStringLiteral("Pagato"), this);
    CBCompletato->setObjectName(QStringLiteral("CBCompletato"));
    CBCompletato->setGeometry(L, 226, 140, 22);

    auto* bottom = new QFrame(this);
    bottom->setFrameShape(QFrame::HLine);
    bottom->setFrameShadow(QFrame::Sunken);
    bottom->setGeometry(L, 258, R - L, 4);
    BRicorrente = kit::formButton(this, QStringLiteral("BRicorrente"), QStringLiteral("Scadenza Ricorrente"));
    BRicorrente->setGeometry(L, 268, 190, 30);
    BStampa = kit::formButton(this, QStringLiteral("BStampa"), QStringLiteral("Stampa"));
    BStampa->setGeometry(R - 312, 268, 100, 30);
    BConferma = kit::formButton(this, QStringLiteral("BConferma"), QStringLiteral("Conferma"));
    BConferma->setGeometry(R - 206, 268, 100, 30);
    BAnnulla = kit::formButton(this, QStringLiteral("BAnnulla"), QStringLiteral("Annulla"));
    BAnnulla->setGeometry(R - 100, 268, 100, 30);

    const QList<QWidget*> order = {DBDataScadenza->lineEdit(), CBControparte, BControparte, CBConto, BConto,
                                   CBCategoria, BCategoria, MDescrizione, EImporto, CBCompletato, ERiferimento,
                                   cxDBDateEdit1->lineEdit(), BRicorrente, BStampa, BConferma, BAnnulla};
    // Each widget is chained to the next: 16 widgets give 15 setTabOrder calls. The date fields
    // join the chain through their line edits.
    for (int i = 1; i < order.size(); ++i)
        setTabOrder(order.at(i - 1), order.at(i));

    // Conferma saves as a confirmation, and Annulla closes without saving. A row already inserted
    // for a printout stays stored.
    connect(BConferma, &QPushButton::clicked, this, [this] { Salva(false); });
    connect(BAnnulla, &QPushButton::clicked, this, &QDialog::reject);
    connect(BStampa, &QPushButton::clicked, this, &TFScadenza::BStampaClick);
    connect(BRicorrente, &QPushButton::clicked, this, &TFScadenza::BRicorrenteClick);
    connect(BConto, &QToolButton::clicked, this, &TFScadenza::openAccounts);
    connect(BCategoria, &QToolButton::clicked, this, &TFScadenza::openCategories);
    connect(BControparte, &QToolButton::clicked, this, &TFScadenza::openContacts);
}

// Returns stored() rather than the exec result, so an insert made by "Stampa" counts even when the
// window is then cancelled. When load fails, the window is never shown.
bool TFScadenza::Enter(kit::AppContext& ctx, QWidget* parent, qint64 id_s, int tipo_s)
{
    TFScadenza f(ctx, parent);
    if (!f.load(id_s, tipo_s))
        return false;
    f.exec();
    return f.stored();
}

bool TFScadenza::load(qint64 id_s, int tipo_s)
{
    id_scadenza = id_s;
    // The lookups are filled before show_ sets their keys, so show_ can select the stored values
    // among them. conti_ is kept for Verifica and openAccounts.
    CBControparte->setLookup(clb::masterdata::Contacts(ctx_.dm.ConnessioneDB()).QAnagrafiche());
    conti_ = clb::masterdata::Accounts(ctx_.dm.ConnessioneDB()).QConti();
    CBConto->setLookup(conti_);
    if (id_s != 0) {
        const auto d = DueDates(ctx_.dm.ConnessioneDB()).load(id_s);
        if (!d) {
            // The window is not shown yet, so the message goes to the parent.
            ctx_.prompt.info(parentWidget(), QStringLiteral("La scadenza non esiste più."));
            return false;
        }
        row_ = *d;
        // For a stored row the title follows the row's own kind, and tipo_s is not used.
        setWindowTitle(d->tipo == 0 ? QStringLiteral("Modifica Scadenza - Entrata")
                                    : QStringLiteral("Modifica Scadenza - Uscita"));
        // A series is made only together with a new due date.
        BRicorrente->hide();
    } else {
        row_ = DueDate::nuovo(tipo_s, ctx_.dm.clock().now());
        setWindowTitle(tipo_s == 0 ? QStringLiteral("Nuova scadenza - Entrata")
                                   : QStringLiteral("Nuova scadenza - Uscita"));
    }
    // The categories offered depend on the kind: a new row uses tipo_s, a stored one its own tipo.
    CaricaCategorie(row_.tipo);
    show_(row_);
    // an archive open read-only: the editor shows, and says why it cannot save
    if (ctx_.dm.readOnly()) {
        BConferma->setEnabled(false);
        BConferma->setToolTip(ctx_.dm.readOnlyReason());
    }
    return true;
}

// This is the only place that copies a DueDate into the widgets. It is used at load time and when
// another program's values replace the edits.
void TFScadenza::show_(const DueDate& d)
{
    DBDataScadenza->setValue(d.dataScadenza);
    CBControparte->setKey(d.idControparte);
    CBConto->setKey(d.idConto);
    CBCategoria->setKey(d.idCategoria);
    MDescrizione->setPlainText(d.operazione);
    EImporto->setValue(d.importo);
    ERiferimento->setText(d.riferimento);
    cxDBDateEdit1->setValue(d.dataDocumento);
    CBCompletato->setChecked(d.pagato);
}

// The id comes from id_scadenza, not row_, because Salva sets it after the first insert. Members
// with no widget keep row_'s values.
DueDate TFScadenza::current() const
{
    DueDate d = row_;
    d.id = id_scadenza;
    d.dataScadenza = DBDataScadenza->value();
    d.idControparte = CBControparte->key();
    d.idConto = CBConto->key();
    d.idCategoria = CBCategoria->key();
    d.operazione = MDescrizione->toPlainText();
    d.importo = EImporto->value();
    d.riferimento = ERiferimento->text();
    d.dataDocumento = cxDBDateEdit1->value();
    d.pagato = CBCompletato->isChecked();
    return d;
}

void TFScadenza::showEvent(QShowEvent* e)
{
    QDialog::showEvent(e);
    // Only the first show moves the focus to the due date, so a later show leaves it where it was.
    if (shownOnce_)
        return;
    shownOnce_ = true;
    DBDataScadenza->setFocus();
}

void TFScadenza::CaricaCategorie(int tipo)
{
    // The current key is kept because setLookup replaces the rows. VTCategoria is also the list
    // Verifica checks the category against.
    const qint64 keep = CBCategoria->key();
    VTCategoria = clb::duedates::CaricaCategorie(ctx_.dm.ConnessioneDB(), tipo);
    QList<store::LookupRow> rows;
    rows.reserve(VTCategoria.size());
    for (const CategoryRow& r : VTCategoria)
        rows.append({r.id, r.descrizione});
    CBCategoria->setLookup(rows);
    // A category deleted meanwhile leaves the box empty.
    CBCategoria->setKey(keep);
}

bool TFScadenza::Verifica()
{
    // The Verdict is true when the due date passes. Otherwise it carries the message and the field
    // to focus.
    const Verdict v = clb::duedates::Verifica(current(), conti_, VTCategoria);
    if (v)
        return true;
    ctx_.prompt.info(this, v.message);
    // Only the account and category failures move the focus. Any other failure shows its message
    // and leaves the focus where it was.
    if (v.focus == DueField::Conto)
        CBConto->setFocus();
    else if (v.focus == DueField::Categoria)
        CBCategoria->setFocus();
    return false;
}

bool TFScadenza::Salva(bool forPrint)
{
    // Both paths check first, so a printout is never made from a due date that fails the checks.
    if (!Verifica())
        return false;
    DueDate d = current();
    DueDates repo(ctx_.dm.ConnessioneDB());
    if (forPrint) {
        // A new due date is stored once (without its series, which waits
        // for Conferma); a stored one keeps its pending edits until then.
        if (id_scadenza != 0)
            return true;
        return kit::guarded(ctx_.prompt, this, [&] {
            // After this insert id_scadenza is non-zero, so a second "Stampa" inserts nothing, and
            // Conferma goes through repo.save with this id and the series.
            d.id = repo.insert(d);
            id_scadenza = d.id;
            row_ = d;
            stored_ = true;
        });
    }
    // On failure nothing of this confirmation was stored; the window keeps what was typed.
    const kit::SaveOutcome outcome = kit::savedOrTold(
        ctx_.prompt, this,
        [&] {
            repo.save(d, VTScadRicorrenti);
            // id_scadenza is taken from d after save, and row_ becomes the saved row.
            id_scadenza = d.id;
            row_ = d;
            stored_ = true;
        },
        [&] {
            // another program's values take the place of the edits, with their version
            const auto now = repo.load(id_scadenza);
            // When the reload finds the row, the window shows its values and stays open for the
            // user to confirm again. A missing row makes the callback return false.
            if (now) {
                row_ = *now;
                show_(row_);
            }
            return bool(now);
        });
    // Only a Saved outcome accepts. Deleted also closes the window, and any other outcome leaves
    // it open.
    if (outcome == kit::SaveOutcome::Deleted)
        reject();   // nothing left to edit
    if (outcome != kit::SaveOutcome::Saved)
        return false;
    accept();
    return true;
}

void TFScadenza::BStampaClick()
{
    // For a new due date this inserts it first. When the checks or the insert fail, nothing is
    // printed.
    if (!Salva(true))
        return;
    // The company's name and city head the sheet. A failure loading them is reported, and nothing
    // is printed.
    clb::journal::Firm firm;
    if (!kit::guarded(ctx_.prompt, this, [&] {
            const clb::masterdata::CompanyData c = clb::masterdata::Company::load(ctx_.dm.ConnessioneDB());
            firm = {c.denominazione, c.citta};
        }))
        return;
    // The account, category and counterparty come from the combos' visible texts, and the rest
    // from current().
    const clb::journal::PrintSheet sheet = dueDateSheet(firm, current(), CBConto->currentText(),
                                                        CBCategoria->currentText(), CBControparte->currentText());
    if (onPrint)
        onPrint(sheet);
    else
        kit::showSheetPreview(ctx_, this, sheet, QStringLiteral("Scadenza"));
}

// The series starts from the due date, description and amount shown now. VTScadRicorrenti is
// handed over by reference and edited in place.
void TFScadenza::BRicorrenteClick()
{
    const DueDate d = current();
    if (onSeries) {
        onSeries(VTScadRicorrenti, d.dataScadenza, d.operazione, d.importo);
    } else {
        TFScadenzeRicorrenti dlg(ctx_, VTScadRicorrenti, this);
        dlg.Enter(d.dataScadenza, d.operazione, d.importo);
    }
    if (!VTScadRicorrenti.empty())
        BRicorrente->setText(QStringLiteral("Scadenza Ricorrente (%1)").arg(VTScadRicorrenti.size()));
}

// The account window may add, change or remove accounts, so conti_ is reloaded for Verifica too,
// and the previous selection is set again.
void TFScadenza::openAccounts()
{
    masterdata::TFGestioneConti w(ctx_, this);
    w.exec();
    const qint64 keep = CBConto->key();
    conti_ = clb::masterdata::Accounts(ctx_.dm.ConnessioneDB()).QConti();
    CBConto->setLookup(conti_);
    CBConto->setKey(keep);
}

void TFScadenza::openCategories()
{
    if (onCategories) {
        onCategories();
    } else {
        masterdata::TFGestioneCategorie w(ctx_, this);
        w.exec();
    }
    // Reloads the categories of this due date's kind. CaricaCategorie keeps the previous selection
    // when it still exists.
    CaricaCategorie(row_.tipo);
}

// The contacts are reloaded even without a choice, since the picker may have changed them. A
// choice replaces the counterparty, otherwise the previous one is set again.
void TFScadenza::openContacts()
{
    // The picker's "Seleziona" gives the counterparty of this due date.
    const std::optional<qint64> chosen =
        masterdata::TFAnagrafiche::pick(ctx_, this, CBControparte->key(), QStringLiteral("Scadenza"));
    const qint64 keep = CBControparte->key();
    CBControparte->setLookup(clb::masterdata::Contacts(ctx_.dm.ConnessioneDB()).QAnagrafiche());
    CBControparte->setKey(chosen ? *chosen : keep);
}

} // namespace clb::ui::duedates
