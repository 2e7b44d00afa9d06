#pragma once
#include <QDate>
#include <QDateTime>
#include <QList>
#include <QString>
#include "core/store/Database.h"

namespace clb::store {

// A write into a closed period: the text names the closing date and says
// what was refused ("Periodo chiuso fino al 31/12/2025: impossibile ...").
class ClosedPeriodError : public DbError {
public:
    ClosedPeriodError(const QDate& until, const QString& clause);
    QDate until() const { return until_; }

private:
    QDate until_;
};

// The archive's closing date (impostazioni.chiuso_fino_al): every day up to
// and including it is closed to movements, transfers and due dates. Read once
// when built, so a long write checks many rows against one reading.
class ClosedPeriod {
public:
    explicit ClosedPeriod(Database& db);

    QDate until() const { return until_; }   // invalid: nothing is closed
    bool isClosed(const QDate& d) const { return until_.isValid() && d.isValid() && d <= until_; }
    bool isClosed(const QDateTime& d) const { return d.isValid() && isClosed(d.date()); }
    // Throws ClosedPeriodError when the day is closed. `clause` says what was
    // refused, with %1 standing for the day ("impossibile eliminare il movimento del %1").
    void check(const QDate& d, const QString& clause) const;
    void check(const QDateTime& d, const QString& clause) const;

private:
    QDate until_;
};

// One change of the closing date, as recorded.
struct PeriodChange {
    QDateTime when;
    QString user;        // the system's user name
    QDate from;          // the date before (invalid: none)
    QDate to;            // the date after (invalid: none)
    bool reopening() const { return from.isValid() && (!to.isValid() || to < from); }
};

// Every change, newest first.
QList<PeriodChange> periodChanges(Database& db);

// True when going from `from` to `to` opens days that were closed.
bool isReopening(const QDate& from, const QDate& to);

// Sets the closing date (invalid clears it) and records the change. Opening
// days again needs the archive's password when it has one: a wrong or missing
// `password` throws DbError and nothing is written. An unchanged date writes
// nothing. `cipherKey` reads older stored passwords.
void setClosedUntil(Database& db, const QDate& to, const QString& user, const QDateTime& now,
                    const QString& password = {}, const QString& cipherKey = {});

// The system's name of the user running the program ("" when unknown).
QString systemUserName();

} // namespace clb::store
