/*
 * Tests the due-date series and its storage. GeneraScadenze builds the rows that follow a start
 * date at a chosen frequency, ProssimaData takes one step, and seriesDates and fineMesePossibile
 * cover the month-end option. Frequencies are passed as indexes into frequenze(), and position()
 * looks those indexes up by description. DueDates saves a due date together with its series rows
 * in the scadenzario table, all or nothing, and it loads, updates, deletes and marks entries as
 * paid. The last test checks the editor: CaricaCategorie builds the category choices and Verifica
 * checks the account and category.
 */
#include <gtest/gtest.h>
#include "core/masterdata/Accounts.h"
#include "DueFixture.h"
#include "core/duedates/DueDate.h"
#include "core/store/TDM.h"
#include "LocalZone.h"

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

QStringList dates(const std::vector<SeriesRow>& rows)
{
    QStringList out;
    for (const SeriesRow& r : rows)
        out << r.dataScad.toString(u"dd/MM/yyyy"_s);
    return out;
}

int position(const char* name)
{
    // This is a linear search by description. An unknown name records a failure and returns -1,
    // which the generator also treats as an invalid frequency.
    for (size_t i = 0; i < frequenze().size(); ++i)
        if (QLatin1String(frequenze()[i].descrizione) == QLatin1String(name))
            return int(i);
    ADD_FAILURE() << name;
    return -1;
}

} // namespace

TEST(DueDateSeries, GeneratorSteps)
{
    struct Case {
        QDateTime start;
        const char* frequenza;
        int n;
        QStringList expected;
    } cases[] = {
        {at(2014, 1, 31), "Mensile", 3, {u"28/02/2014"_s, u"28/03/2014"_s, u"28/04/2014"_s}},
        {at(2014, 3, 15), "Trimestrale", 4, {u"15/06/2014"_s, u"15/09/2014"_s, u"15/12/2014"_s, u"15/03/2015"_s}},
        {at(2016, 2, 29), "Annuale", 2, {u"28/02/2017"_s, u"28/02/2018"_s}},
        {at(2014, 12, 30, 17, 45), "Giornaliera", 3, {u"31/12/2014"_s, u"01/01/2015"_s, u"02/01/2015"_s}},
        {at(2014, 5, 10), "Mensile", 1, {u"10/06/2014"_s}},
        {at(2015, 12, 31), "Bimestrale", 3, {u"29/02/2016"_s, u"29/04/2016"_s, u"29/06/2016"_s}},
        {at(2015, 8, 31), "Semestrale", 2, {u"29/02/2016"_s, u"29/08/2016"_s}},
        {at(2014, 1, 25), "Quindicinale", 2, {u"09/02/2014"_s, u"24/02/2014"_s}},
        {at(2014, 1, 25), "Settimanale", 2, {u"01/02/2014"_s, u"08/02/2014"_s}},
        {at(2014, 10, 31), "Quadrimestrale", 2, {u"28/02/2015"_s, u"28/06/2015"_s}},
        {at(2014, 5, 31), "Biennale", 1, {u"31/05/2016"_s}},
        {at(2016, 2, 29), "Triennale", 1, {u"28/02/2019"_s}},
    };
    for (const Case& c : cases) {
        // The description holds a quote, a percent sign, an underscore and a backslash, and it
        // must pass through unchanged.
        const std::vector<SeriesRow> rows = GeneraScadenze(c.start, u"Rata 'a' 50%_\\"_s, Money::fromCents(123450), c.n,
                                                           position(c.frequenza));
        EXPECT_EQ(dates(rows), c.expected) << c.frequenza;
        for (const SeriesRow& r : rows) {
            // every entry carries the full description and amount
            EXPECT_EQ(r.descrizione, u"Rata 'a' 50%_\\"_s);
            EXPECT_EQ(r.importo, Money::fromCents(123450));
        }
    }
    // A day step keeps the time of day; the series itself has dates only.
    EXPECT_EQ(ProssimaData(at(2014, 12, 31, 17, 45), position("Giornaliera")), at(2015, 1, 1, 17, 45));
    // An index past the end of the table, and -1, both give an invalid QDateTime rather than a
    // date.
    EXPECT_FALSE(ProssimaData(at(2014, 1, 1), 11).isValid());
    EXPECT_FALSE(ProssimaData(at(2014, 1, 1), -1).isValid());
}

// Dates step as calendar days: a start, or a step, in the hour the clock
// skips in spring (02:00-03:00 in Rome) still gives every date.
TEST(DueDateSeries, StepsOverTheSkippedHourOfSpring)
{
    // The cases below run with Rome as the local time zone, where 27/03/2016 is a spring-forward
    // day.
    clb::test::LocalZone rome("Europe/Rome");
    struct Case {
        QDateTime start;
        const char* frequenza;
        int n;
        QStringList expected;
    } cases[] = {
        // starting in the missing hour of 27/03/2016
        {at(2016, 3, 27, 2, 30), "Giornaliera", 2, {u"28/03/2016"_s, u"29/03/2016"_s}},
        // stepping onto it
        {at(2016, 3, 26, 2, 30), "Giornaliera", 2, {u"27/03/2016"_s, u"28/03/2016"_s}},
        {at(2016, 3, 20, 2, 15), "Settimanale", 2, {u"27/03/2016"_s, u"03/04/2016"_s}},
        // 31/03/2024 is a spring-forward day
        {at(2016, 3, 31, 2, 30), "Annuale", 9,
         {u"31/03/2017"_s, u"31/03/2018"_s, u"31/03/2019"_s, u"31/03/2020"_s, u"31/03/2021"_s, u"31/03/2022"_s, u"31/03/2023"_s,
          u"31/03/2024"_s, u"31/03/2025"_s}},
        {at(2024, 2, 29, 2, 30), "Mensile", 2, {u"29/03/2024"_s, u"29/04/2024"_s}},
    };
    for (const Case& c : cases) {
        const std::vector<SeriesRow> rows = GeneraScadenze(c.start, u"Rata"_s, Money::fromCents(100), c.n,
                                                           position(c.frequenza));
        EXPECT_EQ(dates(rows), c.expected) << c.frequenza;
    }

    // And they are stored as dates, not left empty.
    DueArchive a;
    DueDate d = DueDate::nuovo(1, at(2016, 3, 26, 10, 0));
    d.idConto = a.account(u"Banca"_s, 0);
    d.idCategoria = a.category(u"Affitti"_s, 0, 1);
    // The series starts inside the skipped hour but is saved with the due date that was made on
    // 26/03.
    DueDates(a.db()).save(d, GeneraScadenze(at(2016, 3, 26, 2, 30), u"Rata"_s, Money::fromCents(100), 2,
                                            position("Giornaliera")));
    clb::store::Query q(a.db(), u"SELECT data_scadenza FROM scadenzario WHERE ID <> ? ORDER BY ID"_s);
    q.bind(d.id).exec();
    QStringList stored;
    while (q.next())
        stored << q.text(u"data_scadenza"_s);
    // Series rows are stored as midnight text, "yyyy-MM-dd 00:00:00", whatever the time of the
    // start.
    EXPECT_EQ(stored, QStringList({u"2016-03-27 00:00:00"_s, u"2016-03-28 00:00:00"_s}));
}

// "Fine mese": offered when the first date is the last day of its month and
// the step counts months; then every date is its month's last day. Without it
// the clamp to a shorter month carries on, as it always did.
TEST(DueDateSeries, MonthEndOption)
{
    struct Case {
        QDate start;
        const char* frequenza;
        bool offered;
        QStringList plain, monthEnd;
    } cases[] = {
        {{2014, 1, 31}, "Mensile", true, {u"28/02/2014"_s, u"28/03/2014"_s, u"28/04/2014"_s},
         {u"28/02/2014"_s, u"31/03/2014"_s, u"30/04/2014"_s}},
        {{2016, 2, 29}, "Mensile", true, {u"29/03/2016"_s, u"29/04/2016"_s, u"29/05/2016"_s},
         {u"31/03/2016"_s, u"30/04/2016"_s, u"31/05/2016"_s}},
        {{2015, 4, 30}, "Bimestrale", true, {u"30/06/2015"_s, u"30/08/2015"_s, u"30/10/2015"_s},
         {u"30/06/2015"_s, u"31/08/2015"_s, u"31/10/2015"_s}},
        {{2015, 2, 28}, "Annuale", true, {u"28/02/2016"_s, u"28/02/2017"_s, u"28/02/2018"_s},
         {u"29/02/2016"_s, u"28/02/2017"_s, u"28/02/2018"_s}},
        // not the last day, or a step of days: the option changes nothing
        {{2014, 1, 30}, "Mensile", false, {u"28/02/2014"_s, u"28/03/2014"_s, u"28/04/2014"_s},
         {u"28/02/2014"_s, u"28/03/2014"_s, u"28/04/2014"_s}},
        {{2014, 1, 31}, "Quindicinale", false, {u"15/02/2014"_s, u"02/03/2014"_s, u"17/03/2014"_s},
         {u"15/02/2014"_s, u"02/03/2014"_s, u"17/03/2014"_s}},
    };
    auto text = [](const std::vector<QDate>& ds) {
        QStringList out;
        for (const QDate& d : ds)
            out << d.toString(u"dd/MM/yyyy"_s);
        return out;
    };
    for (const Case& c : cases) {
        const int pos = position(c.frequenza);
        EXPECT_EQ(fineMesePossibile(c.start, pos), c.offered) << c.frequenza;
        EXPECT_EQ(text(seriesDates(c.start, pos, 3)), c.plain) << c.frequenza;
        EXPECT_EQ(text(seriesDates(c.start, pos, 3, true)), c.monthEnd) << c.frequenza;
        // Passing true to GeneraScadenze must give the same dates as seriesDates with month-end
        // on, and the 9:00 time is dropped.
        EXPECT_EQ(dates(GeneraScadenze(QDateTime(c.start, QTime(9, 0)), u"x"_s, Money(), 3, pos, true)), c.monthEnd);
    }
}

TEST(DueDateSeries, CountsAndBadChoices)
{
    // A count of zero or less, an invalid frequency or an invalid start each give an empty series,
    // not an error.
    EXPECT_TRUE(GeneraScadenze(at(2014, 1, 1), u"x"_s, Money(), 0, kFrequenzaMensile).empty());
    EXPECT_TRUE(GeneraScadenze(at(2014, 1, 1), u"x"_s, Money(), -3, kFrequenzaMensile).empty());
    EXPECT_TRUE(GeneraScadenze(at(2014, 1, 1), u"x"_s, Money(), 3, -1).empty());
    EXPECT_TRUE(GeneraScadenze(QDateTime(), u"x"_s, Money(), 3, kFrequenzaMensile).empty());
    const auto many = GeneraScadenze(at(2014, 1, 31), u"x"_s, Money(), 500, kFrequenzaMensile);
    ASSERT_EQ(many.size(), 500u);
    // stepped from the previous date, so the clamp to the 28th carries on
    EXPECT_EQ(many.back().dataScad, QDate(2055, 9, 28));
    EXPECT_EQ(QLatin1String(frequenze()[kFrequenzaMensile].descrizione), QLatin1String("Mensile"));
}

TEST(DueDateStore, SaveWithSeriesStoresEveryValue)
{
    DueArchive a;
    const qint64 conto = a.account(u"Banca"_s, 0);
    const qint64 cat = a.category(u"Affitti"_s, 0, 1);
    DueDate d = DueDate::nuovo(1, at(2026, 5, 15, 10, 30, 12));
    d.idConto = conto;
    d.idCategoria = cat;
    d.operazione = u"Canone d'affitto"_s;
    // "1234,5" parses to 123450 cents, the value checked after reload.
    d.importo = *Money::parse(u"1234,5"_s);
    d.riferimento = u"Fatt. 'A' 10%_\\"_s;
    d.dataDocumento = at(2026, 5, 1, 0, 0);
    d.pagato = true;
    // Two monthly rows from 15 May give 15 June and 15 July. An extra row is then added by hand
    // with the due date's own date and a sub-cent amount.
    std::vector<SeriesRow> series = GeneraScadenze(d.dataScadenza, d.operazione, d.importo, 2, kFrequenzaMensile);
    series.push_back({QDate(2026, 5, 15), u"Nota \"x\" _%\\ '"_s, *Money::parse(u"-0,005"_s)});

    DueDates repo(a.db());
    repo.save(d, series);
    ASSERT_GT(d.id, 0);
    // Four rows in all: the due date itself and three series rows.
    EXPECT_EQ(a.count(u"SELECT COUNT(*) FROM scadenzario"_s), 4);

    const auto stored = repo.load(d.id);
    ASSERT_TRUE(stored);
    // The due date keeps its full time, seconds included, while its series rows are stored at
    // midnight.
    EXPECT_EQ(stored->dataScadenza, at(2026, 5, 15, 10, 30, 12));
    EXPECT_EQ(stored->operazione, u"Canone d'affitto"_s);
    EXPECT_EQ(stored->importo, Money::fromCents(123450));
    EXPECT_EQ(stored->riferimento, u"Fatt. 'A' 10%_\\"_s);
    EXPECT_TRUE(stored->pagato);
    EXPECT_EQ(stored->idControparte, 0);
    // A counterpart id of 0 is stored as NULL, not as the number 0.
    EXPECT_TRUE(a.db().scalar(u"SELECT ID_controparte FROM scadenzario WHERE ID = ?"_s, {d.id}).isNull());

    // The series rows: the due date's account, category, kind, reference and
    // document date, their own date, text and amount, never paid.
    clb::store::Query q(a.db(), u"SELECT * FROM scadenzario WHERE ID <> ? ORDER BY ID"_s);
    q.bind(d.id).exec();
    QStringList seen;
    while (q.next()) {
        EXPECT_EQ(q.integer(u"ID_conto"_s), conto);
        EXPECT_EQ(q.integer(u"ID_categoria"_s), cat);
        EXPECT_TRUE(q.isNull(u"ID_controparte"_s));
        EXPECT_EQ(q.integer(u"tipo_scadenza"_s), 1);
        EXPECT_EQ(q.integer(u"pagato"_s), 0);
        EXPECT_EQ(q.text(u"riferimento"_s), u"Fatt. 'A' 10%_\\"_s);
        EXPECT_EQ(q.text(u"data_documento"_s), u"2026-05-01 00:00:00"_s);
        seen << q.text(u"data_scadenza"_s) + u"|"_s + q.text(u"operazione"_s) + u"|"_s + QString::number(q.real(u"importo"_s));
    }
    // -0,005 reads back as -0.005, so the sub-cent amount is not rounded away when stored.
    EXPECT_EQ(seen, (QStringList{u"2026-06-15 00:00:00|Canone d'affitto|1234.5"_s, u"2026-07-15 00:00:00|Canone d'affitto|1234.5"_s,
                                 u"2026-05-15 00:00:00|Nota \"x\" _%\\ '|-0.005"_s}));
}

TEST(DueDateStore, AFailingRowStoresNothing)
{
    DueArchive a;
    const qint64 conto = a.account(u"Cassa"_s, 0);
    const qint64 cat = a.category(u"Vendite"_s, 0, 0);
    // This row already exists and must survive each failed save, so the count baseline is 1.
    a.due({.conto = conto, .categoria = cat, .data = at(2026, 1, 1), .operazione = u"esistente"_s});
    // The engine refuses the third row of the series.
    a.db().exec(u"CREATE TEMP TRIGGER refuse BEFORE INSERT ON scadenzario WHEN NEW.operazione = 'rotta'"
                " BEGIN SELECT RAISE(ABORT, 'riga rifiutata'); END"_s);

    struct Case {
        const char* what;
        std::vector<SeriesRow> series;
        QString own;
    } cases[] = {
        {"a series row fails", {{QDate(2026, 2, 1), u"buona"_s, Money()}, {QDate(2026, 3, 1), u"buona"_s, Money()},
                                {QDate(2026, 4, 1), u"rotta"_s, Money()}}, u"nuova"_s},
        {"the due date itself fails after its series", {{QDate(2026, 2, 1), u"buona"_s, Money()}}, u"rotta"_s},
    };
    for (const Case& c : cases) {
        DueDate d = DueDate::nuovo(0, at(2026, 5, 15));
        d.idConto = conto;
        d.idCategoria = cat;
        d.operazione = c.own;
        EXPECT_THROW(DueDates(a.db()).save(d, c.series), clb::store::DbError) << c.what;
        // On failure the id stays 0, so the caller never sees an id for a row that is not there.
        EXPECT_EQ(d.id, 0) << c.what;
        EXPECT_EQ(a.count(u"SELECT COUNT(*) FROM scadenzario"_s), 1) << c.what;
        // The failed save must close its transaction, or the next save below could not start one.
        EXPECT_FALSE(a.db().inTransaction()) << c.what;
    }
    // The archive goes on working afterwards.
    DueDate ok = DueDate::nuovo(0, at(2026, 5, 15));
    ok.idConto = conto;
    ok.idCategoria = cat;
    DueDates(a.db()).save(ok, {{QDate(2026, 6, 1), u"buona"_s, Money()}});
    // 3 rows: the first one, the new due date and its single series row.
    EXPECT_EQ(a.count(u"SELECT COUNT(*) FROM scadenzario"_s), 3);
}

TEST(DueDateStore, UpdateDeleteAndSettledFlag)
{
    DueArchive a;
    const qint64 conto = a.account(u"Cassa"_s, 0);
    const qint64 cat = a.category(u"Vendite"_s, 0, 0);
    const qint64 id = a.due({.conto = conto, .categoria = cat, .data = at(2026, 1, 1), .operazione = u"uno"_s, .importo = 10});
    DueDates repo(a.db());
    auto d = repo.load(id);
    ASSERT_TRUE(d);
    d->operazione = u"due"_s;
    d->dataScadenza = QDateTime(QDate(2026, 2, 3), QTime(0, 0));
    // d already carries an id, so this save updates that row in place and keeps the id.
    repo.save(*d, {});
    EXPECT_EQ(d->id, id);
    // One concatenation checks both the new date, stored at midnight, and the new text.
    EXPECT_EQ(a.db().scalar(u"SELECT data_scadenza || operazione FROM scadenzario WHERE ID = ?"_s, {id}).toString(),
              u"2026-02-03 00:00:00due"_s);

    // setPagato returns true when it finds a row, whether it sets or clears the flag.
    EXPECT_TRUE(repo.setPagato(id, true));
    EXPECT_EQ(a.count(u"SELECT pagato FROM scadenzario WHERE ID = ?"_s, {id}), 1);
    EXPECT_TRUE(repo.setPagato(id, false));
    EXPECT_EQ(a.count(u"SELECT pagato FROM scadenzario WHERE ID = ?"_s, {id}), 0);

    EXPECT_TRUE(repo.remove(id));
    // A second remove finds nothing and returns false, and so does setPagato on the removed id.
    EXPECT_FALSE(repo.remove(id));
    EXPECT_FALSE(repo.setPagato(id, true));
    EXPECT_FALSE(repo.load(id));
    // Saving a due date deleted meanwhile is refused rather than reported as stored.
    EXPECT_THROW(repo.save(*d, {}), clb::store::DbError);
    // The refused save must not quietly insert a new row either.
    EXPECT_EQ(a.count(u"SELECT COUNT(*) FROM scadenzario"_s), 0);
}

TEST(DueDateEditor, CategoryChoicesAndChecks)
{
    DueArchive a;
    const qint64 conto = a.account(u"Cassa"_s, 0);
    const qint64 gone = a.account(u"Chiuso"_s, 0);
    const qint64 spese = a.category(u"Spese"_s, 0, 1);
    const qint64 luce = a.category(u"Luce"_s, spese);
    a.category(u"Vendite"_s, 0, 0);
    const qint64 varie = a.category(u"Varie"_s, 0, 2);
    // The account is deleted after it was created, so its id is still known here but is no longer
    // a valid choice.
    a.db().exec(u"DELETE FROM tab_conti WHERE ID = ?"_s, {gone});

    auto texts = [](const QList<CategoryRow>& rows) {
        QStringList out;
        for (const auto& r : rows) out << r.descrizione;
        return out;
    };
    // A child category is listed as "Parent -> Child". The list for 1 contains Varie, created with
    // 2, but not Vendite, created with 0.
    const QList<CategoryRow> uscite = CaricaCategorie(a.db(), 1);
    EXPECT_TRUE(texts(uscite).contains(u"Spese -> Luce"_s));
    EXPECT_TRUE(texts(uscite).contains(u"Varie"_s));
    EXPECT_FALSE(texts(uscite).contains(u"Vendite"_s));
    EXPECT_FALSE(texts(CaricaCategorie(a.db(), 0)).contains(u"Spese"_s));

    // The account list is taken after the delete, so it does not contain gone.
    const QList<clb::store::LookupRow> conti = clb::masterdata::Accounts(a.db()).QConti();
    struct Case {
        qint64 conto, categoria;
        QString message;
        DueField focus;
    } cases[] = {
        {0, luce, u"Selezionare il conto!"_s, DueField::Conto},
        {gone, luce, u"Selezionare il conto!"_s, DueField::Conto},
        {conto, 0, u"Selezionare la categoria!"_s, DueField::Categoria},
        {conto, 9999, u"Selezionare la categoria!"_s, DueField::Categoria},
        {0, 0, u"Selezionare il conto!"_s, DueField::Conto},
        {conto, luce, u""_s, DueField::None},
        {conto, varie, u""_s, DueField::None},
    };
    for (const Case& c : cases) {
        DueDate d = DueDate::nuovo(1, at(2026, 5, 15));
        d.idConto = c.conto;
        d.idCategoria = c.categoria;
        const Verdict v = Verifica(d, conti, uscite);
        // ok is true exactly when there is no message, and the focus is then None.
        EXPECT_EQ(v.ok, c.message.isEmpty());
        EXPECT_EQ(v.message, c.message);
        EXPECT_EQ(v.focus, c.focus);
    }
}
