#pragma once
#include <QDate>
#include <QString>
#include "core/store/Money.h"
#include "core/store/Periods.h"

namespace clb::store {
class Database;
}
namespace clb::analysis {

// The register's seventeen periods are store::vatPeriodCaptions(): 0 "ANNUALE",
// 1..4 the fixed calendar quarters, 5..16 the months.
constexpr int kVatPeriodCount = 17;

// The VAT figures of one period. Each amount is rounded to two decimals
// before it is summed.
struct VatTotals {
    QDate first, last;        // the days of the period, both counted whole
    store::Money debito;      // VAT on receipts: owed
    store::Money credito;     // VAT on payments: to recover
    store::Money saldo;       // debito - credito; negative when credit exceeds debit
};

// Debit and credit VAT of every movement dated in the period, whatever its
// account or category, in one statement. Throws std::out_of_range for a
// period outside 0..16 or a year outside 1900..3000.
VatTotals CalcolaRegistroIva(store::Database& db, int year, int period);
// The days of a VAT period (0..16) of a year; throws std::out_of_range outside them.
store::PeriodBounds checkedVatPeriod(int year, int period);

// The printout's "periodo" text: "2026 - 1° TRIMESTRE".
QString vatPeriodText(int year, int period);

} // namespace clb::analysis
