/*
 * Checks how TDM saves ProgramSettings into the settings file of a TestHome folder. A changed key
 * is rewritten where it stands, and a new key is added after the last key of its section.
 * Comments, CRLF line ends, spacing and unknown sections stay as the user wrote them. A missing
 * file is created. saveSettings returns an empty string on success and a message otherwise, and
 * the settings in force change only when the save succeeds.
 */
#include <gtest/gtest.h>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include "TestHome.h"
#include "core/store/TDM.h"

using clb::test::TestHome;

namespace {

QByteArray readAll(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<missing>");
}

} // namespace

// The page's changes go into the file around what the user wrote by hand, and
// the services hold them at once; a second program start reads the same.
TEST(ProgramSettings, SavedKeepingTheHandWrittenFile)
{
    TestHome home;
    // The hand-written file uses CRLF, `;` and `#` comments, spaces around `=` and an unknown
    // [Mio] section, so each of these must come through the rewrite.
    const QByteArray hand = "; scritto a mano\r\n[Setting]\r\ngest_iva = 0\r\n# nota\r\ncipher_key=abc\r\n\r\n"
                            "[Mio]\r\nx=1\r\n";
    home.writeSettings(hand);
    clb::store::TDM dm(home.paths());
    clb::store::ProgramSettings s = dm.settings();
    s.gestIva = true;
    s.gestAllegati = true;
    s.currencyString = QStringLiteral(" CHF ");
    s.webUrl = QStringLiteral("https://esempio.it/");
    ASSERT_EQ(dm.saveSettings(s), QString());
    // gest_iva keeps its ` = ` spacing and only its value changes. The three new keys come after
    // cipher_key, ahead of the blank line that ends [Setting], and " CHF " is stored trimmed.
    EXPECT_EQ(readAll(home.paths().settingsFile()),
              QByteArray("; scritto a mano\r\n[Setting]\r\ngest_iva = 1\r\n# nota\r\ncipher_key=abc\r\ngest_allegati=1\r\n"
                         "currency_string=CHF\r\nweb_url=https://esempio.it/\r\n\r\n[Mio]\r\nx=1\r\n"));
    EXPECT_TRUE(dm.settings().gestIva);
    EXPECT_TRUE(dm.GestioneIva());
    EXPECT_TRUE(dm.GestioneAllegati());
    EXPECT_EQ(dm.currencySymbol(), QStringLiteral("CHF"));
    EXPECT_EQ(dm.settings().cipherKey, QStringLiteral("abc"));

    // A second TDM on the same folder reads the saved file, the same as a program restart.
    clb::store::TDM again(home.paths());
    EXPECT_TRUE(again.settings().gestIva);
    EXPECT_TRUE(again.settings().gestAllegati);
    EXPECT_EQ(again.currencySymbol(), QStringLiteral("CHF"));
    EXPECT_EQ(again.settings().webUrl, QStringLiteral("https://esempio.it/"));

    // nothing changed: the file is not touched
    const QByteArray before = readAll(home.paths().settingsFile());
    ASSERT_EQ(again.saveSettings(again.settings()), QString());
    EXPECT_EQ(readAll(home.paths().settingsFile()), before);
}

TEST(ProgramSettings, NoFileYetIsMade)
{
    TestHome home;
    clb::store::TDM dm(home.paths());
    clb::store::ProgramSettings s = dm.settings();
    s.gestIva = true;
    s.currencyString = dm.currencySymbol();
    s.archivePath = QStringLiteral("Miei");
    ASSERT_EQ(dm.saveSettings(s), QString());
    // A file created from nothing uses LF line ends, and the archive path goes into its own
    // [Database] section.
    EXPECT_EQ(readAll(home.paths().settingsFile()),
              QByteArray("[Setting]\ngest_iva=1\ncurrency_string=") + dm.currencySymbol().toUtf8()
                  + QByteArray("\n[Database]\nPath=Miei\n"));
    // A relative archive folder is made under the program folder.
    EXPECT_TRUE(QFileInfo(home.path() + QStringLiteral("/Miei")).isDir());
    EXPECT_EQ(dm.archiveDir(), home.path() + QStringLiteral("/Miei"));
}

// A refused value leaves the file and the settings in force as they were.
TEST(ProgramSettings, InvalidValuesAreToldNotSaved)
{
    TestHome home;
    const QByteArray hand = "[Setting]\ngest_iva=0\ncurrency_string=€\n";
    home.writeSettings(hand);
    // a plain file where the folder should be: no program can write in it
    home.writeFile(QStringLiteral("unfile"), "x");
    // `told` is a fragment the refusal message must contain. An all-blank currency counts as empty
    // and nine characters is too long. A folder path that is a file, or that lies below one,
    // cannot be written. A web address needs an http scheme.
    const struct { const char* what; void (*change)(clb::store::ProgramSettings&); const char* told; } cases[] = {
        {"empty currency", [](clb::store::ProgramSettings& s) { s.currencyString = QStringLiteral("  "); }, "simbolo di valuta"},
        {"long currency", [](clb::store::ProgramSettings& s) { s.currencyString = QStringLiteral("EUROEUROE"); }, "troppo lungo"},
        {"folder that is a file", [](clb::store::ProgramSettings& s) { s.archivePath = QStringLiteral("unfile"); }, "non si può scrivere"},
        {"folder below a file", [](clb::store::ProgramSettings& s) { s.archivePath = QStringLiteral("unfile/sotto"); }, "non si può scrivere"},
        {"web address without scheme", [](clb::store::ProgramSettings& s) { s.webUrl = QStringLiteral("esempio.it"); }, "http"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // A fresh TDM for each case, so an earlier refusal cannot leave state behind. gestIva is
        // set in the copy but must stay false in force.
        clb::store::TDM dm(home.paths());
        clb::store::ProgramSettings s = dm.settings();
        s.gestIva = true;
        c.change(s);
        const QString told = dm.saveSettings(s);
        EXPECT_TRUE(told.contains(QString::fromUtf8(c.told))) << told.toStdString();
        EXPECT_EQ(readAll(home.paths().settingsFile()), hand);
        EXPECT_FALSE(dm.settings().gestIva);
        EXPECT_FALSE(dm.GestioneIva());
    }
}
