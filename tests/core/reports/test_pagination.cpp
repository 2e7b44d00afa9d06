#include <gtest/gtest.h>

#include "ReportFixtures.h"
#include "core/reports/Format.h"
#include "core/store/Money.h"

// Cases build their records with aggregates naming only the fields they need;
// the rest keep their defaults on purpose.
#pragma GCC diagnostic ignored "-Wmissing-field-initializers"

using namespace clb;
using namespace clb::reports;
using clb::test::fixedOptions;
using clb::test::font8;

namespace {

int countPrefix(const RenderedPage& p, const QString& prefix)
{
    int n = 0;
    for (const QString& t : p.texts())
        if (t.startsWith(prefix)) ++n;
    return n;
}

} // namespace

// 100 rows: page 1 holds title, header and 41 rows (271 mm above the page footer),
// page 2 holds 45 rows, page 3 the last 14 rows and the footer with the totals.
TEST(Pagination, ManyRowsBreakPagesWithFootersOnEveryPage)
{
    ReportData data;
    data.dataSets.insert(QStringLiteral("righe"), test::rows(100));
    data.variables.insert(QStringLiteral("PERIODO"), QStringLiteral("Movimenti"));
    const Document doc = paginate(test::listLayout(), data, fixedOptions());

    ASSERT_EQ(doc.pageCount(), 3);
    const int perPage[] = {41, 45, 14};
    for (int i = 0; i < 3; ++i) {
        const RenderedPage& p = doc.pages[size_t(i)];
        EXPECT_EQ(countPrefix(p, QStringLiteral("R")), perPage[i]) << "page " << i + 1;
        const PlacedItem* num = p.findText(QStringLiteral("%1 di 3").arg(i + 1));
        ASSERT_NE(num, nullptr) << "page " << i + 1;
        EXPECT_NEAR(num->rect.top(), 10 + 271 + 1, 1e-6);   // footer at the bottom of the printable area
        ASSERT_NE(p.findNamed(QStringLiteral("data")), nullptr);
        EXPECT_EQ(p.findNamed(QStringLiteral("data"))->text, QStringLiteral("15/05/2026"));
        EXPECT_EQ(p.paperSize, QSizeF(210, 297));
    }
    // Title and column header once, on the first page only.
    EXPECT_NE(doc.pages[0].findText(QStringLiteral("Movimenti")), nullptr);
    EXPECT_EQ(doc.pages[1].findText(QStringLiteral("Movimenti")), nullptr);
    EXPECT_EQ(doc.pages[1].findText(QStringLiteral("Codice")), nullptr);
    // Rows keep their order and the second page starts at the top margin.
    EXPECT_EQ(doc.pages[0].findText(QStringLiteral("R041"))->rect.top(), 10 + 25 + 40 * 6);
    EXPECT_EQ(doc.pages[1].findText(QStringLiteral("R042"))->rect.top(), 10);
    EXPECT_EQ(doc.pages[2].findText(QStringLiteral("R087"))->rect.top(), 10);
    // Footer after the last row, with count and sum.
    const PlacedItem* count = doc.pages[2].findNamed(QStringLiteral("conteggio"));
    ASSERT_NE(count, nullptr);
    EXPECT_EQ(count->text, QStringLiteral("N° Righe: 100"));
    EXPECT_NEAR(count->rect.top(), 10 + 14 * 6 + 3, 1e-6);
    EXPECT_EQ(doc.pages[2].findNamed(QStringLiteral("totale"))->text, QStringLiteral("€ 53.025,00"));
    EXPECT_EQ(doc.pages[0].findNamed(QStringLiteral("conteggio")), nullptr);
}

// A footer that no longer fits under the last row moves to a page of its own,
// and the page count follows.
TEST(Pagination, FooterThatDoesNotFitGoesToTheNextPage)
{
    ReportData data;
    data.dataSets.insert(QStringLiteral("righe"), test::rows(86));   // fills pages 1 and 2 exactly
    const Document doc = paginate(test::listLayout(), data, fixedOptions());
    ASSERT_EQ(doc.pageCount(), 3);
    EXPECT_EQ(countPrefix(doc.pages[2], QStringLiteral("R")), 0);
    EXPECT_NE(doc.pages[2].findText(QStringLiteral("N° Righe: 86")), nullptr);
    EXPECT_NE(doc.pages[2].findText(QStringLiteral("3 di 3")), nullptr);
}

// No rows: the header and the footer still print (totals zero), nothing else.
TEST(Pagination, EmptyDataSetPrintsHeadingsAndFootersOnly)
{
    ReportData data;
    data.dataSets.insert(QStringLiteral("righe"), test::rows(0));
    const Document doc = paginate(test::listLayout(), data, fixedOptions());
    ASSERT_EQ(doc.pageCount(), 1);
    EXPECT_NE(doc.pages[0].findText(QStringLiteral("Codice")), nullptr);
    EXPECT_NE(doc.pages[0].findText(QStringLiteral("N° Righe: 0")), nullptr);
    EXPECT_NE(doc.pages[0].findText(QStringLiteral("1 di 1")), nullptr);
}

// Two growing boxes side by side grow together to the tallest; the rule under
// them moves down and the next row starts below the grown band.
TEST(Pagination, GrowToFitGrowsTheBandAndShiftsWhatIsBelow)
{
    Layout l;
    ReportPage p;
    Section s;
    s.data = Band{BandKind::MasterData, {}, 6};
    Element a = Element::makeText(QStringLiteral("conto"), {0, 0, 30, 4}, QStringLiteral("[conto]"), font8());
    a.grow = true;
    Element b = Element::makeText(QStringLiteral("note"), {31, 0, 30, 4}, QStringLiteral("[note]"), font8());
    b.grow = true;
    s.data.add(a);
    s.data.add(b);
    s.data.add(Element::makeText(QStringLiteral("importo"), {62, 0, 20, 4}, QStringLiteral("[importo]"), font8()));
    Element rule = Element::makeLine({0, 5.5, 190, 0});
    rule.name = QStringLiteral("riga");
    s.data.add(rule);
    p.sections.push_back(s);
    l.pages.push_back(p);

    DataSet ds({QStringLiteral("conto"), QStringLiteral("note"), QStringLiteral("importo")});
    // 21 characters fit in 30 mm at 8 pt with the fixed metrics: three lines.
    ds.addRow(QVariantList{QStringLiteral("Cassa"),
                           QStringLiteral("prima riga di testo seconda riga di testo terza riga"), 5});
    ds.addRow(QVariantList{QStringLiteral("Banca"), QStringLiteral("breve"), 6});
    ReportData data;
    data.dataSets.insert(QStringLiteral("x"), ds);
    const Document doc = paginate(l, data, fixedOptions());
    ASSERT_EQ(doc.pageCount(), 1);
    const auto& items = doc.pages[0].items;
    ASSERT_EQ(items.size(), 8u);
    const double lh = test::fixedMetrics().lineHeight(font8());
    const double growth = 3 * lh - 4;
    EXPECT_EQ(items[1].lines.size(), 3);
    EXPECT_NEAR(items[0].rect.height(), 4 + growth, 1e-6);   // grows with its neighbour
    EXPECT_NEAR(items[1].rect.height(), 4 + growth, 1e-6);
    EXPECT_NEAR(items[2].rect.height(), 4, 1e-6);              // a fixed box keeps its size
    EXPECT_NEAR(items[3].rect.top(), 10 + 5.5 + growth, 1e-6); // the rule moves down
    EXPECT_NEAR(items[4].rect.top(), 10 + 6 + growth, 1e-6);   // the next row follows the grown band
    EXPECT_NEAR(items[5].rect.height(), 4, 1e-6);              // short texts do not grow
}

// A fixed box shows only the lines that fit; a growing box shows all of them.
TEST(Pagination, FixedBoxKeepsTheLinesThatFit)
{
    Layout l;
    ReportPage p;
    Section s;
    s.data = Band{BandKind::MasterData, {}, 6};
    s.data.add(Element::makeText({}, {0, 0, 30, 4}, QStringLiteral("[t]"), font8()));
    p.sections.push_back(s);
    l.pages.push_back(p);
    DataSet ds({QStringLiteral("t")});
    ds.addRow(QVariantList{QStringLiteral("prima riga di testo seconda riga di testo")});
    ReportData data;
    data.dataSets.insert(QStringLiteral("x"), ds);
    const Document doc = paginate(l, data, fixedOptions());
    EXPECT_EQ(doc.pages[0].items[0].lines, QStringList{QStringLiteral("prima riga di testo")});
}

// A group header for every change of the field, a group footer with the
// group's count and sum, and a header never left alone at the foot of a page.
TEST(Pagination, GroupHeadersOnFieldChange)
{
    Layout l;
    ReportPage p;
    Section s;
    Group g;
    g.field = QStringLiteral("categoria");
    g.header = Band{BandKind::GroupHeader, {}, 8};
    g.header.add(Element::makeText(QStringLiteral("gruppo"), {0, 0, 100, 5}, QStringLiteral("Categoria : [categoria]"),
                                   font8(true)));
    Band gf{BandKind::GroupFooter, {}, 5};
    gf.add(Element::makeText(QStringLiteral("conteggio"), {0, 0, 20, 4}, QStringLiteral("N. [COUNT]"), font8()));
    Element sum = Element::makeText(QStringLiteral("somma"), {20, 0, 80, 4}, QStringLiteral("[SUM(importo)]"), font8());
    sum.format = QStringLiteral("%2.2n");
    gf.add(sum);
    g.footer = gf;
    s.groups.push_back(g);
    s.data = Band{BandKind::MasterData, {}, 6};
    s.data.add(Element::makeText(QStringLiteral("riga"), {0, 0, 100, 4}, QStringLiteral("[descrizione]"), font8()));
    p.sections.push_back(s);
    l.pages.push_back(p);

    DataSet ds({QStringLiteral("categoria"), QStringLiteral("descrizione"), QStringLiteral("importo")});
    // 42 rows of "Affitto" with their header and footer reach 265 mm; the next
    // header would fit (273 mm) but not with its first row, so both move on.
    for (int i = 0; i < 42; ++i)
        ds.addRow(QVariantList{QStringLiteral("Affitto"), QStringLiteral("a%1").arg(i), 100.0});
    ds.addRow(QVariantList{QStringLiteral("Luce"), QStringLiteral("l1"), 20.5});
    ds.addRow(QVariantList{QStringLiteral("Luce"), QStringLiteral("l2"), 30.0});
    ReportData data;
    data.dataSets.insert(QStringLiteral("x"), ds);
    const Document doc = paginate(l, data, fixedOptions());
    ASSERT_EQ(doc.pageCount(), 2);
    EXPECT_EQ(doc.pages[0].texts().filter(QStringLiteral("Categoria :")),
              QStringList{QStringLiteral("Categoria : Affitto")});
    EXPECT_NE(doc.pages[0].findText(QStringLiteral("N. 42")), nullptr);
    EXPECT_NE(doc.pages[0].findText(QStringLiteral("4.200,00")), nullptr);
    const PlacedItem* luce = doc.pages[1].findText(QStringLiteral("Categoria : Luce"));
    ASSERT_NE(luce, nullptr);
    EXPECT_NEAR(luce->rect.top(), 10, 1e-6);
    EXPECT_NEAR(doc.pages[1].findText(QStringLiteral("l1"))->rect.top(), 18, 1e-6);
    EXPECT_NE(doc.pages[1].findText(QStringLiteral("N. 2")), nullptr);
    EXPECT_NE(doc.pages[1].findText(QStringLiteral("50,50")), nullptr);
}

// Column header marked to repeat prints again at the top of every page.
TEST(Pagination, RepeatedColumnHeader)
{
    Layout l = test::listLayout();
    l.pages[0].sections[0].header->reprintOnNewPage = true;
    ReportData data;
    data.dataSets.insert(QStringLiteral("righe"), test::rows(100));
    const Document doc = paginate(l, data, fixedOptions());
    ASSERT_EQ(doc.pageCount(), 3);
    for (const RenderedPage& p : doc.pages)
        EXPECT_NE(p.findText(QStringLiteral("Codice")), nullptr);
    EXPECT_NEAR(doc.pages[1].findText(QStringLiteral("Codice"))->rect.top(), 10, 1e-6);
    EXPECT_NEAR(doc.pages[1].findText(QStringLiteral("R042"))->rect.top(), 15, 1e-6);
}

// Two report pages: the second starts on a new sheet with its own orientation;
// page numbers run over the whole document; the summary closes its page.
TEST(Pagination, ReportPagesAndSummary)
{
    Layout l = test::listLayout();
    ReportPage second = l.pages[0];
    second.setup.orientation = Orientation::Landscape;
    second.reportTitle.reset();
    Band summary{BandKind::Summary, {}, 8};
    summary.add(Element::makeText(QStringLiteral("fine"), {0, 0, 100, 5}, QStringLiteral("Totale: [SUM(importo)]"),
                                  font8()));
    summary.elements.back().format = QStringLiteral("%2.2m");
    second.summary = summary;
    l.pages.push_back(second);
    ReportData data;
    data.dataSets.insert(QStringLiteral("righe"), test::rows(3));
    const Document doc = paginate(l, data, fixedOptions());
    ASSERT_EQ(doc.pageCount(), 2);
    EXPECT_EQ(doc.pages[1].paperSize, QSizeF(297, 210));
    EXPECT_NE(doc.pages[0].findText(QStringLiteral("1 di 2")), nullptr);
    EXPECT_NE(doc.pages[1].findText(QStringLiteral("2 di 2")), nullptr);
    const PlacedItem* fine = doc.pages[1].findNamed(QStringLiteral("fine"));
    ASSERT_NE(fine, nullptr);
    EXPECT_EQ(fine->text, QStringLiteral("Totale: € 63,00"));
    EXPECT_NEAR(fine->rect.top(), 10 + 5 + 3 * 6 + 10, 1e-6);
    EXPECT_NEAR(doc.pages[1].findText(QStringLiteral("2 di 2"))->rect.top(), 10 + 190 - 6 + 1, 1e-6);
}

TEST(Pagination, ExpressionsVariablesAndCheckBoxes)
{
    Layout l;
    ReportPage p;
    Section s;
    s.data = Band{BandKind::MasterData, {}, 10};
    auto text = [&](const QString& name, const QString& t, const QString& format = {}, bool hideZero = false) {
        Element e = Element::makeText(name, {0, 0, 190, 4}, t, font8());
        e.format = format;
        e.hideZero = hideZero;
        s.data.add(e);
    };
    text(QStringLiteral("a"), QStringLiteral("Data: [data_operazione]"), QStringLiteral("dd.mm.yyyy"));
    text(QStringLiteral("b"), QStringLiteral("[entrate]"), QStringLiteral("%2.2m"), true);
    text(QStringLiteral("c"), QStringLiteral("[uscite]"), QStringLiteral("%2.2m"), true);
    text(QStringLiteral("d"), QStringLiteral("[TITOLO] / [Line#] / [sconosciuto]."));
    text(QStringLiteral("e"), QStringLiteral("[Ds.\"uscite\"]"), QStringLiteral("%2.2n"));
    s.data.add(Element::makeCheckBox(QStringLiteral("pagato"), {0, 5, 4, 4}, QStringLiteral("[pagato]")));
    p.sections.push_back(s);
    l.pages.push_back(p);

    DataSet ds({QStringLiteral("data_operazione"), QStringLiteral("entrate"), QStringLiteral("uscite"),
                QStringLiteral("pagato")});
    ds.addRow(QVariantList{QStringLiteral("2024-05-01 15:42:00"), 0.0, QVariant::fromValue(clb::store::Money::fromCents(123450)), 1});
    ds.addRow(QVariantList{QDate(2024, 5, 2), 12.5, QVariant(), false});
    ReportData data;
    data.dataSets.insert(QStringLiteral("Ds"), ds);
    data.variables.insert(QStringLiteral("TITOLO"), QStringLiteral("Riepilogo"));
    const Document doc = paginate(l, data, fixedOptions());
    ASSERT_EQ(doc.pageCount(), 1);
    QStringList texts = doc.pages[0].texts();
    EXPECT_EQ(texts, (QStringList{QStringLiteral("Data: 01.05.2024"), QString(), QStringLiteral("€ 1.234,50"),
                                  QStringLiteral("Riepilogo / 1 / ."), QStringLiteral("1.234,50"),
                                  QStringLiteral("Data: 02.05.2024"), QStringLiteral("€ 12,50"), QString(),
                                  QStringLiteral("Riepilogo / 2 / ."), QString()}));
    std::vector<bool> ticks;
    for (const PlacedItem& it : doc.pages[0].items)
        if (it.kind == ElementKind::CheckBox) ticks.push_back(it.checked);
    EXPECT_EQ(ticks, (std::vector<bool>{true, false}));
}

TEST(Format, DisplayFormats)
{
    struct Case {
        QVariant value;
        const char* format;
        const char* expected;
    };
    const Case cases[] = {
        {1234.5, "%2.2m", "€ 1.234,50"},
        {-5, "%2.2m", "-€ 5,00"},
        {QVariant::fromValue(clb::store::Money::fromUnits(10050)), "%2.2m", "€ 1,01"},   // 1.005 rounds half up
        {QStringLiteral("99.9"), "%2.2m", "€ 99,90"},
        {1234567.891, "%2.2n", "1.234.567,89"},
        {1234.5, "%2.2f", "1234,50"},
        {3.0, "%g", "3"},
        {2.5, "%g", "2,5"},
        {QStringLiteral("2024-05-01 00:00:00"), "dd/mm/yyyy", "01/05/2024"},
        {QDateTime(QDate(2024, 5, 1), QTime(9, 5)), "dd/mm/yyyy hh:nn", "01/05/2024 09:05"},
        {QDate(2024, 12, 31), "", "31/12/2024"},
        {QVariant(), "%2.2m", ""},
        {QStringLiteral("testo"), "%2.2m", "testo"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(formatValue(c.value, QString::fromUtf8(c.format), QString()), QString::fromUtf8(c.expected))
            << c.format << " " << c.value.toString().toStdString();
    EXPECT_EQ(formatValue(7.0, QStringLiteral("%2.2m"), QStringLiteral("$")), QStringLiteral("$ 7,00"));
}

TEST(Measure, WrapBreaksOnSpacesNewLinesAndLongWords)
{
    const FixedMeasurer m;   // 8 pt: 1.411 mm a character
    const double w = m.width(QString(21, QLatin1Char('x')), font8());
    EXPECT_EQ(m.wrap(QStringLiteral("uno due tre quattro cinque sei"), font8(), w),
              (QStringList{QStringLiteral("uno due tre quattro"), QStringLiteral("cinque sei")}));
    EXPECT_EQ(m.wrap(QStringLiteral("Rif. 12\r\nData Doc.: 01/05/2024"), font8(), w),
              (QStringList{QStringLiteral("Rif. 12"), QStringLiteral("Data Doc.: 01/05/2024")}));
    EXPECT_EQ(m.wrap(QStringLiteral("abcdefghijklmnopqrstuvwxyz"), font8(), w),
              (QStringList{QStringLiteral("abcdefghijklmnopqrstu"), QStringLiteral("vwxyz")}));
    EXPECT_EQ(m.wrap(QString(), font8(), w), QStringList{QString()});
}

// Notes longer than a page: the row is cut at the page footer, nothing is
// printed over it or off the sheet, and the next row starts a new page.
TEST(Pagination, BandTallerThanAPageIsCutToThePage)
{
    Layout l = test::listLayout();
    Band& data = l.pages[0].sections[0].data;
    data.elements[0].grow = true;
    DataSet ds({QStringLiteral("codice"), QStringLiteral("importo")});
    ds.addRow(QVariantList{QStringLiteral("R001"), 1.0});
    ds.addRow(QVariantList{QString(QStringLiteral("parola ")).repeated(400), 2.0});
    ds.addRow(QVariantList{QStringLiteral("R003"), 3.0});
    ReportData d;
    d.dataSets.insert(QStringLiteral("righe"), ds);
    const Document doc = paginate(l, d, fixedOptions());
    ASSERT_EQ(doc.pageCount(), 3);
    const PlacedItem* longText = nullptr;
    for (const PlacedItem& it : doc.pages[1].items)
        if (it.text.startsWith(QStringLiteral("parola"))) longText = &it;
    ASSERT_NE(longText, nullptr);
    const double footerTop = 10 + 271;
    EXPECT_LE(longText->rect.bottom(), footerTop + 1e-6);
    EXPECT_LE(longText->lines.size() * longText->lineHeight, longText->rect.height() + 1e-6);
    EXPECT_GT(longText->lines.size(), 50);
    EXPECT_NE(doc.pages[2].findText(QStringLiteral("R003")), nullptr);
}

// Aggregates over a named data set hold wherever the band is: a summary after
// several sections totals the first one's rows.
TEST(Pagination, AggregatesOverANamedDataSet)
{
    Layout l = test::listLayout();
    Section second = l.pages[0].sections[0];
    second.dataSet = QStringLiteral("altre");
    l.pages[0].sections.push_back(second);
    Band summary{BandKind::Summary, {}, 10};
    auto add = [&](const QString& name, const QString& text) {
        Element e = Element::makeText(name, {0, 0, 100, 4}, text, font8());
        e.format = QStringLiteral("%2.2m");
        summary.add(e);
    };
    add(QStringLiteral("a"), QStringLiteral("[SUM(righe.importo)]"));
    add(QStringLiteral("b"), QStringLiteral("[SUM(importo)]"));
    add(QStringLiteral("c"), QStringLiteral("[SUM(\"righe\".\"importo\")]"));
    summary.add(Element::makeText(QStringLiteral("d"), {0, 5, 100, 4}, QStringLiteral("[COUNT(righe)] [COUNT] [COUNT(nulla)]"),
                                  font8()));
    l.pages[0].summary = summary;
    ReportData data;
    data.dataSets.insert(QStringLiteral("righe"), test::rows(3));    // 10,50 + 21,00 + 31,50
    data.dataSets.insert(QStringLiteral("altre"), test::rows(1));
    const Document doc = paginate(l, data, fixedOptions());
    const RenderedPage& p = doc.pages.back();
    EXPECT_EQ(p.findNamed(QStringLiteral("a"))->text, QStringLiteral("€ 63,00"));
    EXPECT_EQ(p.findNamed(QStringLiteral("b"))->text, QStringLiteral("€ 10,50"));   // the last section
    EXPECT_EQ(p.findNamed(QStringLiteral("c"))->text, QStringLiteral("€ 63,00"));
    EXPECT_EQ(p.findNamed(QStringLiteral("d"))->text, QStringLiteral("3 1 "));
}
