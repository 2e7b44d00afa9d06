/*
 * Tests the journal movement. The first test covers how CalcolaIva splits VAT out of a gross
 * amount. Others store, read back and update a Movement row in contalibro, and check the category
 * list CaricaCategorie builds for each movement kind. Verifica is checked for the order of its
 * rules, with the message and field each one reports, and DaScadenza for how it fills a new
 * movement from a due date. Tests that touch the database open a fresh archive with OpenArchive
 * and add their fixture rows with raw SQL.
 */
#include <gtest/gtest.h>
#include "TestHome.h"
#include "core/journal/Movement.h"
#include "core/store/Dates.h"
#include "core/store/TDM.h"

using namespace Qt::StringLiterals;

using namespace clb;
using namespace clb::journal;
using clb::test::OpenArchive;

namespace {

// Parses an amount in the archive's own notation, with dots for thousands and a comma for
// decimals, and dereferences the result unchecked. Only pass texts known to parse.
clb::store::Money eur(const char* t) { return *clb::store::Money::parse(QString::fromUtf8(t)); }

// Inserts a category and returns its new ID, read with lastInsertId right after the insert on the
// same connection. The tests pass main 0 for a top-level category, and tipo -1 plus the parent's
// ID for a subcategory.
qint64 addCategory(clb::store::Database& db, int tipo, const QString& text, qint64 main = 0)
{
    db.exec(u"INSERT INTO tab_cat_movimenti (tipo, descrizione, id_principale) VALUES (?, ?, ?)"_s, {tipo, text, main});
    return db.lastInsertId();
}

} // namespace

TEST(MovementVat, GrossAmountSplitsExactly)
{
    // VAT is the share of a gross amount that already includes it, rounded to the cent: 100 at 22
    // gives 100*22/122 = 18.0327, so 18,03; 100 at 4 gives 400/104 = 3.846, so 3,85; 0,055 at 10
    // gives 0.55/110 = 0.005, exactly half a cent.
    struct Case { const char* amount; int rate; const char* vat; };
    const Case cases[] = {
        {"122", 22, "22,00"},
        {"100", 22, "18,03"},
        {"0,05", 10, "0,00"},     // 0.004545... goes down
        {"-122", 22, "-22,00"},
        {"100", 4, "3,85"},
        {"100", 0, "0"},
        {"0", 22, "0"},
        {"0,055", 10, "0,01"},    // exactly half a cent: away from zero
        {"-0,055", 10, "-0,01"},
        {"1.234.567,89", 22, "222.627,00"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(CalcolaIva(eur(c.amount), c.rate), eur(c.vat)) << c.amount << " at " << c.rate;
    // A rate that would divide by zero yields no VAT instead of a fault.
    EXPECT_EQ(CalcolaIva(eur("100"), -100), clb::store::Money());
    // Amounts stored by other tools, far beyond what a field accepts: the
    // product of amount and rate is past 64 bits, the VAT is still exact.
    struct Big { qint64 units; int rate; qint64 vatUnits; };
    // The existing comment shows that one cent is 100 units here, so every expected VAT, being
    // whole cents, ends in two zero digits.
    const Big big[] = {
        {999999999999999900, 22, 180327868852459000},     // 99.999.999.999.999,99 → 18.032.786.885.245,90
        {999999999999999900, 999, 909008189262966200},
        {-999999999999999900, 999, -909008189262966200},
        {INT64_MAX, 999, 8384120714120037300},
    };
    // INT64_MAX has no text form to parse, so these amounts are built directly from units.
    for (const Big& b : big)
        EXPECT_EQ(CalcolaIva(clb::store::Money::fromUnits(b.units), b.rate).units(), b.vatUnits) << b.units << " at " << b.rate;
}

TEST(MovementRow, StoresAndReadsEveryColumn)
{
    OpenArchive a;
    // The 500 ms on the time are dropped, as the next check shows. The defaults are a rate of 22
    // and a zero amount.
    Movement m = Movement::nuovo(1, QDateTime(QDate(2026, 5, 15), QTime(15, 42, 7, 500)));
    EXPECT_EQ(m.dataOperazione, QDateTime(QDate(2026, 5, 15), QTime(15, 42, 7)));
    EXPECT_EQ(m.ivaPercentuale, 22);
    EXPECT_EQ(m.importo, clb::store::Money());
    m.idConto = 2;
    m.idCategoria = 4;
    m.idControparte = 0;
    m.operazione = u"Spesa dell'ufficio\nseconda riga"_s;
    m.riferimento = u"Fatt. 12/A"_s;
    m.importo = eur("1.234,50");
    // 1.234,50 at 22 gives 1234.5*22/122 = 222.6147, stored as 222.61 below.
    m.iva = CalcolaIva(m.importo, 22);
    m.dataDocumento = QDateTime(QDate(2026, 5, 2), QTime(0, 0));
    m.competenzaInizio = QDateTime(QDate(2026, 1, 1), QTime(0, 0));
    m.competenzaFine = QDateTime(QDate(2026, 12, 31), QTime(0, 0));
    m.insert(a.db());
    ASSERT_GT(m.id, 0);

    // What is in the table, column by column.
    clb::store::Query q(a.db(), u"SELECT * FROM contalibro WHERE ID = ?"_s);
    q.bind(m.id).exec();
    ASSERT_TRUE(q.next());
    // Dates are stored as text in "yyyy-MM-dd HH:mm:ss" form; amounts are read back as reals.
    EXPECT_EQ(q.text(u"data_operazione"_s), u"2026-05-15 15:42:07"_s);
    EXPECT_EQ(q.integer(u"tipo_movimento"_s), 1);
    EXPECT_EQ(q.real(u"importo"_s), 1234.5);
    EXPECT_EQ(q.integer(u"iva_percentuale"_s), 22);
    EXPECT_EQ(q.real(u"iva"_s), 222.61);
    EXPECT_EQ(q.text(u"data_documento"_s), u"2026-05-02 00:00:00"_s);
    // A plain movement has giro_conto 0 and a NULL ID_giro_conto, which load turns into an empty
    // idGiroConto.
    EXPECT_EQ(q.integer(u"giro_conto"_s), 0);
    EXPECT_TRUE(q.isNull(u"ID_giro_conto"_s));

    auto back = Movement::load(a.db(), m.id);
    ASSERT_TRUE(back);
    EXPECT_EQ(back->operazione, m.operazione);
    EXPECT_EQ(back->riferimento, m.riferimento);
    EXPECT_EQ(back->importo, m.importo);
    EXPECT_EQ(back->iva, m.iva);
    EXPECT_EQ(back->competenzaFine, m.competenzaFine);
    EXPECT_FALSE(back->idGiroConto.has_value());

    // Clearing the kind, the period and the rate must survive update: after a reload the dates
    // come back invalid and the rate empty.
    back->tipo = 0;
    back->competenzaInizio = {};
    back->competenzaFine = {};
    back->ivaPercentuale.reset();
    back->update(a.db());
    auto again = Movement::load(a.db(), m.id);
    EXPECT_EQ(again->tipo, 0);
    EXPECT_FALSE(again->competenzaInizio.isValid());
    EXPECT_FALSE(again->ivaPercentuale.has_value());
    // update rewrote the same row and added none, and a load of an ID with no row gives an empty
    // result.
    EXPECT_EQ(a.db().scalar(u"SELECT COUNT(*) FROM contalibro"_s).toInt(), 1);
    EXPECT_FALSE(Movement::load(a.db(), 999));
}

TEST(MovementCategories, EachKindSeesItsOwnTreeInOrder)
{
    OpenArchive a;   // seeds: Stipendio, Vendita (0); Acquisti, Cibo, Viaggi (1)
    clb::store::Database& db = a.db();
    // A kind-2 category appears in the lists for both kind 0 and kind 1, as the expectations below
    // show.
    const qint64 varie = addCategory(db, 2, u"Varie"_s);
    // Relies on the seed giving Cibo ID 4, just as Bonus below relies on ID 1 being Stipendio.
    const qint64 cibo = 4;
    addCategory(db, -1, u"Pane"_s, cibo);
    addCategory(db, -1, u"frutta"_s, cibo);
    addCategory(db, -1, u"Altro"_s, varie);
    addCategory(db, -1, u"Bonus"_s, 1);

    auto texts = [](const QList<CategoryRow>& rows) {
        QStringList t;
        for (const auto& r : rows)
            t << r.descrizione;
        return t;
    };
    // Each main category is followed by its subcategories as "Main -> Sub". The order ignores
    // case, which is why "frutta" comes before "Pane".
    EXPECT_EQ(texts(CaricaCategorie(db, 0)),
              QStringList({u"Stipendio"_s, u"Stipendio -> Bonus"_s, u"Varie"_s, u"Varie -> Altro"_s, u"Vendita"_s}));
    EXPECT_EQ(texts(CaricaCategorie(db, 1)),
              QStringList({u"Acquisti"_s, u"Cibo"_s, u"Cibo -> frutta"_s, u"Cibo -> Pane"_s, u"Varie"_s, u"Varie -> Altro"_s,
                           u"Viaggi"_s}));
    // A subcategory's key is its own ID.
    const auto rows = CaricaCategorie(db, 1);
    // Index 2 is "Cibo -> frutta": the row carries the subcategory's ID, not its main category's.
    EXPECT_EQ(rows.at(2).id, db.scalar(u"SELECT ID FROM tab_cat_movimenti WHERE descrizione = 'frutta'"_s).toLongLong());
}

TEST(MovementCheck, RulesInOrderWithMessageAndFocus)
{
    const QList<clb::store::LookupRow> conti = {{1, u"Cassa"_s}, {2, u"Banca"_s}};
    const QList<CategoryRow> cats = {{3, u"Acquisti"_s}, {7, u"Acquisti -> Carta"_s}};
    const QDateTime d(QDate(2026, 1, 1), QTime(0, 0));
    struct Case {
        qint64 conto, cat;
        bool start, end, analisi;
        QString message;
        MovementField focus;
    };
    // These must match the user-facing texts character for character, because the test compares
    // them exactly.
    const QString fine = u"Se selezionata la data di inizio periodo è necessario inserire anche la da di fine periodo!"_s;
    const QString inizio = u"Se selezionata la data di fine periodo è necessario inserire anche la da di inizio periodo!"_s;
    // The account is checked first, then the category, then the period. An ID missing from the
    // lists (9, 5) counts as not selected. A start date without an end always fails, while an end
    // date without a start fails only when analysis is on.
    const QList<Case> cases = {
        {0, 0, true, false, true, u"Selezionare il conto!"_s, MovementField::Conto},
        {9, 3, false, false, false, u"Selezionare il conto!"_s, MovementField::Conto},      // deleted account
        {1, 0, true, false, true, u"Selezionare la categoria!"_s, MovementField::Categoria},
        {1, 5, false, false, false, u"Selezionare la categoria!"_s, MovementField::Categoria}, // deleted category
        {2, 7, true, false, false, fine, MovementField::CompetenzaFine},
        {2, 7, true, false, true, fine, MovementField::CompetenzaFine},
        {2, 7, false, true, true, inizio, MovementField::CompetenzaInizio},
        {2, 7, false, true, false, u""_s, MovementField::None},   // analysis off: an end alone passes
        {2, 3, true, true, true, u""_s, MovementField::None},
        {2, 3, false, false, true, u""_s, MovementField::None},
    };
    for (const Case& c : cases) {
        Movement m;
        m.idConto = c.conto;
        m.idCategoria = c.cat;
        if (c.start) m.competenzaInizio = d;
        if (c.end) m.competenzaFine = d;
        // Verifica needs no database, only the account and category lists the form offers.
        const Verdict v = Verifica(m, conti, cats, c.analisi);
        // ok is true exactly when the message is empty.
        EXPECT_EQ(v.ok, c.message.isEmpty()) << c.message.toStdString();
        EXPECT_EQ(v.message, c.message);
        EXPECT_EQ(v.focus, c.focus) << c.message.toStdString();
    }
}

TEST(MovementFromDueDate, CopiesTheDueDateButKeepsDateAndRate)
{
    OpenArchive a;
    a.db().exec(u"INSERT INTO scadenzario (ID_conto, ID_categoria, ID_controparte, tipo_scadenza, data_scadenza, "
                "operazione, importo, riferimento, data_documento) VALUES (2, 4, NULL, 1, '2026-06-01 00:00:00', "
                "'Affitto', 610, 'R-9', '2026-05-20 00:00:00')"_s);
    const qint64 id = a.db().lastInsertId();
    const QDateTime now(QDate(2026, 5, 15), QTime(9, 5));
    Movement m = Movement::nuovo(1, now);
    // Copies account, category, text, amount, reference and document date from the due date, with
    // a NULL counterpart becoming 0. The operation date and rate set by nuovo are kept.
    ASSERT_TRUE(DaScadenza(a.db(), id, m));
    EXPECT_EQ(m.idConto, 2);
    EXPECT_EQ(m.idCategoria, 4);
    EXPECT_EQ(m.idControparte, 0);
    EXPECT_EQ(m.operazione, u"Affitto"_s);
    EXPECT_EQ(m.importo, eur("610"));
    EXPECT_EQ(m.riferimento, u"R-9"_s);
    EXPECT_EQ(m.dataDocumento.date(), QDate(2026, 5, 20));
    EXPECT_EQ(m.dataOperazione, now);
    EXPECT_EQ(m.ivaPercentuale, 22);

    Movement untouched = Movement::nuovo(0, now);
    // An unknown due date makes DaScadenza return false and leaves the movement as it was.
    EXPECT_FALSE(DaScadenza(a.db(), 777, untouched));
    EXPECT_EQ(untouched.idConto, 0);
    EXPECT_TRUE(untouched.operazione.isEmpty());
}
