/*
 * Turns a VAT period index and year into checked day bounds, sums one period's debit and credit
 * VAT in a single query, and builds the period caption. vatDocuments also goes through
 * checkedVatPeriod, so both registers accept and reject the same periods.
 */
#include "core/analysis/VatRegister.h"
#include <stdexcept>
#include "core/store/Database.h"
#include "core/store/Periods.h"

namespace clb::analysis {

store::PeriodBounds checkedVatPeriod(int year, int period)
{
    if (period < 0 || period >= kVatPeriodCount)
        throw std::out_of_range("VAT period outside 0..16");
    if (year < 1900 || year > 3000)
        throw std::out_of_range("VAT register year outside 1900..3000");
    return store::vatPeriodBounds(year, period);
}

VatTotals CalcolaRegistroIva(store::Database& db, int year, int period)
{
    const store::PeriodBounds b = checkedVatPeriod(year, period);
    VatTotals t;
    t.first = b.start;
    t.last = b.end;
    // Summed as whole cents after the two-decimal rounding, so the totals stay
    // exact however many movements the period holds.
    store::Query q(db, QStringLiteral(
        "SELECT SUM(CASE WHEN tipo_movimento = 0 THEN CAST(round(round2(iva) * 100) AS INTEGER) END) AS tot_iva_entrata, "
        "       SUM(CASE WHEN tipo_movimento = 1 THEN CAST(round(round2(iva) * 100) AS INTEGER) END) AS tot_iva_uscita "
        "FROM contalibro WHERE tipo_movimento IN (0, 1) AND data_operazione BETWEEN ? AND ?"));
    // Each CASE has no ELSE, so rows of the other kind give NULL and SUM skips them; one pass
    // yields both totals.
    q.bind(b.dbStart()).bind(b.dbEnd()).exec();
    if (q.next()) {
        t.debito = store::Money::fromCents(q.integer(QStringLiteral("tot_iva_entrata")));
        t.credito = store::Money::fromCents(q.integer(QStringLiteral("tot_iva_uscita")));
    }
    t.saldo = t.debito - t.credito;
    return t;
}

QString vatPeriodText(int year, int period)
{
    const QStringList c = store::vatPeriodCaptions();
    // A period outside the captions still gives text, for example "2026 - " for period 20, instead
    // of throwing.
    return QString::number(year) + QStringLiteral(" - ") + (period >= 0 && period < c.size() ? c.at(period) : QString());
}

} // namespace clb::analysis
