#include <gtest/gtest.h>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <functional>
// The fixtures name only the fields a case is about.
#pragma GCC diagnostic ignored "-Wmissing-field-initializers"
#include "DueFixture.h"
#include "core/duedates/DueDate.h"
#include "core/journal/Attachments.h"
#include "core/journal/Movement.h"
#include "core/journal/Transfer.h"
#include "core/masterdata/Contacts.h"
#include "core/store/Bin.h"
#include "core/store/ClosedPeriod.h"
#include "core/store/OpeningCheck.h"
#include "core/store/Upgrade.h"

using namespace Qt::StringLiterals;
using clb::store::Bin;
using clb::store::BinKind;
using clb::store::MissingLink;
using clb::test::at;
namespace journal = clb::journal;

namespace {

// Rows of every shape a binned row may have: VAT, competence dates, NULLs,
// a contact, a transfer pair, due dates, contacts.
struct BinArchive : clb::test::DueArchive {
    qint64 banca = 0, cassa = 0, spesa = 0, vendite = 0, rossi = 0, bianchi = 0;
    qint64 plain = 0, vat = 0, other = 0, dueId = 0;
    std::pair<qint64, qint64> pair;
    explicit BinArchive(const QDateTime& now = at(2026, 5, 15, 10, 30), const QByteArray& ini = {})
        : clb::test::DueArchive(now, ini)
    {
        banca = account(u"Banca"_s, 100);
        cassa = account(u"Cassa"_s, 0);
        spesa = category(u"Spesa"_s);
        vendite = category(u"Vendite"_s);
        rossi = contact(u"Rossi Srl"_s, u"R1"_s);
        bianchi = contact(u"Bianchi"_s, QVariant());
        plain = movement({.conto = banca, .tipo = 1, .data = at(2026, 3, 2, 10, 15), .importo = 12.5,
                          .operazione = u"Pane"_s, .categoria = spesa});
        vat = movement({.conto = banca, .tipo = 0, .data = at(2026, 3, 5), .importo = 122, .operazione = u"Fattura 7"_s,
                        .categoria = vendite, .controparte = rossi, .riferimento = u"7"_s,
                        .dataDocumento = QDate(2026, 3, 1), .compInizio = QDate(2026, 1, 1), .compFine = QDate(2026, 3, 31)});
        db().exec(u"UPDATE contalibro SET iva_percentuale = 22, iva = 22, versione = 3 WHERE ID = ?"_s, {vat});
        other = movement({.conto = cassa, .tipo = 1, .data = at(2026, 4, 1), .importo = 0.01, .categoria = spesa});
        pair = transfer(banca, cassa, at(2026, 3, 10, 0, 0), 40, u"Prelievo"_s);
        dueId = due({.conto = banca, .categoria = spesa, .controparte = rossi, .tipo = 1, .data = at(2026, 6, 30),
                         .operazione = u"Affitto"_s, .importo = 500, .riferimento = u"F-1"_s,
                         .dataDocumento = at(2026, 6, 1)});
    }
    // Every row of a table with each value's type: a restore must give them back exactly.
    QStringList rows(const QString& table, const QString& order = u"ID"_s)
    {
        QStringList out;
        clb::store::Query q(db(), u"SELECT * FROM "_s + table + u" ORDER BY "_s + order);
        q.exec();
        while (q.next()) {
            QStringList cells;
            for (int i = 0; i < q.record().count(); ++i) {
                const QVariant v = q.value(i);
                cells << (v.isNull() ? u"NULL"_s : QString::fromLatin1(v.typeName()) + u':' + v.toString());
            }
            out << cells.join(u'|');
        }
        return out;
    }
    QStringList all() { return rows(u"contalibro"_s) + rows(u"scadenzario"_s) + rows(u"anagrafiche"_s); }
    // The running totals against the movements, as the opening compares them.
    bool totalsExact() { return clb::store::compareRunningTotals(db()).kind == clb::store::CheckFinding::Kind::Sound; }
    qint64 lastEntry() { return db().scalar(u"SELECT MAX(ID) FROM cestino"_s).toLongLong(); }
};

} // namespace

// Each kind of deletion goes to the bin and comes back row for row, values and
// types, IDs included; the running totals agree with the movements after each step.
TEST(Bin, DeleteAndRestoreGiveBackEveryRowAsItWas)
{
    struct Case {
        const char* name;
        BinKind kind;
        std::function<int(BinArchive&)> remove;   // the rows it took away
    };
    const QDateTime when = at(2026, 5, 15, 10, 30);
    const std::vector<Case> cases = {
        {"movimento con IVA e competenza", BinKind::Movimento,
         [&](BinArchive& a) { return journal::Movement::remove(a.db(), a.vat, when); }},
        {"movimento semplice", BinKind::Movimento,
         [&](BinArchive& a) { return journal::Movement::remove(a.db(), a.plain, when); }},
        {"giro conto dalla gamba del deposito", BinKind::Giroconto,
         [&](BinArchive& a) { return journal::Transfer::remove(a.db(), a.pair.second, when); }},
        {"scadenza", BinKind::Scadenza,
         [&](BinArchive& a) { return clb::duedates::DueDates(a.db()).remove(a.dueId, when) ? 1 : 0; }},
        {"anagrafica senza codice", BinKind::Anagrafica,
         [&](BinArchive& a) { clb::masterdata::Contacts(a.db()).remove(a.bianchi, when); return 1; }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        BinArchive a;
        const QStringList before = a.all();
        const int gone = c.remove(a);
        EXPECT_GT(gone, 0);
        EXPECT_EQ(a.all().size(), before.size() - gone);
        EXPECT_TRUE(a.totalsExact());
        const QList<clb::store::BinEntry> entries = Bin(a.db()).entries();
        ASSERT_EQ(entries.size(), 1);
        EXPECT_EQ(entries[0].tipo, c.kind);
        EXPECT_EQ(entries[0].eliminatoIl, when);
        EXPECT_FALSE(entries[0].descrizione.isEmpty());

        Bin(a.db()).restore(entries[0].id);
        EXPECT_EQ(a.all(), before);
        EXPECT_TRUE(a.totalsExact());
        EXPECT_TRUE(Bin(a.db()).entries().isEmpty());
        EXPECT_EQ(a.count(u"SELECT COUNT(*) FROM cestino_"_s + (c.kind == BinKind::Scadenza ? u"scadenzario"_s
                                                             : c.kind == BinKind::Anagrafica ? u"anagrafiche"_s
                                                                                             : u"contalibro"_s)), 0);
    }
}

// A transfer is one entry holding both legs; restored, it is the same pair.
TEST(Bin, ATransferGoesAndComesBackAsAPair)
{
    BinArchive a;
    const QStringList before = a.rows(u"contalibro"_s);
    EXPECT_EQ(journal::Transfer::remove(a.db(), a.pair.first, at(2026, 5, 1)), 2);
    EXPECT_EQ(a.count(u"SELECT COUNT(*) FROM contalibro WHERE giro_conto = 1"_s), 0);
    const auto entries = Bin(a.db()).entries();
    ASSERT_EQ(entries.size(), 1);
    EXPECT_EQ(entries[0].descrizione, u"Banca → Cassa: Prelievo"_s);
    EXPECT_EQ(entries[0].importo, clb::store::Money::fromCents(4000));
    Bin(a.db()).restore(entries[0].id);
    EXPECT_EQ(a.rows(u"contalibro"_s), before);
    const auto t = journal::Transfer::load(a.db(), a.pair.second);
    ASSERT_TRUE(t);
    EXPECT_EQ(t->idPrelievo, a.pair.first);
    EXPECT_EQ(t->idDeposito, a.pair.second);
    EXPECT_TRUE(a.totalsExact());
}

// Later steps of the same archive: several entries, restored out of order,
// one removed for good; a later edit of a restored movement still checks its version.
TEST(Bin, TotalsStayExactThroughEveryStep)
{
    BinArchive a;
    const QDateTime when = at(2026, 5, 15);
    journal::Movement::remove(a.db(), a.plain, when);
    const qint64 first = a.lastEntry();
    journal::Transfer::remove(a.db(), a.pair.first, when);
    const qint64 second = a.lastEntry();
    journal::Movement::remove(a.db(), a.other, when);
    const qint64 third = a.lastEntry();
    EXPECT_TRUE(a.totalsExact());
    Bin(a.db()).restore(second);
    EXPECT_TRUE(a.totalsExact());
    Bin(a.db()).removeForGood(first);
    EXPECT_TRUE(a.totalsExact());
    Bin(a.db()).restore(third);
    EXPECT_TRUE(a.totalsExact());
    EXPECT_FALSE(journal::Movement::load(a.db(), a.plain));
    auto m = *journal::Movement::load(a.db(), a.other);
    m.operazione = u"Corretto"_s;
    m.update(a.db());
    // the totals rebuilt from scratch are the ones the triggers kept
    const QString totals = QString::fromLatin1(clb::store::kRunningTotalsTable) + u" WHERE centesimi <> 0"_s;
    const QString order = u"ID_conto, mese, tipo_movimento"_s;
    const QStringList kept = a.rows(totals, order);
    ASSERT_FALSE(kept.isEmpty());
    clb::store::rebuildRunningTotals(a.db());
    EXPECT_EQ(a.rows(totals, order), kept);
}

// Gone account and category: told, with what is missing; restored into the
// ones chosen. A closed day and a code taken meanwhile are refused; nothing moves.
TEST(Bin, ARestoreThatCannotGoBackAsItWasSaysWhy)
{
    BinArchive a;
    const QDateTime when = at(2026, 5, 15);
    journal::Movement::remove(a.db(), a.other, when);   // Cassa, Spesa
    const qint64 entry = a.lastEntry();
    const qint64 nuova = a.category(u"Spesa nuova"_s);
    a.db().exec(u"DELETE FROM tab_conti WHERE ID = ?"_s, {a.cassa});
    a.db().exec(u"DELETE FROM tab_cat_movimenti WHERE ID = ?"_s, {a.spesa});
    Bin bin(a.db());
    try {
        bin.restore(entry);
        ADD_FAILURE() << "restored without its account";
    } catch (const clb::store::MissingLinks& e) {
        ASSERT_EQ(e.links().size(), 2);
        EXPECT_EQ(e.links()[0].what, MissingLink::What::Conto);
        EXPECT_EQ(e.links()[0].id, a.cassa);
        EXPECT_EQ(e.links()[1].what, MissingLink::What::Categoria);
        EXPECT_EQ(e.links()[1].tipo, 1);
        EXPECT_EQ(QString::fromUtf8(e.what()),
                  u"Impossibile ripristinare: il conto e la categoria non esistono più. Sceglierne altri."_s);
    }
    // a replacement that is no account counts as none
    clb::store::Replacements r;
    r.conti.insert(a.cassa, 999);
    r.categorie.insert(a.spesa, nuova);
    EXPECT_THROW(bin.restore(entry, r), clb::store::MissingLinks);
    EXPECT_EQ(a.count(u"SELECT COUNT(*) FROM contalibro WHERE ID = ?"_s, {a.other}), 0);
    r.conti.insert(a.cassa, a.banca);
    bin.restore(entry, r);
    auto m = journal::Movement::load(a.db(), a.other);
    ASSERT_TRUE(m);
    EXPECT_EQ(m->idConto, a.banca);
    EXPECT_EQ(m->idCategoria, nuova);
    EXPECT_TRUE(a.totalsExact());

    // into a closed period: refused
    journal::Movement::remove(a.db(), a.vat, when);
    const qint64 closedEntry = a.lastEntry();
    clb::store::setClosedUntil(a.db(), QDate(2026, 3, 31), u"mario"_s, when);
    EXPECT_THROW(bin.restore(closedEntry), clb::store::ClosedPeriodError);
    EXPECT_EQ(a.count(u"SELECT COUNT(*) FROM cestino"_s), 1);

    // a contact whose code another one took meanwhile
    clb::masterdata::Contacts(a.db()).remove(a.rossi, when);
    a.contact(u"Rossi nuovo"_s, u"R1"_s);
    EXPECT_THROW(bin.restore(a.lastEntry()), clb::store::DbError);
    EXPECT_EQ(a.count(u"SELECT COUNT(*) FROM anagrafiche WHERE codice = 'R1'"_s), 1);
}

// Entries older than the days kept go at the opening's purge (the clock is
// the test's), with their attachments; a restored movement finds its files again.
TEST(Bin, PurgeByAgeTakesTheOldEntriesAndTheirFiles)
{
    BinArchive a;
    QTemporaryDir root;
    auto attach = [&](qint64 id) {
        journal::Attachments f(journal::Attachments::folderFor(root.path(), id));
        f.ensureFolder();
        QFile file(f.folder() + u"/ricevuta.pdf"_s);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("%PDF-1.4\n");
        return f.folder();
    };
    const QString oldFiles = attach(a.plain), youngFiles = attach(a.vat);
    journal::Movement::remove(a.db(), a.plain, at(2026, 1, 1, 12, 0));
    journal::Movement::remove(a.db(), a.vat, at(2026, 3, 1, 12, 0));
    clb::duedates::DueDates(a.db()).remove(a.dueId, at(2026, 1, 2, 12, 0));
    Bin bin(a.db(), root.path());
    // 60 days before 2 March 12:00 is 1 January 12:00: not older, kept
    EXPECT_EQ(bin.purge(at(2026, 3, 2, 12, 0), 60), 0);
    EXPECT_EQ(bin.purge(at(2026, 3, 2, 12, 0, 1), 60), 1);
    EXPECT_FALSE(QDir(oldFiles).exists());
    EXPECT_TRUE(QDir(youngFiles).exists());
    EXPECT_EQ(bin.entries().size(), 2);
    EXPECT_EQ(bin.purge(at(2030, 1, 1), 0), 0);   // 0 days: kept until removed by hand
    EXPECT_EQ(bin.purge(at(2026, 3, 3, 13, 0), 60), 1);   // the due date
    ASSERT_EQ(bin.entries().size(), 1);
    bin.restore(bin.entries()[0].id);
    EXPECT_TRUE(QFile::exists(youngFiles + u"/ricevuta.pdf"_s));
    EXPECT_TRUE(a.totalsExact());
}

// The opening empties what is older than the days of settings.ini (60 without it).
TEST(Bin, TheOpeningEmptiesWhatIsOlderThanTheDaysKept)
{
    for (const auto& [ini, kept] : std::vector<std::pair<QByteArray, int>>{{{}, 1}, {"[Setting]\ngiorni_cestino=10\n", 0}}) {
        BinArchive a(at(2026, 5, 15, 10, 0), ini);
        journal::Movement::remove(a.db(), a.plain, at(2026, 4, 1, 9, 0));
        a.dm->closeArchive();
        a.clock->set(at(2026, 5, 20, 9, 0));
        a.dm->ConnectionDB(a.archive);
        EXPECT_EQ(Bin(a.db()).entries().size(), kept) << ini.constData();
        a.dm->closeArchive();
        a.clock->set(at(2026, 6, 1, 9, 0));
        a.dm->ConnectionDB(a.archive);
        EXPECT_TRUE(Bin(a.db()).entries().isEmpty()) << ini.constData();
    }
}
