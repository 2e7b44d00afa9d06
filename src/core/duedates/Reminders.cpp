/*
 * Reminders reads and writes rows of the promemoria table through the Database it was given.
 * readRow turns one result row into a Reminder for list and get. add and change pass the date
 * through toMinute and the text through descrizioneValue before binding, so stored dates carry no
 * seconds and descriptions no more than kMaxDescrizione characters. change, setCompletato and
 * remove return whether a row with that ID was touched. proposal builds a Reminder without
 * touching the database.
 */
#include "core/duedates/Reminders.h"
#include "core/store/Clock.h"
#include "core/store/Database.h"
#include "core/store/Dates.h"

namespace clb::duedates {

namespace {

Reminder readRow(const store::Query& q)
{
    Reminder r;
    r.id = q.integer(QStringLiteral("ID"));
    r.data = q.dateTime(QStringLiteral("data"));
    r.descrizione = q.text(QStringLiteral("descrizione"));
    r.completato = q.boolean(QStringLiteral("completato"));
    return r;
}

// Cuts a time down to hour and minute, e.g. 10:42:37.5 becomes 10:42:00. An invalid value stays
// invalid, so an undated reminder is stored without a date.
QDateTime toMinute(const QDateTime& dt)
{
    if (!dt.isValid())
        return {};
    return QDateTime(dt.date(), QTime(dt.time().hour(), dt.time().minute()));
}

QVariant descrizioneValue(const QString& text)
{
    // The column holds at most 255 characters.
    return text.left(Reminders::kMaxDescrizione);
}

} // namespace

QList<Reminder> Reminders::list(bool hideCompleted)
{
    // The bound flag decides the filter in one statement: with 0 every row passes, with 1 only
    // rows with completato = 0. The first sort key is 0 for dated rows and 1 for rows with a NULL
    // or empty date, so those go last, and ID breaks ties between equal dates.
    store::Query q(db_, QStringLiteral(
        "SELECT ID, data, descrizione, completato FROM promemoria "
        "WHERE (? = 0 OR completato = 0) "
        "ORDER BY data IS NULL OR data = '', data, ID"));   // by date, undated last
    q.bind(hideCompleted ? 1 : 0).exec();
    QList<Reminder> out;
    while (q.next())
        out.append(readRow(q));
    return out;
}

std::optional<Reminder> Reminders::get(qint64 id)
{
    store::Query q(db_, QStringLiteral("SELECT ID, data, descrizione, completato FROM promemoria WHERE ID = ?"));
    q.bind(id).exec();
    if (!q.next())
        return std::nullopt;
    return readRow(q);
}

int Reminders::count()
{
    return db_.scalar(QStringLiteral("SELECT COUNT(*) FROM promemoria")).toInt();
}

qint64 Reminders::add(const Reminder& r)
{
    store::Query q(db_, QStringLiteral("INSERT INTO promemoria (data, descrizione, completato) VALUES (?, ?, ?)"));
    q.bind(store::dates::toDbVariant(toMinute(r.data)))
        .bind(descrizioneValue(r.descrizione))
        .bind(r.completato ? 1 : 0)
        .exec();
    // The ID comes from the insert itself; r.id plays no part in it.
    return q.lastInsertId();
}

bool Reminders::change(const Reminder& r)
{
    // Returns false when no row has r.id, for instance after the reminder was deleted elsewhere;
    // the same minute and length limits as add apply.
    return db_.exec(QStringLiteral("UPDATE promemoria SET data = ?, descrizione = ?, completato = ? WHERE ID = ?"),
                    {store::dates::toDbVariant(toMinute(r.data)), descrizioneValue(r.descrizione),
                     r.completato ? 1 : 0, r.id}) > 0;
}

bool Reminders::setCompletato(qint64 id, bool done)
{
    return db_.exec(QStringLiteral("UPDATE promemoria SET completato = ? WHERE ID = ?"), {done ? 1 : 0, id}) > 0;
}

bool Reminders::remove(qint64 id)
{
    return db_.exec(QStringLiteral("DELETE FROM promemoria WHERE ID = ?"), {id}) > 0;
}

Reminder Reminders::proposal(const store::Clock& clock)
{
    Reminder r;
    // One hour ahead, then truncated, e.g. 09:15:48 gives 10:15.
    r.data = toMinute(clock.now().addSecs(3600));
    return r;
}

} // namespace clb::duedates
