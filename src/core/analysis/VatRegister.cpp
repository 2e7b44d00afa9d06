#include "core/analysis/VatRegister.h"
#include <stdexcept>
#include "core/store/Database.h"
#include "core/store/Dates.h"

namespace clb::analysis {

QStringList vatPeriodCaptions()
{
    return {QStringLiteral("ANNUALE"),
            QStringLiteral("1° TRIMESTRE"), QStringLiteral("2° TRIMESTRE"),
            QStringLiteral("3° TRIMESTRE"), QStringLiteral("4° TRIMESTRE"),
            QStringLiteral("GENNAIO"), QStringLiteral("FEBBRAIO"), QStringLiteral("MARZO"),
            QStringLiteral("APRILE"), QStringLiteral("MAGGIO"), QStringLiteral("GIUGNO"),
            QStringLiteral("LUGLIO"), QStringLiteral("AGOSTO"), QStringLiteral("SETTEMBRE"),
            QStringLiteral("OTTOBRE"), QStringLiteral("NOVEMBRE"), QStringLiteral("DICEMBRE")};
}

int vatPeriodOfMonth(int month) { return month + 4; }

namespace {

void periodDays(int year, int period, QDate* first, QDate* last)
{
    if (period < 0 || period >= kVatPeriodCount)
        throw std::out_of_range("VAT period outside 0..16");
    if (year < 1900 || year > 3000)
        throw std::out_of_range("VAT register year outside 1900..3000");
    int fromMonth = 1, toMonth = 12;
    if (period >= 1 && period <= 4) {
        fromMonth = (period - 1) * 3 + 1;
        toMonth = fromMonth + 2;
    } else if (period >= 5) {
        fromMonth = toMonth = period - 4;
    }
    *first = QDate(year, fromMonth, 1);
    const QDate lastMonth(year, toMonth, 1);
    *last = QDate(year, toMonth, lastMonth.daysInMonth());
}

} // namespace

VatTotals CalcolaRegistroIva(store::Database& db, int year, int period)
{
    VatTotals t;
    periodDays(year, period, &t.first, &t.last);
    // Summed as whole cents after the two-decimal rounding, so the totals stay
    // exact however many movements the period holds.
    store::Query q(db, QStringLiteral(
        "SELECT SUM(CASE WHEN tipo_movimento = 0 THEN CAST(round(round2(iva) * 100) AS INTEGER) END) AS tot_iva_entrata, "
        "       SUM(CASE WHEN tipo_movimento = 1 THEN CAST(round(round2(iva) * 100) AS INTEGER) END) AS tot_iva_uscita "
        "FROM contalibro WHERE tipo_movimento IN (0, 1) AND data_operazione BETWEEN ? AND ?"));
    q.bind(store::dates::startOfDay(t.first)).bind(store::dates::endOfDay(t.last)).exec();
    if (q.next()) {
        t.debito = store::Money::fromCents(q.integer(QStringLiteral("tot_iva_entrata")));
        t.credito = store::Money::fromCents(q.integer(QStringLiteral("tot_iva_uscita")));
    }
    t.saldo = t.debito - t.credito;
    return t;
}

QString vatPeriodText(int year, int period)
{
    const QStringList c = vatPeriodCaptions();
    return QString::number(year) + QStringLiteral(" - ") + (period >= 0 && period < c.size() ? c.at(period) : QString());
}

} // namespace clb::analysis
