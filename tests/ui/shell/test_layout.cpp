#include <QListWidget>
#include <QSettings>
#include "WindowFixture.h"
#include "ui/kit/GridView.h"
#include "ui/kit/Page.h"
#include "ui/kit/Ribbon.h"
#include "ui/shell/TFGestioneArchivi.h"
#include "ui/shell/TFMain.h"

using namespace clb;
using namespace clb::test;

namespace {

// One run of the program on the same folder, with data services of its own:
// start, open Casa, show the journal.
struct ProgramRun {
    explicit ProgramRun(ShellFixture& f) : dm(ShellFixture::start(f.home, f.clock)), ctx(*dm, f.prompt), main(ctx)
    {
        main.endApplication = [] {};
        onModal(QStringLiteral("FGestioneArchivi"), [](QWidget* w) {
            auto* m = static_cast<ui::shell::TFGestioneArchivi*>(w);
            m->list()->setCurrentRow(0);
            m->openArchive();
        });
        main.FormActivate();
        main.ribbon()->setCurrentIndex(ui::shell::TabContalibro);
        ui::kit::Page* journal = main.page(ui::shell::TabContalibro);
        EXPECT_NE(journal, nullptr);
        grid = journal ? journal->findChild<ui::kit::GridView*>(QStringLiteral("DBGMovimenti")) : nullptr;
        EXPECT_NE(grid, nullptr);
    }
    std::unique_ptr<clb::store::TDM> dm;
    ui::kit::AppContext ctx;
    ui::shell::TFMain main;
    ui::kit::GridView* grid = nullptr;
};

} // namespace

TEST(GridLayoutStore, JournalLayoutSurvivesARestart)
{
    ShellFixture f;
    f.home.newArchive(QStringLiteral("Casa"));
    // another grid's section is there already and must stay as it is
    f.home.writeFile(QStringLiteral("dbgrid"), "[dbgscadenze]\nqualcosa=1\n");
    QString hidden;
    QList<QPair<QString, QString>> layout;
    {
        ProgramRun first(f);
        ASSERT_NE(first.grid, nullptr);
        // hide one column the user may hide
        for (const QString& c : first.grid->chooserFields()) {
            if (first.grid->isColumnShown(c) && first.grid->setColumnShown(c, false)) {
                hidden = c;
                break;
            }
        }
        ASSERT_FALSE(hidden.isEmpty());
        layout = first.grid->layoutEntries();
        first.main.close();
    }
    QSettings stored(f.home.path() + QStringLiteral("/dbgrid"), QSettings::IniFormat);
    EXPECT_TRUE(stored.childGroups().contains(QStringLiteral("dbgcontalibro")));
    EXPECT_EQ(stored.value(QStringLiteral("dbgscadenze/qualcosa")).toString(), QStringLiteral("1"));

    ProgramRun second(f);   // a new start
    ASSERT_NE(second.grid, nullptr);
    EXPECT_FALSE(second.grid->isColumnShown(hidden)) << hidden.toStdString();
    // shown columns and their order, sorting and grouping come back as stored
    QMap<QString, QString> before, after;
    for (const auto& [k, v] : layout)
        before[k] = v;
    for (const auto& [k, v] : second.grid->layoutEntries())
        after[k] = v;
    for (const QString& key : {QStringLiteral("Columns"), QStringLiteral("Sort"), QStringLiteral("Group")})
        EXPECT_EQ(after.value(key).toStdString(), before.value(key).toStdString()) << key.toStdString();
}
