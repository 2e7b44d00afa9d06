/*
 * Reads a zip held in memory through its central directory rather than by scanning local headers.
 * read finds the end record, walks each central entry and checks its local header. It copies or
 * inflates the entry's data under the size limits, verifies the CRC-32 and hands name and bytes to
 * the visitor. The caller's budget and entry counter are updated in place, so one pair can be
 * carried through nested archives. Offsets read from the archive are checked against the start of
 * the end record before the bytes they point to are read.
 */
#include "core/store/ZipReader.h"
#include <zlib.h>
#include <cstring>

namespace clb::store {

namespace {

// Little-endian read, the byte order zip stores its fields in; going through unsigned char keeps
// high bytes from sign-extending. Example: bytes 78 56 34 12 give 0x12345678.
quint32 le32(const char* p)
{
    const auto* u = reinterpret_cast<const unsigned char*>(p);
    return quint32(u[0]) | (quint32(u[1]) << 8) | (quint32(u[2]) << 16) | (quint32(u[3]) << 24);
}
quint16 le16(const char* p)
{
    const auto* u = reinterpret_cast<const unsigned char*>(p);
    return quint16(u[0] | (u[1] << 8));
}

// Record signatures, compared with le32 at the start of the end record, of a central directory
// entry and of a local header.
constexpr quint32 kEnd = 0x06054b50;
constexpr quint32 kCentral = 0x02014b50;
constexpr quint32 kLocal = 0x04034b50;

// Raw deflate into at most `limit` bytes; false when the data is damaged or
// inflates past the limit (told apart by *tooLarge).
bool inflateRaw(const char* data, qint64 size, qint64 limit, QByteArray& out, bool* tooLarge)
{
    *tooLarge = false;
    z_stream zs;
    std::memset(&zs, 0, sizeof zs);
    // A negative window size makes zlib expect raw deflate with no zlib header or trailer, which
    // is how zip entries hold it.
    if (inflateInit2(&zs, -MAX_WBITS) != Z_OK)
        return false;
    zs.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(data));
    zs.avail_in = uInt(size);
    out.clear();
    char chunk[65536];
    int rc = Z_OK;
    // Each pass inflates into the 64 KiB chunk, and the limit is checked before appending, so out
    // never grows past limit. Example: limit 100000 with 65536 bytes already kept and another full
    // chunk produced gives 131072 > 100000, so tooLarge is set and nothing more is appended.
    while (rc != Z_STREAM_END) {
        zs.next_out = reinterpret_cast<Bytef*>(chunk);
        zs.avail_out = sizeof chunk;
        rc = inflate(&zs, Z_NO_FLUSH);
        if (rc != Z_OK && rc != Z_STREAM_END)
            break;
        const qint64 produced = qint64(sizeof chunk) - zs.avail_out;
        if (out.size() + produced > limit) {
            *tooLarge = true;
            break;
        }
        out.append(chunk, produced);
        // rc is still Z_OK at this break, so the function reports failure rather than a short
        // result.
        if (rc == Z_OK && produced == 0 && zs.avail_in == 0)
            break;   // input ended before the stream did
    }
    inflateEnd(&zs);
    // Success needs the stream's own end marker; a break on an error code or on the limit both
    // come out false here.
    return rc == Z_STREAM_END && !*tooLarge;
}

} // namespace

bool ZipReader::looksLikeZip(const QByteArray& bytes)
{
    // 22 bytes is an end record with no comment, the smallest possible archive. The prefix is
    // either a local header, as at the start of a non-empty archive, or an end record, as in an
    // empty one.
    return bytes.size() >= 22 && (bytes.startsWith("PK\x03\x04") || bytes.startsWith("PK\x05\x06"));
}

bool ZipReader::read(const QByteArray& zip, const ZipLimits& limits, qint64& budget, int& entries, const Visitor& visit,
                     QString* error)
{
    auto fail = [&](const QString& m) {
        if (error)
            *error = m;
        return false;
    };
    const qint64 n = zip.size();
    const char* d = zip.constData();
    if (n < 22)
        return fail(QStringLiteral("archivio zip troppo corto"));
    // The end record sits in the last 22 bytes plus a comment of at most 64 KiB.
    qint64 end = -1;
    // Scans backwards, so the record nearest the end of the file is tried first. A position is
    // accepted only when its comment length accounts exactly for the bytes left, so a comment that
    // happens to contain the signature is not taken. Example: a 1000-byte file with a 10-byte
    // comment matches at p = 968, since 968 + 22 + 10 = 1000.
    for (qint64 p = n - 22; p >= 0 && p >= n - 22 - 65535; --p)
        if (le32(d + p) == kEnd && p + 22 + le16(d + p + 20) == n) {
            end = p;
            break;
        }
    if (end < 0)
        return fail(QStringLiteral("archivio zip danneggiato (manca la directory centrale)"));
    // Offsets 10, 12 and 16 of the end record hold the total entry count, the directory size and
    // its offset; all-ones values mark a ZIP64 archive.
    const quint16 count = le16(d + end + 10);
    const quint32 cdSize = le32(d + end + 12);
    const quint32 cdOffset = le32(d + end + 16);
    if (count == 0xFFFF || cdSize == 0xFFFFFFFFu || cdOffset == 0xFFFFFFFFu)
        return fail(QStringLiteral("archivio zip in formato ZIP64, non gestito"));
    // The sum is taken in 64 bits, so offset plus size cannot wrap.
    if (qint64(cdOffset) + cdSize > end)
        return fail(QStringLiteral("archivio zip danneggiato (directory centrale fuori dal file)"));
    qint64 p = cdOffset;
    for (int i = 0; i < count; ++i) {
        if (p + 46 > end || le32(d + p) != kCentral)
            return fail(QStringLiteral("archivio zip danneggiato (voce %1 della directory centrale)").arg(i + 1));
        // Counted before the folder check, so folders use up maxEntries too; entries keeps
        // counting across nested reads.
        if (++entries > limits.maxEntries)
            return fail(QStringLiteral("archivio zip con troppe voci (più di %1)").arg(limits.maxEntries));
        const quint16 flags = le16(d + p + 8);
        const quint16 method = le16(d + p + 10);
        const quint32 crc = le32(d + p + 16);
        const quint32 compSize = le32(d + p + 20);
        const quint32 size = le32(d + p + 24);
        const quint16 nameLen = le16(d + p + 28);
        const quint16 extraLen = le16(d + p + 30);
        const quint16 commentLen = le16(d + p + 32);
        const quint32 localOffset = le32(d + p + 42);
        if (p + 46 + nameLen > end)
            return fail(QStringLiteral("archivio zip danneggiato (nome della voce %1)").arg(i + 1));
        const QByteArray rawName(d + p + 46, nameLen);
        // The name is only shown: bit 11 says UTF-8, otherwise the old code page read as Latin-1.
        QString name = (flags & 0x800) ? QString::fromUtf8(rawName) : QString::fromLatin1(rawName);
        // Control characters become '?', so a name shown in a message or list cannot break lines.
        for (QChar& c : name)
            if (c.unicode() < 32 || c.unicode() == 127)
                c = QLatin1Char('?');
        // Advances past the variable-length name, extra field and comment before any continue, so
        // a skipped folder still moves on to the next entry.
        p += 46 + qint64(nameLen) + extraLen + commentLen;
        if (name.endsWith(QLatin1Char('/')) || name.endsWith(QLatin1Char('\\')))
            continue;   // a folder
        if (flags & 0x1)
            return fail(QStringLiteral("la voce \"%1\" è cifrata").arg(name));
        if (size == 0xFFFFFFFFu || compSize == 0xFFFFFFFFu)
            return fail(QStringLiteral("archivio zip in formato ZIP64, non gestito"));
        if (qint64(localOffset) + 30 > end || le32(d + localOffset) != kLocal)
            return fail(QStringLiteral("archivio zip danneggiato (intestazione della voce \"%1\")").arg(name));
        // The local header's own name and extra lengths, at offsets 26 and 28, may differ from the
        // central ones, so the data start is computed from them.
        const qint64 dataStart = qint64(localOffset) + 30 + le16(d + localOffset + 26) + le16(d + localOffset + 28);
        if (dataStart + compSize > end)
            return fail(QStringLiteral("archivio zip danneggiato (dati della voce \"%1\")").arg(name));
        // The tighter of the per-file bound and what is left of the shared budget. Example:
        // maxFileBytes 32 MiB with 10 MiB of budget left gives 10 MiB. A 20 MiB stored entry then
        // fails with the total-size message, since it is not above 32 MiB.
        const qint64 limit = qMin(limits.maxFileBytes, budget);
        QByteArray bytes;
        if (method == 0) {
            if (compSize != size)
                return fail(QStringLiteral("archivio zip danneggiato (dimensioni della voce \"%1\")").arg(name));
            if (size > limit)
                return fail(size > limits.maxFileBytes
                                ? QStringLiteral("la voce \"%1\" supera la dimensione ammessa per un file").arg(name)
                                : QStringLiteral("il contenuto dell'archivio zip supera la dimensione totale ammessa"));
            bytes = QByteArray(d + dataStart, compSize);
        } else if (method == 8) {
            bool tooLarge = false;
            if (!inflateRaw(d + dataStart, compSize, limit, bytes, &tooLarge)) {
                // The message follows the bound that set the limit; when the two are equal, the
                // per-file one is named.
                if (tooLarge)
                    return fail(limit == limits.maxFileBytes
                                    ? QStringLiteral("la voce \"%1\" supera, decompressa, la dimensione ammessa per un file").arg(name)
                                    : QStringLiteral("il contenuto dell'archivio zip supera, decompresso, la dimensione totale ammessa"));
                return fail(QStringLiteral("archivio zip danneggiato (voce \"%1\" non decomprimibile)").arg(name));
            }
        } else {
            return fail(QStringLiteral("la voce \"%1\" usa un metodo di compressione non gestito (%2)").arg(name).arg(method));
        }
        // The length is compared with the recorded size and the CRC-32 with the directory's value,
        // which catches data that inflated without error but wrongly.
        if (bytes.size() != qint64(size)
            || crc32(0L, reinterpret_cast<const Bytef*>(bytes.constData()), uInt(bytes.size())) != crc)
            return fail(QStringLiteral("archivio zip danneggiato (controllo della voce \"%1\" errato)").arg(name));
        // Only the verified size is taken from the budget, and before the visitor runs, so nested
        // reads started from the visitor see the lowered budget.
        budget -= bytes.size();
        // A false from the visitor ends the walk as success; the entries after it are not checked.
        if (!visit(name, bytes))
            return true;
    }
    return true;
}

} // namespace clb::store
