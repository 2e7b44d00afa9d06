/*
 * Exercises the grid view and its model through gtest: footers that add amounts in fixed point,
 * cell rounding, grouping with header and footer rows, the column chooser, layouts stored in a
 * sectioned text file, in-place editing, selection under sorting, rows sized to their text,
 * scaling to 100,000 rows, an external row source, fitted column widths and typed dates. Many
 * tests build a GridView, give it columns from journalColumns() and rows from mov(), then read
 * results back through the view or its GridModel. Tests that depend on painting, layout or input
 * call show() and process events before they measure or click.
 */
#include <gtest/gtest.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QHeaderView>
#include <QMenu>
#include <QScrollBar>
#include <QTableView>
#include <QTemporaryDir>
#include <QTest>
#include <QToolTip>
#include <QHelpEvent>

#include "Growth.h"
#include "ui/kit/EditorFields.h"
#include "ui/kit/GridView.h"
#include "ui/kit/XlsxWriter.h"

using namespace clb;
using namespace clb::ui;

namespace {

// A journal-like grid: type icon, date, description, two amounts, competence.
QVector<clb::ui::kit::GridColumn> journalColumns()
{
    // Later tests reach these eight columns by index: 3 is operazione, 4 riferimento, 6 entrate
    // and 7 uscite, and c[3], c[4], c[6] and c[7] are overwritten that way, so their order must
    // hold. The two hidden columns start out of view. entrate and uscite carry sum footers, stay
    // out of the chooser and cannot be hidden.
    QVector<clb::ui::kit::GridColumn> c;
    // tipo_movimento and data_operazione are fixed. That keeps them out of the chooser and the
    // header menu, and it makes setColumnShown(..., false) fail for them.
    c << clb::ui::kit::GridColumn::icon("tipo_movimento", "Tipo", 20).fixed();
    c << clb::ui::kit::GridColumn::date("data_operazione", "Data", 41).fixed();
    c << clb::ui::kit::GridColumn::text("conto", "Conto", 38);
    c << clb::ui::kit::GridColumn::text("operazione", "Operazione", 101).countFooter("N° Movimenti: ");
    c << clb::ui::kit::GridColumn::text("riferimento", "Riferimento", 80).hidden();
    c << clb::ui::kit::GridColumn::date("data_competenza_inizio", "Inizio Competenza", 50).hidden();
    c << clb::ui::kit::GridColumn::money("entrate", "Entrate", 44).sumFooter().notInChooser().notHideable();
    c << clb::ui::kit::GridColumn::money("uscite", "Uscite", 45).sumFooter().notInChooser().notHideable();
    return c;
}

// Builds a row in journalColumns() order, eight values, with riferimento and the competence date
// left as null QVariants. The amounts go in as doubles, and the grid adds them as fixed-point
// Money.
clb::ui::kit::GridRow mov(int type, const QString& date, const QString& conto, const QString& op, double in, double out)
{
    return {type, date, conto, op, QVariant(), QVariant(), in, out};
}

// Returns an empty array when the file can't be opened, so a missing file compares unequal to
// expected content instead of failing inside the helper.
QByteArray readAll(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// ASSERT_TRUE is usable here because the helper returns void. When opening fails, it returns from
// writeAll only, and the calling test carries on.
void writeAll(const QString& path, const QByteArray& data)
{
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(data);
}

} // namespace

// Worked sums: ten rows of 0.10 plus 1234.5 make 1.235,50, that is 123550 cents, and ten rows of
// 0.20 make 200 cents. The count footer puts its caption before the 11 rows, and a column without
// a footer gives an empty string.
TEST(GridFooter, SumsAreExactAndCountHasItsCaption)
{
    clb::ui::kit::GridView g;
    g.setColumns(journalColumns());
    // Ten times 0.10 and 0.20 add up exactly; a double sum would not.
    QVector<clb::ui::kit::GridRow> rows;
    for (int i = 0; i < 10; ++i) rows << mov(0, "2024-05-01 00:00:00", "Cassa", "x", 0.10, 0.20);
    rows << mov(1, "2024-05-02 00:00:00", "Banca", "y", 1234.5, 0.0);
    g.setRows(rows);
    EXPECT_EQ(g.footerSum("entrate"), clb::store::Money::fromCents(123550));
    EXPECT_EQ(g.footerSum("uscite"), clb::store::Money::fromCents(200));
    EXPECT_EQ(g.footerText("entrate"), QString::fromUtf8("€ 1.235,50"));
    EXPECT_EQ(g.footerText("operazione"), QString::fromUtf8("N° Movimenti: 11"));
    EXPECT_EQ(g.footerText("conto"), QString());

    // Fixed-point amounts, whole integers and doubles mix; four decimals are kept.
    g.setRows({mov(0, "", "", "", 0.3333, 0), mov(0, "", "", "", 0.3333, 0),
               {0, "", "", "", QVariant(), QVariant(), QVariant::fromValue(clb::store::Money::fromUnits(4)), 2}});
    // 0.3333 + 0.3333 + Money::fromUnits(4) gives 3333 + 3333 + 4 = 6670 units, so the sum keeps
    // four decimals and only the shown text rounds, to € 0,67. The third row's uscite is the
    // integer 2, which counts as 2,00.
    EXPECT_EQ(g.footerSum("entrate"), clb::store::Money::fromUnits(6670));
    EXPECT_EQ(g.footerText("entrate"), QString::fromUtf8("€ 0,67"));
    EXPECT_EQ(g.footerSum("uscite"), clb::store::Money::fromCents(200));

    // A page-set text with its colour (the closing balance).
    g.setFooterText("uscite", "€ -5,00", Qt::red);
    // A footer text set from outside replaces the computed one and reads back unchanged, together
    // with its colour.
    EXPECT_EQ(g.footerText("uscite"), "€ -5,00");
    EXPECT_EQ(g.footerColor("uscite"), QColor(Qt::red));
    // setFooterAmount formats the amount itself, with the minus before the euro sign and dots for
    // thousands, and keeps the amount so the model returns it by column index.
    g.setFooterAmount("uscite", clb::store::Money::fromCents(-1234567), Qt::red);
    EXPECT_EQ(g.footerText("uscite"), QString::fromUtf8("-€ 12.345,67"));
    EXPECT_EQ(g.model()->footerAmount(g.columnIndex("uscite")), clb::store::Money::fromCents(-1234567));

    // With no rows, the count footer still shows 0 and sum footers show € 0,00 instead of going
    // blank.
    g.setRows({});
    EXPECT_EQ(g.footerText("operazione"), QString::fromUtf8("N° Movimenti: 0"));
    EXPECT_EQ(g.footerText("entrate"), QString::fromUtf8("€ 0,00"));
}

// colorFor receives the column total as Money, and its result becomes footerColor. The comparison
// is strict, and the two single-row setRows calls check one branch each.
TEST(GridFooter, SumColourFollowsTheFigure)
{
    clb::ui::kit::GridView g;
    auto c = journalColumns();
    c[6].footer.colorFor = [](clb::store::Money m) { return m < clb::store::Money() ? QColor(Qt::red) : QColor(Qt::darkGreen); };
    g.setColumns(c);
    g.setRows({mov(0, "", "", "", 0.0, 0)});
    EXPECT_EQ(g.footerColor("entrate"), QColor(Qt::darkGreen));  // exactly 0 is green
    g.setRows({mov(0, "", "", "", -0.01, 0)});
    EXPECT_EQ(g.footerColor("entrate"), QColor(Qt::red));
}

// A cell rounds to cents once, from the value as stored: 1.00499 is 1,00, not
// 1,0050 rounded again to 1,01.
TEST(GridCells, MoneyIsRoundedOnceFromTheStoredValue)
{
    using clb::store::Money;
    // Column 4 becomes a Number column, so the same input is formatted both as an amount with the
    // € sign and as a bare number. Money-typed and string inputs have nullptr as the number form,
    // so only their amount is checked. Worked: 10049 units show 1,00 and 10050 units show 1,01, so
    // an exact half cent goes up, and -2.675 expects -2,68.
    clb::ui::kit::GridView g;
    auto cols = journalColumns();
    cols[4] = clb::ui::kit::GridColumn::make("riferimento", "Numero", clb::ui::kit::ColumnKind::Number, 40);
    g.setColumns(cols);
    struct Case { QVariant in; const char* money; const char* number; };
    const Case cases[] = {
        {1.00499, "€ 1,00", "1,00"},
        {1.005, "€ 1,01", "1,01"},
        {-2.675, "-€ 2,68", "-2,68"},
        {QVariant::fromValue(Money::fromUnits(10049)), "€ 1,00", nullptr},
        {QVariant::fromValue(Money::fromUnits(10050)), "€ 1,01", nullptr},
        {QStringLiteral("1,00499"), "€ 1,00", nullptr},
        {qlonglong(2), "€ 2,00", "2,00"},
        {1e300, "###", "###"},                                   // past what Money holds
        {qlonglong(INT64_MAX / 1000), "###", nullptr},            // whole units that would wrap at ×10000
    };
    // Each case puts the same value in riferimento (column 4) and entrate (column 6), so both
    // formatters see identical input. The streamed input text names the failing case.
    for (const Case& c : cases) {
        g.setRows({{0, "", "", "", c.in, QVariant(), c.in, 0.0}});
        const clb::ui::kit::GridModel* m = g.model();
        EXPECT_EQ(m->displayText(0, g.columnIndex("entrate")), QString::fromUtf8(c.money)) << c.in.toString().toStdString();
        if (c.number) {
            EXPECT_EQ(m->displayText(0, g.columnIndex("riferimento")), QString::fromUtf8(c.number)) << c.in.toString().toStdString();
        }
    }
    // toMoney is static and raises AmountTooLarge for the same whole-unit value that the cells
    // above show as ###.
    EXPECT_THROW(clb::ui::kit::GridModel::toMoney(qlonglong(INT64_MAX / 1000)), clb::store::AmountTooLarge);
}

// A sum past what Money holds shows a marker with its reason as tooltip, the
// same on every repaint, instead of raising the error each time.
TEST(GridFooter, ASumTooLargeShowsAMarker)
{
    using clb::store::Money;
    // Each row holds INT64_MAX - 5 units. Either fits alone, but together they pass the int64
    // limit. uscite, 1.0 + 2.0, still sums to 3,00.
    clb::ui::kit::GridView g;
    auto cols = journalColumns();
    cols[6].footer.colorFor = [](Money m) { return m < Money() ? QColor(Qt::red) : QColor(Qt::darkGreen); };
    g.setColumns(cols);
    const QVariant huge = QVariant::fromValue(Money::fromUnits(INT64_MAX - 5));
    g.setRows({{0, "", "Cassa", "a", QVariant(), QVariant(), huge, 1.0},
               {0, "", "Cassa", "b", QVariant(), QVariant(), huge, 2.0}});
    g.resize(600, 300);
    g.show();
    // The footer is read twice so the second pass shows the too-large state is stable. While the
    // marker shows, colorFor is not applied and footerColor returns an invalid QColor.
    for (int i = 0; i < 2; ++i) {
        EXPECT_EQ(g.footerText("entrate"), "###");
        EXPECT_TRUE(g.model()->footerTooLarge(g.columnIndex("entrate")));
        EXPECT_EQ(g.footerText("uscite"), QString::fromUtf8("€ 3,00"));   // the other sums stand
        EXPECT_FALSE(g.model()->footerTooLarge(g.columnIndex("uscite")));
        EXPECT_EQ(g.footerColor("entrate"), QColor());
    }
    // footerSum, unlike footerText, still throws, while grab() below paints the footer without an
    // exception.
    EXPECT_THROW(g.footerSum("entrate"), clb::store::AmountTooLarge);
    // The footer widget is found by its object name, GridFooter.
    auto* footer = g.findChild<QWidget*>(QStringLiteral("GridFooter"));
    ASSERT_NE(footer, nullptr);
    EXPECT_NO_THROW(footer->grab());
    // The tooltip over the marker gives the reason.
    auto* table = g.findChild<QTableView*>();
    ASSERT_NE(table, nullptr);
    // The x position is the entrate section's left edge plus 5. It is moved from the table
    // viewport into footer coordinates through global coordinates, because the two widgets have
    // different origins.
    const int col = g.columnIndex("entrate");
    const int x = footer->mapFromGlobal(table->viewport()->mapToGlobal(
                                            QPoint(table->horizontalHeader()->sectionViewportPosition(col) + 5, 0)))
                      .x();
    // A ToolTip help event at that point takes the place of real hovering. QToolTip::text() then
    // reads what the footer showed.
    QHelpEvent help(QEvent::ToolTip, QPoint(x, 5), footer->mapToGlobal(QPoint(x, 5)));
    QApplication::sendEvent(footer, &help);
    EXPECT_EQ(QToolTip::text(), "Importo troppo grande");
    QToolTip::hideText();
    // Grouped, the group footer shows the marker too.
    g.setGroupBy({"conto"});
    // Both rows are in Cassa, so the single group is header row 0, data rows 1 and 2, and the
    // footer at row 3, whose entrate sum also overflows.
    EXPECT_EQ(g.model()->groupFooterText(3, col), "###");
    // Smaller rows bring the figure back.
    g.setRows({mov(0, "", "Cassa", "a", 1.5, 0)});
    // Replacing the rows recomputes the sums and clears the too-large flag.
    EXPECT_EQ(g.footerText("entrate"), QString::fromUtf8("€ 1,50"));
    EXPECT_FALSE(g.model()->footerTooLarge(col));
}

TEST(GridGrouping, GroupRowsAndGroupFootersFollowTheGroups)
{
    clb::ui::kit::GridView g;
    auto cols = journalColumns();
    // operazione gets a counting group footer with its own caption, which shows as N: 2 for Cassa
    // below.
    cols[3].groupFooter.kind = clb::ui::kit::FooterKind::Count;
    cols[3].groupFooter.caption = "N: ";
    g.setColumns(cols);
    g.setRows({mov(0, "2024-01-03 00:00:00", "Cassa", "a", 10.10, 0),
               mov(1, "2024-01-01 00:00:00", "Banca", "b", 0, 5.05),
               mov(0, "2024-01-02 00:00:00", "Cassa", "c", 0.20, 0),
               mov(0, "2024-01-04 00:00:00", "Banca", "d", 1.00, 0)});
    // Banca comes before Cassa here, and sortBy then orders rows by date inside each group.
    g.setGroupBy({"conto"});
    g.sortBy("data_operazione");
    clb::ui::kit::GridModel* m = g.model();

    // Banca header, 2 rows, footer; Cassa header, 2 rows, footer.
    ASSERT_EQ(m->rowCount(), 8);
    const QVector<clb::ui::kit::GridModel::RowKind> kinds{clb::ui::kit::GridModel::GroupHeaderRow, clb::ui::kit::GridModel::DataRow, clb::ui::kit::GridModel::DataRow, clb::ui::kit::GridModel::GroupFooterRow,
                                            clb::ui::kit::GridModel::GroupHeaderRow, clb::ui::kit::GridModel::DataRow, clb::ui::kit::GridModel::DataRow, clb::ui::kit::GridModel::GroupFooterRow};
    for (int r = 0; r < kinds.size(); ++r) EXPECT_EQ(m->rowKind(r), kinds[r]) << r;
    // The group caption joins the column caption, the group value and its row count.
    EXPECT_EQ(m->index(0, 0).data(clb::ui::kit::GridModel::GroupCaptionRole).toString(), "Conto: Banca (2)");
    // Inside a group the sort order holds: Banca 01/01 (b) then 04/01 (d).
    EXPECT_EQ(m->sourceRowOf(1), 1);
    EXPECT_EQ(m->sourceRowOf(2), 3);
    // Banca's footer is row 3: entrate 1,00 comes from d alone and uscite 5,05 from b. Cassa's
    // footer is row 7: 10,10 + 0,20 = 10,30. The grid footer's 11,30 adds both groups.
    EXPECT_EQ(m->groupFooterText(3, g.columnIndex("entrate")), QString::fromUtf8("€ 1,00"));
    EXPECT_EQ(m->groupFooterText(3, g.columnIndex("uscite")), QString::fromUtf8("€ 5,05"));
    EXPECT_EQ(m->groupFooterText(7, g.columnIndex("entrate")), QString::fromUtf8("€ 10,30"));
    EXPECT_EQ(m->groupFooterText(7, g.columnIndex("operazione")), "N: 2");
    // The grid footer still covers every row.
    EXPECT_EQ(g.footerText("entrate"), QString::fromUtf8("€ 11,30"));

    // Collapsing hides the rows and the group footer; the other group stays open.
    m->setGroupExpanded(0, false);
    // Collapsing Banca removes its two rows and its footer, 8 - 3 = 5, and row 1 becomes Cassa's
    // header. expandedEntries still lists all 8.
    EXPECT_EQ(m->rowCount(), 5);
    EXPECT_EQ(m->rowKind(1), clb::ui::kit::GridModel::GroupHeaderRow);
    // Export still sees every row.
    EXPECT_EQ(m->expandedEntries().size(), 8);

    // Two levels: account, then type.
    g.setGroupBy({"conto", "tipo_movimento"});
    // Account then type gives Banca/1 (b), Banca/0 (d) and Cassa/0 (a, c). That is 2 outer and 3
    // inner headers, as many footers, and 4 data rows: 14 in all.
    EXPECT_EQ(m->rowCount(), 2 + 3 * 2 + 4 + 2);  // outer headers/footers, inner headers/footers, rows... see below
    int headers = 0, footers = 0, data = 0;
    for (int r = 0; r < m->rowCount(); ++r) {
        headers += m->rowKind(r) == clb::ui::kit::GridModel::GroupHeaderRow;
        footers += m->rowKind(r) == clb::ui::kit::GridModel::GroupFooterRow;
        data += m->rowKind(r) == clb::ui::kit::GridModel::DataRow;
    }
    EXPECT_EQ(headers, 5);  // Banca, Banca/0, Banca/1, Cassa, Cassa/0
    EXPECT_EQ(footers, 5);
    EXPECT_EQ(data, 4);
    g.setGroupFootersShown(false);
    // Hiding group footers removes the five footer rows, 14 - 5 = 9, leaving headers and data.
    EXPECT_EQ(m->rowCount(), 9);
}

TEST(GridColumns, ChooserAndHidingRules)
{
    clb::ui::kit::GridView g;
    g.setColumns(journalColumns());
    // competence is captured by reference so the predicate can be flipped later; applyColumnRules
    // applies it again. The chooser then holds conto, operazione and riferimento: the two fixed
    // columns, the two notInChooser amounts and the refused competence column drop out.
    bool competence = false;
    g.setColumnAllowed([&](const QString& f) { return competence || !f.startsWith("data_competenza"); });

    // Only columns meant for the chooser, and only allowed ones.
    EXPECT_EQ(g.chooserFields(), (QStringList{"conto", "operazione", "riferimento"}));
    // Not hideable: refused, still shown.
    EXPECT_FALSE(g.setColumnShown("entrate", false));
    // data_operazione is fixed, which refuses hiding just as notHideable does for entrate.
    EXPECT_FALSE(g.setColumnShown("data_operazione", false));
    EXPECT_TRUE(g.isColumnShown("entrate"));
    // Not allowed now: cannot be shown.
    EXPECT_FALSE(g.setColumnShown("data_competenza_inizio", true));
    EXPECT_FALSE(g.isColumnShown("data_competenza_inizio"));
    EXPECT_TRUE(g.setColumnShown("riferimento", true));
    EXPECT_TRUE(g.setColumnShown("conto", false));
    // The starting shown set loses conto and gains riferimento, and the columns keep their
    // declared order.
    EXPECT_EQ(g.shownFields(), (QStringList{"tipo_movimento", "data_operazione", "operazione", "riferimento", "entrate", "uscite"}));

    // Once competence is allowed, its column reaches the chooser after applyColumnRules. Refusing
    // it again after it was shown hides it, so the rule overrides what was chosen.
    competence = true;
    g.applyColumnRules();
    EXPECT_TRUE(g.chooserFields().contains("data_competenza_inizio"));
    EXPECT_TRUE(g.setColumnShown("data_competenza_inizio", true));
    competence = false;
    g.applyColumnRules();
    EXPECT_FALSE(g.isColumnShown("data_competenza_inizio"));

    // The header menu offers the same: no entry for a fixed column.
    QMenu menu;
    // Only checkable actions are collected, each carrying its field name as data. They must match
    // chooserFields exactly, which leaves no entry for fixed columns.
    g.fillHeaderMenu(&menu, 0);
    QStringList offered;
    for (QAction* a : menu.actions())
        if (a->isCheckable()) offered << a->data().toString();
    EXPECT_EQ(offered, g.chooserFields());
}

// The file holds three sections with CRLF line ends and a line with spaces and a semicolon.
// Storing dbgcontalibro must leave the bytes before and after its section untouched and drop its
// old Columns entry.
TEST(GridLayout, RoundTripRewritesOnlyItsOwnSection)
{
    QTemporaryDir dir;
    const QString path = dir.filePath("dbgrid");
    const QByteArray before = "[dbganagrafiche]\r\nColumns=codice,denominazione\r\nStrange = value ; kept\r\n\r\n"
                              "[dbgcontalibro]\r\nColumns=old\r\n\r\n[dbgscadenze]\r\nWidths=x:1\r\n";
    writeAll(path, before);

    clb::ui::kit::GridView g;
    g.resize(800, 400);
    g.setColumns(journalColumns());
    g.show();
    // Events are processed after show() so the view is laid out before its header is changed.
    QApplication::processEvents();
    g.setSortingEnabled(true);
    g.setColumnsMovable(true);
    g.setColumnShown("riferimento", true);
    g.setColumnShown("conto", false);
    // Moves logical section 3 to visual position 0. shownFields follows the shown order, so the
    // restored grid has to reproduce the move.
    g.tableView()->horizontalHeader()->moveSection(3, 0);  // "operazione" first
    g.setColumnWidth("operazione", 300);
    g.sortBy("entrate", Qt::DescendingOrder);
    g.setGroupBy({"conto"});
    const QStringList shown = g.shownFields();
    const int width = g.columnWidth("operazione");
    // storeLayout reports success as a bool. The whole file is then read back as bytes to compare
    // sections.
    ASSERT_TRUE(g.storeLayout(path, "dbgcontalibro"));

    const QByteArray after = readAll(path);
    EXPECT_TRUE(after.startsWith("[dbganagrafiche]\r\nColumns=codice,denominazione\r\nStrange = value ; kept\r\n\r\n[dbgcontalibro]\r\n"));
    EXPECT_TRUE(after.endsWith("\r\n[dbgscadenze]\r\nWidths=x:1\r\n"));
    EXPECT_FALSE(after.contains("Columns=old"));

    // A fresh grid takes the stored layout.
    clb::ui::kit::GridView h;
    h.resize(800, 400);
    h.setColumns(journalColumns());
    h.show();
    QApplication::processEvents();
    // restoreLayout applies shown columns and their order, sort field and direction, grouping and
    // widths. The width check allows up to 3 of difference after layout.
    ASSERT_TRUE(h.restoreLayout(path, "dbgcontalibro"));
    EXPECT_EQ(h.shownFields(), shown);
    EXPECT_EQ(h.sortField(), "entrate");
    EXPECT_EQ(h.model()->sortOrder(), Qt::DescendingOrder);
    EXPECT_EQ(h.groupBy(), QStringList{"conto"});
    EXPECT_NEAR(h.columnWidth("operazione"), width, 3);

    // Storing again changes nothing; storing another key leaves this one alone.
    ASSERT_TRUE(h.storeLayout(path, "dbgcontalibro"));
    // Storing the same layout gives identical bytes. A new key, dbgpromemoria, only appends after
    // what was already there.
    EXPECT_EQ(readAll(path), after);
    ASSERT_TRUE(g.storeLayout(path, "dbgpromemoria"));
    EXPECT_TRUE(readAll(path).startsWith(after));
}

// The file has LF line ends, a line outside any section, a line of raw bytes, an empty key, a line
// without '=', bad and negative widths, and duplicated and unknown names. restoreLayout still
// returns true and takes what it can use.
TEST(GridLayout, RestoreIgnoresGarbageAndKeepsTheRules)
{
    QTemporaryDir dir;
    const QString path = dir.filePath("dbgrid");
    writeAll(path, "garbage line\n[dbgcontalibro]\nColumns=gone,riferimento,,conto,riferimento,data_competenza_inizio\n"
                   "Widths=conto:abc,gone:40,riferimento:-5,conto:90000\nSort=nothere,desc\nGroup=nothere\n=x\nnoequals\n"
                   "\x01\x02\xff\n[other]\nColumns=conto\n");
    clb::ui::kit::GridView g;
    g.setColumns(journalColumns());
    g.setColumnAllowed([](const QString& f) { return !f.startsWith("data_competenza"); });
    // The expected order starts with riferimento and conto as listed. The duplicate, the empty
    // name, the unknown gone and the refused competence column are skipped. The fixed and
    // not-hideable columns follow, and operazione, absent from the list, is hidden.
    EXPECT_TRUE(g.restoreLayout(path, "dbgcontalibro"));
    // Unknown names skipped; fixed columns stay although the layout left them out;
    // the competence column stays hidden while not allowed.
    EXPECT_EQ(g.shownFields(), (QStringList{"riferimento", "conto", "tipo_movimento", "data_operazione", "entrate", "uscite"}));
    // Sort and Group naming unknown fields leave the grid with no sort and no grouping.
    EXPECT_EQ(g.sortField(), QString());
    EXPECT_TRUE(g.groupBy().isEmpty());

    // A missing file or section: nothing changes.
    clb::ui::kit::GridView h;
    h.setColumns(journalColumns());
    const QStringList shown = h.shownFields();
    // Both a missing file and a missing section return false and leave the shown columns as they
    // were.
    EXPECT_FALSE(h.restoreLayout(dir.filePath("none"), "dbgcontalibro"));
    EXPECT_FALSE(h.restoreLayout(path, "dbgscadenze"));
    EXPECT_EQ(h.shownFields(), shown);
}

TEST(GridEditing, EditsGoThroughTheHandlerAndTheNewItemRowAppends)
{
    clb::ui::kit::GridView g;
    // Three in-place editable columns plus a hidden ID that only the new-row handler fills.
    QVector<clb::ui::kit::GridColumn> c;
    c << clb::ui::kit::GridColumn::dateTime("data", "Data", 30).editableInPlace();
    c << clb::ui::kit::GridColumn::text("descrizione", "Descrizione", 60).editableInPlace();
    c << clb::ui::kit::GridColumn::check("completato", "Completato", 20).editableInPlace();
    c << clb::ui::kit::GridColumn::integer("ID", "ID").hidden();
    g.setColumns(c);
    g.setEditable(true);
    g.setNewItemRow(true);
    g.setRows({{QDateTime(QDate(2024, 5, 1), QTime(9, 30)), "Pagare bollo", false, 1}});
    clb::ui::kit::GridModel* m = g.model();
    // The model has one row more than the data: the new-item row at the end, which g.rowCount()
    // does not count.
    ASSERT_EQ(m->rowCount(), 2);
    // A date-time cell shows day/month/year followed by hours:minutes.
    EXPECT_EQ(m->index(0, 0).data().toString(), "01/05/2024 09:30");
    EXPECT_EQ(m->rowKind(1), clb::ui::kit::GridModel::NewItemRow);

    // The check box asks the page; a refusal keeps the old value.
    bool accept = false;
    int asked = 0;
    // The handler receives the model row, the column and the proposed value. Its return decides
    // whether the model keeps the value, and setData returns the same verdict.
    m->setEditHandler([&](int row, int col, const QVariant& v) {
        ++asked;
        EXPECT_EQ(row, 0);
        EXPECT_EQ(col, 2);
        EXPECT_TRUE(v.toBool());
        return accept;
    });
    EXPECT_FALSE(m->setData(m->index(0, 2), Qt::Checked, Qt::CheckStateRole));
    EXPECT_FALSE(m->value(0, 2).toBool());
    accept = true;
    EXPECT_TRUE(m->setData(m->index(0, 2), Qt::Checked, Qt::CheckStateRole));
    EXPECT_TRUE(m->value(0, 2).toBool());
    EXPECT_EQ(asked, 2);

    // New-item row: defaults plus the typed value, completed by the page.
    m->setNewRowDefaults({QDateTime(QDate(2024, 6, 1), QTime(8, 0)), QVariant(), false, QVariant()});
    m->setNewRowHandler([](clb::ui::kit::GridRow& r) { r[3] = 42; return true; });
    // Text made only of spaces adds no row and returns false. Real text builds a row from the
    // defaults, puts the typed value in column 1, lets the handler set ID to 42, and moves the
    // new-item row to index 2.
    EXPECT_FALSE(m->setData(m->index(1, 1), "   "));  // nothing typed, no row
    EXPECT_EQ(g.rowCount(), 1);
    EXPECT_TRUE(m->setData(m->index(1, 1), "Rinnovo"));
    ASSERT_EQ(g.rowCount(), 2);
    EXPECT_EQ(g.value(1, "descrizione"), "Rinnovo");
    EXPECT_EQ(g.value(1, "ID").toInt(), 42);
    EXPECT_EQ(m->rowKind(2), clb::ui::kit::GridModel::NewItemRow);
    // A read-only grid refuses edits.
    g.setEditable(false);
    // setEditable(false) makes setData refuse even on an existing data row.
    EXPECT_FALSE(m->setData(m->index(0, 1), "x"));
}

TEST(GridSelection, MultiSelectAndSortingKeepSourceRows)
{
    clb::ui::kit::GridView g;
    g.setColumns(journalColumns());
    g.setMultiSelect(true);
    g.setSortingEnabled(true);
    // Amounts 3, 1 and 2 sit in source rows 0, 1 and 2, so ascending order puts source 1 first and
    // descending puts source 0 first.
    g.setRows({mov(0, "", "A", "z", 3, 0), mov(0, "", "B", "y", 1, 0), mov(0, "", "C", "x", 2, 0)});
    g.show();
    // Header click sorts ascending, a second click descending.
    QHeaderView* h = g.tableView()->horizontalHeader();
    // x lies 5 inside the entrate section, and the clicks land half way down the header.
    const int x = h->sectionViewportPosition(g.columnIndex("entrate")) + 5;
    QTest::mouseClick(h->viewport(), Qt::LeftButton, {}, QPoint(x, h->height() / 2));
    EXPECT_EQ(g.sortField(), "entrate");
    EXPECT_EQ(g.model()->sourceRowOf(0), 1);
    QTest::mouseClick(h->viewport(), Qt::LeftButton, {}, QPoint(x, h->height() / 2));
    EXPECT_EQ(g.model()->sourceRowOf(0), 0);

    // setCurrentRow and currentRow use source rows. Under descending order, source 2 sits at
    // display row 1.
    g.setCurrentRow(2);
    EXPECT_EQ(g.currentRow(), 2);
    // Adds display row 0, which is source 0, to the selection. selectedRows gives source rows in
    // display order: source 0 (3) then source 2 (2).
    g.tableView()->selectionModel()->select(g.model()->index(0, 0),
                                            QItemSelectionModel::Select | QItemSelectionModel::Rows);
    // Display order (descending by amount): source 0 then 2.
    EXPECT_EQ(g.selectedRows(), (QVector<int>{0, 2}));
}

TEST(GridEditing, MouseAndKeysReachTheHandlerAndTheActivation)
{
    clb::ui::kit::GridView g;
    g.resize(600, 300);
    QVector<clb::ui::kit::GridColumn> c;
    c << clb::ui::kit::GridColumn::text("descrizione", "Descrizione", 60);
    c << clb::ui::kit::GridColumn::check("completato", "Completato", 20).editableInPlace();
    g.setColumns(c);
    g.setRows({{"uno", false}, {"due", true}});
    g.show();
    QApplication::processEvents();
    QTableView* t = g.tableView();
    QVector<int> activated;
    QObject::connect(&g, &clb::ui::kit::GridView::rowActivated, [&](int r) { activated << r; });

    // Read-only grid: a click on the check box changes nothing; Enter and double click activate.
    const QRect checkCell = t->visualRect(g.model()->index(1, 1));
    // While read-only, clicking row 1's check box leaves it true.
    QTest::mouseClick(t->viewport(), Qt::LeftButton, {}, checkCell.center());
    EXPECT_TRUE(g.value(1, "completato").toBool());
    g.setCurrentRow(0);
    // Return on the current row 0 emits rowActivated(0).
    QTest::keyClick(t, Qt::Key_Return);
    const QPoint second = t->visualRect(g.model()->index(1, 0)).center();
    // The single click only selects row 1, and the double click that follows activates it, so
    // activated is exactly 0 then 1.
    QTest::mouseClick(t->viewport(), Qt::LeftButton, {}, second);  // a double click follows a press
    QTest::mouseDClick(t->viewport(), Qt::LeftButton, {}, second);
    EXPECT_EQ(activated, (QVector<int>{0, 1}));

    // Editable: the click toggles through the handler, which can refuse.
    g.setEditable(true);
    QVector<bool> offered;
    bool accept = false;
    // The handler records each proposed value. Both clicks propose false, the toggle of the
    // current true, and only the accepted one changes the cell.
    g.model()->setEditHandler([&](int, int, const QVariant& v) { offered << v.toBool(); return accept; });
    QTest::mouseClick(t->viewport(), Qt::LeftButton, {}, checkCell.center());
    EXPECT_TRUE(g.value(1, "completato").toBool());
    accept = true;
    QTest::mouseClick(t->viewport(), Qt::LeftButton, {}, checkCell.center());
    EXPECT_FALSE(g.value(1, "completato").toBool());
    EXPECT_EQ(offered, (QVector<bool>{false, false}));
    // Amount captions are right-aligned, text captions left.
    clb::ui::kit::GridModel m;
    m.setColumns({clb::ui::kit::GridColumn::money("entrate", "Entrate"), clb::ui::kit::GridColumn::text("conto", "Conto")});
    EXPECT_TRUE(m.headerData(0, Qt::Horizontal, Qt::TextAlignmentRole).value<Qt::Alignment>() & Qt::AlignRight);
    EXPECT_TRUE(m.headerData(1, Qt::Horizontal, Qt::TextAlignmentRole).value<Qt::Alignment>() & Qt::AlignLeft);
}

TEST(GridRows, RowsGrowToTheirTextOnlyWhenAskedAndAsTheyComeIntoView)
{
    clb::ui::kit::GridView g;
    g.resize(600, 400);
    g.setColumns({clb::ui::kit::GridColumn::text("codice", "Codice", 80), clb::ui::kit::GridColumn::text("denominazione", "Denominazione", 20)});
    QVector<clb::ui::kit::GridRow> rows;
    const QString longText = QStringLiteral("Una denominazione lunga che in una colonna stretta va a capo più volte");
    // Odd rows get the long text, which wraps in the narrow second column. Even rows stay short.
    for (int i = 0; i < 100000; ++i) rows << clb::ui::kit::GridRow{QString::number(i), i % 2 ? longText : QStringLiteral("Breve")};
    g.show();
    QApplication::processEvents();
    QTableView* t = g.tableView();
    // The default section size is the one-line height that rows not yet measured keep.
    const int plain = t->verticalHeader()->defaultSectionSize();

    g.setRowsFitText(true);
    // Only the rows in view are measured: ten times the rows costs about ten
    // times as much to load, not a hundred.
    const double grows = clb::test::growth(
        [&](int n) {
            // Each call loads the first n rows and lets the view handle its events, so the timing
            // includes sizing the rows in view.
            g.setRows(rows.mid(0, n));
            QApplication::processEvents();
        },
        10000, 100000);
    std::printf("fit-text rows, 100000 against 10000: %.1f times\n", grows);
    // 40 leaves room for noise above the tenfold of a linear cost while staying well below the
    // hundredfold of a quadratic one.
    EXPECT_LT(grows, 40.0);
    g.setRows(rows);
    QApplication::processEvents();
    // After loading every row, rows 0 and 1 are in view and measured.
    EXPECT_GT(t->rowHeight(1), plain * 2);  // wrapped on several lines
    EXPECT_LE(t->rowHeight(0), plain + 8);  // a short text stays one line
    EXPECT_EQ(t->rowHeight(99999), plain);  // not looked at yet
    // Scrolling to the end measures the last rows, and the repeated processEvents lets queued
    // resizing finish. rowAt near the viewport bottom must still be 99999, so growing rows do not
    // push the end out of sight.
    t->scrollToBottom();
    for (int i = 0; i < 10; ++i) QApplication::processEvents();
    EXPECT_GT(t->rowHeight(99999), plain * 2);
    EXPECT_EQ(t->rowAt(t->viewport()->height() - 2), 99999);  // the end stays in sight

    // A wider column needs fewer lines.
    const int tall = t->rowHeight(99999);
    // With a wider grid the text wraps over fewer lines, and the last row is measured again,
    // shorter.
    g.resize(1400, 400);
    for (int i = 0; i < 10; ++i) QApplication::processEvents();
    EXPECT_LT(t->rowHeight(99999), tall);

    // Off again: every row back to one line.
    g.setRowsFitText(false);
    QApplication::processEvents();
    // Turning fitting off restores the default height even for rows measured earlier.
    EXPECT_EQ(t->rowHeight(99999), plain);
}

// Loading, scrolling and regrouping a list grow with its length, not with its
// square: 100,000 rows against 10,000 within a factor (the times themselves
// are for bench/).
TEST(GridPerformance, HundredThousandRowsLoadAndScroll)
{
    clb::ui::kit::GridView g;
    g.resize(1000, 600);
    g.setColumns(journalColumns());
    QVector<clb::ui::kit::GridRow> all;
    all.reserve(100000);
    // Rows alternate type 0 and 1, with entrate i × 0.01, uscite 0.5 and all in Cassa.
    for (int i = 0; i < 100000; ++i)
        all << mov(i % 2, QStringLiteral("2024-01-01 10:00:00"), "Cassa", QStringLiteral("Operazione %1").arg(i), i * 0.01, 0.5);
    g.show();
    QScrollBar* sb = g.tableView()->verticalScrollBar();
    // load clears grouping first, so every measurement starts from an ungrouped list.
    auto load = [&](int n) {
        g.setGroupBy({});
        g.setRows(all.mid(0, n));
        QApplication::processEvents();
    };
    // scroll loads, then moves the scroll bar in 51 steps from top to bottom and repaints each
    // time, so painting is timed together with loading.
    auto scroll = [&](int n) {
        load(n);
        for (int step = 0; step <= 50; ++step) {
            sb->setValue(sb->maximum() * step / 50);
            g.tableView()->viewport()->repaint();
        }
    };
    // regroup groups by type and sorts by entrate, in a direction chosen by n being odd or even.
    auto regroup = [&](int n) {
        g.setGroupBy({"tipo_movimento"});
        g.sortBy("entrate", n % 2 ? Qt::AscendingOrder : Qt::DescendingOrder);
        QApplication::processEvents();
    };
    const double loadGrowth = clb::test::growth(load, 10000, 100000);
    const double scrollGrowth = clb::test::growth(scroll, 10000, 100000);
    // Regrouping is measured on lists already loaded.
    load(10000);
    QElapsedTimer t;
    t.start();
    regroup(10000);
    // The small time is clamped to at least 1 ns, so the ratio never divides by zero.
    const qint64 small = std::max<qint64>(t.nsecsElapsed(), 1);
    load(100000);
    t.restart();
    regroup(100000);
    const double regroupGrowth = double(t.nsecsElapsed()) / double(small);
    std::printf("100000 against 10000 rows: load %.1f, load and scroll %.1f, group and sort %.1f times\n", loadGrowth,
                scrollGrowth, regroupGrowth);
    EXPECT_LT(loadGrowth, 40.0);
    EXPECT_LT(scrollGrowth, 40.0);
    EXPECT_LT(regroupGrowth, 40.0);

    g.setGroupBy({});
    g.setRows(all);
    QApplication::processEvents();
    EXPECT_EQ(g.footerText("operazione"), QString::fromUtf8("N° Movimenti: 100000"));
    // Worked: 0.01 × (0 + 1 + … + 99999) = 0.01 × 4999950000 = 49.999.500,00, which is 4999950000
    // cents, exact in fixed point.
    EXPECT_EQ(g.footerSum("entrate"), clb::store::Money::fromCents(4999950000LL));
    g.setGroupBy({"tipo_movimento"});
    g.sortBy("entrate", Qt::DescendingOrder);
    QApplication::processEvents();
    // Two type groups, each with a header and a footer, give 100000 + 4 rows.
    EXPECT_EQ(g.model()->rowCount(), 100000 + 4);
    // The first group's header is row 0, its 50000 data rows are 1 to 50000 and its footer is
    // 50001, where uscite is 50000 × 0.5 = 25.000,00.
    EXPECT_EQ(g.model()->groupFooterText(1 + 50000, g.columnIndex("uscite")), QString::fromUtf8("€ 25.000,00"));
}

namespace {

// The same rows kept elsewhere, given through the source interface.
class VectorSource final : public clb::ui::kit::GridRowSource {
public:
    // Owns its rows; rowCount and value(row, column) answer from the vector, and the grid reads
    // rows through them.
    explicit VectorSource(QVector<clb::ui::kit::GridRow> rows) : rows_(std::move(rows)) {}
    int rowCount() const override { return int(rows_.size()); }
    QVariant value(int row, int column) const override { return rows_[row].value(column); }
private:
    QVector<clb::ui::kit::GridRow> rows_;
};

// Everything a grid shows and writes out, row by row and column by column.
QStringList shownGrid(const clb::ui::kit::GridModel& m)
{
    // Flattens every cell into one string: display text, foreground colour name, edit value and
    // source row. It then adds each column's footer text and raw units, and each expandedEntries
    // item with its kind, index and, for group entries, header text. Equal lists mean two grids
    // show and export the same.
    QStringList out;
    for (int r = 0; r < m.rowCount(); ++r)
        for (int c = 0; c < m.columnCount(); ++c) {
            const QModelIndex i = m.index(r, c);
            out << QString("%1/%2 %3 %4 %5 %6").arg(r).arg(c).arg(i.data().toString(),
                      i.data(Qt::ForegroundRole).value<QColor>().name(), i.data(Qt::EditRole).toString(),
                      QString::number(i.data(clb::ui::kit::GridModel::SourceRowRole).toInt()));
        }
    for (int c = 0; c < m.columnCount(); ++c)
        out << "footer " + m.footerText(c) + " " + QString::number(m.footerSum(c).units());
    for (const auto& e : m.expandedEntries())
        out << QString("entry %1 %2 %3").arg(int(e.kind)).arg(e.index)
                   .arg(e.kind == clb::ui::kit::GridModel::DataRow ? QString() : m.groupHeaderText(e.index));
    return out;
}

} // namespace

// Rows a page keeps itself look, sort, group, add up and edit exactly as the
// same rows handed over as a copy.
TEST(GridRowSource, SameGridAsTheRowsItGives)
{
    // Group footers count on operazione and sum on entrate. uscite gets a textFor that blanks it
    // on type 0 rows and a colorFor that turns it red above 5, so per-row callbacks are compared
    // too. The fifth row has an empty account and 3,333.
    auto cols = journalColumns();
    cols[3].groupFooter.kind = clb::ui::kit::FooterKind::Count;
    cols[6].groupFooter.kind = clb::ui::kit::FooterKind::Sum;
    cols[7].textFor = [](const clb::ui::kit::GridRow& r) { return r[0].toInt() == 0 ? QString() : r[7].toString(); };
    cols[7].colorFor = [](const clb::ui::kit::GridRow& r) { return r[7].toDouble() > 5 ? QColor(Qt::red) : QColor(); };
    const QVector<clb::ui::kit::GridRow> rows = {
        mov(0, "2024-01-03 00:00:00", "Cassa", "a", 10.10, 0), mov(1, "2024-01-01 00:00:00", "Banca", "b", 0, 5.05),
        mov(0, "2024-01-02 00:00:00", "Cassa", "c", 0.20, 0), mov(1, "2024-01-04 00:00:00", "Banca", "d", 0, 7.5),
        mov(0, "2024-01-02 00:00:00", QString(), "e", 3.333, 0)};
    clb::ui::kit::GridView copied, kept;
    copied.setColumns(cols);
    kept.setColumns(cols);
    copied.setRows(rows);
    // One grid copies the rows; the other reads the same rows through the source, which the grid
    // shares ownership of.
    kept.setRowSource(std::make_shared<VectorSource>(rows));

    struct Case { const char* what; QStringList groups; QString sort; Qt::SortOrder order; };
    const Case cases[] = {
        {"as given", {}, {}, Qt::AscendingOrder},
        {"by date, descending", {}, "data_operazione", Qt::DescendingOrder},
        {"by description", {}, "operazione", Qt::AscendingOrder},
        {"grouped by account", {"conto"}, "data_operazione", Qt::AscendingOrder},
        {"grouped by account and type", {"conto", "tipo_movimento"}, "uscite", Qt::DescendingOrder},
    };
    // Both grids get each grouping and sort. Their full output and their worksheets must then
    // match.
    for (const Case& c : cases) {
        for (clb::ui::kit::GridView* g : {&copied, &kept}) {
            g->setGroupBy(c.groups);
            g->sortBy(c.sort, c.order);
        }
        EXPECT_EQ(shownGrid(*kept.model()), shownGrid(*copied.model())) << c.what;
        // The worksheet is written from the same values.
        const clb::reports::XlsxSheet a = clb::ui::kit::XlsxWriter::sheetOf(kept), b = clb::ui::kit::XlsxWriter::sheetOf(copied);
        ASSERT_EQ(a.rows.size(), b.rows.size()) << c.what;
        for (int r = 0; r < a.rows.size(); ++r) {
            EXPECT_EQ(int(a.rows[r].kind), int(b.rows[r].kind)) << c.what << " row " << r;
            EXPECT_EQ(a.rows[r].cells, b.rows[r].cells) << c.what << " row " << r;
        }
    }
    EXPECT_EQ(kept.rowCount(), 5);
    // Worked: 10,10 + 0,20 + 3,333 = 13,633, shown as 13,63.
    EXPECT_EQ(kept.footerText("entrate"), QString::fromUtf8("€ 13,63"));

    // An edit changes that value alone.
    for (clb::ui::kit::GridView* g : {&copied, &kept})
        g->model()->setValue(1, 3, "bb");
    EXPECT_EQ(kept.value(1, "operazione").toString(), "bb");
    EXPECT_EQ(shownGrid(*kept.model()), shownGrid(*copied.model()));
}

// Fitted to a narrow width, dates and amounts keep their whole text, cells and
// footer sums alike, an icon column its caption, and the grid scrolls
// sideways; given room, the columns
// fill the width exactly as before.
TEST(GridColumns, DatesAndAmountsNeverNarrowerThanTheirText)
{
    // Width 300 must overflow and scroll. At 1400 it must not, and the fitted widths must add up
    // to the viewport.
    struct Case {
        int width;
        bool scrolls;
    };
    for (const Case c : {Case{300, true}, Case{1400, false}}) {
        SCOPED_TRACE(c.width);
        QWidget host;
        // The grid is a child of host, which deletes it under Qt's ownership, and its geometry is
        // set by hand.
        auto* g = new clb::ui::kit::GridView(&host);
        g->setColumns(journalColumns());
        g->setFitColumnsToWidth(true);
        g->setRows({mov(0, "2026-01-01", "Cassa", "Incasso", 1512345.67, 0),
                    mov(1, "2026-12-31", "Banca", "Pagamento", 0, -98765.43),
                    mov(0, "2026-06-15", "Cassa", "Piccolo", 0.5, 0)});
        g->setGeometry(0, 0, c.width, 300);
        host.resize(c.width, 300);
        host.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&host));
        QApplication::processEvents();

        QTableView* t = g->tableView();
        // For each column, the widest cell text, and the footer text in bold when that footer is
        // bold, plus 8 must fit the column. contentWidth must not exceed the column width.
        for (const char* field : {"data_operazione", "entrate", "uscite"}) {
            SCOPED_TRACE(field);
            const int col = g->columnIndex(field);
            const QFontMetrics fm(t->font());
            int widest = 0;
            for (int r = 0; r < g->rowCount(); ++r)
                widest = std::max(widest, fm.horizontalAdvance(g->model()->displayText(r, col)));
            QFont ff = t->font();
            ff.setBold(g->model()->column(col).footer.bold);
            widest = std::max(widest, QFontMetrics(ff).horizontalAdvance(g->footerText(field)));
            EXPECT_GT(widest, 0);
            EXPECT_GE(g->columnWidth(field), widest + 8);   // the cell's margins left and right
            EXPECT_LE(g->contentWidth(field), g->columnWidth(field));
        }
        // The icon column shows its caption whole.
        EXPECT_GE(g->columnWidth("tipo_movimento"), t->horizontalHeader()->fontMetrics().horizontalAdvance("Tipo") + 8);
        // A scroll bar maximum above zero means the columns are wider than the viewport.
        EXPECT_EQ(t->horizontalScrollBar()->maximum() > 0, c.scrolls);
        if (!c.scrolls) {
            int sum = 0;
            for (const QString& f : g->shownFields()) sum += g->columnWidth(f);
            // Without scrolling, the shown columns' widths add up exactly to the viewport width.
            EXPECT_EQ(sum, t->viewport()->width());
        }
    }
}

// A date cell is edited with the program's date field: typing over a cell
// reads the short forms like every other date field, a date-and-time cell
// reads the time too, and Enter stores it.
TEST(GridEditing, DateCellsTakeTypedDates)
{
    // Each case gets a fresh grid with a date column (0) and a date-time column (1). seen takes
    // the value offered to the edit handler.
    struct Case {
        const char* typed;
        int column;
        QVariant stored;
    };
    const QDate nov1(2026, 11, 1);
    const Case cases[] = {
        {"01/11/2026", 0, nov1},
        {"1/11/26", 0, nov1},
        {"011126", 0, nov1},
        {"01112026", 0, nov1},
        {"1/11/26 9:05", 1, QDateTime(nov1, QTime(9, 5))},
        {"011126", 1, QDateTime(nov1, QTime(0, 0))},    // a date alone: no time of day made up
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed);
        clb::ui::kit::GridView g;
        g.setColumns({clb::ui::kit::GridColumn::date("scadenza", "Scadenza", 30).editableInPlace(),
                      clb::ui::kit::GridColumn::dateTime("data", "Data", 30).editableInPlace()});
        g.setEditable(true);
        g.setRows({{QDate(2026, 5, 15), QDateTime(QDate(2026, 5, 15), QTime(8, 30))}});
        QVariant seen;
        g.model()->setEditHandler([&](int, int, const QVariant& v) { seen = v; return true; });
        g.resize(500, 200);
        g.show();
        g.activateWindow();
        // Waits for activation so the key events reach the table.
        ASSERT_TRUE(QTest::qWaitForWindowActive(&g));
        QTableView* t = g.tableView();
        t->setFocus();
        t->setCurrentIndex(g.model()->index(0, c.column));
        // typing on the cell opens the editor with the first key, which it keeps
        const QString typed = QString::fromUtf8(c.typed);
        // The first character opens the editor. Focus then sits on a QLineEdit inside a DateField,
        // which must have kept that character, since the full text is compared after the rest is
        // typed.
        QTest::keyClicks(t, typed.left(1));
        QWidget* editor = QApplication::focusWidget();
        ASSERT_NE(qobject_cast<QLineEdit*>(editor), nullptr);
        ASSERT_NE(qobject_cast<clb::ui::kit::DateField*>(editor->parentWidget()), nullptr);
        QTest::keyClicks(editor, typed.mid(1));
        EXPECT_EQ(qobject_cast<QLineEdit*>(editor)->text(), typed);
        QTest::keyClick(editor, Qt::Key_Return);
        // Return commits the edit, and qWaitFor polls for up to 2000 ms until the handler has seen
        // a valid value.
        EXPECT_TRUE(QTest::qWaitFor([&] { return seen.isValid(); }, 2000));
        // A date column stores a QDate and a date-time column a QDateTime. Both the handler and
        // the model must hold exactly that value.
        EXPECT_EQ(seen, c.stored);
        EXPECT_EQ(g.model()->value(0, c.column), c.stored);
    }
}
