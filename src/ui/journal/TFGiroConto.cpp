/*
 * Edits one transfer between two accounts in a fixed-size modal dialog: a withdrawal date and
 * account, a deposit date and account, a description and an amount. Enter builds the dialog, and
 * load must succeed before it is shown. Verifica checks the form and Salva stores it. Printing
 * saves first and then builds a sheet from the saved values. row_ keeps the last loaded or stored
 * transfer, and current() overlays the fields on it. The flags depositFollows_ and settingDeposit_
 * keep the deposit date in step with the withdrawal date until the user sets it apart.
 */
#include "ui/journal/TFGiroConto.h"
#include "core/masterdata/Accounts.h"
#include "core/masterdata/Company.h"
#include <QFrame>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QToolButton>
#include "ui/kit/ErrorHandler.h"
#include "ui/kit/EditorFields.h"
#include "ui/kit/SheetPreview.h"
#include "ui/kit/PromptService.h"
#include "ui/masterdata/TFGestioneConti.h"
#include "core/store/TDM.h"


namespace clb::ui::journal {

using namespace clb::journal;
using kit::DateField;
using kit::LookupCombo;
using kit::MoneyField;
using kit::fieldLabel;
using kit::formButton;

namespace {

// Strong focus lets the button take keyboard focus, so it can sit in the tab chain set up in
// buildUi.
QToolButton* accountsButton(QWidget* parent, const QString& name)
{
    QToolButton* b = kit::fieldButton(parent, name, QStringLiteral("Gestione Conti"), QStringLiteral("…"));
    b->setFocusPolicy(Qt::StrongFocus);
    return b;
}

} // namespace

TFGiroConto::TFGiroConto(kit::AppContext& ctx, QWidget* parent) : QDialog(parent), ctx_(ctx)
{
    setObjectName(QStringLiteral("FGiroConto"));
    setWindowTitle(QStringLiteral("Nuovo Giroconto"));
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint
                   | Qt::WindowCloseButtonHint);
    buildUi();
}

void TFGiroConto::buildUi()
{
    setFixedSize(464, 257);
    // L and R are the left and right edges of the content. Each account combo ends 34 px short of
    // R, leaving room for its 30 px button and a 4 px gap: 456 − 146 − 34 = 276 px wide, ending at
    // 422, with the button at 426.
    const int L = 8, R = 456;

    DBDatePrelievo = new DateField(this);
    DBDatePrelievo->setObjectName(QStringLiteral("DBDatePrelievo"));
    DBDatePrelievo->setClock(&ctx_.dm.clock());
    DBDatePrelievo->setGeometry(L, 23, 124, 24);
    fieldLabel(this, QStringLiteral("Data prelievo"), DBDatePrelievo->lineEdit(), L, 6);

    DBDateDeposito = new DateField(this);
    DBDateDeposito->setObjectName(QStringLiteral("DBDateDeposito"));
    DBDateDeposito->setClock(&ctx_.dm.clock());
    DBDateDeposito->setGeometry(L, 69, 124, 24);
    fieldLabel(this, QStringLiteral("Data deposito"), DBDateDeposito->lineEdit(), L, 52);

    CBContoPrelievo = new LookupCombo(this);
    CBContoPrelievo->setObjectName(QStringLiteral("CBContoPrelievo"));
    CBContoPrelievo->setGeometry(146, 23, R - 146 - 34, 24);
    fieldLabel(this, QStringLiteral("Conto prelievo"), CBContoPrelievo, 146, 6);
    BConto = accountsButton(this, QStringLiteral("BConto"));
    BConto->setGeometry(R - 30, 23, 30, 24);

    CBContoDeposito = new LookupCombo(this);
    CBContoDeposito->setObjectName(QStringLiteral("CBContoDeposito"));
    CBContoDeposito->setGeometry(146, 69, R - 146 - 34, 24);
    fieldLabel(this, QStringLiteral("Conto deposito"), CBContoDeposito, 146, 52);
    BConto1 = accountsButton(this, QStringLiteral("BConto1"));
    BConto1->setGeometry(R - 30, 69, 30, 24);

    MDescrizione = new QPlainTextEdit(this);
    MDescrizione->setObjectName(QStringLiteral("MDescrizione"));
    MDescrizione->setTabChangesFocus(true);
    MDescrizione->setGeometry(L, 115, R - L, 48);
    fieldLabel(this, QStringLiteral("Descrizione"), MDescrizione, L, 98);

    EImporto = new MoneyField(this);
    EImporto->setObjectName(QStringLiteral("EImporto"));
    EImporto->setCurrency(ctx_.dm.currencySymbol());
    EImporto->setGeometry(L, 184, 140, 24);
    fieldLabel(this, QStringLiteral("Importo"), EImporto, L, 168);

    auto* sep = new QFrame(this);
    sep->setFrameShape(QFrame::HLine);
    sep->setFrameShadow(QFrame::Sunken);
    sep->setGeometry(L, 212, R - L, 4);
    BStampa = formButton(this, QStringLiteral("BStampa"), QStringLiteral("Stampa"));
    BStampa->setGeometry(L, 220, 100, 30);
    BConferma = formButton(this, QStringLiteral("BConferma"), QStringLiteral("Conferma"));
    BConferma->setGeometry(R - 206, 220, 100, 30);
    BAnnulla = formButton(this, QStringLiteral("BAnnulla"), QStringLiteral("Annulla"));
    BAnnulla->setGeometry(R - 100, 220, 100, 30);

    // Each widget is chained to the next, so Tab moves down the form in this listed order rather
    // than in creation order.
    const QList<QWidget*> order = {DBDatePrelievo->lineEdit(), CBContoPrelievo, BConto, DBDateDeposito->lineEdit(),
                                   CBContoDeposito, BConto1, MDescrizione, EImporto, BStampa, BConferma, BAnnulla};
    for (int i = 1; i < order.size(); ++i)
        setTabOrder(order.at(i - 1), order.at(i));

    connect(BConferma, &QPushButton::clicked, this, [this] { Salva(false); });
    connect(BAnnulla, &QPushButton::clicked, this, &QDialog::reject);
    connect(BStampa, &QPushButton::clicked, this, &TFGiroConto::BStampaClick);
    // While the deposit date follows the withdrawal date, each change is copied onto it.
    // settingDeposit_ marks that copy as our own, so the deposit handler below does not reconsider
    // whether the dates still follow.
    connect(DBDatePrelievo, &DateField::valueChanged, this, [this] {
        if (!depositFollows_)
            return;
        settingDeposit_ = true;
        DBDateDeposito->setValue(DBDatePrelievo->value());
        settingDeposit_ = false;
    });
    // A deposit date set by hand keeps following only if it equals the withdrawal date. Picking a
    // different day stops the copying; setting it back to the same day resumes it.
    connect(DBDateDeposito, &DateField::valueChanged, this, [this] {
        if (!settingDeposit_)
            depositFollows_ = DBDateDeposito->date() == DBDatePrelievo->date();
    });
    connect(BConto, &QToolButton::clicked, this, &TFGiroConto::openAccounts);
    connect(BConto1, &QToolButton::clicked, this, &TFGiroConto::openAccounts);
}

// If load fails (the transfer is gone), the dialog is never shown and false is returned. Otherwise
// the result is whether any save succeeded, including one made by printing before the dialog was
// cancelled.
bool TFGiroConto::Enter(kit::AppContext& ctx, QWidget* parent, qint64 id_m)
{
    TFGiroConto f(ctx, parent);
    if (!f.load(id_m))
        return false;
    f.exec();
    return f.stored();
}

// The account list is read again on each load, and both combos share it. An id of 0 starts a new
// transfer dated today.
bool TFGiroConto::load(qint64 id_m)
{
    conti_ = clb::masterdata::Accounts(ctx_.dm.ConnessioneDB()).QConti();
    CBContoPrelievo->setLookup(conti_);
    CBContoDeposito->setLookup(conti_);
    Transfer t;
    if (id_m == 0) {
        setWindowTitle(QStringLiteral("Nuovo Giroconto"));
        t = Transfer::nuovo(ctx_.dm.clock().today());
    } else {
        const auto found = Transfer::load(ctx_.dm.ConnessioneDB(), id_m);
        if (!found) {
            ctx_.prompt.info(parentWidget(), QStringLiteral("Il giro conto non esiste più."));
            return false;
        }
        t = *found;
        setWindowTitle(QStringLiteral("Modifica Giroconto"));
    }
    show_(t);
    // an archive open read-only: the editor shows, and says why it cannot save
    if (ctx_.dm.readOnly()) {
        BConferma->setEnabled(false);
        BConferma->setToolTip(ctx_.dm.readOnlyReason());
    }
    return true;
}

// Following is switched off while the dates are set. If setDate reports a change, the withdrawal
// handler then cannot overwrite the stored deposit date. Following is on afterwards only when the
// two stored dates match.
void TFGiroConto::show_(const Transfer& t)
{
    row_ = t;
    id_movimento = t.link;
    depositFollows_ = false;
    DBDatePrelievo->setDate(t.dataPrelievo);
    DBDateDeposito->setDate(t.dataDeposito);
    depositFollows_ = t.dataDeposito == t.dataPrelievo;
    CBContoPrelievo->setKey(t.contoPrelievo);
    CBContoDeposito->setKey(t.contoDeposito);
    MDescrizione->setPlainText(t.operazione);
    EImporto->setValue(t.importo);
}

void TFGiroConto::showEvent(QShowEvent* e)
{
    QDialog::showEvent(e);
    // Focus goes to the withdrawal date only on the first show, so hiding and showing the dialog
    // again does not move the user's focus.
    if (!shownOnce_) {
        shownOnce_ = true;
        DBDatePrelievo->setFocus();
    }
}

Transfer TFGiroConto::current() const
{
    // Starting from row_ carries over the values the form does not show, such as the ids of the
    // two legs.
    Transfer t = row_;
    t.link = id_movimento;
    t.dataPrelievo = DBDatePrelievo->date();
    t.dataDeposito = DBDateDeposito->date();
    t.contoPrelievo = CBContoPrelievo->key();
    t.contoDeposito = CBContoDeposito->key();
    t.operazione = MDescrizione->toPlainText();
    t.importo = EImporto->value();
    return t;
}

bool TFGiroConto::Verifica()
{
    // The rules live in clb::journal::Verifica. Here a failure is only reported, and focus moves
    // to the field the verdict names.
    const TransferVerdict v = clb::journal::Verifica(current(), conti_);
    if (v)
        return true;
    ctx_.prompt.info(this, v.message);
    switch (v.focus) {
    case TransferField::DataPrelievo: DBDatePrelievo->setFocus(); break;
    case TransferField::ContoPrelievo: CBContoPrelievo->setFocus(); break;
    case TransferField::ContoDeposito: CBContoDeposito->setFocus(); break;
    case TransferField::DataDeposito: DBDateDeposito->setFocus(); break;
    case TransferField::None: break;
    }
    return false;
}

// stay keeps the dialog open after a successful save, as printing needs.
bool TFGiroConto::Salva(bool stay)
{
    if (!Verifica())
        return false;
    Transfer t = current();
    // Both legs and their link in one transaction: on failure nothing is
    // stored and the window stays open.
    const kit::SaveOutcome outcome = kit::savedOrTold(
        ctx_.prompt, this, [&] { t.save(ctx_.dm.ConnessioneDB()); },
        [&] {
            // the pair as the other program left it, with its versions
            const auto now = Transfer::load(ctx_.dm.ConnessioneDB(), id_movimento);
            // This callback reloads the pair after a save that did not go through. It shows the
            // reloaded pair and answers true only when at least one leg still has an id.
            if (now && (now->idPrelievo != 0 || now->idDeposito != 0))
                show_(*now);
            return now && (now->idPrelievo != 0 || now->idDeposito != 0);
        });
    // A Deleted outcome closes the dialog and still returns false below.
    if (outcome == kit::SaveOutcome::Deleted)
        reject();   // nothing left to edit
    if (outcome != kit::SaveOutcome::Saved)
        return false;
    // The stored transfer becomes the base for current(), so later saves and the printout start
    // from what was written.
    row_ = t;
    id_movimento = t.link;
    stored_ = true;
    if (!stay)
        accept();
    return true;
}

void TFGiroConto::BStampaClick()
{
    // Printing always stores the transfer first.
    if (!Verifica() || !Salva(true))
        return;
    // If the company data cannot be read, guarded returns false and nothing is printed.
    Firm firm;
    if (!kit::guarded(ctx_.prompt, this, [&] {
            const clb::masterdata::CompanyData c = clb::masterdata::Company::load(ctx_.dm.ConnessioneDB());
            firm = {c.denominazione, c.citta};
        }))
        return;
    const PrintSheet sheet =
        transferSheet(firm, current(), CBContoPrelievo->currentText(), CBContoDeposito->currentText());
    // When onPrint is set, it receives the sheet in place of the preview window.
    if (onPrint)
        onPrint(sheet);
    else
        kit::showSheetPreview(ctx_, this, sheet, QStringLiteral("GiroConto"));
}

void TFGiroConto::openAccounts()
{
    masterdata::TFGestioneConti w(ctx_, this);
    w.exec();
    // The accounts window may have added or changed accounts, so both lookups are reloaded after
    // it closes.
    conti_ = clb::masterdata::Accounts(ctx_.dm.ConnessioneDB()).QConti();
    CBContoPrelievo->setLookup(conti_);
    CBContoDeposito->setLookup(conti_);
}

} // namespace clb::ui::journal
