#pragma once
#include <QDateTime>
#include <QDialog>
#include <vector>
#include "core/duedates/DueDate.h"
#include "ui/kit/AppContext.h"

class QCheckBox;
class QComboBox;
class QLabel;
class QPushButton;
class QSpinBox;

namespace clb::ui::kit {
class GridView;
}
namespace clb::ui::duedates {

// The recurring-series dialog ("FScadenzeRicorrenti"): generates the further
// due dates from a new due date's date, description and amount and lets the
// user change, add and remove entries. It edits the editor's series in place.
class TFScadenzeRicorrenti : public QDialog {
    Q_OBJECT
public:
    TFScadenzeRicorrenti(kit::AppContext& ctx, std::vector<clb::duedates::SeriesRow>& series, QWidget* parent = nullptr);

    // Takes the starting values, shows the series as it was left and runs modally.
    void Enter(const QDateTime& dataSca, const QString& operazione, store::Money importo);
    // The same without running (tests drive the window themselves).
    void prepare(const QDateTime& dataSca, const QString& operazione, store::Money importo);

    kit::GridView* grid() const { return grid_; }

    // "Genera", "Nuova", "Elimina".
    void generateSeries();
    void addDate();
    void removeDate();

    void done(int r) override;

private:
    void buildUi();
    void showSeries();
    void readSeries();
    void updateFineMese();
    void updatePreview();

    kit::AppContext& ctx_;
    std::vector<clb::duedates::SeriesRow>& series_;
    QDateTime start_;
    QString descrizione_;
    store::Money importo_;

    QSpinBox* cxSENScadenze;
    QComboBox* CBFrequenza;
    QCheckBox* CBFineMese;   // each date its month's last day, when the start is one
    QLabel* preview_;        // the dates "Genera" will make, before it is pressed
    QPushButton* cxButton3;
    kit::GridView* grid_;
    QPushButton* cxButton1;
    QPushButton* cxButton2;
    QPushButton* BConferma;
};

} // namespace clb::ui::duedates
