#include "core/store/Upgrade.h"
#include "core/store/Database.h"
#include <QRegularExpression>
#include <QStringList>
#include <vector>

namespace clb::store {

namespace {

struct Step {
    const char* start;       // dot-less version that runs the step
    const char* end;         // dotted version written at the end
    std::vector<const char*> statements;
    // The program's own steps skip a column or table that is already there,
    // so a version row written back by hand does not stop the opening; the
    // older chain fails on them as it always did.
    bool skipExisting = false;
};

// SQLite keeps no column widths, so the column-type changes of the older steps
// have nothing to do; their version rows are still written.
const std::vector<Step>& steps()
{
    static const std::vector<Step> s = {
        {"100", "1.0.1", {}},
        {"101", "1.0.2", {
            "ALTER TABLE scadenzario ADD COLUMN ID_conto INTEGER",
            "ALTER TABLE scadenzario ADD COLUMN ID_categoria INTEGER",
            "ALTER TABLE scadenzario ADD COLUMN ID_controparte INTEGER",
            "ALTER TABLE scadenzario ADD COLUMN tipo_scadenza SMALLINT",
            "ALTER TABLE scadenzario ADD COLUMN data_scadenza DATETIME",
            "ALTER TABLE scadenzario ADD COLUMN operazione TEXT COLLATE NOCASE",
            "ALTER TABLE scadenzario ADD COLUMN importo DOUBLE",
            "ALTER TABLE scadenzario ADD COLUMN riferimento CHAR(255) COLLATE NOCASE",
            "ALTER TABLE scadenzario ADD COLUMN pagato BIT NOT NULL DEFAULT 0",
            "CREATE INDEX IF NOT EXISTS scadenzario_data_scadenza ON scadenzario (data_scadenza)",
        }},
        {"102", "1.0.3", {
            "ALTER TABLE contalibro ADD COLUMN giro_conto BIT NOT NULL DEFAULT 0",
            "ALTER TABLE contalibro ADD COLUMN ID_giro_conto NUMBER",
            "UPDATE contalibro SET ID_giro_conto = 0",
            "ALTER TABLE contalibro ADD COLUMN data_documento DATETIME",
            "ALTER TABLE contalibro ADD COLUMN data_competenza_inizio DATETIME",
            "ALTER TABLE contalibro ADD COLUMN data_competenza_fine DATETIME",
            "ALTER TABLE scadenzario ADD COLUMN data_documento DATETIME",
            "ALTER TABLE tab_cat_movimenti ADD COLUMN id_principale INTEGER",
            "UPDATE tab_cat_movimenti SET id_principale = 0",
            "CREATE INDEX IF NOT EXISTS contalibro_ID_giro_conto ON contalibro (ID_giro_conto)",
        }},
        {"103", "1.0.4", {
            "CREATE TABLE impostazioni (ID INTEGER PRIMARY KEY AUTOINCREMENT, analisi_periodo BIT NOT NULL DEFAULT 0)",
            "INSERT INTO impostazioni (ID, analisi_periodo) VALUES (1, 0)",
        }},
        {"104", "1.0.5", {
            "ALTER TABLE contalibro ADD COLUMN iva_percentuale INTEGER",
            "ALTER TABLE contalibro ADD COLUMN iva DOUBLE",
        }},
        {"105", "1.0.6", {
            "ALTER TABLE impostazioni ADD COLUMN \"password\" TEXT",
        }},
        {"106", "1.0.7", {}},
        // Electronic invoices: tax identifiers of the firm and the contacts,
        // the imported invoices (their key keeps one from coming in twice;
        // the original file lies in a folder named after their ID) and the
        // due dates each one made.
        {"107", "1.0.8", {
            "ALTER TABLE azienda ADD COLUMN paese_iva TEXT",
            "ALTER TABLE azienda ADD COLUMN partita_iva TEXT",
            "ALTER TABLE azienda ADD COLUMN codice_fiscale TEXT",
            "ALTER TABLE anagrafiche ADD COLUMN paese_iva TEXT",
            "ALTER TABLE anagrafiche ADD COLUMN partita_iva TEXT COLLATE NOCASE",
            "ALTER TABLE anagrafiche ADD COLUMN codice_fiscale TEXT COLLATE NOCASE",
            "ALTER TABLE anagrafiche ADD COLUMN codice_destinatario TEXT",
            "ALTER TABLE anagrafiche ADD COLUMN iban TEXT",
            "CREATE INDEX IF NOT EXISTS anagrafiche_partita_iva ON anagrafiche (partita_iva)",
            "CREATE INDEX IF NOT EXISTS anagrafiche_codice_fiscale ON anagrafiche (codice_fiscale)",
            "CREATE TABLE fatture_elettroniche (ID INTEGER PRIMARY KEY AUTOINCREMENT,"
            " direzione SMALLINT NOT NULL, chiave_controparte TEXT NOT NULL, numero TEXT NOT NULL,"
            " data_documento DATETIME NOT NULL, tipo_documento TEXT, ID_controparte INTEGER,"
            " imponibile DOUBLE, iva DOUBLE, totale DOUBLE, file TEXT, file_origine TEXT, data_importazione DATETIME,"
            " UNIQUE (direzione, chiave_controparte, numero, data_documento))",
            "ALTER TABLE scadenzario ADD COLUMN ID_fattura INTEGER",
            "CREATE INDEX IF NOT EXISTS scadenzario_ID_fattura ON scadenzario (ID_fattura)",
        }, true},
        // Row versions: every update raises the row's version in the statement
        // that checks it, so two programs on one archive never write over each
        // other's changes. A constant default: no table is rewritten.
        {"108", "1.0.9", {
            "ALTER TABLE contalibro ADD COLUMN versione INTEGER NOT NULL DEFAULT 0",
            "ALTER TABLE scadenzario ADD COLUMN versione INTEGER NOT NULL DEFAULT 0",
            "ALTER TABLE anagrafiche ADD COLUMN versione INTEGER NOT NULL DEFAULT 0",
            "ALTER TABLE tab_conti ADD COLUMN versione INTEGER NOT NULL DEFAULT 0",
            "ALTER TABLE tab_cat_movimenti ADD COLUMN versione INTEGER NOT NULL DEFAULT 0",
        }, true},
        // Bank statements: the accounts' IBAN (to tell which account a file
        // belongs to), each imported movement's key against importing it twice
        // and its batch, the batches with what each wrote (to undo one as long
        // as nothing of it was changed since), and the user's rules.
        {"109", "1.1.0", {
            "ALTER TABLE tab_conti ADD COLUMN iban TEXT",
            "ALTER TABLE contalibro ADD COLUMN chiave_banca TEXT",
            "ALTER TABLE contalibro ADD COLUMN ID_importazione INTEGER",
            "CREATE INDEX IF NOT EXISTS contalibro_chiave_banca ON contalibro (ID_conto, chiave_banca)"
            " WHERE chiave_banca IS NOT NULL",
            "CREATE INDEX IF NOT EXISTS contalibro_ID_importazione ON contalibro (ID_importazione)"
            " WHERE ID_importazione IS NOT NULL",
            "CREATE TABLE importazioni_banca (ID INTEGER PRIMARY KEY AUTOINCREMENT, ID_conto INTEGER NOT NULL,"
            " file TEXT, formato TEXT, data_importazione DATETIME, movimenti INTEGER NOT NULL DEFAULT 0,"
            " saldate INTEGER NOT NULL DEFAULT 0, giroconti INTEGER NOT NULL DEFAULT 0)",
            "CREATE TABLE importazioni_banca_righe (ID_importazione INTEGER NOT NULL, ruolo SMALLINT NOT NULL,"
            " ID_movimento INTEGER, ID_scadenza INTEGER, impronta TEXT, prima TEXT)",
            "CREATE INDEX IF NOT EXISTS importazioni_banca_righe_ID ON importazioni_banca_righe (ID_importazione)",
            "CREATE TABLE regole_banca (ID INTEGER PRIMARY KEY AUTOINCREMENT, testo TEXT NOT NULL COLLATE NOCASE,"
            " ID_categoria INTEGER, ID_controparte INTEGER)",
        }, true},
        // Closed periods: the day up to which nothing may be written, and
        // every change of it (who, when, from which day to which).
        {"110", "1.1.1", {
            "ALTER TABLE impostazioni ADD COLUMN chiuso_fino_al DATETIME",
            "CREATE TABLE chiusure_periodo (ID INTEGER PRIMARY KEY AUTOINCREMENT, data_modifica DATETIME NOT NULL,"
            " utente TEXT, da_data DATETIME, a_data DATETIME)",
        }, true},
        // The bin: one entry per deleted movement, transfer, due date or
        // contact; its rows wait in cestino_<table>, made when first needed.
        {"111", "1.1.2", {
            "CREATE TABLE cestino (ID INTEGER PRIMARY KEY AUTOINCREMENT, tipo SMALLINT NOT NULL, data DATETIME,"
            " descrizione TEXT, importo DOUBLE, data_eliminazione DATETIME NOT NULL)",
        }, true},
    };
    return s;
}

// The movements whose amount cents() does not round as Money does: a sum of
// cents() over the others is exact, and the index tells at once that there are none.
constexpr const char* kLargeAmountsIndex = "contalibro_importi_grandi";
constexpr const char* kLargeAmounts = "abs(importo) >= 100000000000";
constexpr const char* kLargeAmountsIndexed = "contalibro (importo) WHERE abs(importo) >= 100000000000";

// Indexes every archive of the current version has, whatever version it was
// made with. The sums of the home page and of the journal's carried-forward
// balance read only these columns, so they never visit the table; the period
// and account conditions of the journal are range searches on them.
struct Index {
    const char* name;
    const char* columns;
};
const std::vector<Index>& currentIndexes()
{
    static const std::vector<Index> s = {
        {"contalibro_conto_data_importo", "contalibro (ID_conto, data_operazione, tipo_movimento, importo)"},
        {"contalibro_data_conto_importo", "contalibro (data_operazione, ID_conto, tipo_movimento, importo)"},
        {kLargeAmountsIndex, kLargeAmountsIndexed},
    };
    return s;
}

// Adds the indexes that are missing (building them on a large archive takes a
// while, once); nothing is written when all are there.
void ensureIndexes(Database& db)
{
    std::vector<const Index*> missing;
    for (const Index& i : currentIndexes())
        if (db.scalar(QStringLiteral("SELECT COUNT(*) FROM sqlite_master WHERE type = 'index' AND name = ?"),
                      {QString::fromLatin1(i.name)}).toLongLong() == 0)
            missing.push_back(&i);
    if (missing.empty())
        return;
    Transaction tx(db);
    for (const Index* i : missing)
        db.exec(QStringLiteral("CREATE INDEX IF NOT EXISTS %1 ON %2").arg(QLatin1String(i->name), QLatin1String(i->columns)));
    tx.commit();
}

// Running totals of the movements: whole cents by account, month and type,
// kept by triggers in the same transaction as every write, so the home
// balances and the carried-forward sums add up a few rows per account
// instead of every movement. The month is the first seven characters of a
// text date; a number (less than any text date) counts as '' and a missing
// date or a blob (never before a text date) as '~', so "date <= bound" and
// "month < bound's month" agree whatever was stored.
const char* const kMonthOf = "CASE typeof(%1) WHEN 'text' THEN substr(%1, 1, 7)"
                             " WHEN 'integer' THEN '' WHEN 'real' THEN '' ELSE '~' END";

QString monthOf(const char* column)
{
    return QString::fromLatin1(kMonthOf).arg(QLatin1String(column));
}

// Only what the sums can count: receipts and payments with an account.
QString addTo(const char* row, int sign)
{
    const QString r = QLatin1String(row);
    return QStringLiteral(
        "INSERT INTO %1 (ID_conto, mese, tipo_movimento, centesimi)"
        " SELECT %2.ID_conto, %3, %2.tipo_movimento, %4 COALESCE(cents(%2.importo), 0)"
        " WHERE %2.ID_conto IS NOT NULL AND %2.tipo_movimento IN (0, 1)"
        " ON CONFLICT (ID_conto, mese, tipo_movimento) DO UPDATE SET centesimi = centesimi + excluded.centesimi;")
        .arg(QLatin1String(kRunningTotalsTable), r, monthOf((r + QStringLiteral(".data_operazione")).toLatin1().constData()),
             sign < 0 ? QStringLiteral("-") : QString());
}

struct Trigger {
    const char* name;
    QString sql;
};
std::vector<Trigger> totalsTriggers()
{
    return {
        {"contalibro_totali_ins", QStringLiteral("CREATE TRIGGER contalibro_totali_ins AFTER INSERT ON contalibro BEGIN ")
             + addTo("NEW", 1) + QStringLiteral(" END")},
        {"contalibro_totali_del", QStringLiteral("CREATE TRIGGER contalibro_totali_del AFTER DELETE ON contalibro BEGIN ")
             + addTo("OLD", -1) + QStringLiteral(" END")},
        {"contalibro_totali_upd", QStringLiteral("CREATE TRIGGER contalibro_totali_upd"
             " AFTER UPDATE OF ID_conto, data_operazione, tipo_movimento, importo ON contalibro BEGIN ")
             + addTo("OLD", -1) + addTo("NEW", 1) + QStringLiteral(" END")},
    };
}

bool hasObject(Database& db, const char* type, const char* name)
{
    return db.scalar(QStringLiteral("SELECT COUNT(*) FROM sqlite_master WHERE type = ? AND name = ?"),
                     {QString::fromLatin1(type), QString::fromLatin1(name)}).toLongLong() > 0;
}

// Builds the totals once when the table or one of its triggers is missing
// (an archive written before they existed, or one whose triggers were
// dropped): from scratch, so they match the movements again. If the sums do
// not fit (amounts past 64-bit cents), nothing is kept and the figures are
// added up from the movements as before.
void ensureRunningTotals(Database& db)
{
    const std::vector<Trigger> triggers = totalsTriggers();
    bool complete = hasObject(db, "table", kRunningTotalsTable);
    for (const Trigger& t : triggers)
        complete = complete && hasObject(db, "trigger", t.name);
    if (complete)
        return;
    {
        Transaction tx(db);
        for (const Trigger& t : triggers)
            db.exec(QStringLiteral("DROP TRIGGER IF EXISTS %1").arg(QLatin1String(t.name)));
        db.exec(QStringLiteral("DROP TABLE IF EXISTS %1").arg(QLatin1String(kRunningTotalsTable)));
        tx.commit();
    }
    Transaction tx(db);
    db.exec(QStringLiteral("CREATE TABLE %1 (ID_conto INTEGER NOT NULL, mese TEXT NOT NULL,"
                           " tipo_movimento INTEGER NOT NULL, centesimi INTEGER NOT NULL,"
                           " PRIMARY KEY (ID_conto, mese, tipo_movimento)) WITHOUT ROWID")
                .arg(QLatin1String(kRunningTotalsTable)));
    try {
        db.exec(QStringLiteral("INSERT INTO %1 (ID_conto, mese, tipo_movimento, centesimi)"
                               " SELECT ID_conto, %2, tipo_movimento, SUM(COALESCE(cents(importo), 0))"
                               " FROM contalibro WHERE ID_conto IS NOT NULL AND tipo_movimento IN (0, 1)"
                               " GROUP BY 1, 2, 3")
                    .arg(QLatin1String(kRunningTotalsTable), monthOf("data_operazione")));
    } catch (const DbError&) {
        return;   // rolled back: no totals at all
    }
    for (const Trigger& t : triggers)
        db.exec(t.sql);
    tx.commit();
}

} // namespace

void rebuildRunningTotals(Database& db)
{
    {
        Transaction tx(db);
        for (const Trigger& t : totalsTriggers())
            db.exec(QStringLiteral("DROP TRIGGER IF EXISTS %1").arg(QLatin1String(t.name)));
        tx.commit();
    }
    ensureRunningTotals(db);
}

bool hasRunningTotals(Database& db)
{
    if (!hasObject(db, "table", kRunningTotalsTable))
        return false;
    for (const Trigger& t : totalsTriggers())
        if (!hasObject(db, "trigger", t.name))
            return false;
    // A total past 64 bits turns into a floating value: exactness is gone.
    return db.scalar(QStringLiteral("SELECT EXISTS (SELECT 1 FROM %1 WHERE typeof(centesimi) <> 'integer')")
                         .arg(QLatin1String(kRunningTotalsTable))).toLongLong() == 0;
}

bool mayHoldLargeAmounts(Database& db)
{
    // The same condition as the index's, word for word, or the engine will not use it.
    try {
        return db.scalar(QStringLiteral("SELECT EXISTS (SELECT 1 FROM contalibro INDEXED BY %1 WHERE %2)")
                             .arg(QLatin1String(kLargeAmountsIndex), QLatin1String(kLargeAmounts))).toLongLong() != 0;
    } catch (const DbError&) {
        return true;   // no such index (an archive opened without writing)
    }
}

bool versionNumber(const QString& version, long long* out)
{
    QString t = version;
    t.remove(QLatin1Char('.'));
    t = t.trimmed();
    if (t.isEmpty())
        return false;
    for (QChar c : t)
        if (!c.isDigit())
            return false;
    bool ok = false;
    const long long n = t.toLongLong(&ok);
    if (ok && out)
        *out = n;
    return ok;
}

namespace {

// The archive's version text and its number.
QString readVersion(Database& db, const QString& archiveName, long long* number)
{
    QString current;
    {
        Query q(db, QStringLiteral("SELECT versione_db FROM \"database\""));
        q.exec();
        if (q.next())
            current = q.value(0).toString();
    }
    long long cur = 0;
    if (!versionNumber(current, &cur))
        throw DbError(QStringLiteral("Impossibile aprire l'archivio \"%1\": la versione dell'archivio (\"%2\") non è valida.")
                          .arg(archiveName, current));
    *number = cur;
    return current;
}

// "ALTER TABLE t ADD COLUMN c ..." whose column exists, or "CREATE TABLE t ..." whose table does.
bool alreadyThere(Database& db, const QString& sql)
{
    static const QRegularExpression addColumn(QStringLiteral("^ALTER TABLE (\\w+) ADD COLUMN (\\w+)"));
    static const QRegularExpression createTable(QStringLiteral("^CREATE TABLE (\\w+)"));
    if (const auto m = addColumn.match(sql); m.hasMatch())
        return db.scalar(QStringLiteral("SELECT COUNT(*) FROM pragma_table_info(?) WHERE name = ? COLLATE NOCASE"),
                         {m.captured(1), m.captured(2)}).toLongLong() > 0;
    if (const auto m = createTable.match(sql); m.hasMatch())
        return db.scalar(QStringLiteral("SELECT COUNT(*) FROM sqlite_master WHERE type = 'table' AND name = ?"),
                         {m.captured(1)}).toLongLong() > 0;
    return false;
}

long long lastVersion()
{
    long long last = 0;
    versionNumber(QString::fromLatin1(kLastDbVersion), &last);
    return last;
}

} // namespace

bool needsUpgrade(Database& db, const QString& archiveName)
{
    long long cur = 0;
    readVersion(db, archiveName, &cur);
    return cur < lastVersion();
}

void upgradeArchive(Database& db, const QString& archiveName)
{
    long long cur = 0;
    const QString current = readVersion(db, archiveName, &cur);
    const long long last = lastVersion();
    if (cur > last)
        return;

    QString dotless = current;
    dotless.remove(QLatin1Char('.'));
    for (const Step& step : steps()) {
        if (dotless != QLatin1String(step.start))
            continue;
        Transaction tx(db);
        for (const char* sql : step.statements)
            if (!step.skipExisting || !alreadyThere(db, QString::fromLatin1(sql)))
                db.exec(QString::fromLatin1(sql));
        db.exec(QStringLiteral("UPDATE \"database\" SET versione_db = ?"), {QString::fromLatin1(step.end)});
        tx.commit();
        dotless = QString::fromLatin1(step.end).remove(QLatin1Char('.'));
    }
    // An unmatched version is left alone, here as in the steps.
    if (dotless == QString::fromLatin1(kLastDbVersion).remove(QLatin1Char('.'))) {
        ensureIndexes(db);
        ensureRunningTotals(db);
    }
}

} // namespace clb::store