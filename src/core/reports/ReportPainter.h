#pragma once
#include <QImage>
#include <QString>
#include "core/reports/Pagination.h"
#include "core/reports/Progress.h"

class QPageLayout;
class QPainter;

// Painting laid-out pages: onto any painter (the preview and the printer in
// the windows), into a PDF file or an image. Needs a QGuiApplication (fonts),
// not a window.

namespace clb::reports {

// Paints one laid-out page with the painter's device resolution (mm → device
// units); `origin` is where the paper's top-left corner lies, in device units.
void paintReportPage(QPainter& painter, const reports::RenderedPage& page, QPointF origin = {});

// The paper of a page: its size and orientation, no margins.
QPageLayout pageLayoutFor(const reports::RenderedPage& page);

// Writes the document as a PDF file (creator and author "Contalibro", subject
// "Contalibro PDF export", the document's title)
// without showing anything. False with *error set when the file cannot be written.
// `progress` counts the pages; when it says stop, the partial file is removed and
// the result is false with *error empty.
bool writeReportPdf(const reports::Document& doc, const QString& path, QString* error = nullptr,
                    const Progress& progress = {});

// The same, page by page from `pages` (laid out to the end first when it is not
// yet): memory for one page at a time, whatever the length.
class PageSource;
bool writeReportPdf(PageSource& pages, const QString& path, QString* error = nullptr, const Progress& progress = {});

// One page as an image at `dpi`, white background (previews, tests).
QImage renderReportPage(const reports::RenderedPage& page, double dpi = 96);

} // namespace clb::reports