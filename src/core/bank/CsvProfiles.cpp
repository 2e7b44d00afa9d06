/*
 * Keeps the user's named profiles as one JSON array in a single file, with no copy held in memory.
 * Each lookup rereads the whole file through list(). save and remove rebuild the full array and
 * hand it to write, which goes through QSaveFile. Names are compared trimmed and
 * case-insensitively, and entries with a blank name are dropped whenever the file is read.
 */
#include "core/bank/CsvProfiles.h"
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QSaveFile>
#include "core/store/AppPaths.h"

namespace clb::bank {

QString CsvProfiles::fileIn(const store::AppPaths& paths)
{
    return paths.file(QStringLiteral("profili_estratto.json"));
}

QList<CsvProfile> CsvProfiles::list() const
{
    QList<CsvProfile> out;
    QFile f(file_);
    // A file over 4 MiB gives an empty list, and so does one that cannot be opened. A missing file
    // reports size 0 and then fails to open, so it too reads as having no profiles.
    if (f.size() > 4 * 1024 * 1024 || !f.open(QIODevice::ReadOnly))
        return out;
    // Malformed JSON, or a top level that is not an array, yields an empty array and so no
    // profiles.
    const QJsonDocument doc = QJsonDocument::fromJson(f.readAll());
    for (const QJsonValue& v : doc.array()) {
        CsvProfile p = CsvProfile::fromJson(v.toObject());
        if (!p.nome.trimmed().isEmpty())
            out << p;
    }
    return out;
}

std::optional<CsvProfile> CsvProfiles::byName(const QString& name) const
{
    // The first stored name matching the trimmed argument, ignoring case, is returned.
    for (const CsvProfile& p : list())
        if (p.nome.compare(name.trimmed(), Qt::CaseInsensitive) == 0)
            return p;
    return std::nullopt;
}

std::optional<CsvProfile> CsvProfiles::forShape(const QString& forma) const
{
    std::optional<CsvProfile> found;
    // An empty shape never matches. Among several matches the later entry wins, and since save
    // appends, that is the most recently saved one.
    for (const CsvProfile& p : list())
        if (!forma.isEmpty() && p.forma == forma)
            found = p;   // the last saved wins
    return found;
}

bool CsvProfiles::save(const CsvProfile& p, QString* error) const
{
    if (p.nome.trimmed().isEmpty()) {
        if (error)
            *error = QStringLiteral("Dare un nome al profilo.");
        return false;
    }
    QList<CsvProfile> all = list();
    // Dropping any same-named entry before appending means saving "Banca" replaces "banca". The
    // replaced profile moves to the end, which also makes it the one forShape prefers.
    all.removeIf([&](const CsvProfile& o) { return o.nome.compare(p.nome.trimmed(), Qt::CaseInsensitive) == 0; });
    CsvProfile copy = p;
    copy.nome = p.nome.trimmed();
    all << copy;
    return write(all, error);
}

bool CsvProfiles::remove(const QString& name, QString* error) const
{
    QList<CsvProfile> all = list();
    // The file is rewritten even when no entry matched, so removing an absent name still writes it
    // and returns true when that succeeds.
    all.removeIf([&](const CsvProfile& o) { return o.nome.compare(name.trimmed(), Qt::CaseInsensitive) == 0; });
    return write(all, error);
}

bool CsvProfiles::write(const QList<CsvProfile>& all, QString* error) const
{
    QJsonArray a;
    for (const CsvProfile& p : all)
        a.append(p.toJson());
    QSaveFile f(file_);
    // QSaveFile writes to a temporary file and replaces the target only on commit, so a failure at
    // any of the three steps leaves the previous file as it was.
    if (!f.open(QIODevice::WriteOnly) || f.write(QJsonDocument(a).toJson()) < 0 || !f.commit()) {
        if (error)
            *error = QStringLiteral("Impossibile salvare i profili in %1: %2").arg(file_, f.errorString());
        return false;
    }
    return true;
}

} // namespace clb::bank
