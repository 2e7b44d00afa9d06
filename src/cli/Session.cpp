#include "cli/Session.h"
#include <QDir>
#include <QFileInfo>
#include "cli/Args.h"
#include "core/journal/JournalQuery.h"
#include "core/masterdata/Accounts.h"
#include "core/masterdata/Contacts.h"
#include "core/store/AppPaths.h"
#include "core/store/ArchiveLock.h"
#include "core/store/ArchiveSettings.h"
#include "core/store/OpeningCheck.h"
#include "core/store/Upgrade.h"

namespace clb::cli {

Session::Session(const QStringList& arguments, const QString& executableDir, store::ClockPtr clock)
    : dm_(std::make_unique<store::TDM>(store::AppPaths::locate(arguments, executableDir), std::move(clock)))
{
}

void Session::open(const QString& archive, const std::function<std::optional<QString>()>& password)
{
    QString path = archive;
    // A bare name is looked up in the archive folder, with or without ".clb".
    if (!QFileInfo::exists(path) && !archive.contains(QLatin1Char('/')) && !archive.contains(QLatin1Char('\\'))) {
        const QDir dir(dm_->archiveDir());
        for (const QString& candidate : {archive, QString(archive + QStringLiteral(".clb"))})
            if (QFileInfo::exists(dir.filePath(candidate)))
                path = dir.filePath(candidate);
    }
    const QString name = QFileInfo(path).fileName();
    // Reading needs no lock and leaves no file: what another program has
    // saved so far is read, each save whole or not at all.
    if (const std::optional<QString> host = store::ArchiveLock::writerOf(path))
        notes_ << QStringLiteral("Nota: l'archivio \"%1\" è %2; si leggono i dati salvati fino ad ora.")
                      .arg(name, store::heldElsewhere(*host));
    try {
        db().open(path, store::Database::Access::ReadOnly);
    } catch (const store::InterruptedSave& e) {
        throw RunError(e.message(), 2);
    } catch (const store::DbError& e) {
        throw RunError(e.message());
    }
    try {
        if (store::needsUpgrade(db(), name))
            throw RunError(QStringLiteral("L'archivio \"%1\" è in un formato precedente e va aggiornato: "
                                          "aprirlo una volta con Contalibro, poi ripetere il comando.").arg(name));
        // A newer program may have changed what the figures mean: refused,
        // as the program asks before it touches such an archive.
        const QString version = db().scalar(QStringLiteral("SELECT versione_db FROM \"database\"")).toString();
        long long mine = 0, theirs = 0;
        if (store::versionNumber(QString::fromLatin1(store::kLastDbVersion), &mine)
            && store::versionNumber(version, &theirs) && theirs > mine)
            throw RunError(QStringLiteral("L'archivio \"%1\" è stato creato con una versione più recente di Contalibro (%2); "
                                          "questo contalibro-cli legge archivi fino alla versione %3: aggiornarlo.")
                               .arg(name, version, QString::fromLatin1(store::kLastDbVersion)));
        // Read through by the quick check: the totals are compared as well,
        // and this tool cannot write to rebuild them.
        if (store::compareRunningTotals(db()).kind == store::CheckFinding::Kind::TotalsOff)
            throw RunError(QStringLiteral("Impossibile aprire l'archivio \"%1\": i totali per conto registrati "
                                          "nell'archivio non corrispondono ai movimenti. Aprirlo una volta con "
                                          "Contalibro, che li ricalcola, e poi ripetere il comando.").arg(name));
    } catch (const store::DbError& e) {
        if (e.message().startsWith(QLatin1String("Impossibile aprire")))
            throw RunError(e.message());
        // No version table: some other SQLite database.
        throw RunError(QStringLiteral("Impossibile aprire l'archivio \"%1\": il file non è un archivio di Contalibro.").arg(name));
    }
    store::ArchiveSettings row = dm_->Impostazioni();
    if (row.hasPassword()) {
        const std::optional<QString> typed = password();
        if (!typed || typed->isEmpty())
            throw RunError(QStringLiteral("L'archivio \"%1\" è protetto da password: indicarla nella variabile "
                                          "CONTALIBRO_PASSWORD o sullo standard input.").arg(name));
        if (!row.checkPassword(*typed, dm_->settings().cipherKey))
            throw RunError(QStringLiteral("Password errata per l'archivio \"%1\".").arg(name));
    }
}

namespace {

struct Candidate {
    qint64 id;
    QString text;      // as listed in the error
    QStringList names; // any of these matches, ignoring case
};

bool isNumber(const QString& s)
{
    if (s.isEmpty())
        return false;
    for (QChar c : s)
        if (!c.isDigit())
            return false;
    return true;
}

qint64 pick(const QString& what, const QString& text, const QList<Candidate>& all)
{
    const QString wanted = text.trimmed();
    // A number names an ID; it may also be a name or a contact's code, and
    // when those point elsewhere the choice is left to the user.
    QList<const Candidate*> found;
    for (const Candidate& c : all) {
        bool match = isNumber(wanted) && c.id == wanted.toLongLong();
        for (const QString& n : c.names)
            match = match || QString::compare(n.trimmed(), wanted, Qt::CaseInsensitive) == 0;
        if (match)
            found << &c;
    }
    if (found.size() == 1)
        return found.first()->id;
    if (found.isEmpty())
        throw RunError(QStringLiteral("%1 \"%2\" inesistente.").arg(what, text));
    QStringList list;
    for (const Candidate* c : found)
        list << QStringLiteral("  %1\t%2").arg(c->id).arg(c->text);
    throw RunError(QStringLiteral("%1 \"%2\" ambiguo; corrispondono (ID e nome):\n%3\nIndicarlo con il suo ID.")
                       .arg(what, text, list.join(QLatin1Char('\n'))));
}

} // namespace

qint64 Session::account(const QString& text)
{
    QList<Candidate> all;
    for (const masterdata::Account& a : masterdata::Accounts(db()).list())
        all.append({a.id, a.nome, {a.nome}});
    return pick(QStringLiteral("Conto"), text, all);
}

qint64 Session::category(const QString& text, bool* isMain)
{
    QList<Candidate> all;
    QHash<qint64, bool> main;
    for (const journal::CategoryFilterRow& c : journal::GeneraCategoria(db())) {
        // A subcategory answers to "main -> sub" and to its own name.
        QStringList names{c.descrizione};
        const int arrow = c.descrizione.indexOf(QLatin1String(" -> "));
        if (c.idPrincipale != 0 && arrow >= 0)
            names << c.descrizione.mid(arrow + 4);
        all.append({c.id, c.descrizione, names});
        main.insert(c.id, c.idPrincipale == 0);
    }
    const qint64 id = pick(QStringLiteral("Categoria"), text, all);
    if (isMain)
        *isMain = main.value(id);
    return id;
}

qint64 Session::contact(const QString& text)
{
    QList<Candidate> all;
    for (const masterdata::Contact& c : masterdata::Contacts(db()).list())
        all.append({c.id, QStringLiteral("%1 (%2)").arg(c.denominazione, c.codice), {c.denominazione, c.codice}});
    return pick(QStringLiteral("Controparte"), text, all);
}

} // namespace clb::cli
