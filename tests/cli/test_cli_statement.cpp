/*
 * Runs the tool's statement subcommand on bank statement files built with the bf fixtures and
 * checks its text, CSV and JSON output, its positioned refusal messages and its argument refusals.
 * It also checks that, given an archive, it adds a state per line while leaving the archive file
 * byte-for-byte unchanged. The statement helper starts the tool with CONTALIBRO_HOME set and
 * CONTALIBRO_PASSWORD removed, and returns the exit code and both streams as text. The put helper
 * writes a file and returns its path, and digest hashes a file so the tests can compare it before
 * and after a run.
 */
#include <QCryptographicHash>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <gtest/gtest.h>
#include "BankFixtures.h"
#include "TestHome.h"

namespace bf = clb::test::bankfile;

namespace {

struct CliResult {
    int code = -1;
    QString out;
    QString err;
};

CliResult statement(const QString& home, const QStringList& args)
{
    QProcess p;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    // Removing the variable keeps a value from the developer's environment out of the child, so
    // every run starts from the same environment.
    env.remove(QStringLiteral("CONTALIBRO_PASSWORD"));
    env.insert(QStringLiteral("CONTALIBRO_HOME"), home);
    p.setProcessEnvironment(env);
    p.start(QStringLiteral(CONTALIBRO_CLI), QStringList{QStringLiteral("statement")} + args);
    p.closeWriteChannel();
    CliResult r;
    if (!p.waitForFinished(60000)) {
        ADD_FAILURE() << "contalibro-cli did not finish";
        p.kill();
        return r;
    }
    r.code = p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
    r.out = QString::fromUtf8(p.readAllStandardOutput());
    r.err = QString::fromUtf8(p.readAllStandardError());
    return r;
}

// EXPECT_TRUE rather than ASSERT, so the path is returned even when opening fails.
QString put(const QString& dir, const char* name, const QByteArray& bytes)
{
    const QString path = dir + QLatin1Char('/') + QLatin1String(name);
    QFile f(path);
    EXPECT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(bytes);
    return path;
}

// A SHA-256 of the whole file, taken before and after a run, catches any write to it.
QByteArray digest(const QString& path)
{
    QFile f(path);
    EXPECT_TRUE(f.open(QIODevice::ReadOnly));
    return QCryptographicHash::hash(f.readAll(), QCryptographicHash::Sha256);
}

} // namespace

TEST(CliStatement, PrintsTheLinesAndTheirKeysWithoutAnArchive)
{
    clb::test::TestHome home;
    // Two identical rows check that their keys are still told apart, by the trailing #1 and #2.
    const QString csv = put(home.path(), "estratto.csv",
                            bf::italianCsv({QStringLiteral("02/01/2026;02/01/2026;=HYPERLINK(\"x\");-3,50"),
                                            QStringLiteral("02/01/2026;02/01/2026;=HYPERLINK(\"x\");-3,50")}));
    const CliResult tsv = statement(home.path(), {csv});
    ASSERT_EQ(tsv.code, 0) << tsv.err.toStdString();
    const QStringList lines = tsv.out.split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    // One header line plus the two rows.
    ASSERT_EQ(lines.size(), 3);
    // The leading 4 matches the source line of the first data row, the same "riga 4" that the
    // refusal test reports. Dates become ISO, the decimal comma becomes a point, a negative amount
    // is labelled Uscita, and the text output leaves the formula unchanged.
    EXPECT_TRUE(lines[1].startsWith(QStringLiteral("4\t2026-01-02\t2026-01-02\t-3.50\tUscita\t=HYPERLINK(\"x\")")))
        << lines[1].toStdString();
    EXPECT_TRUE(lines[1].endsWith(QStringLiteral("#1")));
    EXPECT_TRUE(lines[2].endsWith(QStringLiteral("#2")));

    // CSV output keeps a formula-looking text as text
    const CliResult out = statement(home.path(), {csv, QStringLiteral("--format"), QStringLiteral("csv")});
    ASSERT_EQ(out.code, 0);
    EXPECT_TRUE(out.out.contains(QStringLiteral(",\"'=HYPERLINK(\"\"x\"\")\","))) << out.out.toStdString();

    // The JSON must report format CAMT.053.001.08 for this fixture version and the fixture's IBAN.
    const QString camt = put(home.path(), "camt.xml", bf::camt(8, {{QStringLiteral("10.00"), true, QStringLiteral("2026-01-10"),
                                                                    QStringLiteral("R1"), QStringLiteral("BOOK"), false,
                                                                    QStringLiteral("Interessi"), {}}}));
    const CliResult json = statement(home.path(), {camt, QStringLiteral("--format"), QStringLiteral("json")});
    ASSERT_EQ(json.code, 0) << json.err.toStdString();
    const QJsonObject o = QJsonDocument::fromJson(json.out.toUtf8()).object();
    EXPECT_EQ(o.value(QStringLiteral("formato")).toString(), QStringLiteral("CAMT.053.001.08")) << json.out.toStdString();
    EXPECT_EQ(o.value(QStringLiteral("iban")).toString(), QString::fromLatin1(bf::kIban));
}

TEST(CliStatement, RefusalsAreToldWithLineAndColumn)
{
    clb::test::TestHome home;
    // 30 February does not exist, so the first data row is refused at column 1.
    const QString bad = put(home.path(), "bad.csv", bf::italianCsv({QStringLiteral("30/02/2026;30/02/2026;X;-1,00")}));
    const CliResult r = statement(home.path(), {bad});
    // Refused content gives exit code 1 and prints nothing on stdout.
    EXPECT_EQ(r.code, 1);
    EXPECT_TRUE(r.err.contains(QStringLiteral("riga 4, colonna 1: data non valida \"30/02/2026\""))) << r.err.toStdString();
    EXPECT_TRUE(r.out.isEmpty());
    const CliResult unknown = statement(home.path(), {bad, QStringLiteral("--profile"), QStringLiteral("Nessuno")});
    EXPECT_EQ(unknown.code, 2);
    // --account without --archive is refused as a usage error with code 2.
    const CliResult half = statement(home.path(), {bad, QStringLiteral("--account"), QStringLiteral("Banca")});
    EXPECT_EQ(half.code, 2);
}

TEST(CliStatement, WithAnArchiveAddsEachLinesStateAndWritesNothing)
{
    clb::test::OpenArchive a;
    // the template's "Banca"
    const qint64 conto = a.db().scalar("SELECT ID FROM tab_conti WHERE nome = 'Banca'").toLongLong();
    // The account gets the fixture IBAN, the same one the statement fixture uses.
    a.db().exec("UPDATE tab_conti SET iban = ? WHERE ID = ?", {QString::fromLatin1(bf::kIban), conto});
    // One existing movement of 2, dated 3 January. The 2 January -2,00 line is expected to be
    // reported as già presente against it, and the 1,50 line as nuovo.
    a.db().exec("INSERT INTO contalibro (ID_conto, ID_categoria, tipo_movimento, data_operazione, operazione, importo)"
                " VALUES (?, 1, 1, '2026-01-03 00:00:00', 'Pane', 2)", {conto});
    // The archive is closed before hashing, so the digest covers the file the tool then reads.
    a.dm->closeArchive();
    const QString csv = put(a.home.path(), "estratto.csv",
                            bf::italianCsv({QStringLiteral("02/01/2026;02/01/2026;Forno;-2,00"),
                                            QStringLiteral("05/01/2026;05/01/2026;Edicola;-1,50")}));
    const QByteArray before = digest(a.archive);
    // The account is named in lower case while the stored name is "Banca", and the run must still
    // succeed.
    const CliResult r = statement(a.home.path(), {csv, QStringLiteral("--archive"), a.archive, QStringLiteral("--account"),
                                            QStringLiteral("banca")});
    ASSERT_EQ(r.code, 0) << r.err.toStdString();
    const QStringList lines = r.out.split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    ASSERT_EQ(lines.size(), 3);
    EXPECT_TRUE(lines[0].endsWith(QStringLiteral("\tStato")));
    EXPECT_TRUE(lines[1].endsWith(QStringLiteral("\tgià presente"))) << lines[1].toStdString();
    EXPECT_TRUE(lines[2].endsWith(QStringLiteral("\tnuovo"))) << lines[2].toStdString();
    // An equal digest shows the run wrote nothing to the archive.
    EXPECT_EQ(digest(a.archive), before);
}
