#pragma once
#include <QDialog>
#include <functional>
#include "core/journal/EditorPrint.h"
#include "core/journal/Transfer.h"
#include "ui/kit/AppContext.h"

class QPlainTextEdit;
class QPushButton;
class QToolButton;

namespace clb::ui::kit {
class DateField;
class MoneyField;
class LookupCombo;
}

namespace clb::ui::journal {

// The transfer editor ("FGiroConto"): a withdrawal from one account and a
// deposit on another, stored as a linked pair of movements.
class TFGiroConto : public QDialog {
    Q_OBJECT
public:
    explicit TFGiroConto(kit::AppContext& ctx, QWidget* parent = nullptr);

    // id_m: 0 for a new transfer, or the ID of either of its movements. Shows
    // the window modally; true when the pair was stored meanwhile (Conferma
    // or Stampa).
    static bool Enter(kit::AppContext& ctx, QWidget* parent, qint64 id_m);

    // The loading half of Enter; false (with a message) when the movement is
    // gone or belongs to no transfer.
    bool load(qint64 id_m);
    bool stored() const { return stored_; }
    qint64 idMovimento() const { return id_movimento; }
    clb::journal::Transfer current() const;

    std::function<void(const clb::journal::PrintSheet&)> onPrint;

    bool Verifica();
    bool Salva(bool stay);
    void BStampaClick();

protected:
    void showEvent(QShowEvent* e) override;

private:
    void show_(const clb::journal::Transfer& t);
    void buildUi();
    void openAccounts();

    kit::AppContext& ctx_;
    qint64 id_movimento = 0;
    clb::journal::Transfer row_;   // the pair as read or last stored: its legs and their versions
    QList<store::LookupRow> conti_;
    bool stored_ = false;
    bool shownOnce_ = false;
    // "Data deposito" takes every new "Data prelievo" until the user sets it
    // apart; a transfer stored with two different dates starts apart.
    bool depositFollows_ = true;
    bool settingDeposit_ = false;

    kit::DateField* DBDatePrelievo;
    kit::LookupCombo* CBContoPrelievo;
    QToolButton* BConto;
    kit::LookupCombo* CBContoDeposito;
    QToolButton* BConto1;
    QPlainTextEdit* MDescrizione;
    kit::MoneyField* EImporto;
    QPushButton* BConferma;
    QPushButton* BAnnulla;
    kit::DateField* DBDateDeposito;
    QPushButton* BStampa;
};

} // namespace clb::ui::journal
