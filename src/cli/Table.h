#pragma once
#include <QByteArray>
#include <QList>
#include <QPair>
#include <QString>
#include <QVariant>
#include <optional>
#include <vector>
#include "core/reports/XlsxSheet.h"

namespace clb::cli {

// What every subcommand produces, whatever the output format: typed columns,
// rows, an optional leading line (the journal's carried-forward balance) and
// footer, and named figures that only the JSON form carries on their own.
enum class Kind { Text, Integer, Money, Date, Boolean };

struct Column {
    QString key;       // JSON name
    QString caption;   // header of the text formats
    Kind kind = Kind::Text;
};

struct Table {
    QString title;
    QList<Column> columns;
    std::vector<QVariantList> rows;         // values in column order; null prints empty
    std::optional<QVariantList> lead;       // printed before the rows (not in JSON)
    std::optional<QVariantList> footer;     // printed after the rows; "totali" in JSON
    QList<QPair<QString, QVariant>> meta;   // JSON only: named figures and bounds
    // The worksheet's columns, as indexes into `columns` (empty: all, in order),
    // so a sheet can show what the program's own list shows.
    QList<int> sheetColumns;
};

enum class Format { Tsv, Csv, Json, Xlsx, Pdf };

// Text forms. Amounts use a point as decimal separator, dates ISO text; with
// `italian` a decimal comma, dd/mm/yyyy dates and, for CSV, ';' between fields.
QByteArray toTsv(const Table& t, bool italian);
QByteArray toCsv(const Table& t, bool italian);
QByteArray toJson(const Table& t);

// The worksheet form: amounts as numbers with the currency format, dates as
// dates, yes/no as words, the footer as the bold last row.
reports::XlsxSheet toSheet(const Table& t, const QString& currencySymbol);

// An amount as an exact decimal text: "1234.50", "-0.30", four decimals only
// when the amount has them.
QString decimalText(const QVariant& money, QChar point = QLatin1Char('.'));

} // namespace clb::cli
