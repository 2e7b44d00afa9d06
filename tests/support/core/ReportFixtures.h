/*
 * Builds fixed report inputs so layout and pagination tests do not depend on system fonts or the
 * clock. These are a text measurer with fixed metrics, render options with a set print date, 8 pt
 * fonts, and a one-page list layout. The layout has a title, a page footer, and one section with a
 * column header, data and footer bands. rows(n) supplies a data set whose codice and importo
 * fields match that section's data band. Tests pair listLayout() with rows(n) and fixedOptions().
 */
#pragma once
#include "core/reports/Layout.h"
#include "core/reports/Pagination.h"
#include "core/reports/TextMeasure.h"

// The fixtures build bands with aggregates naming only the fields they need.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmissing-field-initializers"

namespace clb::test {

// Predictable metrics: 8 pt is 1.411 mm per character and 3.387 mm per line.
inline const reports::FixedMeasurer& fixedMetrics()
{
    // A function-local static, so the address that fixedOptions stores stays valid for every
    // RenderOptions.
    static const reports::FixedMeasurer m;
    return m;
}

inline reports::RenderOptions fixedOptions()
{
    reports::RenderOptions o;
    // A set print date makes the [Date] text identical on every run.
    o.printDate = QDateTime(QDate(2026, 5, 15), QTime(10, 30));
    o.measurer = &fixedMetrics();
    return o;
}

inline reports::FontSpec font8(bool bold = false)
{
    reports::FontSpec f;
    f.size = 8;
    f.bold = bold;
    return f;
}

// A portrait list: title 20 mm, column header 5 mm, rows 6 mm, footer 10 mm,
// page footer 6 mm with the page number and the print date.
inline reports::Layout listLayout()
{
    using namespace reports;
    Layout l;
    l.title = QStringLiteral("Elenco");
    ReportPage p;
    p.font = font8();
    // A band is built as {kind, {}, height in mm}, so the title band is 20 mm tall.
    Band title{BandKind::ReportTitle, {}, 20};
    title.add(Element::makeText(QStringLiteral("titolo"), {0, 0, 190, 7}, QStringLiteral("[PERIODO]"), font8(true)));
    p.reportTitle = title;
    Band footer{BandKind::PageFooter, {}, 6};
    // The page-number box is centred on the 190 mm width: 56.5 + 77 / 2 = 95.
    footer.add(Element::makeText({}, {56.5, 1, 77, 4}, QStringLiteral("[Page#] di [TotalPages#]"), font8(),
                                 HAlign::Center));
    // The right-aligned date ends at 165 + 25 = 190 mm, the right edge used by the title and the
    // header line.
    footer.add(Element::makeText(QStringLiteral("data"), {165, 1, 25, 4}, QStringLiteral("[Date]"), font8(),
                                 HAlign::Right));
    p.pageFooter = footer;
    Section s;
    s.dataSet = QStringLiteral("righe");
    Band header{BandKind::ColumnHeader, {}, 5};
    header.add(Element::makeText({}, {0, 0, 30, 4}, QStringLiteral("Codice"), font8(true)));
    header.add(Element::makeText({}, {160, 0, 30, 4}, QStringLiteral("Importo"), font8(true), HAlign::Right));
    // The rule sits at 4.8 mm, just inside the 5 mm header band.
    header.add(Element::makeLine({0, 4.8, 190, 0}));
    s.header = header;
    s.data = Band{BandKind::MasterData, {}, 6};
    s.data.add(Element::makeText(QStringLiteral("codice"), {0, 0, 30, 4}, QStringLiteral("[codice]"), font8()));
    Element amount = Element::makeText(QStringLiteral("importo"), {160, 0, 30, 4}, QStringLiteral("[importo]"),
                                       font8(), HAlign::Right);
    // The amount uses the same format as the footer total.
    amount.format = QStringLiteral("%2.2m");
    amount.hideZero = true;
    s.data.add(amount);
    Band sfoot{BandKind::Footer, {}, 10};
    // The footer shows the row count and the sum of importo. For rows(4) these are 4 and 10.5 + 21
    // + 31.5 + 42 = 105.
    sfoot.add(Element::makeText(QStringLiteral("conteggio"), {0, 3, 60, 4}, QStringLiteral("N° Righe: [COUNT]"),
                                font8(true)));
    Element total = Element::makeText(QStringLiteral("totale"), {160, 3, 30, 4}, QStringLiteral("[SUM(importo)]"),
                                      font8(true), HAlign::Right);
    total.format = QStringLiteral("%2.2m");
    sfoot.add(total);
    s.footer = sfoot;
    p.sections.push_back(s);
    l.pages.push_back(p);
    return l;
}

inline reports::DataSet rows(int n)
{
    reports::DataSet ds({QStringLiteral("codice"), QStringLiteral("importo")});
    for (int i = 1; i <= n; ++i)
        ds.addRow(QVariantList{QStringLiteral("R%1").arg(i, 3, 10, QLatin1Char('0')), i * 10.5});
    return ds;
}

} // namespace clb::test

#pragma GCC diagnostic pop
