#include <gtest/gtest.h>

#include "ReportFixtures.h"
#include "core/reports/PagedReport.h"

#pragma GCC diagnostic ignored "-Wmissing-field-initializers"

using namespace clb;
using namespace clb::reports;
using clb::test::fixedOptions;
using clb::test::font8;

namespace {

// Two levels of groups with headers and footers, the outer header repeating on
// every page, rows that wrap and grow, a section footer, a second report page
// turned to landscape with a summary.
Layout groupedLayout()
{
    Layout l = test::listLayout();
    ReportPage& p = l.pages[0];
    Section& s = p.sections[0];
    s.header->reprintOnNewPage = true;
    Group outer;
    outer.field = QStringLiteral("categoria");
    outer.header = Band{BandKind::GroupHeader, {}, 7};
    outer.header.reprintOnNewPage = true;
    outer.header.add(Element::makeText(QStringLiteral("gruppo"), {0, 1, 120, 4}, QStringLiteral("Categoria [categoria]"),
                                       font8(true)));
    Band of{BandKind::GroupFooter, {}, 6};
    of.add(Element::makeText(QStringLiteral("piede"), {0, 1, 120, 4}, QStringLiteral("Totale [categoria]: [SUM(importo)]"),
                             font8(true)));
    outer.footer = of;
    Group inner;
    inner.field = QStringLiteral("mese");
    inner.header = Band{BandKind::GroupHeader, {}, 5};
    inner.header.add(Element::makeText({}, {5, 0, 100, 4}, QStringLiteral("Mese [mese] ([COUNT] righe)"), font8()));
    Band inf{BandKind::GroupFooter, {}, 5};
    inf.add(Element::makeText({}, {5, 0, 100, 4}, QStringLiteral("Fine mese [mese]: [SUM(importo)]"), font8()));
    inner.footer = inf;
    s.groups = {outer, inner};
    Element note = Element::makeText(QStringLiteral("nota"), {40, 0, 60, 4}, QStringLiteral("[nota]"), font8());
    note.wrap = true;
    note.grow = true;
    s.data.add(note);

    ReportPage second = p;
    second.setup.orientation = Orientation::Landscape;
    second.reportTitle.reset();
    Band summary{BandKind::Summary, {}, 8};
    summary.add(Element::makeText(QStringLiteral("fine"), {0, 0, 150, 5}, QStringLiteral("Righe: [COUNT]"), font8()));
    second.summary = summary;
    l.pages.push_back(second);
    return l;
}

ReportData groupedData(int n)
{
    DataSet ds({QStringLiteral("codice"), QStringLiteral("importo"), QStringLiteral("categoria"), QStringLiteral("mese"),
                QStringLiteral("nota")});
    for (int i = 0; i < n; ++i) {
        // Long notes now and then: a row three lines high.
        const QString note = i % 7 == 3 ? QStringLiteral("una nota lunga che va a capo almeno due volte nella colonna")
                                        : QStringLiteral("n%1").arg(i);
        ds.addRow(QVariantList{QStringLiteral("R%1").arg(i, 4, 10, QLatin1Char('0')), 1.5 * i,
                               QStringLiteral("C%1").arg(i / 90), QStringLiteral("M%1").arg(i / 23), note});
    }
    ReportData data;
    data.dataSets.insert(QStringLiteral("righe"), ds);
    data.variables.insert(QStringLiteral("PERIODO"), QStringLiteral("Prova"));
    return data;
}

ReportData listData(int n)
{
    ReportData data;
    data.dataSets.insert(QStringLiteral("righe"), test::rows(n));
    data.variables.insert(QStringLiteral("PERIODO"), QStringLiteral("Elenco"));
    return data;
}

void expectSamePage(const RenderedPage& got, const RenderedPage& want, int page)
{
    ASSERT_EQ(got.items.size(), want.items.size()) << "page " << page + 1;
    EXPECT_EQ(got.paperSize, want.paperSize) << "page " << page + 1;
    for (size_t i = 0; i < want.items.size(); ++i) {
        EXPECT_EQ(got.items[i].text, want.items[i].text) << "page " << page + 1 << " item " << i;
        EXPECT_EQ(got.items[i].lines, want.items[i].lines) << "page " << page + 1 << " item " << i;
        EXPECT_EQ(got.items[i].rect, want.items[i].rect) << "page " << page + 1 << " item " << i;
    }
}

} // namespace

// A page laid out again from where it starts is the page of the whole run, for
// every page: repeated headers, open groups, grown rows, the summary after the
// last section and the second report page included. Laid out a few pages at a
// time, as the preview does.
TEST(PagedReport, EveryPageLaidOutAgainIsThePageOfTheWholeRun)
{
    struct Case {
        const char* name;
        Layout layout;
        ReportData data;
    };
    const Case cases[] = {
        {"list", test::listLayout(), listData(400)},
        {"groups", groupedLayout(), groupedData(700)},
        {"one row", groupedLayout(), groupedData(1)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const Document whole = paginate(c.layout, c.data, fixedOptions());
        ASSERT_GT(whole.pageCount(), 0);
        PagedReport paged(c.layout, c.data, fixedOptions());
        int slices = 0;
        while (!paged.layOutMore(3)) {
            ASSERT_LT(++slices, 1000);
            EXPECT_LT(paged.permille(), 1000);
        }
        EXPECT_EQ(paged.permille(), 1000);
        ASSERT_EQ(paged.pageCount(), whole.pageCount());
        // From the last page back, so no page leans on the one before it.
        for (int i = whole.pageCount(); i-- > 0;)
            expectSamePage(paged.page(i), whole.pages[size_t(i)], i);
        // And streamed in one run from the middle.
        const int from = whole.pageCount() / 2;
        int next = from;
        EXPECT_TRUE(paged.eachPage(from, whole.pageCount() - 1, [&](int index, RenderedPage&& p) {
            EXPECT_EQ(index, next++);
            expectSamePage(p, whole.pages[size_t(index)], index);
            return true;
        }));
        EXPECT_EQ(next, whole.pageCount());
    }
}

// The page count shows on a page once it is known; before, a page shows "…".
TEST(PagedReport, PageCountShowsOnceKnown)
{
    PagedReport paged(test::listLayout(), listData(400), fixedOptions());
    EXPECT_FALSE(paged.layOutMore(2));
    ASSERT_GE(paged.pageCount(), 2);
    EXPECT_NE(paged.page(0).findText(QStringLiteral("1 di …")), nullptr);
    EXPECT_TRUE(paged.layOutMore());
    ASSERT_EQ(paged.pageCount(), 10);
    EXPECT_NE(paged.page(0).findText(QStringLiteral("1 di 10")), nullptr);
    EXPECT_NE(paged.page(9).findText(QStringLiteral("10 di 10")), nullptr);
}

// Stopped by its progress, the laying out can go on later from where it was.
TEST(PagedReport, StoppedLayingOutGoesOnLater)
{
    PagedReport paged(test::listLayout(), listData(400), fixedOptions());
    qint64 seen = 0;
    EXPECT_FALSE(paged.layOutMore(0, [&](qint64 done, qint64) {
        seen = done;
        return done < 200;
    }));
    EXPECT_GE(seen, 200);
    EXPECT_FALSE(paged.complete());
    EXPECT_LT(paged.pageCount(), 10);
    EXPECT_TRUE(paged.layOutMore());
    EXPECT_EQ(paged.pageCount(), 10);
}

// Rows asked of their owner when printed print as rows held in the set.
TEST(PagedReport, RowsFromASourcePrintAsHeldRows)
{
    int asked = 0;
    DataSet computed({QStringLiteral("codice"), QStringLiteral("importo")}, 100, [&](int row, int col) -> QVariant {
        ++asked;
        return col == 0 ? QVariant(QStringLiteral("R%1").arg(row + 1, 3, 10, QLatin1Char('0'))) : QVariant((row + 1) * 10.5);
    });
    EXPECT_EQ(computed.rowCount(), 100);
    EXPECT_EQ(computed.value(4, QStringLiteral("codice")).toString(), QStringLiteral("R005"));
    EXPECT_FALSE(computed.value(100, 0).isValid());
    ReportData data = listData(100);
    const Document held = paginate(test::listLayout(), data, fixedOptions());
    data.dataSets.insert(QStringLiteral("righe"), computed);
    const Document asSource = paginate(test::listLayout(), data, fixedOptions());
    ASSERT_EQ(asSource.pageCount(), held.pageCount());
    for (int i = 0; i < held.pageCount(); ++i)
        expectSamePage(asSource.pages[size_t(i)], held.pages[size_t(i)], i);
    EXPECT_GT(asked, 100);
}
