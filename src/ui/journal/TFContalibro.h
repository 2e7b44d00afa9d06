#pragma once
#include <QDialog>
#include <functional>
#include "core/journal/EditorPrint.h"
#include "core/journal/Movement.h"
#include "ui/kit/AppContext.h"

class QComboBox;
class QFrame;
class QLabel;
class QPlainTextEdit;
class QPushButton;
class QToolButton;
class QLineEdit;

namespace clb::ui::kit {
class DateField;
class MoneyField;
class LookupCombo;
}

namespace clb::ui::journal {

// The movement editor ("FContalibro"): one receipt or payment, new or stored.
class TFContalibro : public QDialog {
    Q_OBJECT
public:
    explicit TFContalibro(kit::AppContext& ctx, QWidget* parent = nullptr);

    // Loads the movement id_m (0 = new of type tipo_m, prefilled from the due
    // date id_scad when that is not 0), shows the window modally and returns
    // when it closes: true when anything was stored meanwhile (Conferma, or a
    // new movement stored by Stampa or Allegati).
    static bool Enter(kit::AppContext& ctx, QWidget* parent, qint64 id_m, int tipo_m, qint64 id_scad = 0);

    // The loading half of Enter, for callers that show the window themselves.
    // False (with a message) when the movement no longer exists.
    bool load(qint64 id_m, int tipo_m, qint64 id_scad = 0);
    bool stored() const { return stored_; }
    qint64 idMovimento() const { return id_movimento; }

    // The movement as the window shows it, unsaved edits included.
    clb::journal::Movement current() const;

    // Where the printout goes; by default the report preview. Tests catch it.
    std::function<void(const clb::journal::PrintSheet&)> onPrint;

    // Operations of the window.
    void CaricaCategorie(int tipo);
    void CalcolaIva();
    bool Verifica();
    bool Salva(bool stay);
    void BStampaClick();
    void BAllegatiClick();
    void ContaAllegati(const QString& folder);

protected:
    void showEvent(QShowEvent* e) override;

private:
    void buildUi();
    void applySettings();
    void show_(const clb::journal::Movement& m);
    void openAccounts();
    void openCategories();
    void openContacts();
    QString attachmentsFolder() const;

    kit::AppContext& ctx_;
    qint64 id_movimento = 0;
    int tipo_movimento = 0;
    qint64 id_scadenza = 0;
    clb::journal::Movement row_;        // the row as loaded or last stored
    QList<clb::journal::CategoryRow> VTCategoria;
    QList<store::LookupRow> conti_;
    bool stored_ = false;
    bool gestIva_ = false;
    bool analisi_ = false;
    bool shownOnce_ = false;

    kit::DateField* DBDateMovimento;
    kit::LookupCombo* CBControparte;
    QToolButton* BControparte;
    kit::LookupCombo* CBConto;
    QToolButton* BConto;
    kit::LookupCombo* CBCategoria;
    QToolButton* BCategoria;
    QPlainTextEdit* MDescrizione;
    kit::MoneyField* EImporto;
    QComboBox* cxDBCIva;
    QToolButton* cxBRicalcola;
    kit::MoneyField* cxDBIvaSulTotale;
    QLineEdit* ERiferimento;
    kit::DateField* cxDBDateDocumento;
    kit::DateField* cxDBDatePeriodoCInizio;
    kit::DateField* cxDBDatePeriodoCFine;
    QPushButton* BAllegati;
    QPushButton* BStampa;
    QPushButton* BConferma;
    QPushButton* BAnnulla;

    QLabel* LImporto;
    QList<QWidget*> vatControls_;
    QList<QWidget*> competenceControls_;
};

} // namespace clb::ui::journal
