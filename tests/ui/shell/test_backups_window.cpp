/*
 * Window tests for archive backups. Small helpers read a file's bytes, count an archive's
 * movements through a read-only connection, and pick an archive by exact name in the manager's
 * list. BackupShell runs a real shell whose home page is a FakeHome logging into log and whose end
 * only sets ended. start queues a handler for the archive manager, then FormActivate shows it, so
 * the handler picks and opens the archive. Every handler given to onModal is registered before the
 * click or call that shows its dialog.
 */
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QTableWidget>
#include "FakePages.h"
#include "WindowFixture.h"
#include "core/store/Backups.h"
#include "ui/shell/SettingsPage.h"
#include "ui/shell/TFGestioneArchivi.h"
#include "ui/shell/TFMain.h"

using namespace clb;
using namespace clb::test;
namespace backups = clb::store::backups;

namespace {

QByteArray readAll(const QString& path)
{
    QFile f(path);
    // A missing file reads as "<missing>", so a comparison with expected content fails with a
    // readable value.
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<missing>");
}

int movementsIn(const QString& path)
{
    store::Database db;
    db.open(path, store::Database::Access::ReadOnly);
    return db.scalar(QStringLiteral("SELECT count(*) FROM contalibro")).toInt();
}

void selectArchive(ui::shell::TFGestioneArchivi* m, const QString& name)
{
    const auto items = m->list()->findItems(name, Qt::MatchExactly);
    // This ASSERT stops only this helper, not the calling test, which goes on with nothing
    // selected.
    ASSERT_EQ(items.size(), 1) << name.toStdString();
    m->list()->setCurrentItem(items.first());
}

struct BackupShell : ShellFixture {
    BackupShell() : main(ctx)
    {
        main.endApplication = [this] { ended = true; };
        // The home tab gets a FakeHome writing into log, in place of the real page.
        main.setPageFactory(ui::shell::TabHome, [this](ui::kit::AppContext& c, QWidget* p) { return new FakeHome(c, p, &log); });
    }
    void start(const QString& name)
    {
        onModal(QStringLiteral("FGestioneArchivi"), [name](QWidget* w) {
            auto* m = static_cast<ui::shell::TFGestioneArchivi*>(w);
            selectArchive(m, name);
            m->openArchive();
        });
        main.FormActivate();
    }
    PageLog log;
    bool ended = false;
    ui::shell::TFMain main;
};

} // namespace

// As a user: work in Casa, go back to the archive manager (closing Casa takes
// its backup), open "Ripristina" on Casa, restore the backup as a new archive
// under the name proposed; a name already taken is told and another asked for.
TEST(BackupsWindow, ClosingAfterAChangeBacksUpAndRipristinaRestoresAsANewArchive)
{
    BackupShell f;
    const QString casa = f.home.newArchive(QStringLiteral("Casa"));
    f.start(QStringLiteral("Casa"));
    ASSERT_TRUE(f.dm->isOpen());
    // The movement goes through the shell's open connection, so Casa has a change when it is
    // closed.
    f.dm->ConnessioneDB().exec(QStringLiteral("INSERT INTO contalibro (ID_conto, importo, operazione) VALUES (1, 12.5, 'spesa')"));

    QStringList shown;
    QString proposed;
    // Runs when manageArchives shows the manager; inside it, the FRipristina handler must be
    // queued before BRipristina is clicked.
    onModal(QStringLiteral("FGestioneArchivi"), [&](QWidget* w) {
        auto* m = static_cast<ui::shell::TFGestioneArchivi*>(w);
        selectArchive(m, QStringLiteral("Casa"));
        onModal(QStringLiteral("FRipristina"), [&](QWidget* d) {
            auto* grid = child<QTableWidget>(d, "GBackup");
            for (int r = 0; r < grid->rowCount(); ++r)
                for (int c = 0; c < grid->columnCount(); ++c)
                    shown << grid->item(r, c)->text();
            proposed = child<QLineEdit>(d, "EArchivio")->text();
            const QString shots = QString::fromUtf8(qgetenv("CLB_SHOT_DIR"));
            if (!shots.isEmpty()) {
                EXPECT_TRUE(d->grab().save(shots + QStringLiteral("/ripristina.png")));
            }
            // taken: told, the dialog stays for another name
            type(d, "EArchivio", QStringLiteral("Casa"));
            click(d, "BRipristina");
            EXPECT_TRUE(d->isVisible());
            type(d, "EArchivio", proposed);
            click(d, "BRipristina");
        });
        click(m, "BRipristina");
        // After a restore the manager selects the new archive.
        EXPECT_EQ(m->list()->currentItem() ? m->list()->currentItem()->text() : QString(), proposed);
        w->close();
    });
    f.main.manageArchives();

    ASSERT_EQ(f.prompt.asked.size(), 2);
    EXPECT_TRUE(f.prompt.asked[0].text.startsWith(QStringLiteral("Esiste già un archivio \"Casa.clb\"")))
        << f.prompt.asked[0].text.toStdString();
    EXPECT_EQ(f.prompt.asked[1].text,
              QStringLiteral("Backup ripristinato nel nuovo archivio \"Casa (ripristino 25-12-2026).clb\"."));
    // One backup row of three cells; the third reads "1".
    ASSERT_EQ(shown.size(), 3);
    EXPECT_EQ(shown[0], QStringLiteral("25/12/2026 09:00:00"));
    EXPECT_EQ(shown[2], QStringLiteral("1"));
    EXPECT_EQ(proposed, QStringLiteral("Casa (ripristino 25-12-2026)"));

    // Exactly one backup of Casa, named after the archive and the time 25/12/2026 09:00:00.
    const std::vector<backups::Entry> taken = backups::list(f.home.paths().backupDir(), casa);
    ASSERT_EQ(taken.size(), 1u);
    EXPECT_EQ(QFileInfo(taken[0].path).fileName(), QStringLiteral("Casa_2026-12-25_09-00-00.clb"));
    const QString restored = f.home.archiveDir() + QStringLiteral("/Casa (ripristino 25-12-2026).clb");
    EXPECT_EQ(movementsIn(restored), 1);
    // The original keeps its movement: the restore makes a new archive and leaves Casa as it was.
    EXPECT_EQ(movementsIn(casa), 1);
}

// A manager with no backup of the archive says when one is made.
TEST(BackupsWindow, RipristinaWithoutBackupsSaysWhenOneIsMade)
{
    ShellFixture f;
    f.home.newArchive(QStringLiteral("Casa"));
    ui::shell::ShellState state;
    // The manager on its own, with a new ShellState and no shell around it.
    ui::shell::TFGestioneArchivi m(f.ctx, state);
    selectArchive(&m, QStringLiteral("Casa"));
    bool restoreEnabled = true;
    QString told;
    onModal(QStringLiteral("FRipristina"), [&](QWidget* d) {
        // Read inside the handler, while the modal dialog is still open.
        restoreEnabled = child<QWidget>(d, "BRipristina")->isEnabled();
        told = child<QLabel>(d, "LNessuno")->text();
        click(d, "BChiudi");
    });
    click(&m, "BRipristina");
    EXPECT_FALSE(restoreEnabled);
    EXPECT_TRUE(told.contains(QStringLiteral("chiuso dopo una modifica"))) << told.toStdString();
    // without a selection, as every action on one archive
    m.list()->clearSelection();
    // Clearing both selection and current item leaves no archive chosen.
    m.list()->setCurrentItem(nullptr);
    click(&m, "BRipristina");
    EXPECT_EQ(f.prompt.lastText(), QStringLiteral("Selezionare un'archivio."));
}

// Failed backups are told once, at the next start, and never again.
TEST(BackupsWindow, FailedBackupsAreToldOnceAtTheNextStart)
{
    TestHome home;
    const QString note = backups::noteFile(home.path());
    // The failure note is written before any shell starts, as if left by an earlier run.
    backups::noteFailure(note, home.archiveDir() + QStringLiteral("/Casa.clb"), QDateTime(QDate(2026, 12, 24), QTime(18, 2)),
                         QStringLiteral("il disco è pieno."));
    // Two starts on the same home: the first tells the failure and deletes the note, the second
    // finds no note and asks nothing.
    for (int run = 0; run < 2; ++run) {
        auto clock = std::make_shared<store::FixedClock>(QDateTime(QDate(2026, 12, 25), QTime(9, 0)));
        // A new store, prompt, context and shell each run, so only the files of home carry over.
        auto dm = ShellFixture::start(home, clock);
        ScriptedPrompt prompt;
        ui::kit::AppContext ctx(*dm, prompt);
        ui::shell::TFMain main(ctx);
        main.endApplication = [] {};
        onModal(QStringLiteral("FGestioneArchivi"), [](QWidget* w) { w->close(); });
        main.FormActivate();
        if (run == 0) {
            ASSERT_EQ(prompt.asked.size(), 1);
            EXPECT_EQ(prompt.asked[0].icon, ui::kit::PromptIcon::Warning);
            EXPECT_TRUE(prompt.asked[0].text.contains(QStringLiteral("24/12/2026 18:02, archivio \"Casa.clb\": il disco è pieno.")))
                << prompt.asked[0].text.toStdString();
            // The note is gone after being told, which is why the second run is silent.
            EXPECT_FALSE(QFileInfo::exists(note));
        } else {
            EXPECT_TRUE(prompt.asked.isEmpty());
        }
    }
}

// The numbers of backups kept are on the settings page, checked like the
// other fields and written into settings.ini.
TEST(BackupsWindow, SettingsPageKeepsTheBackupCounts)
{
    // The settings file sets only the monthly count; daily and weekly show 7 and 4.
    WindowFixture fx(WindowFixture::defaultNow(), "[Setting]\ngest_iva=0\nbackup_mensili=24\n");
    ui::shell::SettingsPage page(fx.ctx);
    show(&page);
    EXPECT_EQ(child<QLineEdit>(&page, "EBackupGiornalieri")->text(), QStringLiteral("7"));
    EXPECT_EQ(child<QLineEdit>(&page, "EBackupSettimanali")->text(), QStringLiteral("4"));
    EXPECT_EQ(child<QLineEdit>(&page, "EBackupMensili")->text(), QStringLiteral("24"));
    // Text, a negative, a too-large and an empty value are each refused with a message naming the
    // field, and the file stays byte for byte the same.
    for (const char* wrong : {"sette", "-1", "1000", ""}) {
        type(&page, "EBackupGiornalieri", QString::fromUtf8(wrong));
        click(&page, "BSalvaImpostazioni");
        EXPECT_TRUE(child<QLabel>(&page, "LEsitoImpostazioni")->text().contains(QStringLiteral("backup giornalieri")))
            << wrong;
        EXPECT_EQ(readAll(fx.a.home.paths().settingsFile()), QByteArray("[Setting]\ngest_iva=0\nbackup_mensili=24\n"));
    }
    type(&page, "EBackupGiornalieri", QStringLiteral("10"));
    type(&page, "EBackupSettimanali", QStringLiteral("0"));
    click(&page, "BSalvaImpostazioni");
    EXPECT_EQ(child<QLabel>(&page, "LEsitoImpostazioni")->text(), QStringLiteral("Impostazioni salvate."));
    // New keys are added after the existing ones; 0 is accepted for the weekly count.
    EXPECT_EQ(readAll(fx.a.home.paths().settingsFile()),
              QByteArray("[Setting]\ngest_iva=0\nbackup_mensili=24\nbackup_giornalieri=10\nbackup_settimanali=0\n"));
    // The in-memory settings change with the file.
    EXPECT_EQ(fx.ctx.dm.settings().backupDaily, 10);
    EXPECT_EQ(fx.ctx.dm.settings().backupWeekly, 0);
    EXPECT_EQ(fx.ctx.dm.settings().backupMonthly, 24);
}
