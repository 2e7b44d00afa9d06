#pragma once
#include <QDialog>
#include <QPrinter>
#include <functional>
#include <memory>
#include "core/reports/Pagination.h"

class QHBoxLayout;
class QLabel;
class QPrintPreviewWidget;
class QToolButton;

namespace clb::ui::kit {

class FileFolders;
class PromptService;

// The report preview: print, zoom, page navigation with the page count, export
// to PDF (proposing the window's default file name) and, when the window
// offers one, export to a worksheet. Window name "FAnteprima".
class ReportPreview : public QDialog {
    Q_OBJECT
public:
    ReportPreview(reports::Document doc, PromptService& prompt, FileFolders& folders, QWidget* parent = nullptr);
    ~ReportPreview() override;

    // The name proposed by "Esporta PDF", without extension ("Anagrafiche").
    void setDefaultFileName(const QString& name) { defaultName_ = name; }
    // The folder proposed by "Esporta PDF" (default: the user's home folder).
    void setExportDir(const QString& dir) { exportDir_ = dir; }
    // Shows "Esporta Excel" and runs `fn` when it is clicked.
    void setWorksheetExport(std::function<void(QWidget*)> fn);

    const reports::Document& document() const { return doc_; }
    int pageCount() const { return doc_.pageCount(); }
    int currentPage() const;          // 1-based
    void setCurrentPage(int page);    // 1-based, clamped
    QPrintPreviewWidget* view() const { return view_; }

    // "Esporta PDF": asks the file name and writes it; true when written.
    bool exportPdf();
    // "Stampa": the print dialog, then the printer.
    void print();

private:
    void updatePageLabel();
    QToolButton* addButton(const QString& name, const QString& text, const QString& tip);

    reports::Document doc_;
    PromptService& prompt_;
    FileFolders& folders_;
    QString defaultName_ = QStringLiteral("Contalibro");
    QString exportDir_;
    std::function<void(QWidget*)> worksheet_;
    std::unique_ptr<QPrinter> printer_;
    QPrintPreviewWidget* view_ = nullptr;
    QLabel* pageLabel_ = nullptr;
    QToolButton* xlsButton_ = nullptr;
    QHBoxLayout* bar_ = nullptr;
};

// Shows the preview modally.
void showReportPreview(reports::Document doc, PromptService& prompt, FileFolders& folders,
                       const QString& defaultFileName, QWidget* parent = nullptr);

// Window tests: while a hook is set, showReportPreview hands it the document and
// the proposed file name instead of showing the dialog. Pass {} to remove it.
using ReportPreviewHook = std::function<void(const reports::Document& doc, const QString& defaultFileName)>;
void setReportPreviewHook(ReportPreviewHook hook);

} // namespace clb::ui::kit