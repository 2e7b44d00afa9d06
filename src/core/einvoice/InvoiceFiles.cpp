/*
 * Keeps each imported invoice's received file and decoded attachments in a folder named by the
 * invoice ID under a root, copies them to movements, and reads them back. entriesFor names the
 * files, write clears the folder and saves each file atomically, and attachTo copies the stored
 * files into a movement's attachments folder. load reopens the original through Loader and finds
 * the stored invoice again by its number and date. Every file name written is built here from
 * fixed words, counters and IDs.
 */
#include "core/einvoice/InvoiceFiles.h"
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include "core/einvoice/Loader.h"
#include "core/duedates/DueDate.h"
#include "core/journal/Attachments.h"
#include "core/store/Archives.h"
#include "core/store/Database.h"
#include "core/store/Dates.h"

namespace clb::einvoice {

namespace {

// The extension an attachment is kept under: its declared format when that
// is a short word of letters and digits, ".zip" when compressed, else ".bin".
QString extensionOf(const Attachment& a)
{
    // A compressed attachment gets ".zip" whatever format it declares.
    if (!a.compressione.isEmpty())
        return QStringLiteral(".zip");
    QString f = a.formato.trimmed().toLower();
    // A format longer than five characters, or with any character outside a–z and 0–9, falls back
    // to ".bin": "PDF" gives ".pdf", but "p/df" gives ".bin".
    if (f.isEmpty() || f.size() > 5)
        return QStringLiteral(".bin");
    for (QChar c : f)
        if (!((c >= QLatin1Char('a') && c <= QLatin1Char('z')) || (c >= QLatin1Char('0') && c <= QLatin1Char('9'))))
            return QStringLiteral(".bin");
    return QLatin1Char('.') + f;
}

} // namespace

QString InvoiceFiles::rootFor(const QString& archivePath)
{
    const QString folder = store::archives::attachmentsFolder(archivePath);
    // An empty attachments folder gives an empty root rather than a relative path.
    return folder.isEmpty() ? QString() : folder + QStringLiteral("/cb/fatture");
}

QString InvoiceFiles::folderOf(qint64 idFattura) const
{
    return root_ + QLatin1Char('/') + QString::number(idFattura);
}

QStringList InvoiceFiles::files(qint64 idFattura) const
{
    return QDir(folderOf(idFattura)).entryList(QDir::Files, QDir::Name);
}

QString InvoiceFiles::originalOf(qint64 idFattura) const
{
    // The signed ".p7m" name is tried first, so when both files exist, the signed one is returned.
    for (const QString& n : {QStringLiteral("fattura.xml.p7m"), QStringLiteral("fattura.xml")}) {
        const QString p = folderOf(idFattura) + QLatin1Char('/') + n;
        if (QFileInfo::exists(p))
            return p;
    }
    return QString();
}

std::vector<InvoiceFiles::Entry> InvoiceFiles::entriesFor(const Document& doc, const Invoice& inv)
{
    std::vector<Entry> out;
    // The received bytes are always the first entry, named "fattura" plus the document's suffix.
    out.push_back({QStringLiteral("fattura") + doc.storedSuffix(), doc.original});
    int n = 0;
    for (const Attachment& a : inv.allegati) {
        // Empty attachments are skipped without using a number: an empty attachment followed by
        // two filled ones gives allegato-1 and allegato-2.
        if (a.data.isEmpty())
            continue;
        out.push_back({QStringLiteral("allegato-%1").arg(++n) + extensionOf(a), a.data});
    }
    return out;
}

bool InvoiceFiles::write(qint64 idFattura, const std::vector<Entry>& entries, QString* error) const
{
    const QString folder = folderOf(idFattura);
    // A folder left by an import that did not finish belongs to no invoice.
    QDir(folder).removeRecursively();
    if (!QDir().mkpath(folder)) {
        if (error)
            *error = QStringLiteral("Impossibile creare la cartella \"%1\".").arg(folder);
        return false;
    }
    for (const Entry& e : entries) {
        QSaveFile f(folder + QLatin1Char('/') + e.name);
        // QSaveFile replaces the target only on commit, so a failed or short write leaves no
        // partial file under its final name; the loop stops at the first failure and keeps the
        // files already written.
        if (!f.open(QIODevice::WriteOnly) || f.write(e.bytes) != e.bytes.size() || !f.commit()) {
            if (error)
                *error = QStringLiteral("Impossibile scrivere il file \"%1\": %2").arg(f.fileName(), f.errorString());
            return false;
        }
    }
    return true;
}

void InvoiceFiles::removeFolder(qint64 idFattura) const
{
    QDir(folderOf(idFattura)).removeRecursively();
}

int InvoiceFiles::attachTo(qint64 idFattura, const QString& movementFolder) const
{
    const QStringList names = files(idFattura);
    // With no stored files, or a target folder that cannot be made, nothing is copied and the
    // result is 0.
    if (names.isEmpty() || !QDir().mkpath(movementFolder))
        return 0;
    int copied = 0;
    for (const QString& n : names) {
        // Stored names starting with "fattura" lose those seven letters: "fattura.xml.p7m" becomes
        // "fattura-<ID>.xml.p7m", and "allegato-1.pdf" becomes "fattura-<ID>-allegato-1.pdf".
        const QString target = movementFolder + QStringLiteral("/fattura-%1").arg(idFattura)
                               + (n.startsWith(QLatin1String("fattura")) ? n.mid(7) : QLatin1Char('-') + n);
        // QFile::copy does not overwrite an existing file, so any earlier copy is removed first.
        QFile::remove(target);
        if (QFile::copy(folderOf(idFattura) + QLatin1Char('/') + n, target))
            ++copied;
    }
    return copied;
}

int InvoiceFiles::attachToMovement(store::Database& db, const QString& archivePath, qint64 idScadenza, qint64 idMovimento)
{
    if (idScadenza <= 0 || idMovimento <= 0)
        return 0;
    // A due date not linked to an invoice gives an ID of 0 or less, and the call then copies
    // nothing.
    const qint64 idFattura = duedates::DueDates(db).fatturaOf(idScadenza);
    const QString folder = store::archives::attachmentsFolder(archivePath);
    if (idFattura <= 0 || folder.isEmpty())
        return 0;
    const QString cb = folder + QStringLiteral("/cb");
    // The root is built as in rootFor, and the movement's folder sits under the same "cb" folder.
    return InvoiceFiles(cb + QStringLiteral("/fatture")).attachTo(idFattura, journal::Attachments::folderFor(cb, idMovimento));
}

std::optional<InvoiceFiles::Stored> InvoiceFiles::load(store::Database& db, const QString& archivePath, qint64 idFattura,
                                                      QString* error)
{
    auto fail = [&](const QString& m) {
        if (error)
            *error = m;
        return std::nullopt;
    };
    store::Query q(db, QStringLiteral("SELECT numero, data_documento FROM fatture_elettroniche WHERE ID = ?"));
    q.bind(idFattura).exec();
    if (!q.next())
        return fail(QStringLiteral("La fattura non è più nell'archivio."));
    const QString numero = q.value(0).toString();
    const QDate data = store::dates::dateFromDb(q.value(1));
    const QString path = InvoiceFiles(rootFor(archivePath)).originalOf(idFattura);
    if (path.isEmpty())
        return fail(QStringLiteral("Il file della fattura N. %1 non si trova più nella cartella dell'archivio.").arg(numero));
    QFile f(path);
    Limits limits;
    // A file larger than the loader's limit is refused before any bytes are read.
    if (!f.open(QIODevice::ReadOnly) || f.size() > limits.maxFileBytes)
        return fail(QStringLiteral("Impossibile leggere il file \"%1\".").arg(path));
    const Document doc = Loader(limits).readBytes(QFileInfo(path).fileName(), QFileInfo(path).fileName(), f.readAll());
    if (doc.kind != Document::Kind::Invoice)
        return fail(doc.reason());
    // A file may carry several bodies; the stored one is the body whose trimmed number and date
    // match the archive row.
    for (const Invoice& inv : doc.invoices)
        if (inv.numero.trimmed() == numero && inv.data == data)
            return Stored{inv, doc.signature};
    return fail(QStringLiteral("Il file non contiene la fattura N. %1.").arg(numero));
}

} // namespace clb::einvoice
