/*
 * Appends AND-joined WHERE conditions to sql and appends their values to params in the same order,
 * so each '?' lines up with its bound value. numericDateKey turns fixed-shape date text into a
 * number that sorts the same way.
 */
#include "core/store/SqlFilter.h"
#include "core/store/Dates.h"

namespace clb::store {

void SqlFilter::equals(const QString& column, const QVariant& value)
{
    add(column + QStringLiteral(" = ?"));
    params << value;
}

void SqlFilter::category(const QString& column, qint64 id, bool withSubcategories)
{
    if (!withSubcategories) {
        equals(column, id);
        return;
    }
    // The id is bound twice: once to find the children through id_principale and once for the
    // category itself.
    add(column + QStringLiteral(" IN (SELECT ID FROM tab_cat_movimenti WHERE id_principale = ? OR ID = ?)"));
    params << id << id;
}

void SqlFilter::contains(const QString& column, const QString& typed)
{
    if (typed.trimmed().isEmpty())
        return;
    add(column + QStringLiteral(" LIKE ?"));
    params << QString(QLatin1Char('%') + typed + QLatin1Char('%'));
}

void SqlFilter::onDay(const QString& column, const QDate& day)
{
    if (day.isValid())
        between(column, dates::startOfDay(day), dates::endOfDay(day));
}

void SqlFilter::between(const QString& column, const QVariant& from, const QVariant& to)
{
    add(column + QStringLiteral(" BETWEEN ? AND ?"));
    params << from << to;
}

bool numericDateKey(const unsigned char* s, int n, qint64* out)
{
    if (!s || n != 19)
        return false;
    static constexpr char shape[] = "0000-00-00 00:00:00";
    qint64 k = 0;
    for (int i = 0; i < 19; ++i) {
        const unsigned char c = s[i];
        if (shape[i] == '0') {
            if (c < '0' || c > '9')
                return false;
            // Each digit position multiplies the running key by ten, so the 14 digits form
            // YYYYMMDDhhmmss. The separators only have to match the shape.
            k = k * 10 + (c - '0');
        } else if (c != static_cast<unsigned char>(shape[i])) {
            return false;
        }
    }
    *out = k;
    return true;
}

} // namespace clb::store
