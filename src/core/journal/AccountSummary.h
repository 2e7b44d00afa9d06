#pragma once
#include <QList>
#include <QString>
#include "core/store/Money.h"

namespace clb::store {
class Database;
}
namespace clb::journal {

// One row of the home page's account summary.
struct AccountBalance {
    qint64 id = 0;
    QString nome_conto;
    store::Money saldo_iniziale;   // opening balance, rounded to two decimals
    store::Money entrate;          // every receipt of the account, whatever its date
    store::Money uscite;           // every payment of the account, whatever its date
    store::Money saldo;            // opening balance + receipts - payments
};

// Current balance of every account, ordered by name. Each amount is rounded to
// two decimals before it is summed; each leg of a transfer counts on its own
// account. One statement for all accounts.
QList<AccountBalance> RiepilogoConti(store::Database& db);

// Sum of the balances (the footer of the summary table).
store::Money totaleSaldi(const QList<AccountBalance>& rows);

} // namespace clb::journal