#pragma once
#include <QByteArray>
#include <vector>
#include "core/bank/CsvReader.h"

namespace clb::bank {

// The first worksheet of an xlsx file as rows of text cells, for the CSV
// reader's guess and reading. Shared and inline strings are taken as text
// (a cell that looks like a formula stays text), numbers in the form of the
// file ("1234.5"), cells with a date format as "yyyy-mm-dd"; formulas are
// never evaluated, only their stored results read. Zip and XML within the
// bounds, any DTD refused.
class WorksheetReader {
public:
    explicit WorksheetReader(Limits limits = {}) : limits_(limits) {}
    // False with the Italian reason.
    bool read(const QByteArray& xlsx, std::vector<CsvReader::Record>& rows, QString* error) const;
    static bool looksLikeXlsx(const QByteArray& head);

private:
    Limits limits_;
};

} // namespace clb::bank
