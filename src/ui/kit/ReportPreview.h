#pragma once
#include <QDialog>
#include <deque>
#include <functional>
#include <memory>
#include "core/reports/PagedReport.h"
#include "core/reports/Pagination.h"

class QHBoxLayout;
class QLabel;
class QProgressBar;
class QScrollArea;
class QTimer;
class QToolButton;

namespace clb::ui::kit {

class FileFolders;
class PromptService;
class PageCanvas;

// The report preview: print, zoom, page navigation with the page count, export
// to PDF (proposing the window's default file name) and, when the window
// offers one, export to a worksheet. Window name "FAnteprima".
//
// A long report is laid out a slice at a time while the user reads the first
// pages (a bar shows how far it has got); only the page shown and a few before
// it are held, laid out again from where they start when asked for again.
class ReportPreview : public QDialog {
    Q_OBJECT
public:
    ReportPreview(std::shared_ptr<reports::PageSource> pages, PromptService& prompt, FileFolders& folders,
                  QWidget* parent = nullptr);
    ReportPreview(reports::Document doc, PromptService& prompt, FileFolders& folders, QWidget* parent = nullptr);
    ~ReportPreview() override;

    // The name proposed by "Esporta PDF", without extension ("Anagrafiche").
    void setDefaultFileName(const QString& name) { defaultName_ = name; }
    // The folder proposed by "Esporta PDF" (default: the user's home folder).
    void setExportDir(const QString& dir) { exportDir_ = dir; }
    // Shows "Esporta Excel" and runs `fn` when it is clicked.
    void setWorksheetExport(std::function<void(QWidget*)> fn);

    const reports::PageSource& pages() const { return *pages_; }
    int pageCount() const { return pages_->pageCount(); }   // so far, while laying out
    int currentPage() const { return current_ + 1; }        // 1-based
    void setCurrentPage(int page);                          // 1-based, clamped
    // The page shown, laid out (tests, painting).
    const reports::RenderedPage& shownPage();
    // How many laid-out pages the preview holds now.
    int heldPages() const { return int(held_.size()); }
    static constexpr int kHeldPages = 6;
    // Zoom: 1 is the paper at the screen's size.
    double zoom() const { return zoom_; }
    void setZoom(double zoom);
    void fitToWidth();
    void fitInView();

    // "Esporta PDF": asks the file name and writes it; true when written.
    bool exportPdf();
    // "Stampa": the print dialog, then the printer.
    void print();

private:
    void build();
    void layOutSlice();
    void updatePageLabel();
    void keyPressEvent(QKeyEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    // Waits for the whole laying out under a progress dialog; false when cancelled.
    bool layOutToTheEnd(const QString& label);
    QToolButton* addButton(const QString& name, const QString& text, const QString& tip);

    std::shared_ptr<reports::PageSource> pages_;
    PromptService& prompt_;
    FileFolders& folders_;
    QString defaultName_ = QStringLiteral("Contalibro");
    QString exportDir_;
    std::function<void(QWidget*)> worksheet_;
    int current_ = 0;
    double zoom_ = 1;
    enum class Fit { None, Width, Page } fit_ = Fit::Width;
    bool refitting_ = false;
    std::deque<std::pair<int, reports::RenderedPage>> held_;   // most recent first
    QTimer* slicer_ = nullptr;
    QScrollArea* scroll_ = nullptr;
    PageCanvas* canvas_ = nullptr;
    QLabel* pageLabel_ = nullptr;
    QProgressBar* layingOut_ = nullptr;
    QToolButton* xlsButton_ = nullptr;
    QHBoxLayout* bar_ = nullptr;
};

// Shows the preview modally.
void showReportPreview(reports::Document doc, PromptService& prompt, FileFolders& folders,
                       const QString& defaultFileName, QWidget* parent = nullptr);
// The same for a report laid out while it is shown.
void showReportPreview(std::shared_ptr<reports::PagedReport> report, PromptService& prompt, FileFolders& folders,
                       const QString& defaultFileName, QWidget* parent = nullptr);

// Window tests: while a hook is set, showReportPreview hands it the document and
// the proposed file name instead of showing the dialog. Pass {} to remove it.
using ReportPreviewHook = std::function<void(const reports::Document& doc, const QString& defaultFileName)>;
void setReportPreviewHook(ReportPreviewHook hook);

} // namespace clb::ui::kit
