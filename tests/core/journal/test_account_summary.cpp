/*
 * Tests RiepilogoConti, which lists each account with opening balance, receipts, payments and
 * resulting balance, and totaleSaldi, which adds the balances. Each case opens a fresh archive
 * through OpenArchive, inserts accounts into tab_conti and movements into contalibro with raw SQL,
 * then reads the summary. The last case compares every row against rowByRow, which rounds each
 * amount to cents before summing.
 */
#include <gtest/gtest.h>
#include <QRandomGenerator>
#include "TestHome.h"
#include "core/journal/AccountSummary.h"
#include "core/store/Dates.h"

using namespace Qt::StringLiterals;

using namespace clb;
using clb::test::OpenArchive;

namespace {

// A null QVariant leaves saldo_iniziale NULL; returns the new account's ID.
qint64 addAccount(clb::store::Database& db, const QString& nome, const QVariant& saldoIniziale)
{
    db.exec(u"INSERT INTO tab_conti (tipo, nome, saldo_iniziale) VALUES (0, ?, ?)"_s, {nome, saldoIniziale});
    return db.lastInsertId();
}

// tipo 0 is a receipt and 1 a payment, as rowByRow sums them; giro and key mark and link the two
// legs of a transfer.
void addMovement(clb::store::Database& db, qint64 conto, int tipo, const QVariant& importo,
                 const QString& when = u"2026-05-01 10:00:00"_s, bool giro = false, const QVariant& key = QVariant())
{
    db.exec(u"INSERT INTO contalibro (ID_conto, ID_categoria, ID_controparte, tipo_movimento, data_operazione, "
            "operazione, importo, giro_conto, ID_giro_conto) VALUES (?, 0, 0, ?, ?, 'x', ?, ?, ?)"_s,
            {conto, tipo, when, importo, giro ? 1 : 0, key});
}

// Returns a pointer into rows, valid only while rows lives, or null when no account has that name.
const clb::journal::AccountBalance* find(const QList<clb::journal::AccountBalance>& rows, const QString& nome)
{
    for (const clb::journal::AccountBalance& r : rows)
        if (r.nome_conto == nome)
            return &r;
    return nullptr;
}

// The figures computed the slow way, one account at a time, as the summary
// is defined: a rounded opening balance, then per account the sums of the
// rounded receipts and payments in floating point, held as currency.
QList<clb::journal::AccountBalance> rowByRow(clb::store::Database& db)
{
    QList<clb::journal::AccountBalance> out;
    clb::store::Query acc(db, u"SELECT ID, nome, round2(saldo_iniziale) AS saldo_iniziale FROM tab_conti ORDER BY nome COLLATE ITALIAN, ID"_s);
    acc.exec();
    while (acc.next()) {
        clb::journal::AccountBalance r;
        r.id = acc.integer(u"ID"_s);
        r.nome_conto = acc.text(u"nome"_s);
        r.saldo_iniziale = acc.money(u"saldo_iniziale"_s);
        // The same joins as the summary; the INNER JOIN on tab_conti drops movements on accounts
        // that do not exist.
        const auto sum = [&](int tipo) {
            clb::store::Query s(db, u"SELECT SUM(round2(importo)) AS t FROM ((contalibro "
                        "LEFT JOIN tab_cat_movimenti ON tab_cat_movimenti.ID = contalibro.ID_categoria) "
                        "INNER JOIN tab_conti ON tab_conti.ID = contalibro.ID_conto) "
                        "LEFT JOIN anagrafiche ON anagrafiche.ID = contalibro.ID_controparte "
                        "WHERE tipo_movimento = ? AND ID_conto = ?"_s);
            s.bind(tipo).bind(r.id).exec();
            s.next();
            return s.money(u"t"_s);
        };
        r.entrate = sum(0);
        r.uscite = sum(1);
        // Works in ten-thousandths: for Spiccioli, 10.66 − 2.51 = 8.15 gives 81500, plus opening
        // units 0, divided by 10000 gives 8.15.
        r.saldo = clb::store::Money::fromDouble(((r.entrate - r.uscite).toDouble() * 10000 + double(r.saldo_iniziale.units())) / 10000);
        out.append(r);
    }
    return out;
}

} // namespace

TEST(RiepilogoConti, FreshArchiveListsBancaThenCassaAtZero)
{
    OpenArchive a;
    const auto rows = clb::journal::RiepilogoConti(a.db());
    // A fresh archive holds just these two accounts, ordered by name.
    ASSERT_EQ(rows.size(), 2);
    EXPECT_EQ(rows[0].nome_conto, u"Banca"_s);
    EXPECT_EQ(rows[1].nome_conto, u"Cassa"_s);
    for (const auto& r : rows) {
        EXPECT_TRUE(r.entrate.isZero());
        EXPECT_TRUE(r.uscite.isZero());
        EXPECT_TRUE(r.saldo.isZero());
    }
    EXPECT_TRUE(clb::journal::totaleSaldi(rows).isZero());
}

TEST(RiepilogoConti, OpeningBalanceRoundingAndDates)
{
    OpenArchive a;
    clb::store::Database& db = a.db();
    addAccount(db, u"Conto cento"_s, 100.0);
    const qint64 spiccioli = addAccount(db, u"Spiccioli"_s, QVariant());   // no opening balance at all
    // Each 0.333 rounds to 0.33 before summing, so two of them give 0.66, not 0.67.
    addMovement(db, spiccioli, 0, 0.333);
    addMovement(db, spiccioli, 0, 0.333);
    // Movements count whatever their date: far past, far future, no date.
    addMovement(db, spiccioli, 1, 0.005, u"1901-01-01 00:00:00"_s);
    addMovement(db, spiccioli, 0, 10.0, u"2999-12-31 23:59:59"_s);
    db.exec(u"INSERT INTO contalibro (ID_conto, tipo_movimento, importo, giro_conto) VALUES (?, 1, 2.5, 0)"_s, {spiccioli});
    // A movement without an amount and one on a missing account change nothing.
    db.exec(u"INSERT INTO contalibro (ID_conto, tipo_movimento, importo, giro_conto) VALUES (?, 0, NULL, 0)"_s, {spiccioli});
    // Account 999 does not exist, so this movement must be ignored.
    addMovement(db, 999, 0, 1000.0);

    const auto rows = clb::journal::RiepilogoConti(db);
    const clb::journal::AccountBalance* cento = find(rows, u"Conto cento"_s);
    ASSERT_TRUE(cento);
    EXPECT_EQ(cento->saldo, clb::store::Money::fromCents(10000));

    const clb::journal::AccountBalance* s = find(rows, u"Spiccioli"_s);
    ASSERT_TRUE(s);
    EXPECT_EQ(s->entrate, clb::store::Money::fromCents(1066));   // 0.33 + 0.33 + 10, not 10.67
    EXPECT_EQ(s->uscite, clb::store::Money::fromCents(251));     // 0.01 + 2.50
    EXPECT_EQ(s->saldo, clb::store::Money::fromCents(815));
    // 100 + 8.15, with Banca and Cassa still at zero.
    EXPECT_EQ(clb::journal::totaleSaldi(rows), clb::store::Money::fromCents(10815));
}

TEST(RiepilogoConti, TransferMovesMoneyAndKeepsTotal)
{
    OpenArchive a;
    clb::store::Database& db = a.db();
    const auto before = clb::journal::RiepilogoConti(db);
    // 50 from Cassa (ID 1) to Banca (ID 2): a payment leg and a receipt leg.
    addMovement(db, 1, 1, 50.0, u"2026-05-02 09:00:00"_s, true);
    const qint64 key = db.lastInsertId();
    // The payment leg's own ID serves as the transfer key, and the receipt leg below carries it
    // too.
    db.exec(u"UPDATE contalibro SET ID_giro_conto = ? WHERE ID = ?"_s, {key, key});
    addMovement(db, 2, 0, 50.0, u"2026-05-02 09:00:00"_s, true, key);

    const auto after = clb::journal::RiepilogoConti(db);
    EXPECT_EQ(find(after, u"Cassa"_s)->saldo, find(before, u"Cassa"_s)->saldo - clb::store::Money::fromCents(5000));
    EXPECT_EQ(find(after, u"Banca"_s)->saldo, find(before, u"Banca"_s)->saldo + clb::store::Money::fromCents(5000));
    // A transfer moves money between accounts but leaves the total unchanged.
    EXPECT_EQ(clb::journal::totaleSaldi(after), clb::journal::totaleSaldi(before));
}

TEST(RiepilogoConti, MatchesRowByRowOnVariedArchive)
{
    OpenArchive a;
    clb::store::Database& db = a.db();
    // A fixed seed keeps the random archive the same on every run.
    QRandomGenerator rng(20260515);
    QList<qint64> accounts = {1, 2};
    // Mixed case and an accented initial exercise the ITALIAN collation order that both queries
    // use.
    const QStringList names = {u"Zeta"_s, u"alfa"_s, u"Àncora"_s, u"Posta"_s, u"carta"_s, u"Alfa"_s};
    for (const QString& n : names)
        accounts << addAccount(db, n, rng.bounded(2) ? QVariant(rng.bounded(100000) / 1000.0 - 20) : QVariant());
    accounts << 12345;   // movements on an account that does not exist
    clb::store::Transaction t(db);
    for (int i = 0; i < 3000; ++i) {
        const qint64 conto = accounts[rng.bounded(accounts.size())];
        // Three decimals produce many amounts ending in 5, where rounding to cents must agree
        // between the two computations.
        const double importo = rng.bounded(1000000) / 1000.0;   // three decimals: many halves
        addMovement(db, conto, rng.bounded(2), importo,
                    QString(u"20%1-0%2-10 08:00:00"_s).arg(10 + rng.bounded(20)).arg(1 + rng.bounded(9)));
    }
    t.commit();

    const auto fast = clb::journal::RiepilogoConti(db);
    const auto slow = rowByRow(db);
    ASSERT_EQ(fast.size(), slow.size());
    // Rows are compared by index, so the order must match as well as the figures.
    for (int i = 0; i < fast.size(); ++i) {
        SCOPED_TRACE(slow[i].nome_conto.toStdString());
        EXPECT_EQ(fast[i].id, slow[i].id);
        EXPECT_EQ(fast[i].nome_conto, slow[i].nome_conto);
        EXPECT_EQ(fast[i].entrate, slow[i].entrate);
        EXPECT_EQ(fast[i].uscite, slow[i].uscite);
        EXPECT_EQ(fast[i].saldo, slow[i].saldo);
    }
}
