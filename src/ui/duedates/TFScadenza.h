#pragma once
#include <QDialog>
#include <functional>
#include <vector>
#include "core/duedates/DueDate.h"
#include "core/journal/EditorPrint.h"
#include "ui/kit/AppContext.h"

class QCheckBox;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QToolButton;

namespace clb::ui::kit {
class DateField;
class MoneyField;
class LookupCombo;
}
namespace clb::ui::duedates {

// The due-date editor ("FScadenza"): one receipt or payment expected on a day,
// new or stored; a new one may carry a recurring series.
class TFScadenza : public QDialog {
    Q_OBJECT
public:
    explicit TFScadenza(kit::AppContext& ctx, QWidget* parent = nullptr);

    // Loads the due date id_s (0 = a new one of kind tipo_s), shows the window
    // modally and returns when it closes: true when anything was stored.
    static bool Enter(kit::AppContext& ctx, QWidget* parent, qint64 id_s, int tipo_s);

    // The loading half of Enter; false (with a message) when the due date is gone.
    bool load(qint64 id_s, int tipo_s);
    bool stored() const { return stored_; }
    qint64 idScadenza() const { return id_scadenza; }

    // The due date as the window shows it, unsaved edits included.
    clb::duedates::DueDate current() const;
    const std::vector<clb::duedates::SeriesRow>& series() const { return VTScadRicorrenti; }

    // Replaced in tests: the series dialog (fills the series in place), the
    // printout, and the master-data windows.
    std::function<void(std::vector<clb::duedates::SeriesRow>& series, const QDateTime& start,
                       const QString& descrizione, store::Money importo)> onSeries;
    std::function<void(const clb::journal::PrintSheet&)> onPrint;
    std::function<void()> onCategories;

    // Operations of the window.
    void CaricaCategorie(int tipo);
    bool Verifica();
    bool Salva(bool forPrint);
    void BStampaClick();
    void BRicorrenteClick();

protected:
    void showEvent(QShowEvent* e) override;

private:
    void buildUi();
    void show_(const clb::duedates::DueDate& d);
    void openAccounts();
    void openCategories();
    void openContacts();

    kit::AppContext& ctx_;
    qint64 id_scadenza = 0;
    clb::duedates::DueDate row_;
    QList<clb::duedates::CategoryRow> VTCategoria;
    QList<store::LookupRow> conti_;
    std::vector<clb::duedates::SeriesRow> VTScadRicorrenti;
    bool stored_ = false;
    bool shownOnce_ = false;

    kit::DateField* DBDataScadenza;
    kit::LookupCombo* CBControparte;
    QToolButton* BControparte;
    kit::LookupCombo* CBConto;
    QToolButton* BConto;
    kit::LookupCombo* CBCategoria;
    QToolButton* BCategoria;
    QPlainTextEdit* MDescrizione;
    kit::MoneyField* EImporto;
    QLineEdit* ERiferimento;
    kit::DateField* cxDBDateEdit1;
    QCheckBox* CBCompletato;
    QPushButton* BRicorrente;
    QPushButton* BConferma;
    QPushButton* BAnnulla;
    QPushButton* BStampa;
};

} // namespace clb::ui::duedates
