#pragma once
#include <QDate>
#include <QString>
#include <vector>
#include "core/reports/DataSet.h"
#include "core/reports/XlsxSheet.h"
#include "core/store/Money.h"

namespace clb::store {
class Database;
}
namespace clb::analysis {

// One document of the VAT register: a movement with VAT, or one rate of an
// imported e-invoice (an invoice with two rates gives two rows).
struct VatDocument {
    QDate data;                 // the document's date (the movement's own when it has none)
    QString numero;             // reference or invoice number
    QString controparte;
    store::Money imponibile;
    store::Money iva;
    QString aliquota;           // "22%", "5,5%", "0% N2.2"; "" when unknown
    bool fattura = false;       // from an imported e-invoice
    qint64 id = 0;              // the movement's or the invoice's ID
};

struct VatRateTotal {
    QString aliquota;
    store::Money imponibile;
    store::Money iva;
};

struct VatSide {
    std::vector<VatDocument> documenti;   // by date, then number
    std::vector<VatRateTotal> aliquote;   // by rate
    store::Money imponibile, iva;
};

// The register of a period's documents: sales (receipts and issued invoices,
// VAT owed) and purchases (payments and received invoices, VAT to recover).
struct VatDocuments {
    QString ditta;              // the firm's name
    QString periodo;            // "2026 - 1° TRIMESTRE"
    QDate first, last;
    VatSide vendite, acquisti;
    // Imported invoices whose kept file could not be read: their stored
    // totals are listed without a rate; one Italian line each.
    QStringList avvisi;
};

// Movements dated in the period whose VAT (rounded to cents) is not zero, as
// the three totals count them, with their taxable amount (the amount less the
// VAT it holds); imported e-invoices whose document date lies in the period,
// one row per rate of their VAT summary read from the file kept beside the
// archive (`archivePath`), credit notes with their sign turned. Same period
// numbers and limits as CalcolaRegistroIva.
VatDocuments vatDocuments(store::Database& db, const QString& archivePath, int year, int period);

// The printout's data: data sets "vendite", "acquisti" (data, numero,
// controparte, imponibile, aliquota, iva) and "aliquote_vendite",
// "aliquote_acquisti" (aliquota, imponibile, iva); variables DITTA, PERIODO,
// and the totals IMPONIBILE_VENDITE, IVA_VENDITE, IMPONIBILE_ACQUISTI,
// IVA_ACQUISTI, SALDO (owed less recoverable).
reports::ReportData vatDocumentsReportData(const VatDocuments& docs);

// The worksheet: the heading, then sales and purchases each as a block of
// documents with its total and its totals by rate, amounts as currency.
reports::XlsxSheet vatDocumentsSheet(const VatDocuments& docs, const QString& currencySymbol);

} // namespace clb::analysis
