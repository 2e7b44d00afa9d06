// The home page inside the main window: the ribbon's reminder commands, the
// greeting after a change of archive, the layout stored on closing.
#include <gtest/gtest.h>
#include <QAbstractButton>
#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QLabel>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QStackedWidget>
#include <QTest>
#include <QTimer>
#include <QToolButton>
#include "WindowFixture.h"
#include "core/duedates/Reminders.h"
#include "ui/kit/GridView.h"
#include "ui/kit/Ribbon.h"
#include "ui/shell/TFHome.h"
#include "ui/shell/TFGestioneArchivi.h"
#include "ui/shell/TFMain.h"

using namespace clb;
using clb::test::ScriptedPrompt;
using clb::test::TestHome;
using clb::test::onModal;
using clb::ui::kit::PromptAnswer;

namespace {

void openInManager(const QString& archive)
{
    onModal("FGestioneArchivi", [archive](QWidget* w) {
        auto* m = static_cast<ui::shell::TFGestioneArchivi*>(w);
        const auto items = m->list()->findItems(archive, Qt::MatchExactly);
        ASSERT_EQ(items.size(), 1);
        m->list()->setCurrentItem(items.first());
        m->openArchive();
    });
}

void setFirm(TestHome& home, const QString& archive, const QString& firm)
{
    clb::store::Database db;
    db.open(home.archiveDir() + "/" + archive + ".clb");
    db.exec("UPDATE azienda SET denominazione = ?", {firm});
}

struct Program : clb::test::ShellFixture {
    Program() : ShellFixture(QDateTime(QDate(2026, 5, 15), QTime(23, 30)))
    {
        main = std::make_unique<ui::shell::TFMain>(ctx);
        main->endApplication = [] {};
    }
    ui::shell::TFHome* homePage() { return qobject_cast<ui::shell::TFHome*>(main->page(ui::shell::TabHome)); }
    QToolButton* button(const char* name) { return main->findChild<QToolButton*>(name); }
    std::unique_ptr<ui::shell::TFMain> main;
};

} // namespace

TEST(HomeInMain, RibbonCommandsGreetingAndLayout)
{
    Program p;
    p.home.newArchive("Casa");
    p.home.newArchive("Negozio");
    setFirm(p.home, "Negozio", "Ferramenta Rossi");
    openInManager("Casa");
    p.main->FormActivate();

    ui::shell::TFHome* home = p.homePage();
    ASSERT_TRUE(home);
    EXPECT_EQ(p.main->PMain()->currentWidget(), home);
    EXPECT_EQ(home->findChild<QLabel*>("LDenominazione")->text(), "Benvenuto");
    EXPECT_EQ(home->summaryGrid()->rowCount(), 2);

    // An empty list: "Elimina" asks nothing.
    QTest::mouseClick(p.button("BPromElimina"), Qt::LeftButton);
    EXPECT_TRUE(p.prompt.asked.isEmpty());

    // "Nuovo": the editor at 00:30 of the next day, stored and listed.
    onModal("FPromemoria", [](QWidget* w) {
        QTest::keyClicks(w->findChild<QPlainTextEdit*>("MDescrizione"), "Chiudere la cassa");
        QTest::mouseClick(w->findChild<QPushButton*>("BConferma"), Qt::LeftButton);
    });
    QTest::mouseClick(p.button("BPromNuovo"), Qt::LeftButton);
    const auto all = clb::duedates::Reminders(p.dm->ConnessioneDB()).list(false);
    ASSERT_EQ(all.size(), 1);
    EXPECT_EQ(all[0].data, QDateTime(QDate(2026, 5, 16), QTime(0, 30)));
    EXPECT_EQ(home->remindersGrid()->rowCount(), 1);

    // "Elimina" on it: the question, then gone.
    p.prompt.answers = {clb::ui::kit::PromptAnswer::Yes};
    QTest::mouseClick(p.button("BPromElimina"), Qt::LeftButton);
    ASSERT_EQ(p.prompt.asked.size(), 1);
    EXPECT_EQ(p.prompt.asked[0].text, "Eliminare il promemoria Chiudere la cassa ?");
    EXPECT_EQ(clb::duedates::Reminders(p.dm->ConnessioneDB()).count(), 0);
    EXPECT_EQ(home->remindersGrid()->rowCount(), 0);

    // Another archive: the new home page greets with its firm name.
    openInManager("Negozio");
    p.main->manageArchives();
    ASSERT_TRUE(p.homePage());
    EXPECT_EQ(p.homePage()->findChild<QLabel*>("LDenominazione")->text(), "Ferramenta Rossi");

    // Closing the main window stores the reminders grid under its key.
    p.main->close();
    QFile f(p.home.paths().gridLayoutFile());
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_TRUE(f.readAll().contains("[dbgpromemoria]"));
}

// What a backstage window writes (the firm's name, an account with its opening
// balance) shows on the page underneath once the backstage closes, with no F5;
// a backstage visit that changes nothing reloads nothing.
TEST(HomeInMain, ShowsWhatTheBackstageWindowsWrote)
{
    Program p;
    p.home.newArchive(QStringLiteral("Casa"));
    openInManager(QStringLiteral("Casa"));
    p.main->FormActivate();
    p.main->show();
    ui::shell::TFHome* home = p.homePage();
    ASSERT_TRUE(home);
    auto* firm = home->findChild<QLabel*>(QStringLiteral("LDenominazione"));
    EXPECT_EQ(firm->text(), QStringLiteral("Benvenuto"));
    EXPECT_EQ(home->summaryGrid()->footerText(QStringLiteral("saldo")), QStringLiteral("€ 0,00"));

    auto throughBackstage = [&p](ui::shell::Dialog d, const QString& sql) {
        p.main->setDialogRunner(d, [sql](ui::kit::AppContext& ctx, QWidget*) { ctx.dm.ConnessioneDB().exec(sql); });
        for (const QString& control : {QStringLiteral("BFile"),
                                       d == ui::shell::Dialog::DatiAzienda ? QStringLiteral("cxButton3") : QStringLiteral("cxButton4"),
                                       QStringLiteral("BIndietro")}) {
            auto* b = p.main->findChild<QAbstractButton*>(control);
            ASSERT_NE(b, nullptr) << control.toStdString();
            b->click();
        }
    };
    throughBackstage(ui::shell::Dialog::DatiAzienda, QStringLiteral("UPDATE azienda SET denominazione = 'Ferramenta Rossi'"));
    EXPECT_EQ(firm->text(), QStringLiteral("Ferramenta Rossi"));
    throughBackstage(ui::shell::Dialog::GestioneConti,
                     QStringLiteral("INSERT INTO tab_conti (tipo, nome, saldo_iniziale) VALUES (0, 'Posta', 250)"));
    EXPECT_EQ(home->summaryGrid()->footerText(QStringLiteral("saldo")), QStringLiteral("€ 250,00"));

    // nothing written: the page is left as it is (a text set by hand stays)
    firm->setText(QStringLiteral("non ricaricata"));
    throughBackstage(ui::shell::Dialog::GestioneConti, QStringLiteral("SELECT 1"));
    EXPECT_EQ(firm->text(), QStringLiteral("non ricaricata"));
}
