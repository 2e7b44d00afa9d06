#include <gtest/gtest.h>
#include "core/masterdata/Categories.h"
#include "core/store/ArchiveSettings.h"
#include "core/masterdata/Contacts.h"
#include "core/masterdata/Accounts.h"
#include <QDir>
#include <QFile>
#include "TestHome.h"
#include "core/journal/Transfer.h"
#include "core/store/Cipher.h"
#include "core/store/Dates.h"
#include "core/store/Money.h"
#include "core/store/ProgramSettings.h"
#include "core/store/TDM.h"

using namespace clb;
using clb::store::cipher::kDefaultHashIterations;
using clb::test::OpenArchive;
using clb::test::TestHome;

TEST(Settings, ParseRules)
{
    struct Case {
        QByteArray ini;
        bool iva, allegati;
        QString currency;
        int exportPers;
    };
    const QList<Case> cases = {
        {"[Setting]\ngest_iva=1\n", true, false, "€", 0},
        {"[Setting]\ngest_iva=TRUE\ngest_allegati=true\n", true, true, "€", 0},
        {"[Setting]\ngest_iva=yes\n", false, false, "€", 0},
        {"[Setting]\ngest_iva=0\ngest_allegati=False\n", false, false, "€", 0},
        {"[Setting]\ngest_iva=2\n", true, false, "€", 0},
        {"[Setting]\ncurrency_string=\nexport_pers=1\n", false, false, "€", 1},
        {"[Setting]\ncurrency_string=$\nexport_pers=abc\n", false, false, "$", 0},
        // byte-order mark, CRLF, garbage lines and blanks around names
        {"\xEF\xBB\xBF[Setting]\r\ngarbage line\r\n gest_iva = 1 \r\n=x\r\nexport_pers=1\r\n", true, false, "€", 1},
        // duplicated keys: the first one counts, as on the original platform
        {"[Setting]\ngest_iva=1\ngest_iva=0\n", true, false, "€", 0},
        // keys outside their section are not read
        {"gest_iva=1\n[Database]\nPath=x\n", false, false, "€", 0},
        {"[setting]\nGEST_IVA=True\n", true, false, "€", 0},
    };
    for (const Case& c : cases) {
        TestHome home;
        home.writeSettings(c.ini);
        clb::store::TDM dm(home.paths());
        EXPECT_EQ(dm.GestioneIva(), c.iva) << c.ini.toStdString();
        EXPECT_EQ(dm.GestioneAllegati(), c.allegati) << c.ini.toStdString();
        EXPECT_EQ(dm.CurString(), c.currency) << c.ini.toStdString();
        EXPECT_EQ(dm.ExportPer(), c.exportPers) << c.ini.toStdString();
    }
}

TEST(Settings, NoFileKeepsDefaultsAndArchiveFolder)
{
    TestHome home;
    clb::store::TDM dm(home.paths());
    EXPECT_FALSE(dm.GestioneIva());
    EXPECT_FALSE(dm.GestioneAllegati());
    EXPECT_TRUE(dm.CurString().isEmpty());
    EXPECT_EQ(dm.archiveDir(), home.path() + "/Archivi");
    EXPECT_EQ(dm.settings().cipherKey, "kvr736205573310");

    EXPECT_TRUE(dm.settings().webUrl.isEmpty()) << "no made-up address by default";

    TestHome web;
    web.writeSettings("[Setting]\nweb_url= https://www.studio-rossi.it/ \n");
    clb::store::TDM dmWeb(web.paths());
    EXPECT_EQ(dmWeb.settings().webUrl, "https://www.studio-rossi.it/");
    EXPECT_EQ(dmWeb.settings().webCaption(), "www.studio-rossi.it");

    TestHome other;
    other.writeSettings("[Database]\nPath=Dati\\Conti\\\n");
    clb::store::TDM dm2(other.paths());
    EXPECT_EQ(dm2.archiveDir(), other.path() + "/Dati/Conti");
}

TEST(Cipher, StoredFormRoundTripsAndHasTheDocumentedLength)
{
    const QString key = "kvr736205573310";
    EXPECT_EQ(clb::store::cipher::encryptStr("a", key).size(), 4);
    EXPECT_TRUE(clb::store::cipher::encryptStr("a", key).endsWith("="));
    EXPECT_EQ(clb::store::cipher::encryptStr("abc", key).size(), 8);
    EXPECT_EQ(clb::store::cipher::encryptStr("", key), "");
    EXPECT_EQ(clb::store::cipher::decryptStr("", key), "");
    for (const QString& t : {QString("segreto"), QString("Àèì ò ù €"), QString(" spazi "), QString("x").repeated(100)})
        EXPECT_EQ(clb::store::cipher::decryptStr(clb::store::cipher::encryptStr(t, key), key), t);
    // every text is enciphered from the start of the key stream
    EXPECT_EQ(clb::store::cipher::encryptStr("ab", key).left(2), clb::store::cipher::encryptStr("ax", key).left(2));
    EXPECT_NE(clb::store::cipher::encryptStr("segreto", key), clb::store::cipher::encryptStr("segreto", "altra"));
}

TEST(Cipher, HashVerifiesAndOlderFormIsAccepted)
{
    const QString key = "kvr736205573310";
    const QString h = clb::store::cipher::hashPassword("Segreto 1");
    EXPECT_TRUE(h.startsWith("pbkdf2-sha256$"));
    EXPECT_NE(h, clb::store::cipher::hashPassword("Segreto 1")); // salted
    EXPECT_TRUE(clb::store::cipher::verifyPassword("Segreto 1", h, key));
    EXPECT_FALSE(clb::store::cipher::verifyPassword("segreto 1", h, key));
    EXPECT_FALSE(clb::store::cipher::verifyPassword("Segreto 1 ", h, key));
    const QString old = clb::store::cipher::encryptStr("vecchia", key);
    EXPECT_TRUE(clb::store::cipher::verifyPassword("vecchia", old, key));
    EXPECT_TRUE(clb::store::cipher::verifyPassword("vecchia", old + "  ", key));
    EXPECT_FALSE(clb::store::cipher::verifyPassword("Vecchia", old, key));
    EXPECT_FALSE(clb::store::cipher::verifyPassword("", "", key));
    // a hash made with another work factor still verifies with its own
    clb::store::cipher::setHashIterations(kDefaultHashIterations);
    const QString strong = clb::store::cipher::hashPassword("forte");
    clb::store::cipher::setHashIterations(1000);
    EXPECT_TRUE(strong.startsWith("pbkdf2-sha256$100000$"));
    EXPECT_TRUE(clb::store::cipher::verifyPassword("forte", strong, key));
    EXPECT_FALSE(clb::store::cipher::verifyPassword("debole", strong, key));
}

TEST(ArchivePassword, SetCheckAndRemove)
{
    OpenArchive a;
    clb::store::ArchiveSettings row(a.db());
    EXPECT_FALSE(row.hasPassword());
    row.setPassword("pippo");
    EXPECT_TRUE(row.hasPassword());
    EXPECT_FALSE(row.storedPassword().contains("pippo"));
    EXPECT_TRUE(row.checkPassword("pippo", a.dm->settings().cipherKey));
    EXPECT_FALSE(row.checkPassword("Pippo", a.dm->settings().cipherKey));
    row.setPassword("");
    EXPECT_FALSE(row.hasPassword());
}

TEST(Services, Version)
{
    EXPECT_EQ(clb::store::TDM::GetVersion(), "1.5.1.0");
}

TEST(Services, GiroContoCaptions)
{
    OpenArchive a;
    clb::store::Database& db = a.db();
    // withdrawal from Cassa (ID 1) into Banca (ID 2), both legs keyed by the withdrawal's ID
    db.exec("INSERT INTO contalibro (ID_conto, tipo_movimento, importo, giro_conto) VALUES (1, 1, 50, 1)");
    const qint64 out = db.lastInsertId();
    db.exec("INSERT INTO contalibro (ID_conto, tipo_movimento, importo, giro_conto, ID_giro_conto) VALUES (2, 0, 50, 1, ?)", {out});
    const qint64 in = db.lastInsertId();
    db.exec("UPDATE contalibro SET ID_giro_conto = ? WHERE ID = ?", {out, out});
    EXPECT_EQ(clb::journal::GetGiroConto(db, out, 1), "[Deposito sul conto: Banca]");
    EXPECT_EQ(clb::journal::GetGiroConto(db, out, 0), "[Prelievo dal conto: Cassa]");
    db.exec("DELETE FROM contalibro WHERE ID = ?", {in});
    EXPECT_EQ(clb::journal::GetGiroConto(db, out, 1), "");
    EXPECT_EQ(clb::journal::GetGiroConto(db, 12345, 0), "");
}

TEST(Services, MonthBounds)
{
    struct Case { QDate today; int n; QDateTime start, end; };
    const QList<Case> cases = {
        {{2026, 5, 15}, 0, {{2026, 5, 1}, {0, 0}}, {{2026, 5, 31}, {23, 59, 59, 999}}},
        {{2026, 1, 10}, -1, {{2025, 12, 1}, {0, 0}}, {{2025, 12, 31}, {23, 59, 59, 999}}},
        {{2026, 12, 31}, 1, {{2027, 1, 1}, {0, 0}}, {{2027, 1, 31}, {23, 59, 59, 999}}},
        {{2024, 3, 31}, -1, {{2024, 2, 1}, {0, 0}}, {{2024, 2, 29}, {23, 59, 59, 999}}},
        {{2025, 3, 31}, -1, {{2025, 2, 1}, {0, 0}}, {{2025, 2, 28}, {23, 59, 59, 999}}},
        {{2026, 5, 15}, -14, {{2025, 3, 1}, {0, 0}}, {{2025, 3, 31}, {23, 59, 59, 999}}},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(clb::store::dates::startOfMonth(c.today, c.n), c.start) << c.today.toString().toStdString() << " " << c.n;
        EXPECT_EQ(clb::store::dates::endOfMonth(c.today, c.n), c.end) << c.today.toString().toStdString() << " " << c.n;
    }
}

TEST(Services, LookupsAndSettingsRow)
{
    OpenArchive a;
    a.db().exec("INSERT INTO anagrafiche (codice, denominazione) VALUES ('0002', 'Bianchi')");
    a.db().exec("INSERT INTO anagrafiche (codice, denominazione) VALUES (NULL, 'Azzurri')");
    const auto an = clb::masterdata::Contacts(a.db()).QAnagrafiche();
    ASSERT_EQ(an.size(), 2);
    EXPECT_EQ(an[0].text, "Azzurri ()");
    EXPECT_EQ(an[1].text, "Bianchi (0002)");
    const auto conti = clb::masterdata::Accounts(a.db()).QConti();
    ASSERT_EQ(conti.size(), 2);
    EXPECT_EQ(conti[0].text, "Banca");
    EXPECT_EQ(clb::masterdata::Categories(a.db()).QCatMovimenti().first().text, "Acquisti");
    clb::store::ArchiveSettings row(a.db());
    row.setAnalisiPeriodo(true);
    EXPECT_TRUE(row.analisiPeriodo());
}

TEST(Engine, RoundingCaseAndLike)
{
    OpenArchive a;
    clb::store::Database& db = a.db();
    struct R { double in, out; };
    for (const R& r : {R{1.005, 1.01}, R{-1.005, -1.01}, R{2.675, 2.68}, R{0.125, 0.13}, R{1.0049, 1.0}, R{-0.005, -0.01}})
        EXPECT_DOUBLE_EQ(db.scalar("SELECT round2(?)", {r.in}).toDouble(), r.out) << r.in;
    EXPECT_TRUE(db.scalar("SELECT round2(NULL)").isNull());
    db.exec("INSERT INTO tab_cat_movimenti (descrizione, tipo, id_principale) VALUES ('Università', 1, 0)");
    EXPECT_EQ(db.scalar("SELECT count(*) FROM tab_cat_movimenti WHERE descrizione = ?", {"cibo"}).toInt(), 1);
    EXPECT_EQ(db.scalar("SELECT count(*) FROM tab_cat_movimenti WHERE descrizione = ?", {"UNIVERSITÀ"}).toInt(), 1);
    EXPECT_EQ(db.scalar("SELECT count(*) FROM tab_cat_movimenti WHERE descrizione LIKE ?", {"%ITÀ"}).toInt(), 1);
    EXPECT_EQ(db.scalar("SELECT count(*) FROM tab_cat_movimenti WHERE descrizione LIKE ?", {"c_bo"}).toInt(), 1);
    EXPECT_EQ(db.scalar("SELECT count(*) FROM tab_cat_movimenti WHERE descrizione LIKE ?", {"%'%"}).toInt(), 0);
    EXPECT_EQ(db.scalar("SELECT 'a%b' LIKE 'a!%b' ESCAPE '!'").toInt(), 1);
    EXPECT_EQ(db.scalar("SELECT 'axb' LIKE 'a!%b' ESCAPE '!'").toInt(), 0);
}

TEST(Engine, ErrorsShowTheStatementOnlyInDevelopersBuilds)
{
    OpenArchive a;
    clb::store::Database& db = a.db();
    // An engine error carries the engine's words after our sentence, if any; only a
    // developer's build also shows the statement, a user never sees SQL.
    struct Case {
        const char* sql;
        const char* engine;
        const char* sentence;
    };
    const Case cases[] = {
        {"SELECT * FROM non_esiste", "no such table: non_esiste", ""},
        {"CREATE TABLE scritta (a)", "attempt to write a readonly database", "L'archivio è in sola lettura"},
    };
    db.exec("PRAGMA query_only=ON");
    for (const Case& c : cases) {
        try {
            db.exec(QString::fromUtf8(c.sql));
            ADD_FAILURE() << "no error: " << c.sql;
        } catch (const clb::store::DbError& e) {
            const QString m = e.message();
            EXPECT_TRUE(m.startsWith(QString::fromUtf8(c.sentence))) << m.toStdString();
            EXPECT_TRUE(m.contains(QString::fromUtf8(c.engine))) << m.toStdString();
#ifdef NDEBUG
            EXPECT_FALSE(m.contains(QString::fromUtf8(c.sql))) << m.toStdString();
#else
            EXPECT_TRUE(m.contains(QStringLiteral("SQL: ") + QString::fromUtf8(c.sql))) << m.toStdString();
#endif
        }
    }
}

TEST(Engine, TransactionRollsBackWhenLeftUncommitted)
{
    OpenArchive a;
    clb::store::Database& db = a.db();
    try {
        clb::store::Transaction tx(db);
        db.exec("INSERT INTO promemoria (descrizione) VALUES ('uno')");
        db.exec("INSERT INTO tabella_che_manca VALUES (1)");
        tx.commit();
    } catch (const clb::store::DbError&) {
    }
    EXPECT_EQ(db.scalar("SELECT count(*) FROM promemoria").toInt(), 0);
    {
        clb::store::Transaction tx(db);
        db.exec("INSERT INTO promemoria (descrizione) VALUES ('due')");
        tx.commit();
    }
    EXPECT_EQ(db.scalar("SELECT count(*) FROM promemoria").toInt(), 1);
}

TEST(MoneyType, ParseFormatAndRound)
{
    struct P { const char* text; std::optional<qint64> units; };
    const P parses[] = {
        {"1.234,50", 12345000}, {"1234,5", 12345000}, {"-12,3", -123000}, {"€ 5", 50000},
        {"0,005", 50}, {"12.5", 125000}, {"1.234", 12340000}, {"", std::nullopt}, {"abc", std::nullopt},
        {"1,2,3", std::nullopt}, {"0,00005", 1},
    };
    for (const P& p : parses) {
        const auto m = clb::store::Money::parse(QString::fromUtf8(p.text));
        EXPECT_EQ(m.has_value(), p.units.has_value()) << p.text;
        if (m && p.units) {
            EXPECT_EQ(m->units(), *p.units) << p.text;
        }
    }
    EXPECT_EQ(clb::store::Money::fromDouble(1234.5).toCurrency("€"), "€ 1.234,50");
    EXPECT_EQ(clb::store::Money::fromDouble(-1234567.891).toCurrency("€"), "-€ 1.234.567,89");
    EXPECT_EQ(clb::store::Money::fromDouble(-0.001).toCurrency("€"), "€ 0,00");
    EXPECT_EQ(clb::store::Money::fromDouble(1.005).rounded2().units(), 10100);
    EXPECT_EQ(clb::store::Money::fromDouble(0.333).rounded2() + clb::store::Money::fromDouble(0.333).rounded2(), clb::store::Money::fromCents(66));
}
