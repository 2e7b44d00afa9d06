#pragma once
#include <QString>
#include "core/store/Database.h"

namespace clb::masterdata {

// The firm's own data: the one row of `azienda`.
struct CompanyData {
    qint64 id = 0;   // 0 when the table has no row
    QString denominazione, indirizzo, cap, citta, provincia, nazione, telefono, fax, email;
    QString paeseIva = QStringLiteral("IT");   // the VAT number's country
    QString partitaIva, codiceFiscale;
};

class Company {
public:
    // Column sizes of the window's fields.
    static constexpr int kDenominazione = 255, kIndirizzo = 255, kCap = 20, kCitta = 100, kProvincia = 20,
                         kNazione = 100, kTelefono = 50, kFax = 50, kEmail = 255, kPaeseIva = 2,
                         kPartitaIva = 28, kCodiceFiscale = 16;
    // The first row (the one the home page greets with); empty when there is none.
    static CompanyData load(store::Database& db);
    // The name the home page and the title bar greet with: "Benvenuto" when
    // the firm has none.
    static QString GetDenominazione(store::Database& db);
    // Writes the row back; an archive whose table lost its row gets a new one.
    // Returns the row's ID.
    static qint64 save(store::Database& db, const CompanyData& data);
};

} // namespace clb::masterdata
