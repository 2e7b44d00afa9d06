// An account chosen with a double click or Enter on the home page's balances
// or in the summary's accounts table opens the journal: its tab and page
// shown, filtered on that account, over every period from the home page and
// over the summary's period from the summary.
#include <gtest/gtest.h>
#include <algorithm>
#include <QAbstractButton>
#include <QComboBox>
#include <QLineEdit>
#include <QSpinBox>
#include <QTabBar>
#include <QTableView>
#include <QTest>
#include "WindowFixture.h"
#include "core/store/Database.h"
#include "ui/analysis/TFRiepilogo.h"
#include "ui/journal/TFElencoContalibro.h"
#include "ui/kit/GridView.h"
#include "ui/kit/Ribbon.h"
#include "ui/shell/TFHome.h"
#include "ui/shell/TFMain.h"

using namespace clb;
using clb::test::ShellFixture;
using clb::test::waitFor;
using ui::shell::TabContalibro;
using ui::shell::TabHome;
using ui::shell::TabReportistica;

namespace {

struct Movement {
    qint64 conto;
    int tipo;
    const char* data;
    double importo;
};

// Cassa (1) and Banca (2) of the template, and a card added here; movements
// in other years, other months and the current one (May 2026).
const Movement kMovements[] = {
    {1, 0, "2025-03-10 09:00:00", 100},  {2, 0, "2026-05-05 10:00:00", 500}, {1, 1, "2026-05-02 11:00:00", 30},
    {3, 1, "2026-05-07 12:00:00", 12.34}, {1, 0, "2026-04-20 08:00:00", 10}, {2, 1, "2024-01-01 09:00:00", 20},
    {1, 1, "2026-05-20 16:00:00", 4.5},  {2, 0, "2026-02-14 10:00:00", 75},
};

struct Program : ShellFixture {
    Program() : ShellFixture(QDateTime(QDate(2026, 5, 15), QTime(10, 0)))
    {
        const QString path = home.newArchive(QStringLiteral("Casa"));
        {
            store::Database db;
            db.open(path);
            db.exec("INSERT INTO tab_conti (tipo, nome, saldo_iniziale) VALUES (6, 'Carta', 0)");
            for (const Movement& m : kMovements)
                db.exec("INSERT INTO contalibro (ID_conto, ID_categoria, ID_controparte, tipo_movimento,"
                        " data_operazione, operazione, importo) VALUES (?, 0, 0, ?, ?, 'm', ?)",
                        {m.conto, m.tipo, QString::fromLatin1(m.data), m.importo});
        }
        main = std::make_unique<ui::shell::TFMain>(ctx);
        main->endApplication = [] {};
        main->setStartArchive(path);
        main->resize(1280, 800);
        main->show();
    }
    ~Program() { main->hide(); }

    ui::journal::TFElencoContalibro* journal() const
    {
        return qobject_cast<ui::journal::TFElencoContalibro*>(main->page(TabContalibro));
    }
    // The journal is what the user sees: its tab chosen, its page in front.
    void expectJournalShown(const std::string& what) const
    {
        EXPECT_EQ(main->ribbon()->currentIndex(), TabContalibro) << what;
        EXPECT_EQ(main->ribbon()->tabBar()->currentIndex(), TabContalibro) << what;
        ASSERT_NE(journal(), nullptr) << what;
        EXPECT_EQ(main->PMain()->currentWidget(), journal()) << what;
        EXPECT_TRUE(journal()->isVisible()) << what;
    }
    // The movements of an account between two days (none: every day), in date order.
    static std::vector<qint64> expectedIds(qint64 conto, const char* from = "", const char* to = "~")
    {
        std::vector<std::pair<QString, qint64>> rows;
        for (size_t i = 0; i < std::size(kMovements); ++i) {
            const Movement& m = kMovements[i];
            if (m.conto == conto && QLatin1String(m.data) >= QLatin1String(from) && QLatin1String(m.data) <= QLatin1String(to))
                rows.push_back({QString::fromLatin1(m.data), qint64(i) + 1});
        }
        std::sort(rows.begin(), rows.end());
        std::vector<qint64> ids;
        for (const auto& r : rows)
            ids.push_back(r.second);
        return ids;
    }
    std::vector<qint64> shownIds() const
    {
        std::vector<qint64> ids;
        for (const journal::JournalRow& r : journal()->result().rows)
            ids.push_back(r.id);
        return ids;
    }
    std::unique_ptr<ui::shell::TFMain> main;
};

// The view's cell of the row whose column `field` reads `text`.
QModelIndex cellOf(ui::kit::GridView* grid, const QString& field, const QString& text)
{
    for (int row = 0; row < grid->rowCount(); ++row) {
        if (grid->value(row, field).toString() == text) {
            grid->setCurrentRow(row);
            return grid->tableView()->currentIndex();
        }
    }
    ADD_FAILURE() << "no row " << text.toStdString() << " in " << grid->objectName().toStdString();
    return {};
}

void doubleClick(ui::kit::GridView* grid, const QString& field, const QString& text)
{
    const QModelIndex at = cellOf(grid, field, text);
    QTableView* t = grid->tableView();
    const QPoint centre = t->visualRect(at).center();
    QTest::mouseClick(t->viewport(), Qt::LeftButton, {}, centre);   // a double click follows a press
    QTest::mouseDClick(t->viewport(), Qt::LeftButton, {}, centre);
}

void pressEnter(ui::kit::GridView* grid, const QString& field, const QString& text)
{
    cellOf(grid, field, text);
    QTest::keyClick(grid->tableView(), Qt::Key_Return);
}

void saveShot(QWidget* w, const char* name)
{
    const QString out = QString::fromUtf8(qgetenv("CLB_SHOT_DIR"));
    if (!out.isEmpty()) {
        QTest::qWait(50);
        EXPECT_TRUE(w->grab().save(out + QStringLiteral("/%1.png").arg(QLatin1String(name))));
    }
}

} // namespace

TEST(AccountLinks, HomeBalancesOpenTheAccountsMovementsOfEveryPeriod)
{
    Program p;
    ASSERT_TRUE(waitFor([&p] { return p.main->StarApp() && p.main->page(TabHome); }));
    auto* home = qobject_cast<ui::shell::TFHome*>(p.main->page(TabHome));
    ASSERT_NE(home, nullptr);
    ASSERT_EQ(home->summaryGrid()->rowCount(), 3);

    doubleClick(home->summaryGrid(), "nome_conto", "Cassa");
    p.expectJournalShown("double click on Cassa");
    ASSERT_NE(p.journal(), nullptr);
    EXPECT_EQ(p.journal()->filter().conto, 1);
    EXPECT_EQ(p.journal()->filter().period, store::JournalPeriod::Tutto);
    EXPECT_EQ(p.journal()->findChild<QComboBox*>("CBConto")->currentText(), "Cassa");
    EXPECT_TRUE(p.journal()->findChild<QAbstractButton*>("RBPeriodo8")->isChecked());
    EXPECT_EQ(p.shownIds(), Program::expectedIds(1));
    EXPECT_EQ(p.journal()->grid()->rowCount(), 4);
    EXPECT_EQ(p.journal()->result().closing, store::Money::fromCents(10000 - 3000 + 1000 - 450));
    saveShot(p.main.get(), "account_links_home_cassa");

    // Back home with other filters left on the journal: Enter on Banca shows
    // all of Banca's movements, whatever the journal had.
    p.journal()->findChild<QLineEdit*>("cxOperazione")->setText("nulla di simile");
    p.journal()->findChild<QAbstractButton*>("RBTipo1")->click();
    p.journal()->findChild<QAbstractButton*>("RBPeriodo2")->click();
    EXPECT_TRUE(p.journal()->result().rows.empty());
    p.main->ribbon()->setCurrentIndex(TabHome);
    ASSERT_EQ(p.main->PMain()->currentWidget(), home);
    pressEnter(home->summaryGrid(), "nome_conto", "Banca");
    p.expectJournalShown("Enter on Banca");
    EXPECT_EQ(p.journal()->filter().conto, 2);
    EXPECT_EQ(p.journal()->filter().period, store::JournalPeriod::Tutto);
    EXPECT_EQ(p.journal()->filter().tipo, journal::TipoFiltro::Tutti);
    EXPECT_EQ(p.journal()->filter().operazione, "");
    EXPECT_EQ(p.shownIds(), Program::expectedIds(2));

    // A click on the tab afterwards shows the journal as it was left.
    p.main->ribbon()->setCurrentIndex(TabHome);
    p.main->ribbon()->setCurrentIndex(TabContalibro);
    EXPECT_EQ(p.journal()->filter().conto, 2);
    EXPECT_EQ(p.shownIds(), Program::expectedIds(2));
}

TEST(AccountLinks, SummaryAccountsOpenTheAccountsMovementsOfItsPeriod)
{
    Program p;
    ASSERT_TRUE(waitFor([&p] { return p.main->StarApp() && p.main->page(TabHome); }));
    p.main->ribbon()->setCurrentIndex(TabReportistica);
    auto* summary = qobject_cast<ui::analysis::TFRiepilogo*>(p.main->page(TabReportistica));
    ASSERT_NE(summary, nullptr);
    auto* conti = summary->findChild<ui::kit::GridView*>("DBGConti");
    ASSERT_NE(conti, nullptr);

    // The current month, as the summary opens.
    ASSERT_EQ(summary->findChild<QComboBox*>("CBPeriodo")->currentIndex(), 5);
    doubleClick(conti, "nome_conto", "Cassa");
    p.expectJournalShown("double click on Cassa in the summary");
    ASSERT_NE(p.journal(), nullptr);
    journal::JournalFilter f = p.journal()->filter();
    EXPECT_EQ(f.conto, 1);
    EXPECT_EQ(f.period, store::JournalPeriod::Personalizzato);
    EXPECT_EQ(f.dal, QDate(2026, 5, 1));
    EXPECT_EQ(f.al, QDate(2026, 5, 31));
    EXPECT_EQ(p.journal()->result().periodLabel, "Periodo selezionato: 01/05/2026 al 31/05/2026");
    EXPECT_EQ(p.shownIds(), Program::expectedIds(1, "2026-05-01", "2026-05-31 23:59:59"));
    // The balance carried into May: 100 + 10.
    EXPECT_EQ(p.journal()->result().carried, store::Money::fromCents(11000));
    saveShot(p.main.get(), "account_links_summary_cassa");

    // The whole year, then Enter on Banca.
    p.main->ribbon()->setCurrentIndex(TabReportistica);
    summary->findChild<QComboBox*>("CBPeriodo")->setCurrentIndex(0);
    pressEnter(conti, "nome_conto", "Banca");
    p.expectJournalShown("Enter on Banca in the summary");
    f = p.journal()->filter();
    EXPECT_EQ(f.conto, 2);
    EXPECT_EQ(f.period, store::JournalPeriod::Personalizzato);
    EXPECT_EQ(f.dal, QDate(2026, 1, 1));
    EXPECT_EQ(f.al, QDate(2026, 12, 31));
    EXPECT_EQ(p.shownIds(), Program::expectedIds(2, "2026-01-01", "2026-12-31 23:59:59"));
    EXPECT_EQ(p.journal()->result().carried, store::Money::fromCents(-2000));

    // Another year in the summary (entering it again, it starts from the current month).
    p.main->ribbon()->setCurrentIndex(TabReportistica);
    EXPECT_EQ(summary->findChild<QComboBox*>("CBPeriodo")->currentIndex(), 5);
    summary->findChild<QSpinBox*>("EAnno")->setValue(2025);
    summary->findChild<QComboBox*>("CBPeriodo")->setCurrentIndex(0);
    doubleClick(conti, "nome_conto", "Cassa");
    p.expectJournalShown("double click on Cassa, 2025");
    EXPECT_EQ(p.journal()->filter().dal, QDate(2025, 1, 1));
    EXPECT_EQ(p.journal()->filter().al, QDate(2025, 12, 31));
    EXPECT_EQ(p.shownIds(), Program::expectedIds(1, "2025-01-01", "2025-12-31 23:59:59"));
}
