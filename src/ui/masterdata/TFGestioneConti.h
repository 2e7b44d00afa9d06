#pragma once
#include <QDialog>
#include "ui/kit/AppContext.h"
#include "core/masterdata/Accounts.h"

class QComboBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QTableView;

namespace clb::ui::masterdata {
class RowsModel;

// The accounts window "FGestioneConti": the list of accounts on the left, the
// edit panel of the selected one on the right.
class TFGestioneConti : public QDialog {
    Q_OBJECT
public:
    explicit TFGestioneConti(kit::AppContext& ctx, QWidget* parent = nullptr);

    // FormShow: reloads the accounts, keeping the selected one.
    void reload();
    bool isDirty() const { return dirty_; }

public slots:
    void BConfermaClick();    // Nuovo
    void cxButton1Click();    // Elimina
    void cxButton2Click();    // Conferma
    void cxButton3Click();    // Annulla
    void BStampaClick();

protected:
    void showEvent(QShowEvent* e) override;
    void reject() override;

private:
    void showAccount(const clb::masterdata::Account& a);
    void gather();
    // Stores the pending change; false (with the message shown) when refused.
    bool commitPending();
    void selectId(qint64 id);
    void currentRowChanged(int row, int previous);
    void markDirty();

    kit::AppContext& ctx_;
    clb::masterdata::Accounts accounts_;
    RowsModel* model_ = nullptr;
    QTableView* grid_ = nullptr;
    QLabel* footer_ = nullptr;
    QLineEdit* nome_ = nullptr;
    QComboBox* tipo_ = nullptr;
    QLineEdit* importo_ = nullptr;
    QLineEdit* iban_ = nullptr;
    QPlainTextEdit* note_ = nullptr;
    QPushButton* stampa_ = nullptr;
    clb::masterdata::Account current_;
    bool dirty_ = false;
    bool loading_ = false;
};

} // namespace clb::ui::masterdata
