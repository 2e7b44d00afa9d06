#pragma once
#include <QDateTime>
#include <QList>
#include <QStringList>
#include <QString>
#include <optional>
#include "core/masterdata/Refusal.h"
#include "core/store/Database.h"
#include "core/store/LookupRow.h"

namespace clb::masterdata {

// A row of anagrafiche, with the name of its contact category (lkp_categoria).
struct Contact {
    qint64 id = 0;                 // 0: not stored yet
    qint64 idCategoria = 0;        // ID_tab_cat_anagrafiche; 0: none
    QString codice;
    QString denominazione;
    QString indirizzo;
    QString cap;
    QString citta;
    QString provincia;
    QString nazione;
    QString referente;
    QString telefono;
    QString cellulare;
    QString fax;
    QString altro;
    QString email;
    QString pec;
    QString web;
    QString note;
    QString paeseIva;              // the VAT number's country ("IT"); empty reads as Italy
    QString partitaIva;
    QString codiceFiscale;
    QString codiceDestinatario;    // where electronic invoices are delivered
    QString iban;
    QString categoria;             // looked up, not stored
    qint64 versione = 0;           // the row's version when it was read or last stored

    // "IT01234567890": country and VAT number; empty without a number.
    QString vatId() const;
};

// The longest text each column takes, in characters.
struct ContactLimits {
    static constexpr int codice = 10, denominazione = 255, indirizzo = 255, cap = 20, citta = 100,
        provincia = 20, nazione = 100, referente = 255, telefono = 50, cellulare = 50, fax = 50,
        altro = 50, email = 255, pec = 255, web = 255, paeseIva = 2, partitaIva = 28, codiceFiscale = 16,
        codiceDestinatario = 7, iban = 34;
};

// "Via Roma 1 - 20100 Milano (MI) Italia": street, " - " cap, " " town,
// " (" province ")", " " nation, each part only when it is not empty.
QString addressLine(const Contact& c);

// A row of tab_cat_anagrafiche.
struct ContactCategory {
    qint64 id = 0;
    QString categoria;
};

// The contacts and contact categories of the open archive and their rules.
class Contacts {
public:
    explicit Contacts(store::Database& db) : db_(db) {}

    // The contacts in code order. A search text of blanks only lists everybody;
    // otherwise a contact is listed when its code equals the text or its name,
    // contact person, notes, town, VAT number (with or without its country),
    // fiscal code or IBAN contain it. The text is used as typed: "%"
    // and "_" in it keep their wildcard meaning.
    QList<Contact> list(const QString& search = QString());
    std::optional<Contact> get(qint64 id);
    // The shared contact picker: ID and "name (code)", by name.
    QList<store::LookupRow> QAnagrafiche();

    // The code proposed for a new contact: the largest numeric code + 1 with at
    // least four digits ("0001" when there is none). Numbers are compared as
    // numbers, so 9999 and 10000 give 10001.
    QString proposeCode();

    // What is wrong with the tax identifiers and the IBAN, one Italian
    // sentence each (check digits, lengths); empty when all is well. Told to
    // the user, never a reason to refuse the row.
    static QStringList warnings(const Contact& c);

    // Stores a new row (id 0, which then receives its ID) or changes one.
    // Throws Refusal for an empty code or name, or a code another contact has;
    // store::RowConflict when another program changed or deleted the row since it was read.
    void store(Contact& c);
    // Moves the contact into the bin (store::Bin), deleted at `when`.
    void remove(qint64 id, const QDateTime& when = QDateTime::currentDateTime());

    // Contact categories: in the table's order, and sorted by name for the pickers.
    QList<ContactCategory> categories();
    QList<ContactCategory> categoriesByName();
    // Adds a category (blank names are not stored: returns 0) or renames one.
    qint64 addCategory(const QString& name);
    void renameCategory(qint64 id, const QString& name);
    void removeCategory(qint64 id);

private:
    store::Database& db_;
};

} // namespace clb::masterdata
