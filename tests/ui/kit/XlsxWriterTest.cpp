#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QProgressDialog>
#include <QPushButton>
#include <QHeaderView>
#include <QMap>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTableView>
#include <QTemporaryDir>
#include <QXmlStreamReader>

#include "ScriptedPrompt.h"
#include "XlsxReader.h"
#include "ui/kit/GridView.h"
#include "ui/kit/LongWork.h"
#include "ui/kit/Files.h"
#include "ui/kit/XlsxWriter.h"

using namespace clb;
using namespace clb::ui;
using clb::test::readSheet;
using clb::test::Sheet;

namespace {

QVector<clb::ui::kit::GridColumn> columns()
{
    QVector<clb::ui::kit::GridColumn> c;
    c << clb::ui::kit::GridColumn::date("data", "Data", 40).fixed();
    c << clb::ui::kit::GridColumn::icon("tipo", "Tipo", 20).hidden();
    c.last().iconTexts = {{0, "Entrata"}, {1, "Uscita"}};
    c << clb::ui::kit::GridColumn::text("conto", "Conto", 40);
    c << clb::ui::kit::GridColumn::text("operazione", "Operazione", 80).countFooter("N° Movimenti: ");
    c << clb::ui::kit::GridColumn::text("nota", "Nota", 40).hidden();
    c << clb::ui::kit::GridColumn::money("entrate", "Entrate", 40).sumFooter();
    c << clb::ui::kit::GridColumn::money("uscite", "Uscite", 40).sumFooter();
    c << clb::ui::kit::GridColumn::check("pagato", "Pagato", 20);
    // Payments show nothing under "Entrate": the text rule applies to the worksheet too.
    c[5].textFor = [](const clb::ui::kit::GridRow& r) { return r[5].toDouble() == 0 ? QString() : QStringLiteral("x"); };
    return c;
}

} // namespace

TEST(XlsxWriter, WritesShownColumnsRowsAndFooterAsNumbersAndDates)
{
    CLB_REQUIRE_UNZIP();
    QTemporaryDir dir;
    clb::ui::kit::GridView g;
    g.resize(900, 300);
    g.setColumns(columns());
    g.setColumnsMovable(true);
    // "Operazione" moved before "Conto": the worksheet follows the shown order.
    g.tableView()->horizontalHeader()->moveSection(3, 1);
    g.setRows({{"2024-05-01 00:00:00", 1, "Cassa", "Spesa \"grande\" & co.", "nascosta", 0.0, 1234.5, true},
               {QDate(2024, 5, 2), 0, "Banca", "Incasso", QVariant(), 10.1, 0.0, false}});
    g.setFooterAmount("uscite", clb::store::Money::fromCents(-500), Qt::red);  // a figure the page set
    const QString path = dir.filePath("contalibro.xlsx");
    QString error;
    ASSERT_TRUE(clb::ui::kit::XlsxWriter::writeGrid(g, path, "Foglio1", &error)) << error.toStdString();

    const Sheet s = readSheet(path);
    // Captions: hidden "Nota" left out, moved column in its shown place.
    EXPECT_EQ(s.at("A1").value, "Data");
    EXPECT_EQ(s.at("B1").value, "Operazione");
    EXPECT_EQ(s.at("C1").value, "Conto");
    EXPECT_EQ(s.at("D1").value, "Entrate");
    EXPECT_EQ(s.at("E1").value, "Uscite");
    EXPECT_EQ(s.at("F1").value, "Pagato");
    EXPECT_FALSE(s.cells.contains("G1"));

    // Dates are date serials with a date format; amounts numbers with the currency format.
    EXPECT_EQ(s.at("A2").type, "n");
    EXPECT_EQ(s.at("A2").value, "45413");
    EXPECT_EQ(s.at("A2").format, "dd/mm/yyyy");
    EXPECT_EQ(s.at("A3").value, "45414");
    EXPECT_EQ(s.at("B2").value, "Spesa \"grande\" & co.");
    EXPECT_FALSE(s.cells.contains("D2"));  // blank under "Entrate" on a payment
    EXPECT_EQ(s.at("E2").type, "n");
    EXPECT_DOUBLE_EQ(s.at("E2").value.toDouble(), 1234.5);
    EXPECT_TRUE(s.at("E2").format.contains(QString::fromUtf8("€"))) << s.at("E2").format.toStdString();
    EXPECT_TRUE(s.at("E2").format.contains("#,##0.00"));
    EXPECT_DOUBLE_EQ(s.at("D3").value.toDouble(), 10.1);
    EXPECT_EQ(s.at("F2").type, "b");
    EXPECT_EQ(s.at("F2").value, "1");
    EXPECT_EQ(s.at("F3").value, "0");

    // The footer is the last row: count text, sums as numbers.
    EXPECT_EQ(s.lastRow, 4);
    EXPECT_EQ(s.at("B4").value, QString::fromUtf8("N° Movimenti: 2"));
    EXPECT_EQ(s.at("D4").type, "n");
    EXPECT_DOUBLE_EQ(s.at("D4").value.toDouble(), 10.1);
    EXPECT_EQ(s.at("E4").type, "n");
    EXPECT_DOUBLE_EQ(s.at("E4").value.toDouble(), -5.0);

    // A picture column gets its words.
    ASSERT_TRUE(g.setColumnShown("tipo", true));
    const QString withType = dir.filePath("tipo.xlsx");
    ASSERT_TRUE(clb::ui::kit::XlsxWriter::writeGrid(g, withType));
    const Sheet t = readSheet(withType);
    EXPECT_EQ(t.at("C1").value, "Tipo");
    EXPECT_EQ(t.at("C2").value, "Uscita");
    EXPECT_EQ(t.at("C3").value, "Entrata");
}

TEST(XlsxWriter, GroupsAreWrittenExpandedWithTheirFooters)
{
    CLB_REQUIRE_UNZIP();
    QTemporaryDir dir;
    clb::ui::kit::GridView g;
    g.setColumns(columns());
    g.setRows({{"2024-05-01 00:00:00", 0, "Cassa", "a", QVariant(), 1.0, 0.0, false},
               {"2024-05-02 00:00:00", 0, "Banca", "b", QVariant(), 2.0, 0.0, false},
               {"2024-05-03 00:00:00", 0, "Cassa", "c", QVariant(), 4.0, 0.0, false}});
    g.setGroupBy({"conto"});
    g.model()->setGroupExpanded(0, false);  // collapsed on screen, expanded in the file
    const QString path = dir.filePath("g.xlsx");
    ASSERT_TRUE(clb::ui::kit::XlsxWriter::writeGrid(g, path));
    const Sheet s = readSheet(path);
    // 1 captions; 2 Banca; 3 b; 4 Banca footer; 5 Cassa; 6 a; 7 c; 8 Cassa footer; 9 footer.
    EXPECT_EQ(s.at("A2").value, "Conto: Banca (1)");
    EXPECT_EQ(s.at("C3").value, "b");
    EXPECT_DOUBLE_EQ(s.at("D4").value.toDouble(), 2.0);
    EXPECT_EQ(s.at("A5").value, "Conto: Cassa (2)");
    EXPECT_DOUBLE_EQ(s.at("D8").value.toDouble(), 5.0);
    EXPECT_EQ(s.lastRow, 9);
    EXPECT_DOUBLE_EQ(s.at("D9").value.toDouble(), 7.0);
}

TEST(XlsxWriter, ExportFlowProposesTheStemAndHonoursCancel)
{
    QTemporaryDir dir;
    clb::ui::kit::GridView g;
    g.setColumns(columns());
    g.setRows({{"2024-05-01 00:00:00", 0, "Cassa", "a", QVariant(), 1.0, 0.0, false}});
    test::ScriptedPrompt prompt;
    clb::ui::kit::FileFolders folders;

    // Cancelled: nothing written.
    EXPECT_TRUE(clb::ui::kit::exportGridToXlsx(nullptr, prompt, folders, g, "contalibro", "Movimenti", dir.path()).isEmpty());
    ASSERT_EQ(prompt.filesAsked.size(), 1);
    EXPECT_EQ(prompt.filesAsked[0].proposed, dir.filePath("contalibro.xlsx"));
    EXPECT_EQ(prompt.filesAsked[0].filter, "Excel (*.xlsx)");

    // A name without suffix gets it.
    prompt.files << dir.filePath("uscita");
    const QString written = clb::ui::kit::exportGridToXlsx(nullptr, prompt, folders, g, "contalibro", "Movimenti", dir.path());
    EXPECT_EQ(written, dir.filePath("uscita.xlsx"));
    EXPECT_TRUE(QFile::exists(written));

    // A folder that does not exist: the error box, no file.
    prompt.files << dir.filePath("manca/x.xlsx");
    EXPECT_TRUE(clb::ui::kit::exportGridToXlsx(nullptr, prompt, folders, g, "contalibro", "Movimenti", dir.path()).isEmpty());
    ASSERT_FALSE(prompt.asked.isEmpty());
    EXPECT_EQ(prompt.asked.last().caption, "Contalibro");
    EXPECT_TRUE(prompt.lastText().contains("x.xlsx"));
}

// "Annulla" in the progress dialog at any stage of a big export (while the
// grid becomes a sheet, while rows are written, while the file is packed): no
// file, no temporary left, an existing file of that name untouched; without it
// the progress reaches the end and the file is there.
TEST(XlsxWriter, ExportCanBeCancelledHalfWay)
{
    QTemporaryDir dir;
    clb::ui::kit::GridView g;
    g.setColumns(columns());
    QVector<clb::ui::kit::GridRow> rows;
    for (int i = 0; i < 5000; ++i)
        rows.append({"2024-05-01 00:00:00", i % 2, "Cassa", QStringLiteral("op %1").arg(i), QVariant(), 1.0 + i, 0.0, false});
    g.setRows(rows);
    test::ScriptedPrompt prompt;
    clb::ui::kit::FileFolders folders;
    const QString target = dir.filePath("grande.xlsx");
    {
        QFile old(target);
        ASSERT_TRUE(old.open(QIODevice::WriteOnly));
        old.write("di prima");
    }

    using clb::ui::kit::LongWork;
    // Outside the loop: the watcher is still called by the last, uncancelled export.
    qint64 firstDone = -1, lastDone = -1, lastTotal = 0;
    bool clicked = false;
    // In thousandths of the whole: the sheet is made up to 400, the rows are
    // written up to about 840, then the file is packed.
    for (const qint64 cancelAt : {100, 500, 845}) {
        SCOPED_TRACE(cancelAt);
        clicked = false;
        lastDone = -1;
        firstDone = -1;
        LongWork::watcher() = [&](LongWork& work, qint64 done, qint64 total) {
            if (firstDone < 0) firstDone = done;
            lastDone = done;
            lastTotal = total;
            if (!clicked && done * 1000 >= cancelAt * total) {
                clicked = true;
                auto* cancel = work.dialog()->findChild<QPushButton*>();
                ASSERT_NE(cancel, nullptr);
                EXPECT_EQ(cancel->text(), "Annulla");
                cancel->click();
            }
        };
        prompt.files << target;
        EXPECT_TRUE(clb::ui::kit::exportGridToXlsx(nullptr, prompt, folders, g, "grande", "Movimenti", dir.path()).isEmpty());
        EXPECT_TRUE(clicked);
        EXPECT_LT(firstDone * 10, lastTotal) << "the bar moves from the start, while the sheet is made";
        EXPECT_LT(lastDone, lastTotal);
        EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList{"grande.xlsx"});
        QFile old(target);
        ASSERT_TRUE(old.open(QIODevice::ReadOnly));
        EXPECT_EQ(old.readAll(), "di prima");
        old.close();
        EXPECT_TRUE(prompt.asked.isEmpty()) << "a cancel is neither an error nor a file to open";
    }

    clicked = true;   // this time let it run
    lastDone = -1;
    prompt.files << target;
    EXPECT_EQ(clb::ui::kit::exportGridToXlsx(nullptr, prompt, folders, g, "grande", "Movimenti", dir.path()), target);
    LongWork::watcher() = {};
    EXPECT_GT(lastTotal, 0);
    EXPECT_EQ(lastDone, lastTotal);
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList{"grande.xlsx"});
    CLB_REQUIRE_UNZIP();
    const Sheet s = readSheet(target);
    EXPECT_EQ(s.name, "Movimenti");
    EXPECT_EQ(s.lastRow, 5002) << "captions, 5000 rows and the footer";
}
