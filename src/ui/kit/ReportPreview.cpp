/*
 * Implements the modal report preview: a toolbar above a scroll area that holds a single page
 * canvas, with the report laid out in slices by a zero-interval timer so the first pages show at
 * once. The constructor builds the widgets, lays out the first slice and fits the page to the
 * width. Each later slice updates the progress bar and the page label until the source says it is
 * complete. The canvas asks the dialog for the shown page, which comes from a small
 * most-recent-first cache of laid-out pages, and paints it scaled by the zoom. Printing first lays
 * out every page under a cancellable progress dialog, while PDF export stops the slices and hands
 * the shared page source to the writer.
 */
#include "ui/kit/ReportPreview.h"
#include "ui/kit/Files.h"
#include "ui/kit/LongWork.h"

#include <QDir>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QKeySequence>
#include <QLabel>
#include <QPainter>
#include <QPrintDialog>
#include <QPrinter>
#include <QProgressBar>
#include <QScrollArea>
#include <QScrollBar>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

#include "core/reports/ReportPainter.h"
#include "ui/kit/PromptService.h"
#include "ui/kit/ReportPrint.h"

namespace clb::ui::kit {

namespace {
// Pages laid out at each turn of the event loop while the user reads.
constexpr int kSlicePages = 12;
// Bounds that setZoom clamps to: from a fifth of the paper's screen size up to six times it.
constexpr double kMinZoom = 0.2, kMaxZoom = 6;
} // namespace

// The sheet of paper the preview shows: paints only its one page.
class PageCanvas : public QWidget {
public:
    // Created without a parent: build() hands it to the scroll area with setWidget, which takes
    // ownership.
    explicit PageCanvas(ReportPreview* preview) : QWidget(nullptr), preview_(preview)
    {
        setObjectName(QStringLiteral("Pagina"));
        // The paint event fills its whole rect with white itself, so Qt need not clear the
        // background first.
        setAttribute(Qt::WA_OpaquePaintEvent);
    }
    // The paper at zoom 1: its millimetres at the screen's resolution.
    QSizeF paperPixels(const QSizeF& mm) const { return mm * logicalDpiX() / 25.4; }

protected:
    // With no pages yet it leaves a blank white sheet; otherwise it scales the painter by the zoom
    // and draws the shown page, which shownPage() may lay out again if it has left the cache.
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        p.fillRect(rect(), Qt::white);
        if (preview_->pageCount() == 0) return;
        p.scale(preview_->zoom(), preview_->zoom());
        reports::paintReportPage(p, preview_->shownPage());
    }

private:
    ReportPreview* preview_;
};

// Wraps a finished document in DocumentPages so that both constructors share the page-source path.
ReportPreview::ReportPreview(reports::Document doc, PromptService& prompt, FileFolders& folders, QWidget* parent)
    : ReportPreview(std::make_shared<reports::DocumentPages>(std::move(doc)), prompt, folders, parent)
{
}

ReportPreview::ReportPreview(std::shared_ptr<reports::PageSource> pages, PromptService& prompt, FileFolders& folders,
                             QWidget* parent)
    : QDialog(parent), pages_(std::move(pages)), prompt_(prompt), folders_(folders)
{
    setObjectName(QStringLiteral("FAnteprima"));
    const QString title = pages_->title();
    setWindowTitle(title.isEmpty() ? QStringLiteral("Anteprima di stampa")
                                   : QStringLiteral("Anteprima di stampa - ") + title);
    setWindowFlag(Qt::WindowMaximizeButtonHint, true);
    resize(1000, 780);
    // Must come before the first slice: layOutSlice uses the progress bar, the label and the
    // canvas made here.
    build();
    // The first pages now, the rest while the user reads them.
    slicer_ = new QTimer(this);
    // Interval 0: the timer fires on each pass of the event loop after pending events, so clicks
    // and scrolling stay responsive between slices.
    slicer_->setInterval(0);
    connect(slicer_, &QTimer::timeout, this, &ReportPreview::layOutSlice);
    // The first slice runs now and starts the timer only if pages remain.
    layOutSlice();
    // The viewport may not have its final width yet; the resize filter refits once the layout
    // gives it one.
    fitToWidth();
}

ReportPreview::~ReportPreview() = default;

// Builds the toolbar row and the scroll area; buttons land in bar_ in the order they are added
// here.
void ReportPreview::build()
{
    auto* root = new QVBoxLayout(this);
    root->setContentsMargins(4, 4, 4, 4);
    root->setSpacing(4);
    bar_ = new QHBoxLayout;
    bar_->setSpacing(2);
    root->addLayout(bar_);

    scroll_ = new QScrollArea(this);
    scroll_->setObjectName(QStringLiteral("Anteprima"));
    scroll_->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
    scroll_->setBackgroundRole(QPalette::Dark);
    canvas_ = new PageCanvas(this);
    scroll_->setWidget(canvas_);
    // The fit follows the room the page has, once the layout has given it.
    scroll_->viewport()->installEventFilter(this);
    // Stretch 1 gives the scroll area all the spare height.
    root->addWidget(scroll_, 1);

    auto* printButton = addButton(QStringLiteral("BStampa"), QStringLiteral("Stampa"), QStringLiteral("Stampa il documento"));
    printButton->setShortcut(QKeySequence::Print);
    connect(printButton, &QToolButton::clicked, this, &ReportPreview::print);
    connect(addButton(QStringLiteral("BEsportaPdf"), QStringLiteral("Esporta PDF"),
                      QStringLiteral("Salva il documento in un file PDF")),
            &QToolButton::clicked, this, [this] { exportPdf(); });
    xlsButton_ = addButton(QStringLiteral("BEsportaXls"), QStringLiteral("Esporta Excel"),
                           QStringLiteral("Salva i dati in un foglio di lavoro"));
    // Hidden until setWorksheetExport gives it a function.
    xlsButton_->setVisible(false);
    connect(xlsButton_, &QToolButton::clicked, this, [this] {
        if (worksheet_) worksheet_(this);
    });
    bar_->addSpacing(12);
    auto* zoomIn = addButton(QStringLiteral("BZoomIn"), QStringLiteral("Zoom +"), QStringLiteral("Ingrandisci"));
    zoomIn->setShortcut(QKeySequence::ZoomIn);
    connect(zoomIn, &QToolButton::clicked, this, [this] {
        // A manual zoom drops the fit mode, so later viewport resizes no longer override it.
        fit_ = Fit::None;
        // Each step is a factor of 1.25; setZoom clamps, so 5.5 × 1.25 = 6.875 becomes 6.
        setZoom(zoom_ * 1.25);
    });
    auto* zoomOut = addButton(QStringLiteral("BZoomOut"), QStringLiteral("Zoom −"), QStringLiteral("Riduci"));
    zoomOut->setShortcut(QKeySequence::ZoomOut);
    connect(zoomOut, &QToolButton::clicked, this, [this] {
        fit_ = Fit::None;
        setZoom(zoom_ / 1.25);
    });
    connect(addButton(QStringLiteral("BLarghezza"), QStringLiteral("Larghezza pagina"),
                      QStringLiteral("Adatta alla larghezza della pagina")),
            &QToolButton::clicked, this, &ReportPreview::fitToWidth);
    connect(addButton(QStringLiteral("BPaginaIntera"), QStringLiteral("Pagina intera"),
                      QStringLiteral("Mostra la pagina intera")),
            &QToolButton::clicked, this, &ReportPreview::fitInView);
    bar_->addSpacing(12);
    connect(addButton(QStringLiteral("BPrimaPagina"), QStringLiteral("|◀"), QStringLiteral("Prima pagina")),
            &QToolButton::clicked, this, [this] { setCurrentPage(1); });
    // On page 1 this asks for page 0, which setCurrentPage clamps back to 1.
    connect(addButton(QStringLiteral("BPaginaPrecedente"), QStringLiteral("◀"), QStringLiteral("Pagina precedente")),
            &QToolButton::clicked, this, [this] { setCurrentPage(currentPage() - 1); });
    pageLabel_ = new QLabel(this);
    pageLabel_->setObjectName(QStringLiteral("LPagina"));
    pageLabel_->setMinimumWidth(130);
    pageLabel_->setAlignment(Qt::AlignCenter);
    bar_->addWidget(pageLabel_);
    connect(addButton(QStringLiteral("BPaginaSuccessiva"), QStringLiteral("▶"), QStringLiteral("Pagina successiva")),
            &QToolButton::clicked, this, [this] { setCurrentPage(currentPage() + 1); });
    connect(addButton(QStringLiteral("BUltimaPagina"), QStringLiteral("▶|"), QStringLiteral("Ultima pagina")),
            &QToolButton::clicked, this, [this] { setCurrentPage(pageCount()); });
    bar_->addSpacing(12);
    layingOut_ = new QProgressBar(this);
    layingOut_->setObjectName(QStringLiteral("PImpaginazione"));
    // Matches the permille scale that the page source reports.
    layingOut_->setRange(0, 1000);
    layingOut_->setFormat(QStringLiteral("Impaginazione… %p%"));
    layingOut_->setMinimumWidth(190);
    layingOut_->setMaximumWidth(240);
    layingOut_->setToolTip(QStringLiteral("Le pagine seguenti sono in preparazione"));
    bar_->addWidget(layingOut_);
    bar_->addStretch(1);
    connect(addButton(QStringLiteral("BChiudi"), QStringLiteral("Chiudi"), QStringLiteral("Chiudi l'anteprima")),
            &QToolButton::clicked, this, &QDialog::reject);
}

QToolButton* ReportPreview::addButton(const QString& name, const QString& text, const QString& tip)
{
    auto* b = new QToolButton(this);
    b->setObjectName(name);
    b->setText(text);
    b->setToolTip(tip);
    b->setAutoRaise(true);
    b->setToolButtonStyle(Qt::ToolButtonTextOnly);
    bar_->addWidget(b);
    return b;
}

void ReportPreview::setWorksheetExport(std::function<void(QWidget*)> fn)
{
    worksheet_ = std::move(fn);
    // Passing an empty function hides the button again.
    xlsButton_->setVisible(bool(worksheet_));
}

// Lays out up to kSlicePages more pages. At the end it stops the timer; otherwise it makes sure
// the timer runs, so a call after exportPdf or a cancelled layOutToTheEnd resumes slicing.
void ReportPreview::layOutSlice()
{
    // Taken before the slice: once the first page exists, setZoom sizes the canvas to its real
    // paper instead of the default sheet.
    const bool wasEmpty = pageCount() == 0;
    if (pages_->layOutMore(kSlicePages)) {
        slicer_->stop();
        // Pages held so far show "…" for the page count.
        held_.clear();
        // The repaint lays the shown page out again into the now empty cache.
        canvas_->update();
    } else if (!slicer_->isActive()) {
        slicer_->start();
    }
    layingOut_->setValue(pages_->permille());
    layingOut_->setVisible(!pages_->complete());
    if (wasEmpty && pageCount() > 0) setZoom(zoom_);
    updatePageLabel();
}

// Returns at once when the source is complete; otherwise it stops the slices and asks layOutMore
// for the rest, with a count of 0 and LongWork's progress.
bool ReportPreview::layOutToTheEnd(const QString& label)
{
    if (pages_->complete()) return true;
    slicer_->stop();
    bool done = false;
    {
        LongWork work(this, label);
        done = pages_->layOutMore(0, work.progress());
    }
    layOutSlice();   // the bar, the label, and the slices again when cancelled
    return done;
}

// A most-recent-first cache keyed by the 0-based page: a hit moves to the front, a miss fetches
// from the source and evicts beyond kHeldPages. E.g. with six pages held and a seventh shown, it
// enters at the front and the least recently shown is dropped. The reference changes with later
// lookups, so use it before the next call.
const reports::RenderedPage& ReportPreview::shownPage()
{
    for (auto it = held_.begin(); it != held_.end(); ++it)
        if (it->first == current_) {
            if (it != held_.begin()) {
                auto hit = std::move(*it);
                held_.erase(it);
                held_.push_front(std::move(hit));
            }
            return held_.front().second;
        }
    held_.emplace_front(current_, pages_->page(current_));
    while (held_.size() > size_t(kHeldPages))
        held_.pop_back();
    return held_.front().second;
}

void ReportPreview::setCurrentPage(int page)
{
    // Page 0 or less becomes 1, and anything past the count becomes the last page; with no pages,
    // max(1, 0) keeps the range 1..1, so current_ is 0.
    current_ = std::clamp(page, 1, std::max(1, pageCount())) - 1;
    setZoom(zoom_);   // pages may differ in size
    // A new page is shown from its top.
    scroll_->verticalScrollBar()->setValue(0);
    updatePageLabel();
}

// Sizes the canvas to the shown page's paper in screen pixels times the zoom, or to 210 × 297 mm
// with no page. E.g. at 96 dpi, 210 mm is 210 × 96 / 25.4 ≈ 793.7 px, so zoom 1.25 gives 992 px.
void ReportPreview::setZoom(double zoom)
{
    zoom_ = std::clamp(zoom, kMinZoom, kMaxZoom);
    QSizeF paper(210, 297);
    if (pageCount() > 0) paper = shownPage().paperSize;
    canvas_->resize((canvas_->paperPixels(paper) * zoom_).toSize());
    canvas_->update();
}

void ReportPreview::fitToWidth()
{
    fit_ = Fit::Width;
    if (pageCount() == 0) return;
    const double w = canvas_->paperPixels(shownPage().paperSize).width();
    // Reserves the vertical bar's width so the page still fits when a tall page makes the bar
    // appear. E.g. a 900 px viewport with a 17 px bar leaves 881, a zoom of about 1.11 for 793.7
    // px of paper.
    const int room = scroll_->viewport()->width() - 2 - scroll_->verticalScrollBar()->sizeHint().width();
    setZoom(room / w);
}

void ReportPreview::fitInView()
{
    fit_ = Fit::Page;
    if (pageCount() == 0) return;
    const QSizeF paper = canvas_->paperPixels(shownPage().paperSize);
    const QSize room = scroll_->viewport()->size() - QSize(2, 2);
    // The smaller ratio makes both sides fit: 898 × 698 px of room against 793.7 × 1122.5 px of
    // paper gives min(1.13, 0.62) = 0.62.
    setZoom(std::min(room.width() / paper.width(), room.height() / paper.height()));
}

bool ReportPreview::eventFilter(QObject* watched, QEvent* event)
{
    // Only viewport resizes refit, and only in a fit mode; the event still goes on to QDialog's
    // filter.
    if (watched == scroll_->viewport() && event->type() == QEvent::Resize && !refitting_) {
        // Fitting may show or hide a scroll bar, which resizes the viewport again.
        refitting_ = true;
        if (fit_ == Fit::Width) fitToWidth();
        else if (fit_ == Fit::Page) fitInView();
        refitting_ = false;
    }
    return QDialog::eventFilter(watched, event);
}

// PageUp and PageDown always turn pages, while Home and End need Ctrl; other keys, Escape among
// them, go to QDialog.
void ReportPreview::keyPressEvent(QKeyEvent* event)
{
    switch (event->key()) {
    case Qt::Key_PageDown: setCurrentPage(currentPage() + 1); return;
    case Qt::Key_PageUp: setCurrentPage(currentPage() - 1); return;
    case Qt::Key_Home:
        if (event->modifiers() & Qt::ControlModifier) {
            setCurrentPage(1);
            return;
        }
        break;
    case Qt::Key_End:
        if (event->modifiers() & Qt::ControlModifier) {
            setCurrentPage(pageCount());
            return;
        }
        break;
    default: break;
    }
    QDialog::keyPressEvent(event);
}

void ReportPreview::updatePageLabel()
{
    // While layout continues, the count carries "…", as in "Pagina 3 di 24…".
    const QString of = pages_->complete() ? QString::number(pageCount()) : QString::number(pageCount()) + QStringLiteral("…");
    pageLabel_->setText(QStringLiteral("Pagina %1 di %2").arg(currentPage()).arg(of));
}

bool ReportPreview::exportPdf()
{
    // The slices wait while the file is written (the writer lays out the rest itself).
    slicer_->stop();
    // True only when exportFile returns a non-empty string; the writer reads the same shared page
    // source.
    const bool written = !exportFile(
                              this, prompt_, folders_, QStringLiteral("Esporta PDF"), defaultName_ + QStringLiteral(".pdf"),
                              QStringLiteral("PDF (*.pdf)"), QStringLiteral("Esportazione PDF in corso…"),
                              [this](const QString& to, QString* why, const reports::Progress& progress) {
                                  return reports::writeReportPdf(*pages_, to, why, progress);
                              },
                              exportDir_)
                              .isEmpty();
    // Restarts the slices if pages remain, whether or not the file was written.
    layOutSlice();
    return written;
}

void ReportPreview::print()
{
    // The full count must be known before the print dialog offers the page range; a cancel here
    // ends without a message.
    if (!layOutToTheEnd(QStringLiteral("Preparazione della stampa…"))) return;
    QPrinter printer(QPrinter::HighResolution);
    QPrintDialog dlg(&printer, this);
    dlg.setWindowTitle(QStringLiteral("Stampa"));
    dlg.setMinMax(1, std::max(1, pageCount()));
    if (dlg.exec() != QDialog::Accepted) return;
    int from = 1, to = pageCount();
    // Only a range with a start replaces the full run; the end is kept between the start and the
    // count, so 5 to 3 prints page 5 and 8 to 20 of ten pages prints 8 to 10.
    if (printer.printRange() == QPrinter::PageRange && printer.fromPage() > 0) {
        from = printer.fromPage();
        to = std::min(pageCount(), std::max(printer.fromPage(), printer.toPage()));
    }
    LongWork work(this, QStringLiteral("Stampa in corso…"));
    // Converted to 0-based indexes; the error box shows only when the failure was not a user
    // cancel.
    if (!printReport(*pages_, from - 1, to - 1, printer, work.progress()) && !work.cancelled())
        prompt_.error(this, QStringLiteral("Impossibile stampare il documento."));
}

namespace {
ReportPreviewHook& previewHook()
{
    // A function-local static, created on first use.
    static ReportPreviewHook hook;
    return hook;
}
} // namespace

void setReportPreviewHook(ReportPreviewHook hook)
{
    previewHook() = std::move(hook);
}

void showReportPreview(reports::Document doc, PromptService& prompt, FileFolders& folders,
                       const QString& defaultFileName, QWidget* parent)
{
    // With a hook set, no dialog is built: the hook gets the document and the name.
    if (previewHook()) {
        previewHook()(doc, defaultFileName);
        return;
    }
    // A few thousand pages are not copied.
    ReportPreview dlg(std::move(doc), prompt, folders, parent);
    dlg.setDefaultFileName(defaultFileName);
    dlg.exec();
}

void showReportPreview(std::shared_ptr<reports::PagedReport> report, PromptService& prompt, FileFolders& folders,
                       const QString& defaultFileName, QWidget* parent)
{
    if (previewHook()) {
        previewHook()(report->document(), defaultFileName);
        return;
    }
    // The report goes in as its page source, so it is laid out while shown.
    ReportPreview dlg(std::move(report), prompt, folders, parent);
    dlg.setDefaultFileName(defaultFileName);
    dlg.exec();
}

} // namespace clb::ui::kit
