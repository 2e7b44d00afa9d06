#pragma once
#include <QByteArray>
#include <QStringList>
#include <vector>
#include "core/bank/CsvProfile.h"
#include "core/bank/Statement.h"

namespace clb::bank {

// Banks' home-banking CSV exports: quoted fields (newlines inside too), any
// of ; , tab | as separator, UTF-8 with or without BOM or Windows-1252.
class CsvReader {
public:
    explicit CsvReader(Limits limits = {}) : limits_(limits) {}

    // The profile that fits the file best; `forma` is set so a saved profile
    // of the same shape can be proposed instead. Not usable() when no date or
    // amount column could be told.
    CsvProfile guess(const QByteArray& bytes) const;
    // The lines under that profile, or the first problem with its line and column.
    Reading read(const QByteArray& bytes, const CsvProfile& profile) const;

    struct Record {
        int line = 0;          // the file line (or sheet row) it starts on
        QStringList cells;
    };
    // The same on rows already split into cells (a worksheet's): the
    // profile's separator and encoding play no part.
    CsvProfile guessRows(const std::vector<Record>& rows) const;
    Reading readRows(const std::vector<Record>& rows, const CsvProfile& profile) const;
    // The records of the text; false with the reason when a record passes
    // the bounds or a quote is left open.
    bool split(const QString& text, QChar separator, std::vector<Record>& out, QString* error, int maxRecords = -1) const;

private:
    Limits limits_;
};

// A date as written under that order ("05/03/2026", "5-3-26", "20260305"); a
// day outside the calendar gives an invalid date, never a wrapped one.
QDate parseCsvDate(const QString& text, CsvProfile::DateOrder order);
// An amount as written ("-1.234,50", "1234.50-", "(12,00)", "€ 3,00");
// nullopt when it is not one; `tooLarge` tells when it is beyond what the
// program holds.
std::optional<store::Money> parseCsvAmount(const QString& text, bool decimalComma, bool* tooLarge = nullptr);

} // namespace clb::bank
