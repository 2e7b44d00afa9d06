/*
 * Wraps one prepared statement of the engine, taken from the Qt connection of a Database. The
 * constructor fetches the raw connection handle, prepares the SQL and binds the values. next steps
 * through the rows, the column readers convert values from the current row, and reset runs the
 * statement again with new values. Every engine failure goes through fail, which reports the error
 * code to the owning Database and throws. The destructor finalizes the statement, or the
 * constructor does so itself if binding throws.
 */
#include "core/store/StatementReader.h"
#include <QSqlDriver>
#include <sqlite3.h>
#include "core/store/Database.h"
#include "core/store/Dates.h"

namespace clb::store {

StatementReader::StatementReader(Database& db, const QString& sql, const QVariantList& params)
    : owner_(&db), sql_(sql)
{
    const QVariant h = db.qt().driver() ? db.qt().driver()->handle() : QVariant();
    // The driver handle must be the engine's connection pointer and must not be null; otherwise no
    // archive counts as open.
    if (!h.isValid() || qstrcmp(h.typeName(), "sqlite3*") != 0 || !*static_cast<sqlite3* const*>(h.constData()))
        throw DbError(QStringLiteral("Nessun archivio aperto."));
    db_ = *static_cast<sqlite3* const*>(h.constData());
    const QByteArray text = sql.toUtf8();
    if (sqlite3_prepare_v2(db_, text.constData(), int(text.size()), &st_, nullptr) != SQLITE_OK)
        fail();
    try {
        bind(params);
    } catch (...) {
        // The destructor does not run for a throwing constructor: finalize here.
        sqlite3_finalize(st_);
        st_ = nullptr;
        throw;
    }
}

void StatementReader::bind(const QVariantList& params)
{
    int i = 1;
    for (const QVariant& v : params) {
        int rc = SQLITE_OK;
        if (v.isNull()) {
            rc = sqlite3_bind_null(st_, i);
        } else if (v.typeId() == QMetaType::QString) {
            const QString t = v.toString();
            // The byte length is twice the count of UTF-16 units. SQLITE_TRANSIENT makes the
            // engine take its own copy, since t and b end with the branch.
            rc = sqlite3_bind_text16(st_, i, t.utf16(), int(t.size() * 2), SQLITE_TRANSIENT);
        } else if (v.typeId() == QMetaType::QByteArray) {
            const QByteArray b = v.toByteArray();
            rc = sqlite3_bind_blob(st_, i, b.constData(), int(b.size()), SQLITE_TRANSIENT);
        } else if (v.typeId() == QMetaType::Double || v.typeId() == QMetaType::Float) {
            rc = sqlite3_bind_double(st_, i, v.toDouble());
        } else {
            // Any remaining type is bound as a 64-bit integer through toLongLong.
            rc = sqlite3_bind_int64(st_, i, v.toLongLong());
        }
        if (rc != SQLITE_OK)
            fail();
        ++i;
    }
}

void StatementReader::reset(const QVariantList& params)
{
    // Bindings are cleared before the new values are bound, so a shorter parameter list leaves no
    // values from the previous run behind.
    sqlite3_reset(st_);
    sqlite3_clear_bindings(st_);
    bind(params);
}

StatementReader::~StatementReader()
{
    sqlite3_finalize(st_);
}

bool StatementReader::next()
{
    const int rc = sqlite3_step(st_);
    if (rc == SQLITE_ROW)
        return true;
    if (rc != SQLITE_DONE)
        fail();
    return false;
}

bool StatementReader::isNull(int c) const { return sqlite3_column_type(st_, c) == SQLITE_NULL; }
StatementReader::Type StatementReader::type(int c) const
{
    return Type(sqlite3_column_type(st_, c));
}

QByteArray StatementReader::blob(int c) const
{
    const void* p = sqlite3_column_blob(st_, c);
    return p ? QByteArray(static_cast<const char*>(p), sqlite3_column_bytes(st_, c)) : QByteArray();
}

qint64 StatementReader::integer(int c) const { return sqlite3_column_int64(st_, c); }
double StatementReader::real(int c) const { return sqlite3_column_double(st_, c); }

QString StatementReader::text(int c) const
{
    const void* p = sqlite3_column_text16(st_, c);
    if (!p)
        return {};
    // bytes16 counts bytes, so it is halved to get UTF-16 units.
    return QString(static_cast<const QChar*>(p), sqlite3_column_bytes16(st_, c) / 2);
}

int StatementReader::bytes(int c) const
{
    return sqlite3_column_bytes(st_, c);
}

const unsigned char* StatementReader::utf8(int c, int* n) const
{
    const unsigned char* p = sqlite3_column_text(st_, c);
    *n = p ? sqlite3_column_bytes(st_, c) : 0;   // NULL has no bytes: one call less
    return p;
}

QDate StatementReader::date(int c) const
{
    if (isNull(c))
        return {};
    int n = 0;
    const unsigned char* p = utf8(c, &n);
    // The fast path needs digits at positions 0-3, 5-6 and 8-9 with dashes between them. Any other
    // form, or an impossible day such as month 13, falls back to parsing the text.
    if (p && n >= 10 && p[4] == '-' && p[7] == '-') {
        auto num = [&](int from, int len) {
            int r = 0;
            for (int i = from; i < from + len; ++i) {
                if (p[i] < '0' || p[i] > '9')
                    return -1;
                r = r * 10 + (p[i] - '0');
            }
            return r;
        };
        const int y = num(0, 4), m = num(5, 2), d = num(8, 2);
        if (y >= 0 && m >= 0 && d >= 0 && QDate::isValid(y, m, d))
            return QDate(y, m, d);
    }
    return dates::fromDb(text(c)).date();
}

void StatementReader::fail() const
{
    owner_->noteEngineError(sqlite3_errcode(db_));
    QString message = QString::fromUtf8(sqlite3_errmsg(db_));
#ifndef NDEBUG
    message += QStringLiteral("\nSQL: ") + sql_;
#endif
    throw DbError(message);
}

} // namespace clb::store
