/*
 * Checks CalcolaMov against a reference that builds the same list the plain way: one movement and
 * one name lookup at a time, with every filter tested in C++. fill writes a seeded random archive,
 * then deletes some accounts, categories, contacts and a transfer leg, and gives one row an
 * unknown type. shown flattens the engine's result into ShownRow values through the result's text
 * accessors, and expectSame compares the two lists field by field. The first test runs every
 * period and many filters. The second forces each read plan on an account's rows and compares
 * every outcome with the reference.
 */
#include <gtest/gtest.h>
#include <QRandomGenerator>
#include <QRegularExpression>
#include "JournalFixture.h"
#include "core/store/ArchiveSettings.h"
#include "core/journal/Transfer.h"
#include "core/journal/JournalQuery.h"
#include "core/store/Money.h"

using namespace Qt::StringLiterals;

using namespace clb;
using namespace clb::journal;
using clb::store::JournalPeriod;
using clb::test::at;
using clb::test::JournalArchive;

namespace {

// A row as the list shows it, every text spelled out.
struct ShownRow {
    // Every field holds a value, so engine and reference rows compare directly. tipoMovimentoStr
    // is the type as shown, and tipoMovimento is the stored number.
    qint64 id = 0;
    QDate dataOperazione;
    QString conto, categoria, denominazione, operazione;
    clb::store::Money entrate, uscite, saldo;
    QString tipoMovimentoStr;
    bool giroConto = false;
    QString riferimento;
    QDate dataDocumento;
    QString riferimentoDataDoc;
    QDate competenzaInizio, competenzaFine;
    int tipoMovimento = 0;
};

struct ShownList {
    // analisiPeriodo, bounds and opening are set only by the reference and are not compared.
    bool analisiPeriodo = false;
    clb::store::PeriodBounds bounds;
    clb::store::Money opening, carried, closing;
    std::vector<ShownRow> rows;
};

// The program's list through the texts it shares between rows.
ShownList shown(const JournalResult& r)
{
    ShownList out;
    out.carried = r.carried;
    out.closing = r.closing;
    // Texts the result shares between rows are resolved through its accessors, so a wrong shared
    // index shows up as a wrong text.
    for (const JournalRow& row : r.rows)
        out.rows.push_back({row.id, row.dataOperazione, r.conto(row), r.categoria(row), r.denominazione(row),
                            r.operazione(row), row.entrate(), row.uscite(), row.saldo,
                            tipoMovimentoText(row.tipoMovimento), row.giroConto, r.riferimento(row),
                            row.dataDocumento, r.riferimentoDataDoc(row), row.competenzaInizio, row.competenzaFine,
                            row.tipoMovimento});
    return out;
}

// The list computed the plain way: every movement read on its own, every
// name looked up on its own, every filter tested in C++.
struct Reference {
    clb::store::Database& db;
    clb::store::TDM& dm;

    // Turns a LIKE pattern into an anchored regular expression: '%' becomes '.*', '_' becomes '.',
    // and every other character is escaped. For example, 10%a wrapped as %10%a% becomes
    // ^.*10.*a.*$. Case is ignored, and '.' also matches line breaks.
    static bool like(const QString& pattern, const QString& text)
    {
        QString rx;
        for (QChar c : pattern) {
            if (c == u'%') rx += u".*"_s;
            else if (c == u'_') rx += u"."_s;
            else rx += QRegularExpression::escape(QString(c));
        }
        return QRegularExpression(u"^"_s + rx + u"$"_s, QRegularExpression::CaseInsensitiveOption
                                                      | QRegularExpression::DotMatchesEverythingOption)
            .match(text).hasMatch();
    }

    // Returns the statement's scalar result. Callers take an invalid QVariant to mean that no row
    // was found.
    QVariant one(const QString& sql, const QVariantList& p) { return db.scalar(sql, p); }

    // Applies every filter except the period to the current row of m. A blank text filter tests
    // nothing, while a description or reference filter rejects a NULL column.
    bool passes(const clb::store::Query& m, const JournalFilter& f)
    {
        const int tipo = m.value(u"tipo_movimento"_s).toInt();
        if (f.tipo == TipoFiltro::Entrate && tipo != 0) return false;
        if (f.tipo == TipoFiltro::Uscite && tipo != 1) return false;
        if (f.conto && m.value(u"ID_conto"_s).toLongLong() != *f.conto) return false;
        if (f.categoria) {
            const qint64 cat = m.value(u"ID_categoria"_s).toLongLong();
            bool ok = cat == *f.categoria;
            if (f.includiSottocategorie) {
                // the category and its subcategories, as they stand in the category table
                const QVariant parent = one(u"SELECT id_principale FROM tab_cat_movimenti WHERE ID = ?"_s, {cat});
                // With subcategories on, the row's category must still exist. A row whose category
                // was deleted fails even when its ID matches, though the main-category filter
                // alone keeps it. A NULL parent never matches the chosen ID.
                ok = parent.isValid() && (ok || (!parent.isNull() && parent.toLongLong() == *f.categoria));
            }
            if (!ok) return false;
        }
        if (f.controparte && m.value(u"ID_controparte"_s).toLongLong() != *f.controparte) return false;
        if (!f.operazione.trimmed().isEmpty()
            && (m.isNull(u"operazione"_s) || !like(u"%"_s + f.operazione + u"%"_s, m.text(u"operazione"_s))))
            return false;
        if (!f.riferimento.trimmed().isEmpty()
            && (m.isNull(u"riferimento"_s) || !like(u"%"_s + f.riferimento + u"%"_s, m.text(u"riferimento"_s))))
            return false;
        // The stored document date is compared by day only.
        if (f.dataDocumento.isValid() && m.dateTime(u"data_documento"_s).date() != f.dataDocumento) return false;
        return true;
    }

    // Builds the category text a row shows. It is empty when the category row is missing or its
    // description is NULL. A main (parent 0) shows its own description, and a subcategory shows
    // Main -> Sub. A subcategory whose main was deleted shows nothing.
    QString categoria(qint64 id)
    {
        clb::store::Query q(db, u"SELECT descrizione, id_principale FROM tab_cat_movimenti WHERE ID = ?"_s);
        q.bind(id).exec();
        if (!q.next() || q.isNull(u"descrizione"_s)) return {};
        if (q.integer(u"id_principale"_s) == 0) return q.text(u"descrizione"_s);
        const QVariant parent = one(u"SELECT descrizione FROM tab_cat_movimenti WHERE ID = ?"_s, {q.integer(u"id_principale"_s)});
        if (!parent.isValid() || parent.isNull()) return {};
        return parent.toString() + u" -> "_s + q.text(u"descrizione"_s);
    }

    // A contact shows as Name (Code) only when both are present. A contact without a code, or a
    // deleted one, shows nothing.
    QString contatto(qint64 id)
    {
        clb::store::Query q(db, u"SELECT denominazione, codice FROM anagrafiche WHERE ID = ?"_s);
        q.bind(id).exec();
        if (!q.next() || q.isNull(u"denominazione"_s) || q.isNull(u"codice"_s)) return {};
        return q.text(u"denominazione"_s) + u" ("_s + q.text(u"codice"_s) + u")"_s;
    }

    // Walks every movement once, in date-then-ID order, keeping a running balance s. Rows before
    // the period only move s. The first row at or after the period's start fixes the carried
    // balance, and rows after its end are not listed. For Tutto, the carried balance is the
    // opening one.
    ShownList run(const JournalFilter& f)
    {
        ShownList r;
        r.analisiPeriodo = dm.Impostazioni().analisiPeriodo();
        r.bounds = store::periodBounds(f.period, dm.clock(), f.dal, f.al);
        {
            // The opening balance sums the initial balances of the existing accounts, or of the
            // chosen one only, each rounded to cents before adding. For an account ID with no row
            // it stays zero.
            clb::store::Query q(db, u"SELECT ID, saldo_iniziale FROM tab_conti"_s);
            q.exec();
            while (q.next())
                if (!f.conto || q.integer(u"ID"_s) == *f.conto)
                    r.opening += clb::store::Money::fromDouble(clb::store::round2(q.real(u"saldo_iniziale"_s)));
        }
        clb::store::Money s = r.opening;
        QList<qint64> ids;
        {
            // data_operazione is ordered as stored text, then by ID.
            clb::store::Query q(db, u"SELECT ID FROM contalibro ORDER BY data_operazione, ID"_s);
            q.exec();
            while (q.next()) ids << q.value(0).toLongLong();
        }
        // The period bounds cover whole days, from 00:00:00 on the first day to 23:59:59 on the
        // last. Tutto leaves both null and tests no date.
        const QDateTime from = r.bounds.all() ? QDateTime() : QDateTime(r.bounds.start, QTime(0, 0));
        const QDateTime to = r.bounds.all() ? QDateTime() : QDateTime(r.bounds.end, QTime(23, 59, 59));
        bool carriedDone = false;
        for (qint64 id : ids) {
            clb::store::Query m(db, u"SELECT * FROM contalibro WHERE ID = ?"_s);
            m.bind(id).exec();
            m.next();
            const int tipo = m.value(u"tipo_movimento"_s).toInt();
            // Type 2, or any other value, is not a movement and adds nothing.
            if (tipo != 0 && tipo != 1) continue;
            const QVariant conto = one(u"SELECT nome FROM tab_conti WHERE ID = ?"_s, {m.value(u"ID_conto"_s)});
            // Movements of a deleted account are neither listed nor summed.
            if (!conto.isValid()) continue;
            // Filtered-out rows also stay out of the carried sum, so the carried balance is the
            // opening plus the matching rows before the period.
            if (!passes(m, f)) continue;
            const QDateTime when = m.dateTime(u"data_operazione"_s);
            // Each amount is rounded to cents once, from the stored value, the same way as the
            // opening balances.
            const clb::store::Money amount = clb::store::Money::fromDouble(clb::store::round2(m.real(u"importo"_s)));
            if (!r.bounds.all() && when < from) {
                s += tipo == 0 ? amount : -amount;
                continue;
            }
            // The first matching row not before the start fixes the carried balance, even if it
            // lies after the end and is not listed.
            if (!carriedDone) { r.carried = s; carriedDone = true; }
            if (!r.bounds.all() && when > to) continue;
            ShownRow row;
            row.id = id;
            row.tipoMovimento = tipo;
            row.dataOperazione = when.date();
            row.conto = conto.toString();
            row.categoria = categoria(m.integer(u"ID_categoria"_s));
            row.denominazione = contatto(m.integer(u"ID_controparte"_s));
            row.giroConto = m.integer(u"giro_conto"_s) != 0;
            row.operazione = m.text(u"operazione"_s);
            // For a transfer leg without a description, GetGiroConto gives a caption built from
            // the link and this leg's type.
            if (row.giroConto && row.operazione.isEmpty() && m.integer(u"ID_giro_conto"_s) > 0)
                row.operazione = GetGiroConto(db, m.integer(u"ID_giro_conto"_s), tipo);
            (tipo == 0 ? row.entrate : row.uscite) = amount;
            s += tipo == 0 ? amount : -amount;
            row.saldo = s;
            row.tipoMovimentoStr = tipo == 0 ? u"Entrata"_s : u"Uscita"_s;
            row.riferimento = m.text(u"riferimento"_s);
            row.dataDocumento = m.dateTime(u"data_documento"_s).date();
            // The reference and the document date are joined by a carriage return, and either one
            // alone stands by itself. For example, Doc 4/1 with 8 May 2026 gives Doc 4/1, then CR,
            // then Data Doc.: 08/05/2026.
            const QString t = row.dataDocumento.isValid() ? u"Data Doc.: "_s + row.dataDocumento.toString(u"dd/MM/yyyy"_s) : QString();
            if (row.riferimento.isEmpty()) row.riferimentoDataDoc = t;
            else if (t.isEmpty()) row.riferimentoDataDoc = row.riferimento;
            else row.riferimentoDataDoc = row.riferimento + QChar(13) + t;
            // Competence dates are shown only while period analysis is on in the archive settings.
            if (r.analisiPeriodo) {
                row.competenzaInizio = m.dateTime(u"data_competenza_inizio"_s).date();
                row.competenzaFine = m.dateTime(u"data_competenza_fine"_s).date();
            }
            r.rows.push_back(row);
        }
        // When no matching row reached the start, everything walked is carried, as happens for a
        // reversed or future period.
        if (!carriedDone) r.carried = s;
        // For Tutto, the carried balance is the opening balance, whatever was walked.
        if (r.bounds.all()) r.carried = r.opening;
        // The closing balance is the last row's running balance, or the carried one when nothing
        // is listed.
        r.closing = r.rows.empty() ? r.carried : r.rows.back().saldo;
        return r;
    }
};

// A varied archive: deleted accounts, categories and contacts, orphan
// subcategories, contacts without code, transfers with and without
// description, amounts with a third decimal, texts with quotes and wildcards.
void fill(JournalArchive& a, int movements)
{
    // With a fixed seed, the archive is the same on each run, and so are the IDs the tests filter
    // on.
    QRandomGenerator rnd(20260515);
    QList<qint64> conti = {1, 2};
    for (int i = 0; i < 4; ++i)
        conti << a.account(QString(u"Conto %1"_s).arg(i), rnd.bounded(100000) / 100.0 - 200);
    QList<qint64> cats = {1, 2, 3, 4, 5};
    for (int i = 0; i < 4; ++i) {
        // Four mains, each followed by its three subcategories, are appended after the existing
        // categories 1 to 5.
        const qint64 main = a.category(QString(u"Principale %1"_s).arg(i));
        cats << main;
        for (int k = 0; k < 3; ++k)
            cats << a.category(QString(u"Sotto %1.%2"_s).arg(i).arg(k), main);
    }
    // 0 stands for no counterparty. Cliente 3 is written without a code.
    QList<qint64> contatti = {0};
    for (int i = 0; i < 8; ++i)
        contatti << a.contact(QString(u"Cliente %1"_s).arg(i), i == 3 ? QVariant() : QVariant(QString(u"C%1"_s).arg(i)));
    const QStringList texts = {u"Spesa"_s, u"Pane e latte"_s, u"Fattura 10% acconto"_s, u"L'affitto"_s, u"Rata_mutuo"_s,
                               u"caffè"_s, u"CAFFÈ al bar"_s, u""_s, u"Stipendio"_s};
    const QDate first(2025, 1, 1);
    for (int i = 0; i < movements; ++i) {
        // Dates fall within 560 days from 1 January 2025, at a random second of the day.
        const QDateTime when(first.addDays(rnd.bounded(560)), QTime(rnd.bounded(24), rnd.bounded(60), rnd.bounded(60)));
        // bounded(1000000) / 1000.0 gives 0.000 to 999.999.
        const double amount = rnd.bounded(1000000) / 1000.0;   // three decimals: rounding matters
        // About one in ten is a transfer between two accounts picked independently, half of them
        // with no description.
        if (rnd.bounded(10) == 0) {
            const qint64 from = conti[rnd.bounded(conti.size())];
            const qint64 to = conti[rnd.bounded(conti.size())];
            a.transfer(from, to, when, amount, rnd.bounded(2) ? QVariant() : QVariant(texts[rnd.bounded(texts.size())]));
            continue;
        }
        JournalArchive::Mov m;
        m.conto = conti[rnd.bounded(conti.size())];
        m.tipo = rnd.bounded(2);
        m.data = when;
        m.importo = amount;
        const QString t = texts[rnd.bounded(texts.size())];
        // An empty description is stored as NULL half the time and as empty text otherwise.
        m.operazione = t.isEmpty() && rnd.bounded(2) ? QVariant() : QVariant(t);
        m.categoria = cats[rnd.bounded(cats.size())];
        m.controparte = contatti[rnd.bounded(contatti.size())];
        if (rnd.bounded(4) == 0) m.riferimento = QString(u"Doc %1/%2"_s).arg(rnd.bounded(50)).arg(rnd.bounded(3));
        if (rnd.bounded(5) == 0) m.dataDocumento = when.date().addDays(-rnd.bounded(3));
        // About a third get a competence span that ends on the operation date and starts 30 days
        // earlier.
        if (rnd.bounded(3) == 0) { m.compInizio = when.date().addDays(-30); m.compFine = when.date(); }
        a.movement(m);
    }
    // Pieces of master data go away after being used.
    a.db().exec(u"DELETE FROM tab_conti WHERE ID = ?"_s, {conti[3]});
    a.db().exec(u"DELETE FROM tab_cat_movimenti WHERE ID = ?"_s, {cats[5]});        // a main with its subs left behind
    a.db().exec(u"DELETE FROM tab_cat_movimenti WHERE ID = ?"_s, {cats[10]});       // a subcategory
    a.db().exec(u"DELETE FROM anagrafiche WHERE ID = ?"_s, {contatti[5]});
    // A transfer leg whose partner is gone, and a movement of an unknown type.
    a.db().exec(u"DELETE FROM contalibro WHERE ID = (SELECT MIN(ID) FROM contalibro WHERE giro_conto = 1 AND tipo_movimento = 0)"_s);
    // Row 7 gets type 2, which both the engine and the reference skip.
    a.db().exec(u"UPDATE contalibro SET tipo_movimento = 2 WHERE ID = 7"_s);
}

// Size and ID are asserted, so a differing list stops at its first mismatch rather than failing on
// every later field. The opening balance is not compared.
void expectSame(const ShownList& got, const ShownList& want, const std::string& what)
{
    EXPECT_EQ(got.carried, want.carried) << what;
    EXPECT_EQ(got.closing, want.closing) << what;
    ASSERT_EQ(got.rows.size(), want.rows.size()) << what;
    for (size_t i = 0; i < got.rows.size(); ++i) {
        const ShownRow& g = got.rows[i];
        const ShownRow& w = want.rows[i];
        const std::string at = what + " row " + std::to_string(i);
        ASSERT_EQ(g.id, w.id) << at;
        EXPECT_EQ(g.dataOperazione, w.dataOperazione) << at;
        EXPECT_EQ(g.conto, w.conto) << at;
        EXPECT_EQ(g.categoria, w.categoria) << at;
        EXPECT_EQ(g.denominazione, w.denominazione) << at;
        EXPECT_EQ(g.operazione, w.operazione) << at;
        EXPECT_EQ(g.entrate, w.entrate) << at;
        EXPECT_EQ(g.uscite, w.uscite) << at;
        EXPECT_EQ(g.saldo, w.saldo) << at;
        EXPECT_EQ(g.tipoMovimentoStr, w.tipoMovimentoStr) << at;
        EXPECT_EQ(g.tipoMovimento, w.tipoMovimento) << at;
        EXPECT_EQ(g.giroConto, w.giroConto) << at;
        EXPECT_EQ(g.riferimento, w.riferimento) << at;
        EXPECT_EQ(g.dataDocumento, w.dataDocumento) << at;
        EXPECT_EQ(g.riferimentoDataDoc, w.riferimentoDataDoc) << at;
        EXPECT_EQ(g.competenzaInizio, w.competenzaInizio) << at;
        EXPECT_EQ(g.competenzaFine, w.competenzaFine) << at;
    }
}

} // namespace

TEST(JournalQuery, SameAsRowByRowOnAVariedArchive)
{
    // The clock is set to 18 March 2026, 08:15, inside the 560 days of movements.
    JournalArchive a(at(2026, 3, 18, 8, 15));
    fill(a, 900);
    Reference ref{a.db(), *a.dm};

    std::vector<std::pair<std::string, JournalFilter>> filters;
    // One filter per period. Dal and Al matter only where the period uses them.
    for (int p = 0; p < store::kJournalPeriodCount; ++p) {
        JournalFilter f;
        f.period = JournalPeriod(p);
        f.dal = QDate(2025, 6, 10);
        f.al = QDate(2025, 9, 30);
        filters.push_back({store::periodCaption(f.period).toStdString(), f});
    }
    // Each filter is tried under Tutto, AnnoScorso and a custom period from 20 December 2025 to 3
    // February 2026.
    auto add = [&](const std::string& name, auto set) {
        for (JournalPeriod p : {JournalPeriod::Tutto, JournalPeriod::AnnoScorso, JournalPeriod::Personalizzato}) {
            JournalFilter f;
            f.period = p;
            f.dal = QDate(2025, 12, 20);
            f.al = QDate(2026, 2, 3);
            set(f);
            filters.push_back({name + " / " + store::periodCaption(p).toStdString(), f});
        }
    };
    add("Entrate", [](JournalFilter& f) { f.tipo = TipoFiltro::Entrate; });
    add("Uscite", [](JournalFilter& f) { f.tipo = TipoFiltro::Uscite; });
    add("conto 2", [](JournalFilter& f) { f.conto = 2; });
    add("conto 6", [](JournalFilter& f) { f.conto = 6; });
    add("conto cancellato", [](JournalFilter& f) { f.conto = 4; });
    add("categoria principale + sotto", [](JournalFilter& f) { f.categoria = 6; f.includiSottocategorie = true; });
    add("categoria principale", [](JournalFilter& f) { f.categoria = 6; });
    add("sottocategoria", [](JournalFilter& f) { f.categoria = 12; });
    add("controparte", [](JournalFilter& f) { f.controparte = 9; f.tipo = TipoFiltro::Uscite; });
    add("descrizione caffè", [](JournalFilter& f) { f.operazione = u"CAFF"_s; });
    add("descrizione %", [](JournalFilter& f) { f.operazione = u"10%a"_s; });
    add("descrizione _", [](JournalFilter& f) { f.operazione = u"a_m"_s; });
    add("descrizione '", [](JournalFilter& f) { f.operazione = u"l'"_s; });
    add("riferimento", [](JournalFilter& f) { f.riferimento = u"/1"_s; f.conto = 1; });
    // Takes the first document date from 20 December 2025 on, compared as stored text, so this
    // filter finds at least one row.
    const QDate docDate = clb::store::dates::fromDb(a.db().scalar(
        u"SELECT data_documento FROM contalibro WHERE data_documento >= '2025-12-20' ORDER BY data_documento LIMIT 1"_s)).date();
    ASSERT_TRUE(docDate.isValid());
    add("data documento", [&](JournalFilter& f) { f.dataDocumento = docDate; });

    for (const auto& [name, f] : filters)
        expectSame(shown(CalcolaMov(a.db(), a.dm->clock(), f)), ref.run(f), name);

    // Turned on after the loop. The reference reads the setting in run, so this rerun compares
    // competence dates too.
    clb::store::ArchiveSettings(a.db()).setAnalisiPeriodo(true);
    expectSame(shown(CalcolaMov(a.db(), a.dm->clock(), filters[8].second)), ref.run(filters[8].second), "analisi per competenza");
}

// The account's rows read through its index or in table order give the same
// list: rows, order, running balances, carried-forward and closing balance.
// Rows of one day on one account come out of the index by type and amount,
// not by ID, so several are written on the same second with the payments
// first and the amounts falling.
TEST(JournalQuery, BothReadPlansGiveTheSameList)
{
    JournalArchive a(at(2026, 3, 18, 8, 15));
    // The fill and the six extra rows are written in one transaction, committed before any read.
    clb::store::Transaction tx(a.db());
    fill(a, 600);
    // Writes six movements on account 2 in the same second: three payments of 90, 80 and 70, then
    // three receipts of 60, 50 and 40. Their ID order runs opposite to an order by type and amount
    // ascending, yet each plan must give the reference's date-then-ID order.
    for (int i = 0; i < 6; ++i) {
        JournalArchive::Mov m;
        m.conto = 2;
        m.tipo = i < 3 ? 1 : 0;
        m.data = at(2025, 11, 5, 12, 0, 0);
        m.importo = 90 - 10 * i;
        m.operazione = QString(u"Stesso secondo %1"_s).arg(i);
        a.movement(m);
    }
    tx.commit();
    Reference ref{a.db(), *a.dm};

    struct Case { const char* what; std::function<void(JournalFilter&)> set; };
    const Case cases[] = {
        {"conto 2", [](JournalFilter& f) { f.conto = 2; }},
        {"conto 6", [](JournalFilter& f) { f.conto = 6; }},
        {"conto cancellato", [](JournalFilter& f) { f.conto = 4; }},
        {"conto senza movimenti", [](JournalFilter& f) { f.conto = 999; }},
        {"conto 2, entrate", [](JournalFilter& f) { f.conto = 2; f.tipo = TipoFiltro::Entrate; }},
        {"conto 1, uscite", [](JournalFilter& f) { f.conto = 1; f.tipo = TipoFiltro::Uscite; }},
        {"conto 2, categoria e sotto", [](JournalFilter& f) { f.conto = 2; f.categoria = 6; f.includiSottocategorie = true; }},
        {"conto 5, controparte", [](JournalFilter& f) { f.conto = 5; f.controparte = 9; }},
        {"conto 1, descrizione", [](JournalFilter& f) { f.conto = 1; f.operazione = u"a"_s; }},
        {"conto 2, riferimento", [](JournalFilter& f) { f.conto = 2; f.riferimento = u"/1"_s; }},
        {"nessun conto", [](JournalFilter&) {}},
    };
    for (const Case& c : cases) {
        // Periods are read on the 18 March 2026 clock. The custom period starts on 5 November
        // 2025, the day of the same-second rows.
        for (JournalPeriod p : {JournalPeriod::Tutto, JournalPeriod::AnnoScorso, JournalPeriod::MeseCorrente,
                                JournalPeriod::Personalizzato}) {
            JournalFilter f;
            f.period = p;
            f.dal = QDate(2025, 11, 5);
            f.al = QDate(2026, 1, 31);
            c.set(f);
            const std::string name = std::string(c.what) + " / " + store::periodCaption(p).toStdString();
            const ShownList want = ref.run(f);
            // Forces the index read plan, then table order, then lets CalcolaMov choose. All three
            // must equal the reference.
            expectSame(shown(CalcolaMov(a.db(), a.dm->clock(), f, {u"€"_s, ReadPlan::AccountIndex})), want, name + ", index");
            expectSame(shown(CalcolaMov(a.db(), a.dm->clock(), f, {u"€"_s, ReadPlan::TableOrder})), want, name + ", table order");
            expectSame(shown(CalcolaMov(a.db(), a.dm->clock(), f)), want, name + ", chosen");
        }
    }
}
