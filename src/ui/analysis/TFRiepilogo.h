#pragma once
#include "core/analysis/PeriodSummary.h"
#include "core/analysis/SummaryReport.h"
#include "core/reports/Pagination.h"
#include "ui/kit/Page.h"

class QComboBox;
class QGroupBox;
class QLabel;
class QRadioButton;
class QSpinBox;
class QStackedWidget;
class QTabWidget;

namespace clb::ui::kit {
class GridView;
}
namespace clb::ui::analysis {

// The summary page of the "Reportistica" tab: year and period, amount and
// date basis, the five tables in four tabs, their printouts and exports.
// Window name "FRiepilogo".
class TFRiepilogo : public kit::Page {
    Q_OBJECT
public:
    explicit TFRiepilogo(kit::AppContext& ctx, QWidget* parent = nullptr);

    // Entering the page: the current month and year, the date basis reset,
    // everything recomputed.
    void pageShown() override;
    bool handles(kit::PageCommand c) const override;
    void run(const kit::Command& c) override;

    // Resets the date basis and shows its choice only with the competence analysis on.
    void LoadForm();
    // All five tables (busy cursor meanwhile).
    void Calcola();
    void CalcolaCategorieSintetica();
    void CalcolaCategorieDettagliata();
    // The printout of a kind in the report preview.
    void StampaRiepilogo(clb::analysis::StampaKind kind);
    // The worksheet of a kind: the grid that shows it, or for the complete
    // summary its printout as a sheet.
    void ExportRiepilogo(clb::analysis::StampaKind kind);
    // The text export, in the layout the export_pers setting chooses.
    void EsportaTesto();

    // The printout of a kind as it would be previewed now.
    // Without pages when `progress` stopped it.
    reports::Document printDocument(clb::analysis::StampaKind kind, const reports::Progress& progress = {}) const;
    const clb::analysis::Riepilogo& tables() const { return tables_; }
    clb::analysis::SummaryInputs inputs() const;
    QString TitoloRiepilogo() const;

signals:
    // Double click or Enter on an account of the accounts' table: its
    // movements between these days (the summary's period).
    void accountChosen(qint64 id, const QDate& from, const QDate& to);

private:
    void buildStrip();
    void buildTabs();
    void setupGrids();
    // What the figures count ("Importi IVA inclusa, per data del movimento."),
    // on the page and in the printouts.
    void showBasis();
    void fillConti();
    void fillSintetica();
    void fillDettagliata();
    void fillAnagrafiche();
    void fillGiorni();
    void showSintetica();
    void showDettagliata();
    void tabChanging(int index);
    void inputChanged();
    void exportCompleto();
    kit::GridView* gridOf(clb::analysis::StampaKind kind) const;

    clb::analysis::Riepilogo tables_;
    QString basis_;
    QLabel* basisLabel_ = nullptr;
    bool loading_ = false;        // inputs set by the program: one recomputation afterwards

    QSpinBox* anno_ = nullptr;
    QComboBox* periodo_ = nullptr;
    QGroupBox* mostraImporti_ = nullptr;
    QRadioButton* ivaInclusa_ = nullptr;
    QRadioButton* ivaEsclusa_ = nullptr;
    QTabWidget* tabs_ = nullptr;
    QRadioButton* sintetica_ = nullptr;
    QRadioButton* dettagliata_ = nullptr;
    QGroupBox* analizzaPer_ = nullptr;
    QRadioButton* dataMovimento_ = nullptr;
    QRadioButton* dataCompetenza_ = nullptr;
    QStackedWidget* categorieStack_ = nullptr;
    kit::GridView* conti_ = nullptr;
    kit::GridView* catSintetica_ = nullptr;
    kit::GridView* catDettagliata_ = nullptr;
    kit::GridView* anagrafiche_ = nullptr;
    kit::GridView* giorni_ = nullptr;
};

} // namespace clb::ui::analysis
