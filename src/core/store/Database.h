#pragma once
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QString>
#include <QVariant>
#include <QVariantList>
#include <QDateTime>
#include <functional>
#include <stdexcept>
#include "core/store/Money.h"

struct sqlite3;

namespace clb::store {

// An engine error (or a refusal while opening an archive) carrying the message
// the user will see. For the common engine failures the message is an Italian
// sentence followed by the engine's own text, which detail() keeps alone.
class DbError : public std::runtime_error {
public:
    explicit DbError(const QString& message)
        : std::runtime_error(message.toStdString()), message_(message) {}
    DbError(const QString& sentence, const QString& detail, int code = 0)
        : DbError(detail.isEmpty() ? sentence : sentence + QStringLiteral("\n\nDettaglio: ") + detail)
    {
        detail_ = detail;
        code_ = code;
    }
    const QString& message() const { return message_; }
    const QString& detail() const { return detail_; }
    // The engine's result code, 0 when the error is not the engine's.
    int code() const { return code_; }
private:
    QString message_;
    QString detail_;
    int code_ = 0;
};

// A read-only opening met an interrupted save: only a connection that may
// write can roll it back, so the archive cannot be read as it is.
class InterruptedSave : public DbError {
public:
    using DbError::DbError;
};

// The Italian sentence for an engine result code (disk full, read-only,
// busy/locked, damaged, I/O, cannot open); empty for the others, whose engine
// text is shown as it is.
QString engineErrorSentence(int resultCode);

// One connection to one archive file. Text comparisons with '=' on columns
// declared NOCASE and every LIKE ignore letter case for all of Unicode;
// round2(x) rounds to two decimals, halves away from zero.
class Database {
public:
    Database();
    ~Database();
    Database(const Database&) = delete;
    Database& operator=(const Database&) = delete;

    enum class Access { ReadWrite, ReadOnly };
    // Opens an existing archive file; throws DbError naming the file when it
    // is missing, not a database, damaged or cannot be written (the file, or
    // the folder the rollback journal needs). An archive whose last save was
    // interrupted is rolled back by the engine and then checked in full,
    // indexes against tables.
    // ReadOnly never changes the file nor creates one beside it: it skips the
    // write checks, still refuses a damaged archive, and refuses one whose
    // interrupted save would have to be rolled back first.
    // `knownClean`: the caller knows the file is byte for byte as this
    // program left it at a clean close (see FileStamp), so the quick check,
    // which reads every page, is skipped; the full check after an interrupted
    // save is never skipped.
    void open(const QString& path, Access access = Access::ReadWrite, bool knownClean = false);
    // The check the last open() made.
    enum class Check { None, Quick, Full };
    Check lastCheck() const { return lastCheck_; }
    // Creates or opens a file without the archive checks (template tool, tests).
    void openRaw(const QString& path, bool create);
    void close();
    bool isOpen() const;
    QString path() const { return path_; }
    QSqlDatabase& qt() { return db_; }
    // The engine's own handle (backups, custom functions); null when closed.
    sqlite3* handle() const;

    // Whether the engine reported damage or a failed read or write since the
    // archive was opened: such an archive is not taken as sound at close.
    bool metEngineError() const { return metEngineError_; }
    void noteEngineError(int resultCode);

    // Writes wait for `release` (the opening check running meanwhile): until
    // it returns true every write is refused by the engine, and the first one
    // refused calls it, then runs again. releaseWrites() lets them through.
    void holdWrites(std::function<bool()> release);
    void releaseWrites();
    bool writesHeld() const { return bool(release_); }

    // Runs a statement with positional (?) or named (:x) values; returns rows affected.
    int exec(const QString& sql, const QVariantList& params = {});
    // First column of the first row, or an invalid QVariant when there is none.
    QVariant scalar(const QString& sql, const QVariantList& params = {});
    qint64 lastInsertId();

    void begin();
    void commit();
    void rollback();
    bool inTransaction() const { return txDepth_ > 0; }

private:
    friend class Query;
    void connect(const QString& path, bool create, bool readOnly);
    void registerFunctions();
    [[noreturn]] void fail(const QSqlError& e, const QString& sql) const;
    QSqlDatabase db_;
    QString connName_;
    QString path_;
    Check lastCheck_ = Check::None;
    int txDepth_ = 0;
    bool metEngineError_ = false;
    std::function<bool()> release_;
};

// A prepared statement on a Database that throws DbError on any failure.
class Query {
public:
    Query(Database& db, const QString& sql);
    Query& bind(const QVariant& v);                        // next positional '?'
    Query& bind(const QString& name, const QVariant& v);   // ":name"
    Query& exec();
    bool next() { return q_.next(); }
    QVariant value(int i) const { return q_.value(i); }
    QVariant value(const QString& name) const;
    QString text(const QString& name) const;       // null gives ""
    qint64 integer(const QString& name) const;     // null gives 0
    double real(const QString& name) const;        // null gives 0
    Money money(const QString& name) const;        // null gives 0
    bool boolean(const QString& name) const;       // null gives false
    QDateTime dateTime(const QString& name) const; // null gives invalid
    bool isNull(const QString& name) const;
    QSqlRecord record() const { return q_.record(); }
    int numRowsAffected() const { return q_.numRowsAffected(); }
    qint64 lastInsertId() const { return q_.lastInsertId().toLongLong(); }
    QSqlQuery& qt() { return q_; }

private:
    int index(const QString& name) const;
    Database& db_;
    QString sql_;
    QSqlQuery q_;
    // Field positions are looked up once per execution, not once per value.
    mutable QSqlRecord rec_;
    mutable bool recValid_ = false;
};

// Commits on commit(); rolls back when left without it (exception or return).
class Transaction {
public:
    explicit Transaction(Database& db) : db_(db) { db_.begin(); }
    ~Transaction() { if (!done_) { try { db_.rollback(); } catch (...) {} } }
    void commit() { db_.commit(); done_ = true; }
    Transaction(const Transaction&) = delete;
    Transaction& operator=(const Transaction&) = delete;
private:
    Database& db_;
    bool done_ = false;
};

} // namespace clb::store