#include "core/journal/AccountSummary.h"
#include "core/store/Database.h"
#include "core/store/Upgrade.h"

namespace clb::journal {

QList<AccountBalance> RiepilogoConti(store::Database& db)
{
    // Amounts are summed as whole cents after the two-decimal rounding, so the
    // totals stay exact however many movements an account has. The inner join
    // keeps only movements whose account exists, as the per-account figures do.
    // The running totals hold the same sums by month: a few rows per account.
    const QString movements = store::hasRunningTotals(db)
        ? QStringLiteral("SELECT ID_conto, "
                         "SUM(CASE WHEN tipo_movimento = 0 THEN centesimi END) AS entrate, "
                         "SUM(CASE WHEN tipo_movimento = 1 THEN centesimi END) AS uscite "
                         "FROM %1 AS totali GROUP BY ID_conto").arg(QLatin1String(store::kRunningTotalsTable))
        : QStringLiteral("SELECT ID_conto, "
                         "SUM(CASE WHEN tipo_movimento = 0 THEN cents(importo) END) AS entrate, "
                         "SUM(CASE WHEN tipo_movimento = 1 THEN cents(importo) END) AS uscite "
                         "FROM contalibro GROUP BY ID_conto");
    store::Query q(db, QStringLiteral(
        "SELECT c.ID, c.nome, round2(c.saldo_iniziale) AS saldo_iniziale, "
        "       COALESCE(m.entrate, 0) AS entrate, COALESCE(m.uscite, 0) AS uscite "
        "FROM tab_conti c LEFT JOIN (%1) m ON m.ID_conto = c.ID "
        "ORDER BY c.nome COLLATE ITALIAN, c.ID").arg(movements));
    q.exec();
    QList<AccountBalance> out;
    while (q.next()) {
        AccountBalance r;
        r.id = q.integer(QStringLiteral("ID"));
        r.nome_conto = q.text(QStringLiteral("nome")).left(250);
        r.saldo_iniziale = q.money(QStringLiteral("saldo_iniziale"));
        r.entrate = store::Money::fromCents(q.integer(QStringLiteral("entrate")));
        r.uscite = store::Money::fromCents(q.integer(QStringLiteral("uscite")));
        r.saldo = r.saldo_iniziale + r.entrate - r.uscite;
        out.append(r);
    }
    return out;
}

store::Money totaleSaldi(const QList<AccountBalance>& rows)
{
    store::Money t;
    for (const AccountBalance& r : rows)
        t += r.saldo;
    return t;
}

} // namespace clb::journal