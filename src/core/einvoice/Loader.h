#pragma once
#include <QByteArray>
#include <QString>
#include <QStringList>
#include <functional>
#include <vector>
#include "core/einvoice/Envelope.h"
#include "core/einvoice/Invoice.h"
#include "core/store/ZipReader.h"

namespace clb::einvoice {

using Limits = store::ZipLimits;
using store::ZipReader;

// One file met while reading what the user chose: an invoice file (with one
// or more invoices), something that is not an invoice, or a refusal.
struct Document {
    enum class Kind { Invoice, NotInvoice, Error };
    Kind kind = Kind::Error;
    QString label;           // where it came from, for messages: "lotto.zip › IT0123_1.xml.p7m"
    QString fileName;        // its own name (the last part of the label)
    QString message;         // Italian reason, for NotInvoice and Error
    Signature signature = Signature::None;
    QByteArray original;     // the bytes as received (the signed envelope when signed)
    QString versione;
    std::vector<Invoice> invoices;

    // "label: message", as every refusal is told.
    QString reason() const { return label + QStringLiteral(": ") + message; }
    // The extension to keep the original under: ".xml" or ".xml.p7m".
    QString storedSuffix() const { return signature == Signature::None ? QStringLiteral(".xml") : QStringLiteral(".xml.p7m"); }
};

// Names of the exchange system's receipts and metadata files.
bool isNoticeName(const QString& fileName);

// Reads files, folders (recursively, without following links) and zips
// (zips inside zips too) into documents, in the order given and, inside a
// folder or zip, in name order. Nothing fails as a whole: each refusal is a
// document of its own and the rest goes on.
class Loader {
public:
    explicit Loader(Limits limits = {}) : limits_(limits) {}
    std::vector<Document> load(const QStringList& paths, const std::function<bool()>& cancelled = {});
    // One file's bytes, under a label.
    Document readBytes(const QString& label, const QString& fileName, const QByteArray& bytes) const;

private:
    void loadFile(const QString& path, const QString& label, std::vector<Document>& out);
    void loadZip(const QByteArray& bytes, const QString& label, int depth, qint64& budget, int& entries,
                 std::vector<Document>& out);
    Limits limits_;
    std::function<bool()> cancelled_;
};

} // namespace clb::einvoice
