/*
 * Turns the paths the user picked into a flat list of Document values, one for each file or zip
 * entry met, so a bad file never stops the rest. load walks the paths and folders and hands each
 * file to loadFile. loadFile bounds the file's size, reads it and sends a zip to loadZip and
 * anything else to readBytes. loadZip recurses into nested archives and also ends in readBytes,
 * which separates notices, signed envelopes, plain XML and non-invoices before the XML reader
 * decides the rest. The callback given to load is kept in cancelled_ and polled between files and
 * between zip entries.
 */
#include "core/einvoice/Loader.h"
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <algorithm>
#include "core/einvoice/XmlReader.h"

namespace clb::einvoice {

namespace {

// Gives the last component of a name that may use either slash, e.g. "dir\sub\a.xml" gives
// "a.xml"; a name with no slash comes back whole.
QString leafOf(const QString& name)
{
    QString n = name;
    n.replace(QLatin1Char('\\'), QLatin1Char('/'));
    const qsizetype slash = n.lastIndexOf(QLatin1Char('/'));
    return slash >= 0 ? n.mid(slash + 1) : n;
}

// Fills only the kind, origin and reason; original, signature and invoices keep their defaults.
Document refusal(const QString& label, const QString& fileName, Document::Kind kind, const QString& message)
{
    Document d;
    d.kind = kind;
    d.label = label;
    d.fileName = fileName;
    d.message = message;
    return d;
}

const QString kSep = QStringLiteral(" › ");

} // namespace

// The match is unanchored and case-insensitive: a receipt code between underscores, then letters
// or digits and a dot, anywhere in the name, or a name ending in _metadato.xml.
bool isNoticeName(const QString& fileName)
{
    // IT01234567890_abcde_MT_001.xml, ..._RC_..., and the portal's _metaDato.xml
    static const QRegularExpression re(QStringLiteral("_(MT|RC|NS|MC|NE|DT|AT|EC|SE|SN)_[0-9A-Za-z]*\\.|_metadato\\.xml$"),
                                       QRegularExpression::CaseInsensitiveOption);
    return re.match(fileName).hasMatch();
}

Document Loader::readBytes(const QString& label, const QString& fileName, const QByteArray& bytes) const
{
    // This is decided on the name alone, before size or content, so a receipt is reported as not
    // an invoice even when it is over the size limit.
    if (isNoticeName(fileName))
        return refusal(label, fileName, Document::Kind::NotInvoice,
                       QStringLiteral("non è una fattura: ricevuta o metadati del Sistema di Interscambio"));
    if (bytes.size() > limits_.maxFileBytes)
        return refusal(label, fileName, Document::Kind::Error, QStringLiteral("file troppo grande"));
    const QString lower = fileName.toLower();
    const bool p7m = lower.endsWith(QLatin1String(".p7m"));
    const bool xmlName = lower.endsWith(QLatin1String(".xml"));
    Document d;
    d.label = label;
    d.fileName = fileName;
    d.original = bytes;
    QByteArray xml = bytes;
    // A .p7m name is always unwrapped; a name that is not .xml is unwrapped only when its bytes
    // look signed. d.original keeps the envelope while xml takes the unwrapped content.
    if (p7m || (!xmlName && looksSigned(bytes))) {
        Unwrapped u = unwrapSigned(bytes, limits_.maxFileBytes);
        if (!u.ok) {
            // Without a .p7m name, a failed unwrap means the bytes were no envelope, so they count
            // as not an invoice; a .p7m name keeps unwrap's own error.
            if (!p7m)
                return refusal(label, fileName, Document::Kind::NotInvoice, QStringLiteral("non è una fattura elettronica"));
            d.kind = Document::Kind::Error;
            d.message = u.error;
            return d;
        }
        d.signature = u.signature;
        xml = std::move(u.content);
    } else if (!xmlName && !bytes.trimmed().startsWith('<') && !bytes.startsWith("\xEF\xBB\xBF")) {
        return refusal(label, fileName, Document::Kind::NotInvoice, QStringLiteral("non è una fattura elettronica"));
    }
    XmlOutcome x = readInvoiceXml(xml, limits_.maxFileBytes);
    switch (x.kind) {
    case XmlOutcome::Kind::Invoice:
        d.kind = Document::Kind::Invoice;
        d.versione = x.versione;
        d.invoices = std::move(x.invoices);
        break;
    case XmlOutcome::Kind::NotInvoice:
        d.kind = Document::Kind::NotInvoice;
        d.message = x.message;
        // Only an invoice keeps its original bytes.
        d.original.clear();
        break;
    case XmlOutcome::Kind::Error:
        d.kind = Document::Kind::Error;
        d.message = x.message;
        d.original.clear();
        break;
    }
    return d;
}

void Loader::loadZip(const QByteArray& bytes, const QString& label, int depth, qint64& budget, int& entries,
                     std::vector<Document>& out)
{
    // loadFile starts at depth 1, so with maxDepth 2 a zip inside a zip is read and a third level
    // is refused.
    if (depth > limits_.maxDepth) {
        out.push_back(refusal(label, leafOf(label), Document::Kind::Error,
                              QStringLiteral("troppi archivi zip uno dentro l'altro (più di %1 livelli)").arg(limits_.maxDepth)));
        return;
    }
    QString error;
    // budget and entries go down the recursion by reference, so all archives nested in one
    // top-level file share the same counters.
    const bool ok = ZipReader::read(bytes, limits_, budget, entries, [&](const QString& name, const QByteArray& entry) {
        if (cancelled_ && cancelled_())
            return false;
        const QString entryLabel = label + kSep + name;
        const QString leaf = leafOf(name);
        if (ZipReader::looksLikeZip(entry) || leaf.endsWith(QLatin1String(".zip"), Qt::CaseInsensitive))
            loadZip(entry, entryLabel, depth + 1, budget, entries, out);
        else
            out.push_back(readBytes(entryLabel, leaf, entry));
        return true;
    }, &error);
    // Documents already taken from the archive stay in out; the archive's own refusal follows
    // them.
    if (!ok)
        out.push_back(refusal(label, leafOf(label), Document::Kind::Error, error));
}

void Loader::loadFile(const QString& path, const QString& label, std::vector<Document>& out)
{
    const QFileInfo fi(path);
    const QString name = fi.fileName();
    const bool zipName = name.endsWith(QLatin1String(".zip"), Qt::CaseInsensitive);
    // A .zip name is bounded by the total limit, any other name by the per-file limit, even if its
    // bytes later turn out to be a zip.
    const qint64 bound = zipName ? limits_.maxTotalBytes : limits_.maxFileBytes;
    if (fi.size() > bound) {
        out.push_back(refusal(label, name, Document::Kind::Error, QStringLiteral("file troppo grande")));
        return;
    }
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly)) {
        out.push_back(refusal(label, name, Document::Kind::Error,
                              QStringLiteral("impossibile leggere il file (%1)").arg(f.errorString())));
        return;
    }
    // Read with the bound again: the file may have grown since it was measured.
    const QByteArray bytes = f.read(bound + 1);
    // Reading bound + 1 bytes lets one extra byte reveal a file that is too big without reading
    // all of it.
    if (bytes.size() > bound) {
        out.push_back(refusal(label, name, Document::Kind::Error, QStringLiteral("file troppo grande")));
        return;
    }
    if (zipName || ZipReader::looksLikeZip(bytes)) {
        qint64 budget = limits_.maxTotalBytes;
        int entries = 0;
        loadZip(bytes, label, 1, budget, entries, out);
    } else {
        out.push_back(readBytes(label, name, bytes));
    }
}

std::vector<Document> Loader::load(const QStringList& paths, const std::function<bool()>& cancelled)
{
    cancelled_ = cancelled;
    std::vector<Document> out;
    for (const QString& path : paths) {
        if (cancelled_ && cancelled_())
            break;
        const QFileInfo fi(path);
        if (fi.isDir()) {
            QStringList files;
            QDirIterator it(path, QDir::Files | QDir::NoDotAndDotDot, QDirIterator::Subdirectories);
            while (it.hasNext())
                files << it.next();
            std::sort(files.begin(), files.end());
            const QDir base(path);
            for (const QString& f : files) {
                if (cancelled_ && cancelled_())
                    break;
                // The label starts at the chosen folder's own name: choosing /in/fatture with
                // /in/fatture/2/a.xml inside gives "fatture/2/a.xml".
                loadFile(f, fi.fileName() + QLatin1Char('/') + base.relativeFilePath(f), out);
            }
        } else if (fi.exists()) {
            loadFile(path, fi.fileName(), out);
        } else {
            out.push_back(refusal(fi.fileName(), fi.fileName(), Document::Kind::Error, QStringLiteral("file non trovato")));
        }
    }
    return out;
}

} // namespace clb::einvoice
