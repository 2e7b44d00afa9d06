#include "WindowFixture.h"
#include "core/store/ArchiveSettings.h"
#include "ui/shell/TFSetPassword.h"
#include "core/store/Cipher.h"

using namespace clb;
using namespace clb::test;

namespace {

struct Case {
    const char* what;
    QString before;                       // password already set ("" for none)
    QString oldTyped, newTyped, confirmTyped;
    QList<ui::kit::PromptAnswer> answers;
    QString message;                      // last message shown ("" for none)
    QString after;                        // the password that opens the archive afterwards ("" for none)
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
        ShellFixture f;
        f.dm->ConnectionDB(f.home.newArchive(QStringLiteral("Casa")));
        clb::store::ArchiveSettings row(f.dm->ConnessioneDB());
        if (!c.before.isEmpty())
            row.setPassword(c.before);
        f.prompt.answers = c.answers;
        ui::shell::TFSetPassword dlg(f.ctx);
        EXPECT_EQ(dlg.windowTitle(), QStringLiteral("Password archivio"));
        dlg.show();
        type(&dlg, "EVecchiaPassword", c.oldTyped);
        type(&dlg, "ENuovaPassword", c.newTyped);
        type(&dlg, "EConfermaNuova", c.confirmTyped);
        click(&dlg, "BConferma");
        EXPECT_EQ(f.prompt.lastText(), c.message);
        EXPECT_EQ(!dlg.isVisible(), c.closed);
        EXPECT_EQ(row.hasPassword(), !c.after.isEmpty());
        if (!c.after.isEmpty()) {
            EXPECT_TRUE(row.checkPassword(c.after, f.dm->settings().cipherKey));
            EXPECT_TRUE(clb::store::cipher::isHash(row.storedPassword()));
        }
    }
}

TEST(SetPassword, OlderFormIsReplacedByTheHash)
{
    ShellFixture f;
    f.dm->ConnectionDB(f.home.newArchive(QStringLiteral("Casa")));
    clb::store::ArchiveSettings row(f.dm->ConnessioneDB());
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
    EXPECT_FALSE(stored.contains(QStringLiteral("nuova")));
    EXPECT_TRUE(row.checkPassword(QStringLiteral("nuova"), f.dm->settings().cipherKey));
    EXPECT_FALSE(row.checkPassword(QStringLiteral("vecchia"), f.dm->settings().cipherKey));
}
