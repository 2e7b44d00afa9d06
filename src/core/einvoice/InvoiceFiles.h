#pragma once
#include <QByteArray>
#include <QString>
#include <QStringList>
#include <optional>
#include <vector>
#include "core/einvoice/Envelope.h"
#include "core/einvoice/Invoice.h"

namespace clb::store {
class Database;
}
namespace clb::einvoice {

struct Document;

// The originals of imported invoices, kept in the archive's attachments
// root under "fatture/<invoice ID>/" (so backups, duplicates and restores
// carry them like the movements' attachments). Every name here is the
// program's own: nothing read from a file becomes part of a path.
class InvoiceFiles {
public:
    explicit InvoiceFiles(QString root) : root_(std::move(root)) {}
    // The folder for an archive: <archive folder>/<name>/cb/fatture; empty
    // when the archive's name cannot give one.
    static QString rootFor(const QString& archivePath);

    const QString& root() const { return root_; }
    QString folderOf(qint64 idFattura) const;
    // The stored names: "fattura.xml" or "fattura.xml.p7m", then
    // "allegato-1.pdf" and so on.
    QStringList files(qint64 idFattura) const;
    // The original's path, empty when it is missing.
    QString originalOf(qint64 idFattura) const;

    // One file to write: the program's name and its bytes.
    struct Entry {
        QString name;
        QByteArray bytes;
    };
    // What is kept of an invoice: the file as received and the attachments it carries.
    static std::vector<Entry> entriesFor(const Document& doc, const Invoice& inv);

    // Writes the entries into the invoice's folder (emptied first); false
    // with the Italian reason when a write fails.
    bool write(qint64 idFattura, const std::vector<Entry>& entries, QString* error) const;
    void removeFolder(qint64 idFattura) const;

    // Copies the invoice's files into a movement's attachments folder as
    // "fattura-<ID>.xml" and "fattura-<ID>-allegato-1.pdf"; the number copied.
    int attachTo(qint64 idFattura, const QString& movementFolder) const;

    // A movement made from a due date that came from an imported invoice:
    // the invoice's files become the movement's attachments. The number of
    // files copied (0 when the due date came from no invoice).
    static int attachToMovement(store::Database& db, const QString& archivePath, qint64 idScadenza, qint64 idMovimento);

    // An imported invoice read back from its kept file, for showing it;
    // nullopt with the Italian reason when the file is gone or unreadable.
    struct Stored {
        Invoice invoice;
        Signature signature = Signature::None;
    };
    static std::optional<Stored> load(store::Database& db, const QString& archivePath, qint64 idFattura, QString* error);

private:
    QString root_;
};

} // namespace clb::einvoice
