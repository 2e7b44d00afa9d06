/*
 * Checks that a paginated printout becomes a spreadsheet whose cells keep the printed texts. Texts
 * are read as numbers, amounts or dates where they parse as such. printout builds a two-page
 * Document by hand, documentSheet turns it into a sheet, and writeXlsx saves it. readSheet then
 * reads back each cell's type, value, number format, weight and alignment. The test needs unzip to
 * open the saved file and is skipped without it. It runs once with the default currency symbol and
 * once with CHF.
 */
#include <gtest/gtest.h>
#include <QTemporaryDir>
#include "XlsxReader.h"
#include "core/reports/DocumentSheet.h"
#include "core/reports/XlsxSheet.h"
#include "core/store/Money.h"

using namespace clb::reports;
using clb::store::Money;
using clb::test::haveUnzip;
using clb::test::readSheet;

namespace {

// Builds a text item 4 mm high at the given place, setting only kind, place, text, weight and
// alignment.
PlacedItem text(double x, double y, double w, const QString& t, bool bold = false, HAlign align = HAlign::Left)
{
    PlacedItem it;
    it.kind = ElementKind::Text;
    it.rect = QRectF(x, y, w, 4);
    it.text = t;
    it.font.bold = bold;
    it.align = align;
    return it;
}

// Two pages of a printout: a title, headings, a row of two items one
// millimetre apart, an amount, a date, a count, an unformatted amount, texts
// that only look like a date or an amount, a bold total, a line and an empty
// text that make no cell.
Document printout(const QString& symbol)
{
    // An empty symbol means the default currency symbol, as in the test that reads the sheet back.
    const QString sym = symbol.isEmpty() ? clb::store::defaultCurrencySymbol() : symbol;
    const HAlign right = HAlign::Right;
    RenderedPage one;
    one.items = {
        text(10, 10, 100, QStringLiteral("RIEPILOGO RELATIVO AL MESE: MAGGIO 2026"), true),
        text(10, 20, 30, QStringLiteral("Conto"), true),
        text(50, 20, 30, QStringLiteral("Entrate"), true, right),
        text(90, 20, 20, QStringLiteral("Data"), true),
        text(10, 26, 30, QStringLiteral("Cassa")),
        text(10.5, 27, 20, QStringLiteral("contanti")),
        text(50, 26, 30, Money::fromDouble(1234.5).toCurrency(sym), false, right),
        text(90, 26, 20, QStringLiteral("12/05/2026"), true),
        text(10, 32, 30, QStringLiteral("Movimenti")),
        text(50, 32, 30, QStringLiteral("12"), false, right),
        text(10, 38, 30, QStringLiteral("Saldo giornaliero")),
        text(50, 38, 30, QStringLiteral("-1234,5"), true, right),
        text(10, 44, 30, QStringLiteral("31/02/2026")),
        text(50, 44, 30, QStringLiteral("Totale ") + sym + QStringLiteral(" circa"), false, right),
        text(10, 50, 30, QStringLiteral("riga\runo")),
        text(50, 50, 30, Money::fromDouble(-34).toCurrency(sym), true, right),
        text(90, 50, 20, Money::fromDouble(5).toCurrency(sym)),
        text(10, 56, 30, QString()),
    };
    PlacedItem line;
    line.kind = ElementKind::Line;
    line.rect = QRectF(10, 60, 100, 0);
    one.items.push_back(line);
    RenderedPage two;
    two.items = {text(10, 10, 30, QStringLiteral("Pagina due"))};
    Document doc;
    doc.pages = {one, two};
    return doc;
}

} // namespace

// Every cell of the sheet read back: its kind, value, number format, weight
// and alignment; amounts are figures under the settings' own symbol too.
TEST(DocumentSheet, CellsReadBack)
{
    if (!haveUnzip()) GTEST_SKIP() << "unzip not installed";
    // The empty string stands for the settings' default symbol; CHF checks that the number format
    // follows another symbol too.
    for (const QString& symbol : {QString(), QStringLiteral("CHF")}) {
        SCOPED_TRACE(symbol.toStdString());
        const QString sym = symbol.isEmpty() ? clb::store::defaultCurrencySymbol() : symbol;
        // Amount cells carry a format that puts the quoted symbol before the figure, with a
        // leading minus for negatives.
        const QString money = QStringLiteral("\"%1\" #,##0.00;-\"%1\" #,##0.00").arg(sym);
        const QString date = QStringLiteral("dd/mm/yyyy");
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("riepilogo.xlsx"));
        QString error;
        ASSERT_TRUE(writeXlsx(documentSheet(printout(symbol), QStringLiteral("Riepilogo"), symbol), path, &error))
            << error.toStdString();
        // Rows and columns come from item positions. Items at y 20 to 50 fill rows 2 to 7, the
        // text of page two continues at row 8, and x 10, 50 and 90 give columns A, B and C.
        const clb::test::Sheet s = readSheet(path);
        // The expected cells show how texts are read. Cassa and contanti lie 1 mm apart and join
        // with a space. Right-aligned amounts become figures with the money format and no explicit
        // alignment. The date becomes a number with the date format, aligned left. Both plain 12
        // and -1234,5 with its decimal comma become figures. 31/02/2026, an amount with words
        // around it, and an amount in a left-aligned item stay text. A carriage return becomes a
        // line feed.
        const struct {
            const char* ref;
            const char* type;
            QString value;
            QString format;
            bool bold;
            const char* align;
        } cells[] = {
            {"A1", "s", QStringLiteral("RIEPILOGO RELATIVO AL MESE: MAGGIO 2026"), QString(), true, ""},
            {"A2", "s", QStringLiteral("Conto"), QString(), true, ""},
            {"B2", "s", QStringLiteral("Entrate"), QString(), true, "right"},
            {"C2", "s", QStringLiteral("Data"), QString(), true, ""},
            {"A3", "s", QStringLiteral("Cassa contanti"), QString(), false, ""},
            {"B3", "n", QStringLiteral("1234.5"), money, false, ""},
            {"C3", "n", QStringLiteral("46154"), date, false, "left"},
            {"A4", "s", QStringLiteral("Movimenti"), QString(), false, ""},
            {"B4", "n", QStringLiteral("12"), QString(), false, "right"},
            {"A5", "s", QStringLiteral("Saldo giornaliero"), QString(), false, ""},
            {"B5", "n", QStringLiteral("-1234.5"), QString(), true, "right"},
            {"A6", "s", QStringLiteral("31/02/2026"), QString(), false, ""},
            {"B6", "s", QStringLiteral("Totale ") + sym + QStringLiteral(" circa"), QString(), false, "right"},
            {"A7", "s", QStringLiteral("riga\nuno"), QString(), false, ""},
            {"B7", "n", QStringLiteral("-34"), money, true, ""},
            {"C7", "s", Money::fromDouble(5).toCurrency(sym), QString(), false, ""},
            {"A8", "s", QStringLiteral("Pagina due"), QString(), false, ""},   // the data go on: no gap at the page break
        };
        for (const auto& c : cells) {
            SCOPED_TRACE(c.ref);
            const clb::test::Sheet::Cell got = s.at(QString::fromLatin1(c.ref));
            EXPECT_EQ(got.type, QString::fromLatin1(c.type));
            EXPECT_EQ(got.value, c.value);
            EXPECT_EQ(got.format, c.format);
            EXPECT_EQ(got.bold, c.bold);
            EXPECT_EQ(got.align, QString::fromLatin1(c.align));
        }
        // There are no other cells, because the line and the empty text make none.
        EXPECT_EQ(s.cells.size(), qsizetype(std::size(cells)));
        // The page break adds no blank row, so the sheet ends at row 8.
        EXPECT_EQ(s.lastRow, 8);
        EXPECT_EQ(s.name, QStringLiteral("Riepilogo"));
        // each column as wide as the room to the next one: 70, 10 and 25 mm
        ASSERT_EQ(s.widths.size(), 3);
        // Each width reads back as half its millimetres, so 70 mm gives 35, within one unit.
        EXPECT_NEAR(s.widths.value(1), 35, 1);
        EXPECT_NEAR(s.widths.value(2), 5, 1);
        EXPECT_NEAR(s.widths.value(3), 12.5, 1);
    }
}
