/*
 * Prints a page range, or a whole document wrapped as a source, onto a QPrinter one page at a
 * time, each with its own page layout. A change of orientation switches the layout of a PDF
 * printer, but on a physical sheet it turns the drawing instead. The painter begins on the first
 * page, after that page's layout is set. Progress is checked before each page and can stop the
 * run.
 */
#include "ui/kit/ReportPrint.h"
#include <QPageLayout>
#include <QPainter>
#include <QPrinter>
#include "core/reports/ReportPainter.h"

namespace clb::ui::kit {

using namespace clb::reports;

bool printReport(const Document& doc, QPrinter& printer, const Progress& progress, PrintTarget target)
{
    const DocumentPages pages(&doc);
    // An empty document gives the range 0..-1, for which the overload returns false.
    return printReport(pages, 0, doc.pageCount() - 1, printer, progress, target);
}

bool printReport(const PageSource& pages, int from, int to, QPrinter& printer, const Progress& progress,
                 PrintTarget target)
{
    from = std::max(0, from);
    to = std::min(to, pages.pageCount() - 1);
    if (to < from) return false;
    printer.setFullPage(true);
    printer.setDocName(pages.title().isEmpty() ? QStringLiteral("Contalibro") : pages.title());
    printer.setCreator(QStringLiteral("Contalibro"));
    QPainter p;
    const bool canTurn = printer.outputFormat() == QPrinter::PdfFormat;
    const qint64 total = to - from + 1;
    bool failed = false;
    const bool all = pages.eachPage(from, to, [&](int index, RenderedPage&& page) {
        const qint64 i = index - from;
        // A false return here ends eachPage, so no more pages are drawn.
        if (!goOn(progress, i, total)) return false;
        const QPageLayout wanted = pageLayoutFor(page);
        bool rotate = false;
        if (i == 0) {
            // Set before begin(), so the first sheet already has this layout.
            printer.setPageLayout(wanted);
            if (!p.begin(&printer)) {
                failed = true;
                return false;
            }
        } else {
            if (wanted.orientation() != printer.pageLayout().orientation()) {
                if (canTurn) printer.setPageLayout(wanted);
                else rotate = true;   // a printer keeps its sheet: turn the drawing instead
            }
            printer.newPage();
        }
        if (rotate) {
            p.save();
            // Moving the origin by the page's height and rotating by 90° runs the page's width
            // down a portrait sheet; the reverse turn does the same for a portrait page on a
            // landscape sheet.
            const double dpmm = printer.logicalDpiX() / 25.4;
            if (wanted.orientation() == QPageLayout::Landscape) {
                p.translate(page.paperSize.height() * dpmm, 0);
                p.rotate(90);
            } else {
                p.translate(0, page.paperSize.width() * dpmm);
                p.rotate(-90);
            }
            paintReportPage(p, page);
            p.restore();
        } else {
            paintReportPage(p, page);
        }
        return true;
    });
    if (failed) return false;
    if (!all) {
        if (target == PrintTarget::Printer) printer.abort();
        if (p.isActive()) p.end();
        return false;
    }
    p.end();
    // Reports the final count, total of total, only after a complete run.
    goOn(progress, total, total);
    return true;
}

} // namespace clb::ui::kit
