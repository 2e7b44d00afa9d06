#pragma once
#include <QDate>
#include <QString>
#include <QVariantList>

// The WHERE fragments the list filters share (journal, due dates): fixed SQL
// text only, every value bound. Each call appends " AND <condition>".
//
//   store::SqlFilter f;
//   f.equals(QStringLiteral("s.ID_conto"), conto);
//   f.contains(QStringLiteral("s.operazione"), typed);   // the user's % and _ stay wildcards
//   query("SELECT ... WHERE 1 = 1" + f.sql, f.params);

namespace clb::store {

struct SqlFilter {
    QString sql;
    QVariantList params;

    void add(const QString& condition) { sql += QStringLiteral(" AND ") + condition; }
    void equals(const QString& column, const QVariant& value);
    // A category, or a main category with its subcategories.
    void category(const QString& column, qint64 id, bool withSubcategories);
    // The typed text anywhere in the column; nothing when it is blank.
    void contains(const QString& column, const QString& typed);
    // The whole day, so a value stored with a time of day still matches.
    void onDay(const QString& column, const QDate& day);
    void between(const QString& column, const QVariant& from, const QVariant& to);
};

// "YYYY-MM-DD HH:MM:SS" as the number YYYYMMDDhhmmss, which orders as the text
// does; false for any other shape. For sorting rows read as raw bytes.
bool numericDateKey(const unsigned char* s, int n, qint64* out);

// A text cut to its column width.
inline QString cutText(QString s, int width)
{
    if (s.size() > width)
        s.truncate(width);
    return s;
}

} // namespace clb::store
