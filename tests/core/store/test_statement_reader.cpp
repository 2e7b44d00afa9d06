#include <gtest/gtest.h>
#include "TestHome.h"
#include "core/store/Database.h"
#include "core/store/StatementReader.h"

using namespace clb::store;
using clb::test::OpenArchive;

TEST(StatementReader, ReadsBoundRowsAndTheirTypes)
{
    OpenArchive a;
    Database& db = a.db();
    db.exec("CREATE TABLE t (i INTEGER, r REAL, s TEXT, d TEXT)");
    db.exec("INSERT INTO t VALUES (?, ?, ?, ?)", {1, 2.5, QString::fromUtf8("città"), "2026-05-15 10:30:00"});
    db.exec("INSERT INTO t VALUES (?, ?, ?, ?)", {2, QVariant(), QVariant(), QVariant()});
    db.exec("INSERT INTO t VALUES (?, ?, ?, ?)", {3, -1.25, "x'; DROP TABLE t; --", "15/05/2026"});
    db.exec("INSERT INTO t VALUES (?, ?, ?, ?)", {4, 0.0, "", "2026-02-30 00:00:00"});

    struct Row {
        qint64 i;
        double r;
        QString s;
        bool sNull;
        QDate d;
    };
    std::vector<Row> rows;
    StatementReader q(db, "SELECT i, r, s, d FROM t WHERE i >= ? AND s IS NOT ? ORDER BY i", {qint64(1), "zzz"});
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
    EXPECT_EQ(rows[2].s, "x'; DROP TABLE t; --");   // a value, never SQL text
    EXPECT_FALSE(rows[2].d.isValid());               // not a stored date shape
    EXPECT_FALSE(rows[3].sNull);
    EXPECT_FALSE(rows[3].d.isValid());               // 30 February

    // Each bound type reaches the engine as itself, and is read back as itself.
    StatementReader types(db, "SELECT typeof(?1), typeof(?2), typeof(?3), typeof(?4), typeof(?5), ?1, ?2, ?3, ?4, ?5",
                          {qint64(7), 1.5, "t", QVariant(), QByteArray("\0b", 2)});
    ASSERT_TRUE(types.next());
    const QStringList names = {"integer", "real", "text", "null", "blob"};
    const StatementReader::Type kinds[] = {StatementReader::Integer, StatementReader::Real, StatementReader::Text,
                                           StatementReader::Null, StatementReader::Blob};
    for (int c = 0; c < 5; ++c) {
        EXPECT_EQ(types.text(c), names[c]);
        EXPECT_EQ(types.type(5 + c), kinds[c]) << c;
    }
    EXPECT_EQ(types.blob(9), QByteArray("\0b", 2));
    EXPECT_FALSE(types.next());

    // Run again from the start with other values.
    q.reset({qint64(3), "zzz"});
    std::vector<qint64> again;
    while (q.next())
        again.push_back(q.integer(0));
    EXPECT_EQ(again, (std::vector<qint64>{3, 4}));
}

TEST(StatementReader, EngineErrorsThrow)
{
    OpenArchive a;
    EXPECT_THROW(StatementReader(a.db(), "SELECT * FROM no_such_table"), DbError);
    EXPECT_THROW(StatementReader(a.db(), "SELECT ?", {1, 2}), DbError);   // more values than markers
    try {
        StatementReader(a.db(), "SELECT nope FROM contalibro");
        FAIL() << "no error";
    } catch (const DbError& e) {
        EXPECT_TRUE(e.message().contains("no such column: nope")) << e.message().toStdString();
    }
    Database closed;
    EXPECT_THROW(StatementReader(closed, "SELECT 1"), DbError);
}
