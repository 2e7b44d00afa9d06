#pragma once
#include <QByteArray>
#include <QDate>
#include <QList>
#include <QString>
#include <optional>
#include <vector>
#include "core/store/Decimal.h"
#include "core/store/Money.h"

namespace clb::einvoice {

// One party of an invoice as the file names it: the supplier
// (CedentePrestatore) or the customer (CessionarioCommittente).
struct Party {
    QString paese;            // IdFiscaleIVA/IdPaese ("IT", "DE")
    QString partitaIva;       // IdFiscaleIVA/IdCodice
    QString codiceFiscale;
    QString denominazione;    // a firm's name ...
    QString nome, cognome;    // ... or a person's
    QString indirizzo, numeroCivico, cap, comune, provincia, nazione;
    QString telefono, fax, email;
    QString pec, codiceDestinatario;   // the customer's, from the transmission data

    // The name to show: the firm's, else first and last name.
    QString displayName() const;
    // "Via Roma" + " 12" when there is a street number.
    QString street() const;
    // "IT01234567890"; empty without a VAT number.
    QString vatId() const;
    // What identifies the party in an imported invoice's key: the VAT
    // number with its country, else "CF:" and the fiscal code; empty when
    // the file gives neither.
    QString key() const;
};

struct Line {
    int numero = 0;
    QString descrizione;
    QString quantita;          // as written: up to eight decimals
    QString unitaMisura;
    QString prezzoUnitario;    // as written
    store::Money prezzoTotale;
    QString aliquota;          // "22.00"
    QString natura;            // VAT exemption code when the rate is zero
};

struct VatSummary {
    QString aliquota;
    QString natura;
    store::Money imponibile;
    store::Money imposta;
    QString esigibilita;       // I, D, S
};

// One installment (DettaglioPagamento).
struct Payment {
    QString condizioni;        // of its DatiPagamento: TP01 (rate), TP02 (complete), TP03 (advance)
    QString modalita;          // MP01 cash, MP05 transfer, ...
    QDate dataRiferimento;     // DataRiferimentoTerminiPagamento
    std::optional<int> giorni; // GiorniTerminiPagamento
    QDate dataScadenza;        // DataScadenzaPagamento
    store::Money importo;
    QString iban;
    QString beneficiario;
    QString istituto;
};

// A file carried inside the invoice (Allegati), decoded.
struct Attachment {
    QString nome;              // as the file names it: shown, never used as a path
    QString formato;           // "PDF"
    QString compressione;      // "ZIP" when compressed
    QString descrizione;
    QByteArray data;
};

// One invoice: a body of the file with the parties of its header.
struct Invoice {
    QString formato;           // FPA12 / FPR12
    Party cedente, cessionario;
    QString tipoDocumento;     // TD01 ...
    QString divisa;
    QString numero;
    QDate data;
    std::optional<store::Money> importoTotale;   // ImportoTotaleDocumento, when given
    store::Money ritenuta;     // withholding tax (DatiRitenuta), summed
    QString causale;
    QList<Line> linee;
    QList<VatSummary> riepilogo;
    QList<Payment> pagamenti;
    QList<Attachment> allegati;

    store::Money imponibile() const;   // sum of the summaries' taxable amounts
    store::Money imposta() const;      // sum of the summaries' VAT
    // The document total as written, else taxable + VAT.
    store::Money totale() const;
    // The file's own figures that disagree, one Italian sentence each: total
    // against taxable + VAT (with the rounding the file declares), installments
    // against the total less withholding.
    QStringList discrepancies() const;
};

// The document types whose amounts become due dates, and the Italian name of a code.
bool isHandledType(const QString& tipoDocumento);
bool isCreditNote(const QString& tipoDocumento);
QString typeName(const QString& tipoDocumento);

// An amount of the file ("1234.50", "-3.1", up to eight decimals): exact
// decimal text to Money, rounded to four decimals halves away from zero past
// that; nullopt for anything else (comma, exponent, blanks inside, too large).
inline std::optional<store::Money> parseAmount(QStringView text) { return store::parseDecimal(text); }

} // namespace clb::einvoice
