#include <gtest/gtest.h>
#include "JournalFixture.h"
#include "TestHome.h"
#include "core/journal/Movement.h"
#include "core/journal/Transfer.h"
#include "core/store/TDM.h"

// Rows are written with aggregates naming only the fields they need; the rest
// keep their defaults on purpose.
#pragma GCC diagnostic ignored "-Wmissing-field-initializers"

using namespace clb;
using namespace clb::journal;
using clb::test::OpenArchive;

namespace {

Transfer cassaToBanca()
{
    Transfer t = Transfer::nuovo(QDate(2026, 3, 15));
    t.dataDeposito = QDate(2026, 3, 16);
    t.contoPrelievo = 1;   // Cassa
    t.contoDeposito = 2;   // Banca
    t.operazione = "Versamento dell'incasso";
    t.importo = *clb::store::Money::parse("100");
    return t;
}

int rows(clb::store::Database& db) { return db.scalar("SELECT COUNT(*) FROM contalibro").toInt(); }

} // namespace

TEST(TransferPair, StoredAsTwoLinkedLegs)
{
    OpenArchive a;
    Transfer t = cassaToBanca();
    t.save(a.db());
    ASSERT_GT(t.link, 0);

    clb::store::Query q(a.db(), "SELECT * FROM contalibro ORDER BY tipo_movimento DESC");
    q.exec();
    struct Leg { int tipo; qint64 conto; const char* date; };
    const Leg legs[] = {{1, 1, "2026-03-15 00:00:00"}, {0, 2, "2026-03-16 00:00:00"}};
    for (const Leg& leg : legs) {
        ASSERT_TRUE(q.next());
        EXPECT_EQ(q.integer("tipo_movimento"), leg.tipo);
        EXPECT_EQ(q.integer("ID_conto"), leg.conto);
        EXPECT_EQ(q.text("data_operazione"), leg.date);
        EXPECT_EQ(q.text("operazione"), "Versamento dell'incasso");
        EXPECT_EQ(q.real("importo"), 100.0);
        EXPECT_EQ(q.integer("ID_categoria"), 0);
        EXPECT_EQ(q.integer("ID_controparte"), 0);
        EXPECT_EQ(q.integer("giro_conto"), 1);
        EXPECT_EQ(q.integer("ID_giro_conto"), t.link);
        EXPECT_TRUE(q.isNull("riferimento"));
        EXPECT_TRUE(q.isNull("iva"));
    }
    EXPECT_FALSE(q.next());
    // The link is the withdrawal's own ID.
    EXPECT_EQ(a.db().scalar("SELECT ID FROM contalibro WHERE tipo_movimento = 1").toLongLong(), t.link);
}

TEST(TransferPair, EitherLegOpensTheSameTransferAndSavingAgainUpdates)
{
    OpenArchive a;
    Transfer t = cassaToBanca();
    t.save(a.db());
    const qint64 deposit = a.db().scalar("SELECT ID FROM contalibro WHERE tipo_movimento = 0").toLongLong();
    for (qint64 id : {t.link, deposit}) {
        auto back = Transfer::load(a.db(), id);
        ASSERT_TRUE(back) << id;
        EXPECT_EQ(back->link, t.link);
        EXPECT_EQ(back->dataPrelievo, t.dataPrelievo);
        EXPECT_EQ(back->dataDeposito, t.dataDeposito);
        EXPECT_EQ(back->contoPrelievo, 1);
        EXPECT_EQ(back->contoDeposito, 2);
        EXPECT_EQ(back->operazione, t.operazione);
        EXPECT_EQ(back->importo, t.importo);
    }

    Transfer edit = *Transfer::load(a.db(), deposit);
    edit.contoPrelievo = 2;
    edit.contoDeposito = 1;
    edit.importo = *clb::store::Money::parse("12,345");   // stored as the field shows it: two decimals
    edit.save(a.db());
    EXPECT_EQ(rows(a.db()), 2);
    EXPECT_EQ(a.db().scalar("SELECT ID_conto FROM contalibro WHERE tipo_movimento = 1").toInt(), 2);
    EXPECT_EQ(a.db().scalar("SELECT ID_conto FROM contalibro WHERE tipo_movimento = 0").toInt(), 1);
    EXPECT_EQ(a.db().scalar("SELECT SUM(importo) FROM contalibro").toDouble(), 24.70);

    // An ordinary movement belongs to no transfer.
    a.db().exec("INSERT INTO contalibro (ID_conto, ID_categoria, tipo_movimento, importo) VALUES (1, 1, 0, 5)");
    EXPECT_FALSE(Transfer::load(a.db(), a.db().lastInsertId()));
    EXPECT_FALSE(Transfer::load(a.db(), 4242));
}

TEST(TransferPair, AFailingStatementLeavesNothingOfIt)
{
    OpenArchive a;
    a.db().exec("CREATE TRIGGER no_deposit BEFORE INSERT ON contalibro WHEN NEW.tipo_movimento = 0 "
                "BEGIN SELECT RAISE(ABORT, 'deposito rifiutato'); END");
    Transfer t = cassaToBanca();
    EXPECT_THROW(t.save(a.db()), clb::store::DbError);
    EXPECT_EQ(rows(a.db()), 0);
    EXPECT_EQ(t.link, 0);   // still new: a second try inserts again
    EXPECT_FALSE(a.db().inTransaction());

    a.db().exec("DROP TRIGGER no_deposit");
    t.save(a.db());
    EXPECT_EQ(rows(a.db()), 2);

    // An existing transfer whose second update fails keeps both legs as they were.
    a.db().exec("CREATE TRIGGER no_update BEFORE UPDATE ON contalibro WHEN NEW.tipo_movimento = 0 "
                "BEGIN SELECT RAISE(ABORT, 'modifica rifiutata'); END");
    Transfer edit = t;
    edit.operazione = "cambiata";
    edit.contoPrelievo = 2;
    edit.contoDeposito = 1;
    EXPECT_THROW(edit.save(a.db()), clb::store::DbError);
    EXPECT_EQ(a.db().scalar("SELECT COUNT(*) FROM contalibro WHERE operazione = 'cambiata'").toInt(), 0);
    EXPECT_EQ(a.db().scalar("SELECT ID_conto FROM contalibro WHERE tipo_movimento = 1").toInt(), 1);
}

TEST(TransferPair, AMissingLegIsWrittenAgainOnSave)
{
    OpenArchive a;
    Transfer t = cassaToBanca();
    t.save(a.db());
    a.db().exec("DELETE FROM contalibro WHERE tipo_movimento = 0");
    Transfer half = *Transfer::load(a.db(), t.link);
    EXPECT_EQ(half.contoDeposito, 0);
    EXPECT_FALSE(half.dataDeposito.isValid());
    half.contoDeposito = 2;
    half.dataDeposito = QDate(2026, 3, 20);
    half.save(a.db());
    EXPECT_EQ(rows(a.db()), 2);
    auto whole = Transfer::load(a.db(), t.link);
    EXPECT_EQ(whole->contoDeposito, 2);
    EXPECT_EQ(whole->dataDeposito, QDate(2026, 3, 20));
    EXPECT_EQ(a.db().scalar("SELECT COUNT(*) FROM contalibro WHERE ID_giro_conto = ? AND giro_conto = 1 "
                            "AND ID_categoria = 0", {t.link}).toInt(), 2);
}

TEST(TransferCheck, RulesInOrder)
{
    const QList<clb::store::LookupRow> conti = {{1, "Cassa"}, {2, "Banca"}};
    struct Case {
        bool prelievo, deposito;
        qint64 from, to;
        QString message;
        TransferField focus;
    };
    const QList<Case> cases = {
        {false, false, 0, 0, "Selezionare la data di prelievo!", TransferField::DataPrelievo},
        {true, false, 0, 0, "Selezionare il conto per il prelievo!", TransferField::ContoPrelievo},
        {true, false, 1, 9, "Selezionare il conto per il deposito!", TransferField::ContoDeposito},
        // the same account twice: the missing deposit date comes first
        {true, false, 1, 1, "Selezionare la data di deposito!", TransferField::DataDeposito},
        {true, true, 1, 1, "Il conto deposito deve essere diverso dal conto di prelievo!", TransferField::ContoDeposito},
        {true, true, 1, 2, "", TransferField::None},
    };
    for (const Case& c : cases) {
        Transfer t;
        if (c.prelievo) t.dataPrelievo = QDate(2026, 3, 15);
        if (c.deposito) t.dataDeposito = QDate(2026, 3, 10);   // before the withdrawal: allowed
        t.contoPrelievo = c.from;
        t.contoDeposito = c.to;
        const TransferVerdict v = Verifica(t, conti);
        EXPECT_EQ(v.ok, c.message.isEmpty());
        EXPECT_EQ(v.message, c.message);
        EXPECT_EQ(v.focus, c.focus) << c.message.toStdString();
    }
}

// Deleting from either leg removes the pair; a leg whose link is missing
// deletes nothing; a plain movement goes alone.
TEST(Transfer, RemovedFromEitherLegWithItsPair)
{
    using clb::test::at;
    for (int leg = 0; leg < 2; ++leg) {
        clb::test::JournalArchive a;
        const auto t = a.transfer(1, 2, at(2026, 5, 12), 40, "Versamento");
        const auto other = a.transfer(2, 1, at(2026, 5, 13), 7, "Prelievo");
        const qint64 id = leg == 0 ? t.first : t.second;
        EXPECT_EQ(Transfer::remove(a.db(), id), 2);
        EXPECT_EQ(a.db().scalar("SELECT COUNT(*) FROM contalibro WHERE ID IN (?, ?)", {t.first, t.second}).toLongLong(), 0);
        EXPECT_EQ(a.db().scalar("SELECT COUNT(*) FROM contalibro WHERE ID IN (?, ?)", {other.first, other.second})
                      .toLongLong(), 2);
    }
    clb::test::JournalArchive a;
    const auto t = a.transfer(1, 2, at(2026, 4, 25), 10, "Versamento");
    const qint64 plain = a.movement({1, 1, at(2026, 4, 14), 3, "Pane", 4});
    const qint64 kept = a.movement({1, 1, at(2026, 4, 15), 15, "Spesa", 4});
    a.db().exec("UPDATE contalibro SET ID_giro_conto = 0 WHERE ID = ?", {t.second});
    EXPECT_EQ(Transfer::remove(a.db(), t.second), 0);
    EXPECT_EQ(a.db().scalar("SELECT COUNT(*) FROM contalibro WHERE ID IN (?, ?)", {t.first, t.second}).toLongLong(), 2);
    EXPECT_EQ(Movement::remove(a.db(), plain), 1);
    EXPECT_EQ(a.db().scalar("SELECT COUNT(*) FROM contalibro WHERE ID IN (?, ?)", {plain, kept}).toLongLong(), 1);
    // already gone: nothing to remove, and the caller tells the user
    EXPECT_EQ(Movement::remove(a.db(), plain), 0);
}
