#include <gtest/gtest.h>
#include <QDate>
#include <QTemporaryDir>
#include "XlsxReader.h"
#include "core/reports/DataSet.h"
#include "core/reports/XlsxSheet.h"
#include "core/store/Money.h"

using namespace Qt::StringLiterals;

// Cases build their records with aggregates naming only the fields they need;
// the rest keep their defaults on purpose.
#pragma GCC diagnostic ignored "-Wmissing-field-initializers"

using namespace clb::reports;
using clb::store::Money;
using clb::test::readSheet;

TEST(XlsxSheet, DataSetRowsByColumnFormat)
{
    CLB_REQUIRE_UNZIP();
    DataSet data(QStringList{u"data"_s, u"operazione"_s, u"importo"_s, u"quando"_s, u"n"_s, u"pagato"_s, u"extra"_s});
    data.addRow(QVariantList{QDate(2024, 5, 1), u"Spesa"_s, QVariant::fromValue(Money::fromDouble(1234.567)),
                             QDateTime(QDate(2024, 5, 1), QTime(12, 0)), 3, true, u"non mostrata"_s});
    data.addRow(QVariantList{u"2024-05-02 00:00:00"_s, QVariant(), QVariant::fromValue(Money::fromDouble(-5)),
                             QVariant(), qint64(0), false});
    // Columns picked by field, in their own order; "extra" is not shown.
    XlsxSheet sheet = sheetFromDataSet(data, {{u"Importo"_s, CellFormat::Money, 14, u"importo"_s},
                                              {u"Data"_s, CellFormat::Date, 12, u"data"_s},
                                              {u"Operazione"_s, CellFormat::Text, 30, u"operazione"_s},
                                              {u"Quando"_s, CellFormat::DateTime, 16, u"quando"_s},
                                              {u"N"_s, CellFormat::Integer, 6, u"n"_s},
                                              {u"Pagato"_s, CellFormat::Boolean, 6, u"pagato"_s}});
    sheet.currencySymbol = u"CHF"_s;
    sheet.rows.append({SheetRowKind::Footer, {QVariant::fromValue(Money::fromDouble(1229.57)), QString(), u"Totale"_s}});
    QTemporaryDir dir;
    const QString path = dir.filePath(u"elenco.xlsx"_s);
    QString error;
    ASSERT_TRUE(writeXlsx(sheet, path, &error)) << error.toStdString();

    const auto s = readSheet(path);
    EXPECT_EQ(s.at(u"A1"_s).value, u"Importo"_s);
    EXPECT_EQ(s.at(u"F1"_s).value, u"Pagato"_s);
    EXPECT_FALSE(s.cells.contains(u"G1"_s));
    // Amounts: numbers rounded to cents with the settings' symbol in the format.
    EXPECT_EQ(s.at(u"A2"_s).type, u"n"_s);
    EXPECT_EQ(s.at(u"A2"_s).value, u"1234.57"_s);
    EXPECT_EQ(s.at(u"A2"_s).format, u"\"CHF\" #,##0.00;-\"CHF\" #,##0.00"_s);
    EXPECT_EQ(s.at(u"A3"_s).value, u"-5"_s);
    // Dates as serials with a date format, whether given as a date or as stored text.
    EXPECT_EQ(s.at(u"B2"_s).value, u"45413"_s);
    EXPECT_EQ(s.at(u"B2"_s).format, u"dd/mm/yyyy"_s);
    EXPECT_EQ(s.at(u"B3"_s).value, u"45414"_s);
    EXPECT_EQ(s.at(u"C2"_s).value, u"Spesa"_s);
    EXPECT_FALSE(s.cells.contains(u"C3"_s));   // a null cell is left out
    EXPECT_EQ(s.at(u"D2"_s).value, u"45413.5"_s);
    EXPECT_EQ(s.at(u"D2"_s).format, u"dd/mm/yyyy hh:mm"_s);
    EXPECT_EQ(s.at(u"E2"_s).value, u"3"_s);
    EXPECT_EQ(s.at(u"F2"_s).type, u"b"_s);
    EXPECT_EQ(s.at(u"F2"_s).value, u"1"_s);
    EXPECT_EQ(s.at(u"F3"_s).value, u"0"_s);
    // The footer as the last row: the figure as a number, the text as text.
    EXPECT_EQ(s.lastRow, 4);
    EXPECT_EQ(s.at(u"A4"_s).value, u"1229.57"_s);
    EXPECT_EQ(s.at(u"C4"_s).value, u"Totale"_s);
}

TEST(XlsxSheet, TextInAnAmountColumnAndGroupRows)
{
    CLB_REQUIRE_UNZIP();
    XlsxSheet sheet;
    sheet.columns = {{u"Conto"_s, CellFormat::Text, 20}, {u"Importo"_s, CellFormat::Money, 14}};
    sheet.rows = {{SheetRowKind::Group, {u"Cassa"_s}},
                  {SheetRowKind::Data, {u"Spesa"_s, u"n.d."_s}},   // a text the row chose
                  {SheetRowKind::GroupFooter, {QVariant(), 12.5}}};
    QTemporaryDir dir;
    const QString path = dir.filePath(u"g.xlsx"_s);
    ASSERT_TRUE(writeXlsx(sheet, path));
    const auto s = readSheet(path);
    EXPECT_EQ(s.at(u"A2"_s).value, u"Cassa"_s);
    EXPECT_EQ(s.at(u"B3"_s).type, u"s"_s);
    EXPECT_EQ(s.at(u"B3"_s).value, u"n.d."_s);
    EXPECT_FALSE(s.cells.contains(u"A4"_s));
    EXPECT_EQ(s.at(u"B4"_s).value, u"12.5"_s);
}

TEST(XlsxSheet, UnwritablePathIsAnError)
{
    XlsxSheet sheet;
    sheet.columns = {{u"A"_s, CellFormat::Text, 10}};
    QString error;
    EXPECT_FALSE(writeXlsx(sheet, u"/nonexistent/dir/x.xlsx"_s, &error));
    EXPECT_TRUE(error.contains(u"x.xlsx"_s)) << error.toStdString();
}
