#pragma once
#include <QDateTime>
#include <QList>
#include <QString>
#include <optional>
#include "core/masterdata/Refusal.h"
#include "core/store/Database.h"
#include "core/store/LookupRow.h"
#include "core/store/Money.h"

namespace clb::masterdata {

// One of the fixed kinds of account (VTTipoConto).
struct AccountKind {
    int tipo = 0;
    QString descrizione;
};

// The eight kinds in the order they are offered.
const QList<AccountKind>& accountKinds();
// The kind's description (lkp_tipo); empty for a code outside the list.
QString accountKindText(int tipo);

// A row of tab_conti.
struct Account {
    qint64 id = 0;                 // 0: not stored yet
    std::optional<int> tipo;       // a new account has no kind until one is chosen
    QString nome;
    QDateTime dataApertura;        // not edited here
    store::Money saldoIniziale;
    QString note;
    qint64 versione = 0;           // the row's version when it was read or last stored
    QString iban;                  // the bank's account number, stored without blanks
};

// The accounts of the open archive and their rules.
class Accounts {
public:
    explicit Accounts(store::Database& db) : db_(db) {}

    // All accounts in the table's order.
    QList<Account> list();
    std::optional<Account> get(qint64 id);
    // The account picker: ID and name, by name.
    QList<store::LookupRow> QConti();

    // A new, unstored account: opening balance 0, no kind, no opening date.
    static Account blank();

    // Stores a new row (id 0, which then receives its ID) or changes an existing
    // one if it is still as it was read. Throws Refusal for an empty name or a
    // missing kind, store::RowConflict when another program changed or deleted it.
    void store(Account& a);

    // Journal movements booked on the account.
    int movementCount(qint64 id);
    // The message that forbids deleting the account, or empty when it may go.
    QString deleteRefusal(qint64 id);
    // Deletes the account; throws Refusal when movements still use it.
    void remove(qint64 id);

private:
    store::Database& db_;
};

} // namespace clb::masterdata
