/*
 * Drives the archive password dialogs through their widgets by object name and reads the outcome
 * back through ArchiveSettings on the open archive. A table of cases gives a starting password,
 * the three typed fields and the scripted prompt answers. Each case clicks confirm, then compares
 * the last message, whether the dialog closed, and which password now opens the archive. A second
 * test plants an older encrypted value with SQL and checks that a change replaces it with a
 * pbkdf2-sha256 hash. The last test checks the entry prompt's wait schedule, and that the
 * wrong-try counter the caller holds carries over into a new window.
 */
#include <QLabel>
#include <QPushButton>
#include "WindowFixture.h"
#include "ui/shell/TFPassword.h"
#include "core/store/ArchiveSettings.h"
#include "ui/shell/TFSetPassword.h"
#include "core/store/Cipher.h"

using namespace clb;
using namespace clb::test;

namespace {

// One scenario for the set-password dialog: the state before, what is typed, the answers the fake
// prompt gives, and the expected state after.
struct Case {
    const char* what;
    QString before;                       // password already set ("" for none)
    QString oldTyped, newTyped, confirmTyped;
    // Answers given in order to each question the dialog asks; empty when no question is expected.
    QList<ui::kit::PromptAnswer> answers;
    QString message;                      // last message shown ("" for none)
    QString after;                        // the password that opens the archive afterwards ("" for none)
    // Whether the dialog is expected to have closed itself after the confirm click.
    bool closed;
};

} // namespace

TEST(SetPassword, SetChangeRemoveAndRefuse)
{
    const QString ok = QStringLiteral("La nuova password è stata impostata correttamente!");
    const QString wrongOld = QStringLiteral("La vecchia password non corrisponde. Ricontrollare!");
    const QString mismatch = QStringLiteral("La nuova password e conferma password non coincidono! Ricontrollare.");
    const QString removeQ = QStringLiteral("Nessuna nuova password inserita, si desidera rimuovere la password dell'archivio?");
    using A = ui::kit::PromptAnswer;
    // Blank new fields mean removal, so the dialog asks first. With No, that question stays the
    // last text shown and the dialog stays open. Fields of spaces count as blank. With no password
    // set and nothing typed, no message appears and the dialog stays open.
    const Case cases[] = {
        {"set", "", "", "Ab c1", "Ab c1", {}, ok, "Ab c1", true},
        {"change", "uno", "uno", "due", "due", {}, ok, "due", true},
        {"wrong old", "uno", "UNO", "due", "due", {}, wrongOld, "uno", false},
        {"mismatch", "uno", "uno", "due", "Due", {}, mismatch, "uno", false},
        {"remove yes", "uno", "uno", "", "", {A::Yes}, ok, "", true},
        {"remove no", "uno", "uno", "", "", {A::No}, removeQ, "uno", false},
        {"blanks remove", "uno", "uno", "   ", "   ", {A::Yes}, ok, "", true},
        {"nothing to do", "", "", "", "", {}, "", "", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // A fresh fixture and archive for each case, so no password or prompt answer leaks from
        // one case into the next.
        ShellFixture f;
        f.dm->ConnectionDB(f.home.newArchive(QStringLiteral("Casa")));
        clb::store::ArchiveSettings row(f.dm->ConnessioneDB());
        if (!c.before.isEmpty())
            row.setPassword(c.before);
        // Set before the dialog exists, so any question asked during the confirm click takes these
        // answers.
        f.prompt.answers = c.answers;
        ui::shell::TFSetPassword dlg(f.ctx);
        EXPECT_EQ(dlg.windowTitle(), QStringLiteral("Password archivio"));
        dlg.show();
        type(&dlg, "EVecchiaPassword", c.oldTyped);
        type(&dlg, "ENuovaPassword", c.newTyped);
        type(&dlg, "EConfermaNuova", c.confirmTyped);
        click(&dlg, "BConferma");
        EXPECT_EQ(f.prompt.lastText(), c.message);
        // Only success is expected to be shown under the information caption.
        if (c.message == ok) {
            EXPECT_EQ(f.prompt.asked.last().caption, QStringLiteral("Informazione"));
        }
        EXPECT_EQ(!dlg.isVisible(), c.closed);
        // When the case ends with no password, the row must report none, not an empty one.
        EXPECT_EQ(row.hasPassword(), !c.after.isEmpty());
        if (!c.after.isEmpty()) {
            EXPECT_TRUE(row.checkPassword(c.after, f.dm->settings().cipherKey));
            // The row keeps a hash, never the typed text.
            EXPECT_TRUE(clb::store::cipher::isHash(row.storedPassword()));
        }
    }
}

TEST(SetPassword, OlderFormIsReplacedByTheHash)
{
    ShellFixture f;
    f.dm->ConnectionDB(f.home.newArchive(QStringLiteral("Casa")));
    clb::store::ArchiveSettings row(f.dm->ConnessioneDB());
    // Writes the older encrypted form straight into settings row 1, bypassing setPassword, so the
    // dialog meets a value stored the old way.
    f.dm->ConnessioneDB().exec(QStringLiteral("UPDATE impostazioni SET \"password\" = ? WHERE ID = 1"),
                               {clb::store::cipher::encryptStr(QStringLiteral("vecchia"), f.dm->settings().cipherKey)});
    ui::shell::TFSetPassword dlg(f.ctx);
    dlg.show();
    type(&dlg, "EVecchiaPassword", QStringLiteral("vecchia"));
    type(&dlg, "ENuovaPassword", QStringLiteral("nuova"));
    type(&dlg, "EConfermaNuova", QStringLiteral("nuova"));
    click(&dlg, "BConferma");
    const QString stored = row.storedPassword();
    EXPECT_TRUE(stored.startsWith(QStringLiteral("pbkdf2-sha256$"))) << stored.toStdString();
    // Guards against the new password being kept readable inside the stored string.
    EXPECT_FALSE(stored.contains(QStringLiteral("nuova")));
    EXPECT_TRUE(row.checkPassword(QStringLiteral("nuova"), f.dm->settings().cipherKey));
    // After the change the old password must no longer open the archive, whatever form it was
    // stored in.
    EXPECT_FALSE(row.checkPassword(QStringLiteral("vecchia"), f.dm->settings().cipherKey));
}

TEST(PasswordPrompt, WrongTriesWaitLongerAndTheCountOutlivesTheWindow)
{
    // no wait for a first slip, then doubling up to a ceiling
    const std::pair<int, int> waits[] = {{0, 0}, {1, 0}, {2, 1}, {3, 2}, {4, 4}, {5, 8}, {6, 16}, {7, 30}, {40, 30}};
    // Worked reading of the table: waitAfter(3) is 2 seconds and waitAfter(6) is 16. From 7 tries
    // on the wait stays at 30, as the 40-try entry checks.
    for (const auto& [tries, seconds] : waits)
        EXPECT_EQ(ui::shell::TFPassword::waitAfter(tries), seconds) << tries;

    ShellFixture f;
    f.dm->ConnectionDB(f.home.newArchive(QStringLiteral("Casa")));
    clb::store::ArchiveSettings(f.dm->ConnessioneDB()).setPassword(QStringLiteral("giusta"));
    int wrong = 0;
    {
        // The dialog is given the caller's counter and updates it, which is why the count can
        // outlive this window.
        ui::shell::TFPassword dlg(f.ctx, wrong);
        dlg.show();
        auto* confirm = child<QPushButton>(&dlg, "BConferma");
        auto* message = child<QLabel>(&dlg, "LMessaggio");
        EXPECT_EQ(message->text(), QString());
        // Two wrong tries give waitAfter(2) = 1 second, so confirm must be disabled right after.
        for (int i = 0; i < 2; ++i) {
            type(&dlg, "EPassword", QStringLiteral("no"));
            click(&dlg, "BConferma");
        }
        EXPECT_FALSE(confirm->isEnabled());
        // a click or Enter while it waits takes nothing
        type(&dlg, "EPassword", QStringLiteral("giusta"));
        // Enter on the field is checked as well as the button, since both are ways to submit.
        QTest::keyClick(child<QLineEdit>(&dlg, "EPassword"), Qt::Key_Return);
        EXPECT_TRUE(dlg.isVisible());
        EXPECT_EQ(wrong, 2);
        // the wait ends by itself and the typed password is then taken
        EXPECT_TRUE(waitFor([&] { return confirm->isEnabled(); }, 10000));
        EXPECT_EQ(message->text(), QStringLiteral("Password errata. Riprovare."));
        type(&dlg, "EPassword", QStringLiteral("no"));
        click(&dlg, "BConferma");
        EXPECT_EQ(wrong, 3);
        // The third wrong try gives waitAfter(3) = 2 seconds, the figure the message must show.
        EXPECT_EQ(message->text(), QStringLiteral("Password errata. Si potrà riprovare tra 2 secondi."));
    }
    // a new window goes on counting; the right password clears the count
    ui::shell::TFPassword again(f.ctx, wrong);
    again.show();
    type(&again, "EPassword", QStringLiteral("giusta"));
    click(&again, "BConferma");
    EXPECT_EQ(again.result(), ui::shell::TFPassword::kAccepted);
    EXPECT_EQ(wrong, 0);
}
