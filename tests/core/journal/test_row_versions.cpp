/*
 * Checks that saves of movements, due dates, accounts, categories, contacts and transfers are
 * refused with a RowConflict when a second connection to the same archive changed or deleted the
 * row after it was read here. The other connection raises the versione column by 1 itself whenever
 * it changes a row, and a save here that finds a different version reports Kind::Changed. A row
 * that has gone is reported as Kind::Deleted. Each test reads through the program's own types,
 * lets the other connection write, then saves, and checks both the exception kind and what the
 * table still holds. Further tests check the wording of the messages, that settling a due date
 * raises its version, and how the two legs of a transfer behave.
 */
#include <gtest/gtest.h>
#include <functional>
#include "JournalFixture.h"
#include "core/duedates/DueDate.h"
#include "core/journal/Movement.h"
#include "core/journal/Transfer.h"
#include "core/masterdata/Accounts.h"
#include "core/masterdata/Categories.h"
#include "core/masterdata/Contacts.h"
#include "core/store/RowVersion.h"

using namespace Qt::StringLiterals;

using namespace clb;
using clb::store::RowConflict;
using clb::test::at;

namespace {

// The program under test, and a second connection to the same file: another
// program that writes it without asking (an older copy, or a share whose
// server keeps no locks).
struct TwoConnections : clb::test::JournalArchive {
    // Opens the fixture's archive file on a second connection. The tests write through it with raw
    // SQL, and in one case through the due-date repository.
    TwoConnections() { other.openRaw(archive, false); }
    store::Database other;
};

// A receipt of 10 on Cassa.
qint64 receipt(TwoConnections& a)
{
    clb::test::JournalArchive::Mov m;
    m.data = at(2026, 3, 1);
    m.importo = 10;
    return a.movement(m);
}

// Runs the save and returns the kind of the RowConflict it throws. A save that goes through is
// logged as a test failure, and Changed is returned only so the function has a value. Any other
// exception propagates.
RowConflict::Kind conflictOf(const std::function<void()>& save)
{
    try {
        save();
    } catch (const RowConflict& e) {
        return e.kind();
    }
    ADD_FAILURE() << "saved over another program's change";
    return RowConflict::Kind::Changed;
}

} // namespace

// Each kind of row: read here, changed or deleted by the other program, then
// saved here. The save is refused and the other program's values stay; a save
// of the row as it is now goes through, and again after that.
TEST(RowVersions, NoUpdateWritesOverAnotherProgramsChangeOrDeletion)
{
    // Reads the row, lets `between` run, then stores the edit made on what was read.
    auto movement = [](TwoConnections& a, qint64 id, const std::function<void()>& between) {
        // The copy keeps the version it was read with, and update compares against that version.
        journal::Movement m = *journal::Movement::load(a.db(), id);
        between();
        m.operazione = u"qui"_s;
        m.update(a.db());
    };
    auto dueDate = [](TwoConnections& a, qint64 id, const std::function<void()>& between) {
        duedates::DueDates repo(a.db());
        duedates::DueDate d = *repo.load(id);
        between();
        d.operazione = u"qui"_s;
        repo.update(d);
    };
    auto account = [](TwoConnections& a, qint64 id, const std::function<void()>& between) {
        masterdata::Accounts repo(a.db());
        masterdata::Account x = *repo.get(id);
        between();
        x.nome = u"qui"_s;
        repo.store(x);
    };
    auto category = [](TwoConnections& a, qint64 id, const std::function<void()>& between) {
        masterdata::Categories repo(a.db());
        masterdata::Category x = *repo.get(id);
        between();
        x.descrizione = u"qui"_s;
        repo.store(x);
    };
    auto contact = [](TwoConnections& a, qint64 id, const std::function<void()>& between) {
        masterdata::Contacts repo(a.db());
        masterdata::Contact x = *repo.get(id);
        between();
        x.denominazione = u"qui"_s;
        repo.store(x);
    };
    struct Row {
        const char* table;
        const char* text;   // the column the edit writes
        std::function<qint64(TwoConnections&)> make;
        std::function<void(TwoConnections&, qint64, const std::function<void()>&)> edit;
    };
    // Each entry gives the table, the text column to edit, a maker that returns a new row's ID,
    // and an editor that reads, waits and saves.
    const Row rows[] = {
        {"contalibro", "operazione", receipt, movement},
        {"scadenzario", "operazione", [](TwoConnections& a) {
             duedates::DueDate d = duedates::DueDate::nuovo(0, at(2026, 3, 1));
             d.idConto = 1;
             return duedates::DueDates(a.db()).insert(d);
         }, dueDate},
        {"tab_conti", "nome", [](TwoConnections& a) { return a.account(u"Carta"_s, 0); }, account},
        {"tab_cat_movimenti", "descrizione", [](TwoConnections& a) { return a.category(u"Casa"_s); }, category},
        {"anagrafiche", "denominazione", [](TwoConnections& a) { return a.contact(u"Rossi"_s, u"0001"_s); }, contact},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.table);
        TwoConnections a;
        const qint64 id = r.make(a);
        // %1 is the column and %2 the table. The UPDATE raises versione as every versioned writer
        // must; otherwise the save here could not tell the row had changed.
        const QString read = QStringLiteral("SELECT %1 FROM %2 WHERE ID = ?").arg(QString::fromUtf8(r.text), QString::fromUtf8(r.table));
        const QString write = QStringLiteral("UPDATE %2 SET %1 = 'altrove', versione = versione + 1 WHERE ID = ?").arg(QString::fromUtf8(r.text), QString::fromUtf8(r.table));

        // changed elsewhere between reading and saving
        EXPECT_EQ(conflictOf([&] { r.edit(a, id, [&] { a.other.exec(write, {id}); }); }), RowConflict::Kind::Changed);
        // The refused save left the other connection's value in place.
        EXPECT_EQ(a.db().scalar(read, {id}).toString(), u"altrove"_s);
        // read again: saved, twice in a row
        r.edit(a, id, [] {});
        EXPECT_EQ(a.db().scalar(read, {id}).toString(), u"qui"_s);
        r.edit(a, id, [] {});
        // deleted elsewhere: nothing comes back
        EXPECT_EQ(conflictOf([&] {
                      // Deleting the row between read and save gives Deleted, and the count below
                      // shows the save did not re-insert it.
                      r.edit(a, id, [&] { a.other.exec(QStringLiteral("DELETE FROM %1 WHERE ID = ?").arg(QString::fromUtf8(r.table)), {id}); });
                  }), RowConflict::Kind::Deleted);
        EXPECT_EQ(a.db().scalar(QStringLiteral("SELECT COUNT(*) FROM %1 WHERE ID = ?").arg(QString::fromUtf8(r.table)), {id}).toInt(), 0);
    }
}

TEST(RowVersions, ConflictsAreToldInWords)
{
    TwoConnections a;
    const qint64 id = receipt(a);
    journal::Movement m = *journal::Movement::load(a.db(), id);
    a.other.exec(u"UPDATE contalibro SET importo = 99, versione = versione + 1 WHERE ID = ?"_s, {id});
    try {
        m.update(a.db());
        ADD_FAILURE();
    } catch (const RowConflict& e) {
        EXPECT_EQ(e.message(), u"Il movimento è stato modificato da un altro programma nel frattempo: le modifiche fatte "
                               "qui non sono state salvate."_s);
        // deleted() gives the same conflict worded for a deletion.
        EXPECT_EQ(e.deleted().message(), u"Il movimento è stato eliminato da un altro programma nel frattempo: le modifiche "
                                         "fatte qui non sono state salvate."_s);
    }
    duedates::DueDates repo(a.db());
    duedates::DueDate d = duedates::DueDate::nuovo(0, at(2026, 3, 1));
    d.id = repo.insert(d);
    // Removes every due date, including the one just inserted, so its update meets a missing row.
    a.other.exec(u"DELETE FROM scadenzario"_s);
    try {
        repo.update(d);
        ADD_FAILURE();
    } catch (const RowConflict& e) {
        EXPECT_TRUE(e.message().startsWith(u"La scadenza è stata eliminata da un altro programma"_s)) << e.message().toStdString();
    }
}

// Settling a due date from its list changes the row as much as its editor does.
TEST(RowVersions, SettlingRaisesTheDueDatesVersion)
{
    TwoConnections a;
    duedates::DueDates here(a.db());
    duedates::DueDate d = duedates::DueDate::nuovo(1, at(2026, 3, 1));
    d.id = here.insert(d);
    d = *here.load(d.id);
    duedates::DueDates there(a.other);
    // Settling the due date on the other connection succeeds and raises the row's version, so the
    // amount edit here is refused and the paid flag set elsewhere stays.
    ASSERT_TRUE(there.setPagato(d.id, true));
    d.importo = *store::Money::parse(u"5"_s);
    EXPECT_EQ(conflictOf([&] { here.update(d); }), RowConflict::Kind::Changed);
    EXPECT_TRUE(here.load(d.id)->pagato);
}

TEST(RowVersions, ATransferIsSavedOnlyAsItWasReadAndNeverRebuiltFromNothing)
{
    const auto legs = [](TwoConnections& a) { return a.db().scalar(u"SELECT COUNT(*) FROM contalibro"_s).toInt(); };
    struct Case {
        const char* what;
        const char* elsewhere;
        RowConflict::Kind kind;
        int legsAfter;
    };
    // The withdrawal leg has tipo_movimento 1 and the deposit 0. A save finding either leg missing
    // is refused as Deleted, leaves the other leg alone and never recreates the missing one.
    const Case cases[] = {
        {"both legs deleted", "DELETE FROM contalibro", RowConflict::Kind::Deleted, 0},
        {"deposit deleted", "DELETE FROM contalibro WHERE tipo_movimento = 0", RowConflict::Kind::Deleted, 1},
        {"withdrawal deleted", "DELETE FROM contalibro WHERE tipo_movimento = 1", RowConflict::Kind::Deleted, 1},
        {"deposit changed", "UPDATE contalibro SET importo = 7, versione = versione + 1 WHERE tipo_movimento = 0",
         RowConflict::Kind::Changed, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TwoConnections a;
        const auto [out, in] = a.transfer(1, 2, at(2026, 3, 1), 100, u"Versamento"_s);
        // Loading by the deposit's ID still yields both leg IDs.
        journal::Transfer t = *journal::Transfer::load(a.db(), in);
        EXPECT_EQ(t.idPrelievo, out);
        EXPECT_EQ(t.idDeposito, in);
        a.other.exec(QString::fromLatin1(c.elsewhere));
        t.operazione = u"qui"_s;
        t.importo = *store::Money::parse(u"150"_s);
        EXPECT_EQ(conflictOf([&] { t.save(a.db()); }), c.kind);
        EXPECT_EQ(legs(a), c.legsAfter);
        // nothing of the refused save: no leg says "qui"
        EXPECT_EQ(a.db().scalar(u"SELECT COUNT(*) FROM contalibro WHERE operazione = 'qui'"_s).toInt(), 0);
    }

    // read again after a change elsewhere, it saves, and saves again
    TwoConnections a;
    const auto [out, in] = a.transfer(1, 2, at(2026, 3, 1), 100, u"Versamento"_s);
    a.other.exec(u"UPDATE contalibro SET importo = 7, versione = versione + 1 WHERE ID = ?"_s, {in});
    // Read after the change elsewhere, so this load sees both legs' current versions. Both saves
    // then go through and write text and amount to both legs, which is why the count is 2.
    journal::Transfer t = *journal::Transfer::load(a.db(), out);
    t.operazione = u"qui"_s;
    t.save(a.db());
    t.importo = *store::Money::parse(u"8"_s);
    t.save(a.db());
    EXPECT_EQ(a.db().scalar(u"SELECT COUNT(*) FROM contalibro WHERE operazione = 'qui' AND importo = 8"_s).toInt(), 2);
}
