#pragma once
#include <QDateTime>
#include <QRectF>
#include <QSizeF>
#include <QString>
#include <QStringList>
#include <functional>
#include <vector>

#include "core/reports/DataSet.h"
#include "core/reports/Layout.h"
#include "core/reports/Progress.h"

namespace clb::reports {

class TextMeasurer;

// One thing to draw on a page, in millimetres from the paper's top-left corner.
struct PlacedItem {
    ElementKind kind = ElementKind::Text;
    BandKind band = BandKind::MasterData;
    QString name;             // the element's name, if any
    QRectF rect;              // mm on the paper
    QString text;             // the resolved text (lines joined with "\n")
    QStringList lines;        // the text as wrapped for the rect's width
    FontSpec font;
    HAlign align = HAlign::Left;
    VAlign valign = VAlign::Top;
    double lineHeight = 0;    // mm, as measured
    QColor color = Qt::black;
    QColor fill;
    Frame frame;
    double lineWidth = 0.2;
    bool checked = false;     // check boxes

    // Where the lines go: the rect less a small gap inside a frame or a fill.
    QPointF padding() const;
    QRectF textRect() const;
};

struct RenderedPage {
    QSizeF paperSize;   // mm
    std::vector<PlacedItem> items;

    // Texts of the page's text items, in placing order (handy in tests).
    QStringList texts() const;
    // The first text item whose text is `text` / whose element is `name`; null if none.
    const PlacedItem* findText(const QString& text) const;
    const PlacedItem* findNamed(const QString& name) const;
};

struct Document {
    QString title;
    std::vector<RenderedPage> pages;
    int pageCount() const { return int(pages.size()); }
};

struct RenderOptions {
    QDateTime printDate = QDateTime::currentDateTime();   // [Date] and [Time]
    QString currencySymbol;                              // "%2.2m"; empty: "€"
    const TextMeasurer* measurer = nullptr;              // null: defaultMeasurer()
    Progress progress;                                   // counts the data rows
    // "[Sito]": the program's web address when one is configured; empty: the
    // program's name and version.
    QString site;
};

// Lays the layout's bands over pages: report title and page header at the top,
// page footer at the bottom of every page, column header, group headers on a
// field change, one data band per row (growing with its wrapped texts), group
// footers, section footer, summary; a band that does not fit goes to the next
// page, a header never stays alone at the bottom of a page. When the options'
// progress says stop, the document comes back without pages.
Document paginate(const Layout& layout, const ReportData& data, const RenderOptions& options = {});

// Where a page starts: the band that opened it and what the bands before it
// left behind (open groups, the last section's rows for the summary). Small,
// so a long report keeps one per page instead of the pages themselves.
struct PageMark {
    enum Phase { Title, SectionHeader, GroupFooter, GroupHeader, Data, EndFooter, SectionFooter, Summary };
    int page = 0;          // 0-based
    int layoutPage = 0;
    Phase phase = Title;
    int section = 0;
    int row = 0;
    int level = 0;         // group level of a group header or footer
    bool inSection = false;
    std::vector<int> groupStart;
    int lastSection = -1;
    int lastFirst = 0;
    int lastLast = -1;
    qint64 rowsDone = 0;
};

// Takes each page as it is closed (its number filled in, the page count still a
// mark: see fillPageCount); false stops the laying out.
using PageSink = std::function<bool(int index, RenderedPage&& page)>;

// Lays pages out from `from` (null: the first page) and hands them to `sink`
// one by one; `marks`, when given, gets the mark of every page beyond those it
// holds. False when the sink or the progress stopped it.
bool layOutPages(const Layout& layout, const ReportData& data, const RenderOptions& options, const PageMark* from,
                 std::vector<PageMark>* marks, const PageSink& sink);

// Puts the page count into a page handed over by layOutPages.
void fillPageCount(RenderedPage& page, const QString& total);

} // namespace clb::reports
