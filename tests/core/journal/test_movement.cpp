#include <gtest/gtest.h>
#include "TestHome.h"
#include "core/journal/Movement.h"
#include "core/store/Dates.h"
#include "core/store/TDM.h"

using namespace clb;
using namespace clb::journal;
using clb::test::OpenArchive;

namespace {

clb::store::Money eur(const char* t) { return *clb::store::Money::parse(QString::fromUtf8(t)); }

qint64 addCategory(clb::store::Database& db, int tipo, const QString& text, qint64 main = 0)
{
    db.exec("INSERT INTO tab_cat_movimenti (tipo, descrizione, id_principale) VALUES (?, ?, ?)", {tipo, text, main});
    return db.lastInsertId();
}

} // namespace

TEST(MovementVat, GrossAmountSplitsExactly)
{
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
    const Big big[] = {
        {999999999999999900, 22, 180327868852459000},     // 99.999.999.999.999,99 → 18.032.786.885.245,90
        {999999999999999900, 999, 909008189262966200},
        {-999999999999999900, 999, -909008189262966200},
        {INT64_MAX, 999, 8384120714120037300},
    };
    for (const Big& b : big)
        EXPECT_EQ(CalcolaIva(clb::store::Money::fromUnits(b.units), b.rate).units(), b.vatUnits) << b.units << " at " << b.rate;
}

TEST(MovementRow, StoresAndReadsEveryColumn)
{
    OpenArchive a;
    Movement m = Movement::nuovo(1, QDateTime(QDate(2026, 5, 15), QTime(15, 42, 7, 500)));
    EXPECT_EQ(m.dataOperazione, QDateTime(QDate(2026, 5, 15), QTime(15, 42, 7)));
    EXPECT_EQ(m.ivaPercentuale, 22);
    EXPECT_EQ(m.importo, clb::store::Money());
    m.idConto = 2;
    m.idCategoria = 4;
    m.idControparte = 0;
    m.operazione = "Spesa dell'ufficio\nseconda riga";
    m.riferimento = "Fatt. 12/A";
    m.importo = eur("1.234,50");
    m.iva = CalcolaIva(m.importo, 22);
    m.dataDocumento = QDateTime(QDate(2026, 5, 2), QTime(0, 0));
    m.competenzaInizio = QDateTime(QDate(2026, 1, 1), QTime(0, 0));
    m.competenzaFine = QDateTime(QDate(2026, 12, 31), QTime(0, 0));
    m.insert(a.db());
    ASSERT_GT(m.id, 0);

    // What is in the table, column by column.
    clb::store::Query q(a.db(), "SELECT * FROM contalibro WHERE ID = ?");
    q.bind(m.id).exec();
    ASSERT_TRUE(q.next());
    EXPECT_EQ(q.text("data_operazione"), "2026-05-15 15:42:07");
    EXPECT_EQ(q.integer("tipo_movimento"), 1);
    EXPECT_EQ(q.real("importo"), 1234.5);
    EXPECT_EQ(q.integer("iva_percentuale"), 22);
    EXPECT_EQ(q.real("iva"), 222.61);
    EXPECT_EQ(q.text("data_documento"), "2026-05-02 00:00:00");
    EXPECT_EQ(q.integer("giro_conto"), 0);
    EXPECT_TRUE(q.isNull("ID_giro_conto"));

    auto back = Movement::load(a.db(), m.id);
    ASSERT_TRUE(back);
    EXPECT_EQ(back->operazione, m.operazione);
    EXPECT_EQ(back->riferimento, m.riferimento);
    EXPECT_EQ(back->importo, m.importo);
    EXPECT_EQ(back->iva, m.iva);
    EXPECT_EQ(back->competenzaFine, m.competenzaFine);
    EXPECT_FALSE(back->idGiroConto.has_value());

    back->tipo = 0;
    back->competenzaInizio = {};
    back->competenzaFine = {};
    back->ivaPercentuale.reset();
    back->update(a.db());
    auto again = Movement::load(a.db(), m.id);
    EXPECT_EQ(again->tipo, 0);
    EXPECT_FALSE(again->competenzaInizio.isValid());
    EXPECT_FALSE(again->ivaPercentuale.has_value());
    EXPECT_EQ(a.db().scalar("SELECT COUNT(*) FROM contalibro").toInt(), 1);
    EXPECT_FALSE(Movement::load(a.db(), 999));
}

TEST(MovementCategories, EachKindSeesItsOwnTreeInOrder)
{
    OpenArchive a;   // seeds: Stipendio, Vendita (0); Acquisti, Cibo, Viaggi (1)
    clb::store::Database& db = a.db();
    const qint64 varie = addCategory(db, 2, "Varie");
    const qint64 cibo = 4;
    addCategory(db, -1, "Pane", cibo);
    addCategory(db, -1, "frutta", cibo);
    addCategory(db, -1, "Altro", varie);
    addCategory(db, -1, "Bonus", 1);

    auto texts = [](const QList<CategoryRow>& rows) {
        QStringList t;
        for (const auto& r : rows)
            t << r.descrizione;
        return t;
    };
    EXPECT_EQ(texts(CaricaCategorie(db, 0)),
              QStringList({"Stipendio", "Stipendio -> Bonus", "Varie", "Varie -> Altro", "Vendita"}));
    EXPECT_EQ(texts(CaricaCategorie(db, 1)),
              QStringList({"Acquisti", "Cibo", "Cibo -> frutta", "Cibo -> Pane", "Varie", "Varie -> Altro",
                           "Viaggi"}));
    // A subcategory's key is its own ID.
    const auto rows = CaricaCategorie(db, 1);
    EXPECT_EQ(rows.at(2).id, db.scalar("SELECT ID FROM tab_cat_movimenti WHERE descrizione = 'frutta'").toLongLong());
}

TEST(MovementCheck, RulesInOrderWithMessageAndFocus)
{
    const QList<clb::store::LookupRow> conti = {{1, "Cassa"}, {2, "Banca"}};
    const QList<CategoryRow> cats = {{3, "Acquisti"}, {7, "Acquisti -> Carta"}};
    const QDateTime d(QDate(2026, 1, 1), QTime(0, 0));
    struct Case {
        qint64 conto, cat;
        bool start, end, analisi;
        QString message;
        MovementField focus;
    };
    const QString fine = "Se selezionata la data di inizio periodo è necessario inserire anche la da di fine periodo!";
    const QString inizio = "Se selezionata la data di fine periodo è necessario inserire anche la da di inizio periodo!";
    const QList<Case> cases = {
        {0, 0, true, false, true, "Selezionare il conto!", MovementField::Conto},
        {9, 3, false, false, false, "Selezionare il conto!", MovementField::Conto},      // deleted account
        {1, 0, true, false, true, "Selezionare la categoria!", MovementField::Categoria},
        {1, 5, false, false, false, "Selezionare la categoria!", MovementField::Categoria}, // deleted category
        {2, 7, true, false, false, fine, MovementField::CompetenzaFine},
        {2, 7, true, false, true, fine, MovementField::CompetenzaFine},
        {2, 7, false, true, true, inizio, MovementField::CompetenzaInizio},
        {2, 7, false, true, false, "", MovementField::None},   // analysis off: an end alone passes
        {2, 3, true, true, true, "", MovementField::None},
        {2, 3, false, false, true, "", MovementField::None},
    };
    for (const Case& c : cases) {
        Movement m;
        m.idConto = c.conto;
        m.idCategoria = c.cat;
        if (c.start) m.competenzaInizio = d;
        if (c.end) m.competenzaFine = d;
        const Verdict v = Verifica(m, conti, cats, c.analisi);
        EXPECT_EQ(v.ok, c.message.isEmpty()) << c.message.toStdString();
        EXPECT_EQ(v.message, c.message);
        EXPECT_EQ(v.focus, c.focus) << c.message.toStdString();
    }
}

TEST(MovementFromDueDate, CopiesTheDueDateButKeepsDateAndRate)
{
    OpenArchive a;
    a.db().exec("INSERT INTO scadenzario (ID_conto, ID_categoria, ID_controparte, tipo_scadenza, data_scadenza, "
                "operazione, importo, riferimento, data_documento) VALUES (2, 4, NULL, 1, '2026-06-01 00:00:00', "
                "'Affitto', 610, 'R-9', '2026-05-20 00:00:00')");
    const qint64 id = a.db().lastInsertId();
    const QDateTime now(QDate(2026, 5, 15), QTime(9, 5));
    Movement m = Movement::nuovo(1, now);
    ASSERT_TRUE(DaScadenza(a.db(), id, m));
    EXPECT_EQ(m.idConto, 2);
    EXPECT_EQ(m.idCategoria, 4);
    EXPECT_EQ(m.idControparte, 0);
    EXPECT_EQ(m.operazione, "Affitto");
    EXPECT_EQ(m.importo, eur("610"));
    EXPECT_EQ(m.riferimento, "R-9");
    EXPECT_EQ(m.dataDocumento.date(), QDate(2026, 5, 20));
    EXPECT_EQ(m.dataOperazione, now);
    EXPECT_EQ(m.ivaPercentuale, 22);

    Movement untouched = Movement::nuovo(0, now);
    EXPECT_FALSE(DaScadenza(a.db(), 777, untouched));
    EXPECT_EQ(untouched.idConto, 0);
    EXPECT_TRUE(untouched.operazione.isEmpty());
}
