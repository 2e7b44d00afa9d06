#include "core/store/Database.h"
#include "core/store/Collation.h"
#include <QCollator>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include "core/store/Dates.h"
#include <QSqlDriver>
#include <QSqlError>
#include <QUuid>
#include <sqlite3.h>
#include <cmath>

namespace clb::store {

namespace {

QString fold(const unsigned char* s, int n)
{
    return QString::fromUtf8(reinterpret_cast<const char*>(s), n).toCaseFolded();
}

int nocaseCompare(void*, int n1, const void* s1, int n2, const void* s2)
{
    const QString a = QString::fromUtf8(static_cast<const char*>(s1), n1);
    const QString b = QString::fromUtf8(static_cast<const char*>(s2), n2);
    return QString::compare(a, b, Qt::CaseInsensitive);
}

// Names in Italian dictionary order, ignoring case and accents: "Àncora" sorts
// with the A's, not after "Zeta". Used by ORDER BY on names only; equality
// keeps NOCASE, where "a" and "à" stay different.
QString withoutAccents(const QString& s)
{
    QString d = s.normalized(QString::NormalizationForm_D);
    d.removeIf([](QChar c) { return c.category() == QChar::Mark_NonSpacing; });
    return d;
}

int italianCollation(void*, int n1, const void* s1, int n2, const void* s2)
{
    return compareItalian(QString::fromUtf8(static_cast<const char*>(s1), n1),
                          QString::fromUtf8(static_cast<const char*>(s2), n2));
}

void round2Func(sqlite3_context* ctx, int, sqlite3_value** argv)
{
    if (sqlite3_value_type(argv[0]) == SQLITE_NULL) {
        sqlite3_result_null(ctx);
        return;
    }
    sqlite3_result_double(ctx, round2(sqlite3_value_double(argv[0])));
}

// CAST(round(round2(x) * 100) AS INTEGER) in one call: sums over a million
// rows pay for one function instead of three. Up to 1e11 the cents come
// straight from the two-decimal rounding (the product read back is exact
// there); beyond, the three steps are done as the engine does them.
void centsFunc(sqlite3_context* ctx, int, sqlite3_value** argv)
{
    if (sqlite3_value_type(argv[0]) == SQLITE_NULL) {
        sqlite3_result_null(ctx);
        return;
    }
    const double d = sqlite3_value_double(argv[0]);
    if (std::fabs(d) < 1e11) {
        sqlite3_result_int64(ctx, Money::fromDoubleRounded2(d).units() / 100);
        return;
    }
    double v = round2(d) * 100.0;
    constexpr double kLargest = double(INT64_MAX) - 1;
    if (v >= 0 && v < kLargest)
        v = double(std::int64_t(v + 0.5));
    else if (v < 0 && -v < kLargest)
        v = -double(std::int64_t(-v + 0.5));
    if (std::isnan(v))
        sqlite3_result_null(ctx);
    else if (v <= double(INT64_MIN))
        sqlite3_result_int64(ctx, INT64_MIN);
    else if (v >= double(INT64_MAX))
        sqlite3_result_int64(ctx, INT64_MAX);
    else
        sqlite3_result_int64(ctx, std::int64_t(v));
}

// LIKE with '%' and '_' (and an optional escape character), ignoring case for
// all of Unicode. Only the last '%' is remembered: on a mismatch the text
// behind it is retried one character further, so the time stays proportional
// to text times pattern however many '%' there are (the filter runs on every
// keystroke).
bool likeMatch(const QString& p, const QString& s, QChar esc)
{
    const qsizetype np = p.size(), ns = s.size();
    const auto escapes = [&](qsizetype i) { return !esc.isNull() && p.at(i) == esc && i + 1 < np; };
    qsizetype pi = 0, si = 0, starP = -1, starS = 0;
    while (si < ns) {
        if (pi < np) {
            const QChar c = p.at(pi);
            if (escapes(pi)) {
                if (p.at(pi + 1) == s.at(si)) {
                    pi += 2;
                    ++si;
                    continue;
                }
            } else if (c == QLatin1Char('%')) {
                starP = ++pi;
                starS = si;
                continue;
            } else if (c == QLatin1Char('_') || c == s.at(si)) {
                ++pi;
                ++si;
                continue;
            }
        }
        if (starP < 0)
            return false;
        pi = starP;
        si = ++starS;
    }
    while (pi < np && p.at(pi) == QLatin1Char('%') && !escapes(pi))
        ++pi;
    return pi == np;
}

void likeFunc(sqlite3_context* ctx, int argc, sqlite3_value** argv)
{
    if (sqlite3_value_type(argv[0]) == SQLITE_NULL || sqlite3_value_type(argv[1]) == SQLITE_NULL) {
        sqlite3_result_null(ctx);
        return;
    }
    const QString pattern = fold(sqlite3_value_text(argv[0]), sqlite3_value_bytes(argv[0]));
    const QString text = fold(sqlite3_value_text(argv[1]), sqlite3_value_bytes(argv[1]));
    QChar esc;
    if (argc == 3 && sqlite3_value_type(argv[2]) != SQLITE_NULL) {
        const QString e = fold(sqlite3_value_text(argv[2]), sqlite3_value_bytes(argv[2]));
        if (e.size() != 1) {
            sqlite3_result_error(ctx, "ESCAPE expression must be a single character", -1);
            return;
        }
        esc = e.at(0);
    }
    sqlite3_result_int(ctx, likeMatch(pattern, text, esc) ? 1 : 0);
}

// Jet's IsNumeric for the few statements that test a text for a number.
// cents_sum(x): the amounts each rounded to two decimals and added as Money
// adds them, in whole cents; NULL when no amount has a value. Unlike
// SUM(cents(x)) it is exact for every amount Money can hold, and a total
// beyond Money's range is the same "Importo troppo grande" error.
struct CentsSum {   // the engine hands it over zeroed
    std::int64_t units;
    int any;
    int failed;
};

void centsSumStep(sqlite3_context* ctx, int, sqlite3_value** argv)
{
    auto* s = static_cast<CentsSum*>(sqlite3_aggregate_context(ctx, sizeof(CentsSum)));
    if (!s) {
        sqlite3_result_error_nomem(ctx);
        return;
    }
    if (s->failed || sqlite3_value_type(argv[0]) == SQLITE_NULL)
        return;
    try {
        s->units = (Money::fromUnits(s->units) + Money::fromDoubleRounded2(sqlite3_value_double(argv[0]))).units();
        s->any = 1;
    } catch (const AmountTooLarge& e) {
        s->failed = 1;
        sqlite3_result_error(ctx, e.what(), -1);
    }
}

void centsSumFinal(sqlite3_context* ctx)
{
    auto* s = static_cast<CentsSum*>(sqlite3_aggregate_context(ctx, 0));
    if (s && s->failed)
        sqlite3_result_error(ctx, AmountTooLarge().what(), -1);
    else if (!s || !s->any)
        sqlite3_result_null(ctx);
    else
        sqlite3_result_int64(ctx, s->units / 100);
}

void isNumericFunc(sqlite3_context* ctx, int, sqlite3_value** argv)
{
    const int t = sqlite3_value_type(argv[0]);
    if (t == SQLITE_INTEGER || t == SQLITE_FLOAT) { sqlite3_result_int(ctx, 1); return; }
    if (t == SQLITE_NULL) { sqlite3_result_int(ctx, 0); return; }
    const QString s = QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_value_text(argv[0]))).trimmed();
    bool ok = false;
    s.toDouble(&ok);
    sqlite3_result_int(ctx, ok ? 1 : 0);
}

// The file's size against the page count and page size its header gives: a
// file cut short (or grown) by a few bytes may still pass the quick check,
// which reads only the pages the header counts. The header's count is only
// meaningful when its "valid for" number matches the change counter.
bool sizeAgreesWithHeader(const QString& path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return false;
    const QByteArray h = f.read(100);
    if (h.size() < 100)
        return false;
    auto be = [&](int at, int n) {
        quint64 v = 0;
        for (int i = 0; i < n; ++i)
            v = (v << 8) | quint8(h.at(at + i));
        return v;
    };
    const quint64 pageSize = be(16, 2) == 1 ? 65536 : be(16, 2);
    const quint64 pages = be(28, 4);
    if (pages == 0 || be(24, 4) != be(92, 4))
        return true;   // written by an engine that does not keep the count: nothing to compare
    return quint64(f.size()) == pages * pageSize;
}

} // namespace

QString engineErrorSentence(int resultCode)
{
    switch (resultCode & 0xff) {
    case SQLITE_FULL:
        return QStringLiteral("Il disco è pieno: le modifiche non sono state salvate.");
    case SQLITE_READONLY:
    case SQLITE_PERM:
        return QStringLiteral("L'archivio è in sola lettura: le modifiche non sono state salvate.");
    case SQLITE_BUSY:
    case SQLITE_LOCKED:
        return QStringLiteral("L'archivio è in uso da un altro programma: riprovare tra poco.");
    case SQLITE_CORRUPT:
    case SQLITE_NOTADB:
        return QStringLiteral("L'archivio è danneggiato.");
    case SQLITE_IOERR:
        return QStringLiteral("Errore di lettura o scrittura sul disco: l'operazione non è stata completata.");
    case SQLITE_CANTOPEN:
        return QStringLiteral("Impossibile accedere al file dell'archivio o alla sua cartella.");
    default:
        return {};
    }
}

Database::Database()
    : connName_(QStringLiteral("clb-") + QUuid::createUuid().toString(QUuid::WithoutBraces))
{
}

Database::~Database()
{
    close();
    db_ = QSqlDatabase();
    if (QSqlDatabase::contains(connName_))
        QSqlDatabase::removeDatabase(connName_);
}

bool Database::isOpen() const { return db_.isValid() && db_.isOpen(); }

void Database::openRaw(const QString& path, bool create)
{
    connect(path, create, false);
}

void Database::connect(const QString& path, bool create, bool readOnly)
{
    close();
    metEngineError_ = false;
    if (!QSqlDatabase::contains(connName_))
        db_ = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), connName_);
    else
        db_ = QSqlDatabase::database(connName_, false);
    db_.setDatabaseName(path);
    db_.setConnectOptions(readOnly ? QStringLiteral("QSQLITE_OPEN_READONLY")
                          : create ? QString() : QStringLiteral("QSQLITE_OPEN_READWRITE_NO_CREATE"));
    // Qt has no "open existing read-write only" option; the caller checks existence.
    if (!db_.open())
        fail(db_.lastError(), QString());
    path_ = path;
    registerFunctions();
    if (readOnly) {
        exec(QStringLiteral("PRAGMA query_only=ON"));
        return;
    }
    exec(QStringLiteral("PRAGMA journal_mode=DELETE"));
    exec(QStringLiteral("PRAGMA synchronous=FULL"));
    exec(QStringLiteral("PRAGMA foreign_keys=OFF"));
}

void Database::open(const QString& path, Access access, bool knownClean)
{
    lastCheck_ = Check::None;
    const bool readOnly = access == Access::ReadOnly;
    const QFileInfo fi(path);
    const QString name = fi.fileName();
    auto refuse = [&](const QString& why, int code = 0) -> void {
        close();
        throw DbError(QStringLiteral("Impossibile aprire l'archivio \"%1\": %2").arg(name, why), QString(), code);
    };
    if (!fi.exists())
        refuse(QStringLiteral("il file non esiste."));
    if (!fi.isFile())
        refuse(QStringLiteral("non è un file."));
    if (!readOnly && (!fi.isWritable() || !(fi.permissions() & QFileDevice::WriteOwner)))
        refuse(QStringLiteral("il file è di sola lettura."));
    // Every save writes its rollback journal beside the archive: a folder that
    // cannot be written would only show at the first save.
    const QFileInfo folder(fi.absolutePath());
    if (!readOnly && (!folder.isWritable() || !(folder.permissions() & QFileDevice::WriteOwner)))
        refuse(QStringLiteral("la cartella \"%1\" è di sola lettura, le modifiche non potrebbero essere salvate.")
                   .arg(QDir::toNativeSeparators(fi.absolutePath())));
    if (fi.size() == 0)
        refuse(QStringLiteral("il file è vuoto."));
    {
        QFile f(path);
        if (!f.open(QIODevice::ReadOnly))
            refuse(QStringLiteral("il file non può essere letto."));
        const QByteArray head = f.read(16);
        if (head != QByteArray("SQLite format 3\0", 16))
            refuse(QStringLiteral("il file non è un archivio di Contalibro."));
    }
    // A journal left beside the archive means a save was interrupted: the
    // engine rolls it back on the first read, and only a full check compares
    // the indexes with their tables.
    const QFileInfo journal(path + QStringLiteral("-journal"));
    const bool interrupted = journal.exists() && journal.size() > 0;
    try {
        connect(path, false, readOnly);
        if (interrupted || !knownClean) {
            lastCheck_ = interrupted ? Check::Full : Check::Quick;
            const QVariant ok = scalar(interrupted ? QStringLiteral("PRAGMA integrity_check")
                                                   : QStringLiteral("PRAGMA quick_check"));
            if (ok.toString() != QLatin1String("ok"))
                refuse(QStringLiteral("l'archivio è danneggiato."));
        }
        // Reading the schema makes a truncated file fail here, not later. The
        // size is compared inside the same read, so that no other program is
        // in the middle of writing the file meanwhile.
        exec(QStringLiteral("BEGIN"));
        scalar(QStringLiteral("SELECT count(*) FROM sqlite_master"));
        const bool sizeAgrees = sizeAgreesWithHeader(path);
        exec(QStringLiteral("COMMIT"));
        if (!sizeAgrees)
            refuse(QStringLiteral("l'archivio è danneggiato (la lunghezza del file non è quella registrata "
                                  "nell'archivio: il file è stato troncato o allungato)."));
    } catch (const DbError& e) {
        if (e.message().startsWith(QLatin1String("Impossibile aprire")))
            throw;
        // Another program in the middle of a save is no damage: the user is
        // told to wait, never led to restore a backup over a live archive.
        const int code = e.code() & 0xff;
        if (code == SQLITE_BUSY || code == SQLITE_LOCKED)
            refuse(QStringLiteral("è in uso da un altro programma che lo sta salvando. Riprovare tra qualche istante."), code);
        // Only a connection that may write can roll an interrupted save back.
        if (readOnly && handle() && sqlite3_extended_errcode(handle()) == SQLITE_READONLY_ROLLBACK) {
            close();
            throw InterruptedSave(QStringLiteral("Impossibile aprire l'archivio \"%1\": l'ultimo salvataggio è stato "
                                                 "interrotto. Aprire l'archivio una volta con Contalibro, che lo riporta "
                                                 "all'ultimo salvataggio completo, e poi riprovare.").arg(name));
        }
        refuse(QStringLiteral("l'archivio è danneggiato o non leggibile (%1).")
                   .arg(e.detail().isEmpty() ? e.message() : e.detail()));
    }
}

void Database::noteEngineError(int resultCode)
{
    switch (resultCode & 0xff) {
    case SQLITE_CORRUPT:
    case SQLITE_NOTADB:
    case SQLITE_IOERR:
    case SQLITE_FULL:
    case SQLITE_CANTOPEN:
        metEngineError_ = true;
        break;
    default:
        break;
    }
}

void Database::holdWrites(std::function<bool()> release)
{
    exec(QStringLiteral("PRAGMA query_only=ON"));
    release_ = std::move(release);
}

void Database::releaseWrites()
{
    release_ = nullptr;
    if (isOpen())
        exec(QStringLiteral("PRAGMA query_only=OFF"));
}

void Database::close()
{
    release_ = nullptr;
    if (db_.isValid() && db_.isOpen()) {
        if (txDepth_ > 0) {
            db_.rollback();
            txDepth_ = 0;
        }
        db_.close();
    }
    path_.clear();
}

sqlite3* Database::handle() const
{
    if (!isOpen())
        return nullptr;
    const QVariant h = db_.driver()->handle();
    if (!h.isValid() || qstrcmp(h.typeName(), "sqlite3*") != 0)
        return nullptr;
    return *static_cast<sqlite3* const*>(h.data());
}

void Database::registerFunctions()
{
    sqlite3* s = handle();
    if (!s)
        throw DbError(QStringLiteral("Motore SQLite non disponibile."));
    const int flags = SQLITE_UTF8 | SQLITE_DETERMINISTIC;
    sqlite3_create_collation(s, "NOCASE", SQLITE_UTF8, nullptr, nocaseCompare);
    sqlite3_create_collation(s, "ITALIAN", SQLITE_UTF8, nullptr, italianCollation);
    sqlite3_create_function(s, "round2", 1, flags, nullptr, round2Func, nullptr, nullptr);
    sqlite3_create_function(s, "cents", 1, flags, nullptr, centsFunc, nullptr, nullptr);
    sqlite3_create_function(s, "cents_sum", 1, flags, nullptr, nullptr, centsSumStep, centsSumFinal);
    sqlite3_create_function(s, "like", 2, flags, nullptr, likeFunc, nullptr, nullptr);
    sqlite3_create_function(s, "like", 3, flags, nullptr, likeFunc, nullptr, nullptr);
    sqlite3_create_function(s, "isnumeric", 1, flags, nullptr, isNumericFunc, nullptr, nullptr);
}

void Database::fail(const QSqlError& e, [[maybe_unused]] const QString& sql) const
{
    QString engineText = e.databaseText().isEmpty() ? e.text() : e.databaseText();
    // SUM over whole cents past 64 bits: the same words as any figure out of range.
    if (engineText == QLatin1String("integer overflow"))
        throw DbError(QString::fromUtf8(AmountTooLarge().what()));
#ifndef NDEBUG
    // A developer's build says which statement failed; users never see SQL.
    if (!sql.isEmpty())
        engineText += QStringLiteral("\nSQL: ") + sql;
#endif
    bool numeric = false;
    const int code = e.nativeErrorCode().toInt(&numeric);
    if (numeric)
        const_cast<Database*>(this)->noteEngineError(code);
    const QString sentence = numeric ? engineErrorSentence(code) : QString();
    if (sentence.isEmpty())
        throw DbError(engineText, QString(), numeric ? code : 0);
    throw DbError(sentence, engineText, code);
}

int Database::exec(const QString& sql, const QVariantList& params)
{
    Query q(*this, sql);
    for (const QVariant& p : params)
        q.bind(p);
    q.exec();
    return q.numRowsAffected();
}

QVariant Database::scalar(const QString& sql, const QVariantList& params)
{
    Query q(*this, sql);
    for (const QVariant& p : params)
        q.bind(p);
    q.exec();
    if (q.next())
        return q.value(0);
    return {};
}

qint64 Database::lastInsertId()
{
    return scalar(QStringLiteral("SELECT last_insert_rowid()")).toLongLong();
}

void Database::begin()
{
    if (txDepth_ == 0)
        exec(QStringLiteral("BEGIN IMMEDIATE"));
    else
        exec(QStringLiteral("SAVEPOINT sp%1").arg(txDepth_));
    ++txDepth_;
}

void Database::commit()
{
    if (txDepth_ <= 0)
        return;
    --txDepth_;
    if (txDepth_ == 0)
        exec(QStringLiteral("COMMIT"));
    else
        exec(QStringLiteral("RELEASE sp%1").arg(txDepth_));
}

void Database::rollback()
{
    if (txDepth_ <= 0)
        return;
    --txDepth_;
    if (txDepth_ == 0)
        exec(QStringLiteral("ROLLBACK"));
    else {
        exec(QStringLiteral("ROLLBACK TO sp%1").arg(txDepth_));
        exec(QStringLiteral("RELEASE sp%1").arg(txDepth_));
    }
}

Query::Query(Database& db, const QString& sql)
    : db_(db), sql_(sql), q_(db.db_)
{
    if (!db.isOpen())
        throw DbError(QStringLiteral("Nessun archivio aperto."));
    q_.setForwardOnly(true);
    if (!q_.prepare(sql))
        db.fail(q_.lastError(), sql);
}

Query& Query::bind(const QVariant& v)
{
    q_.addBindValue(v);
    return *this;
}

Query& Query::bind(const QString& name, const QVariant& v)
{
    q_.bindValue(name.startsWith(QLatin1Char(':')) ? name : QLatin1Char(':') + name, v);
    return *this;
}

Query& Query::exec()
{
    recValid_ = false;
    if (q_.exec())
        return *this;
    // A write refused while writes are held waits for them to be let through.
    bool numeric = false;
    const int code = q_.lastError().nativeErrorCode().toInt(&numeric);
    if (numeric && (code & 0xff) == SQLITE_READONLY && db_.release_) {
        const std::function<bool()> release = db_.release_;
        if (release() && q_.exec())
            return *this;
    }
    db_.fail(q_.lastError(), sql_);
}

int Query::index(const QString& name) const
{
    if (!recValid_) {
        rec_ = q_.record();
        recValid_ = true;
    }
    const int i = rec_.indexOf(name);
    if (i < 0)
        throw DbError(QStringLiteral("Campo non trovato: %1").arg(name));
    return i;
}

QVariant Query::value(const QString& name) const { return q_.value(index(name)); }
QString Query::text(const QString& name) const { return value(name).toString(); }
qint64 Query::integer(const QString& name) const { return value(name).toLongLong(); }
double Query::real(const QString& name) const { return value(name).toDouble(); }
Money Query::money(const QString& name) const { return Money::fromVariant(value(name)); }
bool Query::boolean(const QString& name) const { return value(name).toLongLong() != 0; }
bool Query::isNull(const QString& name) const { return value(name).isNull(); }

QDateTime Query::dateTime(const QString& name) const { return dates::fromDb(value(name)); }

int compareItalian(const QString& a, const QString& b)
{
    thread_local const QCollator collator = [] {
        QCollator c(QLocale(QLocale::Italian, QLocale::Italy));
        c.setCaseSensitivity(Qt::CaseInsensitive);
        return c;
    }();
    return collator.compare(withoutAccents(a), withoutAccents(b));
}

} // namespace clb::store
