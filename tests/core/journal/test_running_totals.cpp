#include <gtest/gtest.h>
#include <QCryptographicHash>
#include <QFile>
#include "JournalFixture.h"
#include "core/journal/AccountSummary.h"
#include "core/journal/JournalQuery.h"
#include "core/journal/Transfer.h"
#include "core/store/Database.h"
#include "core/store/TDM.h"
#include "core/store/Upgrade.h"

using namespace Qt::StringLiterals;

using namespace clb;
using clb::test::at;
using clb::test::JournalArchive;

namespace {

const char* const kTriggers[] = {"contalibro_totali_ins", "contalibro_totali_del", "contalibro_totali_upd"};

// The home balances as text, one account a line.
QString balances(store::Database& db)
{
    QString out;
    for (const journal::AccountBalance& b : journal::RiepilogoConti(db))
        out += QStringLiteral("%1 %2 %3 %4\n").arg(b.id).arg(QString::number(b.entrate.units()), QString::number(b.uscite.units()), QString::number(b.saldo.units()));
    return out;
}

struct Figures {
    QString balances;
    QStringList carried;   // one per case
};

struct CarriedCase {
    QDate today;
    store::JournalPeriod period;
    QDate dal;             // custom period only
    journal::JournalFilter filter;
};

Figures figures(store::Database& db, const std::vector<CarriedCase>& cases)
{
    Figures f;
    f.balances = balances(db);
    for (const CarriedCase& c : cases) {
        store::FixedClock clock(QDateTime(c.today, QTime(12, 0)));
        journal::JournalFilter filter = c.filter;
        filter.period = c.period;
        filter.dal = c.dal;
        filter.al = c.dal.isValid() ? c.dal.addDays(3) : QDate();
        f.carried << QString::number(journal::CalcolaMov(db, clock, filter).carried.units());
    }
    return f;
}

// The same figures added up from the movements alone: the totals' triggers
// are dropped for the while and put back by the rollback.
Figures directFigures(store::Database& db, const std::vector<CarriedCase>& cases)
{
    store::Transaction tx(db);
    db.exec(QStringLiteral("DROP TRIGGER %1").arg(QLatin1String(kTriggers[0])));
    EXPECT_FALSE(store::hasRunningTotals(db));
    return figures(db, cases);
}

// The totals as kept, without the sums that came back to zero.
QStringList totalsRows(store::Database& db)
{
    QStringList out;
    store::Query q(db, QStringLiteral("SELECT ID_conto, mese, tipo_movimento, centesimi FROM contalibro_totali"
                                      " WHERE centesimi <> 0 ORDER BY 1, 2, 3"));
    q.exec();
    while (q.next())
        out << QStringLiteral("%1|%2|%3|%4").arg(q.value(0).toString(), q.value(1).toString(), q.value(2).toString(),
                                                 q.value(3).toString());
    return out;
}

QByteArray fileHash(const QString& path)
{
    QFile f(path);
    f.open(QIODevice::ReadOnly);
    return QCryptographicHash::hash(f.readAll(), QCryptographicHash::Sha256);
}

} // namespace

// The home balances and the journal's carried-forward balance come from the
// running totals where they can; they must be the figures the movements give,
// to the cent, after inserts, edits, deletes and transfers, with dates stored
// in odd shapes, on both sides of the middle of a month and for every filter
// the totals answer (and one they do not).
TEST(RunningTotals, SameFiguresAsTheMovementsThroughEditsAndOddDates)
{
    JournalArchive a;
    store::Database& db = a.db();
    const qint64 c3 = a.account(u"Carta"_s, 10.5);
    const qint64 c4 = a.account(u"Deposito"_s, 0);
    const qint64 cat = a.category(u"Varie"_s);
    std::vector<qint64> ids;
    {
        store::Transaction tx(db);
        const double amounts[] = {0.005, 1.115, 12.345, 100, 2.675, 0.125, 99999.995, 3.3, 7.01, 0.015};
        const int days[] = {1, 15, 16, 17, 28, 31};
        for (int i = 0; i < 300; ++i) {
            const QDate month(2025, 1 + (i * 7) % 12, 1);
            const int day = std::min(days[i % 6], month.daysInMonth());
            JournalArchive::Mov m;
            m.conto = (i % 5 == 4) ? c3 : 1 + i % 2;
            m.tipo = (i / 3) % 2;
            m.data = QDateTime(QDate(month.year() + (i % 3 == 0 ? 1 : 0), month.month(), day),
                               i % 4 == 0 ? QTime(23, 59, 59) : QTime(0, 0, 0));
            m.importo = amounts[i % 10] * (i % 7 == 0 ? -1 : 1);
            m.categoria = i % 2 ? cat : 0;
            ids.push_back(a.movement(m));
        }
        a.transfer(1, c4, at(2025, 12, 31, 23, 59, 59), 250.255, QVariant());
        const auto gone = a.transfer(c3, 2, at(2026, 1, 16, 0, 0, 0), 40, u"giro"_s);
        // Dates as an older program or a hand edit may have left them, an
        // account that is gone, none, and a type the sums do not count.
        const char* odd[][3] = {
            {"1", "20251205", "5.555"},           // digits only: stored as a number
            {"2", nullptr, "7"},
            {"1", "2025-12-31 23:59:59.5", "1.005"},
            {"2", "2026-01", "2.5"},
            {"1", "2025-12", "0.3"},
            {"2", "abc", "8"},
            {"1", "", "9.99"},
            {"99", "2025-06-01 10:00:00", "1000"},
        };
        for (const auto& o : odd)
            db.exec(u"INSERT INTO contalibro (ID_conto, tipo_movimento, data_operazione, importo) VALUES (?, 0, ?, ?)"_s,
                    {QString::fromLatin1(o[0]), o[1] ? QVariant(QString::fromLatin1(o[1])) : QVariant(),
                     QString::fromLatin1(o[2])});
        db.exec(u"INSERT INTO contalibro (ID_conto, tipo_movimento, data_operazione, importo) VALUES (1, 0, x'00ff', 4)"_s);
        db.exec(u"INSERT INTO contalibro (ID_conto, tipo_movimento, data_operazione, importo) VALUES (NULL, 1, '2025-03-03', 6)"_s);
        db.exec(u"INSERT INTO contalibro (ID_conto, tipo_movimento, data_operazione, importo) VALUES (1, 2, '2025-03-03', 6)"_s);
        db.exec(u"INSERT INTO contalibro (ID_conto, tipo_movimento, data_operazione, importo) VALUES (2, 1, '2025-04-04', NULL)"_s);
        tx.commit();
        // Edits: amount, date across months, account, type, several at once,
        // a column the sums do not read; deletes, of a transfer too.
        db.exec(u"UPDATE contalibro SET importo = importo * 3 + 0.005 WHERE ID % 11 = 0"_s);
        db.exec(u"UPDATE contalibro SET data_operazione = '2026-01-15 12:00:00' WHERE ID % 13 = 0"_s);
        db.exec(u"UPDATE contalibro SET ID_conto = ? WHERE ID % 17 = 0"_s, {c4});
        db.exec(u"UPDATE contalibro SET tipo_movimento = 1 - tipo_movimento WHERE ID % 19 = 0"_s);
        db.exec(u"UPDATE contalibro SET ID_conto = 2, tipo_movimento = 0, data_operazione = NULL, importo = 1.115 WHERE ID = ?"_s,
                {ids[5]});
        db.exec(u"UPDATE contalibro SET operazione = 'modificato' WHERE ID % 2 = 0"_s);
        db.exec(u"DELETE FROM contalibro WHERE ID % 23 = 0"_s);
        journal::Transfer::remove(db, gone.first);
        db.exec(u"DELETE FROM tab_conti WHERE ID = ?"_s, {c3});   // its movements stay, left out of every sum
    }
    ASSERT_TRUE(store::hasRunningTotals(db));

    std::vector<CarriedCase> cases;
    journal::JournalFilter none, receipts, payments, cash, depositPayments, goneAccount, category, text;
    receipts.tipo = journal::TipoFiltro::Entrate;
    payments.tipo = journal::TipoFiltro::Uscite;
    cash.conto = 1;
    depositPayments.conto = c4;
    depositPayments.tipo = journal::TipoFiltro::Uscite;
    goneAccount.conto = c3;
    category.categoria = cat;
    text.operazione = u"modif"_s;
    const journal::JournalFilter filters[] = {none, receipts, payments, cash, depositPayments, goneAccount, category, text};
    const QDate todays[] = {QDate(2025, 12, 1), QDate(2026, 1, 1), QDate(2026, 1, 17), QDate(2026, 3, 16),
                            QDate(2026, 3, 15), QDate(2025, 11, 30), QDate(2030, 1, 1)};
    const store::JournalPeriod periods[] = {store::JournalPeriod::MeseCorrente, store::JournalPeriod::MeseScorso,
                                            store::JournalPeriod::Oggi, store::JournalPeriod::SettimanaCorrente,
                                            store::JournalPeriod::Ultimi30Giorni, store::JournalPeriod::AnnoCorrente,
                                            store::JournalPeriod::Tutto};
    for (const journal::JournalFilter& f : filters) {
        for (const QDate& today : todays)
            for (store::JournalPeriod p : periods)
                cases.push_back({today, p, QDate(), f});
        for (const QDate& dal : {QDate(2025, 12, 1), QDate(2025, 12, 16), QDate(2025, 12, 17), QDate(2026, 1, 1),
                                 QDate(2026, 1, 2), QDate(2026, 1, 17), QDate(2025, 1, 1), QDate(2025, 9, 30)})
            cases.push_back({QDate(2026, 3, 1), store::JournalPeriod::Personalizzato, dal, f});
    }

    const Figures kept = figures(db, cases);
    const Figures direct = directFigures(db, cases);
    EXPECT_EQ(kept.balances, direct.balances);
    ASSERT_EQ(kept.carried.size(), direct.carried.size());
    for (qsizetype i = 0; i < kept.carried.size(); ++i)
        EXPECT_EQ(kept.carried[i], direct.carried[i])
            << "case " << i << ": " << qPrintable(cases[size_t(i)].today.toString(Qt::ISODate)) << " period "
            << int(cases[size_t(i)].period) << " from " << qPrintable(cases[size_t(i)].dal.toString(Qt::ISODate));
    EXPECT_GT(QSet<QString>(direct.carried.begin(), direct.carried.end()).size(), 40);

    // What the triggers kept is what a fresh build from the movements gives.
    const QStringList maintained = totalsRows(db);
    db.exec(QStringLiteral("DROP TRIGGER %1").arg(QLatin1String(kTriggers[1])));
    store::upgradeArchive(db, u"prova"_s);
    ASSERT_TRUE(store::hasRunningTotals(db));
    EXPECT_EQ(totalsRows(db), maintained);
    EXPECT_GT(maintained.size(), 30);
}

// An archive written before the totals existed: read without writing, the
// figures come from the movements and the file stays as it was; opened for
// work, the totals are built once and give the same figures.
TEST(RunningTotals, OlderArchiveReadOnlyThenBuiltOnOpening)
{
    QString expected, path;
    test::TestHome home;
    {
        path = home.newArchive();
        store::TDM dm(home.paths());
        dm.ConnectionDB(path);
        store::Database& db = dm.ConnessioneDB();
        for (const char* t : kTriggers)
            db.exec(QStringLiteral("DROP TRIGGER %1").arg(QLatin1String(t)));
        db.exec(QStringLiteral("DROP TABLE %1").arg(QLatin1String(store::kRunningTotalsTable)));
        for (int i = 0; i < 50; ++i)
            db.exec(u"INSERT INTO contalibro (ID_conto, tipo_movimento, data_operazione, importo) VALUES (?, ?, ?, ?)"_s,
                    {1 + i % 2, i % 3 == 0 ? 1 : 0, QString(u"2026-0%1-10 10:00:00"_s).arg(1 + i % 5), 10.005 * i});
        expected = balances(db);
    }
    EXPECT_TRUE(expected.contains(u"1 "_s));
    const QByteArray before = fileHash(path);
    {
        store::Database ro;
        ro.open(path, store::Database::Access::ReadOnly);
        EXPECT_FALSE(store::hasRunningTotals(ro));
        EXPECT_EQ(balances(ro), expected);
    }
    EXPECT_EQ(fileHash(path), before);
    store::TDM dm(home.paths());
    dm.ConnectionDB(path);
    EXPECT_TRUE(store::hasRunningTotals(dm.ConnessioneDB()));
    EXPECT_EQ(balances(dm.ConnessioneDB()), expected);
}

// Totals past 64-bit cents cannot stay exact: the figures are then added up
// from the movements, which report the amount as too large, and the archive
// still opens when the totals cannot be built.
TEST(RunningTotals, TotalsPastSixtyFourBitsFallBackToTheMovements)
{
    JournalArchive a;
    store::Database& db = a.db();
    for (int i = 0; i < 2; ++i)
        db.exec(u"INSERT INTO contalibro (ID_conto, tipo_movimento, data_operazione, importo) VALUES (1, 0, ?, 5e16)"_s,
                {QString(u"2026-01-0%1 10:00:00"_s).arg(i + 1)});
    EXPECT_FALSE(store::hasRunningTotals(db));
    EXPECT_THROW(journal::RiepilogoConti(db), store::DbError);

    db.exec(QStringLiteral("DROP TRIGGER %1").arg(QLatin1String(kTriggers[2])));
    EXPECT_NO_THROW(store::upgradeArchive(db, u"prova"_s));
    EXPECT_FALSE(store::hasRunningTotals(db));
    EXPECT_EQ(db.scalar(u"SELECT COUNT(*) FROM sqlite_master WHERE name LIKE 'contalibro_totali%'"_s).toInt(), 0);
    EXPECT_THROW(journal::RiepilogoConti(db), store::DbError);
}
