/*
 * Paints laid-out report pages, whose items are placed in millimetres, onto any QPainter device,
 * and uses that painting to write a PDF file or a raster image. paintReportPage turns millimetres
 * into device pixels from the device's logical DPI, then draws lines, check boxes, filled or
 * framed rects and wrapped text. writeReportPdf first lays out the rest of an incomplete page
 * source, so the page count is known. It then paints the pages one at a time through a QPdfWriter
 * that writes into a QFile it owns, checking for file errors after each page and removing the file
 * on a stop or a failure. renderReportPage paints one page onto a white image sized for the given
 * dpi.
 */
#include "core/reports/ReportPainter.h"

#include <QFile>
#include <QFileInfo>
#include <QPageLayout>
#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>

#include "core/reports/PagedReport.h"
#include "core/reports/TextMeasure.h"
#include "core/store/OutputFile.h"

namespace clb::reports {

QPageLayout pageLayoutFor(const RenderedPage& page)
{
    // Qt takes the page size in portrait plus an orientation, so paper measuring 297×210 mm
    // becomes a 210×297 size marked Landscape; zero margins let item coordinates map straight onto
    // the paper.
    const bool landscape = page.paperSize.width() > page.paperSize.height();
    const QSizeF portrait = landscape ? page.paperSize.transposed() : page.paperSize;
    return QPageLayout(QPageSize(portrait, QPageSize::Millimeter), landscape ? QPageLayout::Landscape
                                                                             : QPageLayout::Portrait,
                       QMarginsF(0, 0, 0, 0), QPageLayout::Millimeter);
}

namespace {

Qt::Alignment hFlag(HAlign a)
{
    switch (a) {
    case HAlign::Center: return Qt::AlignHCenter;
    case HAlign::Right: return Qt::AlignRight;
    // Justify has no flag here: lines are drawn one by one, so it falls back to left alignment
    // like Left.
    case HAlign::Left:
    case HAlign::Justify: break;
    }
    return Qt::AlignLeft;
}

QString xmlEscaped(const QString& s)
{
    // Escaping <, >, & and quotes keeps the title from breaking the XML packet it is inserted
    // into.
    return s.toHtmlEscaped();
}

// Author and subject of the exported file; Qt's own PDF information holds only
// title and creator.
QByteArray xmpMetadata(const QString& title)
{
    const QString xmp = QStringLiteral(
        "<?xpacket begin='' id='W5M0MpCehiHzreSzNTczkc9d'?>\n"
        "<x:xmpmeta xmlns:x='adobe:ns:meta/'>\n"
        "<rdf:RDF xmlns:rdf='http://www.w3.org/1999/02/22-rdf-syntax-ns#'>\n"
        "<rdf:Description rdf:about='' xmlns:dc='http://purl.org/dc/elements/1.1/' "
        "xmlns:xmp='http://ns.adobe.com/xap/1.0/' xmlns:pdf='http://ns.adobe.com/pdf/1.3/'>\n"
        "<dc:title><rdf:Alt><rdf:li xml:lang='x-default'>%1</rdf:li></rdf:Alt></dc:title>\n"
        "<dc:creator><rdf:Seq><rdf:li>Contalibro</rdf:li></rdf:Seq></dc:creator>\n"
        "<dc:description><rdf:Alt><rdf:li xml:lang='x-default'>Contalibro PDF export</rdf:li></rdf:Alt></dc:description>\n"
        "<xmp:CreatorTool>Contalibro</xmp:CreatorTool>\n"
        "</rdf:Description>\n</rdf:RDF>\n</x:xmpmeta>\n<?xpacket end='w'?>").arg(xmlEscaped(title));
    return xmp.toUtf8();
}

} // namespace

void paintReportPage(QPainter& p, const RenderedPage& page, QPointF origin)
{
    // At 1200 dpi this gives 1200/25.4 ≈ 47.24 pixels per mm, so an item at x = 10 mm lands 472.4
    // pixels right of the origin.
    const double dpmmX = p.device()->logicalDpiX() / 25.4;
    const double dpmmY = p.device()->logicalDpiY() / 25.4;
    auto dev = [&](const QRectF& mm) {
        return QRectF(origin.x() + mm.x() * dpmmX, origin.y() + mm.y() * dpmmY, mm.width() * dpmmX,
                      mm.height() * dpmmY);
    };
    auto pen = [&](const QColor& c, double widthMm) {
        // The pen is never thinner than one device pixel, so hairlines still show on
        // low-resolution images; flat caps keep line ends at the rect corners.
        QPen pen(c, std::max(1.0, widthMm * dpmmX));
        pen.setCapStyle(Qt::FlatCap);
        return pen;
    };
    // Save and restore give the caller back its pen, brush, font and hints after the page.
    p.save();
    p.setRenderHint(QPainter::Antialiasing, true);
    p.setRenderHint(QPainter::TextAntialiasing, true);
    for (const PlacedItem& it : page.items) {
        const QRectF r = dev(it.rect);
        switch (it.kind) {
        case ElementKind::Line:
            p.setPen(pen(it.color, it.lineWidth));
            // A line element runs along its rect's diagonal, so a zero-height rect gives a
            // horizontal line.
            p.drawLine(r.topLeft(), r.bottomRight());
            break;
        case ElementKind::CheckBox: {
            if (it.fill.isValid()) p.fillRect(r, it.fill);
            p.setPen(pen(Qt::black, it.lineWidth));
            p.setBrush(Qt::NoBrush);
            p.drawRect(r);
            if (it.checked) {
                // The tick is at least 0.4 mm thick, and its points are fractions of the box so it
                // scales with the box size.
                p.setPen(pen(it.color, std::max(it.lineWidth * 2, 0.4)));
                const QPointF a(r.left() + r.width() * 0.2, r.top() + r.height() * 0.52);
                const QPointF b(r.left() + r.width() * 0.42, r.top() + r.height() * 0.75);
                const QPointF c(r.left() + r.width() * 0.8, r.top() + r.height() * 0.25);
                p.drawLine(a, b);
                p.drawLine(b, c);
            }
            break;
        }
        case ElementKind::Rect:
        case ElementKind::Text: {
            if (it.fill.isValid()) p.fillRect(r, it.fill);
            // Rect items get only fill and frame; text is drawn before the frame so the frame
            // lines lie on top.
            if (it.kind == ElementKind::Text && !it.lines.isEmpty()) {
                const QRectF tr = dev(it.textRect());
                p.setFont(toQFont(it.font));
                p.setPen(it.color);
                const double lh = it.lineHeight * dpmmY;
                // Block height drives vertical alignment: three 4 mm lines centred in a 20 mm text
                // rect start (20 − 12) / 2 = 4 mm down.
                const double block = lh * it.lines.size();
                double top = tr.top();
                if (it.valign == VAlign::Center) top += (tr.height() - block) / 2;
                else if (it.valign == VAlign::Bottom) top += tr.height() - block;
                // Each line gets its own slot one line height tall, and TextDontClip draws the
                // whole line even when it overflows that slot.
                const int flags = int(hFlag(it.align)) | Qt::AlignTop | Qt::TextDontClip;
                for (int i = 0; i < it.lines.size(); ++i)
                    p.drawText(QRectF(tr.left(), top + i * lh, tr.width(), lh), flags, it.lines[i]);
            }
            if (it.frame.any()) {
                p.setPen(pen(it.frame.color, it.frame.width));
                if (it.frame.left) p.drawLine(r.topLeft(), r.bottomLeft());
                if (it.frame.top) p.drawLine(r.topLeft(), r.topRight());
                if (it.frame.right) p.drawLine(r.topRight(), r.bottomRight());
                if (it.frame.bottom) p.drawLine(r.bottomLeft(), r.bottomRight());
            }
            break;
        }
        }
    }
    p.restore();
}

bool writeReportPdf(const Document& doc, const QString& path, QString* error, const Progress& progress)
{
    DocumentPages pages(&doc);
    return writeReportPdf(pages, path, error, progress);
}

bool writeReportPdf(PageSource& pages, const QString& path, QString* error, const Progress& progress)
{
    if (error) error->clear();
    // A long report is laid out to its end first: every page shows the page count.
    const bool layOut = !pages.complete();
    // When layout must run first, it reports the first half of the bar (0–500 thousandths) and
    // painting reports the second half.
    const Progress paint = layOut ? phase(progress, 500, 1000) : progress;
    if (layOut && !pages.layOutMore(0, phase(progress, 0, 500))) {
        // A stopped layout leaves the error text empty and deletes any file already at the path.
        QFile::remove(path);
        return false;
    }
    if (pages.pageCount() == 0) {
        if (error) *error = QStringLiteral("Il documento non ha pagine.");
        return false;
    }
    // Written through a file of our own so that every write can be checked:
    // the writer itself does not tell a full disk.
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate)) {
        if (error) *error = QStringLiteral("Impossibile scrivere il file %1: %2").arg(path, store::writeErrorText(file));
        return false;
    }
    bool stopped = false;
    bool failed = false;
    const qint64 total = pages.pageCount();
    {
        // The writer lives in an inner scope, so it is destroyed and finishes its output into the
        // file before the file is flushed and checked.
        QPdfWriter w(&file);
        w.setCreator(QStringLiteral("Contalibro"));
        const QString title = pages.title().isEmpty() ? QStringLiteral("Contalibro") : pages.title();
        w.setTitle(title);
        w.setDocumentXmpMetadata(xmpMetadata(title));
        w.setResolution(1200);
        QPainter p;
        // Pages are painted as they are laid out, one at a time.
        pages.eachPage(0, int(total) - 1, [&](int i, RenderedPage&& page) {
            if (!goOn(paint, i, total)) {
                stopped = true;
                return false;
            }
            w.setPageLayout(pageLayoutFor(page));
            // The painter begins only after the first page's layout is set, so page one gets its
            // own size; each later page sets its layout before newPage.
            if (i == 0) {
                if (!p.begin(&w)) {
                    failed = true;
                    return false;
                }
            } else {
                w.newPage();
            }
            paintReportPage(p, page);
            // A full disk shows early: no point painting the rest.
            if (file.error() != QFileDevice::NoError) {
                failed = true;
                return false;
            }
            return true;
        });
        if (p.isActive()) p.end();
    }
    bool written = !failed && file.error() == QFileDevice::NoError && file.flush();
    // The error text is read while the file is still open, before close.
    const QString why = store::writeErrorText(file);
    file.close();
    written = written && file.error() == QFileDevice::NoError;
    if (stopped || !written) {
        QFile::remove(path);
        // A stop asked for by the progress callback fails quietly; only a write failure sets a
        // message.
        if (!stopped && error)
            *error = why.isEmpty() ? QStringLiteral("Impossibile scrivere il file %1.").arg(path)
                                   : QStringLiteral("Impossibile scrivere il file %1: %2").arg(path, why);
        return false;
    }
    const QFileInfo fi(path);
    if (!fi.exists() || fi.size() == 0) {
        if (error) *error = QStringLiteral("Impossibile scrivere il file %1.").arg(path);
        return false;
    }
    // The final report is made once the file is known to be written, so its result is ignored.
    goOn(paint, total, total);
    return true;
}

QImage renderReportPage(const RenderedPage& page, double dpi)
{
    const double dpmm = dpi / 25.4;
    // The size is rounded to the nearest pixel: 210 mm at 96 dpi is 793.7, so 794 pixels.
    QImage img(QSize(int(page.paperSize.width() * dpmm + 0.5), int(page.paperSize.height() * dpmm + 0.5)),
               QImage::Format_RGB32);
    // Dots per metre make the image's logical DPI equal `dpi`, so paintReportPage's mm scale
    // matches the image size (96 dpi gives about 3780).
    const int dpm = int(dpi / 0.0254 + 0.5);
    img.setDotsPerMeterX(dpm);
    img.setDotsPerMeterY(dpm);
    // The white fill gives the page a white background to paint on.
    img.fill(Qt::white);
    QPainter p(&img);
    paintReportPage(p, page);
    return img;
}

} // namespace clb::reports
