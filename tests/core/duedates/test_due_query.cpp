/*
 * Tests the due-date list built by CalcolaScad against a fixed clock, so every period filter gives
 * the same answer on each run. A small hand-made archive checks each filter on its own, then the
 * row fields, labels, totals and printout data. Period bounds are checked separately, straight
 * from store::periodBounds. Last, a seeded random archive of 600 due dates is compared with a
 * reference. The reference reads each record by itself, looks up each name with its own statement
 * and applies every filter in C++.
 */
#include <gtest/gtest.h>
#include <QRandomGenerator>
#include <QRegularExpression>
#include "DueFixture.h"
#include "core/duedates/DueDateQuery.h"
#include "core/duedates/DueDateReport.h"
#include "core/store/TDM.h"

using namespace Qt::StringLiterals;

// Cases build their records with aggregates naming only the fields they need;
// the rest keep their defaults on purpose.
#pragma GCC diagnostic ignored "-Wmissing-field-initializers"

using namespace clb;
using namespace clb::duedates;
using clb::store::Money;
using clb::test::at;
using clb::test::DueArchive;

namespace {

// Collects the operazione of each row in result order, so one QStringList comparison checks both
// which rows came back and their order.
QStringList ops(const DueResult& r)
{
    QStringList out;
    for (const DueRow& row : r.rows)
        out << row.operazione;
    return out;
}

// A small archive on fixed dates; today is Friday 15/05/2026 10:30.
struct Small : DueArchive {
    // IDs returned by the fixture helpers, kept so the filter cases can point at a specific
    // account, category or contact.
    qint64 cassa, banca, spese, luce, gas, vendite, rossi;
    Small()
    {
        cassa = account(u"Cassa"_s, 0);
        banca = account(u"Banca"_s, 0);
        // Spese is a main category (parent 0), and Luce and Gas below are created under it, which
        // the subcategory filter cases rely on.
        spese = category(u"Spese"_s, 0, 1);
        luce = category(u"Luce"_s, spese);
        gas = category(u"Gas"_s, spese);
        vendite = category(u"Vendite"_s, 0, 0);
        rossi = contact(u"Rossi"_s, u"R1"_s);
        // The amount 100.005 checks rounding to 10001 cents. The blanks around F1 check the
        // trimming of the reference. The document date falls at midnight, so its label shows no
        // time.
        due({.conto = cassa, .categoria = vendite, .controparte = rossi, .tipo = 0, .data = at(2026, 5, 15, 10, 30),
             .operazione = u"oggi incasso"_s, .importo = 100.005, .riferimento = u" F1 "_s, .dataDocumento = at(2026, 5, 2, 0, 0)});
        // Monday 11/05 is the first day of the current week. The 09:15 document time must appear
        // in the reference label.
        due({.conto = cassa, .categoria = luce, .tipo = 1, .data = at(2026, 5, 11, 0, 0), .operazione = u"luce lunedì"_s,
             .importo = 50, .dataDocumento = at(2026, 4, 30, 9, 15)});
        // The last second of Sunday tests the week's end bound. The % and _ in its texts give the
        // wildcard cases literal characters to find.
        due({.conto = banca, .categoria = gas, .tipo = 1, .data = at(2026, 5, 17, 23, 59, 59), .operazione = u"gas 50%"_s,
             .importo = 30.5, .riferimento = u"R_2"_s});
        // Paid, so it only appears when stato is Tutti or Pagati. Its date of 01/06 is the only
        // one in next month.
        due({.conto = banca, .categoria = spese, .tipo = 1, .data = at(2026, 6, 1), .operazione = u"spese d'ufficio"_s,
             .importo = 20, .pagato = true});
        // The backslash is there so the text filter is shown to treat it as a plain character. The
        // date of 01/11 is the last day of the next half year counted from 15/05.
        due({.conto = cassa, .categoria = vendite, .tipo = 0, .data = at(2026, 11, 1), .operazione = u"vendita a\\b"_s,
             .importo = 1234.5});
        due({.conto = cassa, .categoria = vendite, .tipo = 0, .data = at(2026, 12, 1), .operazione = u"dicembre"_s,
             .importo = 1});
        // A paid receipt dated next year: only the all-states and paid-receipts cases see it, and
        // AnnoCorrente leaves it out.
        due({.conto = cassa, .categoria = vendite, .tipo = 0, .data = at(2027, 1, 2), .operazione = u"anno nuovo"_s,
             .importo = 1, .pagato = true});
        // Not listed: category gone, account gone, unknown kind.
        due({.conto = cassa, .categoria = 999, .tipo = 0, .data = at(2026, 5, 15), .operazione = u"senza categoria"_s});
        // All three fall on today, so the Oggi case and the custom case with empty bounds would
        // show them if the query did not drop them.
        due({.conto = 999, .categoria = vendite, .tipo = 0, .data = at(2026, 5, 15), .operazione = u"senza conto"_s});
        due({.conto = cassa, .categoria = vendite, .tipo = 2, .data = at(2026, 5, 15), .operazione = u"tipo strano"_s});
    }
    // Runs the query under test on the fixture's database and fixed clock.
    DueResult run(DueFilter f) { return CalcolaScad(db(), *clock, f); }
};

} // namespace

// Each case starts from a default DueFilter, changes only what it is about, and expects the exact
// descriptions in due-date order. The defaults show unpaid rows of both kinds over all dates.
TEST(DueDateList, FiltersOnFixedDates)
{
    Small a;
    struct Case {
        const char* what;
        std::function<void(DueFilter&)> set;
        QStringList expected;
    };
    // In "a quote alone finds nothing here", the only text with a quote is the paid record, which
    // the default stato hides. With "i%a" wrapped as %i%a%, both "oggi incasso" and "vendita a\b"
    // match because an i comes before an a.
    const std::vector<Case> cases = {
        {"defaults: to pay, everything", [](DueFilter&) {},
         {u"luce lunedì"_s, u"oggi incasso"_s, u"gas 50%"_s, u"vendita a\\b"_s, u"dicembre"_s}},
        {"all states", [](DueFilter& f) { f.stato = Stato::Tutti; },
         {u"luce lunedì"_s, u"oggi incasso"_s, u"gas 50%"_s, u"spese d'ufficio"_s, u"vendita a\\b"_s, u"dicembre"_s, u"anno nuovo"_s}},
        {"paid receipts", [](DueFilter& f) { f.stato = Stato::Pagati; f.tipo = TipoFiltro::Entrate; }, {u"anno nuovo"_s}},
        {"payments", [](DueFilter& f) { f.tipo = TipoFiltro::Uscite; }, {u"luce lunedì"_s, u"gas 50%"_s}},
        {"today, stored with its time of day", [](DueFilter& f) { f.periodo = Periodo::Oggi; }, {u"oggi incasso"_s}},
        {"this week, Sunday 23:59:59 included", [](DueFilter& f) { f.periodo = Periodo::SettimanaCorrente; },
         {u"luce lunedì"_s, u"oggi incasso"_s, u"gas 50%"_s}},
        {"next month", [](DueFilter& f) { f.periodo = Periodo::MeseProssimo; f.stato = Stato::Tutti; }, {u"spese d'ufficio"_s}},
        {"next half year ends on 01/11", [](DueFilter& f) { f.periodo = Periodo::ProssimoSemestre; },
         {u"oggi incasso"_s, u"gas 50%"_s, u"vendita a\\b"_s}},
        {"this year", [](DueFilter& f) { f.periodo = Periodo::AnnoCorrente; f.stato = Stato::Tutti; },
         {u"luce lunedì"_s, u"oggi incasso"_s, u"gas 50%"_s, u"spese d'ufficio"_s, u"vendita a\\b"_s, u"dicembre"_s}},
        {"custom period", [](DueFilter& f) { f.periodo = Periodo::Personalizzato; f.dal = QDate(2026, 5, 16); f.al = QDate(2026, 11, 1); },
         {u"gas 50%"_s, u"vendita a\\b"_s}},
        {"custom period backwards is empty",
         [](DueFilter& f) { f.periodo = Periodo::Personalizzato; f.dal = QDate(2026, 12, 31); f.al = QDate(2026, 1, 1); }, {}},
        {"custom period, empty bounds are today", [](DueFilter& f) { f.periodo = Periodo::Personalizzato; }, {u"oggi incasso"_s}},
        {"account", [&a](DueFilter& f) { f.conto = a.banca; }, {u"gas 50%"_s}},
        {"main category only", [&a](DueFilter& f) { f.categoria = a.spese; f.stato = Stato::Tutti; }, {u"spese d'ufficio"_s}},
        {"main category with its subcategories",
         [&a](DueFilter& f) { f.categoria = a.spese; f.includiSottocategorie = true; f.stato = Stato::Tutti; },
         {u"luce lunedì"_s, u"gas 50%"_s, u"spese d'ufficio"_s}},
        {"subcategory", [&a](DueFilter& f) { f.categoria = a.gas; }, {u"gas 50%"_s}},
        {"counterparty", [&a](DueFilter& f) { f.controparte = a.rossi; }, {u"oggi incasso"_s}},
        {"description anywhere, any case", [](DueFilter& f) { f.operazione = u"LUNED"_s; }, {u"luce lunedì"_s}},
        {"blanks only are no filter", [](DueFilter& f) { f.operazione = u"   "_s; },
         {u"luce lunedì"_s, u"oggi incasso"_s, u"gas 50%"_s, u"vendita a\\b"_s, u"dicembre"_s}},
        {"the user's % is a wildcard", [](DueFilter& f) { f.operazione = u"i%a"_s; }, {u"oggi incasso"_s, u"vendita a\\b"_s}},
        {"the user's _ is a wildcard", [](DueFilter& f) { f.operazione = u"g_s"_s; }, {u"gas 50%"_s}},
        {"a quote is text", [](DueFilter& f) { f.stato = Stato::Tutti; f.operazione = u"d'uff"_s; }, {u"spese d'ufficio"_s}},
        {"a backslash is text", [](DueFilter& f) { f.operazione = u"a\\b"_s; }, {u"vendita a\\b"_s}},
        {"a quote alone finds nothing here", [](DueFilter& f) { f.operazione = u"'"_s; }, {}},
        {"reference with _", [](DueFilter& f) { f.riferimento = u"R_"_s; }, {u"gas 50%"_s}},
        {"document date, time of day ignored", [](DueFilter& f) { f.dataDocumento = QDate(2026, 4, 30); }, {u"luce lunedì"_s}},
    };
    for (const Case& c : cases) {
        DueFilter f;
        c.set(f);
        // The case's text goes into the failure message, so a failing filter can be told from the
        // others in the shared loop.
        EXPECT_EQ(ops(a.run(f)), c.expected) << c.what;
    }
}

TEST(DueDateList, RowFieldsLabelsAndTotals)
{
    Small a;
    DueFilter f;
    f.stato = Stato::Tutti;
    const DueResult r = a.run(f);
    // Ten records were written, and the three with a missing category, a missing account or an
    // unknown kind are dropped, leaving 7.
    ASSERT_EQ(r.rows.size(), 7u);
    EXPECT_EQ(r.periodLabel, u"Periodo selezionato: Tutto"_s);
    // Rows come sorted by due date, so index 0 is 11/05 (luce) and index 1 is 15/05 (the receipt).
    const DueRow& oggi = r.rows[1];
    EXPECT_EQ(oggi.tipoStr(), u"Entrata"_s);
    EXPECT_EQ(oggi.denominazione, u"Rossi"_s);
    EXPECT_EQ(oggi.codice, u"R1"_s);
    EXPECT_EQ(oggi.conto, u"Cassa"_s);
    EXPECT_EQ(oggi.entrate, Money::fromCents(10001));   // rounded to two decimals, halves away from zero
    EXPECT_EQ(oggi.uscite, Money());
    // reference trimmed, a lone CR, then the document date
    EXPECT_EQ(oggi.clcRiferimento(), u"F1"_s + QChar(13) + u"Data Doc.: 02/05/2026"_s);
    const DueRow& luce = r.rows[0];
    EXPECT_EQ(luce.tipoStr(), u"Uscita"_s);
    EXPECT_EQ(luce.catMovimento, u"Luce"_s);
    EXPECT_EQ(luce.clcCategoria, u"Spese -> Luce"_s);
    // A due date with no counterparty leaves denominazione empty, not null-like text.
    EXPECT_EQ(luce.denominazione, u""_s);
    EXPECT_EQ(luce.uscite, Money::fromCents(5000));
    // There is no reference here, so no CR comes first. The document time 09:15 is not midnight,
    // so it follows the date.
    EXPECT_EQ(luce.clcRiferimento(), u"Data Doc.: 30/04/2026 09:15:00"_s);
    // Row 2 (gas) has a reference but no document date, so the reference stands alone. Row 4
    // (vendita) has neither, so the label is empty.
    EXPECT_EQ(r.rows[2].clcRiferimento(), u"R_2"_s);
    EXPECT_EQ(r.rows[4].clcRiferimento(), u""_s);
    // Totals cover every listed row, paid ones included because stato is Tutti. Receipts are
    // 100.01 + 1234.50 + 1 + 1, and payments are 50 + 30.50 + 20.
    EXPECT_EQ(r.totEntrate, Money::fromCents(10001 + 123450 + 100 + 100));
    EXPECT_EQ(r.totUscite, Money::fromCents(5000 + 3050 + 2000));

    // Headings of the printout.
    EXPECT_EQ(periodoScadHeading(r.bounds), u"Scadenze"_s);
    // f keeps stato Tutti, so May gives luce, the receipt and gas. Payments total 5000 + 3050 =
    // 8050 cents.
    f.periodo = Periodo::MeseCorrente;
    const DueResult may = a.run(f);
    EXPECT_EQ(may.periodLabel, u"Periodo selezionato: 01/05/2026 al 31/05/2026"_s);
    EXPECT_EQ(periodoScadHeading(may.bounds), u"Scadenze dal 01/05/2026 al 31/05/2026"_s);
    // The printout data carries the totals and the heading as variables, and the rows as the
    // movements data set in the same order.
    const reports::ReportData data = dueListReportData(may);
    EXPECT_EQ(data.variables.value(u"PERIODO_SCAD"_s).toString(), u"Scadenze dal 01/05/2026 al 31/05/2026"_s);
    EXPECT_EQ(data.variables.value(u"TOT_ENTRATE"_s).value<Money>(), Money::fromCents(10001));
    EXPECT_EQ(data.variables.value(u"TOT_USCITE"_s).value<Money>(), Money::fromCents(8050));
    const reports::DataSet& ds = data.dataSets[u"frxDBDatasetMovimenti"_s];
    ASSERT_EQ(ds.rowCount(), 3);
    EXPECT_EQ(ds.value(0, u"operazione"_s).toString(), u"luce lunedì"_s);
    EXPECT_EQ(ds.value(2, u"clc_categoria"_s).toString(), u"Spese -> Gas"_s);

    // A main category whose main row is gone keeps the arrow with an empty head.
    a.db().exec(u"DELETE FROM tab_cat_movimenti WHERE ID = ?"_s, {a.spese});
    // A fresh filter with all states, so only the category deletion changes the outcome.
    DueFilter all;
    all.stato = Stato::Tutti;
    const DueResult after = a.run(all);
    EXPECT_EQ(after.rows[0].clcCategoria, u" -> Luce"_s);
    EXPECT_EQ(after.rows.size(), 6u);   // the one booked on the main category drops out

}

// Each case fixes today at 13:00, so only the date decides the bounds. The weeks run Monday to
// Sunday, even across a new year. February 2016 ends on the 29th. Next month from December rolls
// into the next year. ProssimoSemestre starts today and ends on the first day of the sixth month
// after.
TEST(DueDateList, PeriodBounds)
{
    struct Case {
        Periodo p;
        QDate today, start, end;
    } cases[] = {
        {Periodo::Oggi, {2026, 5, 15}, {2026, 5, 15}, {2026, 5, 15}},
        {Periodo::SettimanaCorrente, {2026, 5, 17}, {2026, 5, 11}, {2026, 5, 17}},
        {Periodo::SettimanaCorrente, {2026, 1, 1}, {2025, 12, 29}, {2026, 1, 4}},
        {Periodo::MeseCorrente, {2014, 5, 20}, {2014, 5, 1}, {2014, 5, 31}},
        {Periodo::MeseCorrente, {2016, 2, 3}, {2016, 2, 1}, {2016, 2, 29}},
        {Periodo::MeseProssimo, {2026, 12, 11}, {2027, 1, 1}, {2027, 1, 31}},
        {Periodo::MeseProssimo, {2027, 1, 31}, {2027, 2, 1}, {2027, 2, 28}},
        {Periodo::ProssimoSemestre, {2026, 12, 11}, {2026, 12, 11}, {2027, 6, 1}},
        {Periodo::AnnoCorrente, {2026, 7, 4}, {2026, 1, 1}, {2026, 12, 31}},
    };
    for (const Case& c : cases) {
        const PeriodBounds b = store::periodBounds(c.p, clb::store::FixedClock(QDateTime(c.today, QTime(13, 0))));
        EXPECT_EQ(b.start, c.start) << store::periodCaption(c.p).toStdString() << " " << c.today.toString().toStdString();
        EXPECT_EQ(b.end, c.end) << store::periodCaption(c.p).toStdString() << " " << c.today.toString().toStdString();
    }
    // Tutto yields bounds that report all(), which the list and the heading treat as no date
    // limit.
    EXPECT_TRUE(store::periodBounds(Periodo::Tutto, clb::store::FixedClock(QDateTime(QDate(2026, 5, 15), QTime(9, 0)))).all());
}

namespace {

// The list worked out the plain way: every due date read on its own, every
// name looked up with a statement of its own, every filter tested in C++.
struct Reference {
    // Both are borrowed from the test, and they must outlive the Reference.
    clb::store::Database& db;
    const clb::store::Clock& clock;

    // Turns a LIKE pattern into an anchored, case-insensitive regular expression. % becomes .*, _
    // becomes ., and every other character is escaped, so a quote or backslash is literal. For
    // example, %g_s% becomes ^.*g.s.*$, which matches "gas 50%".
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
    // Used as a presence check below: an invalid result is treated as no matching row.
    QVariant one(const QString& sql, const QVariantList& p) { return db.scalar(sql, p); }

    // Every listable due date with the fields worked out one by one, and the
    // keys the filters look at.
    struct Candidate {
        // The row as the query should give it, plus the raw keys the filters test. operazione and
        // riferimento stay QVariant so a null text can be told from an empty one.
        DueRow row;
        qint64 conto, controparte, idPrincipale;
        QDateTime when;
        QString clcRiferimento, tipoStr;   // the computed texts, worked out here on their own
        QVariant operazione, riferimento;
    };
    // Filled once by load() and then filtered again for each DueFilter by run().
    std::vector<Candidate> all;

    // Reads the IDs first, in the order the list must come out (due date, then ID), then fetches
    // each record and its names one by one. Records with a missing or unknown kind, a missing
    // account or a missing category are skipped, matching what the list leaves out.
    void load()
    {
        QList<qint64> ids;
        {
            // The ID statement lives in its own block, so it is finished and released before the
            // per-record statements run.
            clb::store::Query q(db, u"SELECT ID FROM scadenzario ORDER BY data_scadenza, ID"_s);
            q.exec();
            while (q.next()) ids << q.value(0).toLongLong();
        }
        for (qint64 id : ids) {
            clb::store::Query s(db, u"SELECT * FROM scadenzario WHERE ID = ?"_s);
            s.bind(id).exec();
            s.next();
            const int tipo = s.value(u"tipo_scadenza"_s).toInt();
            // The null test is needed because a null kind reads as 0 and would otherwise pass as a
            // receipt.
            if (s.isNull(u"tipo_scadenza"_s) || (tipo != 0 && tipo != 1)) continue;
            const QVariant conto = one(u"SELECT nome FROM tab_conti WHERE ID = ?"_s, {s.value(u"ID_conto"_s)});
            if (!conto.isValid()) continue;
            clb::store::Query c(db, u"SELECT descrizione, id_principale FROM tab_cat_movimenti WHERE ID = ?"_s);
            c.bind(s.value(u"ID_categoria"_s)).exec();
            if (!c.next()) continue;

            Candidate k;
            DueRow& r = k.row;
            r.id = id;
            r.tipo = tipo;
            k.when = s.dateTime(u"data_scadenza"_s);
            r.dataScadenza = k.when.date();
            r.conto = conto.toString();
            r.operazione = s.text(u"operazione"_s);
            r.catMovimento = c.text(u"descrizione"_s);
            r.idCategoria = s.integer(u"ID_categoria"_s);
            // A subcategory is labelled "Main -> Sub". If the main row is gone, the head is empty,
            // giving " -> Luce".
            if (c.integer(u"id_principale"_s) != 0) {
                const QVariant main = one(u"SELECT descrizione FROM tab_cat_movimenti WHERE ID = ?"_s, {c.integer(u"id_principale"_s)});
                r.clcCategoria = (main.isValid() ? main.toString() : QString()) + u" -> "_s + r.catMovimento;
            } else {
                r.clcCategoria = r.catMovimento;
            }
            // The contact is looked up only when one is set. If the contact row is missing, the
            // name and code stay empty.
            if (!s.isNull(u"ID_controparte"_s)) {
                clb::store::Query n(db, u"SELECT denominazione, codice FROM anagrafiche WHERE ID = ?"_s);
                n.bind(s.value(u"ID_controparte"_s)).exec();
                if (n.next()) { r.denominazione = n.text(u"denominazione"_s); r.codice = n.text(u"codice"_s); }
            }
            r.pagato = s.integer(u"pagato"_s) != 0;
            // The amount is rounded to two decimals before it becomes Money, so 100.005 gives
            // 10001 cents.
            const Money m = Money::fromDouble(clb::store::round2(s.real(u"importo"_s)));
            (tipo == 0 ? r.entrate : r.uscite) = m;
            r.riferimento = s.text(u"riferimento"_s);
            const QDateTime doc = s.dateTime(u"data_documento"_s);
            r.dataDocumento = doc.date();
            const QString ref = r.riferimento.trimmed();
            QString d;
            if (doc.isValid()) {
                d = u"Data Doc.: "_s + doc.date().toString(u"dd/MM/yyyy"_s);
                // A midnight document time is treated as no time, so only other times get
                // appended.
                if (doc.time() != QTime(0, 0)) d += u" "_s + doc.time().toString(u"HH:mm:ss"_s);
            }
            r.oraDocumento = doc.time();
            // With both parts present they are joined by a lone CR, as in "F1", CR, "Data Doc.:
            // 02/05/2026". With only one part present, that part is used alone.
            k.clcRiferimento = d.isEmpty() ? ref : ref.isEmpty() ? d : ref + QChar(13) + d;
            k.tipoStr = tipo == 0 ? u"Entrata"_s : u"Uscita"_s;
            k.conto = s.integer(u"ID_conto"_s);
            k.controparte = s.integer(u"ID_controparte"_s);
            k.idPrincipale = c.integer(u"id_principale"_s);
            k.operazione = s.value(u"operazione"_s);
            k.riferimento = s.value(u"riferimento"_s);
            all.push_back(k);
        }
    }

    // Applies each filter in turn to the loaded candidates, keeping their order. A period covers
    // whole days, from 00:00 on the first day to 23:59:59 on the last.
    std::vector<Candidate> run(const DueFilter& f)
    {
        const PeriodBounds b = store::periodBounds(f.periodo, clock, f.dal, f.al);
        std::vector<Candidate> out;
        for (const Candidate& k : all) {
            const DueRow& r = k.row;
            // DaPagare keeps unpaid rows, Pagati keeps paid rows, and Tutti keeps both.
            if (f.stato == Stato::DaPagare && r.pagato) continue;
            if (f.stato == Stato::Pagati && !r.pagato) continue;
            if (f.tipo == TipoFiltro::Entrate && r.tipo != 0) continue;
            if (f.tipo == TipoFiltro::Uscite && r.tipo != 1) continue;
            if (f.conto && k.conto != *f.conto) continue;
            // A row matches its own category. With includiSottocategorie, it also matches when its
            // category's main is the one asked for.
            if (f.categoria && !(r.idCategoria == *f.categoria || (f.includiSottocategorie && k.idPrincipale == *f.categoria)))
                continue;
            if (f.controparte && k.controparte != *f.controparte) continue;
            // Blank-only text means no filter. A null description never matches. The user's text
            // is wrapped in % so it is found anywhere.
            if (!f.operazione.trimmed().isEmpty() && (k.operazione.isNull() || !like(u"%"_s + f.operazione + u"%"_s, r.operazione)))
                continue;
            if (!f.riferimento.trimmed().isEmpty() && (k.riferimento.isNull() || !like(u"%"_s + f.riferimento + u"%"_s, r.riferimento)))
                continue;
            if (f.dataDocumento.isValid() && r.dataDocumento != f.dataDocumento) continue;
            // Bounds that report all() skip the date test entirely.
            if (!b.all() && (k.when < QDateTime(b.start, QTime(0, 0)) || k.when > QDateTime(b.end, QTime(23, 59, 59))))
                continue;
            out.push_back(k);
        }
        return out;
    }
};

// Joins every field, including the two computed texts, into one |-separated line. A mismatch then
// prints the whole row, with amounts at four decimals so that rounding differences show.
QString describe(const DueRow& r, const QString& tipoStr, const QString& clcRiferimento)
{
    return QStringList{QString::number(r.id), QString::number(r.tipo), r.dataScadenza.toString(Qt::ISODate),
                       r.denominazione, r.codice, r.conto, r.operazione, r.catMovimento, r.pagato ? u"1"_s : u"0"_s,
                       r.entrate.toPlain(4), r.uscite.toPlain(4), r.riferimento, r.dataDocumento.toString(Qt::ISODate),
                       tipoStr, r.clcCategoria, clcRiferimento}
        .join(u"|"_s);
}

} // namespace

// Today is fixed at 18/03/2026 16:05 and the generator is seeded with 7, so the random archive is
// the same on every run.
TEST(DueDateList, MatchesRowByRowReferenceOnAVariedArchive)
{
    DueArchive a(QDateTime(QDate(2026, 3, 18), QTime(16, 5)));
    QRandomGenerator rng(7);
    clb::store::Transaction tx(a.db());   // one write, not one per row
    QList<qint64> conti, cats, contacts;
    // Four accounts. Next come four main categories with two subcategories each, twelve categories
    // in all.
    for (int i = 0; i < 4; ++i) conti << a.account(u"Conto %1"_s.arg(i), 0);
    for (int i = 0; i < 4; ++i) {
        const qint64 main = a.category(u"Cat %1"_s.arg(i), 0, i % 3);
        cats << main;
        for (int j = 0; j < 2; ++j) cats << a.category(u"Sub %1.%2"_s.arg(i).arg(j), main);
    }
    // Only odd-numbered contacts get a code. The others store a null code.
    for (int i = 0; i < 6; ++i) contacts << a.contact(u"Ditta %1"_s.arg(i), i % 2 ? QVariant(u"C%1"_s.arg(i)) : QVariant());
    // The words include %, _, a quote, a backslash, an empty string and accented letters, so
    // wildcard and escaping rules are exercised on real data.
    const QStringList words = {u"affitto"_s, u"Luce 50%"_s, u"gas_1"_s, u"d'acqua"_s, u"rata\\3"_s, u"Canone"_s, u""_s, u"ÀBC"_s, u"tassa"_s};
    for (int i = 0; i < 600; ++i) {
        DueArchive::Due d;
        d.conto = rng.bounded(30) == 0 ? 777 : conti[rng.bounded(conti.size())];
        d.categoria = rng.bounded(30) == 0 ? 888 : cats[rng.bounded(cats.size())];
        if (rng.bounded(3)) d.controparte = contacts[rng.bounded(contacts.size())];
        // About one in 40 records gets kind 3, which the list must drop.
        d.tipo = rng.bounded(40) == 0 ? 3 : int(rng.bounded(2));
        // Dates spread over 500 days from 01/06/2025. Half of them fall at midnight and half at a
        // random time, to test the day bounds.
        d.data = QDateTime(QDate(2025, 6, 1).addDays(rng.bounded(500)),
                           rng.bounded(2) ? QTime(0, 0) : QTime(rng.bounded(24), rng.bounded(60), rng.bounded(60)));
        const QString w = words[rng.bounded(words.size())];
        // About one in 15 descriptions is null, to check that a text filter never matches them.
        d.operazione = rng.bounded(15) == 0 ? QVariant() : QVariant(w + u" %1"_s.arg(i));
        // Amounts range from -500.000 to 1499.999 in thousandths, so rounding, negatives and zero
        // are all hit.
        d.importo = (int(rng.bounded(2000000)) - 500000) / 1000.0;
        // About half the records get a reference such as "Rif 12_" or "Rif 12_ '", so the _1
        // filter meets both literal underscores and quotes.
        if (rng.bounded(2)) d.riferimento = u"Rif %1_%2"_s.arg(rng.bounded(50)).arg(rng.bounded(3) ? u""_s : u" '"_s);
        if (rng.bounded(3)) d.dataDocumento = QDateTime(QDate(2025, 5, 1).addDays(rng.bounded(60)),
                                                        rng.bounded(4) ? QTime(0, 0) : QTime(8, 30));
        d.pagato = rng.bounded(2);
        a.due(d);
    }
    a.db().exec(u"DELETE FROM tab_cat_movimenti WHERE ID = ?"_s, {cats[3]});   // a main category whose subcategories stay
    tx.commit();

    // The Reference reads the archive only after the commit, so it sees every row written above.
    Reference ref{a.db(), *a.clock, {}};
    ref.load();
    int nonEmpty = 0;
    // Every stato, type and period is combined. (s*9 + t*3 + p) % 7 picks one extra filter per
    // combination, cycling through the text, category, account and contact, reference and
    // document-date filters. Case 6 adds none.
    for (int s = 0; s < 3; ++s)
        for (int t = 0; t < 3; ++t)
            for (int p = 0; p < kPeriodoCount; ++p) {
                DueFilter f;
                f.stato = Stato(s);
                f.tipo = TipoFiltro(t);
                f.periodo = Periodo(p);
                f.dal = QDate(2025, 12, 1);
                f.al = QDate(2026, 2, 15);
                switch ((s * 9 + t * 3 + p) % 7) {
                case 0: f.operazione = u"a%o"_s; break;
                case 1: f.categoria = cats[(p + t) % cats.size()]; f.includiSottocategorie = (p % 2) == 0; break;
                case 2: f.conto = conti[p % conti.size()]; f.controparte = contacts[t % contacts.size()]; break;
                case 3: f.riferimento = u"_1"_s; break;
                case 4: f.dataDocumento = QDate(2025, 5, 1).addDays(p * 7); break;
                case 5: f.operazione = u"à"_s; break;
                default: break;
                }
                const DueResult got = CalcolaScad(a.db(), *a.clock, f);
                const std::vector<Reference::Candidate> want = ref.run(f);
                // The sizes are asserted first, so indexing both lists by i below stays in range.
                ASSERT_EQ(got.rows.size(), want.size()) << s << t << p;
                Money e, u;
                for (size_t i = 0; i < want.size(); ++i) {
                    const DueRow& g = got.rows[i];
                    EXPECT_EQ(describe(g, g.tipoStr(), g.clcRiferimento()),
                              describe(want[i].row, want[i].tipoStr, want[i].clcRiferimento));
                    // Expected totals are summed from the reference rows rather than taken from
                    // the query.
                    e += want[i].row.entrate;
                    u += want[i].row.uscite;
                }
                EXPECT_EQ(got.totEntrate, e);
                EXPECT_EQ(got.totUscite, u);
                // Counts the combinations that returned at least one row.
                nonEmpty += want.empty() ? 0 : 1;
            }
    EXPECT_GT(nonEmpty, 40);   // the comparison is not carried by empty lists
}
