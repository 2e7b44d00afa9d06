/*
 * Tests how a transfer is kept as two rows of contalibro: a withdrawal with tipo_movimento 1 and a
 * deposit with tipo_movimento 0, both with giro_conto 1 and ID_giro_conto set to the withdrawal's
 * ID. Several tests save the transfer built by cassaToBanca, then load it back from either leg,
 * edit it, delete one leg, or block a statement with a trigger that raises ABORT. That last case
 * checks that a failed save leaves neither half a pair nor an open transaction. The rest covers
 * the order in which Verifica reports its messages and Transfer::remove taking both legs.
 */
#include <gtest/gtest.h>
#include "JournalFixture.h"
#include "TestHome.h"
#include "core/journal/Movement.h"
#include "core/journal/Transfer.h"
#include "core/store/TDM.h"

using namespace Qt::StringLiterals;

// Rows are written with aggregates naming only the fields they need; the rest
// keep their defaults on purpose.
#pragma GCC diagnostic ignored "-Wmissing-field-initializers"

using namespace clb;
using namespace clb::journal;
using clb::test::OpenArchive;

namespace {

// A new transfer of 100 from account 1 to account 2: the withdrawal on 15 March and the deposit a
// day later, so a test can tell the two legs apart by date. The amount is parsed from text and
// dereferenced without a check.
Transfer cassaToBanca()
{
    Transfer t = Transfer::nuovo(QDate(2026, 3, 15));
    t.dataDeposito = QDate(2026, 3, 16);
    t.contoPrelievo = 1;   // Cassa
    t.contoDeposito = 2;   // Banca
    t.operazione = u"Versamento dell'incasso"_s;
    t.importo = *clb::store::Money::parse(u"100"_s);
    return t;
}

// Counts every row, legs and plain movements alike. The tests expect 0 before anything is saved,
// so an OpenArchive starts with no movements.
int rows(clb::store::Database& db) { return db.scalar(u"SELECT COUNT(*) FROM contalibro"_s).toInt(); }

} // namespace

TEST(TransferPair, StoredAsTwoLinkedLegs)
{
    OpenArchive a;
    Transfer t = cassaToBanca();
    t.save(a.db());
    // Saving a new transfer sets link. It stays 0 until the pair is in the table.
    ASSERT_GT(t.link, 0);

    // Descending tipo_movimento gives the withdrawal row first and the deposit second, matching
    // the order of legs below.
    clb::store::Query q(a.db(), u"SELECT * FROM contalibro ORDER BY tipo_movimento DESC"_s);
    q.exec();
    struct Leg { int tipo; qint64 conto; const char* date; };
    // Each leg keeps its own date at midnight; every other checked column is the same on both.
    const Leg legs[] = {{1, 1, "2026-03-15 00:00:00"}, {0, 2, "2026-03-16 00:00:00"}};
    for (const Leg& leg : legs) {
        ASSERT_TRUE(q.next());
        EXPECT_EQ(q.integer(u"tipo_movimento"_s), leg.tipo);
        EXPECT_EQ(q.integer(u"ID_conto"_s), leg.conto);
        EXPECT_EQ(q.text(u"data_operazione"_s), QString::fromUtf8(leg.date));
        EXPECT_EQ(q.text(u"operazione"_s), u"Versamento dell'incasso"_s);
        EXPECT_EQ(q.real(u"importo"_s), 100.0);
        EXPECT_EQ(q.integer(u"ID_categoria"_s), 0);
        EXPECT_EQ(q.integer(u"ID_controparte"_s), 0);
        EXPECT_EQ(q.integer(u"giro_conto"_s), 1);
        EXPECT_EQ(q.integer(u"ID_giro_conto"_s), t.link);
        EXPECT_TRUE(q.isNull(u"riferimento"_s));
        EXPECT_TRUE(q.isNull(u"iva"_s));
    }
    // Exactly two rows: one save writes one pair.
    EXPECT_FALSE(q.next());
    // The link is the withdrawal's own ID.
    EXPECT_EQ(a.db().scalar(u"SELECT ID FROM contalibro WHERE tipo_movimento = 1"_s).toLongLong(), t.link);
}

TEST(TransferPair, EitherLegOpensTheSameTransferAndSavingAgainUpdates)
{
    OpenArchive a;
    Transfer t = cassaToBanca();
    t.save(a.db());
    const qint64 deposit = a.db().scalar(u"SELECT ID FROM contalibro WHERE tipo_movimento = 0"_s).toLongLong();
    // Loading from either ID must give the same transfer, so the link found in a deposit row leads
    // back to the withdrawal.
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
    edit.importo = *clb::store::Money::parse(u"12,345"_s);   // stored as the field shows it: two decimals
    // The loaded transfer already has a link, so this save updates both rows in place, with the
    // accounts swapped.
    edit.save(a.db());
    EXPECT_EQ(rows(a.db()), 2);
    EXPECT_EQ(a.db().scalar(u"SELECT ID_conto FROM contalibro WHERE tipo_movimento = 1"_s).toInt(), 2);
    EXPECT_EQ(a.db().scalar(u"SELECT ID_conto FROM contalibro WHERE tipo_movimento = 0"_s).toInt(), 1);
    // 12,345 is kept as 12.35 on each leg, so the two legs add up to 24.70. The check compares
    // doubles exactly.
    EXPECT_EQ(a.db().scalar(u"SELECT SUM(importo) FROM contalibro"_s).toDouble(), 24.70);

    // An ordinary movement belongs to no transfer.
    a.db().exec(u"INSERT INTO contalibro (ID_conto, ID_categoria, tipo_movimento, importo) VALUES (1, 1, 0, 5)"_s);
    // lastInsertId is the plain movement just inserted, which has no link. ID 4242 has no row at
    // all.
    EXPECT_FALSE(Transfer::load(a.db(), a.db().lastInsertId()));
    EXPECT_FALSE(Transfer::load(a.db(), 4242));
}

TEST(TransferPair, AFailingStatementLeavesNothingOfIt)
{
    OpenArchive a;
    // This trigger rejects only inserts with tipo_movimento 0, so the deposit fails after the
    // withdrawal has been written.
    a.db().exec(u"CREATE TRIGGER no_deposit BEFORE INSERT ON contalibro WHEN NEW.tipo_movimento = 0 "
                "BEGIN SELECT RAISE(ABORT, 'deposito rifiutato'); END"_s);
    Transfer t = cassaToBanca();
    EXPECT_THROW(t.save(a.db()), clb::store::DbError);
    // No rows are left, so the withdrawal insert was rolled back along with the failed deposit.
    EXPECT_EQ(rows(a.db()), 0);
    EXPECT_EQ(t.link, 0);   // still new: a second try inserts again
    EXPECT_FALSE(a.db().inTransaction());

    a.db().exec(u"DROP TRIGGER no_deposit"_s);
    // Once the trigger is dropped, the same object inserts both legs, because its link is still 0.
    t.save(a.db());
    EXPECT_EQ(rows(a.db()), 2);

    // An existing transfer whose second update fails keeps both legs as they were.
    a.db().exec(u"CREATE TRIGGER no_update BEFORE UPDATE ON contalibro WHEN NEW.tipo_movimento = 0 "
                "BEGIN SELECT RAISE(ABORT, 'modifica rifiutata'); END"_s);
    // The copy carries the saved link, so saving it takes the update path rather than the insert
    // path.
    Transfer edit = t;
    edit.operazione = u"cambiata"_s;
    edit.contoPrelievo = 2;
    edit.contoDeposito = 1;
    EXPECT_THROW(edit.save(a.db()), clb::store::DbError);
    // Neither the new text nor the withdrawal's new account survived, so the update that did
    // succeed was rolled back too.
    EXPECT_EQ(a.db().scalar(u"SELECT COUNT(*) FROM contalibro WHERE operazione = 'cambiata'"_s).toInt(), 0);
    EXPECT_EQ(a.db().scalar(u"SELECT ID_conto FROM contalibro WHERE tipo_movimento = 1"_s).toInt(), 1);
}

TEST(TransferPair, AMissingLegIsWrittenAgainOnSave)
{
    OpenArchive a;
    Transfer t = cassaToBanca();
    t.save(a.db());
    a.db().exec(u"DELETE FROM contalibro WHERE tipo_movimento = 0"_s);
    // Loading through the remaining withdrawal gives an empty deposit side: account 0 and an
    // invalid date.
    Transfer half = *Transfer::load(a.db(), t.link);
    EXPECT_EQ(half.contoDeposito, 0);
    EXPECT_FALSE(half.dataDeposito.isValid());
    half.contoDeposito = 2;
    half.dataDeposito = QDate(2026, 3, 20);
    // With the deposit side filled in again, save writes the missing deposit row instead of
    // updating a row that is gone.
    half.save(a.db());
    EXPECT_EQ(rows(a.db()), 2);
    auto whole = Transfer::load(a.db(), t.link);
    EXPECT_EQ(whole->contoDeposito, 2);
    EXPECT_EQ(whole->dataDeposito, QDate(2026, 3, 20));
    // The new row joins the old one under the same link, as a transfer with no category.
    EXPECT_EQ(a.db().scalar(u"SELECT COUNT(*) FROM contalibro WHERE ID_giro_conto = ? AND giro_conto = 1 "
                            "AND ID_categoria = 0"_s, {t.link}).toInt(), 2);
}

// Verifica checks in a fixed order: withdrawal date, withdrawal account, deposit account, deposit
// date, and last that the two accounts differ. An ID missing from conti, such as 9, counts as no
// account. The focus names the field the message is about.
TEST(TransferCheck, RulesInOrder)
{
    const QList<clb::store::LookupRow> conti = {{1, u"Cassa"_s}, {2, u"Banca"_s}};
    struct Case {
        bool prelievo, deposito;
        qint64 from, to;
        QString message;
        TransferField focus;
    };
    const QList<Case> cases = {
        {false, false, 0, 0, u"Selezionare la data di prelievo!"_s, TransferField::DataPrelievo},
        {true, false, 0, 0, u"Selezionare il conto per il prelievo!"_s, TransferField::ContoPrelievo},
        {true, false, 1, 9, u"Selezionare il conto per il deposito!"_s, TransferField::ContoDeposito},
        // the same account twice: the missing deposit date comes first
        {true, false, 1, 1, u"Selezionare la data di deposito!"_s, TransferField::DataDeposito},
        {true, true, 1, 1, u"Il conto deposito deve essere diverso dal conto di prelievo!"_s, TransferField::ContoDeposito},
        {true, true, 1, 2, u""_s, TransferField::None},
    };
    for (const Case& c : cases) {
        Transfer t;
        if (c.prelievo) t.dataPrelievo = QDate(2026, 3, 15);
        if (c.deposito) t.dataDeposito = QDate(2026, 3, 10);   // before the withdrawal: allowed
        t.contoPrelievo = c.from;
        t.contoDeposito = c.to;
        const TransferVerdict v = Verifica(t, conti);
        // ok is true exactly when the message is empty.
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
    // Two rounds, each on a fresh archive: the first removes by t.first, the second by t.second.
    // Each time, the unrelated transfer other must keep both of its rows.
    for (int leg = 0; leg < 2; ++leg) {
        clb::test::JournalArchive a;
        const auto t = a.transfer(1, 2, at(2026, 5, 12), 40, u"Versamento"_s);
        const auto other = a.transfer(2, 1, at(2026, 5, 13), 7, u"Prelievo"_s);
        const qint64 id = leg == 0 ? t.first : t.second;
        // remove returns the number of rows deleted, so 2 means the whole pair went.
        EXPECT_EQ(Transfer::remove(a.db(), id), 2);
        EXPECT_EQ(a.db().scalar(u"SELECT COUNT(*) FROM contalibro WHERE ID IN (?, ?)"_s, {t.first, t.second}).toLongLong(), 0);
        EXPECT_EQ(a.db().scalar(u"SELECT COUNT(*) FROM contalibro WHERE ID IN (?, ?)"_s, {other.first, other.second})
                      .toLongLong(), 2);
    }
    clb::test::JournalArchive a;
    const auto t = a.transfer(1, 2, at(2026, 4, 25), 10, u"Versamento"_s);
    const qint64 plain = a.movement({1, 1, at(2026, 4, 14), 3, u"Pane"_s, 4});
    const qint64 kept = a.movement({1, 1, at(2026, 4, 15), 15, u"Spesa"_s, 4});
    // Clearing this row's link cuts the pair, so removing from it deletes nothing and both rows
    // stay.
    a.db().exec(u"UPDATE contalibro SET ID_giro_conto = 0 WHERE ID = ?"_s, {t.second});
    EXPECT_EQ(Transfer::remove(a.db(), t.second), 0);
    EXPECT_EQ(a.db().scalar(u"SELECT COUNT(*) FROM contalibro WHERE ID IN (?, ?)"_s, {t.first, t.second}).toLongLong(), 2);
    // A plain movement is removed alone; the movement next to it stays.
    EXPECT_EQ(Movement::remove(a.db(), plain), 1);
    EXPECT_EQ(a.db().scalar(u"SELECT COUNT(*) FROM contalibro WHERE ID IN (?, ?)"_s, {plain, kept}).toLongLong(), 1);
    // already gone: nothing to remove, and the caller tells the user
    EXPECT_EQ(Movement::remove(a.db(), plain), 0);
}
