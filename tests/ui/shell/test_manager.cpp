/*
 * Tests drive the archive manager dialog end to end: creating, renaming, duplicating, backing up,
 * restoring, deleting and opening archives in a temporary home whose clock the fixture fixes.
 * Modal dialogs are scripted by registering an onModal handler for the dialog's object name before
 * the click or call that opens it. Messages and questions go to the fixture's prompt recorder,
 * which also returns the scripted answers and file choices. The manager and the fixture share one
 * ShellState and one data module (dm), so tests check the dm's open archive and the state flags
 * after each action.
 */
#include <QDir>
#include <QFile>
#include <QKeyEvent>
#include <QLabel>
#include <QListWidget>
#include <QMenu>
#include <QPushButton>
#include "WindowFixture.h"
#include "core/store/ArchiveSettings.h"
#include "ui/shell/TFGestioneArchivi.h"
#include "ui/shell/TFMain.h"
#include "core/store/Cipher.h"
#include "core/store/Upgrade.h"

using namespace clb;
using namespace clb::test;
using clb::ui::shell::TFGestioneArchivi;

namespace {

// Fixes the shell clock so that the dated backup names asserted below are always the same;
// settings, when given, is INI text such as "[Setting]\ngest_allegati=1\n" that overrides the
// defaults.
struct ManagerFixture : ShellFixture {
    explicit ManagerFixture(const QByteArray& settings = QByteArray())
        : ShellFixture(QDateTime(QDate(2026, 12, 25), QTime(9, 0)), settings) {}
    // Full path of an archive file in the archive folder, e.g. "Casa" gives
    // "<archiveDir>/Casa.clb".
    QString archive(const QString& name) const { return home.archiveDir() + QLatin1Char('/') + name + QStringLiteral(".clb"); }
    // Returns the list widget's texts in display order, so comparisons also check the order, e.g.
    // {"Copia", "Studio"}.
    QStringList listed(clb::ui::shell::TFGestioneArchivi& m) const
    {
        QStringList out;
        for (int i = 0; i < m.list()->count(); ++i)
            out << m.list()->item(i)->text();
        return out;
    }
    // Needs exactly one exact match; a failed ASSERT here returns only from this helper, and the
    // test goes on with the previous selection.
    void select(clb::ui::shell::TFGestioneArchivi& m, const QString& name) const
    {
        const auto items = m.list()->findItems(name, Qt::MatchExactly);
        ASSERT_EQ(items.size(), 1);
        m.list()->setCurrentItem(items.first());
    }
    // Sets a password through the data module and closes the archive again, so the manager later
    // finds it protected and nothing open.
    void protect(const QString& name, const QString& password)
    {
        dm->ConnectionDB(archive(name));
        dm->Impostazioni().setPassword(password);
        dm->closeArchive();
    }
    // Handed to the manager by reference; tests read firstOpening and StartDb here after the
    // manager has acted.
    ui::shell::ShellState state;
};

// Types `name` into the name dialog and confirms; the dialog is then closed
// with Annulla if it stayed open. Returns the dialog's caption and heading.
void nameDialog(const QString& name, QStringList* seen = nullptr)
{
    // The handler must be registered before the button is clicked, because the dialog runs modally
    // inside that click; seen gets the caption, heading and starting name field text.
    onModal(QStringLiteral("FEditArchivio"), [name, seen](QWidget* d) {
        if (seen)
            *seen << d->windowTitle() << child<QLabel>(d, "LTitolo")->text() << child<QLineEdit>(d, "EArchivio")->text();
        type(d, "EArchivio", name);
        click(d, "BConferma");
        // A dialog still visible after Conferma means the name was refused; "(aperto)" records
        // that, and Annulla closes it so the click can return.
        if (d->isVisible()) {
            if (seen)
                *seen << QStringLiteral("(aperto)");
            click(d, "BAnnulla");
        }
    });
}

} // namespace

TEST(ArchiveManager, NewArchiveAndAnExistingName)
{
    ManagerFixture f;
    clb::ui::shell::TFGestioneArchivi m(f.ctx, f.state);
    // An archive folder with no .clb files lists nothing.
    EXPECT_TRUE(f.listed(m).isEmpty());
    QStringList seen;
    nameDialog(QStringLiteral("Casa"), &seen);
    click(&m, "BNuovo");
    // The third entry is the name field's starting text, empty for a new archive.
    EXPECT_EQ(seen, (QStringList{QStringLiteral("Nuovo Archivio"), QStringLiteral("Nome Archivio "), QString()}));
    EXPECT_TRUE(QFile::exists(f.archive(QStringLiteral("Casa"))));
    EXPECT_EQ(f.listed(m), QStringList{QStringLiteral("Casa")});
    // A successful creation asks and tells nothing.
    EXPECT_TRUE(f.prompt.asked.isEmpty());
    // byte for byte the template, still at its own version until first opened
    QFile written(f.archive(QStringLiteral("Casa")));
    ASSERT_TRUE(written.open(QIODevice::ReadOnly));
    // The new file equals templateBytes exactly, so creating an archive does not open or upgrade
    // it.
    EXPECT_EQ(written.readAll(), clb::store::TDM::templateBytes());

    seen.clear();
    // Asking again for "Casa" finds the file and keeps the dialog open after the warning.
    nameDialog(QStringLiteral("Casa"), &seen);
    click(&m, "BNuovo");
    EXPECT_EQ(f.prompt.lastText(), QStringLiteral("Archivio già esistente!"));
    EXPECT_TRUE(seen.contains(QStringLiteral("(aperto)")));
}

TEST(ArchiveManager, NameDialogRefusesBadNames)
{
    ManagerFixture f;
    clb::ui::shell::TFGestioneArchivi m(f.ctx, f.state);
    // Blank, "..", and "." all get a message; only the start of each message is checked.
    const struct { QString typed; QString message; } cases[] = {
        {QStringLiteral("   "), QStringLiteral("Inserire il nome dell'archivio!")},
        {QStringLiteral(".."), QStringLiteral("Il nome dell'archivio non è valido")},
        {QStringLiteral("."), QStringLiteral("Il nome dell'archivio non è valido")},
    };
    for (const auto& c : cases) {
        // Cleared per case so that asked holds only this case's message.
        f.prompt.clear();
        QStringList seen;
        nameDialog(c.typed, &seen);
        click(&m, "BNuovo");
        ASSERT_EQ(f.prompt.asked.size(), 1) << c.typed.toStdString();
        EXPECT_TRUE(f.prompt.lastText().startsWith(c.message)) << f.prompt.lastText().toStdString();
        EXPECT_TRUE(seen.contains(QStringLiteral("(aperto)")));
    }
    // No refused name left any file behind.
    EXPECT_TRUE(QDir(f.home.archiveDir()).entryList(QDir::Files).isEmpty());

    // separators and wildcards are dropped as they are typed
    nameDialog(QStringLiteral("../Ca*sa"));
    click(&m, "BNuovo");
    // Typing "../Ca*sa" keeps "..Casa": the slash and asterisk are dropped, and the file lands in
    // the archive folder, not one level up.
    EXPECT_TRUE(QFile::exists(f.archive(QStringLiteral("..Casa"))));
    EXPECT_FALSE(QFile::exists(f.home.path() + QStringLiteral("/Casa.clb")));
}

TEST(ArchiveManager, RenameMovesTheAttachmentsFolder)
{
    ManagerFixture f;
    f.home.newArchive(QStringLiteral("Casa"));
    // An attachments folder named after the archive, with a nested subfolder, which rename must
    // carry along.
    QDir(f.home.archiveDir()).mkpath(QStringLiteral("Casa/cb/7"));
    clb::ui::shell::TFGestioneArchivi m(f.ctx, f.state);

    // Rename with no selection only warns.
    click(&m, "BModifica");   // nothing selected
    EXPECT_EQ(f.prompt.lastText(), QStringLiteral("Selezionare un'archivio."));

    f.select(m, QStringLiteral("Casa"));
    QStringList seen;
    nameDialog(QStringLiteral("Studio"), &seen);
    click(&m, "BModifica");
    // the name field starts with the current name
    EXPECT_EQ(seen.mid(0, 3), (QStringList{QStringLiteral("Rinomina Archivio"), QStringLiteral("Rinomina Archivio: Casa.clb"),
                                           QStringLiteral("Casa")}));
    EXPECT_EQ(f.prompt.lastText(), QStringLiteral("Archivio modificato con successo."));
    EXPECT_FALSE(QFile::exists(f.archive(QStringLiteral("Casa"))));
    EXPECT_TRUE(QFile::exists(f.archive(QStringLiteral("Studio"))));
    // The whole attachments tree now sits under the new name, and the old folder is gone.
    EXPECT_TRUE(QDir(f.home.archiveDir() + QStringLiteral("/Studio/cb/7")).exists());
    EXPECT_FALSE(QDir(f.home.archiveDir() + QStringLiteral("/Casa")).exists());
    EXPECT_EQ(f.listed(m), QStringList{QStringLiteral("Studio")});

    f.select(m, QStringLiteral("Studio"));
    seen.clear();
    nameDialog(QStringLiteral("Copia"), &seen);
    // Duplicate uses the same name dialog; its heading names the source file.
    click(&m, "BDuplica");
    EXPECT_EQ(seen.at(1), QStringLiteral("Duplica Archivio: Studio.clb"));
    EXPECT_EQ(f.prompt.lastText(), QStringLiteral("Archivio duplicato con successo."));
    EXPECT_EQ(f.listed(m), (QStringList{QStringLiteral("Copia"), QStringLiteral("Studio")}));
}

TEST(ArchiveManager, BackupRestoreAndDelete)
{
    ManagerFixture f;
    f.home.newArchive(QStringLiteral("Casa"));
    clb::ui::shell::TFGestioneArchivi m(f.ctx, f.state);
    f.select(m, QStringLiteral("Casa"));

    // The chosen file has no extension; the backup file found below has ".clb" added.
    const QString target = f.home.path() + QStringLiteral("/Backup/Casa_25-12-2026");   // the dialog adds .clb
    f.prompt.files = {target};
    click(&m, "BBackup");
    ASSERT_EQ(f.prompt.filesAsked.size(), 1);
    EXPECT_EQ(f.prompt.filesAsked[0].caption, QStringLiteral("Selezionare la cartella dove salvare il backup"));
    // The proposed name is the archive name plus the fixed date, in a Backup folder under home.
    EXPECT_EQ(f.prompt.filesAsked[0].proposed, f.home.path() + QStringLiteral("/Backup/Casa_25-12-2026"));
    EXPECT_EQ(f.prompt.filesAsked[0].filter, QStringLiteral("Contalibro (*.clb)"));
    EXPECT_EQ(f.prompt.lastText(), QStringLiteral("Backup eseguito."));
    EXPECT_EQ(f.prompt.asked.last().caption, QStringLiteral("Informazione"));   // a success is no warning
    const QString backup = target + QStringLiteral(".clb");
    ASSERT_TRUE(QFile::exists(backup));

    // restoring a backup gives an archive of its dated name
    f.prompt.files = {backup};
    // Restoring names the new archive after the backup file's base name, so it sits beside Casa.
    click(&m, "BRecupera");
    EXPECT_EQ(f.prompt.lastText(), QStringLiteral("Ripristino eseguito correttamente!"));
    EXPECT_EQ(f.listed(m), (QStringList{QStringLiteral("Casa"), QStringLiteral("Casa_25-12-2026")}));

    // over an existing archive only after Yes
    {
        // Scoped so the connection closes before the restore writes over this file.
        clb::store::Database db;
        db.open(f.archive(QStringLiteral("Casa")));
        db.exec(QStringLiteral("UPDATE azienda SET denominazione = 'dopo il backup'"));
    }
    // A copy of the backup named Casa.clb makes the next restore collide with the existing Casa
    // archive.
    QFile::copy(backup, f.home.path() + QStringLiteral("/Casa.clb"));
    // No first, then Yes: after No the edit made after the backup survives; after Yes the backup's
    // empty denominazione is back.
    for (ui::kit::PromptAnswer answer : {ui::kit::PromptAnswer::No, ui::kit::PromptAnswer::Yes}) {
        f.prompt.clear();
        f.prompt.files = {f.home.path() + QStringLiteral("/Casa.clb")};
        f.prompt.answers = {answer};
        click(&m, "BRecupera");
        EXPECT_EQ(f.prompt.asked.first().text, QStringLiteral("Attenzione sovrascrivere l'archivio Casa.clb ?"));
        clb::store::Database db;
        db.open(f.archive(QStringLiteral("Casa")));
        EXPECT_EQ(db.scalar(QStringLiteral("SELECT denominazione FROM azienda")).toString(),
                  answer == ui::kit::PromptAnswer::Yes ? QString() : QStringLiteral("dopo il backup"));
    }
    EXPECT_EQ(f.prompt.lastText(), QStringLiteral("Ripristino eseguito correttamente!"));

    f.prompt.clear();
    f.select(m, QStringLiteral("Casa"));
    f.prompt.answers = {ui::kit::PromptAnswer::Yes};
    // Delete with Yes scripted to the confirmation.
    click(&m, "BElimina");
    EXPECT_EQ(f.prompt.asked.first().text, QStringLiteral("Sicuro di eliminare definitivamente l'archivio: Casa.clb?"));
    EXPECT_EQ(f.prompt.asked.first().icon, ui::kit::PromptIcon::Warning);
    // Deletion asks with No as the default button.
    EXPECT_EQ(f.prompt.asked.first().buttons, ui::kit::PromptButtons::YesNoDefaultNo);
    EXPECT_EQ(f.prompt.lastText(), QStringLiteral("Archivio eliminato."));
    EXPECT_EQ(f.prompt.asked.last().caption, QStringLiteral("Informazione"));
    EXPECT_FALSE(QFile::exists(f.archive(QStringLiteral("Casa"))));
}

TEST(ArchiveManager, PasswordPromptAtOpening)
{
    ManagerFixture f;
    f.home.newArchive(QStringLiteral("Casa"));
    f.home.newArchive(QStringLiteral("Libero"));
    f.protect(QStringLiteral("Casa"), QStringLiteral("Segreto 1"));
    clb::ui::shell::TFGestioneArchivi m(f.ctx, f.state);
    m.show();

    // wrong, then other letter case: the field is emptied and the window says
    // so; from the second wrong try "Conferma" waits before the next; then Annulla
    QStringList afterWrong;
    // Two wrong tries in one opening of the password dialog; the second differs from the right
    // password only by letter case, so case matters.
    onModal(QStringLiteral("FPassword"), [&afterWrong](QWidget* p) {
        for (const QString& wrong : {QStringLiteral("sbagliata"), QStringLiteral("segreto 1")}) {
            type(p, "EPassword", wrong);
            click(p, "BConferma");
            // Four values per try: field text, visibility, message label, and whether Conferma is
            // enabled.
            afterWrong << child<QLineEdit>(p, "EPassword")->text() << (p->isVisible() ? "aperto" : "chiuso")
                       << child<QLabel>(p, "LMessaggio")->text()
                       << (child<QPushButton>(p, "BConferma")->isEnabled() ? QStringLiteral("attivo") : QStringLiteral("spento"));
        }
        click(p, "BAnnulla");
    });
    f.select(m, QStringLiteral("Casa"));
    m.openArchive();
    const QString open = QStringLiteral("aperto");
    // First try: field emptied, dialog open, plain retry message, Conferma enabled; second try:
    // same, but the message gives a one second wait and Conferma is disabled.
    EXPECT_EQ(afterWrong, (QStringList{QString(), open, QStringLiteral("Password errata. Riprovare."),
                                       QStringLiteral("attivo"), QString(), open,
                                       QStringLiteral("Password errata. Si potrà riprovare tra 1 secondo."),
                                       QStringLiteral("spento")}));
    // Wrong passwords are told inside the dialog, not through the prompt recorder.
    EXPECT_TRUE(f.prompt.asked.isEmpty());
    EXPECT_TRUE(m.isVisible());
    EXPECT_FALSE(f.dm->isOpen());          // nothing of it stays reachable
    // Cancelling keeps firstOpening set, so the manager still counts as at its first opening.
    EXPECT_TRUE(f.state.firstOpening);

    // the right one opens it, Enter confirming
    onModal(QStringLiteral("FPassword"), [](QWidget* p) {
        type(p, "EPassword", QStringLiteral("Segreto 1"));
        // Return in the password field confirms it like Conferma.
        QTest::keyClick(child<QLineEdit>(p, "EPassword"), Qt::Key_Return);
    });
    f.select(m, QStringLiteral("Casa"));
    // Return on the list opens the selected archive.
    QTest::keyClick(m.list(), Qt::Key_Return);
    EXPECT_FALSE(m.isVisible());
    // A successful opening accepts and hides the manager.
    EXPECT_EQ(m.result(), int(QDialog::Accepted));
    EXPECT_TRUE(f.dm->isOpen());
    EXPECT_EQ(f.dm->DbFileName(), QStringLiteral("Casa.clb"));
    // After a real opening firstOpening is cleared and StartDb is set.
    EXPECT_FALSE(f.state.firstOpening);
    EXPECT_TRUE(f.state.StartDb);
}

TEST(ArchiveManager, OlderEncipheredPasswordIsStillAccepted)
{
    ManagerFixture f;
    f.home.newArchive(QStringLiteral("Vecchio"));
    f.dm->ConnectionDB(f.archive(QStringLiteral("Vecchio")));
    // Stores the password enciphered with the settings' cipher key, in place of what setPassword
    // writes; opening with the plain password must still work.
    f.dm->ConnessioneDB().exec(QStringLiteral("UPDATE impostazioni SET \"password\" = ? WHERE ID = 1"),
                               {clb::store::cipher::encryptStr(QStringLiteral("pippo"), f.dm->settings().cipherKey)});
    f.dm->closeArchive();
    clb::ui::shell::TFGestioneArchivi m(f.ctx, f.state);
    m.show();
    onModal(QStringLiteral("FPassword"), [](QWidget* p) {
        type(p, "EPassword", QStringLiteral("pippo"));
        click(p, "BConferma");
    });
    f.select(m, QStringLiteral("Vecchio"));
    // The context menu's open action takes the same path as openArchive.
    m.contextMenu()->findChild<QAction*>(QStringLiteral("AApri"))->trigger();
    EXPECT_TRUE(f.dm->isOpen());
    EXPECT_FALSE(m.isVisible());
}

TEST(ArchiveManager, ErrorsNameTheFileAndTheManagerStaysUsable)
{
    ManagerFixture f;
    // 4096 bytes of 'x' are not a database, so opening must fail.
    QFile broken(f.archive(QStringLiteral("Rotto")));
    ASSERT_TRUE(broken.open(QIODevice::WriteOnly));
    broken.write(QByteArray(4096, 'x'));
    broken.close();
    f.home.newArchive(QStringLiteral("Buono"));
    clb::ui::shell::TFGestioneArchivi m(f.ctx, f.state);
    m.show();
    f.select(m, QStringLiteral("Rotto"));
    m.openArchive();
    // Exactly one critical message, captioned with the program name and naming the file.
    ASSERT_EQ(f.prompt.asked.size(), 1);
    EXPECT_EQ(f.prompt.asked[0].caption, QStringLiteral("Contalibro"));
    EXPECT_EQ(f.prompt.asked[0].icon, ui::kit::PromptIcon::Critical);
    EXPECT_TRUE(f.prompt.asked[0].text.contains(QStringLiteral("Rotto.clb"))) << f.prompt.asked[0].text.toStdString();
    EXPECT_TRUE(m.isVisible());
    EXPECT_FALSE(f.dm->isOpen());
    // The broken file stays listed next to the good one.
    EXPECT_EQ(f.listed(m), (QStringList{QStringLiteral("Buono"), QStringLiteral("Rotto")}));

    // choosing another archive then works
    f.select(m, QStringLiteral("Buono"));
    m.openArchive();
    EXPECT_TRUE(f.dm->isOpen());
    EXPECT_FALSE(m.isVisible());
}

TEST(ArchiveManager, MissingArchiveFolderIsToldByName)
{
    // The settings point the archive folder at a relative path written with a backslash; the
    // message must show it with a forward slash.
    ManagerFixture f("[Database]\nPath=Altrove\\Archivi\n");
    clb::ui::shell::TFGestioneArchivi m(f.ctx, f.state);
    EXPECT_TRUE(f.listed(m).isEmpty());
    QStringList seen;
    nameDialog(QStringLiteral("Casa"), &seen);
    click(&m, "BNuovo");
    ASSERT_EQ(f.prompt.asked.size(), 1);
    EXPECT_EQ(f.prompt.asked[0].caption, QStringLiteral("Contalibro"));
    EXPECT_TRUE(f.prompt.asked[0].text.contains(QStringLiteral("Altrove/Archivi"))) << f.prompt.asked[0].text.toStdString();
    EXPECT_TRUE(seen.contains(QStringLiteral("(aperto)")));
    // The refused creation did not make the missing folder.
    EXPECT_FALSE(QDir(f.home.path() + QStringLiteral("/Altrove")).exists());   // never created
}

TEST(ArchiveManager, ClosingAtFirstOpeningClearsTheChoice)
{
    ManagerFixture f;
    f.home.newArchive(QStringLiteral("Casa"));
    f.protect(QStringLiteral("Casa"), QStringLiteral("x"));
    clb::ui::shell::TFGestioneArchivi m(f.ctx, f.state);
    m.show();
    // Annulla at once, so the archive is chosen but never opened.
    onModal(QStringLiteral("FPassword"), [](QWidget* p) { click(p, "BAnnulla"); });
    f.select(m, QStringLiteral("Casa"));
    m.openArchive();
    // StartDb is already set by the choice, before any successful opening.
    EXPECT_TRUE(f.state.StartDb);   // chosen, not yet opened
    // Escape does not close the manager.
    QTest::keyClick(&m, Qt::Key_Escape);   // only the close button closes it
    EXPECT_TRUE(m.isVisible());
    m.close();
    // Closing clears the choice and rejects the dialog.
    EXPECT_FALSE(f.state.StartDb);
    EXPECT_EQ(m.result(), int(QDialog::Rejected));
}

namespace {

// An unreadable or missing file gives an empty array, so a missing attachment compares unequal to
// its expected text.
QByteArray bytesOf(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// Creates the parent folders first, so a deep attachment path can be written.
void putFile(const QString& path, const QByteArray& bytes)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(bytes);
}

// Reads versione_db from the database table without going through the data module.
QString versionOf(const QString& path)
{
    clb::store::Database raw;
    raw.openRaw(path, false);
    return raw.scalar(QStringLiteral("SELECT versione_db FROM \"database\"")).toString();
}

} // namespace

// The attachments travel with the archive: backup, delete, restore, duplicate.
TEST(ArchiveManager, BackupAndRestoreCarryTheAttachments)
{
    // With gest_allegati=1 the delete question also mentions the attachments.
    ManagerFixture f("[Setting]\ngest_allegati=1\n");
    f.home.newArchive(QStringLiteral("Casa"));
    const QString receipt = f.home.archiveDir() + QStringLiteral("/Casa/cb/3/ricevuta.pdf");
    putFile(receipt, "scontrino");
    clb::ui::shell::TFGestioneArchivi m(f.ctx, f.state);
    f.select(m, QStringLiteral("Casa"));
    f.prompt.files = {f.home.path() + QStringLiteral("/Backup/Casa_25-12-2026.clb")};
    click(&m, "BBackup");
    EXPECT_EQ(f.prompt.lastText(), QStringLiteral("Backup eseguito."));

    f.prompt.clear();
    f.select(m, QStringLiteral("Casa"));
    f.prompt.answers = {ui::kit::PromptAnswer::Yes};
    click(&m, "BElimina");
    EXPECT_EQ(f.prompt.asked.first().text, QStringLiteral("Sicuro di eliminare definitivamente l'archivio: Casa.clb?\n"
                                                          "Saranno eliminati anche i suoi allegati."));
    // Deleting removed the archive's attachments folder as well.
    EXPECT_FALSE(QFileInfo::exists(f.home.archiveDir() + QStringLiteral("/Casa")));

    f.prompt.clear();
    f.prompt.files = {f.home.path() + QStringLiteral("/Backup/Casa_25-12-2026.clb")};
    click(&m, "BRecupera");
    EXPECT_EQ(f.prompt.lastText(), QStringLiteral("Ripristino eseguito correttamente!"));
    // The restored archive gets the attachments under its own dated name.
    EXPECT_EQ(bytesOf(f.home.archiveDir() + QStringLiteral("/Casa_25-12-2026/cb/3/ricevuta.pdf")), "scontrino");

    f.select(m, QStringLiteral("Casa_25-12-2026"));
    nameDialog(QStringLiteral("Copia"));
    click(&m, "BDuplica");
    // Duplicating copies the attachments to the copy's folder.
    EXPECT_EQ(bytesOf(f.home.archiveDir() + QStringLiteral("/Copia/cb/3/ricevuta.pdf")), "scontrino");

    // the opened copy finds its receipt where the movement looks for it
    f.select(m, QStringLiteral("Copia"));
    m.openArchive();
    ASSERT_TRUE(f.dm->isOpen());
    // The opened copy's DBSourceAllegati is the folder the receipt was copied into.
    EXPECT_EQ(bytesOf(f.dm->DBSourceAllegati() + QStringLiteral("/3/ricevuta.pdf")), "scontrino");
}

// A plain backup made before the attachments travelled leaves the archive's
// own attachments in place; a backup name that cannot be an archive is refused.
TEST(ArchiveManager, OlderPlainBackupsAndBadNames)
{
    ManagerFixture f;
    f.home.newArchive(QStringLiteral("Casa"));
    putFile(f.home.archiveDir() + QStringLiteral("/Casa/cb/1/a.txt"), "resta");
    const QString plain = f.home.path() + QStringLiteral("/vecchi/Casa.clb");
    QDir().mkpath(f.home.path() + QStringLiteral("/vecchi"));
    // A bare template with no attachments inside, standing for a backup made before attachments
    // travelled.
    clb::store::TDM::writeTemplate(plain);
    clb::ui::shell::TFGestioneArchivi m(f.ctx, f.state);
    f.prompt.files = {plain};
    // Yes to overwriting the existing Casa.
    f.prompt.answers = {ui::kit::PromptAnswer::Yes};
    click(&m, "BRecupera");
    EXPECT_EQ(f.prompt.lastText(), QStringLiteral("Ripristino eseguito correttamente!"));
    // The plain restore left Casa's own attachment untouched.
    EXPECT_EQ(bytesOf(f.home.archiveDir() + QStringLiteral("/Casa/cb/1/a.txt")), "resta");

    // A name with a colon, and one whose part before ".clb" is "..", are both refused.
    for (const QString& bad : {QStringLiteral("a:b.clb"), QStringLiteral("...clb")}) {
        f.prompt.clear();
        const QString source = f.home.path() + QStringLiteral("/vecchi/") + bad;
        clb::store::TDM::writeTemplate(source);
        f.prompt.files = {source};
        click(&m, "BRecupera");
        ASSERT_EQ(f.prompt.asked.size(), 1) << bad.toStdString();
        EXPECT_TRUE(f.prompt.lastText().startsWith(QStringLiteral("Impossibile ripristinare l'archivio!\nIl nome del file non è valido")))
            << f.prompt.lastText().toStdString();
        // Nothing of the refused name appears in the archive folder.
        EXPECT_FALSE(QFileInfo::exists(f.home.archiveDir() + QLatin1Char('/') + bad));
    }
    EXPECT_EQ(f.listed(m), QStringList{QStringLiteral("Casa")});
}

// An archive from a newer program is opened only after Yes (No is the
// default) and is never upgraded; a protected older archive is not written
// until its password is right.
TEST(ArchiveManager, QuestionsBeforeAnythingIsWritten)
{
    ManagerFixture f("[Setting]\ngest_allegati=1\n");
    const QString newer = f.home.newArchive(QStringLiteral("Futuro"));
    {
        clb::store::Database raw;
        raw.openRaw(newer, false);
        // A version above the program's, which triggers the question before opening.
        raw.exec(QStringLiteral("UPDATE \"database\" SET versione_db = '9.9.9'"));
    }
    const QString older = f.home.newArchive(QStringLiteral("Protetto"));
    f.protect(QStringLiteral("Protetto"), QStringLiteral("giusta"));
    {
        clb::store::Database raw;
        raw.openRaw(older, false);
        // An old version, so opening will upgrade it.
        raw.exec(QStringLiteral("UPDATE \"database\" SET versione_db = '1.0.6'"));
    }
    QDir(f.home.archiveDir() + QStringLiteral("/Protetto")).removeRecursively();   // made by protect()
    // Byte snapshots prove below that refusing or cancelling wrote nothing.
    const QByteArray newerBytes = bytesOf(newer), olderBytes = bytesOf(older);
    clb::ui::shell::TFGestioneArchivi m(f.ctx, f.state);
    m.show();

    const QString question = QStringLiteral("L'archivio Futuro.clb è stato creato con una versione più recente di "
                                            "Contalibro (9.9.9). Aprirlo comunque?");
    f.select(m, QStringLiteral("Futuro"));
    m.openArchive();   // the script answers No, as the default would
    ASSERT_EQ(f.prompt.asked.size(), 1);
    EXPECT_EQ(f.prompt.asked[0].text, question);
    // No is the default, so the question must offer Yes/No with No preselected.
    EXPECT_EQ(f.prompt.asked[0].buttons, ui::kit::PromptButtons::YesNoDefaultNo);
    EXPECT_FALSE(f.dm->isOpen());
    EXPECT_TRUE(m.isVisible());

    // wrong password, then Annulla: the older archive is left exactly as it was
    onModal(QStringLiteral("FPassword"), [](QWidget* p) {
        type(p, "EPassword", QStringLiteral("sbagliata"));
        click(p, "BConferma");
        // Conferma with the wrong password, then Annulla, in one opening of the dialog.
        click(p, "BAnnulla");
    });
    f.select(m, QStringLiteral("Protetto"));
    m.openArchive();
    EXPECT_FALSE(f.dm->isOpen());
    // The old archive is byte for byte as before: no upgrade ran before the password was right.
    EXPECT_EQ(bytesOf(older), olderBytes);
    EXPECT_FALSE(QFileInfo::exists(f.home.archiveDir() + QStringLiteral("/Protetto")));

    // the right one: only now is it upgraded
    onModal(QStringLiteral("FPassword"), [](QWidget* p) {
        type(p, "EPassword", QStringLiteral("giusta"));
        click(p, "BConferma");
    });
    f.select(m, QStringLiteral("Protetto"));
    m.openArchive();
    ASSERT_TRUE(f.dm->isOpen());
    f.dm->closeArchive();
    // After the right password the archive is upgraded to kLastDbVersion and its attachments
    // folder is made.
    EXPECT_EQ(versionOf(older), QString::fromLatin1(clb::store::kLastDbVersion));
    EXPECT_TRUE(QFileInfo(f.home.archiveDir() + QStringLiteral("/Protetto/cb")).isDir());

    // Yes opens the newer archive, still untouched by the upgrade
    clb::ui::shell::TFGestioneArchivi again(f.ctx, f.state);
    again.show();
    f.prompt.clear();
    f.prompt.answers = {ui::kit::PromptAnswer::Yes};
    f.select(again, QStringLiteral("Futuro"));
    again.openArchive();
    EXPECT_EQ(f.prompt.lastText(), question);
    ASSERT_TRUE(f.dm->isOpen());
    f.dm->closeArchive();
    // Opening and closing the newer archive left its bytes unchanged.
    EXPECT_EQ(bytesOf(newer), newerBytes);
}
