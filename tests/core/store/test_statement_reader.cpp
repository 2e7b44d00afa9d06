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

    // Each bound type reaches the engine as itself.
    StatementReader types(db, "SELECT typeof(?), typeof(?), typeof(?), typeof(?)", {qint64(7), 1.5, "t", QVariant()});
    ASSERT_TRUE(types.next());
    EXPECT_EQ(types.text(0), "integer");
    EXPECT_EQ(types.text(1), "real");
    EXPECT_EQ(types.text(2), "text");
    EXPECT_EQ(types.text(3), "null");
    EXPECT_FALSE(types.next());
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
