/*
 * Tests what happens when the archive is already held by another connection in the same home, set
 * up by TwoProgramsFixture. The fixture's own connection then meets an archive in use. The opening
 * path asks whether to open read-only, and the main window reflects the answer. Rename, delete and
 * restore in the archive manager are refused while the archive is held. Scripted prompt answers
 * and the prompt's record of questions drive and check each step; the screenshot test uses the
 * real dialog service instead.
 */
#include <QAbstractButton>
#include <QLabel>
#include <QListWidget>
#include <QScreen>
#include <QStatusBar>
#include <QSysInfo>
#include "WindowFixture.h"
#include "core/store/Archives.h"
#include "ui/kit/GridView.h"
#include "ui/kit/PromptService.h"
#include "ui/kit/Ribbon.h"
#include "ui/shell/PageFactories.h"
#include "ui/shell/TFGestioneArchivi.h"
#include "ui/shell/TFMain.h"

using namespace clb;
using namespace clb::test;
using clb::ui::kit::PromptAnswer;
using clb::ui::shell::TFGestioneArchivi;
using clb::ui::shell::TFMain;

namespace {

// A program folder with the archive Casa, already open in another program.
struct TwoProgramsFixture : ShellFixture {
    // The second TDM opens the archive on the same home paths, so it holds Casa before any test
    // code touches it.
    TwoProgramsFixture()
    {
        path = home.newArchive(QStringLiteral("Casa"));
        other = std::make_unique<store::TDM>(home.paths());
        other->ConnectionDB(path);
    }
    // Makes Casa the current row of the manager's list; exactly one match is required, so a
    // duplicate name fails here.
    void select(TFGestioneArchivi& m) const
    {
        const auto items = m.list()->findItems(QStringLiteral("Casa"), Qt::MatchExactly);
        ASSERT_EQ(items.size(), 1);
        m.list()->setCurrentItem(items.first());
    }
    QString path;
    std::unique_ptr<store::TDM> other;
    // Shared shell state handed to the archive manager.
    ui::shell::ShellState state;
};

// The held-archive text names this machine's host name, since both connections run here.
const QString kHeld = QStringLiteral("L'archivio \"Casa.clb\" è aperto da un altro programma su ") + QSysInfo::machineHostName();

} // namespace

// The second program is told who has the archive; No leaves it closed, Yes
// opens it read-only, and the main window says so and offers no writing.
TEST(TwoPrograms, TheSecondProgramIsToldAndMayOnlyRead)
{
    TwoProgramsFixture f;
    {
        TFGestioneArchivi m(f.ctx, f.state);
        f.select(m);
        f.prompt.answers = {PromptAnswer::No};
        // With No, exactly one question is asked, No is its default, and the archive stays closed.
        m.openArchive();
        ASSERT_EQ(f.prompt.asked.size(), 1);
        EXPECT_TRUE(f.prompt.lastText().startsWith(kHeld + ".\nAprirlo in sola lettura?")) << f.prompt.lastText().toStdString();
        EXPECT_EQ(f.prompt.asked.first().buttons, ui::kit::PromptButtons::YesNoDefaultNo);
        EXPECT_FALSE(f.dm->isOpen());
        EXPECT_EQ(m.result(), 0);
    }

    TFMain main(f.ctx);
    // Replaced with a no-op, so ending the application in this window cannot stop the test run.
    main.endApplication = [] {};
    main.setStartArchive(f.path);
    f.prompt.clear();
    // Yes to the same question, this time asked while the main window starts with the held
    // archive.
    f.prompt.answers = {PromptAnswer::Yes};
    main.show();
    // Waits for start-up and the open archive together; the question is answered during start-up.
    ASSERT_TRUE(waitFor([&] { return main.StarApp() && f.dm->isOpen(); }));
    EXPECT_TRUE(f.dm->readOnly());
    EXPECT_TRUE(main.windowTitle().endsWith(QStringLiteral("<Casa.clb> - sola lettura"))) << main.windowTitle().toStdString();
    auto* why = child<QLabel>(&main, "LSolaLettura");
    ASSERT_TRUE(why);
    EXPECT_TRUE(why->isVisible());
    EXPECT_EQ(why->text(), QStringLiteral("Archivio in sola lettura: è aperto da un altro programma su ") + QSysInfo::machineHostName() + ".");
    // writing is off, reading and printing are not
    for (const char* name : {"BPromNuovo", "BAnagNuova", "BAnagModifica", "BAnagElimina", "BMovModifica", "BMovElimina"}) {
        auto* b = child<QAbstractButton>(&main, name);
        ASSERT_TRUE(b);
        EXPECT_FALSE(b->isEnabled()) << name;
    }
    EXPECT_TRUE(child<QAbstractButton>(&main, "BSupporto")->isEnabled());
    // The reminders grid must refuse edits through its model, not only through disabled buttons.
    auto* reminders = child<ui::kit::GridView>(&main, "DBGPromemoria");
    ASSERT_TRUE(reminders);
    EXPECT_FALSE(reminders->model()->isEditable());
    main.hide();
}

// A normal opening asks nothing and writes as ever.
TEST(TwoPrograms, AloneNothingIsAskedAndNothingIsReadOnly)
{
    TwoProgramsFixture f;
    // Closing the other connection first is the only difference from the test above.
    f.other->closeArchive();
    TFGestioneArchivi m(f.ctx, f.state);
    f.select(m);
    m.openArchive();
    EXPECT_TRUE(f.prompt.asked.isEmpty()) << f.prompt.lastText().toStdString();
    ASSERT_TRUE(f.dm->isOpen());
    EXPECT_FALSE(f.dm->readOnly());
    // With nothing holding the archive there must be no read-only reason.
    EXPECT_TRUE(f.dm->readOnlyReason().isEmpty());
}

// Rename, delete and restore over an archive in use: told, nothing changed.
TEST(TwoPrograms, TheManagerTellsItCannotTouchAnArchiveInUse)
{
    TwoProgramsFixture f;
    // A real backup file, so Restore has something to pick; the prompt's file list hands it over.
    const QString backup = f.home.path() + QStringLiteral("/Casa.clb");
    ASSERT_TRUE(store::archives::backup(f.path, backup));
    TFGestioneArchivi m(f.ctx, f.state);
    struct Case {
        const char* button;
        const char* what;
    };
    for (const Case& c : {Case{"BModifica", "rinominato"}, Case{"BElimina", "eliminato"}, Case{"BRecupera", "sostituito dal backup"}}) {
        SCOPED_TRACE(c.button);
        f.prompt.clear();
        f.prompt.files = {backup};
        // Yes is scripted for any confirmation, so the refusal comes from the held archive and not
        // from a No.
        f.prompt.answers = {PromptAnswer::Yes};
        f.select(m);
        const QString opened = withModal([&] { click(&m, c.button); }, [](QWidget* w) { w->close(); });
        EXPECT_EQ(opened, QString());   // no name dialog
        ASSERT_FALSE(f.prompt.asked.isEmpty());
        EXPECT_EQ(f.prompt.asked.first().text,
                  kHeld + QStringLiteral(": non può essere %1. Chiuderlo nell'altro programma e riprovare.").arg(QLatin1String(c.what)));
        // Only the refusal is asked; no confirmation or result follows it.
        EXPECT_EQ(f.prompt.asked.size(), 1);
        EXPECT_TRUE(QFileInfo::exists(f.path));
        // The other connection still sees both accounts rows, so nothing was changed behind it.
        EXPECT_EQ(f.other->ConnessioneDB().scalar("SELECT COUNT(*) FROM tab_conti").toInt(), 2);
    }
    // once the other program has closed it, the delete goes through
    f.other->closeArchive();
    f.prompt.clear();
    f.prompt.answers = {PromptAnswer::Yes};
    f.select(m);
    click(&m, "BElimina");
    EXPECT_EQ(f.prompt.lastText(), QStringLiteral("Archivio eliminato."));
    EXPECT_FALSE(QFileInfo::exists(f.path));
}

// The prompt and the read-only main window as the user sees them
// (CLB_SHOT_DIR names the folder for the pictures).
TEST(Screens, TheArchiveOpenElsewherePromptAndTheReadOnlyWindow)
{
    const QString out = QString::fromUtf8(qgetenv("CLB_SHOT_DIR"));
    // Runs only when a folder for the pictures is given.
    if (out.isEmpty())
        GTEST_SKIP() << "CLB_SHOT_DIR not set";
    TwoProgramsFixture f;
    // The real dialog service replaces the fixture's scripted prompt, so an actual message box
    // appears and can be photographed.
    ui::kit::DialogPromptService real;
    ui::kit::AppContext ctx(*f.dm, real);
    TFMain main(ctx);
    // Five tab pages get their factories, so the ribbon pages are built as in the application.
    for (int tab = 0; tab < 5; ++tab)
        main.setPageFactory(tab, ui::shell::pageFactory(tab));
    main.endApplication = [] {};
    main.resize(1280, 800);
    main.setStartArchive(f.path);
    bool shot = false;
    QTimer timer;
    timer.setInterval(100);
    // Polls every 100 ms for a visible modal message box. On finding one it stops, waits 200 ms
    // for painting, saves the box and the whole screen, then presses the button labelled Sì.
    QObject::connect(&timer, &QTimer::timeout, [&] {
        QWidget* box = QApplication::activeModalWidget();
        if (!box || !box->isVisible() || !box->inherits("QMessageBox"))
            return;
        timer.stop();
        QTest::qWait(200);
        box->grab().save(out + "/in_use_prompt.png");
        if (QScreen* s = QGuiApplication::primaryScreen())
            shot = s->grabWindow(0).save(out + "/in_use_screen.png");
        // Yes: open it read-only
        for (QAbstractButton* b : box->findChildren<QAbstractButton*>())
            if (b->text() == QStringLiteral("Sì"))
                b->click();
    });
    timer.start();
    main.show();
    // A 15-second limit, since a real box must appear and be answered by the timer.
    ASSERT_TRUE(waitFor([&] { return main.StarApp() && f.dm->isOpen(); }, 15000));
    EXPECT_TRUE(shot);
    EXPECT_TRUE(f.dm->readOnly());
    // The pause lets the window repaint before each grab.
    QTest::qWait(300);
    EXPECT_TRUE(main.grab().save(out + "/read_only_main.png"));
    main.ribbon()->setCurrentIndex(ui::shell::TabContalibro);
    QTest::qWait(300);
    EXPECT_TRUE(main.grab().save(out + "/read_only_journal.png"));
    main.hide();
}
