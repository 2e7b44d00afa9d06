/*
 * Runs CalcolaMov over a fixed archive and checks the journal list it returns: carried-forward,
 * running and closing balances under each filter, the texts each row shows, how text filters
 * match, the order of the category list, and how oddly stored values are listed. Most cases share
 * the Journal fixture, whose constructor writes all its movements before any case runs. One
 * account is deleted after its movement is written, so that row stays in the table without an
 * account. The odd-values case compares the list with a SQL statement that reads the rows the way
 * the engine's comparisons do.
 */
#include <gtest/gtest.h>
#include <QStringList>
#include <algorithm>
#include "JournalFixture.h"
#include "core/store/ArchiveSettings.h"
#include "core/journal/JournalQuery.h"

using namespace Qt::StringLiterals;

// Cases build their records with aggregates naming only the fields they need;
// the rest keep their defaults on purpose.
#pragma GCC diagnostic ignored "-Wmissing-field-initializers"

using namespace clb;
using namespace clb::journal;
using clb::store::JournalPeriod;
using clb::test::at;
using clb::test::JournalArchive;

namespace {

// Gives the running balance of each listed row as a double, in list order, so a case can state its
// expected balances as plain numbers.
std::vector<double> saldi(const JournalResult& r)
{
    std::vector<double> out;
    for (const JournalRow& row : r.rows)
        out.push_back(row.saldo.toDouble());
    return out;
}

// The fixture of the case table: clock on Friday 15 May 2026, 10:30.
struct Journal : JournalArchive {
    // cassa and banca are the IDs the constructor's UPDATEs address, with opening balances 100 and
    // 1000. The other IDs are filled in by the constructor.
    qint64 cassa = 1, banca = 2, vecchio = 0;
    qint64 casa = 0, affitto = 0, bollette = 0, rossi = 0;
    qint64 idB = 0, idC = 0, idE = 0, idG = 0, idH = 0;
    // ID pairs returned by transfer, one per leg. The row-fields test matches t1.first with the
    // first transfer leg of the May list.
    std::pair<qint64, qint64> t1, t2;

    Journal()
    {
        db().exec(u"UPDATE tab_conti SET saldo_iniziale = 100 WHERE ID = 1"_s);
        db().exec(u"UPDATE tab_conti SET saldo_iniziale = 1000 WHERE ID = 2"_s);
        // This account's opening balance is 7, but the account is deleted at the end. Neither that
        // balance nor its movement enters any sum, so the opening total stays 100 + 1000 = 1100.
        vecchio = account(u"Vecchio"_s, 7);
        casa = category(u"Casa"_s);
        affitto = category(u"Affitto"_s, casa);
        bollette = category(u"Bollette"_s, casa);
        rossi = contact(u"Rossi"_s, u"R01"_s);

        // The aggregate's fields, in order: account, type (0 receipt, 1 payment), date, amount,
        // description, category, then the optional counterparty, reference and document date.
        movement({cassa, 0, at(2026, 4, 10), 50, u"Stipendio aprile"_s, 1});
        // Written one second before 15 April, the first day of the 30-day window ending 15 May. It
        // therefore lands in that window's carried-forward balance (1100 + 50 - 3 = 1147), not in
        // its rows.
        idB = movement({cassa, 1, at(2026, 4, 14, 23, 59, 59), 3, u"Pane"_s, 4});
        idC = movement({cassa, 1, at(2026, 4, 15, 23, 0), 15, u"Spesa"_s, 4});
        movement({cassa, 1, at(2026, 4, 20), 20, u"Affitto aprile"_s, affitto});
        // A transfer's two legs add the amount on one account and take it from the other, so the
        // journal total without an account filter is unchanged by it.
        t2 = transfer(cassa, banca, at(2026, 4, 25), 10, u"Versamento"_s);
        idE = movement({banca, 1, at(2026, 5, 2), 30, u"Lavori"_s, casa, rossi});
        movement({vecchio, 0, at(2026, 5, 5), 999, u"Conto chiuso"_s, 2});
        idG = movement({banca, 0, at(2026, 5, 10), 200, u"Fattura 10%_A"_s, 2, 0, u"F/10"_s, QDate(2026, 5, 8)});
        t1 = transfer(banca, cassa, at(2026, 5, 12), 40, QVariant());
        idH = movement({banca, 1, at(2026, 5, 14), 5, u"Bolletta dell'acqua"_s, bollette});
        movement({cassa, 0, at(2026, 6, 1), 1, u"Giugno"_s, 1});
        // Deleted after its movement was written, which leaves a row whose account no longer
        // exists.
        db().exec(u"DELETE FROM tab_conti WHERE ID = ?"_s, {vecchio});
    }
};

} // namespace

TEST(JournalQuery, CarriedForwardRunningAndClosingBalance)
{
    Journal j;
    // saldi lists the expected running balance of each row in order. An empty balanceLabel is not
    // checked.
    struct Case {
        const char* name;
        std::function<void(JournalFilter&)> set;
        double carried;
        std::vector<double> saldi;
        QString balanceLabel;
    };
    // Worked first case: the opening is 1100. April adds 50, takes 3, 15 and 20, and the transfer
    // legs cancel, so 1112 is carried. May then gives 1082 after the 30, 1282 after the 200, 1242
    // and 1282 for the two legs, and 1277 after the 5. Filters reach the carried sums too: with
    // Entrate only, 1100 + 50 + 10 from Banca's transfer leg gives 1160.
    const std::vector<Case> cases = {
        {"Mese corrente, no filter: both legs of a transfer, closing unchanged by it",
         [](JournalFilter&) {}, 1112, {1082, 1282, 1242, 1282, 1277},
         QString::fromUtf8("Saldo al 30/04/2026     € 1.112,00 ")},
        {"account Cassa: its opening balance only, one transfer leg",
         [&](JournalFilter& f) { f.conto = j.cassa; }, 102, {142},
         QString::fromUtf8("Saldo al 30/04/2026     € 102,00 ")},
        {"account Banca", [&](JournalFilter& f) { f.conto = j.banca; }, 1010, {980, 1180, 1140, 1135}, {}},
        {"type Entrate also in the carried-forward sums",
         [](JournalFilter& f) { f.tipo = TipoFiltro::Entrate; }, 1160, {1360, 1400}, {}},
        {"type Uscite", [](JournalFilter& f) { f.tipo = TipoFiltro::Uscite; }, 1052, {1022, 982, 977}, {}},
        {"main category with subcategories",
         [&](JournalFilter& f) { f.period = JournalPeriod::Tutto; f.categoria = j.casa; f.includiSottocategorie = true; },
         1100, {1080, 1050, 1045}, QString::fromUtf8("Saldo      € 1.100,00 ")},
        {"main category alone",
         [&](JournalFilter& f) { f.period = JournalPeriod::Tutto; f.categoria = j.casa; }, 1100, {1070}, {}},
        {"subcategory",
         [&](JournalFilter& f) { f.period = JournalPeriod::Tutto; f.categoria = j.affitto; }, 1100, {1080}, {}},
        {"main category with subcategories, carried forward through the filter",
         [&](JournalFilter& f) { f.categoria = j.casa; f.includiSottocategorie = true; }, 1080, {1050, 1045}, {}},
        {"Ultimi 30 giorni: 31 calendar days",
         [](JournalFilter& f) { f.period = JournalPeriod::Ultimi30Giorni; }, 1147,
         {1132, 1112, 1102, 1112, 1082, 1282, 1242, 1282, 1277},
         QString::fromUtf8("Saldo al 14/04/2026     € 1.147,00 ")},
        {"custom period reversed: empty, carried forward to the day before Dal",
         [](JournalFilter& f) { f.period = JournalPeriod::Personalizzato; f.dal = QDate(2026, 5, 10); f.al = QDate(2026, 5, 1); },
         1082, {}, QString::fromUtf8("Saldo al 09/05/2026     € 1.082,00 ")},
        {"June: a movement of a deleted account counts nowhere",
         [](JournalFilter& f) { f.period = JournalPeriod::Personalizzato; f.dal = QDate(2026, 6, 1); f.al = QDate(2026, 6, 30); },
         1277, {1278}, {}},
        {"counterparty", [&](JournalFilter& f) { f.period = JournalPeriod::Tutto; f.controparte = j.rossi; }, 1100, {1070}, {}},
        {"reference", [](JournalFilter& f) { f.period = JournalPeriod::Tutto; f.riferimento = u"f/"_s; }, 1100, {1300}, {}},
        {"document date", [](JournalFilter& f) { f.period = JournalPeriod::Tutto; f.dataDocumento = QDate(2026, 5, 8); }, 1100, {1300}, {}},
        {"Tutto with Cassa",
         [&](JournalFilter& f) { f.period = JournalPeriod::Tutto; f.conto = j.cassa; }, 100, {150, 147, 132, 112, 102, 142, 143}, {}},
    };
    for (const Case& c : cases) {
        JournalFilter f;
        c.set(f);
        const JournalResult r = CalcolaMov(j.dm->ConnessioneDB(), j.dm->clock(), f);
        EXPECT_EQ(r.carried.toDouble(), c.carried) << c.name;
        EXPECT_EQ(saldi(r), c.saldi) << c.name;
        // With no rows, the closing balance is the carried one, as in the reversed custom period.
        const double closing = c.saldi.empty() ? c.carried : c.saldi.back();
        EXPECT_EQ(r.closing.toDouble(), closing) << c.name;
        if (!c.balanceLabel.isEmpty()) {
            EXPECT_EQ(r.balanceLabelPlain, c.balanceLabel) << c.name;
        }
    }
}

TEST(JournalQuery, RowFieldsAndTransferCaptions)
{
    Journal j;
    JournalFilter f;
    JournalResult r = CalcolaMov(j.dm->ConnessioneDB(), j.dm->clock(), f);
    // The default filter lists the current month, May: five rows, with the deleted account's
    // movement left out.
    ASSERT_EQ(r.rows.size(), 5u);
    EXPECT_EQ(r.periodLabel, u"Periodo selezionato: 01/05/2026 al 31/05/2026"_s);
    EXPECT_EQ(r.balanceHead, u"Saldo al 30/04/2026"_s);

    const JournalRow& e = r.rows[0];
    EXPECT_EQ(e.id, j.idE);
    EXPECT_EQ(e.dataOperazione, QDate(2026, 5, 2));
    EXPECT_EQ(r.conto(e), u"Banca"_s);
    EXPECT_EQ(r.categoria(e), u"Casa"_s);
    EXPECT_EQ(r.denominazione(e), u"Rossi (R01)"_s);
    EXPECT_EQ(tipoMovimentoText(e.tipoMovimento), u"Uscita"_s);
    EXPECT_EQ(e.uscite().toDouble(), 30);
    EXPECT_TRUE(e.entrate().isZero());

    const JournalRow& g = r.rows[1];
    // The reference and the document date are joined by a carriage return (character 13).
    EXPECT_EQ(r.riferimentoDataDoc(g), QString(u"F/10"_s) + QChar(13) + u"Data Doc.: 08/05/2026"_s);
    EXPECT_EQ(g.dataDocumento, QDate(2026, 5, 8));
    EXPECT_EQ(r.denominazione(g), u""_s);

    // Transfer without description: each leg names the other account.
    EXPECT_EQ(r.rows[2].id, j.t1.first);
    // The Banca leg is the payment, so it reads as a deposit on the other account, Cassa. The
    // Cassa leg is a receipt, so it reads as a withdrawal from Banca.
    EXPECT_EQ(r.operazione(r.rows[2]), u"[Deposito sul conto: Cassa]"_s);
    EXPECT_TRUE(r.rows[2].giroConto);
    EXPECT_EQ(r.operazione(r.rows[3]), u"[Prelievo dal conto: Banca]"_s);
    EXPECT_EQ(r.categoria(r.rows[3]), u""_s);
    EXPECT_EQ(r.categoria(r.rows[4]), u"Casa -> Bollette"_s);

    // With a description both legs show it.
    f.period = JournalPeriod::MeseScorso;
    r = CalcolaMov(j.dm->ConnessioneDB(), j.dm->clock(), f);
    QStringList texts;
    for (const JournalRow& row : r.rows)
        if (row.giroConto)
            texts << r.operazione(row);
    EXPECT_EQ(texts, QStringList({u"Versamento"_s, u"Versamento"_s}));

    // Competence dates only while the analysis is on.
    j.db().exec(u"UPDATE contalibro SET data_competenza_inizio = '2026-01-01 00:00:00' WHERE ID = ?"_s, {j.idE});
    f.period = JournalPeriod::MeseCorrente;
    // rows[0] is idE. Its competence start stays invalid until the archive setting for period
    // analysis is turned on.
    EXPECT_FALSE(CalcolaMov(j.dm->ConnessioneDB(), j.dm->clock(), f).rows[0].competenzaInizio.isValid());
    j.dm->Impostazioni().setAnalisiPeriodo(true);
    EXPECT_EQ(CalcolaMov(j.dm->ConnessioneDB(), j.dm->clock(), f).rows[0].competenzaInizio, QDate(2026, 1, 1));
}

TEST(JournalQuery, TextFiltersAreValuesWithWildcards)
{
    Journal j;
    struct Case {
        QString typed;
        QList<qint64> ids;
    };
    // Each typed text is matched anywhere in the description, ignoring case, with '%' and '_' as
    // wildcards and every other character taken literally. Aff%aprile finds ID 4, the fourth
    // movement written. 10%_ needs 10 followed by at least one character, which only idG has.
    const QList<Case> cases = {
        {u"PANE"_s, {j.idB}},                   // case ignored
        {u"P_ne"_s, {j.idB}},                   // '_' is one character
        {u"Aff%aprile"_s, {4}},                 // '%' any run
        {u"dell'acqua"_s, {j.idH}},             // a quote is just a character
        {u"10%_"_s, {j.idG}},
        {u"x' OR 1=1 --"_s, {}},
        {u"   "_s, {}},                         // blank: no filter (checked below)
    };
    for (const Case& c : cases) {
        JournalFilter f;
        f.period = JournalPeriod::Tutto;
        f.operazione = c.typed;
        const JournalResult r = CalcolaMov(j.dm->ConnessioneDB(), j.dm->clock(), f);
        QList<qint64> ids;
        for (const JournalRow& row : r.rows)
            ids << row.id;
        // A blank text filters nothing. All 12 listed movements come back: the 13 legs written
        // less the one on the deleted account.
        if (c.typed.trimmed().isEmpty())
            EXPECT_EQ(ids.size(), 12) << c.typed.toStdString();
        else
            EXPECT_EQ(ids, c.ids) << c.typed.toStdString();
    }
}

TEST(JournalQuery, CategoryFilterListOrder)
{
    JournalArchive a;
    const qint64 casa = a.category(u"casa"_s);
    a.category(u"Zeta"_s, casa);
    a.category(u"affitto"_s, casa);
    a.db().exec(u"DELETE FROM tab_cat_movimenti WHERE ID = 5"_s);   // Viaggi
    const qint64 orphanParent = a.category(u"Sparita"_s);
    a.category(u"Orfana"_s, orphanParent);
    // Deleting the parent leaves Orfana as a subcategory without a main, and the expected list
    // leaves it out.
    a.db().exec(u"DELETE FROM tab_cat_movimenti WHERE ID = ?"_s, {orphanParent});

    QStringList texts;
    for (const CategoryFilterRow& row : GeneraCategoria(a.db()))
        texts << row.descrizione;
    // The order ignores case: casa falls between Acquisti and Cibo, and casa -> affitto comes
    // before casa -> Zeta. A subcategory reads as main -> sub and follows its main.
    EXPECT_EQ(texts, QStringList({u"Acquisti"_s, u"casa"_s, u"casa -> affitto"_s, u"casa -> Zeta"_s, u"Cibo"_s, u"Stipendio"_s, u"Vendita"_s}));
    const auto rows = GeneraCategoria(a.db());
    // A subcategory row carries its main's ID, and a main row carries 0.
    EXPECT_EQ(rows[2].idPrincipale, casa);
    EXPECT_EQ(rows[1].idPrincipale, 0);
}

// Values other programs may have stored: links kept as text or as a fraction,
// a transfer flag kept as text, descriptions that are blobs, types that are
// neither 0 nor 1, an account name longer than the list's column. Which
// movements are listed, in which order and with which description follows
// the engine's own reading of them, stated here as one statement; the list
// reads all rows at once, a period, or dates in another shape alike.
TEST(JournalQuery, OddStoredValuesReadAsTheEngineComparesThem)
{
    Journal j;
    // An account with a 300-character name, used to show that a transfer caption keeps the name
    // whole.
    const qint64 lungo = j.account(QString(300, u'N'), 0);
    const qint64 chiuso = j.account(u"Chiuso"_s, 0);
    // Writes one movement on 20 May 2026 with amount 5. Each value is bound as given, so its
    // stored type is the one the case chose.
    auto put = [&](const QVariant& conto, const QVariant& tipo, const QVariant& descr, const QVariant& giro,
                   const QVariant& link) {
        j.db().exec(u"INSERT INTO contalibro (ID_conto, tipo_movimento, data_operazione, operazione, importo,"
                    " giro_conto, ID_giro_conto) VALUES (?, ?, '2026-05-20 09:00:00', ?, 5, ?, ?)"_s,
                    {conto, tipo, descr, giro, link});
    };
    const QVariant none;
    put(j.cassa, 1, none, 1, u"L1"_s);                          // links stored as text
    put(j.banca, 0, none, 1, u"L1"_s);
    put(j.cassa, 1, none, 1, 7.5);                           // and as a fraction: the other leg is
    put(lungo, 0, u""_s, 1, 7.5);                               // on an account with a long name
    put(j.cassa, 1, u""_s, QString::fromUtf8("sì"), 900001);    // a flag kept as text
    put(j.banca, 0, u"Altro"_s, 1, 900001);
    put(j.cassa, 0, none, 1, 900002);                        // no other leg
    put(j.cassa, 1, QByteArray(), 1, 900001);                // an empty blob is not an empty text
    put(chiuso, 0, none, 1, 900003);                         // first candidate's account goes away
    put(j.banca, 0, none, 1, 900003);
    put(lungo, 0, none, 1, 900003);
    put(j.cassa, 1, none, 1, 900003);
    // Types 0.5 and 'x' are not among 0 and 1, so neither this row nor the next is listed.
    put(j.cassa, 0.5, u"mezzo"_s, 0, none);                     // neither receipt nor payment
    put(j.cassa, u"x"_s, u"testo"_s, 0, none);
    // This row has no account, so the inner join on accounts drops it.
    put(none, 0, u"senza conto"_s, 0, none);
    // Gives the last 900001 payment a zero-length blob. The engine's COALESCE(operazione, '') = ''
    // test does not take a blob for empty text, so no caption is built and the row shows the blob
    // cast to text.
    j.db().exec(u"UPDATE contalibro SET operazione = x'' WHERE ID = (SELECT MAX(ID) FROM contalibro WHERE"
                " ID_giro_conto = 900001 AND tipo_movimento = 1)"_s);
    j.db().exec(u"DELETE FROM tab_conti WHERE ID = ?"_s, {chiuso});
    // Checks the case's premise: the flag written as 'sì' must still be stored as text and the
    // link as an integer, or that row would not exercise a text flag.
    ASSERT_EQ(j.db().scalar(u"SELECT typeof(ID_giro_conto) || typeof(giro_conto) FROM contalibro WHERE operazione = 'Altro'"
                            " OR (ID_giro_conto = 900001 AND tipo_movimento = 1 AND typeof(operazione) = 'text')"_s)
                  .toString(),
              u"integertext"_s);

    // The statement the list is compared with. It joins accounts, so rows of missing accounts drop
    // out. It keeps only types 0 and 1, compares dates as text between the two bounds, and orders
    // by date text, then ID. For a transfer leg with a blank description and a positive link, the
    // caption comes from the first opposite-type leg, by ID, that has the same link and an
    // existing account.
    auto engine = [&](const QString& from, const QString& to) {
        clb::store::Query q(j.db(), QStringLiteral(
            "SELECT c.ID, COALESCE(CASE WHEN c.giro_conto <> 0 AND COALESCE(c.operazione, '') = ''"
            "   AND c.ID_giro_conto > 0 THEN"
            "  (SELECT CASE c.tipo_movimento WHEN 1 THEN '[Deposito sul conto: ' ELSE '[Prelievo dal conto: ' END"
            "     || COALESCE(k.nome, '') || ']'"
            "   FROM contalibro g INNER JOIN tab_conti k ON k.ID = g.ID_conto"
            "   WHERE g.ID_giro_conto = c.ID_giro_conto AND g.tipo_movimento = 1 - c.tipo_movimento"
            "   ORDER BY g.ID LIMIT 1) END, CAST(c.operazione AS TEXT), '')"
            " FROM contalibro c INNER JOIN tab_conti a ON a.ID = c.ID_conto"
            " WHERE c.tipo_movimento IN (0, 1) AND c.data_operazione BETWEEN ? AND ?"
            " ORDER BY c.data_operazione, c.ID"));
        q.bind(from).bind(to).exec();
        QStringList out;
        while (q.next())
            out << QString::number(q.value(0).toLongLong()) + u" "_s + q.value(1).toString();
        return out.join(u'\n').toStdString();
    };
    auto listed = [&](JournalPeriod period) {
        JournalFilter f;
        f.period = period;
        f.dal = QDate(2000, 1, 1);
        f.al = QDate(2099, 12, 31);
        const JournalResult r = CalcolaMov(j.db(), j.dm->clock(), f);
        QStringList out;
        for (const JournalRow& row : r.rows)
            out << QString::number(row.id) + u" "_s + r.operazione(row);
        return out.join(u'\n').toStdString();
    };
    // '/' sorts before every digit and '~' after, so these text bounds take in every stored date.
    const std::string want = engine(u"/"_s, u"~"_s);
    // 23 rows are listed: the fixture's 12 plus 11 of the 15 inserted. The two odd types, the row
    // without an account and the row on the deleted account drop out.
    EXPECT_EQ(std::count(want.begin(), want.end(), '\n'), 22);
    // The 7.5 link still pairs its legs, and the caption holds the whole 300-character name.
    EXPECT_NE(want.find(QString(u"\n%1 [Deposito sul conto: %2]\n"_s)
                            .arg(j.db().scalar(u"SELECT ID FROM contalibro WHERE ID_giro_conto = 7.5"
                                               " AND tipo_movimento = 1"_s).toLongLong())
                            .arg(QString(300, u'N')).toStdString()),
              std::string::npos);
    EXPECT_EQ(listed(JournalPeriod::Tutto), want);
    // A custom period from 2000 to 2099 must read the same as the statement with both bounds given
    // down to the second.
    EXPECT_EQ(listed(JournalPeriod::Personalizzato), engine(u"2000-01-01 00:00:00"_s, u"2099-12-31 23:59:59"_s));
    // One date in another shape: every date is compared as text.
    j.db().exec(u"UPDATE contalibro SET data_operazione = '2026-05-13' WHERE operazione = 'Altro'"_s);
    EXPECT_EQ(listed(JournalPeriod::Tutto), engine(u"/"_s, u"~"_s));
}
