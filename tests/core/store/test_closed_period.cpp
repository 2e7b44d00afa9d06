/*
 * Checks that a closing date set with setClosedUntil keeps every core write path out of the closed
 * days, and that imports and reopening respect it. ClosedArchive builds rows on both sides of
 * 31/12/2025 and only then closes the archive. snapshot records the rows a write may touch, so a
 * refused write can be shown to have left them unchanged. statement builds bank statements for the
 * import cases. The last test covers the password on reopening and the log of every change to the
 * closing date.
 */
#include <gtest/gtest.h>
#include <functional>
// The fixtures name only the fields a case is about.
#pragma GCC diagnostic ignored "-Wmissing-field-initializers"
#include "DueFixture.h"
#include "InvoiceFixtures.h"
#include "core/bank/StatementImporter.h"
#include "core/duedates/DueDate.h"
#include "core/einvoice/Importer.h"
#include "core/einvoice/InvoiceFiles.h"
#include "core/einvoice/Loader.h"
#include "core/journal/Movement.h"
#include "core/journal/Transfer.h"
#include "core/masterdata/Company.h"
#include "core/store/ArchiveSettings.h"
#include "core/store/ClosedPeriod.h"

using namespace Qt::StringLiterals;
using clb::store::ClosedPeriod;
using clb::store::ClosedPeriodError;
using clb::store::Money;
using clb::test::at;
namespace journal = clb::journal;
namespace duedates = clb::duedates;
namespace fe = clb::test::fe;

namespace {

// The closing day is closed as a whole. The fixture's movement at 23:59:59 of this day lies inside
// the period, and one at 00:00:00 of the next day lies outside.
const QDate kClosed(2025, 12, 31);

// An archive closed up to 31/12/2025 with a movement, a transfer and a due
// date on each side of the closing date.
struct ClosedArchive : clb::test::DueArchive {
    // Row IDs filled by the constructor, so each case can name the row on the closed or the open
    // side.
    qint64 banca = 0, cassa = 0, spesa = 0;
    qint64 mov2025 = 0, mov2026 = 0, due2025 = 0, due2026 = 0;
    // Stays 0 until the import case's setup stores the ID of the batch it imported.
    qint64 batch = 0;
    std::pair<qint64, qint64> tr2025, tr2026;
    ClosedArchive()
    {
        banca = account(u"Banca"_s, 0);
        cassa = account(u"Cassa"_s, 0);
        spesa = category(u"Spesa"_s);
        // The last second of the closed period; mov2026 below is the first open second, so the
        // pair tests the boundary from both sides.
        mov2025 = movement({.conto = banca, .tipo = 1, .data = at(2025, 12, 31, 23, 59, 59), .importo = 10,
                            .operazione = u"Vecchio"_s, .categoria = spesa});
        mov2026 = movement({.conto = banca, .tipo = 1, .data = at(2026, 1, 1, 0, 0, 0), .importo = 20,
                            .operazione = u"Nuovo"_s, .categoria = spesa});
        // Both legs of tr2025 fall in the closed period, and both legs of tr2026 fall after it.
        tr2025 = transfer(banca, cassa, at(2025, 6, 1, 0, 0), 50, u"Prelievo"_s);
        tr2026 = transfer(banca, cassa, at(2026, 2, 1, 0, 0), 60, u"Prelievo"_s);
        due2025 = due({.conto = banca, .categoria = spesa, .tipo = 1, .data = at(2025, 11, 30), .operazione = u"Affitto"_s,
                       .importo = 500});
        due2026 = due({.conto = banca, .categoria = spesa, .tipo = 1, .data = at(2026, 3, 30), .operazione = u"Affitto"_s,
                       .importo = 500});
        // Runs after every row is written, so the fixture's own inserts into 2025 are not refused.
        clb::store::setClosedUntil(db(), kClosed, u"mario"_s, clock->now());
    }
    // Every row a write path may touch, as text: what a refusal must leave as it was.
    QStringList snapshot()
    {
        QStringList out;
        // Values go through toString without their types, so a NULL and an empty text look alike
        // here. That is enough to tell whether a refused write changed a row.
        for (const QString& sql : {u"SELECT * FROM contalibro ORDER BY ID"_s, u"SELECT * FROM scadenzario ORDER BY ID"_s,
                                   u"SELECT * FROM importazioni_banca ORDER BY ID"_s,
                                   u"SELECT * FROM fatture_elettroniche ORDER BY ID"_s}) {
            clb::store::Query q(db(), sql);
            q.exec();
            while (q.next()) {
                QStringList cells;
                for (int i = 0; i < q.record().count(); ++i)
                    cells << q.value(i).toString();
                out << cells.join(u'|');
            }
        }
        return out;
    }
    journal::Movement newMovement(const QDateTime& when)
    {
        // The amount is 1000 cents (10.00), on the fixture's bank account and category; callers
        // only choose the date.
        journal::Movement m = journal::Movement::nuovo(1, when);
        m.idConto = banca;
        m.idCategoria = spesa;
        m.importo = Money::fromCents(1000);
        return m;
    }
    duedates::DueDate newDue(const QDateTime& when)
    {
        duedates::DueDate d = duedates::DueDate::nuovo(1, when);
        d.idConto = banca;
        d.idCategoria = spesa;
        d.importo = Money::fromCents(1000);
        return d;
    }
    journal::Transfer newTransfer(const QDate& out, const QDate& in)
    {
        // nuovo takes the withdrawal day, and the deposit day is set apart, so one case can put a
        // single leg in the closed period.
        journal::Transfer t = journal::Transfer::nuovo(out);
        t.dataDeposito = in;
        t.contoPrelievo = banca;
        t.contoDeposito = cassa;
        t.importo = Money::fromCents(700);
        return t;
    }
};

// A statement of the bank account with one line per day given.
clb::bank::Statement statement(const QList<QDate>& days, const QString& tag = u"K"_s)
{
    clb::bank::Statement s;
    s.formato = u"CSV"_s;
    int n = 0;
    for (const QDate& d : days) {
        clb::bank::StatementLine l;
        l.riga = ++n;
        l.data = d;
        l.importo = Money::fromCents(-1234 - n);
        l.descrizione = u"Riga %1"_s.arg(n);
        // The key is the tag plus the line number, "K1", "K2" and so on. Two statements built with
        // different tags therefore never share a key.
        l.chiave = tag + QString::number(n);
        s.lines.push_back(l);
    }
    return s;
}

} // namespace

// Every write path of the core, each once into the closed period (refused,
// naming the date, nothing written) and once just after it (written).
TEST(ClosedPeriod, EveryWritePathRefusesAClosedDayAndWritesNothing)
{
    struct Case {
        const char* name;
        std::function<void(ClosedArchive&)> closedWrite;
        std::function<void(ClosedArchive&)> openWrite;   // the same path outside the closed days
        // Defaults to a no-op; only the import-undo case prepares rows before the two writes.
        std::function<void(ClosedArchive&)> setup = [](ClosedArchive&) {};
    };
    using DD = duedates::DueDates;
    const std::vector<Case> cases = {
        {"nuovo movimento",
         [](ClosedArchive& a) { a.newMovement(at(2025, 12, 31, 23, 59, 59)).insert(a.db()); },
         [](ClosedArchive& a) { a.newMovement(at(2026, 1, 1, 0, 0, 0)).insert(a.db()); }},
        {"movimento modificato",
         [](ClosedArchive& a) {
             auto m = *journal::Movement::load(a.db(), a.mov2025);
             m.operazione = u"Cambiato"_s;
             m.update(a.db());
         },
         [](ClosedArchive& a) {
             auto m = *journal::Movement::load(a.db(), a.mov2026);
             m.operazione = u"Cambiato"_s;
             m.update(a.db());
         }},
        {"movimento spostato nel periodo chiuso",
         [](ClosedArchive& a) {
             // mov2026 lies in an open day, yet moving it to 1 December 2025 is refused, so the
             // new date is checked as well as the old one.
             auto m = *journal::Movement::load(a.db(), a.mov2026);
             m.dataOperazione = at(2025, 12, 1);
             m.update(a.db());
         },
         [](ClosedArchive& a) {
             auto m = *journal::Movement::load(a.db(), a.mov2026);
             m.dataOperazione = at(2026, 1, 2);
             m.update(a.db());
         }},
        {"movimento eliminato",
         [](ClosedArchive& a) { journal::Movement::remove(a.db(), a.mov2025); },
         [](ClosedArchive& a) { EXPECT_EQ(journal::Movement::remove(a.db(), a.mov2026), 1); }},
        {"nuovo giro conto con un giorno chiuso",
         [](ClosedArchive& a) { a.newTransfer(QDate(2026, 1, 1), kClosed).save(a.db()); },
         [](ClosedArchive& a) { a.newTransfer(QDate(2026, 1, 1), QDate(2026, 1, 1)).save(a.db()); }},
        {"giro conto modificato",
         [](ClosedArchive& a) {
             auto t = *journal::Transfer::load(a.db(), a.tr2025.first);
             // tr2025 moved entirely into 2026 is still refused, because the days it leaves are
             // closed.
             t.dataPrelievo = t.dataDeposito = QDate(2026, 1, 5);
             t.save(a.db());
         },
         [](ClosedArchive& a) {
             auto t = *journal::Transfer::load(a.db(), a.tr2026.first);
             t.operazione = u"Cambiato"_s;
             t.save(a.db());
         }},
        {"giro conto eliminato",
         [](ClosedArchive& a) { journal::Transfer::remove(a.db(), a.tr2025.second); },
         [](ClosedArchive& a) { EXPECT_EQ(journal::Transfer::remove(a.db(), a.tr2026.second), 2); }},
        {"nuova scadenza",
         [](ClosedArchive& a) { auto d = a.newDue(at(2025, 12, 31)); DD(a.db()).save(d, {}); },
         [](ClosedArchive& a) { auto d = a.newDue(at(2026, 1, 1)); DD(a.db()).save(d, {}); }},
        {"scadenza modificata",
         [](ClosedArchive& a) { auto d = *DD(a.db()).load(a.due2025); d.importo = Money::fromCents(1); DD(a.db()).update(d); },
         [](ClosedArchive& a) { auto d = *DD(a.db()).load(a.due2026); d.importo = Money::fromCents(1); DD(a.db()).update(d); }},
        {"scadenza spostata nel periodo chiuso",
         [](ClosedArchive& a) { auto d = *DD(a.db()).load(a.due2026); d.dataScadenza = at(2025, 1, 1); DD(a.db()).update(d); },
         [](ClosedArchive& a) { auto d = *DD(a.db()).load(a.due2026); d.dataScadenza = at(2026, 1, 1); DD(a.db()).update(d); }},
        {"scadenza eliminata",
         [](ClosedArchive& a) { DD(a.db()).remove(a.due2025); },
         [](ClosedArchive& a) { EXPECT_TRUE(DD(a.db()).remove(a.due2026)); }},
        {"serie di scadenze che entra nel periodo chiuso",
         [](ClosedArchive& a) {
             auto d = a.newDue(at(2026, 1, 15));
             // One instalment dated 15/12/2025 is enough to refuse the whole series, including the
             // February one. The open case keeps only the February instalment.
             DD(a.db()).save(d, {{QDate(2025, 12, 15), u"Rata"_s, Money::fromCents(100)},
                                 {QDate(2026, 2, 15), u"Rata"_s, Money::fromCents(100)}});
         },
         [](ClosedArchive& a) {
             auto d = a.newDue(at(2026, 1, 15));
             DD(a.db()).save(d, {{QDate(2026, 2, 15), u"Rata"_s, Money::fromCents(100)}});
         }},
        // the settlement's own day counts: a due date of the closed year may still be paid now
        {"scadenza pagata in un giorno chiuso",
         [](ClosedArchive& a) { DD(a.db()).setPagato(a.due2026, true, kClosed); },
         [](ClosedArchive& a) { EXPECT_TRUE(DD(a.db()).setPagato(a.due2025, true, QDate(2026, 1, 2))); }},
        // the import itself is on an open day; the period is then closed over it
        {"importazione di un estratto annullata",
         [](ClosedArchive& a) {
             // The import of 3 January 2026 was made while that day was open. Moving the closing
             // date past it with a direct UPDATE puts the imported line inside the period, so
             // undoing the import is refused.
             a.db().exec(u"UPDATE impostazioni SET chiuso_fino_al = '2026-01-31 00:00:00'"_s);
             clb::bank::StatementImporter(a.db()).undo(a.batch);
         },
         [](ClosedArchive& a) {
             // Putting the closing date back to 31/12/2025 reopens 3 January, so the same undo now
             // goes through.
             a.db().exec(u"UPDATE impostazioni SET chiuso_fino_al = '2025-12-31 00:00:00'"_s);
             clb::bank::StatementImporter(a.db()).undo(a.batch);
         },
         [](ClosedArchive& a) {
             clb::bank::StatementImporter imp(a.db());
             auto p = imp.preview(statement({QDate(2026, 1, 3)}), a.banca, u"e.csv"_s);
             p.rows[0].idCategoria = a.spesa;
             // The batch ID is kept on the fixture so both writes can undo the same import.
             a.batch = imp.run(p, a.clock->now()).batch;
         }},
    };
    // The open write follows the refused one on the same archive: the refusal left it as it was.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ClosedArchive a;
        c.setup(a);
        {
            // A throw of any other type leaves the lambda and fails the test. Only the absence of
            // any throw reaches ADD_FAILURE.
            const QStringList before = a.snapshot();
            try {
                c.closedWrite(a);
                ADD_FAILURE() << "written into the closed period";
            } catch (const ClosedPeriodError& e) {
                const QString text = QString::fromUtf8(e.what());
                // The expected prefix is built from the archive's current closing date, so the
                // import case expects 31/01/2026 rather than kClosed.
                const QString prefix = u"Periodo chiuso fino al %1: impossibile"_s.arg(
                    clb::store::dates::toItalian(ClosedPeriod(a.db()).until()));
                EXPECT_TRUE(text.startsWith(prefix)) << e.what();
            }
            EXPECT_EQ(a.snapshot(), before);
        }
        {
            const QStringList before = a.snapshot();
            EXPECT_NO_THROW(c.openWrite(a));
            // Requiring a change proves the open path really wrote something, so a path that
            // silently wrote nothing would not pass as allowed.
            EXPECT_NE(a.snapshot(), before);
        }
    }
}

TEST(ClosedPeriod, ABankImportSkipsTheLinesOfTheClosedPeriodEvenWhenChosen)
{
    ClosedArchive a;
    clb::bank::StatementImporter imp(a.db());
    // One line falls on the closing day and one on the first open day, so the preview must mark
    // only the first as closed and leave it unselected.
    auto p = imp.preview(statement({kClosed, QDate(2026, 1, 1)}), a.banca, u"e.csv"_s);
    ASSERT_EQ(p.rows.size(), 2u);
    using State = clb::bank::PlanRow::State;
    EXPECT_EQ(p.rows[0].state, State::PeriodoChiuso);
    EXPECT_FALSE(p.rows[0].selected);
    EXPECT_EQ(p.stateText(p.rows[0]), u"periodo chiuso fino al 31/12/2025: non importata"_s);
    EXPECT_EQ(p.rows[1].state, State::Nuovo);
    // chosen by hand all the same, and a line of the open days closed after the preview
    for (auto& r : p.rows) {
        // The plan is forced back to new and selected, so run must check the dates again itself
        // rather than trust the preview.
        r.state = State::Nuovo;
        r.selected = true;
        r.idCategoria = a.spesa;
    }
    // Previewed while 1 January 2026 is still open; the closing date is moved past it before this
    // plan runs.
    auto q = imp.preview(statement({QDate(2026, 1, 1), QDate(2026, 1, 10)}, u"F"_s), a.banca, u"f.csv"_s);
    const int before = a.count(u"SELECT COUNT(*) FROM contalibro"_s);
    const auto res = imp.run(p, a.clock->now());
    EXPECT_EQ(res.movimenti, 1);
    EXPECT_EQ(res.chiusi, 1);
    // The three rows are mov2025 and the two legs of tr2025. The count is unchanged, so the forced
    // closed line did not land.
    EXPECT_EQ(a.count(u"SELECT COUNT(*) FROM contalibro WHERE data_operazione <= '2025-12-31 23:59:59'"_s), 3);
    EXPECT_EQ(a.count(u"SELECT COUNT(*) FROM contalibro"_s), before + 1);
    EXPECT_TRUE(res.summary().contains(u"1 in periodo chiuso, non importati"_s)) << res.summary().toStdString();

    // Closing until 5 January turns q's 1 January line into a closed one after its preview. Its 10
    // January line stays open, hence one closed and one movement.
    clb::store::setClosedUntil(a.db(), QDate(2026, 1, 5), u"mario"_s, a.clock->now());
    for (auto& r : q.rows)
        r.idCategoria = a.spesa;
    const auto later = imp.run(q, a.clock->now());
    EXPECT_EQ(later.chiusi, 1);
    EXPECT_EQ(later.movimenti, 1);
}

TEST(ClosedPeriod, AnInvoiceWithADueDateInTheClosedPeriodIsFlaggedNotImported)
{
    ClosedArchive a;
    clb::masterdata::CompanyData c = clb::masterdata::Company::load(a.db());
    c.partitaIva = u"01234567897"_s;
    clb::masterdata::Company::save(a.db(), c);
    // Each invoice is dated 10/11/2025, inside the closed period, with one payment of 122.00 due
    // on the given day. Only the due date decides whether it is refused.
    auto invoice = [](const QString& numero, const QString& due) {
        fe::File f;
        f.bodies[0].numero = numero;
        f.bodies[0].data = u"2025-11-10"_s;
        f.bodies[0].pagamenti = {fe::Pay{u"122.00"_s, due}};
        return clb::einvoice::Loader().readBytes(numero, numero, fe::xml(f));
    };
    clb::einvoice::Importer imp(a.db());
    // A-1 falls due on the closing day and is flagged. A-2 falls due on 31/01/2026 and is
    // importable, even though both are dated in 2025.
    auto p = imp.preview({invoice(u"A-1"_s, u"2025-12-31"_s), invoice(u"A-2"_s, u"2026-01-31"_s)});
    ASSERT_EQ(p.rows.size(), 2u);
    EXPECT_EQ(p.rows[0].state, clb::einvoice::PlanRow::State::PeriodoChiuso);
    EXPECT_FALSE(p.rows[0].importable());
    EXPECT_EQ(p.rows[0].stateText(),
              u"periodo chiuso fino al 31/12/2025: la scadenza del 31/12/2025 non si può registrare"_s);
    EXPECT_TRUE(p.rows[1].importable());
    // Both rows are selected, but run imports only A-2, leaving no due date on 31/12/2025.
    for (auto& r : p.rows) {
        r.selected = true;
        r.idConto = a.banca;
        r.idCategoria = a.spesa;
    }
    const auto res = imp.run(p, clb::einvoice::InvoiceFiles::rootFor(a.archive), a.clock->now());
    EXPECT_EQ(res.imported, 1);
    EXPECT_EQ(a.count(u"SELECT COUNT(*) FROM scadenzario WHERE data_scadenza = '2026-01-31 00:00:00'"_s), 1);
    EXPECT_EQ(a.count(u"SELECT COUNT(*) FROM scadenzario WHERE data_scadenza = '2025-12-31 00:00:00'"_s), 0);
}

TEST(ClosedPeriod, ReopeningAsksThePasswordAndEveryChangeIsRecorded)
{
    ClosedArchive a;
    const QDateTime t1 = at(2026, 2, 1, 10, 0), t2 = at(2026, 2, 2, 11, 0), t3 = at(2026, 2, 3, 12, 0);
    // moving it later closes more: no password asked
    clb::store::ArchiveSettings(a.db()).setPassword(u"segreta"_s);
    // Moving the date from 31/12/2025 to 31/01/2026 only closes more days, so no password is
    // passed even though one is set.
    clb::store::setClosedUntil(a.db(), QDate(2026, 1, 31), u"mario"_s, t1);
    EXPECT_EQ(ClosedPeriod(a.db()).until(), QDate(2026, 1, 31));
    // earlier or cleared: reopening, refused without the password
    for (const QString& typed : {QString(), u"sbagliata"_s}) {
        EXPECT_THROW(clb::store::setClosedUntil(a.db(), QDate(2025, 6, 30), u"anna"_s, t2, typed), clb::store::DbError);
        EXPECT_THROW(clb::store::setClosedUntil(a.db(), QDate(), u"anna"_s, t2, typed), clb::store::DbError);
    }
    EXPECT_EQ(ClosedPeriod(a.db()).until(), QDate(2026, 1, 31));
    clb::store::setClosedUntil(a.db(), QDate(2025, 6, 30), u"anna"_s, t2, u"segreta"_s);
    clb::store::setClosedUntil(a.db(), QDate(), u"anna"_s, t3, u"segreta"_s);
    EXPECT_FALSE(ClosedPeriod(a.db()).until().isValid());
    // the same date again records nothing
    clb::store::setClosedUntil(a.db(), QDate(), u"anna"_s, t3);

    // Newest first. [0] is the clearing at t3, [1] the reopening from 31/01/2026 to 30/06/2025,
    // [2] mario's move to 31/01/2026, and [3] the fixture's first closing from no date to kClosed.
    const QList<clb::store::PeriodChange> log = clb::store::periodChanges(a.db());
    ASSERT_EQ(log.size(), 4);
    EXPECT_EQ(log[0].when, t3);
    EXPECT_EQ(log[0].user, u"anna"_s);
    EXPECT_EQ(log[0].from, QDate(2025, 6, 30));
    EXPECT_FALSE(log[0].to.isValid());
    EXPECT_TRUE(log[0].reopening());
    EXPECT_EQ(log[1].from, QDate(2026, 1, 31));
    EXPECT_EQ(log[1].to, QDate(2025, 6, 30));
    EXPECT_TRUE(log[1].reopening());
    EXPECT_EQ(log[2].user, u"mario"_s);
    EXPECT_FALSE(log[2].reopening());
    EXPECT_FALSE(log[3].from.isValid());
    EXPECT_EQ(log[3].to, kClosed);
    // open again: a day of 2025 takes a movement
    EXPECT_NO_THROW(a.newMovement(at(2025, 3, 1)).insert(a.db()));
}
