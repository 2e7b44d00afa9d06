/*
 * Tests for the store layer. They cover how the settings file is read, the string cipher and
 * password hashes, the archive password row, the program version, captions for transfers between
 * accounts, month bounds, lookup lists, the engine's SQL functions and collation, error messages,
 * transactions and the Money type. Each test builds its own TestHome or OpenArchive, so no archive
 * or settings file carries over from one test to the next. The hash work factor is the one setting
 * they share: it is set through a free function, and the hash test changes it and sets it back.
 */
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

using namespace Qt::StringLiterals;

using namespace clb;
using clb::store::cipher::kDefaultHashIterations;
using clb::test::OpenArchive;
using clb::test::TestHome;

// Expected rules, case by case: gest_iva is true for "1", "2" and "true" in any case, and false
// for "yes" and "0". Section and key names match in any case. Blanks around names and values are
// trimmed. A byte-order mark, CRLF line ends, lines without '=' and lines with an empty name are
// skipped. A key outside [Setting] is ignored. An empty or missing currency_string gives "€". A
// non-numeric export_pers gives 0.
TEST(Settings, ParseRules)
{
    // One settings text and the four values TDM should read from it.
    struct Case {
        QByteArray ini;
        bool iva, allegati;
        QString currency;
        int exportPers;
    };
    const QList<Case> cases = {
        {"[Setting]\ngest_iva=1\n", true, false, u"€"_s, 0},
        {"[Setting]\ngest_iva=TRUE\ngest_allegati=true\n", true, true, u"€"_s, 0},
        {"[Setting]\ngest_iva=yes\n", false, false, u"€"_s, 0},
        {"[Setting]\ngest_iva=0\ngest_allegati=False\n", false, false, u"€"_s, 0},
        {"[Setting]\ngest_iva=2\n", true, false, u"€"_s, 0},
        {"[Setting]\ncurrency_string=\nexport_pers=1\n", false, false, u"€"_s, 1},
        {"[Setting]\ncurrency_string=$\nexport_pers=abc\n", false, false, u"$"_s, 0},
        // byte-order mark, CRLF, garbage lines and blanks around names
        {"\xEF\xBB\xBF[Setting]\r\ngarbage line\r\n gest_iva = 1 \r\n=x\r\nexport_pers=1\r\n", true, false, u"€"_s, 1},
        // duplicated keys: the first one counts, as on the original platform
        {"[Setting]\ngest_iva=1\ngest_iva=0\n", true, false, u"€"_s, 0},
        // keys outside their section are not read
        {"gest_iva=1\n[Database]\nPath=x\n", false, false, u"€"_s, 0},
        {"[setting]\nGEST_IVA=True\n", true, false, u"€"_s, 0},
    };
    // A fresh TestHome for each case, so a key written by one case is never seen by the next.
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

// With no settings file the flags are false and the currency is empty, not "€". "€" is only filled
// in once a file is read. The archive folder defaults to "Archivi" under the home folder.
TEST(Settings, NoFileKeepsDefaultsAndArchiveFolder)
{
    TestHome home;
    clb::store::TDM dm(home.paths());
    EXPECT_FALSE(dm.GestioneIva());
    EXPECT_FALSE(dm.GestioneAllegati());
    EXPECT_TRUE(dm.CurString().isEmpty());
    EXPECT_EQ(dm.archiveDir(), home.path() + u"/Archivi"_s);
    // The built-in cipher key is pinned. The cipher and password tests below use the same literal.
    EXPECT_EQ(dm.settings().cipherKey, u"kvr736205573310"_s);

    EXPECT_TRUE(dm.settings().webUrl.isEmpty()) << "no made-up address by default";

    TestHome web;
    // Blanks around the value are trimmed. The caption is the address without its scheme and
    // trailing slash.
    web.writeSettings("[Setting]\nweb_url= https://www.studio-rossi.it/ \n");
    clb::store::TDM dmWeb(web.paths());
    EXPECT_EQ(dmWeb.settings().webUrl, u"https://www.studio-rossi.it/"_s);
    EXPECT_EQ(dmWeb.settings().webCaption(), u"www.studio-rossi.it"_s);

    TestHome other;
    // A relative Path is resolved under the home folder. Backslashes become '/' and the trailing
    // separator is dropped, so "Dati\Conti\" becomes "<home>/Dati/Conti".
    other.writeSettings("[Database]\nPath=Dati\\Conti\\\n");
    clb::store::TDM dm2(other.paths());
    EXPECT_EQ(dm2.archiveDir(), other.path() + u"/Dati/Conti"_s);
}

// Stored strings are pinned by length: one character gives 4 characters ending in '=', and three
// characters give 8.
TEST(Cipher, StoredFormRoundTripsAndHasTheDocumentedLength)
{
    const QString key = u"kvr736205573310"_s;
    EXPECT_EQ(clb::store::cipher::encryptStr(u"a"_s, key).size(), 4);
    EXPECT_TRUE(clb::store::cipher::encryptStr(u"a"_s, key).endsWith(u"="_s));
    EXPECT_EQ(clb::store::cipher::encryptStr(u"abc"_s, key).size(), 8);
    // Empty text maps to empty text both ways, with no padding.
    EXPECT_EQ(clb::store::cipher::encryptStr(u""_s, key), u""_s);
    EXPECT_EQ(clb::store::cipher::decryptStr(u""_s, key), u""_s);
    // Round trips cover accents, the euro sign, leading and trailing blanks, and a 100-character
    // text.
    for (const QString& t : {QString(u"segreto"_s), QString(u"Àèì ò ù €"_s), QString(u" spazi "_s), QString(u"x"_s).repeated(100)})
        EXPECT_EQ(clb::store::cipher::decryptStr(clb::store::cipher::encryptStr(t, key), key), t);
    // every text is enciphered from the start of the key stream
    EXPECT_EQ(clb::store::cipher::encryptStr(u"ab"_s, key).left(2), clb::store::cipher::encryptStr(u"ax"_s, key).left(2));
    // The same text under another key must give another stored form.
    EXPECT_NE(clb::store::cipher::encryptStr(u"segreto"_s, key), clb::store::cipher::encryptStr(u"segreto"_s, u"altra"_s));
}

// New hashes read "pbkdf2-sha256$<iterations>$..." and carry their own salt. verifyPassword also
// accepts a stored value equal to encryptStr of the password under the cipher key.
TEST(Cipher, HashVerifiesAndOlderFormIsAccepted)
{
    const QString key = u"kvr736205573310"_s;
    const QString h = clb::store::cipher::hashPassword(u"Segreto 1"_s);
    EXPECT_TRUE(h.startsWith(u"pbkdf2-sha256$"_s));
    // Two hashes of the same password differ, because each gets a fresh salt.
    EXPECT_NE(h, clb::store::cipher::hashPassword(u"Segreto 1"_s)); // salted
    EXPECT_TRUE(clb::store::cipher::verifyPassword(u"Segreto 1"_s, h, key));
    EXPECT_FALSE(clb::store::cipher::verifyPassword(u"segreto 1"_s, h, key));
    // A trailing blank in the typed password is not trimmed away.
    EXPECT_FALSE(clb::store::cipher::verifyPassword(u"Segreto 1 "_s, h, key));
    const QString old = clb::store::cipher::encryptStr(u"vecchia"_s, key);
    EXPECT_TRUE(clb::store::cipher::verifyPassword(u"vecchia"_s, old, key));
    // Trailing blanks on the stored older form are tolerated, but never on the typed password.
    EXPECT_TRUE(clb::store::cipher::verifyPassword(u"vecchia"_s, old + u"  "_s, key));
    EXPECT_FALSE(clb::store::cipher::verifyPassword(u"Vecchia"_s, old, key));
    // An empty password against an empty stored value must fail and not count as a match.
    EXPECT_FALSE(clb::store::cipher::verifyPassword(u""_s, u""_s, key));
    // a hash made with another work factor still verifies with its own
    clb::store::cipher::setHashIterations(kDefaultHashIterations);
    const QString strong = clb::store::cipher::hashPassword(u"forte"_s);
    // Lowered to 1000 again, so verification below has to take the iteration count from the stored
    // hash rather than from the current setting.
    clb::store::cipher::setHashIterations(1000);
    EXPECT_TRUE(strong.startsWith(u"pbkdf2-sha256$100000$"_s));
    EXPECT_TRUE(clb::store::cipher::verifyPassword(u"forte"_s, strong, key));
    EXPECT_FALSE(clb::store::cipher::verifyPassword(u"debole"_s, strong, key));
}

// The password lives in the archive's settings row. Only a derived form is stored, and an empty
// password clears it.
TEST(ArchivePassword, SetCheckAndRemove)
{
    OpenArchive a;
    clb::store::ArchiveSettings row(a.db());
    EXPECT_FALSE(row.hasPassword());
    row.setPassword(u"pippo"_s);
    EXPECT_TRUE(row.hasPassword());
    // The stored value must not contain the plain password.
    EXPECT_FALSE(row.storedPassword().contains(u"pippo"_s));
    EXPECT_TRUE(row.checkPassword(u"pippo"_s, a.dm->settings().cipherKey));
    EXPECT_FALSE(row.checkPassword(u"Pippo"_s, a.dm->settings().cipherKey));
    // Setting an empty password removes it; it does not store a hash of "".
    row.setPassword(u""_s);
    EXPECT_FALSE(row.hasPassword());
}

TEST(Services, Version)
{
    // The program version string is pinned.
    EXPECT_EQ(clb::store::TDM::GetVersion(), u"1.5.1.0"_s);
}

// GetGiroConto builds the caption for one leg of a transfer. It finds the other leg through the
// shared ID_giro_conto and names that leg's account.
TEST(Services, GiroContoCaptions)
{
    OpenArchive a;
    clb::store::Database& db = a.db();
    // withdrawal from Cassa (ID 1) into Banca (ID 2), both legs keyed by the withdrawal's ID
    db.exec(u"INSERT INTO contalibro (ID_conto, tipo_movimento, importo, giro_conto) VALUES (1, 1, 50, 1)"_s);
    // The withdrawal's ID is known only after its insert. So the deposit is inserted pointing to
    // it, and the withdrawal is then updated to point to itself, making both legs share one key.
    const qint64 out = db.lastInsertId();
    db.exec(u"INSERT INTO contalibro (ID_conto, tipo_movimento, importo, giro_conto, ID_giro_conto) VALUES (2, 0, 50, 1, ?)"_s, {out});
    const qint64 in = db.lastInsertId();
    db.exec(u"UPDATE contalibro SET ID_giro_conto = ? WHERE ID = ?"_s, {out, out});
    // The third argument picks the direction. 1 describes where the money went (Banca), and 0
    // where it came from (Cassa).
    EXPECT_EQ(clb::journal::GetGiroConto(db, out, 1), u"[Deposito sul conto: Banca]"_s);
    EXPECT_EQ(clb::journal::GetGiroConto(db, out, 0), u"[Prelievo dal conto: Cassa]"_s);
    db.exec(u"DELETE FROM contalibro WHERE ID = ?"_s, {in});
    // With the other leg gone, or an unknown ID, the caption is empty rather than an error.
    EXPECT_EQ(clb::journal::GetGiroConto(db, out, 1), u""_s);
    EXPECT_EQ(clb::journal::GetGiroConto(db, 12345, 0), u""_s);
}

// startOfMonth and endOfMonth shift the month of `today` by n, across year ends. For example,
// 2026-05-15 with n = -14 lands in March 2025. The day of `today` does not matter: 31 March minus
// one month gives February, with 29 days in 2024 and 28 in 2025.
TEST(Services, MonthBounds)
{
    // The end bound is the last millisecond of the month, 23:59:59.999, not midnight of the next
    // day.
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

// The lookups return rows sorted by name. A contact's text is "name (code)", and a NULL code still
// shows empty brackets.
TEST(Services, LookupsAndSettingsRow)
{
    OpenArchive a;
    a.db().exec(u"INSERT INTO anagrafiche (codice, denominazione) VALUES ('0002', 'Bianchi')"_s);
    a.db().exec(u"INSERT INTO anagrafiche (codice, denominazione) VALUES (NULL, 'Azzurri')"_s);
    const auto an = clb::masterdata::Contacts(a.db()).QAnagrafiche();
    ASSERT_EQ(an.size(), 2);
    EXPECT_EQ(an[0].text, u"Azzurri ()"_s);
    EXPECT_EQ(an[1].text, u"Bianchi (0002)"_s);
    // The archive that OpenArchive sets up already holds two accounts, listed from Banca.
    const auto conti = clb::masterdata::Accounts(a.db()).QConti();
    ASSERT_EQ(conti.size(), 2);
    EXPECT_EQ(conti[0].text, u"Banca"_s);
    // The first category in the seeded list is "Acquisti".
    EXPECT_EQ(clb::masterdata::Categories(a.db()).QCatMovimenti().first().text, u"Acquisti"_s);
    clb::store::ArchiveSettings row(a.db());
    row.setAnalisiPeriodo(true);
    EXPECT_TRUE(row.analisiPeriodo());
}

// round2 rounds half away from zero at two decimals, even for values such as 1.005 that a double
// holds slightly below the half. Text comparison and LIKE ignore case, including accented letters.
TEST(Engine, RoundingCaseAndLike)
{
    OpenArchive a;
    clb::store::Database& db = a.db();
    struct R { double in, out; };
    for (const R& r : {R{1.005, 1.01}, R{-1.005, -1.01}, R{2.675, 2.68}, R{0.125, 0.13}, R{1.0049, 1.0}, R{-0.005, -0.01}})
        EXPECT_DOUBLE_EQ(db.scalar(u"SELECT round2(?)"_s, {r.in}).toDouble(), r.out) << r.in;
    // round2 keeps NULL as NULL instead of turning it into 0.
    EXPECT_TRUE(db.scalar(u"SELECT round2(NULL)"_s).isNull());
    db.exec(u"INSERT INTO tab_cat_movimenti (descrizione, tipo, id_principale) VALUES ('Università', 1, 0)"_s);
    // The seeded categories hold exactly one row equal to "cibo" under the archive's comparison,
    // whatever its case.
    EXPECT_EQ(db.scalar(u"SELECT count(*) FROM tab_cat_movimenti WHERE descrizione = ?"_s, {u"cibo"_s}).toInt(), 1);
    // "UNIVERSITÀ" matches the row inserted above, so case folding covers the accented À too.
    EXPECT_EQ(db.scalar(u"SELECT count(*) FROM tab_cat_movimenti WHERE descrizione = ?"_s, {u"UNIVERSITÀ"_s}).toInt(), 1);
    EXPECT_EQ(db.scalar(u"SELECT count(*) FROM tab_cat_movimenti WHERE descrizione LIKE ?"_s, {u"%ITÀ"_s}).toInt(), 1);
    EXPECT_EQ(db.scalar(u"SELECT count(*) FROM tab_cat_movimenti WHERE descrizione LIKE ?"_s, {u"c_bo"_s}).toInt(), 1);
    // A quote inside a bound pattern is plain data. No category contains one, so the count is 0.
    EXPECT_EQ(db.scalar(u"SELECT count(*) FROM tab_cat_movimenti WHERE descrizione LIKE ?"_s, {u"%'%"_s}).toInt(), 0);
    // ESCAPE makes '!%' match a literal percent sign. 'axb' therefore fails, where a bare '%'
    // would have matched it.
    EXPECT_EQ(db.scalar(u"SELECT 'a%b' LIKE 'a!%b' ESCAPE '!'"_s).toInt(), 1);
    EXPECT_EQ(db.scalar(u"SELECT 'axb' LIKE 'a!%b' ESCAPE '!'"_s).toInt(), 0);
}

// DbError::message is the readable sentence, if there is one, followed by the engine's text. Only
// builds without NDEBUG append "SQL: " and the statement.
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
    // query_only makes every write fail, which produces the read-only case below.
    db.exec(u"PRAGMA query_only=ON"_s);
    for (const Case& c : cases) {
        try {
            db.exec(QString::fromUtf8(c.sql));
            // Reached only when exec did not throw.
            ADD_FAILURE() << "no error: " << c.sql;
        } catch (const clb::store::DbError& e) {
            const QString m = e.message();
            EXPECT_TRUE(m.startsWith(QString::fromUtf8(c.sentence))) << m.toStdString();
            EXPECT_TRUE(m.contains(QString::fromUtf8(c.engine))) << m.toStdString();
#ifdef NDEBUG
            // Release build: the statement text must not appear anywhere in the message.
            EXPECT_FALSE(m.contains(QString::fromUtf8(c.sql))) << m.toStdString();
#else
            // Developer build: the statement follows the "SQL: " marker.
            EXPECT_TRUE(m.contains(QStringLiteral("SQL: ") + QString::fromUtf8(c.sql))) << m.toStdString();
#endif
        }
    }
}

// A Transaction destroyed without commit() rolls back everything done since it began.
TEST(Engine, TransactionRollsBackWhenLeftUncommitted)
{
    OpenArchive a;
    clb::store::Database& db = a.db();
    try {
        // The second insert throws before commit(). Unwinding destroys tx, which undoes the first
        // insert too.
        clb::store::Transaction tx(db);
        db.exec(u"INSERT INTO promemoria (descrizione) VALUES ('uno')"_s);
        db.exec(u"INSERT INTO tabella_che_manca VALUES (1)"_s);
        tx.commit();
    } catch (const clb::store::DbError&) {
    }
    // The fresh archive has no promemoria rows, so 0 proves the rollback.
    EXPECT_EQ(db.scalar(u"SELECT count(*) FROM promemoria"_s).toInt(), 0);
    {
        // A committed transaction keeps its row once tx leaves scope.
        clb::store::Transaction tx(db);
        db.exec(u"INSERT INTO promemoria (descrizione) VALUES ('due')"_s);
        tx.commit();
    }
    EXPECT_EQ(db.scalar(u"SELECT count(*) FROM promemoria"_s).toInt(), 1);
}

// Money keeps an integer count of ten-thousandths of the currency unit, so "1.234,50" is 12345000
// units.
TEST(MoneyType, ParseFormatAndRound)
{
    struct P { const char* text; std::optional<qint64> units; };
    // Parse rules from these cases. A comma is the decimal mark. A dot followed by exactly three
    // digits groups thousands ("1.234" is 1234), but a dot with one decimal ("12.5") is the
    // decimal mark. A currency sign and blanks are skipped. Digits past the fourth decimal are
    // rounded ("0,00005" gives 1 unit). Empty text, letters and two commas give no value.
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
    // Formatting uses dots for thousands and two decimals, and puts a minus sign before the
    // symbol.
    EXPECT_EQ(clb::store::Money::fromDouble(1234.5).toCurrency(u"€"_s), u"€ 1.234,50"_s);
    EXPECT_EQ(clb::store::Money::fromDouble(-1234567.891).toCurrency(u"€"_s), u"-€ 1.234.567,89"_s);
    // A value that rounds to zero cents prints without a minus sign.
    EXPECT_EQ(clb::store::Money::fromDouble(-0.001).toCurrency(u"€"_s), u"€ 0,00"_s);
    // rounded2 goes to whole cents half away from zero: 1.005 becomes 1.01, that is 10100 units.
    EXPECT_EQ(clb::store::Money::fromDouble(1.005).rounded2().units(), 10100);
    // Rounding each addend first gives 0.33 + 0.33 = 66 cents, not the 0.67 that rounding 0.666
    // would give.
    EXPECT_EQ(clb::store::Money::fromDouble(0.333).rounded2() + clb::store::Money::fromDouble(0.333).rounded2(), clb::store::Money::fromCents(66));
}
