#pragma once
#include <QDate>
#include <QString>
#include <QVariantList>

struct sqlite3;
struct sqlite3_stmt;

// Reads the rows of one SELECT straight from the engine's statement. The
// driver's general path (Query) builds a value object for every column of
// every row; on a long list that costs more than all the rest of the work, so
// lists of thousands of rows read them here instead.
//
//   store::StatementReader r(db, QStringLiteral("SELECT ID, nome, data FROM t WHERE x = ?"), {x});
//   while (r.next()) {
//       const qint64 id = r.integer(0);
//       const QString nome = r.text(1);     // NULL gives an empty text
//       const QDate d = r.date(2);          // NULL or unreadable gives an invalid date
//   }
//
// Values are bound parameters only (positional '?', in order; a QByteArray is
// bound as a blob); an engine error
// throws DbError with the engine's message. Columns are numbered from 0.

namespace clb::store {

class Database;

class StatementReader {
public:
    StatementReader(Database& db, const QString& sql, const QVariantList& params = {});
    ~StatementReader();
    StatementReader(const StatementReader&) = delete;
    StatementReader& operator=(const StatementReader&) = delete;

    // Steps to the next row; false after the last one.
    bool next();
    // Runs the statement again from its first row with other values.
    void reset(const QVariantList& params);

    // The engine's storage class of a value.
    enum Type { Integer = 1, Real, Text, Blob, Null };
    Type type(int c) const;

    bool isNull(int c) const;
    qint64 integer(int c) const;        // NULL gives 0
    double real(int c) const;           // NULL gives 0
    QString text(int c) const;          // NULL gives a null QString
    QByteArray blob(int c) const;
    // The size in bytes of a text or blob (a number is made a text first).
    int bytes(int c) const;
    // The column's UTF-8 bytes without a copy, valid until the next step;
    // NULL gives nullptr and 0.
    const unsigned char* utf8(int c, int* n) const;
    // The date part of a stored date; quick for the archive's own ISO form.
    QDate date(int c) const;

private:
    void bind(const QVariantList& params);
    [[noreturn]] void fail() const;
    sqlite3* db_ = nullptr;
    Database* owner_ = nullptr;
    sqlite3_stmt* st_ = nullptr;
    QString sql_;
};

} // namespace clb::store
