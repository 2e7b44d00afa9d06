/*
 * Turns a Layout and its data into positioned page items. Paginator walks each layout page: its
 * title, its sections (column header, group headers and footers, one data band per row, section
 * footer) and its summary. Each band is measured with its texts expanded and grown, then placed; a
 * band that does not fit opens a new page with repeated headers. Each closed page gets its page
 * number and goes to the caller's sink, while the total stays a mark that fillPageCount() fills in
 * later. Every page start records a PageMark of the band being placed and the open groups, so a
 * later run can resume at that page.
 */
#include "core/reports/Pagination.h"

#include <QRegularExpression>
#include <algorithm>
#include <cmath>
#include <unordered_map>

#include "core/reports/Format.h"
#include "core/reports/TextMeasure.h"
#include "core/store/Money.h"

namespace clb::reports {

namespace {

// Page numbers are known only once every page is laid out.
const QChar kPageMark(0xE000);
// Stands in the text for the total page count until fillPageCount() replaces it.
const QChar kTotalMark(0xE001);
// Tolerance in millimetres for fit and overlap tests, so rounding does not push a band that
// exactly fits onto the next page.
constexpr double kEps = 0.01;

// The rows an aggregate ([COUNT], [SUM(x)]) runs over.
struct Scope {
    const DataSet* ds = nullptr;
    int first = 0;
    // With first 0 and last -1 the range is empty, so [COUNT] gives 0.
    int last = -1;   // inclusive
};

struct Context {
    const DataSet* ds = nullptr;
    // -1 means there is no current row, and lookups then skip fields.
    int row = -1;
    Scope scope;
};

struct MeasuredBand {
    double height = 0;
    std::vector<PlacedItem> items;   // rects relative to the band's top-left corner
};

// An element's text split once into literal parts and [expressions].
struct Segment {
    // Site stands for the [Sito] token.
    enum Kind { Literal, Page, Total, Date, Time, Line, Site, Expr } kind;
    QString text;
};

class Paginator {
public:
    // m_ is a reference, so a measurer given in the options must outlive the Paginator.
    Paginator(const Layout& layout, const ReportData& data, const RenderOptions& opt)
        : layout_(layout), data_(data), opt_(opt),
          m_(opt.measurer ? *opt.measurer : defaultMeasurer())
    {
    }

    // Thrown to unwind the whole run when the sink refuses a page or progress asks to stop; run()
    // catches it and returns false.
    struct Stopped {};

    // Lays pages out from `from` (the start when null), handing each closed
    // page to `sink` with its number filled in; the page count stays a mark
    // (kTotalMark) for the caller. Where every new page starts goes to
    // `marks` once it is past the ones already there. False when stopped.
    bool run(const PageMark* from, std::vector<PageMark>* marks, const PageSink& sink)
    {
        sink_ = &sink;
        marks_ = marks;
        pageIndex_ = from ? from->page : 0;
        rowsDone_ = from ? from->rowsDone : 0;
        // Counted for progress; a section whose data set is not found adds nothing.
        for (const ReportPage& rp : layout_.pages)
            for (const Section& s : rp.sections)
                if (const DataSet* ds = dataSetFor(s)) totalRows_ += ds->rowCount();
        try {
            // Only the layout page holding the mark resumes, and later layout pages start fresh. A
            // mark in the Title phase makes its layout page run from the start, with numbering
            // continuing from from->page.
            const int firstLp = from ? from->layoutPage : 0;
            for (int lp = firstLp; lp < int(layout_.pages.size()); ++lp)
                runPage(lp, from && lp == firstLp && from->phase != PageMark::Title ? from : nullptr);
        } catch (const Stopped&) {
            return false;
        }
        // Reports the full row count once every page is done.
        goOn(opt_.progress, totalRows_, totalRows_);
        return true;
    }

private:
    const Layout& layout_;
    const ReportData& data_;
    RenderOptions opt_;
    const TextMeasurer& m_;
    RenderedPage page_;        // the page being laid out
    int pageIndex_ = 0;        // its index in the document
    // The item count of the last closed page, used to reserve space on the next page.
    size_t lastItems_ = 0;
    const PageSink* sink_ = nullptr;
    std::vector<PageMark>* marks_ = nullptr;
    PageMark at_;              // the band being placed
    qint64 totalRows_ = 0;
    qint64 rowsDone_ = 0;
    // Split texts are cached by element address; the elements belong to layout_, which outlives
    // this object.
    mutable std::unordered_map<const Element*, std::vector<Segment>> parsed_;

    const ReportPage* rp_ = nullptr;
    double y_ = 0;            // mm below the top margin
    double contentTop_ = 0;   // where the page's own content starts (under the page header)
    double limit_ = 0;        // the page footer's top
    bool pageOpen_ = false;

    // What to repeat at the top of a new page while a section is printing.
    const Section* section_ = nullptr;
    const DataSet* sectionDs_ = nullptr;
    // The first row of each open group level, outermost first. It scopes group footers and picks
    // the rows for repeated group headers.
    std::vector<int> groupStart_;

    // ---- data and expressions ------------------------------------------

    const DataSet* dataSetFor(const Section& s) const
    {
        auto it = data_.dataSets.find(s.dataSet);
        // A data set named by the section comes first. Failing that, when exactly one data set is
        // given, that one is used whatever the name.
        if (it != data_.dataSets.end()) return &it.value();
        if (data_.dataSets.size() == 1) return &data_.dataSets.first();
        return nullptr;
    }

    QVariant lookup(const QString& token, const Context& c) const
    {
        // Exact spelling first, so a variable "SALDO" beats a field "saldo";
        // then fields and variables without regard to case.
        const bool hasRow = c.ds && c.row >= 0;
        if (hasRow && c.ds->columns().contains(token)) return c.ds->value(c.row, token);
        auto v = data_.variables.find(token);
        if (v != data_.variables.end()) return v.value();
        if (hasRow && c.ds->column(token) >= 0) return c.ds->value(c.row, token);
        for (auto it = data_.variables.cbegin(); it != data_.variables.cend(); ++it)
            if (it.key().compare(token, Qt::CaseInsensitive) == 0) return it.value();
        // Qualified as in DataSet."field" or DataSet.field.
        static const QRegularExpression qualified(QStringLiteral("^([^.\"]+)\\.\"?([^\"]+)\"?$"));
        // For example, "Orders.total" reads column total of data set Orders at the current row
        // when the band prints Orders, and at row 0 otherwise. With no data set called Orders,
        // total is read from the current row.
        const auto m = qualified.match(token);
        if (m.hasMatch()) {
            auto ds = data_.dataSets.find(m.captured(1));
            if (ds != data_.dataSets.end()) {
                const int row = (c.ds == &ds.value()) ? c.row : 0;
                return ds->value(row, m.captured(2));
            }
            if (c.ds && c.row >= 0) return c.ds->value(c.row, m.captured(2));
        }
        // Unknown names give a null value, which is then formatted like any other.
        return {};
    }

    QVariant aggregate(const QString& token, const Context& c, bool* handled) const
    {
        *handled = false;
        // Plain field and variable names are the common case.
        if (!token.startsWith(QLatin1String("COUNT"), Qt::CaseInsensitive) &&
            !token.startsWith(QLatin1String("SUM"), Qt::CaseInsensitive))
            return {};
        *handled = true;
        // Matches SUM or COUNT with an optional argument in parentheses; a token such as "SUMMARY"
        // fails the match and goes back to lookup().
        static const QRegularExpression aggRe(QStringLiteral("^(SUM|COUNT)\\s*(?:\\(\\s*([^)]*?)\\s*\\))?$"),
                                              QRegularExpression::CaseInsensitiveOption);
        const auto m = aggRe.match(token);
        if (!m.hasMatch()) {
            *handled = false;
            return {};
        }
        const bool isSum = m.captured(1).compare(QLatin1String("SUM"), Qt::CaseInsensitive) == 0;
        QString arg = m.captured(2);
        arg.remove(QLatin1Char('"'));
        // A data set named in the argument ("Conti.entrate", or "Conti" for COUNT)
        // means all of its rows, wherever the band is; otherwise the band's scope.
        Scope s = c.scope;
        QString field = arg;
        const int dot = arg.indexOf(QLatin1Char('.'));
        const QString setName = dot >= 0 ? arg.left(dot) : arg;
        auto named = data_.dataSets.find(setName);
        // SUM with an undotted argument names a field in the band's scope, never a data set;
        // COUNT(Orders) counts every row of Orders.
        if (named != data_.dataSets.end() && (dot >= 0 || !isSum)) {
            s = Scope{&named.value(), 0, named->rowCount() - 1};
            field = dot >= 0 ? arg.mid(dot + 1) : QString();
        } else if (dot >= 0 && s.ds && s.ds->column(arg) < 0) {
            field = arg.mid(dot + 1);
        }
        if (!isSum) {
            if (!arg.isEmpty() && named == data_.dataSets.end()) {
                *handled = false;   // COUNT(x) of nothing known: not ours
                return {};
            }
            // Counts the rows in the scope: first 10 and last 14 gives 5, and no data set gives 0.
            return s.ds ? std::max(0, s.last - s.first + 1) : 0;
        }
        // SUM with no field is handed back to lookup().
        if (field.isEmpty()) {
            *handled = false;
            return {};
        }
        store::Money sum;
        if (s.ds) {
            const int col = s.ds->column(field);
            // Each amount is rounded to two decimals before it is added; an unknown column leaves
            // the sum at zero.
            for (int r = s.first; r <= s.last && col >= 0; ++r)
                sum += store::Money::fromVariantRounded2(s.ds->value(r, col));
        }
        return QVariant::fromValue(sum);
    }

    const std::vector<Segment>& segments(const Element& e) const
    {
        // Each element's text is parsed once, and later rows reuse its segments.
        auto found = parsed_.find(&e);
        if (found != parsed_.end()) return found->second;
        static const QRegularExpression tokenRe(QStringLiteral("\\[([^\\[\\]]+)\\]"));
        std::vector<Segment> segs;
        qsizetype pos = 0;
        auto it = tokenRe.globalMatch(e.text);
        while (it.hasNext()) {
            const auto m = it.next();
            // For example, "Page [Page#] of [TotalPages#]" gives Literal "Page ", Page, Literal "
            // of ", Total.
            if (m.capturedStart() > pos) segs.push_back({Segment::Literal, e.text.mid(pos, m.capturedStart() - pos)});
            pos = m.capturedEnd();
            // Tokens are trimmed, so "[ Page# ]" works like "[Page#]"; a token cannot contain
            // brackets.
            const QString token = m.captured(1).trimmed();
            if (token == QLatin1String("Page#") || token == QLatin1String("Page"))
                segs.push_back({Segment::Page, {}});
            else if (token == QLatin1String("TotalPages#") || token == QLatin1String("TotalPages"))
                segs.push_back({Segment::Total, {}});
            else if (token == QLatin1String("Date"))
                segs.push_back({Segment::Date, {}});
            else if (token == QLatin1String("Time"))
                segs.push_back({Segment::Time, {}});
            else if (token == QLatin1String("Sito"))
                segs.push_back({Segment::Site, {}});
            else if (token == QLatin1String("Line#") || token == QLatin1String("Line"))
                segs.push_back({Segment::Line, {}});
            else
                segs.push_back({Segment::Expr, token});
        }
        if (pos < e.text.size()) segs.push_back({Segment::Literal, e.text.mid(pos)});
        // The returned reference points into the cache and stays valid as long as its entry.
        return parsed_.emplace(&e, std::move(segs)).first->second;
    }

    QString expand(const Element& e, const Context& c) const
    {
        // Elements that do not expand print their text as is, brackets included.
        if (!e.expand) return e.text;
        QString out;
        for (const Segment& seg : segments(e)) {
            switch (seg.kind) {
            case Segment::Literal: out += seg.text; break;
            // The page number is not known yet; closePage() replaces the mark.
            case Segment::Page: out += kPageMark; break;
            case Segment::Total: out += kTotalMark; break;
            case Segment::Date:
                // A number format (one starting with '%') does not apply to a date, so an empty
                // format is passed instead.
                out += formatValue(opt_.printDate.date(), e.format.startsWith(QLatin1Char('%')) ? QString() : e.format,
                                   opt_.currencySymbol);
                break;
            case Segment::Time: out += opt_.printDate.time().toString(QStringLiteral("HH:mm")); break;
            // Numbered within the context's scope. Data bands use the whole section, so row 12 of
            // a section starting at row 0 prints 13.
            case Segment::Line: out += QString::number(c.row - c.scope.first + 1); break;
            case Segment::Site:
                // With no site set, a fixed program name and version is printed.
                out += opt_.site.isEmpty() ? QStringLiteral("Contalibro " CONTALIBRO_VERSION) : opt_.site;
                break;
            case Segment::Expr: {
                bool agg = false;
                QVariant v = aggregate(seg.text, c, &agg);
                if (!agg) v = lookup(seg.text, c);
                // With hideZero set, a zero value adds nothing, while the literal text around it
                // stays.
                if (!(e.hideZero && isZeroValue(v))) out += formatValue(v, e.format, opt_.currencySymbol);
                break;
            }
            }
        }
        return out;
    }

    // ---- bands ---------------------------------------------------------

    // `maxHeight`: the band may grow to this height at most; growing texts then
    // keep the lines that fit.
    MeasuredBand measure(const Band& b, const Context& c, double maxHeight = 1e9) const
    {
        MeasuredBand mb;
        struct Work {
            const Element* e;
            PlacedItem item;
            double growth = 0;
        };
        std::vector<Work> work;
        work.reserve(b.elements.size());
        for (const Element& e : b.elements) {
            // Hidden elements are left out entirely: they neither grow nor push other elements.
            if (!e.visible) continue;
            Work w{&e, {}, 0};
            PlacedItem& it = w.item;
            it.kind = e.kind;
            it.band = b.kind;
            it.name = e.name;
            it.rect = e.rect;
            it.font = e.font;
            it.align = e.align;
            it.valign = e.valign;
            it.color = e.color;
            it.fill = e.fill;
            it.frame = e.frame;
            it.lineWidth = e.lineWidth;
            if (e.kind == ElementKind::Text) {
                it.text = expand(e, c);
                it.lineHeight = m_.lineHeight(e.font);
                QStringList lines;
                if (e.wrap) {
                    // The wrap width leaves out the padding on both sides of a framed or filled
                    // box.
                    lines = m_.wrap(it.text, e.font, e.rect.width() - 2 * it.padding().x());
                } else {
                    QString t = it.text;
                    // Line breaks are made uniform first, so CR LF and a lone CR split the same as
                    // LF.
                    t.replace(QLatin1String("\r\n"), QLatin1String("\n")).replace(QLatin1Char('\r'), QLatin1Char('\n'));
                    lines = t.split(QLatin1Char('\n'));
                }
                const double needed = lines.size() * it.lineHeight + 2 * it.padding().y();
                if (e.grow && !it.text.isEmpty()) {
                    // An empty growing text keeps its designed height.
                    w.growth = std::max(0.0, needed - e.rect.height());
                } else if (lines.size() > 1) {
                    // A fixed box shows the lines that fit (always the first).
                    const double room = e.rect.height() - 2 * it.padding().y();
                    // A quarter-line of slack lets a nearly fitting line count: 9 mm of room with
                    // 4 mm lines gives floor(2.5) = 2 lines. At least one line always stays.
                    const int fit = std::max(1, int(std::floor(room / it.lineHeight + 0.25)));
                    while (lines.size() > fit)
                        lines.removeLast();
                }
                it.lines = lines;
            } else if (e.kind == ElementKind::CheckBox) {
                bool agg = false;
                QString expr = e.text.trimmed();
                // A check box expression may be written with or without brackets and is evaluated
                // like a single [expression].
                if (expr.startsWith(QLatin1Char('[')) && expr.endsWith(QLatin1Char(']')))
                    expr = expr.mid(1, expr.size() - 2).trimmed();
                QVariant v = aggregate(expr, c, &agg);
                if (!agg) v = lookup(expr, c);
                it.checked = isTrueValue(v);
            }
            work.push_back(std::move(w));
        }
        // Growing elements side by side grow together to the tallest of them.
        const size_t n = work.size();
        auto vOverlap = [](const QRectF& a, const QRectF& b) {
            return a.top() < b.bottom() - kEps && b.top() < a.bottom() - kEps;
        };
        auto hOverlap = [](const QRectF& a, const QRectF& b) {
            return a.left() < b.right() - kEps && b.left() < a.right() - kEps;
        };
        std::vector<double> growth(n, 0);
        // Each growing element takes the largest growth among growing elements whose vertical
        // spans overlap, so two columns growing 3 mm and 7 mm both grow 7 mm. The growth is then
        // capped so the band stays within maxHeight.
        for (size_t i = 0; i < n; ++i) {
            if (!work[i].e->grow) continue;
            growth[i] = work[i].growth;
            for (size_t j = 0; j < n; ++j)
                if (work[j].e->grow && vOverlap(work[i].e->rect, work[j].e->rect))
                    growth[i] = std::max(growth[i], work[j].growth);
            growth[i] = std::min(growth[i], std::max(0.0, maxHeight - b.height));
        }
        // Elements below a growing one move down by its growth.
        double bandGrowth = 0;
        for (size_t i = 0; i < n; ++i) {
            const QRectF& r = work[i].e->rect;
            double shift = 0;
            for (size_t j = 0; j < n; ++j) {
                if (j == i || growth[j] <= 0) continue;
                const QRectF& g = work[j].e->rect;
                // An element moves down only by the growth of grown elements directly above it; a
                // zero-width element, such as a vertical line, counts as lying across any of them.
                const bool below = r.top() >= g.bottom() - kEps;
                const bool across = hOverlap(r, g) || r.width() < kEps || g.width() < kEps;
                if (below && across) shift = std::max(shift, growth[j]);
            }
            PlacedItem& it = work[i].item;
            it.rect.translate(0, shift);
            it.rect.setHeight(it.rect.height() + growth[i]);
            // When the cap cut the growth, lines beyond the new height are dropped, here without
            // the quarter-line slack.
            if (growth[i] < work[i].growth && it.lineHeight > 0) {
                const double room = it.rect.height() - 2 * it.padding().y();
                const int fit = std::max(1, int(std::floor(room / it.lineHeight + 1e-6)));
                while (it.lines.size() > fit)
                    it.lines.removeLast();
            }
            // The band grows by the largest shift plus growth of any of its elements.
            bandGrowth = std::max(bandGrowth, shift + growth[i]);
        }
        mb.height = b.height + bandGrowth;
        for (Work& w : work)
            mb.items.push_back(std::move(w.item));
        return mb;
    }

    void put(MeasuredBand&& mb)
    {
        RenderedPage& page = page_;
        // Band rects are relative to the band. The origin adds the left and top margins and the
        // current position y_, and y_ then moves down by the band's measured height.
        const QPointF origin(rp_->setup.left, rp_->setup.top + y_);
        for (PlacedItem& it : mb.items) {
            it.rect.translate(origin);
            page.items.push_back(std::move(it));
        }
        y_ += mb.height;
    }

    // Places a band, first moving to a new page when it (and `keepWith` mm
    // after it) does not fit. A band that cannot fit even on an empty page is
    // cut to the page (its growing texts lose their last lines) rather than
    // printed over the page footer and off the sheet.
    void place(const Band& b, const Context& c, double keepWith = 0)
    {
        if (!b.visible) return;
        // startNewPage has no effect while only headers are on the page, so it never leaves an
        // empty page behind.
        if (b.startNewPage && y_ > contentTop_ + kEps) newPage();
        MeasuredBand mb = measure(b, c);
        // keepWith holds the band together with what follows, such as a section header with its
        // first row. A page that is still empty is not broken again, which prevents endless new
        // pages.
        if (y_ + mb.height + keepWith > limit_ + kEps && y_ > contentTop_ + kEps) {
            newPage();
            mb = measure(b, c);   // the page number may show in it
        }
        // If the band is still too tall, it is measured again with its growth capped to the room
        // left above the footer.
        if (y_ + mb.height > limit_ + kEps) mb = measure(b, c, limit_ - y_);
        put(std::move(mb));
    }

    double heightOf(const Band& b, const Context& c) const
    {
        return b.visible ? measure(b, c).height : 0;
    }

    void openPage()
    {
        page_ = RenderedPage{rp_->setup.paperSize(), {}};
        // Reserves room for about as many items as the previous page had, or 256 on the first
        // page.
        page_.items.reserve(lastItems_ > 0 ? lastItems_ + 16 : 256);
        // A mark is added only the first time a page index is reached, so re-laying earlier pages
        // adds none. It copies at_ (the band whose placing opened the page), the open groups and
        // the last section's scope for the summary.
        if (marks_ && pageIndex_ == int(marks_->size())) {
            PageMark m = at_;
            m.page = pageIndex_;
            m.inSection = section_ != nullptr;
            m.groupStart = groupStart_;
            m.lastFirst = lastScope_.first;
            m.lastLast = lastScope_.last;
            m.lastSection = lastSection_;
            m.rowsDone = rowsDone_;
            marks_->push_back(std::move(m));
        }
        pageOpen_ = true;
        y_ = 0;
        const double footer = rp_->pageFooter && rp_->pageFooter->visible ? rp_->pageFooter->height : 0;
        // The footer's designed height is reserved at the bottom; limit_ is the lowest point
        // content may reach.
        limit_ = rp_->setup.printableHeight() - footer;
    }

    void pageHeader()
    {
        if (rp_->pageHeader && rp_->pageHeader->visible) put(measure(*rp_->pageHeader, {}));
        contentTop_ = y_;
    }

    void closePage()
    {
        if (!pageOpen_) return;
        if (rp_->pageFooter && rp_->pageFooter->visible) {
            // The footer always goes at limit_, whatever y_ has reached.
            y_ = limit_;
            put(measure(*rp_->pageFooter, {}));
        }
        pageOpen_ = false;
        // Page numbers start at 1.
        const QString num = QString::number(pageIndex_ + 1);
        for (PlacedItem& it : page_.items) {
            if (!it.text.contains(kPageMark)) continue;
            it.text.replace(kPageMark, num);
            for (QString& l : it.lines)
                l.replace(kPageMark, num);
        }
        lastItems_ = page_.items.size();
        const int index = pageIndex_++;
        // A refused page ends the whole run through Stopped.
        if (!(*sink_)(index, std::move(page_))) throw Stopped{};
        page_ = RenderedPage{};
    }

    void newPage()
    {
        // The order matters: openPage() records the mark before any band is placed, and repeated
        // headers follow the page header.
        closePage();
        openPage();
        pageHeader();
        repeatHeaders();
    }

    void repeatHeaders()
    {
        // Headers that repeat on every page while their section prints.
        if (section_) {
            // The section header uses the first row of the innermost open group, or row 0.
            Context c{sectionDs_, groupStart_.empty() ? 0 : groupStart_.back(), {}};
            if (section_->header && section_->header->reprintOnNewPage && section_->header->visible)
                put(measure(*section_->header, c));
            // Only group levels already opened repeat, each with its own first row.
            for (size_t g = 0; g < section_->groups.size() && g < groupStart_.size(); ++g) {
                const Band& h = section_->groups[g].header;
                if (h.reprintOnNewPage && h.visible) put(measure(h, Context{sectionDs_, groupStart_[g], {}}));
            }
        }
        // Set after the repeated headers, so a page holding only headers still counts as empty in
        // place().
        contentTop_ = y_;
    }

    static bool sameValue(const QVariant& a, const QVariant& b)
    {
        // A null and a non-null value differ. Otherwise, values that are equal as variants or as
        // strings count as the same, so 5 and "5" match.
        if (a.isNull() != b.isNull()) return false;
        return a == b || a.toString() == b.toString();
    }

    // The scope and index of the last finished section, used by the summary's [COUNT] and [SUM].
    Scope lastScope_;
    int lastSection_ = -1;

    void mark(PageMark::Phase phase, int section, int row = 0, int level = 0)
    {
        // Recorded before each band is placed, so a page opened while placing it resumes at that
        // band.
        at_.phase = phase;
        at_.section = section;
        at_.row = row;
        at_.level = level;
    }

    // `from`: the page to resume starts at one of this section's bands.
    void runSection(const Section& s, int index, const PageMark* from)
    {
        const DataSet* ds = dataSetFor(s);
        const int rows = ds ? ds->rowCount() : 0;
        const Scope all{ds, 0, rows - 1};
        // Row 0 supplies the header's fields; there is no row when the data set is empty.
        const Context sectionCtx{ds, rows > 0 ? 0 : -1, all};
        using P = PageMark::Phase;
        // Without a mark, the section starts from its header.
        const P resumeAt = from ? from->phase : P::SectionHeader;

        auto dataHeight = [&](int row) { return heightOf(s.data, Context{ds, row, all}); };

        // The header is kept with the first row and all of that row's group headers.
        if (s.header && resumeAt == P::SectionHeader) {
            double keep = 0;
            if (rows > 0) {
                keep = dataHeight(0);
                for (const Group& g : s.groups)
                    keep += heightOf(g.header, Context{ds, 0, all});
            }
            mark(P::SectionHeader, index);
            place(*s.header, sectionCtx, keep);
        }
        section_ = &s;
        sectionDs_ = ds;
        const bool inRows = resumeAt == P::GroupFooter || resumeAt == P::GroupHeader || resumeAt == P::Data;
        // Resuming at the end footers keeps the group starts from the mark, which those footers
        // need for their scope.
        if (!inRows && resumeAt != P::EndFooter) groupStart_.clear();
        const size_t levels = s.groups.size();
        // Resuming at an end footer or at the section footer skips the rows.
        const int firstRow = inRows ? from->row : resumeAt == P::SectionHeader ? 0 : rows;
        for (int r = firstRow; r < rows; ++r) {
            // Only the first row of a resumed page skips what went on the page before.
            const P skipBefore = inRows && r == firstRow ? resumeAt : P::GroupFooter;
            const size_t fromLevel = inRows && r == firstRow ? size_t(from->level) : levels;
            size_t changed = levels;
            // changed is the outermost group whose field differs from the previous row, or levels
            // when none differs; row 0 opens every group.
            if (r == 0) {
                changed = 0;
            } else {
                for (size_t g = 0; g < levels; ++g)
                    if (!sameValue(ds->value(r, s.groups[g].field), ds->value(r - 1, s.groups[g].field))) {
                        changed = g;
                        break;
                    }
            }
            if (r > 0 && changed < levels && skipBefore == P::GroupFooter) {
                // Footers close from the innermost group out to `changed`. With groups region and
                // city, a new city closes only the city group, while a new region closes city,
                // then region. When resuming at a footer, deeper levels were already printed.
                for (size_t g = std::min(levels, fromLevel + 1); g-- > changed;)
                    if (s.groups[g].footer) {
                        mark(P::GroupFooter, index, r, int(g));
                        // The footer takes the previous row, and its scope covers the group's
                        // rows, so [SUM] totals that group.
                        place(*s.groups[g].footer, Context{ds, r - 1, Scope{ds, groupStart_[g], r - 1}});
                    }
            }
            if (changed < levels && skipBefore != P::Data) {
                // Levels above the one being placed repeat on a page break; it does not.
                size_t first = changed;
                if (skipBefore == P::GroupHeader)
                    first = fromLevel;   // groupStart_ came with the page's mark
                else
                    groupStart_.resize(changed);
                // Each header is kept with the deeper headers and the row. Its scope runs from
                // this row to the group's last row, so [COUNT] in a header counts the group ahead.
                for (size_t g = first; g < levels; ++g) {
                    double keep = dataHeight(r);
                    for (size_t h = g + 1; h < levels; ++h)
                        keep += heightOf(s.groups[h].header, Context{ds, r, all});
                    mark(P::GroupHeader, index, r, int(g));
                    place(s.groups[g].header, Context{ds, r, Scope{ds, r, rowsOfGroup(s, ds, g, r, rows)}}, keep);
                    // The start is pushed after placing, so a mark taken while placing level g
                    // holds only the starts of the levels above g.
                    groupStart_.push_back(r);
                }
            }
            mark(P::Data, index, r);
            place(s.data, Context{ds, r, all});
            // Progress is reported every 128 rows, and a stop request ends the run.
            if ((++rowsDone_ & 0x7F) == 0 && !goOn(opt_.progress, rowsDone_, totalRows_))
                throw Stopped{};
        }
        if (rows > 0 && resumeAt != P::SectionFooter) {
            // Resuming at an end footer starts at its marked level, since the first g-- yields
            // that level.
            const size_t top = resumeAt == P::EndFooter ? size_t(from->level) + 1 : levels;
            for (size_t g = top; g-- > 0;)
                if (s.groups[g].footer) {
                    mark(P::EndFooter, index, rows, int(g));
                    place(*s.groups[g].footer, Context{ds, rows - 1, Scope{ds, groupStart_[g], rows - 1}});
                }
        }
        // From here on the section's headers no longer repeat on new pages.
        section_ = nullptr;
        sectionDs_ = nullptr;
        groupStart_.clear();
        if (s.footer) {
            mark(P::SectionFooter, index);
            // The footer sees the last row (none when the data set is empty) with the whole
            // section as its scope.
            place(*s.footer, Context{ds, rows - 1, all});
        }
        lastScope_ = all;
        lastSection_ = index;
    }

    // The last row of the group at `level` that starts at `start`.
    static int rowsOfGroup(const Section& s, const DataSet* ds, size_t level, int start, int rows)
    {
        // For example, a start of 4, with rows 5 and 6 equal on levels 0..level and row 7
        // different, gives 6; with no later difference the result is rows - 1.
        int r = start + 1;
        for (; r < rows; ++r) {
            bool same = true;
            for (size_t g = 0; g <= level && same; ++g)
                same = sameValue(ds->value(r, s.groups[g].field), ds->value(start, s.groups[g].field));
            if (!same) break;
        }
        return r - 1;
    }

    // `from`: the page to resume, somewhere past this layout page's first one.
    void runPage(int lp, const PageMark* from)
    {
        const ReportPage& rp = layout_.pages[size_t(lp)];
        rp_ = &rp;
        at_ = PageMark{};
        at_.layoutPage = lp;
        int firstSection = 0;
        if (!from) {
            // A fresh layout page has no finished section yet, so a summary placed before any
            // section has no data.
            lastScope_ = {};
            lastSection_ = -1;
            openPage();
            if (rp.reportTitle && rp.reportTitle->visible) put(measure(*rp.reportTitle, {}));
            pageHeader();
        } else {
            // The state the page started with, then the page as newPage() opened it.
            at_ = *from;
            lastSection_ = from->lastSection;
            const DataSet* lastDs = lastSection_ >= 0 ? dataSetFor(rp.sections[size_t(lastSection_)]) : nullptr;
            lastScope_ = Scope{lastDs, from->lastFirst, from->lastLast};
            // A Summary mark resumes past all sections, so only the summary is placed.
            firstSection = from->phase == PageMark::Summary ? int(rp.sections.size()) : from->section;
            section_ = from->inSection ? &rp.sections[size_t(firstSection)] : nullptr;
            sectionDs_ = section_ ? dataSetFor(*section_) : nullptr;
            groupStart_ = from->groupStart;
            // This page's mark is already in marks_ when resuming, so openPage() adds none.
            openPage();
            pageHeader();
            repeatHeaders();
        }
        for (int si = firstSection; si < int(rp.sections.size()); ++si)
            runSection(rp.sections[size_t(si)], si, from && si == firstSection ? from : nullptr);
        if (rp.summary) {
            mark(PageMark::Summary, int(rp.sections.size()));
            // The summary takes the last section's last row and that section's rows as its scope.
            place(*rp.summary, Context{lastScope_.ds, lastScope_.last, lastScope_});
        }
        // Each layout page closes its own sheet, so the next layout page starts on a new one.
        closePage();
    }
};

} // namespace

QPointF PlacedItem::padding() const
{
    // Text in a framed or filled box keeps off its edges.
    if (kind == ElementKind::Text && (frame.any() || fill.isValid())) return {0.5, 0.25};
    return {};
}

QRectF PlacedItem::textRect() const
{
    const QPointF p = padding();
    // The text area is the item's rect shrunk by the padding on every side.
    return rect.adjusted(p.x(), p.y(), -p.x(), -p.y());
}

QStringList RenderedPage::texts() const
{
    QStringList out;
    for (const PlacedItem& it : items)
        if (it.kind == ElementKind::Text) out.append(it.text);
    return out;
}

const PlacedItem* RenderedPage::findText(const QString& text) const
{
    // Returns the first text item whose whole text matches exactly.
    for (const PlacedItem& it : items)
        if (it.kind == ElementKind::Text && it.text == text) return &it;
    return nullptr;
}

const PlacedItem* RenderedPage::findNamed(const QString& name) const
{
    for (const PlacedItem& it : items)
        if (it.name == name) return &it;
    return nullptr;
}

void fillPageCount(RenderedPage& page, const QString& total)
{
    for (PlacedItem& it : page.items) {
        if (!it.text.contains(kTotalMark)) continue;
        // Both the text and its wrapped lines carry the mark, so both are replaced.
        it.text.replace(kTotalMark, total);
        for (QString& l : it.lines)
            l.replace(kTotalMark, total);
    }
}

bool layOutPages(const Layout& layout, const ReportData& data, const RenderOptions& options, const PageMark* from,
                 std::vector<PageMark>* marks, const PageSink& sink)
{
    // A new Paginator is made for each call, so the parse cache and row counts never carry over
    // between runs.
    return Paginator(layout, data, options).run(from, marks, sink);
}

Document paginate(const Layout& layout, const ReportData& data, const RenderOptions& options)
{
    Document doc;
    doc.title = layout.title;
    const bool done = layOutPages(layout, data, options, nullptr, nullptr, [&](int, RenderedPage&& page) {
        doc.pages.push_back(std::move(page));
        return true;
    });
    // When progress stops the run, no partial document is returned.
    if (!done) {
        doc.pages.clear();
        return doc;
    }
    // The total is known only now, once every page exists.
    const QString total = QString::number(doc.pageCount());
    for (RenderedPage& p : doc.pages)
        fillPageCount(p, total);
    return doc;
}

} // namespace clb::reports
