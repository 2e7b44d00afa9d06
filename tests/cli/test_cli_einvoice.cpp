/*
 * Runs the built command-line tool's einvoice subcommand as a child process against invoice files
 * written into a temporary home folder, and checks what it prints. The einvoice helper points
 * CONTALIBRO_HOME at that folder, waits for the tool and returns its exit code, raw stdout bytes
 * and stderr text. The write helper puts fixture bytes on disk. The tests build inputs with the fe
 * fixtures (a plain XML, and a zip holding a signed invoice, a non-invoice and broken XML), then
 * compare the JSON rows, the text line count, CSV escaping and the exit codes for bad arguments.
 */
#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include "InvoiceFixtures.h"

// The fixtures name only the fields a case is about.
#pragma GCC diagnostic ignored "-Wmissing-field-initializers"

namespace fe = clb::test::fe;

namespace {

// code stays -1 when the tool timed out or did not exit normally. out stays as bytes because it is
// parsed as JSON and its newlines are counted directly.
struct CliOutcome {
    int code = -1;
    QByteArray out;
    QString err;
};

// The subcommand name is put before the caller's arguments. CONTALIBRO_CLI is a build macro
// holding the tool's path.
CliOutcome einvoice(const QString& home, const QStringList& args)
{
    QProcess p;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("CONTALIBRO_HOME"), home);
    p.setProcessEnvironment(env);
    p.start(QStringLiteral(CONTALIBRO_CLI), QStringList{QStringLiteral("einvoice")} + args);
    // Closing stdin at once means a tool that reads input sees end-of-file instead of waiting
    // until the timeout.
    p.closeWriteChannel();
    CliOutcome r;
    // On a 60-second timeout a non-fatal failure is recorded, the child is killed and code -1 is
    // returned, so the caller's exit-code assertions fail too.
    if (!p.waitForFinished(60000)) {
        ADD_FAILURE() << "contalibro-cli did not finish";
        p.kill();
        return r;
    }
    // A crash maps to -1, so it can never look like the 0 or 2 the tests expect.
    r.code = p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
    r.out = p.readAllStandardOutput();
    r.err = QString::fromUtf8(p.readAllStandardError());
    return r;
}

// ASSERT_TRUE inside a void helper only leaves the helper, and the calling test keeps running. The
// file is flushed and closed when f goes out of scope.
void write(const QString& path, const QByteArray& bytes)
{
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(bytes);
}

} // namespace

TEST(CliEinvoice, PrintsOneLinePerInvoiceAndInstallmentWithoutAnArchive)
{
    QTemporaryDir home;
    fe::File f;
    f.bodies[0].numero = QStringLiteral("A-1");
    f.bodies[0].pagamenti = {fe::Pay{QStringLiteral("61.00"), QStringLiteral("2026-04-30")},
                             fe::Pay{QStringLiteral("61.00"), QStringLiteral("2026-05-31")}};
    write(home.path() + QStringLiteral("/a.xml"), fe::xml(f));
    fe::File g;
    g.bodies[0].numero = QStringLiteral("B-2");
    // The signed entry should give firma "sì". The "<x/>" entry should give an altro row, and the
    // unclosed "<a>" should give an errore row.
    write(home.path() + QStringLiteral("/lotto.zip"),
          fe::zip({{"b.xml.p7m", fe::sign(fe::xml(g))}, {"b_MT_001.xml", "<x/>"}, {"rotto.xml", "<a>"}}));

    const CliOutcome json = einvoice(home.path(), {home.path() + QStringLiteral("/a.xml"), home.path() + QStringLiteral("/lotto.zip"),
                                            QStringLiteral("--format"), QStringLiteral("json")});
    ASSERT_EQ(json.code, 0) << json.err.toStdString();
    const QJsonObject doc = QJsonDocument::fromJson(json.out).object();
    QStringList lines;
    // Each row becomes riga|numero|firma|scadenza|importo|totale, and absent fields become empty
    // strings. toVariant turns importo and totale into text whatever their JSON type. For example,
    // an invoice row has no scadenza or importo and reads "fattura|A-1|no|||122.00".
    for (const QJsonValue& v : doc.value(QStringLiteral("righe")).toArray()) {
        const QJsonObject o = v.toObject();
        lines << o.value(QStringLiteral("riga")).toString() + QLatin1Char('|') + o.value(QStringLiteral("numero")).toString()
                     + QLatin1Char('|') + o.value(QStringLiteral("firma")).toString() + QLatin1Char('|')
                     + o.value(QStringLiteral("scadenza")).toString() + QLatin1Char('|')
                     + o.value(QStringLiteral("importo")).toVariant().toString() + QLatin1Char('|')
                     + o.value(QStringLiteral("totale")).toVariant().toString();
    }
    // Seven rows: A-1 with its 2 installments (3 rows), B-2 with 1 installment (2 rows), one altro
    // row and one errore row.
    ASSERT_EQ(lines.size(), 7) << json.out.toStdString();
    EXPECT_EQ(lines[0], "fattura|A-1|no|||122.00");
    EXPECT_EQ(lines[1], "rata|A-1||2026-04-30|61.00|");
    EXPECT_EQ(lines[2], "rata|A-1||2026-05-31|61.00|");
    EXPECT_EQ(lines[3], QStringLiteral("fattura|B-2|sì|||122.00"));
    EXPECT_EQ(lines[4], "rata|B-2||2026-03-10|122.00|");   // no payment data: the total at the document date
    EXPECT_TRUE(lines[5].startsWith("altro|")) << lines[5].toStdString();
    EXPECT_TRUE(lines[6].startsWith("errore|")) << lines[6].toStdString();
    // The broken entry is reported on stderr, named with its archive path, yet the exit code is
    // still 0.
    EXPECT_TRUE(json.err.contains(QStringLiteral("lotto.zip › rotto.xml: XML non valido"))) << json.err.toStdString();

    // the text form: a header and the same seven lines; no archive folder was made
    const CliOutcome tsv = einvoice(home.path(), {home.path() + QStringLiteral("/a.xml"), home.path() + QStringLiteral("/lotto.zip")});
    EXPECT_EQ(tsv.code, 0);
    // Eight newlines are one header plus the seven rows.
    EXPECT_EQ(tsv.out.count('\n'), 8);
    EXPECT_FALSE(QFileInfo::exists(home.path() + QStringLiteral("/Archivi")));

    // No input file is a usage error with exit code 2.
    const CliOutcome none = einvoice(home.path(), {});
    EXPECT_EQ(none.code, 2);
    EXPECT_TRUE(none.err.contains(QStringLiteral("Manca il file")));
    const CliOutcome pdf = einvoice(home.path(), {home.path() + QStringLiteral("/a.xml"), QStringLiteral("--format"), QStringLiteral("pdf")});
    // An unknown --format value is refused with the same code.
    EXPECT_EQ(pdf.code, 2);
}

TEST(CliEinvoice, CsvKeepsFormulaLikeTextsAsText)
{
    QTemporaryDir home;
    fe::File f;
    // A supplier name starting with '=' and an invoice number starting with '-' are both texts
    // that a spreadsheet could read as formulas.
    f.cedente.denominazione = QStringLiteral("=HYPERLINK(\"http://x\")");
    f.bodies[0].numero = QStringLiteral("-12");
    // The installments are -5.00 + 127.00 = 122.00, so one amount is negative.
    f.bodies[0].pagamenti = {fe::Pay{QStringLiteral("-5.00"), QStringLiteral("2026-04-30")},
                             fe::Pay{QStringLiteral("127.00"), QStringLiteral("2026-05-31")}};
    write(home.path() + QStringLiteral("/a.xml"), fe::xml(f));
    const CliOutcome csv = einvoice(home.path(), {home.path() + QStringLiteral("/a.xml"), QStringLiteral("--format"), QStringLiteral("csv")});
    ASSERT_EQ(csv.code, 0) << csv.err.toStdString();
    const QString out = QString::fromUtf8(csv.out);
    // texts from the file get an apostrophe; amounts stay numbers, negative or not
    EXPECT_TRUE(out.contains(QStringLiteral("\"'=HYPERLINK(\"\"http://x\"\")\""))) << csv.out.toStdString();
    EXPECT_TRUE(out.contains(QStringLiteral(",'-12,"))) << csv.out.toStdString();
    // -5.00 is an amount, so unlike "-12" it gets no apostrophe.
    EXPECT_TRUE(out.contains(QStringLiteral(",-5.00,"))) << csv.out.toStdString();
}
