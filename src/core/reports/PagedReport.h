#pragma once
#include <QString>
#include <memory>
#include <vector>

#include "core/reports/DataSet.h"
#include "core/reports/Layout.h"
#include "core/reports/Pagination.h"
#include "core/reports/Progress.h"

namespace clb::reports {

// Pages taken one at a time by a preview, a printer or a PDF file, so that a
// long report never has to be held whole.
class PageSource {
public:
    virtual ~PageSource() = default;
    virtual QString title() const = 0;
    // Pages laid out so far; the page count once complete().
    virtual int pageCount() const = 0;
    virtual bool complete() const = 0;
    // Lays out about `pages` more pages (all the rest when 0); true once complete.
    // `progress` counts data rows; when it says stop, false and not complete.
    virtual bool layOutMore(int pages = 0, const Progress& progress = {}) = 0;
    // How far the laying out has got, in thousandths (1000 once complete).
    virtual int permille() const = 0;
    // Page `index` (below pageCount()), its page count filled in ("…" until complete).
    virtual RenderedPage page(int index) const = 0;
    // Pages `from`..`to` (inclusive, 0-based) in order to `sink`; false when it stopped.
    virtual bool eachPage(int from, int to, const PageSink& sink) const = 0;
};

// A document already laid out (short reports).
class DocumentPages final : public PageSource {
public:
    explicit DocumentPages(Document doc) : own_(std::move(doc)), doc_(own_) {}
    // Borrows `doc`, which must outlive this.
    explicit DocumentPages(const Document* doc) : doc_(*doc) {}
    DocumentPages(const DocumentPages&) = delete;
    DocumentPages& operator=(const DocumentPages&) = delete;
    QString title() const override { return doc_.title; }
    int pageCount() const override { return doc_.pageCount(); }
    bool complete() const override { return true; }
    bool layOutMore(int, const Progress&) override { return true; }
    int permille() const override { return 1000; }
    RenderedPage page(int index) const override { return doc_.pages.at(size_t(index)); }
    bool eachPage(int from, int to, const PageSink& sink) const override;
    const Document& document() const { return doc_; }

private:
    Document own_;
    const Document& doc_;
};

// A report laid out as far as asked: it keeps where each page starts, not the
// pages, and lays a page out again when it is asked for.
class PagedReport final : public PageSource {
public:
    PagedReport(Layout layout, ReportData data, RenderOptions options, QString title = {});
    QString title() const override { return title_; }
    int pageCount() const override { return laidOut_; }
    bool complete() const override { return complete_; }
    bool layOutMore(int pages = 0, const Progress& progress = {}) override;
    int permille() const override;
    RenderedPage page(int index) const override;
    bool eachPage(int from, int to, const PageSink& sink) const override;

    // Every page at once (tests and short reports).
    Document document();

private:
    Layout layout_;
    ReportData data_;
    RenderOptions options_;
    QString title_;
    std::vector<PageMark> marks_;
    int laidOut_ = 0;
    bool complete_ = false;
    qint64 totalRows_ = 0;
};

} // namespace clb::reports
