/*
 * Tests for StatementReader, which prepares a statement, binds a list of values to its markers and
 * steps through the result rows. Columns are read by index as integer, real, text, date or blob,
 * with type() and isNull() for inspection. reset() binds new values and runs the same statement
 * again from the first row. Any engine error, whether at prepare, bind or open, is thrown as
 * DbError when the reader is built.
 */
#include <gtest/gtest.h>
#include "TestHome.h"
#include "core/store/Database.h"
#include "core/store/StatementReader.h"

using namespace Qt::StringLiterals;

using namespace clb::store;
using clb::test::OpenArchive;

TEST(StatementReader, ReadsBoundRowsAndTheirTypes)
{
    OpenArchive a;
    Database& db = a.db();
    db.exec(u"CREATE TABLE t (i INTEGER, r REAL, s TEXT, d TEXT)"_s);
    // Accented text is bound as a value and must come back unchanged.
    db.exec(u"INSERT INTO t VALUES (?, ?, ?, ?)"_s, {1, 2.5, QString::fromUtf8("città"), u"2026-05-15 10:30:00"_s});
    // A row of NULLs, to check what each reader returns for a NULL.
    db.exec(u"INSERT INTO t VALUES (?, ?, ?, ?)"_s, {2, QVariant(), QVariant(), QVariant()});
    // Text that looks like SQL is stored as a plain value.
    db.exec(u"INSERT INTO t VALUES (?, ?, ?, ?)"_s, {3, -1.25, u"x'; DROP TABLE t; --"_s, u"15/05/2026"_s});
    // A date of the right shape but impossible (30 February).
    db.exec(u"INSERT INTO t VALUES (?, ?, ?, ?)"_s, {4, 0.0, u""_s, u"2026-02-30 00:00:00"_s});

    struct Row {
        qint64 i;
        double r;
        QString s;
        bool sNull;
        QDate d;
    };
    std::vector<Row> rows;
    // "s IS NOT 'zzz'" is true for NULL as well, unlike "<>". So the all-NULL row 2 is kept and
    // all four rows come back.
    StatementReader q(db, u"SELECT i, r, s, d FROM t WHERE i >= ? AND s IS NOT ? ORDER BY i"_s, {qint64(1), u"zzz"_s});
    while (q.next())
        rows.push_back({q.integer(0), q.real(1), q.text(2), q.isNull(2), q.date(3)});
    ASSERT_EQ(rows.size(), 4u);
    EXPECT_EQ(rows[0].r, 2.5);
    EXPECT_EQ(rows[0].s, QString::fromUtf8("città"));
    EXPECT_EQ(rows[0].d, QDate(2026, 5, 15));
    EXPECT_TRUE(rows[1].sNull);
    EXPECT_TRUE(rows[1].s.isEmpty());
    EXPECT_EQ(rows[1].r, 0.0);
    EXPECT_FALSE(rows[1].d.isValid());
    EXPECT_EQ(rows[2].s, u"x'; DROP TABLE t; --"_s);   // a value, never SQL text
    EXPECT_FALSE(rows[2].d.isValid());               // not a stored date shape
    EXPECT_FALSE(rows[3].sNull);
    EXPECT_FALSE(rows[3].d.isValid());               // 30 February

    // Each bound type reaches the engine as itself, and is read back as itself.
    StatementReader types(db, u"SELECT typeof(?1), typeof(?2), typeof(?3), typeof(?4), typeof(?5), ?1, ?2, ?3, ?4, ?5"_s,
                          {qint64(7), 1.5, u"t"_s, QVariant(), QByteArray("\0b", 2)});
    ASSERT_TRUE(types.next());
    const QStringList names = {u"integer"_s, u"real"_s, u"text"_s, u"null"_s, u"blob"_s};
    const StatementReader::Type kinds[] = {StatementReader::Integer, StatementReader::Real, StatementReader::Text,
                                           StatementReader::Null, StatementReader::Blob};
    for (int c = 0; c < 5; ++c) {
        EXPECT_EQ(types.text(c), names[c]);
        // type() on the value columns must agree with the names reported by typeof().
        EXPECT_EQ(types.type(5 + c), kinds[c]) << c;
    }
    EXPECT_EQ(types.blob(9), QByteArray("\0b", 2));
    // A single-row statement: a second next() is false.
    EXPECT_FALSE(types.next());

    // Run again from the start with other values.
    q.reset({qint64(3), u"zzz"_s});
    std::vector<qint64> again;
    while (q.next())
        again.push_back(q.integer(0));
    EXPECT_EQ(again, (std::vector<qint64>{3, 4}));
}

TEST(StatementReader, EngineErrorsThrow)
{
    OpenArchive a;
    // The error comes from the constructor, at prepare time, before any next().
    EXPECT_THROW(StatementReader(a.db(), u"SELECT * FROM no_such_table"_s), DbError);
    // Passing more values than the statement has markers is an error, not silently dropped.
    EXPECT_THROW(StatementReader(a.db(), u"SELECT ?"_s, {1, 2}), DbError);   // more values than markers
    try {
        StatementReader(a.db(), u"SELECT nope FROM contalibro"_s);
        FAIL() << "no error";
    } catch (const DbError& e) {
        EXPECT_TRUE(e.message().contains(u"no such column: nope"_s)) << e.message().toStdString();
    }
    // A default-built Database is not open, and a reader on it throws.
    Database closed;
    EXPECT_THROW(StatementReader(closed, u"SELECT 1"_s), DbError);
}
