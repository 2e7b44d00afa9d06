#pragma once
#include <QDate>
#include <functional>
#include "core/duedates/DueDateQuery.h"
#include "core/reports/Pagination.h"
#include "ui/kit/ListPage.h"

class QButtonGroup;
class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;

namespace clb::ui::kit {
class DateField;
class GridView;
}
namespace clb::ui::duedates {

// The due-date page "FElencoScadenze" of the ribbon tab "Scadenzario": the
// filter panel, the list with its totals, settlement by a click in the
// "Pagato" column, printout and worksheet export.
class TFElencoScadenze : public kit::ListPage {
    Q_OBJECT
public:
    explicit TFElencoScadenze(kit::AppContext& ctx, QWidget* parent = nullptr);

    void pageShown() override;
    bool handles(kit::PageCommand c) const override;
    void run(const kit::Command& c) override;

    const clb::duedates::DueResult& result() const { return result_; }
    clb::duedates::DueFilter filter() const;

    // The windows the page opens (replaced in tests): the due-date editor
    // (id, kind) and the movement editor for a new movement from a due date
    // (due date's id, kind).
    std::function<void(qint64 id, int tipo)> dueDateEditor;
    std::function<void(qint64 idScadenza, int tipo)> movementEditor;
    // The preview of the printout (replaced in tests).
    std::function<void(const reports::Document&)> previewer;
    // The electronic invoices' import window (replaced in tests).
    std::function<void()> invoiceImport;
    std::function<void(const reports::Document&)> invoicePreviewer;

    // The printout laid out from the last computation.
    // Without pages when `progress` stopped it.
    reports::Document printDocument(const reports::Progress& progress = {}) const;

    // A click in the "Pagato" cell of a row: the settlement questions.
    void settle(int row);

    // The page's operations; the ribbon reaches them through run().
    void NewScad(int tipo_s);
    void GeneraCategoria();
    void EditScad();
    void DeleteScad();
    void Stampa();
    void ExportXls();
    void LoadForm();
    void CalcolaScad();
    void importInvoices();
    // The invoice the selected due date was imported from, in the preview.
    void showInvoice();

private:
    void buildUi();
    QWidget* buildFilters();
    void setupGrid();
    void recompute() override { CalcolaScad(); }
    void categoryChanged();
    void periodChanged();
    // Recomputes and selects the row at that position again when there is one.
    void recomputeAt(int row);

    clb::duedates::DueResult result_;

    QLabel* lPeriodo_ = nullptr;
    QButtonGroup* stato_ = nullptr;
    QButtonGroup* tipo_ = nullptr;
    QButtonGroup* period_ = nullptr;
    QLineEdit* operazione_ = nullptr;
    QComboBox* controparte_ = nullptr;
    QComboBox* categoria_ = nullptr;
    QCheckBox* sottoCategorie_ = nullptr;
    QComboBox* conto_ = nullptr;
    QLineEdit* riferimento_ = nullptr;
    kit::DateField* dataDocumento_ = nullptr;
};

} // namespace clb::ui::duedates
