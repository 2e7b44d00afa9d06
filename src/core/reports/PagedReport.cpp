/*
 * Serves report pages to a preview, printer or file through PageSource. DocumentPages hands out
 * copies of pages that are already built. PagedReport keeps only the PageMark where each page
 * starts. layOutMore() adds marks as far as it is asked. page() and eachPage() lay pages out again
 * from a stored mark, add no marks, and fill in the page count, which reads "…" until the layout
 * is complete.
 */
#include "core/reports/PagedReport.h"

namespace clb::reports {

bool DocumentPages::eachPage(int from, int to, const PageSink& sink) const
{
    // Indices outside 0..pageCount()-1 are skipped, and each page is copied, so the document
    // itself stays unchanged.
    for (int i = std::max(0, from); i <= to && i < doc_.pageCount(); ++i)
        if (!sink(i, RenderedPage(doc_.pages[size_t(i)]))) return false;
    return true;
}

PagedReport::PagedReport(Layout layout, ReportData data, RenderOptions options, QString title)
    : layout_(std::move(layout)), data_(std::move(data)), options_(std::move(options)), title_(std::move(title))
{
    if (title_.isEmpty()) title_ = layout_.title;
    // The stored options carry no progress callback, so re-laying pages in eachPage() reports
    // nothing; layOutMore() passes its own callback.
    options_.progress = {};
    // Rows are counted with the same data-set choice the paginator makes (the named set, else the
    // only one), so permille() compares like with like.
    for (const ReportPage& rp : layout_.pages)
        for (const Section& s : rp.sections) {
            auto it = data_.dataSets.find(s.dataSet);
            if (it != data_.dataSets.end()) totalRows_ += it->rowCount();
            else if (data_.dataSets.size() == 1) totalRows_ += data_.dataSets.first().rowCount();
        }
}

bool PagedReport::layOutMore(int pages, const Progress& progress)
{
    if (complete_) return true;
    // The last page started is laid out again: its end was not seen yet.
    const bool resume = !marks_.empty();
    const PageMark from = resume ? marks_.back() : PageMark{};
    const int first = from.page;
    RenderOptions o = options_;
    o.progress = progress;
    const bool done = layOutPages(layout_, data_, o, resume ? &from : nullptr, &marks_,
                                  [&](int index, RenderedPage&&) {
                                      laidOut_ = std::max(laidOut_, index + 1);
                                      // Pages are counted from the resumed page. With first = 2
                                      // and pages = 5, the sink accepts up to index 6 and refuses
                                      // 7, after page 7 has been counted and marked. The refusal
                                      // makes the run return false, so complete_ stays false.
                                      return pages <= 0 || index - first < pages;
                                  });
    complete_ = done;
    return complete_;
}

int PagedReport::permille() const
{
    if (complete_) return 1000;
    if (marks_.empty() || totalRows_ <= 0) return 0;
    // Uses the rows done at the start of the last marked page and is held at 999 until complete;
    // for example, 500 of 2000 rows gives 500.
    return int(std::min<qint64>(999, marks_.back().rowsDone * 1000 / totalRows_));
}

RenderedPage PagedReport::page(int index) const
{
    RenderedPage out;
    eachPage(index, index, [&](int, RenderedPage&& p) {
        out = std::move(p);
        return true;
    });
    return out;
}

bool PagedReport::eachPage(int from, int to, const PageSink& sink) const
{
    // Only pages that have a mark can be laid out again.
    if (from < 0 || from >= int(marks_.size()) || to < from) return true;
    const QString total = complete_ ? QString::number(laidOut_) : QStringLiteral("…");
    bool stopped = false;
    // Passing no marks vector means re-laying never adds marks. Returning false once `to` is
    // reached ends the run, and `stopped` tells that apart from the caller's sink stopping it.
    layOutPages(layout_, data_, options_, &marks_[size_t(from)], nullptr, [&](int index, RenderedPage&& p) {
        fillPageCount(p, total);
        if (!sink(index, std::move(p))) {
            stopped = true;
            return false;
        }
        return index < to;
    });
    return !stopped;
}

Document PagedReport::document()
{
    Document doc;
    doc.title = title_;
    // All remaining pages are laid out first; if that does not complete, the document has no
    // pages.
    if (!layOutMore()) return doc;
    eachPage(0, laidOut_ - 1, [&](int, RenderedPage&& p) {
        doc.pages.push_back(std::move(p));
        return true;
    });
    return doc;
}

} // namespace clb::reports
