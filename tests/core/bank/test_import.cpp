/*
 * Checks StatementImporter: CsvReader reads a bank statement, preview turns it into an ImportPlan,
 * and run writes it as one batch that can be undone. Each plan row carries a state, a proposed
 * category or due date, and a reason. BankArchive adds two accounts with IBANs, three categories
 * and two contacts to DueArchive. Its helpers read Italian CSV rows, preview against Banca by
 * default, and give a category to new rows before running. The tests cover repeated and
 * overlapping statements, hand-typed movements, due dates, transfers between the accounts,
 * category proposals, undo and an import that fails part-way.
 */
#include <gtest/gtest.h>
// The fixtures name only the fields a case is about.
#pragma GCC diagnostic ignored "-Wmissing-field-initializers"
#include "BankFixtures.h"
#include "DueFixture.h"
#include "core/bank/CsvReader.h"
#include "core/bank/StatementImporter.h"
#include "core/masterdata/Refusal.h"

using namespace Qt::StringLiterals;

using namespace clb::bank;
using clb::store::Money;
using clb::test::at;
using State = PlanRow::State;

namespace {

// Two bank accounts with IBANs, a few categories and contacts.
struct BankArchive : clb::test::DueArchive {
    // IDs of the seeded rows, set by the constructor and used by the tests as expected values.
    qint64 banca = 0, posta = 0, spesa = 0, viaggi = 0, vendite = 0, rossi = 0, luce = 0;
    BankArchive()
    {
        banca = account(QStringLiteral("Banca"), 0);
        posta = account(QStringLiteral("Posta"), 0);
        // Each account gets its own IBAN so a statement can name either one by IBAN; Luce Spa's
        // IBAN below lets a statement line find that counterparty.
        db().exec(u"UPDATE tab_conti SET iban = ? WHERE ID = ?"_s, {QString::fromLatin1(clb::test::bankfile::kIban), banca});
        db().exec(u"UPDATE tab_conti SET iban = 'IT02A0300203280000400162854' WHERE ID = ?"_s, {posta});
        spesa = category(QStringLiteral("Spesa"));
        viaggi = category(QStringLiteral("Viaggi"));
        vendite = category(QStringLiteral("Vendite"));
        rossi = contact(QStringLiteral("Rossi Srl"), QStringLiteral("C1"));
        luce = contact(QStringLiteral("Luce Spa"), QStringLiteral("C2"));
        db().exec(u"UPDATE anagrafiche SET iban = 'IT40S0542811101000000654321' WHERE ID = ?"_s, {luce});
    }
    // "Data;Valuta;Descrizione;Importo" rows read with the guessed profile.
    Statement csv(const QStringList& rows)
    {
        const QByteArray bytes = clb::test::bankfile::italianCsv(rows);
        // The profile is guessed from the same bytes that are then read; a read error fails the
        // test, but the statement is still returned.
        Reading r = CsvReader().read(bytes, CsvReader().guess(bytes));
        EXPECT_TRUE(r.ok()) << r.error.toStdString();
        return r.statement;
    }
    // A conto of 0 selects Banca, which every test imports into.
    ImportPlan plan(const Statement& s, qint64 conto = 0) { return StatementImporter(db()).preview(s, conto ? conto : banca, QStringLiteral("estratto.csv")); }
    // Rows without a category get "Spesa".
    ImportResult run(ImportPlan& p)
    {
        // Only new rows that lack a category get Spesa; rows in any other state run as previewed.
        for (PlanRow& r : p.rows)
            if (r.state == State::Nuovo && r.idCategoria == 0)
                r.idCategoria = spesa;
        return StatementImporter(db()).run(p, clock->now());
    }
    int movements(qint64 conto) { return count(QStringLiteral("SELECT COUNT(*) FROM contalibro WHERE ID_conto = ?"), {conto}); }
    // Gives one display text per row through stateText, such as nuovo or già presente.
    QStringList states(const ImportPlan& p)
    {
        QStringList out;
        for (const PlanRow& r : p.rows)
            out << p.stateText(r);
        return out;
    }
};

// Two identical coffee lines on the same day, which must both be kept, and a motorway toll on the
// 5th.
const QStringList kJanuary = {
    QStringLiteral("02/01/2026;02/01/2026;Caffe bar;-1,20"),
    QStringLiteral("02/01/2026;02/01/2026;Caffe bar;-1,20"),
    QStringLiteral("05/01/2026;05/01/2026;Pagamento AUTOSTRADE PER L'ITALIA;-12,40"),
};

} // namespace

TEST(BankImport, NeverTwiceWhetherTheSameOrAnOverlappingStatement)
{
    BankArchive a;
    ImportPlan first = a.plan(a.csv(kJanuary));
    EXPECT_EQ(a.states(first), (QStringList{u"nuovo"_s, u"nuovo"_s, u"nuovo"_s}));
    const ImportResult r1 = a.run(first);
    EXPECT_EQ(r1.movimenti, 3);   // the two coffees are two movements
    EXPECT_EQ(a.movements(a.banca), 3);

    // the same file again: nothing new, nothing written, no batch
    ImportPlan again = a.plan(a.csv(kJanuary));
    EXPECT_EQ(a.states(again), (QStringList{u"già presente"_s, u"già presente"_s, u"già presente"_s}));
    const ImportResult r2 = a.run(again);
    EXPECT_EQ(r2.movimenti, 0);
    EXPECT_EQ(r2.giaPresenti, 3);
    EXPECT_EQ(r2.batch, 0);
    EXPECT_EQ(a.movements(a.banca), 3);

    // an overlapping one with a third coffee that day: only what is new
    QStringList overlap = kJanuary;
    overlap << QStringLiteral("02/01/2026;02/01/2026;Caffe bar;-1,20") << QStringLiteral("07/01/2026;07/01/2026;Pane;-2,00");
    ImportPlan third = a.plan(a.csv(overlap));
    // Identical lines are matched one stored movement each: two coffees find the two already
    // stored, and the third is new, like the bread.
    EXPECT_EQ(a.states(third), (QStringList{u"già presente"_s, u"già presente"_s, u"già presente"_s, u"nuovo"_s, u"nuovo"_s}));
    EXPECT_EQ(a.run(third).movimenti, 2);
    EXPECT_EQ(a.movements(a.banca), 5);
}

TEST(BankImport, AMovementTypedByHandIsAlreadyThere)
{
    BankArchive a;
    // A payment (tipo 1) typed on 3 January for 12,40, two days before the statement's toll line
    // of the same amount.
    const qint64 typed = a.movement({.conto = a.banca, .tipo = 1, .data = at(2026, 1, 3), .importo = 12.40,
                                     .operazione = QStringLiteral("Autostrada"), .categoria = a.viaggi});
    // the same amount in the other account, or the other kind, is not it
    a.movement({.conto = a.posta, .tipo = 1, .data = at(2026, 1, 2), .importo = 1.20, .operazione = QStringLiteral("x"), .categoria = a.spesa});
    ImportPlan p = a.plan(a.csv(kJanuary));
    // The coffees stay new: the only 1,20 payment is in Posta, and the statement goes to Banca.
    EXPECT_EQ(a.states(p), (QStringList{u"nuovo"_s, u"nuovo"_s, u"già presente"_s}));
    EXPECT_EQ(p.rows[2].idPresente, typed);
    // A row matched to an existing movement starts unselected.
    EXPECT_FALSE(p.rows[2].selected);
    a.run(p);
    // it took the line's key: the next import knows it by the key
    EXPECT_EQ(a.db().scalar(u"SELECT chiave_banca FROM contalibro WHERE ID = ?"_s, {typed}).toString(), p.lineOf(p.rows[2]).chiave);
    // a line more than a few days away is another movement
    ImportPlan far = a.plan(a.csv({QStringLiteral("20/01/2026;20/01/2026;Autostrada;-12,40")}));
    EXPECT_EQ(a.states(far), QStringList{u"nuovo"_s});
}

TEST(BankImport, PaysTheDueDateItNamesThroughTheSettlementPath)
{
    BankArchive a;
    // Rossi's receivable of 1220 due on 31 January, with the reference 12/2026 that the second
    // statement line quotes.
    const qint64 due = a.due({.conto = a.banca, .categoria = a.vendite, .controparte = a.rossi, .tipo = 0,
                              .data = at(2026, 1, 31), .operazione = QStringLiteral("Fattura 12"), .importo = 1220,
                              .riferimento = QStringLiteral("12/2026")});
    // the same amount from someone else
    a.due({.conto = a.banca, .categoria = a.vendite, .controparte = a.luce, .tipo = 0, .data = at(2026, 1, 31),
           .operazione = QStringLiteral("Altro"), .importo = 1220});
    // All three lines are incoming 1.220,00: the first names Rossi, the second quotes the
    // reference, and the third names someone unknown.
    const Statement s = a.csv({QStringLiteral("10/01/2026;10/01/2026;Bonifico da ROSSI SRL;1.220,00"),
                               QStringLiteral("11/01/2026;11/01/2026;Bonifico saldo fatt. 12/2026;1.220,00"),
                               QStringLiteral("12/01/2026;12/01/2026;Bonifico da Neri;1.220,00")});
    ImportPlan p = a.plan(s);
    // The amount alone is not enough: the Neri line of the same amount gets no due date, and
    // Luce's 1220 is not proposed for the Rossi line.
    ASSERT_EQ(p.rows[0].state, State::PagaScadenza);
    EXPECT_EQ(p.rows[0].idScadenza, due);
    EXPECT_EQ(a.states(p)[0], QStringLiteral("paga la scadenza «Fattura 12» del 31/01/2026"));
    // the due date is taken by the first line: the second one that names it is not proposed it again
    EXPECT_EQ(p.rows[1].state, State::Nuovo);
    EXPECT_EQ(p.rows[2].state, State::Nuovo);
    // Only the first line is imported.
    p.rows[1].selected = p.rows[2].selected = false;
    const ImportResult r = a.run(p);
    EXPECT_EQ(r.saldate, 1);
    EXPECT_EQ(a.db().scalar(u"SELECT pagato FROM scadenzario WHERE ID = ?"_s, {due}).toInt(), 1);
    // The movement takes its category, counterparty, description and amount from the due date, but
    // its date is the statement line's 10 January, not the 31st.
    clb::store::Query q(a.db(), u"SELECT ID_categoria, ID_controparte, operazione, importo, data_operazione FROM contalibro"_s);
    q.exec();
    ASSERT_TRUE(q.next());
    EXPECT_EQ(q.value(0).toLongLong(), a.vendite);
    EXPECT_EQ(q.value(1).toLongLong(), a.rossi);
    EXPECT_EQ(q.value(2).toString(), QStringLiteral("Fattura 12"));
    EXPECT_EQ(q.value(3).toDouble(), 1220.0);
    EXPECT_TRUE(q.value(4).toString().startsWith(QStringLiteral("2026-01-10")));
}

TEST(BankImport, TwoDueDatesOfTheSameAmountLeaveTheChoiceToTheUser)
{
    BankArchive a;
    const qint64 d1 = a.due({.conto = a.banca, .categoria = a.spesa, .controparte = a.luce, .tipo = 1, .data = at(2026, 1, 10),
                             .operazione = QStringLiteral("Bolletta novembre"), .importo = 80});
    const qint64 d2 = a.due({.conto = a.banca, .categoria = a.spesa, .controparte = a.luce, .tipo = 1, .data = at(2026, 2, 10),
                             .operazione = QStringLiteral("Bolletta dicembre"), .importo = 80});
    // One -80,00 debit that fits both bills equally.
    ImportPlan p = a.plan(a.csv({QStringLiteral("12/01/2026;12/01/2026;SDD Luce Spa;-80,00")}));
    ASSERT_EQ(p.rows[0].state, State::PagaScadenza);
    // Both candidates are listed in order, and neither is chosen.
    EXPECT_EQ(p.rows[0].scadenze, (std::vector<qint64>{d1, d2}));
    EXPECT_EQ(p.rows[0].idScadenza, 0);
    // Running while the choice is still open is refused, and nothing is written.
    EXPECT_THROW(a.run(p), clb::masterdata::Refusal);
    EXPECT_EQ(a.movements(a.banca), 0);
    // Once the December bill is chosen, only that one becomes paid.
    p.rows[0].idScadenza = d2;
    a.run(p);
    EXPECT_EQ(a.count(u"SELECT COUNT(*) FROM scadenzario WHERE pagato = 1"_s), 1);
    EXPECT_EQ(a.db().scalar(u"SELECT pagato FROM scadenzario WHERE ID = ?"_s, {d2}).toInt(), 1);
}

TEST(BankImport, TransfersBecomePairsNotAnExpenseAndAnIncome)
{
    BankArchive a;
    // the other leg typed in the other account as a plain receipt
    const qint64 typed = a.movement({.conto = a.posta, .tipo = 0, .data = at(2026, 1, 9), .importo = 500,
                                     .operazione = QStringLiteral("Versamento"), .categoria = a.vendite});
    const QString postaIban = QStringLiteral("IT02A0300203280000400162854");
    Statement s = a.csv({QStringLiteral("08/01/2026;08/01/2026;Giroconto a Posta;-500,00"),
                         QStringLiteral("15/01/2026;15/01/2026;Giroconto;-200,00")});
    s.lines[1].iban = postaIban;   // the other account named by its IBAN, nothing typed there yet
    ImportPlan p = a.plan(s);
    // Both lines become transfers with Posta; the first reuses the typed receipt as its other leg.
    EXPECT_EQ(a.states(p), (QStringList{u"giroconto con Posta"_s, u"giroconto con Posta"_s}));
    EXPECT_EQ(p.rows[0].idMovimentoGiro, typed);
    const ImportResult r = a.run(p);
    EXPECT_EQ(r.giroconti, 2);
    // Two pairs give four flagged rows: the typed receipt becomes a leg, and the second pair gets
    // a new 200 receipt in Posta.
    EXPECT_EQ(a.count(u"SELECT COUNT(*) FROM contalibro WHERE giro_conto = 1"_s), 4);
    // each pair linked by its payment leg, the typed leg now one of them
    const qint64 link = a.db().scalar(u"SELECT ID_giro_conto FROM contalibro WHERE ID = ?"_s, {typed}).toLongLong();
    EXPECT_EQ(a.count(u"SELECT COUNT(*) FROM contalibro WHERE ID_giro_conto = ? AND ID_conto = ? AND tipo_movimento = 1 AND ID = ?"_s,
                      {link, a.banca, link}), 1);
    EXPECT_EQ(a.count(u"SELECT COUNT(*) FROM contalibro WHERE ID_conto = ? AND importo = 200 AND tipo_movimento = 0"_s, {a.posta}), 1);
    // undone, the typed movement is as it was
    StatementImporter(a.db()).undo(r.batch);
    EXPECT_EQ(a.count(u"SELECT COUNT(*) FROM contalibro"_s), 1);
    EXPECT_EQ(a.count(u"SELECT COUNT(*) FROM contalibro WHERE ID = ? AND giro_conto = 0 AND ID_categoria = ?"_s, {typed, a.vendite}), 1);
}

TEST(BankImport, CategoriesFromRulesAndHistorySayWhy)
{
    BankArchive a;
    // History for Luce Spa: a payment in Spesa with Luce as counterparty.
    a.movement({.conto = a.banca, .tipo = 1, .data = at(2025, 12, 1), .importo = 30, .operazione = QStringLiteral("Luce Spa - bolletta"),
                .categoria = a.spesa, .controparte = a.luce});
    // Three earlier payments mentioning TELEPASS, all in Viaggi, on three consecutive days.
    for (int i = 0; i < 3; ++i)
        a.movement({.conto = a.banca, .tipo = 1, .data = at(2025, 11, 1 + i), .importo = 9,
                    .operazione = QStringLiteral("Pagamento TELEPASS pedaggi"), .categoria = a.viaggi});
    BankRule rule{0, QStringLiteral("autostrade"), a.viaggi, 0};
    StatementImporter(a.db()).addRule(rule);
    Statement s = a.csv({QStringLiteral("05/01/2026;05/01/2026;Pagamento AUTOSTRADE PER L'ITALIA;-12,40"),
                         QStringLiteral("06/01/2026;06/01/2026;Telepass gennaio;-9,00"),
                         QStringLiteral("07/01/2026;07/01/2026;SDD bolletta;-45,00"),
                         QStringLiteral("08/01/2026;08/01/2026;Qualcosa di mai visto;-1,00")});
    s.lines[2].iban = QStringLiteral("IT40S0542811101000000654321");   // Luce Spa's
    const ImportPlan p = a.plan(s);
    // The rule matches the upper-case AUTOSTRADE, so rule matching ignores case.
    EXPECT_EQ(p.rows[0].idCategoria, a.viaggi);
    EXPECT_EQ(p.rows[0].motivo, QStringLiteral("regola «autostrade»"));
    EXPECT_EQ(p.rows[1].idCategoria, a.viaggi);
    // No rule fits this line, so history gives Viaggi, and the reason cites the 3 movements and
    // the word they share.
    EXPECT_EQ(p.rows[1].motivo, QStringLiteral("come 3 movimenti con «TELEPASS»"));
    // The IBAN finds Luce Spa, and the category of its earlier movement, Spesa, follows.
    EXPECT_EQ(p.rows[2].idControparte, a.luce);
    EXPECT_EQ(p.rows[2].idCategoria, a.spesa);
    EXPECT_TRUE(p.rows[2].motivo.contains(QStringLiteral("stessa controparte")));
    // With nothing to go on, the row has no category and an empty reason.
    EXPECT_EQ(p.rows[3].idCategoria, 0);
    EXPECT_TRUE(p.rows[3].motivo.isEmpty());
}

TEST(BankImport, UndoTheLastBatchWhileNothingOfItChanged)
{
    BankArchive a;
    const qint64 due = a.due({.conto = a.banca, .categoria = a.spesa, .controparte = a.luce, .tipo = 1, .data = at(2026, 1, 10),
                              .operazione = QStringLiteral("Bolletta"), .importo = 80});
    ImportPlan p1 = a.plan(a.csv({QStringLiteral("02/01/2026;02/01/2026;Pane;-2,00")}));
    a.run(p1);
    // Four lines: the SDD that pays the 80 due date, and the three from kJanuary.
    ImportPlan p2 = a.plan(a.csv(QStringList{QStringLiteral("12/01/2026;12/01/2026;SDD Luce Spa;-80,00")} + kJanuary));
    const ImportResult r2 = a.run(p2);
    ASSERT_EQ(r2.movimenti, 4);
    StatementImporter imp(a.db());
    // lastBatch gives the newest batch along with a refusal text, which stays empty while the
    // batch may be undone.
    auto last = imp.lastBatch();
    ASSERT_TRUE(last);
    EXPECT_EQ(last->id, r2.batch);
    EXPECT_TRUE(last->refusal.isEmpty());

    // one of its movements changed by hand: refused, nothing undone
    const qint64 changed = a.db().scalar(u"SELECT MAX(ID) FROM contalibro"_s).toLongLong();
    a.db().exec(u"UPDATE contalibro SET operazione = 'corretto' WHERE ID = ?"_s, {changed});
    EXPECT_FALSE(imp.lastBatch()->refusal.isEmpty());
    EXPECT_THROW(imp.undo(r2.batch), clb::masterdata::Refusal);
    EXPECT_EQ(a.movements(a.banca), 5);

    // changed back, it may go: the batch's movements leave, the due date is open again, the earlier batch stays
    a.db().exec(u"UPDATE contalibro SET operazione = ? WHERE ID = ?"_s, {QStringLiteral("Pagamento AUTOSTRADE PER L'ITALIA"), changed});
    imp.undo(r2.batch);
    EXPECT_EQ(a.movements(a.banca), 1);
    EXPECT_EQ(a.db().scalar(u"SELECT pagato FROM scadenzario WHERE ID = ?"_s, {due}).toInt(), 0);
    // The earlier Pane batch is the last batch again.
    EXPECT_EQ(imp.lastBatch()->id, a.db().scalar(u"SELECT MIN(ID) FROM importazioni_banca"_s).toLongLong());
    // and the lines come in again as new
    EXPECT_EQ(a.states(a.plan(a.csv(kJanuary))), (QStringList{u"nuovo"_s, u"nuovo"_s, u"nuovo"_s}));
}

TEST(BankImport, AFailureHalfWayLeavesTheArchiveAsItWas)
{
    BankArchive a;
    const qint64 due = a.due({.conto = a.banca, .categoria = a.spesa, .controparte = a.luce, .tipo = 1, .data = at(2026, 1, 10),
                              .operazione = QStringLiteral("Bolletta"), .importo = 80});
    // The line that pays the due date comes last, after three plain lines.
    ImportPlan p = a.plan(a.csv(kJanuary + QStringList{QStringLiteral("12/01/2026;12/01/2026;SDD Luce Spa;-80,00")}));
    ASSERT_EQ(p.rows[3].idScadenza, due);
    a.db().exec(u"DELETE FROM scadenzario WHERE ID = ?"_s, {due});   // gone between preview and import
    EXPECT_THROW(a.run(p), clb::masterdata::Refusal);
    // Not even the three lines before it remain, and there is no batch row: the import writes
    // everything or nothing.
    EXPECT_EQ(a.count(u"SELECT COUNT(*) FROM contalibro"_s), 0);
    EXPECT_EQ(a.count(u"SELECT COUNT(*) FROM importazioni_banca"_s), 0);
}

TEST(BankImport, TheAccountIsProposedFromTheFilesIban)
{
    BankArchive a;
    // Lower case and spaces are ignored when matching Banca's IBAN; an IBAN that belongs to no
    // account gives 0.
    EXPECT_EQ(StatementImporter(a.db()).accountForIban(QStringLiteral("it60 x054 2811 1010 0000 0123 456")), a.banca);
    EXPECT_EQ(StatementImporter(a.db()).accountForIban(QStringLiteral("DE89370400440532013000")), 0);
}

// The movements near the statement's days are read through the date index when
// they are a small share of the archive and in table order otherwise: the
// proposals must not depend on which.
TEST(BankImport, TheSameProposalsWhetherTheDaysAreAFewOrMostOfTheArchive)
{
    BankArchive a;
    const qint64 typed = a.movement({.conto = a.banca, .tipo = 1, .data = at(2026, 1, 3), .importo = 12.40,
                                     .operazione = QStringLiteral("Autostrada"), .categoria = a.viaggi});
    const qint64 leg = a.movement({.conto = a.posta, .tipo = 0, .data = at(2026, 1, 9), .importo = 500,
                                   .operazione = QStringLiteral("Versamento"), .categoria = a.vendite});
    // The coffee imported here is reported below with idPresente 0, the typed toll with its own
    // ID, and the transfer with the typed Posta leg.
    ImportPlan imported = a.plan(a.csv({QStringLiteral("02/01/2026;02/01/2026;Caffe bar;-1,20")}));
    a.run(imported);
    const Statement s = a.csv({QStringLiteral("02/01/2026;02/01/2026;Caffe bar;-1,20"),
                               QStringLiteral("05/01/2026;05/01/2026;Pagamento AUTOSTRADE PER L'ITALIA;-12,40"),
                               QStringLiteral("08/01/2026;08/01/2026;Giroconto a Posta;-500,00"),
                               QStringLiteral("09/01/2026;09/01/2026;Pane;-2,00")});
    auto seen = [&] {
        QStringList out;
        const ImportPlan p = a.plan(s);
        for (const PlanRow& r : p.rows)
            out << QStringLiteral("%1 %2 %3").arg(p.stateText(r)).arg(r.idPresente).arg(r.idMovimentoGiro);
        return out;
    };
    const QStringList few = seen();
    EXPECT_EQ(few, (QStringList{u"già presente 0 0"_s, QStringLiteral("già presente %1 0").arg(typed),
                                QStringLiteral("giroconto con Posta 0 %1").arg(leg), u"nuovo 0 0"_s}));
    // years of movements before: the statement's days become a small share
    a.db().exec(u"BEGIN"_s);
    for (int i = 0; i < 400; ++i)
        a.movement({.conto = i % 2 ? a.banca : a.posta, .tipo = i % 3 ? 1 : 0, .data = at(2020, 1, 1).addDays(i * 3),
                    .importo = 12.40, .operazione = QStringLiteral("Prima"), .categoria = a.spesa});
    a.db().exec(u"COMMIT"_s);
    EXPECT_EQ(seen(), few);
}
