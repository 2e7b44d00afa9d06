/*
 * Runs the built command-line tool as a child process against archives made in temporary program
 * folders. Each test checks the exit code, standard output, standard error and any file the tool
 * writes. Fixture supplies a small archive whose figures can be worked by hand and pins the tool's
 * "today", so text outputs are compared byte for byte. Generated archives are instead compared
 * with the core's own balance, journal and summary computations, run through a store::TDM on the
 * same file. Snapshots taken before and after each run show that reading never changes the archive
 * or its program folder.
 */
#include <QCryptographicHash>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QMap>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QProcessEnvironment>
#include <QSysInfo>
#include <csignal>
#include <functional>
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include "TestHome.h"
#include "core/store/Database.h"
#include "core/store/ArchiveSettings.h"
#include "core/store/TDM.h"

using namespace clb;

namespace {

// code stays -1 when the tool did not finish or did not exit normally, so a test expecting 0, 1 or
// 2 fails.
struct CliRun {
    int code = -1;
    QString out;
    QString err;
};

// Runs the built tool with its program folder in `home`, never with a
// password in the environment unless one is given.
CliRun cli(const QString& home, const QStringList& args, const QByteArray& stdinBytes = QByteArray(),
        const QString& password = QString(), const std::function<void()>& inChild = {})
{
    QProcess p;
    // Qt runs the modifier in the child before the tool starts. A file size limit or umask set
    // there therefore reaches only the tool, not the test process.
    if (inChild)
        p.setChildProcessModifier(inChild);
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    // A password set in the caller's environment would unlock protected archives and change the
    // outcome, so it is dropped and set only from the argument.
    env.remove(QStringLiteral("CONTALIBRO_PASSWORD"));
    // With every display variable gone, as under cron or a bare ssh session, the tool must still
    // work, PDF output included.
    env.remove(QStringLiteral("DISPLAY"));
    env.remove(QStringLiteral("WAYLAND_DISPLAY"));
    env.remove(QStringLiteral("QT_QPA_PLATFORM"));
    env.remove(QStringLiteral("XDG_RUNTIME_DIR"));   // as from cron or a bare ssh session
    env.insert(QStringLiteral("CONTALIBRO_HOME"), home);
    // Only a null QString means "no variable". An empty but non-null string still sets the
    // variable, to an empty value.
    if (!password.isNull())
        env.insert(QStringLiteral("CONTALIBRO_PASSWORD"), password);
    p.setProcessEnvironment(env);
    p.start(QStringLiteral(CONTALIBRO_CLI), args);
    // Standard input is written in full and then closed, so a tool reading a password line meets
    // end of input instead of waiting for more.
    p.write(stdinBytes);
    p.closeWriteChannel();
    CliRun r;
    // After 60 seconds the run is a test failure and the process is killed; r is returned with
    // code -1.
    if (!p.waitForFinished(60000)) {
        ADD_FAILURE() << "contalibro-cli did not finish";
        p.kill();
        return r;
    }
    // A run killed by a signal reports -1 rather than whatever exitCode holds.
    r.code = p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
    r.out = QString::fromUtf8(p.readAllStandardOutput());
    r.err = QString::fromUtf8(p.readAllStandardError());
    return r;
}

void putFile(const QString& path, const QByteArray& bytes)
{
    QFile f(path);
    // An ASSERT inside a void helper returns only from the helper; the calling test goes on.
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(bytes);
}

QByteArray digest(const QString& path)
{
    QFile f(path);
    f.open(QIODevice::ReadOnly);
    // When the file cannot be opened, readAll gives empty bytes, so a missing file hashes like an
    // empty one.
    return QCryptographicHash::hash(f.readAll(), QCryptographicHash::Sha256);
}

// Every file and folder under `dir` with its digest: the tool must leave the
// program folder as it found it (no journal, no new folder, no settings).
QMap<QString, QByteArray> snapshot(const QString& dir)
{
    QMap<QString, QByteArray> out;
    // Hidden entries and subfolders are included, so a left-behind journal, settings file or
    // dot-named temporary also changes the map.
    QDirIterator it(dir, QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString f = it.next();
        // Keys are relative to dir so two snapshots of one folder compare equal. Folders get the
        // "<dir>" mark, so a new empty folder still shows.
        out.insert(QDir(dir).relativeFilePath(f), QFileInfo(f).isDir() ? QByteArray("<dir>") : digest(f));
    }
    return out;
}

// What a crash in the middle of a big save leaves: the archive with some new
// pages already written and the journal holding the old ones.
void leaveCrashImage(const QString& live, const QString& path)
{
    store::Database db;
    db.openRaw(live, false);
    // Four pages of cache are far fewer than 300 rows of 300 characters need. The open transaction
    // therefore writes changed pages into the file before it ends, while the -journal file keeps
    // the old ones.
    db.exec(QStringLiteral("PRAGMA cache_size = 4"));
    db.begin();
    for (int i = 0; i < 300; ++i)
        db.exec(QStringLiteral("INSERT INTO contalibro (ID_conto, importo, operazione) VALUES (2, 1, ?)"),
                {QString(300, QLatin1Char('z'))});
    // Copying the archive and its journal while the transaction is still open freezes that
    // half-written state under path.
    ASSERT_TRUE(QFile::copy(live, path));
    ASSERT_TRUE(QFile::copy(live + QStringLiteral("-journal"), path + QStringLiteral("-journal")));
    // The rollback restores the live archive, so the fixture's figures still hold for the test's
    // other cases.
    db.rollback();
}

// A small archive with known figures: three accounts (Posta opens at 100), a
// contact, two subcategories with the same name, four movements with VAT.
struct Fixture {
    Fixture()
    {
        auto& db = a.db();
        // Posta becomes account 3 with an opening balance of 100. Accounts 1 and 2, shown as Cassa
        // and Banca in the outputs, come from the archive a creates.
        db.exec("INSERT INTO tab_conti (ID, tipo, nome, saldo_iniziale) VALUES (3, 0, 'Posta', 100)");
        // Two subcategories both named 'Varie', under different main categories, make the bare
        // name ambiguous; the filter test depends on that.
        db.exec("INSERT INTO tab_cat_movimenti (ID, tipo, descrizione, id_principale) VALUES (6, 1, 'Varie', 3)");
        db.exec("INSERT INTO tab_cat_movimenti (ID, tipo, descrizione, id_principale) VALUES (7, 1, 'Varie', 4)");
        db.exec("INSERT INTO anagrafiche (ID, codice, denominazione) VALUES (9, '0001', 'Rossi Mario')");
        const char* sql = "INSERT INTO contalibro (ID, ID_conto, ID_categoria, ID_controparte, tipo_movimento, "
                          "data_operazione, operazione, riferimento, importo, iva, giro_conto, ID_giro_conto) "
                          "VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, 0, 0)";
        // The text holds a comma and double quotes, which the CSV case expects wrapped in quotes
        // with the inner quotes doubled.
        db.exec(sql, {1, 2, 2, 9, 0, "2026-04-03 00:00:00", "Fattura 12, \"saldo\"", "F12", 122.0, 22.0});
        db.exec(sql, {2, 1, 6, 0, 1, "2026-04-20 00:00:00", "Cancelleria", QVariant(), 36.6, 6.6});
        // 0.333 has more than two decimals. Banca's balance is 122 − 0.333 = 121.667, printed as
        // 121.67, and the payment shows as 0.33.
        db.exec(sql, {3, 2, 0, 0, 1, "2026-05-02 00:00:00", "Commissioni", QVariant(), 0.333, QVariant()});
        // This receipt falls before April, so it is part of April's carried balance: Posta's 100 +
        // 50 = 150.
        db.exec(sql, {4, 1, 1, 0, 0, "2026-03-31 00:00:00", "Resto", QVariant(), 50.0, QVariant()});
        const char* due = "INSERT INTO scadenzario (ID_conto, ID_categoria, ID_controparte, tipo_scadenza, data_scadenza, "
                          "operazione, importo, pagato) VALUES (?, ?, ?, ?, ?, ?, ?, ?)";
        // Two due dates, one unpaid and one paid. The duedates case with no --status lists only
        // this unpaid one, counted as 1 for 500.00.
        db.exec(due, {2, 2, 9, 0, "2026-06-01 00:00:00", "Saldo fattura 12", 500.0, 0});
        db.exec(due, {1, 4, 0, 1, "2026-05-20 00:00:00", "Affitto", 300.0, 1});
        // The archive is closed before any run, so the tool opens a file no other object in the
        // test holds.
        a.dm->closeArchive();
    }
    CliRun run(QStringList args, const QByteArray& in = QByteArray(), const QString& password = QString(),
               const std::function<void()>& inChild = {})
    {
        // The archive goes right after the command, as every call builds it: COMMAND ARCHIVE then
        // options.
        args.insert(1, a.archive);
        // A fixed today makes relative periods such as "mese corrente" mean May 2026 whatever the
        // machine clock says.
        args << QStringLiteral("--today") << QStringLiteral("2026-05-15");
        return cli(a.home.path(), args, in, password, inChild);
    }
    test::OpenArchive a;
};

} // namespace

TEST(Cli, EachTextFormatOnTheSmallArchive)
{
    Fixture f;
    const QMap<QString, QByteArray> before = snapshot(f.a.home.path());
    // Worked figures: Banca 122 − 0.333 = 121.67, Cassa 50 − 36.6 = 13.40, Posta 100, total
    // 235.07. The April CSV carries 150,00, then +122 gives 272,00 and −36.6 gives 235,40. With
    // --locale it, fields use ';' and decimals use ','; without it, ',' and '.' with ISO dates.
    const struct {
        QStringList args;
        const char* expected;
    } cases[] = {
        {{"balances"},
         "ID\tConto\tSaldo iniziale\tEntrate\tUscite\tSaldo\n"
         "2\tBanca\t0.00\t122.00\t0.33\t121.67\n"
         "1\tCassa\t0.00\t50.00\t36.60\t13.40\n"
         "3\tPosta\t100.00\t0.00\t0.00\t100.00\n"
         "\tTotale\t\t\t\t235.07\n"},
        {{"journal", "--from", "2026-04-01", "--to", "30/04/2026", "--format", "csv", "--locale", "it"},
         "ID;Data;Tipo;Conto;Operazione;Categoria;Controparte;Riferimento;Data Doc.;Entrate;Uscite;Saldo\r\n"
         ";;;;Saldo al 31/03/2026;;;;;;;150,00\r\n"
         "1;03/04/2026;Entrata;Banca;\"Fattura 12, \"\"saldo\"\"\";Vendita;Rossi Mario (0001);F12;;122,00;;272,00\r\n"
         "2;20/04/2026;Uscita;Cassa;Cancelleria;Acquisti -> Varie;;;;;36,60;235,40\r\n"
         ";;;;N° Movimenti: 2;;;;;122,00;36,60;235,40\r\n"},
        {{"journal", "--period", "mese corrente", "--format", "csv"},
         "ID,Data,Tipo,Conto,Operazione,Categoria,Controparte,Riferimento,Data Doc.,Entrate,Uscite,Saldo\r\n"
         ",,,,Saldo al 30/04/2026,,,,,,,235.40\r\n"
         "3,2026-05-02,Uscita,Banca,Commissioni,,,,,,0.33,235.07\r\n"
         ",,,,N° Movimenti: 1,,,,,0.00,0.33,235.07\r\n"},
        {{"duedates"},
         "ID\tScadenza\tTipo\tConto\tOperazione\tCategoria\tControparte\tCodice\tRiferimento\tData Doc.\tPagato\tEntrate\tUscite\n"
         "1\t2026-06-01\tEntrata\tBanca\tSaldo fattura 12\tVendita\tRossi Mario\t0001\t\t\t0\t500.00\t\n"
         "\t\t\t\tN° Scadenze: 1\t\t\t\t\t\t\t500.00\t0.00\n"},
        {{"vat", "--year", "2026", "--period", "t2", "--locale", "it"},
         "Voce\tImporto\nIva a debito (Entrate)\t22,00\nIva a credito (Uscite)\t6,60\nSaldo\t15,40\n"},
    };
    // The May case carries April's 235.40 and subtracts 0.333 to reach 235.07. For the second
    // quarter, VAT is 22 on receipts minus 6.6 on payments = 15.40.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.args.join(' ').toStdString());
        const CliRun r = f.run(c.args);
        EXPECT_EQ(r.code, 0) << r.err.toStdString();
        EXPECT_EQ(r.out.toStdString(), std::string(c.expected));
    }

    // JSON: amounts as exact decimal texts, dates as ISO text, the figures by name.
    const CliRun j = f.run({"journal", "--account", "cassa", "--period", "tutto", "--format", "json"});
    ASSERT_EQ(j.code, 0) << j.err.toStdString();
    const QJsonObject o = QJsonDocument::fromJson(j.out.toUtf8()).object();
    // For Cassa over "tutto" the carried balance is 0.00 and "dal" is null, because the period has
    // no start. Its rows are the 50.00 receipt, with "uscite" null, then the 36.6 payment ending
    // at 13.40.
    EXPECT_EQ(o["saldo_riportato"], "0.00");
    EXPECT_EQ(o["saldo_finale"], "13.40");
    EXPECT_EQ(o["movimenti"], 2);
    EXPECT_TRUE(o["dal"].isNull());
    const QJsonArray rows = o["righe"].toArray();
    ASSERT_EQ(rows.size(), 2);
    EXPECT_EQ(rows[0].toObject()["data"], "2026-03-31");
    EXPECT_EQ(rows[0].toObject()["entrate"], "50.00");
    EXPECT_TRUE(rows[0].toObject()["uscite"].isNull());
    EXPECT_EQ(rows[1].toObject()["categoria"], "Acquisti -> Varie");
    EXPECT_EQ(rows[1].toObject()["saldo"], "13.40");
    EXPECT_EQ(rows[1].toObject()["id"], 2);

    // April alone holds both VAT movements, so its balance equals the quarter's 15.40. The period
    // name comes back in capitals.
    const CliRun v = f.run({"vat", "--year", "2026", "--period", "aprile", "--format", "json"});
    const QJsonObject vo = QJsonDocument::fromJson(v.out.toUtf8()).object();
    EXPECT_EQ(vo["periodo"], "APRILE");
    EXPECT_EQ(vo["al"], "2026-04-30");
    EXPECT_EQ(vo["saldo"], "15.40");

    // Every run above reads only: the program folder, archive included, must match the first
    // snapshot byte for byte.
    EXPECT_TRUE(snapshot(f.a.home.path()) == before) << "the archive or its folder was changed";
}

TEST(Cli, FiltersByNameOrIdAndAmbiguousNames)
{
    Fixture f;
    // A contact is found by code or by name in any case, and a category by "Main -> Sub" text or
    // by name. "varie" matches both subcategories, so the run fails with code 1 and names the
    // candidates.
    const struct {
        QStringList args;
        int code;
        const char* needle;   // in standard output for 0, in standard error otherwise
    } cases[] = {
        {{"journal", "--period", "tutto", "--contact", "0001"}, 0, "Fattura 12"},
        {{"journal", "--period", "tutto", "--contact", "rossi mario"}, 0, "Fattura 12"},
        {{"journal", "--period", "tutto", "--category", "Acquisti -> Varie"}, 0, "Cancelleria"},
        {{"journal", "--period", "tutto", "--category", "acquisti", "--subcategories"}, 0, "Cancelleria"},
        {{"journal", "--period", "tutto", "--account", "2", "--type", "uscite"}, 0, "Commissioni"},
        {{"duedates", "--status", "tutti", "--type", "uscite", "--category", "cibo"}, 0, "Affitto"},
        {{"journal", "--period", "tutto", "--category", "varie"}, 1, "Acquisti -> Varie"},
        {{"journal", "--period", "tutto", "--account", "Nessuno"}, 1, "Conto \"Nessuno\" inesistente."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.args.join(' ').toStdString());
        const CliRun r = f.run(c.args);
        EXPECT_EQ(r.code, c.code) << r.err.toStdString();
        // A zero code means the needle is sought in standard output; any other code means standard
        // error.
        EXPECT_TRUE((c.code == 0 ? r.out : r.err).contains(QString::fromUtf8(c.needle))) << r.out.toStdString() << r.err.toStdString();
    }
    // Without the subcategories the main category alone has no movement.
    const CliRun main = f.run({"journal", "--period", "tutto", "--category", "Acquisti"});
    EXPECT_FALSE(main.out.contains("Cancelleria"));
}

TEST(Cli, FailuresEndWithAnItalianMessageAndTheirExitCode)
{
    Fixture f;
    test::TestHome other;
    const QString old = other.newArchive(QStringLiteral("Vecchio"));   // the template, still at 1.0.2
    const QByteArray oldBytes = digest(old);
    // A plain text file with the archive extension, for the "not an archive" message.
    other.writeFile(QStringLiteral("testo.clb"), "non sono un archivio");
    const QString crashed = other.path() + QStringLiteral("/Interrotto.clb");
    // Builds, in the other folder, a copy left mid-save, with its journal beside it.
    leaveCrashImage(f.a.archive, crashed);
    // An archive a newer program wrote.
    const QString newer = other.path() + QStringLiteral("/Nuovo.clb");
    ASSERT_TRUE(QFile::copy(f.a.archive, newer));
    {
        store::Database db;
        db.open(newer, store::Database::Access::ReadWrite);
        // Marks the copy as written by a newer program, which the tool must refuse and name the
        // version for.
        db.exec("UPDATE \"database\" SET versione_db = '9.0.0'");
        db.close();
    }
    // An archive cut short by a few bytes, and one whose running totals are off its movements.
    const QString cut = other.path() + QStringLiteral("/Corto.clb");
    ASSERT_TRUE(QFile::copy(f.a.archive, cut));
    // Cutting the last 5 bytes leaves a file the tool must call damaged.
    ASSERT_TRUE(QFile::resize(cut, QFileInfo(cut).size() - 5));
    const QString totals = other.path() + QStringLiteral("/Totali.clb");
    ASSERT_TRUE(QFile::copy(f.a.archive, totals));
    {
        store::Database db;
        db.openRaw(totals, false);
        // Lowering account 2's stored cents by 140 makes the stored totals disagree with its
        // movements, which the journal command detects.
        db.exec("UPDATE contalibro_totali SET centesimi = centesimi - 140 WHERE ID_conto = 2");
        db.close();
    }
    const QMap<QString, QByteArray> otherBefore = snapshot(other.path());
    const QString home = f.a.home.path();
    // Code 1 is for an archive or file that cannot be used. Code 2 is for a slip in the command
    // line, and also for the crashed archive that must first be opened in the program.
    const struct {
        QStringList args;
        int code;
        const char* message;
    } cases[] = {
        {{"balances", other.path() + "/manca.clb"}, 1, "Impossibile aprire l'archivio \"manca.clb\": il file non esiste."},
        {{"balances", other.path() + "/testo.clb"}, 1, "il file non è un archivio di Contalibro."},
        {{"balances", old}, 1, "va aggiornato"},
        {{"balances", crashed}, 2, "l'ultimo salvataggio è stato interrotto. Aprire l'archivio una volta con Contalibro"},
        {{"balances"}, 2, "Manca l'archivio."},
        {{}, 2, "Manca il comando."},
        {{"balances", f.a.archive, "--colore"}, 2, "Opzione sconosciuta: --colore"},
        {{"journal", f.a.archive, "--period", "domani"}, 2, "Periodo sconosciuto: domani."},
        {{"journal", f.a.archive, "--from", "31/02/2026"}, 2, "Data non valida per --from"},
        {{"vat", f.a.archive, "--year", "1800"}, 2, "Anno non valido"},
        {{"balances", f.a.archive, "--format", "xml"}, 2, "Formato sconosciuto: xml"},
        {{"vat", f.a.archive, "--format", "xlsx"}, 2, "Il formato xlsx vuole un file: --output FILE."},
        {{"balances", f.a.archive, "--format", "pdf", "--output", other.path() + "/saldi.pdf"}, 2, "non ha una stampa"},
        {{"summary", f.a.archive, "--table", "conti"}, 2, "Tabella sconosciuta: conti"},
        {{"summary", f.a.archive, "--month", "13"}, 2, "Mese non valido: 13"},
        {{"ricalcola", f.a.archive}, 2, "Comando sconosciuto: ricalcola"},
        {{"balances", f.a.archive, "--output", other.path() + "/nessuna/cartella/x.tsv"}, 1, "Impossibile scrivere il file"},
        {{"balances", newer}, 1, "è stato creato con una versione più recente di Contalibro (9.0.0)"},
        {{"balances", cut}, 1, "Impossibile aprire l'archivio \"Corto.clb\": l'archivio è danneggiato"},
        {{"journal", totals}, 1, "i totali per conto registrati nell'archivio non corrispondono ai movimenti"},
        {{"balances", f.a.archive, "--format", ""}, 2, "--format vuole un valore."},
        {{"balances", f.a.archive, "--output", ""}, 2, "--output vuole un valore."},
        {{"balances", f.a.archive, "--format="}, 2, "--format vuole un valore."},
        {{"journal", f.a.archive, "--from", "2026-05-01", "--to", "2026-04-01"}, 2, "--from 2026-05-01 viene dopo --to 2026-04-01."},
        {{"duedates", f.a.archive, "--from", "02/01/2026", "--to", "01/01/2026"}, 2, "viene dopo"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.args.join(' ').toStdString());
        // These calls use cli() directly, so no archive or --today is inserted; each case names
        // its own archive.
        const CliRun r = cli(home, c.args);
        EXPECT_EQ(r.code, c.code);
        // A failing run writes nothing to standard output.
        EXPECT_TRUE(r.out.isEmpty());
        EXPECT_TRUE(r.err.contains(QString::fromUtf8(c.message))) << r.err.toStdString();
        // The crashed archive also exits 2, but its message is not a usage slip, so the two-line
        // rule skips it.
        if (c.code == 2 && c.args.value(1) != crashed) {
            // a slip gets its message and a pointer to the help, not the whole help
            const QStringList lines = r.err.trimmed().split(QLatin1Char('\n'));
            EXPECT_EQ(lines.size(), 2) << r.err.toStdString();
            EXPECT_TRUE(lines.value(1).startsWith(QStringLiteral("Aiuto: contalibro-cli ")) && lines.value(1).endsWith(QStringLiteral("--help")))
                << r.err.toStdString();
            EXPECT_FALSE(r.err.contains(QStringLiteral("Uso:"))) << r.err.toStdString();
        }
    }
    // An archive of an older version is refused, not upgraded: its bytes are unchanged.
    EXPECT_EQ(digest(old), oldBytes) << "the old archive was upgraded";
    EXPECT_TRUE(snapshot(other.path()) == otherBefore) << "an archive or its folder was changed";
    // A program folder that does not exist is not made.
    const CliRun noHome = cli(other.path() + "/nessuna", {"balances", f.a.archive});
    EXPECT_EQ(noHome.code, 0) << noHome.err.toStdString();
    EXPECT_FALSE(QFileInfo::exists(other.path() + "/nessuna"));

    // A file that cannot be written is read all the same.
    QFile::setPermissions(f.a.archive, QFileDevice::ReadOwner | QFileDevice::ReadGroup);
    const CliRun r = f.run({"vat", "--year", "2026", "--period", "ANNUALE"});
    EXPECT_EQ(r.code, 0) << r.err.toStdString();
    EXPECT_TRUE(r.out.contains("Saldo\t15.40"));
    // By name in the program folder's archive folder.
    const CliRun byName = cli(home, {"balances", "Test", "--format", "json"});
    EXPECT_EQ(byName.code, 0) << byName.err.toStdString();
    EXPECT_TRUE(byName.out.contains("\"totale\": \"235.07\""));
}

// While another program saves, the tool says the archive is in use, not damaged.
TEST(Cli, AnArchiveInUseIsToldAsSuch)
{
    Fixture f;
    store::Database other;
    other.openRaw(f.a.archive, false);
    // An exclusive transaction holds the write lock for the whole run, so the tool meets a lock
    // held by a writer.
    other.exec("BEGIN EXCLUSIVE");
    const CliRun r = f.run({"balances"});
    // The lock is released only after the run; the run just after it proves the failure came from
    // the lock alone.
    other.exec("COMMIT");
    EXPECT_EQ(r.code, 1);
    EXPECT_TRUE(r.err.contains(QStringLiteral("è in uso da un altro programma che lo sta salvando"))) << r.err.toStdString();
    EXPECT_FALSE(r.err.contains(QStringLiteral("danneggiato"))) << r.err.toStdString();
    EXPECT_EQ(f.run({"balances"}).code, 0);
}

TEST(Cli, ProtectedArchiveWantsItsPasswordFromTheEnvironmentOrStandardInput)
{
    Fixture f;
    f.a.dm->ConnectionDB(f.a.archive);
    // The password has a non-ASCII letter, so both the environment and standard input must carry
    // it as the same text.
    f.a.dm->Impostazioni().setPassword(QStringLiteral("Segreta è"));
    f.a.dm->closeArchive();
    const QStringList args{"balances"};
    // With no password anywhere, the tool reports the protection; a wrong one from either source
    // gives "Password errata"; the right one from either source prints the balances.
    const struct {
        QByteArray in;
        QString env;
        int code;
        const char* message;
    } cases[] = {
        {"", QString(), 1, "è protetto da password"},
        {"sbagliata\n", QString(), 1, "Password errata"},
        {"", QStringLiteral("sbagliata"), 1, "Password errata"},
        {"Segreta è\n", QString(), 0, ""},
        {"", QStringLiteral("Segreta è"), 0, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.in.toStdString() + " / " + c.env.toStdString());
        const CliRun r = f.run(args, c.in, c.env);
        EXPECT_EQ(r.code, c.code);
        EXPECT_TRUE(r.err.contains(QString::fromUtf8(c.message))) << r.err.toStdString();
        // The figures appear only on success, so a refusal never leaks the archive's balances.
        EXPECT_EQ(r.out.contains("235.07"), c.code == 0);
    }
}

TEST(Cli, HelpNamesEveryCommand)
{
    test::TestHome home;
    const CliRun r = cli(home.path(), {"--help"});
    EXPECT_EQ(r.code, 0);
    for (const char* c : {"balances", "journal", "duedates", "summary", "vat"})
        EXPECT_TRUE(r.out.contains(QStringLiteral("  %1 ").arg(c))) << c;
    for (const char* c : {"balances", "duedates", "summary", "vat"}) {
        const CliRun h = cli(home.path(), {c, "--help"});
        EXPECT_EQ(h.code, 0) << c;
        // Each per-command help starts with its usage line, in the COMMAND ARCHIVE order.
        EXPECT_TRUE(h.out.startsWith(QStringLiteral("Uso: contalibro-cli %1 ARCHIVIO").arg(c))) << h.out.toStdString();
    }
    const CliRun sh = cli(home.path(), {"summary", "--help"});
    for (const char* o : {"--year", "--month", "--vat-excluded", "--competence", "--table", "accounts", "categories",
                          "movements", "contacts", "daily", "xlsx|pdf"})
        EXPECT_TRUE(sh.out.contains(QLatin1String(o))) << o;
    const CliRun j = cli(home.path(), {"journal", "--help"});
    EXPECT_EQ(j.code, 0);
    for (const char* o : {"--period", "--from", "--to", "--account", "--category", "--subcategories", "--contact",
                          "--type", "--text", "--reference", "--document-date", "--competence", "--format", "--today"})
        EXPECT_TRUE(j.out.contains(QLatin1String(o))) << o;
    const CliRun v = cli(home.path(), {"--version"});
    // The version line is the tool name followed by the same version the store reports.
    EXPECT_EQ(v.out.trimmed(), "contalibro-cli " + store::TDM::GetVersion());
}

#include "core/journal/AccountSummary.h"
#include "core/journal/JournalQuery.h"
#include "core/store/Periods.h"
#include "generator/ArchiveGenerator.h"

namespace {

// Money holds units with four decimal places, as the % 10000 shows. For example, 1230500 units
// gives "123.05", −1234500 gives "-123.45", and 1234567 keeps all four decimals as "123.4567".
QString dec(store::Money m)
{
    // The same exact text the tool writes: two decimals unless there are more.
    const qint64 u = m.units();
    const qint64 a = u < 0 ? -u : u;
    QString frac = QString::number(a % 10000).rightJustified(4, '0');
    if (a % 100 == 0)
        frac.chop(2);
    return (u < 0 ? "-" : "") + QString::number(a / 10000) + "." + frac;
}

// A JSON null becomes a null QString, which never equals dec()'s text, so an amount missing from
// the tool's row fails the comparison.
QString jsonAmount(const QJsonValue& v) { return v.isNull() ? QString() : v.toString(); }

} // namespace

TEST(Cli, JournalAndBalancesEqualTheCoresOnAGeneratedArchive)
{
    test::TestHome home;
    const QString path = home.archiveDir() + "/Generato.clb";
    bench::GeneratorOptions g;
    g.movements = 1500;
    g.contacts = 40;
    g.dueDates = 20;
    g.firstDay = QDate(2024, 1, 1);
    g.days = 600;
    // A fixed seed gives the same generated archive on every run, so the cases always select the
    // same movements.
    g.seed = 7;
    bench::generateArchive(path, g);

    const QDateTime now(QDate(2025, 6, 15), QTime(0, 0));
    // The core's clock is set to the same day the tool gets through --today, so "anno scorso"
    // means 2024 on both sides.
    store::TDM dm(home.paths(), std::make_shared<store::FixedClock>(now));
    dm.ConnectionDB(path);

    // Balances.
    {
        const CliRun r = cli(home.path(), {"balances", path, "--format", "json"});
        ASSERT_EQ(r.code, 0) << r.err.toStdString();
        const QJsonObject o = QJsonDocument::fromJson(r.out.toUtf8()).object();
        const auto core = journal::RiepilogoConti(dm.ConnessioneDB());
        const QJsonArray rows = o["righe"].toArray();
        // Rows are compared by position, so the tool must list accounts in the core's order as
        // well as with its figures.
        ASSERT_EQ(rows.size(), core.size());
        for (int i = 0; i < core.size(); ++i) {
            const QJsonObject row = rows[i].toObject();
            EXPECT_EQ(row["id"].toInteger(), core[i].id);
            EXPECT_EQ(row["saldo_iniziale"].toString(), dec(core[i].saldo_iniziale));
            EXPECT_EQ(row["entrate"].toString(), dec(core[i].entrate));
            EXPECT_EQ(row["uscite"].toString(), dec(core[i].uscite));
            EXPECT_EQ(row["saldo"].toString(), dec(core[i].saldo));
        }
        EXPECT_EQ(o["totale"].toString(), dec(journal::totaleSaldi(core)));
    }

    // The journal under a few filter combinations, each row and the figures.
    struct Case {
        QStringList args;
        std::function<void(journal::JournalFilter&)> filter;
    };
    // Each case pairs the tool's arguments with the filter the core must receive for them.
    const std::vector<Case> cases = {
        {{"--period", "tutto"}, [](journal::JournalFilter& f) { f.period = store::JournalPeriod::Tutto; }},
        {{"--period", "anno scorso"}, [](journal::JournalFilter& f) { f.period = store::JournalPeriod::AnnoScorso; }},
        {{"--from", "2024-03-01", "--to", "2024-09-30", "--account", "2", "--type", "uscite"},
         [](journal::JournalFilter& f) {
             f.period = store::JournalPeriod::Personalizzato;
             f.dal = QDate(2024, 3, 1);
             f.al = QDate(2024, 9, 30);
             f.conto = 2;
             f.tipo = journal::TipoFiltro::Uscite;
         }},
        {{"--period", "tutto", "--category", "6", "--subcategories", "--text", "%o%"},
         [](journal::JournalFilter& f) {
             f.period = store::JournalPeriod::Tutto;
             f.categoria = 6;
             f.includiSottocategorie = true;
             // The text filter is passed on with its % wildcards as written.
             f.operazione = "%o%";
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.args.join(' ').toStdString());
        const CliRun r = cli(home.path(), QStringList{"journal", path, "--format", "json", "--today", "2025-06-15"} + c.args);
        ASSERT_EQ(r.code, 0) << r.err.toStdString();
        const QJsonObject o = QJsonDocument::fromJson(r.out.toUtf8()).object();
        journal::JournalFilter f;
        c.filter(f);
        const journal::JournalResult core = journal::CalcolaMov(dm.ConnessioneDB(), dm.clock(), f, {dm.currencySymbol()});
        // A case selecting no movement would compare nothing, so each case must select at least
        // one.
        ASSERT_GT(core.rows.size(), 0u);
        const QJsonArray rows = o["righe"].toArray();
        ASSERT_EQ(rows.size(), qsizetype(core.rows.size()));
        for (size_t i = 0; i < core.rows.size(); ++i) {
            const QJsonObject row = rows[qsizetype(i)].toObject();
            const journal::JournalRow& k = core.rows[i];
            EXPECT_EQ(row["id"].toInteger(), k.id);
            EXPECT_EQ(row["data"].toString(), QDate(k.dataOperazione).toString(Qt::ISODate));
            EXPECT_EQ(row["operazione"].toString(), core.operazione(k));
            // Only the amount column matching the movement's type is checked: type 0 in "entrate",
            // any other in "uscite".
            EXPECT_EQ(jsonAmount(row[k.tipoMovimento == 0 ? "entrate" : "uscite"]), dec(k.importo));
            EXPECT_EQ(row["saldo"].toString(), dec(k.saldo));
        }
        EXPECT_EQ(o["saldo_riportato"].toString(), dec(core.carried));
        EXPECT_EQ(o["saldo_finale"].toString(), dec(core.closing));
    }
}

#include "core/analysis/PeriodSummary.h"

namespace {

// The other side's amount is null rather than zero, as in the tool's JSON; for example, a receipt
// has "uscite" null.
QJsonValue amountOrNull(bool shown, store::Money m) { return shown ? QJsonValue(dec(m)) : QJsonValue(QJsonValue::Null); }
QJsonValue dateOrNull(const QDate& d) { return d.isValid() ? QJsonValue(d.toString(Qt::ISODate)) : QJsonValue(QJsonValue::Null); }

struct CoreTable {
    QJsonArray rows;
    store::Money in, out;   // the footer's sums
};

// The rows the summary page would show for `in`, as the tool's JSON names them.
CoreTable coreRows(store::Database& db, const QString& table, const analysis::SummaryInputs& in)
{
    CoreTable t;
    QJsonArray& out = t.rows;
    const auto sum = [&t](store::Money e, store::Money u) { t.in += e; t.out += u; };
    if (table == "accounts")
        for (const auto& r : analysis::CalcolaConti(db, in)) {
            out.append(QJsonObject{{"id", r.ID_conto}, {"conto", r.nome_conto}, {"saldo_precedente", dec(r.saldo_precedente)},
                                   {"entrate", dec(r.entrate)}, {"uscite", dec(r.uscite)}, {"saldo", dec(r.saldo)}});
            sum(r.entrate, r.uscite);
        }
    else if (table == "categories")
        for (const auto& r : analysis::CalcolaCategorieSintetica(db, in)) {
            out.append(QJsonObject{{"id", r.ID_categoria}, {"categoria", r.nome_categoria}, {"movimenti", r.numero_movimenti},
                                   {"entrate", dec(r.entrate)}, {"uscite", dec(r.uscite)}, {"totale", dec(r.saldo)},
                                   {"categoria_principale", r.categoria_principale}});
            sum(r.entrate, r.uscite);
        }
    else if (table == "movements")
        for (const auto& r : analysis::CalcolaCategorieDettagliata(db, in)) {
            QJsonObject o{{"id", r.ID}, {"data", dateOrNull(r.data_operazione)}, {"tipo", r.tipo_movimento_str},
                          {"conto", r.conto}, {"controparte", r.denominazione}, {"operazione", r.operazione},
                          {"riferimento", r.riferimento}, {"data_documento", dateOrNull(r.data_documento)},
                          {"entrate", amountOrNull(r.tipo_movimento == 0, r.entrate)},
                          {"uscite", amountOrNull(r.tipo_movimento == 1, r.uscite)}, {"categoria", r.categoria}};
            // Competence dates are added only when analisiPeriodo is set, matching the archive
            // setting the test turns on.
            if (in.analisiPeriodo) {
                o.insert("competenza_inizio", dateOrNull(r.data_competenza_inizio));
                o.insert("competenza_fine", dateOrNull(r.data_competenza_fine));
            }
            out.append(o);
            sum(r.entrate, r.uscite);
        }
    else if (table == "contacts")
        for (const auto& r : analysis::CalcolaAnagrafiche(db, in)) {
            out.append(QJsonObject{{"id", r.ID_anagrafica}, {"anagrafica", r.anagrafica}, {"codice", r.codice},
                                   {"denominazione", r.denominazione}, {"movimenti", r.n_movimenti},
                                   {"entrate", dec(r.entrate)}, {"uscite", dec(r.uscite)}, {"totale", dec(r.saldo)}});
            sum(r.entrate, r.uscite);
        }
    else
        for (const auto& r : analysis::CalcolaSaldoGiornaliero(db, in))
            out.append(QJsonObject{{"data", dateOrNull(r.Data)}, {"saldo", dec(r.Saldo)}});
    return t;
}

} // namespace

// Every table of the summary, on both amount bases and both date bases, for a
// year and for months, equals the core's computation row for row; the totals
// line adds them up.
TEST(Cli, SummaryEqualsTheCoresOnAGeneratedArchive)
{
    test::TestHome home;
    const QString path = home.archiveDir() + "/Generato.clb";
    bench::GeneratorOptions g;
    g.movements = 1500;
    g.contacts = 40;
    g.dueDates = 0;
    g.firstDay = QDate(2023, 12, 1);
    g.days = 500;
    g.seed = 11;
    bench::generateArchive(path, g);
    store::TDM dm(home.paths(), std::make_shared<store::FixedClock>(QDateTime(QDate(2025, 6, 15), QTime(0, 0))));
    dm.ConnectionDB(path);
    // Turning the setting on in the archive makes the tool also emit the competence dates for
    // movement rows.
    dm.Impostazioni().setAnalisiPeriodo(true);

    using analysis::AmountBasis;
    using analysis::DateBasis;
    const struct {
        QStringList args;
        const char* table;
        int year, month;
        AmountBasis amount;
        DateBasis date;
    } cases[] = {
        {{"--year", "2024"}, "accounts", 2024, 0, AmountBasis::IvaInclusa, DateBasis::DataMovimento},
        {{"--year", "2024", "--month", "3", "--table", "categories", "--vat-excluded"}, "categories", 2024, 3,
         AmountBasis::IvaEsclusa, DateBasis::DataMovimento},
        {{"--year", "2024", "--table", "categories", "--competence"}, "categories", 2024, 0, AmountBasis::IvaInclusa,
         DateBasis::DataCompetenza},
        {{"--year", "2024", "--month", "giugno", "--table", "movements", "--competence", "--vat-excluded"}, "movements",
         2024, 6, AmountBasis::IvaEsclusa, DateBasis::DataCompetenza},
        {{"--year", "2025", "--month", "2", "--table", "contacts"}, "contacts", 2025, 2, AmountBasis::IvaInclusa,
         DateBasis::DataMovimento},
        {{"--year", "2024", "--month", "2", "--table", "daily", "--vat-excluded"}, "daily", 2024, 2, AmountBasis::IvaEsclusa,
         DateBasis::DataMovimento},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.args.join(' ').toStdString());
        const CliRun r = cli(home.path(), QStringList{"summary", path, "--format", "json"} + c.args);
        ASSERT_EQ(r.code, 0) << r.err.toStdString();
        const QJsonObject o = QJsonDocument::fromJson(r.out.toUtf8()).object();
        analysis::SummaryInputs in;
        in.year = c.year;
        in.period = c.month;
        in.amount = c.amount;
        in.date = c.date;
        in.analisiPeriodo = true;
        const CoreTable core = coreRows(dm.ConnessioneDB(), c.table, in);
        const QJsonArray& expected = core.rows;
        ASSERT_GT(expected.size(), 0);
        // If a non-default basis gave the same rows as the default, the case could not show the
        // option is honored, so it fails before comparing.
        if (c.amount != AmountBasis::IvaInclusa || c.date != DateBasis::DataMovimento) {
            analysis::SummaryInputs plain = in;
            plain.amount = AmountBasis::IvaInclusa;
            plain.date = DateBasis::DataMovimento;
            ASSERT_NE(coreRows(dm.ConnessioneDB(), c.table, plain).rows, expected) << "the bases give the same rows here";
        }
        const QJsonArray rows = o["righe"].toArray();
        ASSERT_EQ(rows.size(), expected.size());
        // Whole-object equality also fails on any extra or missing key in the tool's row.
        for (qsizetype i = 0; i < rows.size(); ++i)
            ASSERT_EQ(rows[i].toObject(), expected[i].toObject())
                << "row " << i << ": " << QJsonDocument(rows[i].toObject()).toJson(QJsonDocument::Compact).toStdString();
        EXPECT_EQ(o["anno"].toInt(), c.year);

        // The totals line sums the rows as the page's footer does.
        if (QLatin1String(c.table) != QLatin1String("daily")) {
            EXPECT_EQ(o["totali"].toObject()["entrate"].toString(), dec(core.in));
            EXPECT_EQ(o["totali"].toObject()["uscite"].toString(), dec(core.out));
        }
    }
}

#include "XlsxReader.h"

namespace {

// The text of a PDF as pdftotext lays it out.
QString pdfText(const QString& path)
{
    QProcess p;
    // -layout keeps each printed line together, so "€ 22,00" is found as one string; "-" sends the
    // text to standard output. If pdftotext cannot run, the text is empty and the content checks
    // fail.
    p.start(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), path, QStringLiteral("-")});
    p.waitForFinished(30000);
    return QString::fromUtf8(p.readAllStandardOutput());
}

// Counts days from the base date in the code; a day after the base gives 1. This is the number a
// worksheet stores in a date cell.
double serial(const QDate& d) { return double(QDate(1899, 12, 30).daysTo(d)); }

} // namespace

// The worksheet keeps numbers as numbers with the currency format, dates as
// dates and words for yes/no; the PDF is the program's printout, made with
// no display at all.
// One rule for every format's output file: never the archive being read, a
// device written to and never replaced, a link followed, a read-only file
// refused, a full disk told with the old file kept, the user's umask for a new file.
TEST(Cli, OutputFilesFollowOneRuleInEveryFormat)
{
    Fixture f;
    test::TestHome out;
    const QString d = out.path();
    const QByteArray archiveBefore = digest(f.a.archive);
    const struct {
        const char* format;
        QByteArray magic;
    } formats[] = {{"tsv", "ID\t"}, {"json", "{"}, {"xlsx", "PK"}, {"pdf", "%PDF-"}};
    // Every attempt writes the whole journal; inChild goes on to the child process, as in cli().
    auto journal = [&](const char* format, const QString& target, const std::function<void()>& inChild = {}) {
        return f.run({"journal", "--period", "tutto", "--format", format, "--output", target}, {}, {}, inChild);
    };
    for (const auto& fm : formats) {
        SCOPED_TRACE(fm.format);
        // The archive itself, by its path and through a link.
        const QString link = d + "/archivio-link";
        QFile::remove(link);
        QFile::link(f.a.archive, link);
        for (const QString& target : {f.a.archive, link}) {
            const CliRun r = journal(fm.format, target);
            EXPECT_EQ(r.code, 1);
            EXPECT_TRUE(r.err.contains(QString::fromUtf8("è l'archivio che si sta leggendo"))) << r.err.toStdString();
        }
        EXPECT_EQ(digest(f.a.archive), archiveBefore);

        // A read-only file.
        const QString locked = d + "/bloccato";
        QFile::remove(locked);
        putFile(locked, "intatto");
        // A read-only file is refused and keeps its "intatto" content.
        QFile::setPermissions(locked, QFileDevice::ReadOwner | QFileDevice::ReadGroup | QFileDevice::ReadOther);
        CliRun r = journal(fm.format, locked);
        EXPECT_EQ(r.code, 1);
        EXPECT_TRUE(r.err.contains("in sola lettura")) << r.err.toStdString();
        EXPECT_EQ(digest(locked), QCryptographicHash::hash("intatto", QCryptographicHash::Sha256));

        // A link is followed: it stays a link to the written file.
        const QString real = d + QStringLiteral("/vero.") + fm.format, viaLink = d + QStringLiteral("/via-link");
        QFile::remove(viaLink);
        // The link points at a file that does not exist yet. After the run the link is still a
        // link, and the file behind it starts with the format's magic bytes.
        QFile::link(real, viaLink);
        r = journal(fm.format, viaLink);
        ASSERT_EQ(r.code, 0) << r.err.toStdString();
        EXPECT_TRUE(QFileInfo(viaLink).isSymLink());
        QFile written(real);
        ASSERT_TRUE(written.open(QIODevice::ReadOnly));
        EXPECT_TRUE(written.read(fm.magic.size()) == fm.magic);

        // Devices stay devices.
        r = journal(fm.format, QStringLiteral("/dev/null"));
        EXPECT_EQ(r.code, 0) << r.err.toStdString();
        struct stat st {};
        ::stat("/dev/null", &st);
        EXPECT_TRUE(S_ISCHR(st.st_mode));
        // Every write to /dev/full fails for lack of space, which the tool reports as a full disk
        // with code 1.
        r = journal(fm.format, QStringLiteral("/dev/full"));
        EXPECT_EQ(r.code, 1);
        EXPECT_TRUE(r.err.contains("disco pieno")) << r.err.toStdString();

        // A full disk (a file size limit): told, and the old file kept.
        const QString kept = d + QStringLiteral("/vecchio.") + fm.format;
        QFile::remove(kept);
        putFile(kept, "vecchio");
        // A 200-byte file size limit makes larger writes fail. SIGXFSZ is ignored so the tool gets
        // an error instead of being killed, and the old "vecchio" content must survive.
        r = journal(fm.format, kept, [] {
            std::signal(SIGXFSZ, SIG_IGN);
            rlimit lim {};
            ::getrlimit(RLIMIT_FSIZE, &lim);
            lim.rlim_cur = 200;
            ::setrlimit(RLIMIT_FSIZE, &lim);
        });
        EXPECT_EQ(r.code, 1);
        EXPECT_TRUE(r.err.contains("disco pieno")) << r.err.toStdString();
        EXPECT_EQ(digest(kept), QCryptographicHash::hash("vecchio", QCryptographicHash::Sha256));

        // A new file reads as the user's umask says.
        const QString fresh = d + QStringLiteral("/nuovo.") + fm.format;
        QFile::remove(fresh);
        // With umask 027, a new file with mode 0666 ends up 0640: group may read, others get
        // nothing.
        r = journal(fm.format, fresh, [] { ::umask(027); });
        ASSERT_EQ(r.code, 0) << r.err.toStdString();
        ::stat(QFile::encodeName(fresh).constData(), &st);
        EXPECT_EQ(st.st_mode & 0777, 0640u);
    }
    // No temporary file left anywhere.
    for (const QString& name : QDir(d).entryList(QDir::Files | QDir::Hidden | QDir::System))
        EXPECT_FALSE(name.startsWith('.')) << name.toStdString();
}

TEST(Cli, WorksheetAndPrintoutFiles)
{
    Fixture f;
    test::TestHome out;
    const QMap<QString, QByteArray> before = snapshot(f.a.home.path());

    const QString journalXlsx = out.path() + "/contalibro.xlsx";
    const CliRun j = f.run({"journal", "--from", "2026-04-01", "--to", "2026-04-30", "--format", "xlsx", "--output", journalXlsx});
    ASSERT_EQ(j.code, 0) << j.err.toStdString();
    EXPECT_TRUE(j.out.isEmpty());
    CLB_REQUIRE_UNZIP();
    const test::Sheet s = test::readSheet(journalXlsx);
    // Row 1 is the header, row 2 the carried 150, rows 3 and 4 the two April movements, and row 5
    // the footer ending at 235.4. Amounts carry a € format, and dates are serial numbers shown as
    // dd/mm/yyyy.
    const struct {
        const char* cell;
        const char* type;
        QString value;
        bool currency;
        bool date;
    } cells[] = {
        {"F2", "s", "Saldo al 31/03/2026", false, false},   // under Operazione, as in the program
        {"K2", "n", "150", true, false},
        {"A3", "s", "Entrata", false, false},
        {"B3", "n", QString::number(serial(QDate(2026, 4, 3))), false, true},
        {"D4", "s", "Acquisti -> Varie", false, false},
        {"I3", "n", "122", true, false},
        {"J4", "n", "36.6", true, false},
        {"F5", "s", "N° Movimenti: 2", false, false},
        {"K5", "n", "235.4", true, false},
    };
    for (const auto& c : cells) {
        SCOPED_TRACE(c.cell);
        const test::Sheet::Cell got = s.at(c.cell);
        EXPECT_EQ(got.type.toStdString(), c.type);
        EXPECT_EQ(got.value, c.value);
        EXPECT_EQ(got.format.contains("€"), c.currency) << got.format.toStdString();
        EXPECT_EQ(got.format == "dd/mm/yyyy", c.date) << got.format.toStdString();
    }
    EXPECT_EQ(s.lastRow, 5);
    EXPECT_TRUE(s.at("J3").value.isEmpty());   // a receipt's payment cell stays empty
    // the program's journal columns, in its order
    QStringList header;
    // Twelve columns, A to L. The expected text ends in '|' because L1 is empty: the sheet has no
    // ID column, unlike CSV.
    for (const char col : QByteArrayLiteral("ABCDEFGHIJKL"))
        header << s.at(QLatin1Char(col) + QStringLiteral("1")).value;
    EXPECT_EQ(header.join(QLatin1Char('|')),
              QStringLiteral("Tipo|Data|Conto|Categoria|Controparte|Operazione|Riferimento|Data Doc.|Entrate|Uscite|Saldo|"));

    // Paid or not in words.
    const QString dueXlsx = out.path() + "/scadenzario.xlsx";
    // --status tutti includes the paid due date as well as the unpaid one.
    ASSERT_EQ(f.run({"duedates", "--status", "tutti", "--format", "xlsx", "--output", dueXlsx}).code, 0);
    const test::Sheet due = test::readSheet(dueXlsx);
    EXPECT_EQ(due.at("K1").value, "Pagato");
    // Affitto falls due first and fills row 2, paid; the invoice balance follows, unpaid.
    EXPECT_EQ(due.at("K2").value, "Sì");   // Affitto, 20/05
    EXPECT_EQ(due.at("K3").value, "No");

    // Printouts, on a machine without a display.
    const struct {
        QStringList args;
        QStringList texts;
    } pdfs[] = {
        {{"vat", "--year", "2026", "--period", "t2"}, {"2026 - 2° TRIMESTRE", "€ 22,00", "€ 6,60", "€ 15,40"}},
        {{"journal", "--from", "2026-04-01", "--to", "2026-04-30"}, {"Fattura 12", "Cancelleria", "235,40"}},
        {{"summary", "--year", "2026", "--table", "contacts"}, {"RIEPILOGO RELATIVO ALL'ANNO: 2026", "Rossi Mario"}},
    };
    for (const auto& p : pdfs) {
        SCOPED_TRACE(p.args.join(' ').toStdString());
        // Each printout is named after its command, giving the file names listed at the end.
        const QString pdf = out.path() + "/" + p.args.first() + ".pdf";
        const CliRun r = f.run(p.args + QStringList{"--format", "pdf", "--output", pdf});
        ASSERT_EQ(r.code, 0) << r.err.toStdString();
        // Even with no display, the platform must print no warning beside the tool's own output.
        EXPECT_EQ(r.err, QString());   // no warning of the platform under the tool's own output
        QFile file(pdf);
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        EXPECT_TRUE(file.read(5) == "%PDF-");
        const QString text = pdfText(pdf);
        for (const QString& t : p.texts)
            EXPECT_TRUE(text.contains(t)) << t.toStdString() << "\n" << text.toStdString();
    }
    // Nothing else is left in the output folder, nothing at all beside the archive.
    EXPECT_EQ(QDir(out.path()).entryList(QDir::Files | QDir::Hidden).join(' ').toStdString(),
              "contalibro.xlsx journal.pdf scadenzario.xlsx summary.pdf vat.pdf");
    EXPECT_TRUE(snapshot(f.a.home.path()) == before);
}

// The tool reads an archive the program has open, says so, and leaves no
// file behind (nor takes the program's lock away).
TEST(Cli, ReadsAnArchiveOpenInTheProgramAndSaysSo)
{
    Fixture f;
    // Alone, the tool reads without any "open elsewhere" notice.
    const CliRun alone = f.run({QStringLiteral("balances")});
    ASSERT_EQ(alone.code, 0) << alone.err.toStdString();
    EXPECT_FALSE(alone.err.contains(QStringLiteral("aperto da un altro programma")));

    // A program-side TDM now holds the archive open, with its lock.
    store::TDM program(f.a.home.paths());
    program.ConnectionDB(f.a.archive);
    const QMap<QString, QByteArray> before = snapshot(f.a.home.path());
    const CliRun r = f.run({QStringLiteral("balances")});
    EXPECT_EQ(r.code, 0) << r.err.toStdString();
    // The output is identical to the lone run; only standard error adds a notice naming this
    // machine.
    EXPECT_EQ(r.out, alone.out);
    EXPECT_TRUE(r.err.contains(QStringLiteral("è aperto da un altro programma su ") + QSysInfo::machineHostName()))
        << r.err.toStdString();
    EXPECT_EQ(snapshot(f.a.home.path()), before);
    // still the program's: a second writer is kept out
    store::TDM second(f.a.home.paths());
    // After the tool has run, a second writer is still refused, so the tool left the first
    // holder's lock in place.
    EXPECT_THROW(second.ConnectionDB(f.a.archive), store::ArchiveInUse);
}
