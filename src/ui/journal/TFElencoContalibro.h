#pragma once
#include <QDate>
#include <functional>
#include <memory>
#include "core/journal/JournalQuery.h"
#include "ui/kit/ListPage.h"
#include "core/reports/PagedReport.h"
#include "core/reports/Pagination.h"
#include "core/reports/XlsxSheet.h"

class QButtonGroup;
class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QRadioButton;
class QScrollArea;

namespace clb::ui::kit {
class DateField;
class GridView;
}
namespace clb::ui::journal {


// The journal page "FElencoContalibro" of the ribbon tab "Contalibro": the
// filter panel, the list of movements with the running balance, its footer,
// printout and worksheet export.
class TFElencoContalibro : public kit::ListPage {
    Q_OBJECT
public:
    explicit TFElencoContalibro(kit::AppContext& ctx, QWidget* parent = nullptr);

    void pageShown() override;
    // Entering the page with these filters in place of the ones it had (an
    // account chosen on the home page or in the summary): the choices are
    // reloaded and the list computed once.
    void showFiltered(const clb::journal::JournalFilter& f);
    // New receipt, payment or transfer; edit, delete, print, export.
    bool handles(kit::PageCommand c) const override;
    void run(const kit::Command& c) override;

    const clb::journal::JournalResult& result() const { return *result_; }
    clb::journal::JournalFilter filter() const;

    // The editors the page opens (replaced in tests): new or existing
    // movement (id, type), and transfer (id, 0 for a new one).
    std::function<void(qint64 id, int tipo)> movementEditor;
    std::function<void(qint64 id)> transferEditor;
    // The bank statement's import window (replaced in tests).
    std::function<void()> statementImport;
    // The preview of the printout (replaced in tests).
    std::function<void(std::shared_ptr<reports::PagedReport>)> previewer;

    // The printout of the last computation, laid out as it is read.
    std::shared_ptr<reports::PagedReport> printReport() const;

public slots:
    void LoadForm();
    void CalcolaMov();

private:
    void NewMov(int tipo_m);   // 0 receipt, 1 payment, 2 transfer
    void GeneraCategoria();
    void EditMov();
    void DeleteMov();
    void Stampa();
    void ExportXls();
    // The list as a worksheet: the carried-forward line first, printed
    // landscape one page wide.
    reports::XlsxSheet worksheet(const reports::Progress& progress = {}) const;
    void buildUi();
    QWidget* buildFilters();
    void setupGrid();
    void recompute() override { CalcolaMov(); }
    void categoryChanged();
    void periodChanged();
    void showFooterBalance();

    // Shared with the grid, which reads its rows from it.
    std::shared_ptr<clb::journal::JournalResult> result_ = std::make_shared<clb::journal::JournalResult>();
    bool analisi_ = false;   // competence analysis on: its columns may be shown

    QLabel* lPeriodo_ = nullptr;
    QLabel* lSaldo_ = nullptr;
    QButtonGroup* period_ = nullptr;
    QLineEdit* operazione_ = nullptr;
    QComboBox* controparte_ = nullptr;
    QComboBox* categoria_ = nullptr;
    QCheckBox* sottoCategorie_ = nullptr;
    QComboBox* conto_ = nullptr;
    QButtonGroup* tipo_ = nullptr;
    QLineEdit* riferimento_ = nullptr;
    kit::DateField* dataDocumento_ = nullptr;
};

} // namespace clb::ui::journal
