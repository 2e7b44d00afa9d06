/*
 * Reads, enforces and changes the archive's closing date. ClosedPeriod reads row 1 of impostazioni
 * once, in its constructor. Its check method turns a closed day into ClosedPeriodError, with the
 * day filled into the caller's clause. setClosedUntil reads the old date and writes the new one in
 * one transaction. It asks for the password only when days reopen and appends each change to
 * chiusure_periodo, which periodChanges reads back by descending ID.
 */
#include "core/store/ClosedPeriod.h"
#include "core/store/ArchiveSettings.h"
#include "core/store/Dates.h"
#include <pwd.h>
#include <unistd.h>

namespace clb::store {

ClosedPeriodError::ClosedPeriodError(const QDate& until, const QString& clause)
    : DbError(QStringLiteral("Periodo chiuso fino al %1: %2.").arg(dates::toItalian(until), clause)), until_(until)
{
}

ClosedPeriod::ClosedPeriod(Database& db)
{
    // Read only here, so a date changed later is seen only by a ClosedPeriod built after the
    // change.
    until_ = dates::dateFromDb(db.scalar(QStringLiteral("SELECT chiuso_fino_al FROM impostazioni WHERE ID = 1")));
}

void ClosedPeriod::check(const QDate& d, const QString& clause) const
{
    if (isClosed(d))
        throw ClosedPeriodError(until_, clause.arg(dates::toItalian(d)));
}

void ClosedPeriod::check(const QDateTime& d, const QString& clause) const
{
    // An invalid date-time is never closed, so it passes without a check.
    if (d.isValid())
        check(d.date(), clause);
}

QList<PeriodChange> periodChanges(Database& db)
{
    QList<PeriodChange> out;
    Query q(db, QStringLiteral("SELECT data_modifica, utente, da_data, a_data FROM chiusure_periodo ORDER BY ID DESC"));
    q.exec();
    while (q.next())
        out.append({q.dateTime(QStringLiteral("data_modifica")), q.text(QStringLiteral("utente")),
                    dates::dateFromDb(q.value(QStringLiteral("da_data"))),
                    dates::dateFromDb(q.value(QStringLiteral("a_data")))});
    return out;
}

bool isReopening(const QDate& from, const QDate& to)
{
    // Reuses PeriodChange's rule: going from 31/12/2025 to 30/06/2025, or to no date, reopens
    // days; going from no date to any date does not.
    return PeriodChange{{}, {}, from, to}.reopening();
}

void setClosedUntil(Database& db, const QDate& to, const QString& user, const QDateTime& now, const QString& password,
                    const QString& cipherKey)
{
    // The old date is read inside the same transaction as the writes, so the recorded from-date is
    // the one actually replaced.
    Transaction tx(db);
    const QDate from = ClosedPeriod(db).until();
    // Two invalid dates count as unchanged, so nothing is written and no change is recorded.
    if (from == to || (!from.isValid() && !to.isValid()))
        return;
    ArchiveSettings settings(db);
    if (isReopening(from, to) && settings.hasPassword() && !settings.checkPassword(password, cipherKey))
        throw DbError(QStringLiteral("Password errata: il periodo chiuso fino al %1 non è stato riaperto.")
                          .arg(dates::toItalian(from)));
    const QVariant value = dates::toDbVariant(to);
    // Zero affected rows means impostazioni has no row 1 yet, so the row is created with
    // analisi_periodo 0.
    if (db.exec(QStringLiteral("UPDATE impostazioni SET chiuso_fino_al = ? WHERE ID = 1"), {value}) == 0)
        db.exec(QStringLiteral("INSERT INTO impostazioni (ID, analisi_periodo, chiuso_fino_al) VALUES (1, 0, ?)"), {value});
    db.exec(QStringLiteral("INSERT INTO chiusure_periodo (data_modifica, utente, da_data, a_data) VALUES (?, ?, ?, ?)"),
            {dates::toDbVariant(now), user, dates::toDbVariant(from), value});
    tx.commit();
}

QString systemUserName()
{
    // The first non-empty variable, in this order, is used.
    for (const char* name : {"USER", "LOGNAME", "USERNAME"}) {
        const QString v = qEnvironmentVariable(name);
        if (!v.isEmpty())
            return v;
    }
    // a session without those variables (a service, a container): the account itself
    if (const passwd* pw = getpwuid(getuid()); pw && pw->pw_name)
        return QString::fromLocal8Bit(pw->pw_name);
    return {};
}

} // namespace clb::store
