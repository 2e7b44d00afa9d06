#include "ui/kit/ReportPrint.h"
#include <QPageLayout>
#include <QPainter>
#include <QPrinter>
#include "core/reports/ReportPainter.h"

namespace clb::ui::kit {

using namespace clb::reports;

bool printReport(const Document& doc, QPrinter& printer, const Progress& progress, PrintTarget target)
{
    if (doc.pages.empty()) return false;
    printer.setFullPage(true);
    printer.setDocName(doc.title.isEmpty() ? QStringLiteral("Contalibro") : doc.title);
    printer.setCreator(QStringLiteral("Contalibro"));
    const QPageLayout first = pageLayoutFor(doc.pages.front());
    printer.setPageLayout(first);
    QPainter p;
    if (!p.begin(&printer)) return false;
    const bool canTurn = printer.outputFormat() == QPrinter::PdfFormat;
    const qint64 total = qint64(doc.pages.size());
    for (size_t i = 0; i < doc.pages.size(); ++i) {
        if (!goOn(progress, qint64(i), total)) {
            if (target == PrintTarget::Printer) printer.abort();
            p.end();
            return false;
        }
        const QPageLayout wanted = pageLayoutFor(doc.pages[i]);
        bool rotate = false;
        if (i > 0) {
            if (wanted.orientation() != printer.pageLayout().orientation()) {
                if (canTurn) printer.setPageLayout(wanted);
                else rotate = true;   // a printer keeps its sheet: turn the drawing instead
            }
            printer.newPage();
        }
        if (rotate) {
            p.save();
            const double dpmm = printer.logicalDpiX() / 25.4;
            if (wanted.orientation() == QPageLayout::Landscape) {
                p.translate(doc.pages[i].paperSize.height() * dpmm, 0);
                p.rotate(90);
            } else {
                p.translate(0, doc.pages[i].paperSize.width() * dpmm);
                p.rotate(-90);
            }
            paintReportPage(p, doc.pages[i]);
            p.restore();
        } else {
            paintReportPage(p, doc.pages[i]);
        }
    }
    p.end();
    goOn(progress, total, total);
    return true;
}

} // namespace clb::ui::kit
