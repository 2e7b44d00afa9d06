#pragma once
#include <QFrame>
#include "core/masterdata/Contacts.h"

class QComboBox;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QToolButton;

namespace clb::ui::masterdata {

// The edit panel "PDettaglio" of the contacts page: one field per column of
// the contact, "Conferma" and "Annulla", and the buttons to the nations and
// contact categories tables. A new field is one member here, in setContact()
// and in fill().
class ContactForm : public QFrame {
    Q_OBJECT
public:
    explicit ContactForm(QWidget* parent = nullptr);

    // Shows the contact's fields (the choices of nazione() and categoria()
    // must be filled first).
    void setContact(const clb::masterdata::Contact& c);
    // Writes the fields as they are into `c`.
    void fill(clb::masterdata::Contact& c) const;

    QLineEdit* codice() const { return codice_; }
    QLineEdit* denominazione() const { return denominazione_; }
    QComboBox* nazione() const { return nazione_; }
    QComboBox* categoria() const { return categoria_; }

signals:
    // The user changed a field.
    void edited();
    void confirmClicked();      // "Conferma"
    void cancelClicked();       // "Annulla"
    void categoriesClicked();   // cxButton1: the contact categories
    void nationsClicked();      // cxButton2: the nations

private:
    QLineEdit* codice_ = nullptr;
    QLineEdit* denominazione_ = nullptr;
    QLineEdit* indirizzo_ = nullptr;
    QLineEdit* cap_ = nullptr;
    QLineEdit* citta_ = nullptr;
    QLineEdit* provincia_ = nullptr;
    QComboBox* nazione_ = nullptr;
    QToolButton* nationsButton_ = nullptr;
    QComboBox* categoria_ = nullptr;
    QToolButton* catButton_ = nullptr;
    QLineEdit* referente_ = nullptr;
    QLineEdit* telefono_ = nullptr;
    QLineEdit* cellulare_ = nullptr;
    QLineEdit* fax_ = nullptr;
    QLineEdit* altro_ = nullptr;
    QLineEdit* email_ = nullptr;
    QLineEdit* pec_ = nullptr;
    QLineEdit* web_ = nullptr;
    QLineEdit* paeseIva_ = nullptr;
    QLineEdit* partitaIva_ = nullptr;
    QLineEdit* codiceFiscale_ = nullptr;
    QLineEdit* codiceDestinatario_ = nullptr;
    QLineEdit* iban_ = nullptr;
    QPlainTextEdit* note_ = nullptr;
    QPushButton* conferma_ = nullptr;
    QPushButton* annulla_ = nullptr;
};

} // namespace clb::ui::masterdata
