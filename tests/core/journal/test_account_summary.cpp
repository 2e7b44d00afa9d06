#include <gtest/gtest.h>
#include <QRandomGenerator>
#include "TestHome.h"
#include "core/journal/AccountSummary.h"
#include "core/store/Dates.h"

using namespace clb;
using clb::test::OpenArchive;

namespace {

qint64 addAccount(clb::store::Database& db, const QString& nome, const QVariant& saldoIniziale)
{
    db.exec("INSERT INTO tab_conti (tipo, nome, saldo_iniziale) VALUES (0, ?, ?)", {nome, saldoIniziale});
    return db.lastInsertId();
}

void addMovement(clb::store::Database& db, qint64 conto, int tipo, const QVariant& importo,
                 const QString& when = "2026-05-01 10:00:00", bool giro = false, const QVariant& key = QVariant())
{
    db.exec("INSERT INTO contalibro (ID_conto, ID_categoria, ID_controparte, tipo_movimento, data_operazione, "
            "operazione, importo, giro_conto, ID_giro_conto) VALUES (?, 0, 0, ?, ?, 'x', ?, ?, ?)",
            {conto, tipo, when, importo, giro ? 1 : 0, key});
}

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
    clb::store::Query acc(db, "SELECT ID, nome, round2(saldo_iniziale) AS saldo_iniziale FROM tab_conti ORDER BY nome COLLATE ITALIAN, ID");
    acc.exec();
    while (acc.next()) {
        clb::journal::AccountBalance r;
        r.id = acc.integer("ID");
        r.nome_conto = acc.text("nome");
        r.saldo_iniziale = acc.money("saldo_iniziale");
        const auto sum = [&](int tipo) {
            clb::store::Query s(db, "SELECT SUM(round2(importo)) AS t FROM ((contalibro "
                        "LEFT JOIN tab_cat_movimenti ON tab_cat_movimenti.ID = contalibro.ID_categoria) "
                        "INNER JOIN tab_conti ON tab_conti.ID = contalibro.ID_conto) "
                        "LEFT JOIN anagrafiche ON anagrafiche.ID = contalibro.ID_controparte "
                        "WHERE tipo_movimento = ? AND ID_conto = ?");
            s.bind(tipo).bind(r.id).exec();
            s.next();
            return s.money("t");
        };
        r.entrate = sum(0);
        r.uscite = sum(1);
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
    ASSERT_EQ(rows.size(), 2);
    EXPECT_EQ(rows[0].nome_conto, "Banca");
    EXPECT_EQ(rows[1].nome_conto, "Cassa");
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
    addAccount(db, "Conto cento", 100.0);
    const qint64 spiccioli = addAccount(db, "Spiccioli", QVariant());   // no opening balance at all
    addMovement(db, spiccioli, 0, 0.333);
    addMovement(db, spiccioli, 0, 0.333);
    // Movements count whatever their date: far past, far future, no date.
    addMovement(db, spiccioli, 1, 0.005, "1901-01-01 00:00:00");
    addMovement(db, spiccioli, 0, 10.0, "2999-12-31 23:59:59");
    db.exec("INSERT INTO contalibro (ID_conto, tipo_movimento, importo, giro_conto) VALUES (?, 1, 2.5, 0)", {spiccioli});
    // A movement without an amount and one on a missing account change nothing.
    db.exec("INSERT INTO contalibro (ID_conto, tipo_movimento, importo, giro_conto) VALUES (?, 0, NULL, 0)", {spiccioli});
    addMovement(db, 999, 0, 1000.0);

    const auto rows = clb::journal::RiepilogoConti(db);
    const clb::journal::AccountBalance* cento = find(rows, "Conto cento");
    ASSERT_TRUE(cento);
    EXPECT_EQ(cento->saldo, clb::store::Money::fromCents(10000));

    const clb::journal::AccountBalance* s = find(rows, "Spiccioli");
    ASSERT_TRUE(s);
    EXPECT_EQ(s->entrate, clb::store::Money::fromCents(1066));   // 0.33 + 0.33 + 10, not 10.67
    EXPECT_EQ(s->uscite, clb::store::Money::fromCents(251));     // 0.01 + 2.50
    EXPECT_EQ(s->saldo, clb::store::Money::fromCents(815));
    EXPECT_EQ(clb::journal::totaleSaldi(rows), clb::store::Money::fromCents(10815));
}

TEST(RiepilogoConti, TransferMovesMoneyAndKeepsTotal)
{
    OpenArchive a;
    clb::store::Database& db = a.db();
    const auto before = clb::journal::RiepilogoConti(db);
    // 50 from Cassa (ID 1) to Banca (ID 2): a payment leg and a receipt leg.
    addMovement(db, 1, 1, 50.0, "2026-05-02 09:00:00", true);
    const qint64 key = db.lastInsertId();
    db.exec("UPDATE contalibro SET ID_giro_conto = ? WHERE ID = ?", {key, key});
    addMovement(db, 2, 0, 50.0, "2026-05-02 09:00:00", true, key);

    const auto after = clb::journal::RiepilogoConti(db);
    EXPECT_EQ(find(after, "Cassa")->saldo, find(before, "Cassa")->saldo - clb::store::Money::fromCents(5000));
    EXPECT_EQ(find(after, "Banca")->saldo, find(before, "Banca")->saldo + clb::store::Money::fromCents(5000));
    EXPECT_EQ(clb::journal::totaleSaldi(after), clb::journal::totaleSaldi(before));
}

TEST(RiepilogoConti, MatchesRowByRowOnVariedArchive)
{
    OpenArchive a;
    clb::store::Database& db = a.db();
    QRandomGenerator rng(20260515);
    QList<qint64> accounts = {1, 2};
    const QStringList names = {"Zeta", "alfa", "Àncora", "Posta", "carta", "Alfa"};
    for (const QString& n : names)
        accounts << addAccount(db, n, rng.bounded(2) ? QVariant(rng.bounded(100000) / 1000.0 - 20) : QVariant());
    accounts << 12345;   // movements on an account that does not exist
    clb::store::Transaction t(db);
    for (int i = 0; i < 3000; ++i) {
        const qint64 conto = accounts[rng.bounded(accounts.size())];
        const double importo = rng.bounded(1000000) / 1000.0;   // three decimals: many halves
        addMovement(db, conto, rng.bounded(2), importo,
                    QString("20%1-0%2-10 08:00:00").arg(10 + rng.bounded(20)).arg(1 + rng.bounded(9)));
    }
    t.commit();

    const auto fast = clb::journal::RiepilogoConti(db);
    const auto slow = rowByRow(db);
    ASSERT_EQ(fast.size(), slow.size());
    for (int i = 0; i < fast.size(); ++i) {
        SCOPED_TRACE(slow[i].nome_conto.toStdString());
        EXPECT_EQ(fast[i].id, slow[i].id);
        EXPECT_EQ(fast[i].nome_conto, slow[i].nome_conto);
        EXPECT_EQ(fast[i].entrate, slow[i].entrate);
        EXPECT_EQ(fast[i].uscite, slow[i].uscite);
        EXPECT_EQ(fast[i].saldo, slow[i].saldo);
    }
}
