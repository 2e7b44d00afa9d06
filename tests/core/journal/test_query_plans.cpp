#include <gtest/gtest.h>
#include <optional>
#include <sqlite3.h>
#include "TestHome.h"
#include "core/journal/AccountSummary.h"
#include "core/journal/JournalQuery.h"
#include "core/store/Database.h"

using namespace Qt::StringLiterals;

using namespace clb;
using clb::test::OpenArchive;

namespace {

// Every statement a piece of work runs on the connection, with its values.
class StatementLog {
public:
    explicit StatementLog(store::Database& db) : db_(db.handle())
    {
        sqlite3_trace_v2(db_, SQLITE_TRACE_STMT, &StatementLog::onStatement, this);
    }
    ~StatementLog() { sqlite3_trace_v2(db_, 0, nullptr, nullptr); }
    QStringList take() { return std::exchange(sql_, {}); }

private:
    static int onStatement(unsigned, void* self, void* stmt, void*)
    {
        if (char* sql = sqlite3_expanded_sql(static_cast<sqlite3_stmt*>(stmt))) {
            static_cast<StatementLog*>(self)->sql_ << QString::fromUtf8(sql);
            sqlite3_free(sql);
        }
        return 0;
    }
    sqlite3* db_;
    QStringList sql_;
};

QStringList plan(store::Database& db, const QString& sql)
{
    QStringList out;
    store::Query q(db, QStringLiteral("EXPLAIN QUERY PLAN ") + sql);
    q.exec();
    while (q.next())
        out << q.value(3).toString();
    return out;
}

} // namespace

// Pages that show few rows must not pay for all rows: on an archive with
// enough movements for the planner to care, no statement behind the journal's
// current month (with and without an account) or the home balances walks the
// movements table; a sum walks an index holding every column it reads, or
// the running totals.
TEST(QueryPlans, FewRowsAndBalancesNeverWalkTheMovementsTable)
{
    OpenArchive a;
    store::Database& db = a.db();
    {
        store::Transaction tx(db);
        for (int i = 0; i < 3000; ++i)
            db.exec(u"INSERT INTO contalibro (ID_conto, ID_categoria, ID_controparte, tipo_movimento, data_operazione, "
                    "operazione, importo) VALUES (?, 0, 0, ?, ?, 'x', ?)"_s,
                    {1 + i % 2, i % 2, QString(QDate(2024, 1, 1).addDays(i % 800).toString(u"yyyy-MM-dd"_s) + u" 10:00:00"_s),
                     1.25 * i});
        tx.commit();
    }

    struct Case { const char* what; std::function<void()> run; };
    const Case cases[] = {
        {"journal, current month", [&] { journal::CalcolaMov(a.db(), a.dm->clock(), journal::JournalFilter{}); }},
        {"journal, current month, one account", [&] {
             journal::JournalFilter f;
             f.conto = 1;
             journal::CalcolaMov(a.db(), a.dm->clock(), f);
         }},
        {"journal, last month, receipts", [&] {
             journal::JournalFilter f;
             f.period = store::JournalPeriod::MeseScorso;
             f.tipo = journal::TipoFiltro::Entrate;
             journal::CalcolaMov(a.db(), a.dm->clock(), f);
         }},
        {"home balances", [&] { journal::RiepilogoConti(db); }},
    };
    for (const Case& c : cases) {
        StatementLog log(db);
        c.run();
        const QStringList statements = log.take();
        bool summed = false;
        for (const QString& sql : statements) {
            if (!sql.contains(u"contalibro"_s))
                continue;
            const QStringList steps = plan(db, sql);
            for (const QString& step : steps) {
                // The running totals: a few rows per account and month.
                if (step.contains(u"totali"_s)) {
                    summed = summed || sql.contains(u"SUM("_s);
                    continue;
                }
                if (!step.contains(u"contalibro"_s))
                    continue;
                EXPECT_TRUE(step.startsWith(u"SEARCH"_s) || step.contains(u"COVERING INDEX"_s))
                    << c.what << ": " << qPrintable(step) << "\n" << qPrintable(sql);
                if (sql.contains(u"SUM("_s)) {
                    summed = true;
                    EXPECT_TRUE(step.contains(u"COVERING INDEX"_s)) << c.what << ": " << qPrintable(step);
                }
            }
        }
        EXPECT_TRUE(summed) << c.what << ": no sum over the movements seen";
    }
}

// An account's list is read through its index while the account holds few
// rows of the table in the period, and in table order (no index searched,
// every row passed over once) when it holds many: fetching a fifth of a large
// table row by row through the index is slower than the whole list.
TEST(QueryPlans, AnAccountWithManyRowsIsReadInTableOrder)
{
    OpenArchive a;
    store::Database& db = a.db();
    {
        store::Transaction tx(db);
        for (int i = 0; i < 3000; ++i)
            db.exec(u"INSERT INTO contalibro (ID_conto, ID_categoria, ID_controparte, tipo_movimento, data_operazione, "
                    "operazione, importo) VALUES (?, 0, 0, ?, ?, 'x', ?)"_s,
                    {i % 100 == 0 ? 3 : 1 + i % 2, i % 2,
                     QString(QDate(2024, 1, 1).addDays(i % 800).toString(u"yyyy-MM-dd"_s) + u" 10:00:00"_s), 1.25 * i});
        tx.commit();
    }
    db.exec(u"INSERT INTO tab_conti (tipo, nome, saldo_iniziale) VALUES (0, 'Terzo', 0)"_s);
    ASSERT_EQ(db.scalar(u"SELECT MAX(ID) FROM tab_conti"_s).toLongLong(), 3);

    using journal::ReadPlan;
    struct Case { const char* what; std::optional<qint64> conto; store::JournalPeriod period; ReadPlan want; };
    const Case cases[] = {
        {"half the rows, Tutto", 1, store::JournalPeriod::Tutto, ReadPlan::TableOrder},
        {"half the rows, a year of them", 2, store::JournalPeriod::Personalizzato, ReadPlan::TableOrder},
        {"half the rows, none in the current month", 1, store::JournalPeriod::MeseCorrente, ReadPlan::AccountIndex},
        {"one row in a hundred, Tutto", 3, store::JournalPeriod::Tutto, ReadPlan::AccountIndex},
        {"no account", std::nullopt, store::JournalPeriod::Tutto, ReadPlan::AccountIndex},
    };
    for (const Case& c : cases) {
        journal::JournalFilter f;
        f.conto = c.conto;
        f.period = c.period;
        f.dal = QDate(2024, 3, 1);
        f.al = QDate(2025, 2, 28);
        EXPECT_EQ(journal::chooseReadPlan(db, a.dm->clock(), f), c.want) << c.what;
        if (!c.conto)
            continue;
        // The plan the list's own statement runs with.
        StatementLog log(db);
        const journal::JournalResult r = journal::CalcolaMov(db, a.dm->clock(), f);
        QStringList listSteps;
        for (const QString& sql : log.take())
            if (sql.contains(u"contalibro.operazione"_s))
                for (const QString& step : plan(db, sql))
                    if (step.contains(u"contalibro"_s))
                        listSteps << step;
        ASSERT_EQ(listSteps.size(), 1) << c.what << ": " << qPrintable(listSteps.join(u" | "_s));
        if (c.want == ReadPlan::TableOrder)
            EXPECT_EQ(listSteps.first(), u"SCAN contalibro"_s) << c.what;
        else
            EXPECT_TRUE(listSteps.first().startsWith(u"SEARCH contalibro USING INDEX"_s)) << c.what << ": "
                                                                                       << qPrintable(listSteps.first());
        EXPECT_EQ(r.rows.size(), size_t(db.scalar(u"SELECT COUNT(*) FROM contalibro WHERE ID_conto = ?"
                                                  " AND (? OR data_operazione BETWEEN ? AND ?)"_s,
                                                  {*c.conto, r.bounds.all(), r.bounds.dbStart(), r.bounds.dbEnd()})
                                            .toLongLong()))
            << c.what;
    }
}
