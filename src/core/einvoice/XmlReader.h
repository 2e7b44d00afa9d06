#pragma once
#include <QByteArray>
#include <QString>
#include <vector>
#include "core/einvoice/Invoice.h"

namespace clb::einvoice {

inline constexpr const char* kNamespace = "http://ivaservizi.agenziaentrate.gov.it/docs/xsd/fatture/v1.2";

// What one XML document turned out to be.
struct XmlOutcome {
    enum class Kind { Invoice, NotInvoice, Error };
    Kind kind = Kind::Error;
    QString message;                  // Italian: why it is not an invoice, or what is wrong
    QString versione;                 // FPA12 / FPR12
    std::vector<Invoice> invoices;    // one per body
};

// Reads an invoice file (UTF-8 or any encoding its declaration names that Qt
// decodes, ISO-8859-1 among them). Any DTD is refused before its entities
// could be expanded; the namespace may come with any prefix or none.
// Exchange-system receipts and metadata are told as NotInvoice. Attachments
// are decoded up to maxAttachmentBytes each.
XmlOutcome readInvoiceXml(const QByteArray& bytes, qint64 maxAttachmentBytes = 32LL * 1024 * 1024);

} // namespace clb::einvoice
