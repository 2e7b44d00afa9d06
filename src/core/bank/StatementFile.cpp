/*
 * Opens a statement file and chooses its reader from the first 4096 bytes: xlsx, then camt.053,
 * then OFX; other content that starts with '<' is refused, and anything else is read as CSV. For
 * xlsx and CSV the profile comes from the caller, else from a saved profile for the guessed shape,
 * else from the guess itself, and profileGuessed is set only in the last case.
 */
#include "core/bank/StatementFile.h"
#include <QFile>
#include "core/bank/CamtReader.h"
#include "core/bank/CsvProfiles.h"
#include "core/bank/CsvReader.h"
#include "core/bank/OfxReader.h"
#include "core/bank/WorksheetReader.h"

namespace clb::bank {

StatementFile StatementFile::read(const QString& path, const std::optional<CsvProfile>& profile, const CsvProfiles* saved,
                                  const Limits& limits)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly)) {
        StatementFile out;
        out.reading = Reading::failed(QStringLiteral("impossibile leggere il file: %1").arg(f.errorString()));
        return out;
    }
    // The size is tested before reading, and at most maxFileBytes + 1 bytes are read, so a file
    // that grows in between is still caught by the test in fromBytes.
    if (f.size() > limits.maxFileBytes) {
        StatementFile out;
        out.reading = Reading::failed(QStringLiteral("file troppo grande (oltre %1 MB)").arg(limits.maxFileBytes / (1024 * 1024)));
        return out;
    }
    return fromBytes(f.read(limits.maxFileBytes + 1), profile, saved, limits);
}

StatementFile StatementFile::fromBytes(const QByteArray& bytes, const std::optional<CsvProfile>& profile,
                                       const CsvProfiles* saved, const Limits& limits)
{
    StatementFile out;
    if (bytes.size() > limits.maxFileBytes) {
        out.reading = Reading::failed(QStringLiteral("file troppo grande (oltre %1 MB)").arg(limits.maxFileBytes / (1024 * 1024)));
        return out;
    }
    if (bytes.trimmed().isEmpty()) {
        out.reading = Reading::failed(QStringLiteral("file vuoto"));
        return out;
    }
    // Format detection looks only at this head; the first test below that matches decides the
    // reader.
    const QByteArray head = bytes.left(4096);
    CsvReader reader(limits);
    if (WorksheetReader::looksLikeXlsx(head)) {
        std::vector<CsvReader::Record> rows;
        QString error;
        if (!WorksheetReader(limits).read(bytes, rows, &error)) {
            out.reading = Reading::failed(error);
            return out;
        }
        out.csv = true;
        if (profile) {
            out.profile = *profile;
        } else {
            // The guess is made on the sheet's rows, and its shape gets an "xlsx|" prefix so saved
            // profiles for sheets and for CSV files with the same columns stay apart.
            out.profile = reader.guessRows(rows);
            out.profile.forma = QStringLiteral("xlsx|") + out.profile.forma;
            out.profileGuessed = true;
            if (saved)
                if (auto p = saved->forShape(out.profile.forma)) {
                    out.profile = *p;
                    out.profileGuessed = false;
                }
        }
        out.reading = reader.readRows(rows, out.profile);
        // The format is set only on success, so a failed Reading keeps just its error.
        if (out.reading.ok())
            out.reading.statement.formato = QStringLiteral("XLSX");
        return out;
    }
    if (CamtReader::looksLikeCamt(head)) {
        out.reading = CamtReader(limits).read(bytes);
        return out;
    }
    if (OfxReader::looksLikeOfx(head)) {
        out.reading = OfxReader(limits).read(bytes);
        return out;
    }
    // Any other content starting with '<' is refused instead of being read as CSV.
    if (head.trimmed().startsWith("<")) {
        out.reading = Reading::failed(QStringLiteral("file XML non riconosciuto: si leggono camt.053 e OFX"));
        return out;
    }
    out.csv = true;
    if (profile) {
        out.profile = *profile;
    } else {
        // Same choice as for sheets: the guess, then a saved profile of the same shape over it.
        out.profile = reader.guess(bytes);
        out.profileGuessed = true;
        if (saved)
            if (auto p = saved->forShape(out.profile.forma)) {
                out.profile = *p;
                out.profileGuessed = false;
            }
    }
    out.reading = reader.read(bytes, out.profile);
    return out;
}

} // namespace clb::bank
