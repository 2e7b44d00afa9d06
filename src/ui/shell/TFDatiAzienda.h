#pragma once
#include <QDialog>
#include "ui/kit/AppContext.h"
#include "core/masterdata/Company.h"

class QComboBox;
class QLineEdit;

namespace clb::ui::shell {

// "Azienda": the firm's own data. Conferma stores, Annulla, Esc and the close
// button discard.
class TFDatiAzienda : public QDialog {
    Q_OBJECT
public:
    explicit TFDatiAzienda(kit::AppContext& ctx, QWidget* parent = nullptr);
    // Loads the row and the nation choices; call before exec().
    void Enter();

public slots:
    void BConfermaClick();
    void openNations();

protected:
    void showEvent(QShowEvent* e) override;

private:
    void fillNations();
    kit::AppContext& ctx_;
    ::clb::masterdata::CompanyData data_;
    QLineEdit* denominazione_ = nullptr;
    QLineEdit* indirizzo_ = nullptr;
    QLineEdit* cap_ = nullptr;
    QLineEdit* citta_ = nullptr;
    QLineEdit* provincia_ = nullptr;
    QComboBox* nazione_ = nullptr;
    QLineEdit* telefono_ = nullptr;
    QLineEdit* fax_ = nullptr;
    QLineEdit* email_ = nullptr;
    QLineEdit* paeseIva_ = nullptr;
    QLineEdit* partitaIva_ = nullptr;
    QLineEdit* codiceFiscale_ = nullptr;
};

} // namespace clb::ui::shell