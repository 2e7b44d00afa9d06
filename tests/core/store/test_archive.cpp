/*
 * Checks how an archive is made from the template, upgraded when it is first opened, and refused
 * when it cannot be used. openRaw reads a file without any of the opening's work.
 * TDM::ConnectionDB performs the program's opening: it upgrades the schema to kLastDbVersion, adds
 * missing indexes and throws DbError with an Italian message when the file is unusable. Comparing
 * a SHA-256 of the file before and after an opening shows whether that opening wrote anything.
 */
#include <gtest/gtest.h>
#include "core/masterdata/Nations.h"
#include "core/store/ArchiveSettings.h"
#include <QCryptographicHash>
#include <QFile>
#include <QSqlRecord>
#include "core/masterdata/Company.h"
#include "TestHome.h"
#include "core/store/Database.h"
#include "core/store/TDM.h"
#include "core/store/Upgrade.h"

using namespace Qt::StringLiterals;

using namespace clb;
using clb::test::OpenArchive;
using clb::test::TestHome;

namespace {

QStringList columns(clb::store::Database& db, const QString& table)
{
    QStringList out;
    clb::store::Query q(db, QStringLiteral("SELECT name FROM pragma_table_info(?)"));
    q.bind(table).exec();
    while (q.next())
        out << q.value(0).toString();
    return out;
}

// The hash covers the whole file, so equal hashes before and after an opening mean it wrote no
// byte.
QByteArray fileHash(const QString& path)
{
    QFile f(path);
    f.open(QIODevice::ReadOnly);
    return QCryptographicHash::hash(f.readAll(), QCryptographicHash::Sha256);
}

// The table name is quoted because database is an SQLite keyword.
QString version(clb::store::Database& db)
{
    return db.scalar(QStringLiteral("SELECT versione_db FROM \"database\"")).toString();
}

} // namespace

TEST(Template, FreshArchiveIsAt102UntilOpened)
{
    TestHome home;
    const QString path = home.newArchive();
    // A new archive is the template's bytes, so its size matches exactly.
    EXPECT_EQ(QFile(path).size(), clb::store::TDM::templateBytes().size());
    clb::store::Database raw;
    // A raw opening skips the upgrade, so the file still shows the template's version and lacks
    // the later columns and the settings table.
    raw.openRaw(path, false);
    EXPECT_EQ(version(raw), u"1.0.2"_s);
    EXPECT_FALSE(columns(raw, u"contalibro"_s).contains(u"giro_conto"_s));
    EXPECT_FALSE(columns(raw, u"tab_cat_movimenti"_s).contains(u"id_principale"_s));
    EXPECT_TRUE(columns(raw, u"impostazioni"_s).isEmpty());
}

TEST(Template, FirstOpeningUpgradesToCurrent)
{
    // OpenArchive goes through the program's opening, so the upgrade has already run here.
    OpenArchive a;
    EXPECT_EQ(version(a.db()), QString::fromLatin1(clb::store::kLastDbVersion));
    const QStringList mov = columns(a.db(), u"contalibro"_s);
    for (const char* c : {"giro_conto", "ID_giro_conto", "data_documento", "data_competenza_inizio",
                          "data_competenza_fine", "iva_percentuale", "iva"})
        EXPECT_TRUE(mov.contains(QString::fromUtf8(c))) << c;
    EXPECT_TRUE(columns(a.db(), u"scadenzario"_s).contains(u"data_documento"_s));
    // The settings table must have exactly these columns in this order, and one row whose
    // analisiPeriodo is off.
    EXPECT_EQ(columns(a.db(), u"impostazioni"_s), QStringList({u"ID"_s, u"analisi_periodo"_s, u"password"_s, u"chiuso_fino_al"_s}));
    EXPECT_EQ(a.db().scalar(u"SELECT count(*) FROM impostazioni"_s).toInt(), 1);
    EXPECT_FALSE(a.dm->Impostazioni().analisiPeriodo());
    // Five categories are top-level, that is, they have id_principale 0.
    EXPECT_EQ(a.db().scalar(u"SELECT count(*) FROM tab_cat_movimenti WHERE id_principale = 0"_s).toInt(), 5);
    EXPECT_EQ(clb::masterdata::Company::GetDenominazione(a.dm->ConnessioneDB()), u"Benvenuto"_s);
    // the tax identifiers and the imported invoices' table and link
    for (const char* c : {"paese_iva", "partita_iva", "codice_fiscale"})
        EXPECT_TRUE(columns(a.db(), u"azienda"_s).contains(QString::fromUtf8(c))) << c;
    for (const char* c : {"paese_iva", "partita_iva", "codice_fiscale", "codice_destinatario", "iban", "pec"})
        EXPECT_TRUE(columns(a.db(), u"anagrafiche"_s).contains(QString::fromUtf8(c))) << c;
    EXPECT_TRUE(columns(a.db(), u"scadenzario"_s).contains(u"ID_fattura"_s));
    EXPECT_TRUE(columns(a.db(), u"fatture_elettroniche"_s).contains(u"chiave_controparte"_s));
}

// Each insert's lastInsertId shows where the template left that table's AUTOINCREMENT counter.
// Tables whose counter the template did not advance start at 1.
TEST(Template, FirstNewIdsFollowTheSeedCounters)
{
    OpenArchive a;
    struct Case { const char* insert; int expected; };
    const Case cases[] = {
        {"INSERT INTO anagrafiche (codice, denominazione) VALUES ('0001', 'Rossi')", 9},
        {"INSERT INTO tab_nazioni (nazione) VALUES ('Austria')", 9},
        {"INSERT INTO contalibro (ID_conto, importo) VALUES (1, 10)", 1},
        {"INSERT INTO tab_conti (nome) VALUES ('Carta')", 3},
        {"INSERT INTO tab_cat_movimenti (descrizione, tipo, id_principale) VALUES ('Casa', 1, 0)", 6},
        {"INSERT INTO tab_cat_anagrafiche (categoria) VALUES ('Banche')", 5},
        {"INSERT INTO scadenzario (importo) VALUES (1)", 1},
        {"INSERT INTO promemoria (descrizione) VALUES ('x')", 1},
    };
    for (const Case& c : cases) {
        a.db().exec(QString::fromLatin1(c.insert));
        EXPECT_EQ(a.db().lastInsertId(), c.expected) << c.insert;
    }
    // The added nation takes its alphabetical place among the template's seven.
    EXPECT_EQ(clb::masterdata::Nations(a.dm->ConnessioneDB()).ListaNazioni(), QStringList({u"Austria"_s, u"Francia"_s, u"Germania"_s, u"Gran Bretagna"_s,
                                                u"Grecia"_s, u"Italia"_s, u"Spagna"_s, u"Usa"_s}));
}

TEST(Upgrade, ArchiveAt100PassesEveryStepWithRowsIntact)
{
    // A minimal 1.0.0 archive is built by hand with one row in several tables. Its scope closes
    // the raw connection before TDM opens the file.
    TestHome home;
    const QString path = home.archiveDir() + u"/Vecchio.clb"_s;
    {
        clb::store::Database raw;
        raw.openRaw(path, true);
        for (const char* sql : {
                 "CREATE TABLE contalibro (ID INTEGER PRIMARY KEY AUTOINCREMENT, ID_conto INTEGER DEFAULT 0, "
                 "ID_categoria INTEGER DEFAULT 0, ID_controparte INTEGER DEFAULT 0, tipo_movimento INTEGER DEFAULT 0, "
                 "data_operazione DATETIME, operazione TEXT, riferimento TEXT, importo DOUBLE DEFAULT 0)",
                 "CREATE TABLE scadenzario (ID INTEGER PRIMARY KEY AUTOINCREMENT)",
                 "CREATE TABLE tab_conti (ID INTEGER PRIMARY KEY AUTOINCREMENT, tipo INTEGER, nome TEXT, "
                 "data_apertura DATETIME, note TEXT, saldo_iniziale DOUBLE)",
                 "CREATE TABLE tab_cat_movimenti (ID INTEGER PRIMARY KEY AUTOINCREMENT, tipo INTEGER, descrizione TEXT)",
                 "CREATE TABLE anagrafiche (ID INTEGER PRIMARY KEY AUTOINCREMENT, codice TEXT, denominazione TEXT)",
                 "CREATE TABLE azienda (ID INTEGER PRIMARY KEY AUTOINCREMENT, denominazione TEXT)",
                 "CREATE TABLE \"database\" (versione_db TEXT)",
                 "INSERT INTO \"database\" VALUES ('1.0.0')",
                 "INSERT INTO tab_conti (nome, saldo_iniziale) VALUES ('Cassa', 12.5)",
                 "INSERT INTO tab_cat_movimenti (tipo, descrizione) VALUES (1, 'Cibo')",
                 "INSERT INTO contalibro (ID_conto, importo, operazione) VALUES (1, 99.9, 'Spesa')",
                 "INSERT INTO scadenzario DEFAULT VALUES"})
            raw.exec(QString::fromLatin1(sql));
    }
    // This opening runs every upgrade step from 1.0.0. The checks show the old values kept (99.9
    // and 12.5) and the new columns added with 0.
    clb::store::TDM dm(home.paths());
    dm.ConnectionDB(path);
    clb::store::Database& db = dm.ConnessioneDB();
    EXPECT_EQ(version(db), QString::fromLatin1(clb::store::kLastDbVersion));
    EXPECT_EQ(db.scalar(u"SELECT importo FROM contalibro"_s).toDouble(), 99.9);
    EXPECT_EQ(db.scalar(u"SELECT ID_giro_conto FROM contalibro"_s).toInt(), 0);
    EXPECT_EQ(db.scalar(u"SELECT giro_conto FROM contalibro"_s).toInt(), 0);
    EXPECT_EQ(db.scalar(u"SELECT pagato FROM scadenzario"_s).toInt(), 0);
    EXPECT_EQ(db.scalar(u"SELECT id_principale FROM tab_cat_movimenti"_s).toInt(), 0);
    EXPECT_EQ(db.scalar(u"SELECT saldo_iniziale FROM tab_conti"_s).toDouble(), 12.5);
    EXPECT_TRUE(columns(db, u"scadenzario"_s).contains(u"riferimento"_s));
    EXPECT_TRUE(columns(db, u"impostazioni"_s).contains(u"password"_s));
}

// The sums of the home page and of the journal read indexes that older
// archives and the template do not have: an archive gets them when it is
// opened, once, with its rows as they were.
TEST(Upgrade, MissingIndexesAreAddedOnOpeningOnce)
{
    // present returns the names found in sqlite_master in this list's order, so comparing its
    // result with indexes means all three exist.
    const QStringList indexes = {u"contalibro_conto_data_importo"_s, u"contalibro_data_conto_importo"_s,
                                 u"contalibro_importi_grandi"_s};
    auto present = [&](clb::store::Database& db) {
        QStringList out;
        for (const QString& name : indexes)
            if (db.scalar(u"SELECT COUNT(*) FROM sqlite_master WHERE type = 'index' AND name = ?"_s, {name}).toInt() == 1)
                out << name;
        return out;
    };
    TestHome home;
    const QString path = home.newArchive();
    {
        clb::store::TDM dm(home.paths());
        dm.ConnectionDB(path);
        EXPECT_EQ(present(dm.ConnessioneDB()), indexes);
        // Dropping the indexes and adding a row leaves, once the scope closes, a file written
        // without them.
        for (const QString& name : indexes)
            dm.ConnessioneDB().exec(u"DROP INDEX "_s + name);
        dm.ConnessioneDB().exec(u"INSERT INTO contalibro (ID_conto, tipo_movimento, data_operazione, importo) "
                                "VALUES (1, 0, '2026-05-01 00:00:00', 12.5)"_s);
        EXPECT_TRUE(present(dm.ConnessioneDB()).isEmpty());
    }
    const QByteArray withoutIndexes = fileHash(path);
    {
        clb::store::TDM dm(home.paths());
        dm.ConnectionDB(path);
        // The second opening recreates the indexes, keeps the row and passes integrity_check, so
        // the file's hash changes.
        EXPECT_EQ(present(dm.ConnessioneDB()), indexes);
        EXPECT_EQ(dm.ConnessioneDB().scalar(u"SELECT importo FROM contalibro"_s).toDouble(), 12.5);
        EXPECT_EQ(dm.ConnessioneDB().scalar(u"PRAGMA integrity_check"_s).toString(), u"ok"_s);
    }
    const QByteArray withIndexes = fileHash(path);
    EXPECT_NE(withIndexes, withoutIndexes);
    {
        // A third opening finds the indexes already there and writes nothing, so the hash stays
        // the same.
        clb::store::TDM dm(home.paths());
        dm.ConnectionDB(path);
    }
    EXPECT_EQ(fileHash(path), withIndexes);
}

TEST(Upgrade, LaterOrUnmatchedVersionsAreLeftAlone)
{
    // A version above the last one, or one with fewer or more parts, matches no upgrade step. The
    // opening keeps the version, adds no columns and leaves the file byte-identical after
    // closeArchive.
    for (const char* v : {"1.9.9", "1.0", "2.0.0.1"}) {
        TestHome home;
        const QString path = home.newArchive();
        {
            clb::store::Database raw;
            raw.openRaw(path, false);
            raw.exec(u"UPDATE \"database\" SET versione_db = ?"_s, {QString::fromLatin1(v)});
        }
        const QByteArray before = fileHash(path);
        clb::store::TDM dm(home.paths());
        dm.ConnectionDB(path);
        EXPECT_EQ(version(dm.ConnessioneDB()), QString::fromLatin1(v));
        EXPECT_FALSE(columns(dm.ConnessioneDB(), u"contalibro"_s).contains(u"giro_conto"_s)) << v;
        dm.closeArchive();
        EXPECT_EQ(fileHash(path), before) << v;
    }
}

TEST(Upgrade, VersionNumbers)
{
    // The digits of the dotted parts are joined, so 1.0.7 gives 107 and 1.0 gives 10. Empty text,
    // words or any non-digit part return false.
    long long n = 0;
    EXPECT_TRUE(clb::store::versionNumber(u"1.0.7"_s, &n));
    EXPECT_EQ(n, 107);
    EXPECT_TRUE(clb::store::versionNumber(u"1.0"_s, &n));
    EXPECT_EQ(n, 10);
    EXPECT_FALSE(clb::store::versionNumber(u"abc"_s, &n));
    EXPECT_FALSE(clb::store::versionNumber(u""_s, &n));
    EXPECT_FALSE(clb::store::versionNumber(u"1.0.x"_s, &n));
}

// Every way an archive can be unusable: the opening fails with an Italian
// message naming the file, and the file is not changed.
TEST(Opening, BadArchivesFailNamingTheFileAndStayUnchanged)
{
    // Each case's name becomes the file name, so the message checks prove that the refusal names
    // the file.
    struct Case {
        const char* name;
        std::function<void(const QString&)> make;
    };
    const auto write = [](const QString& p, const QByteArray& b) {
        QFile f(p);
        f.open(QIODevice::WriteOnly | QIODevice::Truncate);
        f.write(b);
    };
    // A valid template is written first, and then only its version row is changed with raw SQL.
    const auto setVersion = [](const QString& p, const char* sql) {
        clb::store::TDM::writeTemplate(p);
        clb::store::Database raw;
        raw.openRaw(p, false);
        raw.exec(QString::fromLatin1(sql));
    };
    const QList<Case> cases = {
        {"Testo", [&](const QString& p) { write(p, "questo non è un archivio, solo testo qualsiasi\n"); }},
        {"Vuoto", [&](const QString& p) { write(p, ""); }},
        {"Troncato", [&](const QString& p) { write(p, clb::store::TDM::templateBytes().left(6000)); }},
        {"Mancante", [](const QString&) {}},
        {"SoloLettura", [](const QString& p) {
             clb::store::TDM::writeTemplate(p);
             QFile::setPermissions(p, QFileDevice::ReadOwner | QFileDevice::ReadGroup);
         }},
        {"VersioneAbc", [&](const QString& p) { setVersion(p, "UPDATE \"database\" SET versione_db = 'abc'"); }},
        {"SenzaVersione", [&](const QString& p) { setVersion(p, "DELETE FROM \"database\""); }},
    };
    for (const Case& c : cases) {
        TestHome home;
        const QString path = home.archiveDir() + u"/"_s + QString::fromUtf8(c.name) + u".clb"_s;
        c.make(path);
        // The missing case has no file, and the opening must not create one.
        const bool existed = QFile::exists(path);
        const QByteArray before = existed ? fileHash(path) : QByteArray();
        clb::store::TDM dm(home.paths());
        QString message;
        try {
            // If no DbError is thrown, message stays empty and the checks below fail.
            dm.ConnectionDB(path);
        } catch (const clb::store::DbError& e) {
            message = e.message();
        }
        // root can write a read-only file, but the program still refuses it.
        EXPECT_TRUE(message.contains(QString::fromLatin1(c.name) + u".clb"_s)) << c.name << " -> " << message.toStdString();
        EXPECT_TRUE(message.startsWith(u"Impossibile aprire l'archivio"_s)) << message.toStdString();
        EXPECT_FALSE(dm.isOpen()) << c.name;
        EXPECT_EQ(QFile::exists(path), existed) << c.name;
        if (existed) {
            EXPECT_EQ(fileHash(path), before) << c.name;
        }
        // No rollback journal may be left beside the archive.
        EXPECT_FALSE(QFile::exists(path + u"-journal"_s)) << c.name;
    }
}

TEST(Opening, AttachmentsFoldersAreMadeWhenSwitchedOn)
{
    // The settings text switches attachments on. The folder takes the archive's name without its
    // extension, with cb inside, and it exists right after the opening.
    OpenArchive a(QDateTime(QDate(2026, 5, 15), QTime(10, 0)), "[Setting]\ngest_allegati=1\n");
    EXPECT_EQ(a.dm->DBSourceAllegati(), a.home.archiveDir() + u"/Test/cb"_s);
    EXPECT_TRUE(QFileInfo(a.dm->DBSourceAllegati()).isDir());
    EXPECT_EQ(a.dm->DbFileName(), u"Test.clb"_s);
}

// An archive's password is asked by the program before it is opened; the
// file itself is never keyed, so the engine opens it by its path alone.
TEST(Opening, AProtectedArchiveOpensByItsPathAlone)
{
    TestHome home;
    const QString path = home.newArchive();
    {
        clb::store::TDM dm(home.paths());
        dm.ConnectionDB(path);
        // The password is stored in the settings row, as the raw read below shows with a non-empty
        // column.
        dm.Impostazioni().setPassword(u"Segreta"_s);
        dm.closeArchive();
    }
    {
        clb::store::Database raw;
        raw.openRaw(path, false);
        EXPECT_FALSE(raw.scalar(u"SELECT password FROM impostazioni WHERE ID = 1"_s).toString().isEmpty());
    }
    clb::store::TDM dm(home.paths());
    // connect reports the protection without opening, and ConnectionDB then opens the file with
    // its path alone.
    EXPECT_TRUE(dm.connect(path).protectedArchive);
    dm.ConnectionDB(path);
    ASSERT_TRUE(dm.isOpen());
    // The comparison is case-sensitive and uses the cipher key from the program settings.
    EXPECT_TRUE(dm.Impostazioni().checkPassword(u"Segreta"_s, dm.settings().cipherKey));
    EXPECT_FALSE(dm.Impostazioni().checkPassword(u"segreta"_s, dm.settings().cipherKey));
}

TEST(Upgrade, TheInvoiceStepRunsAgainOverItsOwnColumns)
{
    // A version row written back by hand: the columns and tables of 1.0.8 are
    // there already, and the opening goes through instead of failing on them.
    TestHome home;
    const QString path = home.newArchive();
    {
        clb::store::TDM dm(home.paths());
        dm.ConnectionDB(path);
        // An invoice row is added and the version set back to 1.0.7. The next opening therefore
        // reruns the step whose tables and columns already exist.
        dm.ConnessioneDB().exec(u"INSERT INTO fatture_elettroniche (direzione, chiave_controparte, numero, data_documento)"
                                " VALUES (1, 'IT12345678903', '7', '2026-01-02 00:00:00')"_s);
        dm.ConnessioneDB().exec(u"UPDATE \"database\" SET versione_db = '1.0.7'"_s);
        dm.closeArchive();
    }
    clb::store::TDM dm(home.paths());
    dm.ConnectionDB(path);
    // The opening reaches the last version and the invoice row is still there.
    EXPECT_EQ(version(dm.ConnessioneDB()), QString::fromLatin1(clb::store::kLastDbVersion));
    EXPECT_EQ(dm.ConnessioneDB().scalar(u"SELECT numero FROM fatture_elettroniche"_s).toString(), u"7"_s);
}
