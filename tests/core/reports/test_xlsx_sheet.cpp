#include <gtest/gtest.h>
#include <QDate>
#include <QTemporaryDir>
#include "XlsxReader.h"
#include "core/reports/DataSet.h"
#include "core/reports/XlsxSheet.h"
#include "core/store/Money.h"

// Cases build their records with aggregates naming only the fields they need;
// the rest keep their defaults on purpose.
#pragma GCC diagnostic ignored "-Wmissing-field-initializers"

using namespace clb::reports;
using clb::store::Money;
using clb::test::readSheet;

TEST(XlsxSheet, DataSetRowsByColumnFormat)
{
    CLB_REQUIRE_UNZIP();
    DataSet data(QStringList{"data", "operazione", "importo", "quando", "n", "pagato", "extra"});
    data.addRow(QVariantList{QDate(2024, 5, 1), "Spesa", QVariant::fromValue(Money::fromDouble(1234.567)),
                             QDateTime(QDate(2024, 5, 1), QTime(12, 0)), 3, true, "non mostrata"});
    data.addRow(QVariantList{"2024-05-02 00:00:00", QVariant(), QVariant::fromValue(Money::fromDouble(-5)),
                             QVariant(), qint64(0), false});
    // Columns picked by field, in their own order; "extra" is not shown.
    XlsxSheet sheet = sheetFromDataSet(data, {{"Importo", CellFormat::Money, 14, "importo"},
                                              {"Data", CellFormat::Date, 12, "data"},
                                              {"Operazione", CellFormat::Text, 30, "operazione"},
                                              {"Quando", CellFormat::DateTime, 16, "quando"},
                                              {"N", CellFormat::Integer, 6, "n"},
                                              {"Pagato", CellFormat::Boolean, 6, "pagato"}});
    sheet.currencySymbol = "CHF";
    sheet.rows.append({SheetRowKind::Footer, {QVariant::fromValue(Money::fromDouble(1229.57)), QString(), "Totale"}});
    QTemporaryDir dir;
    const QString path = dir.filePath("elenco.xlsx");
    QString error;
    ASSERT_TRUE(writeXlsx(sheet, path, &error)) << error.toStdString();

    const auto s = readSheet(path);
    EXPECT_EQ(s.at("A1").value, "Importo");
    EXPECT_EQ(s.at("F1").value, "Pagato");
    EXPECT_FALSE(s.cells.contains("G1"));
    // Amounts: numbers rounded to cents with the settings' symbol in the format.
    EXPECT_EQ(s.at("A2").type, "n");
    EXPECT_EQ(s.at("A2").value, "1234.57");
    EXPECT_EQ(s.at("A2").format, "\"CHF\" #,##0.00;-\"CHF\" #,##0.00");
    EXPECT_EQ(s.at("A3").value, "-5");
    // Dates as serials with a date format, whether given as a date or as stored text.
    EXPECT_EQ(s.at("B2").value, "45413");
    EXPECT_EQ(s.at("B2").format, "dd/mm/yyyy");
    EXPECT_EQ(s.at("B3").value, "45414");
    EXPECT_EQ(s.at("C2").value, "Spesa");
    EXPECT_FALSE(s.cells.contains("C3"));   // a null cell is left out
    EXPECT_EQ(s.at("D2").value, "45413.5");
    EXPECT_EQ(s.at("D2").format, "dd/mm/yyyy hh:mm");
    EXPECT_EQ(s.at("E2").value, "3");
    EXPECT_EQ(s.at("F2").type, "b");
    EXPECT_EQ(s.at("F2").value, "1");
    EXPECT_EQ(s.at("F3").value, "0");
    // The footer as the last row: the figure as a number, the text as text.
    EXPECT_EQ(s.lastRow, 4);
    EXPECT_EQ(s.at("A4").value, "1229.57");
    EXPECT_EQ(s.at("C4").value, "Totale");
}

TEST(XlsxSheet, TextInAnAmountColumnAndGroupRows)
{
    CLB_REQUIRE_UNZIP();
    XlsxSheet sheet;
    sheet.columns = {{"Conto", CellFormat::Text, 20}, {"Importo", CellFormat::Money, 14}};
    sheet.rows = {{SheetRowKind::Group, {"Cassa"}},
                  {SheetRowKind::Data, {"Spesa", "n.d."}},   // a text the row chose
                  {SheetRowKind::GroupFooter, {QVariant(), 12.5}}};
    QTemporaryDir dir;
    const QString path = dir.filePath("g.xlsx");
    ASSERT_TRUE(writeXlsx(sheet, path));
    const auto s = readSheet(path);
    EXPECT_EQ(s.at("A2").value, "Cassa");
    EXPECT_EQ(s.at("B3").type, "s");
    EXPECT_EQ(s.at("B3").value, "n.d.");
    EXPECT_FALSE(s.cells.contains("A4"));
    EXPECT_EQ(s.at("B4").value, "12.5");
}

TEST(XlsxSheet, UnwritablePathIsAnError)
{
    XlsxSheet sheet;
    sheet.columns = {{"A", CellFormat::Text, 10}};
    QString error;
    EXPECT_FALSE(writeXlsx(sheet, "/nonexistent/dir/x.xlsx", &error));
    EXPECT_TRUE(error.contains("x.xlsx")) << error.toStdString();
}
