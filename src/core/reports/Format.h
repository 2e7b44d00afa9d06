#pragma once
#include <QString>
#include <QVariant>

namespace clb::reports {

// A value as a report prints it with an element's display format:
// "%2.2m" currency with `currencySymbol` ("€ 1.234,50"), "%2.2n" grouped number
// ("1.234,50"), "%2.2f" plain number ("1234,50"), "%g" general number, "%d"
// integer; any other non-empty format is a date format in Qt's letters
// ("dd/MM/yyyy"; "dd/mm/yyyy" and "hh:nn" are read the old way, mm = month,
// nn = minutes). Without a format: dates as dd/MM/yyyy, numbers with a decimal comma.
QString formatValue(const QVariant& value, const QString& format, const QString& currencySymbol);

// Whether a value counts as zero for "zero not printed": 0, 0.0, a zero Money.
bool isZeroValue(const QVariant& value);
// Whether a check box shows its tick: true, a non-zero number, "1", "true", "-1", "S", "Sì".
bool isTrueValue(const QVariant& value);

} // namespace clb::reports
