/*
 * Computes the period summary the slow way, one aggregate query per figure, to give the tests an
 * independent result to compare with. referenceSummary turns the inputs into a Period of text
 * bounds and registers the ref_share SQL function on the connection. It then fills the five tables
 * in turn. Each helper prepares its statements once through Stmt and rebinds them for every
 * account, category, contact or day. Net-of-VAT amounts and competence shares go through ref_share
 * in exact integer arithmetic, and every date test compares stored texts with the period's bounds.
 */
#include "SummaryReference.h"
#include <QSqlError>
#include <QSqlQuery>
#include <sqlite3.h>
#include "core/journal/Transfer.h"
#include "core/store/Database.h"
#include "core/store/Dates.h"
#include "core/store/TDM.h"

using namespace Qt::StringLiterals;

namespace clb::test {

using analysis::AmountBasis;
using analysis::DateBasis;
using store::Money;

namespace {

// One prepared statement, executed again for every row with new values.
class Stmt {
public:
    // Prepares at construction, so a bad statement, such as one naming ref_share before it is
    // registered, throws at once with the SQL text in the DbError.
    Stmt(store::Database& db, const QString& sql) : q_(db.qt())
    {
        if (!q_.prepare(sql))
            throw store::DbError(q_.lastError().text() + QStringLiteral(" in ") + sql);
    }
    // Returns itself so bindings chain; a bound value stays until rebound, and every call site
    // rebinds all placeholders before each run.
    Stmt& set(const QString& name, const QVariant& v) { q_.bindValue(name, v); return *this; }
    // Throws on failure; the caller reads rows from the returned query and finishes it afterwards,
    // as sum() and count() do.
    QSqlQuery& run()
    {
        if (!q_.exec())
            throw store::DbError(q_.lastError().text());
        return q_;
    }
    // The single value of an aggregate: an empty sum is 0.
    Money sum()
    {
        run();
        // No row, or an SQL SUM over no matching rows (which yields NULL), both end as a null
        // QVariant and so as a zero Money.
        const QVariant v = q_.next() ? q_.value(0) : QVariant();
        q_.finish();
        return v.isNull() ? Money() : Money::fromDouble(v.toDouble());
    }
    // COUNT always returns one row; the fallback 0 covers only a query that returns none.
    qint64 count()
    {
        run();
        const qint64 n = q_.next() ? q_.value(0).toLongLong() : 0;
        q_.finish();
        return n;
    }

private:
    QSqlQuery q_;
};

// Truncates to the widths the result rows use (250, 255, 300, 1000 and so on), counted in UTF-16
// code units.
QString cut(QString s, int width)
{
    if (s.size() > width)
        s.truncate(width);
    return s;
}

// Account figures: the INNER JOIN on tab_conti drops movements of deleted accounts, while a
// missing category or contact keeps the movement.
const QString kFromAccounts = QStringLiteral(
    " FROM ((contalibro LEFT JOIN tab_cat_movimenti ON tab_cat_movimenti.ID = contalibro.ID_categoria)"
    " INNER JOIN tab_conti ON tab_conti.ID = contalibro.ID_conto)"
    " LEFT JOIN anagrafiche ON anagrafiche.ID = contalibro.ID_controparte");
// Category and contact figures: the INNER JOIN on tab_cat_movimenti also drops every movement
// whose ID_categoria matches no category row.
const QString kFromCategories = QStringLiteral(
    " FROM ((contalibro INNER JOIN tab_cat_movimenti ON tab_cat_movimenti.ID = contalibro.ID_categoria)"
    " INNER JOIN tab_conti ON tab_conti.ID = contalibro.ID_conto)"
    " LEFT JOIN anagrafiche ON anagrafiche.ID = contalibro.ID_controparte");

// Day differences between calendar dates; "x + 1" on a date is the next day.
const QString kShared = QStringLiteral(
    "(julianday(date(CASE WHEN data_competenza_fine < :B THEN datetime(data_competenza_fine, '+1 day')"
    " ELSE datetime(:B, '+1 day') END))"
    " - julianday(date(CASE WHEN data_competenza_inizio < :A THEN :A ELSE data_competenza_inizio END)))");
// Worked example: competence 2025-01-01..2025-03-31 and period February 2025. The end is the
// earlier of fine + 1 day and :B + 1 day, here 2025-03-01. The start is the later of inizio and
// :A, here 2025-02-01. That leaves 28 shared days, so > 0 holds. A NULL inizio makes the
// difference NULL and the test fails. A NULL fine takes :B's side. An inverted period gives a
// negative count and no overlap.
const QString kOverlap = kShared + QStringLiteral(" > 0");
// Counts both ends: 2025-01-01..2025-03-31 gives 89 + 1 = 90 days; NULL if either end is NULL.
const QString kDays = QStringLiteral(
    "(julianday(date(data_competenza_fine)) - julianday(date(data_competenza_inizio)) + 1)");

// An amount as written, in units of 1e-12: its shortest text read digit by
// digit (the test amounts have at most four decimals).
__int128 writtenAmount(double d)
{
    // Shortest round-trip text in exponent form, for example 2.675 as 2.675e+00, so the digits are
    // those the amount was written with, not the double's binary expansion.
    const QString t = QString::number(d, 'e', QLocale::FloatingPointShortest);
    const qsizetype e = t.indexOf(QLatin1Char('e'));
    QString mantissa = t.left(e);
    const bool negative = mantissa.startsWith(QLatin1Char('-'));
    if (negative)
        mantissa.remove(0, 1);
    const qsizetype point = mantissa.indexOf(QLatin1Char('.'));
    const int decimals = point < 0 ? 0 : int(mantissa.size() - point - 1);
    mantissa.remove(QLatin1Char('.'));
    __int128 v = mantissa.toLongLong();
    // Scales to units of 1e-12. For 2.675: mantissa 2675, 3 decimals, exponent 0, so p = 0 − 3 +
    // 12 = 9 and v = 2675 × 10^9. For 0.1, written 1e-01: p = 11 and v = 10^11.
    int p = t.mid(e + 1).toInt() - decimals + 12;
    for (; p > 0; --p)
        v *= 10;
    // Reached only with more than twelve decimals; the extra digits are dropped toward zero before
    // the sign is applied.
    for (; p < 0; ++p)
        v /= 10;
    return negative ? -v : v;
}

// (importo − iva) × shared ÷ days in exact integers, the division last, then
// two decimals with halves away from zero; null when an amount is.
void exactShare(sqlite3_context* ctx, int argc, sqlite3_value** argv)
{
    // Any NULL argument, such as a missing iva or a missing competence end, makes the share NULL,
    // and SUM then skips it.
    for (int i = 0; i < argc; ++i)
        if (sqlite3_value_type(argv[i]) == SQLITE_NULL) {
            sqlite3_result_null(ctx);
            return;
        }
    const __int128 net = writtenAmount(sqlite3_value_double(argv[0])) - writtenAmount(sqlite3_value_double(argv[1]));
    // With two arguments the whole net amount is rounded; with four it becomes net × shared ÷
    // days. The day counts arrive as reals from julianday and are cut to integers.
    const qint64 shared = argc > 2 ? qint64(sqlite3_value_double(argv[2])) : 1;
    const qint64 days = argc > 2 ? qint64(sqlite3_value_double(argv[3])) : 1;
    const __int128 x = net * shared;
    // 10^10 units of 1e-12 make one cent; multiplying by days folds the division by the period's
    // length into this single last division.
    const __int128 unit = __int128(days) * 10000000000LL;   // 1e-12 to cents
    __int128 cents = (x < 0 ? -x : x) / unit;
    // Rounds half away from zero on the magnitude. Example: 2.675 − 0.10 gives x = 2.575 × 10^12
    // and 257 cents with remainder 0.5 × 10^10. Twice that remainder equals unit, so the result is
    // 258 cents, 2.58. For 1,787.975 with 31 of 54 days, x ÷ unit = 102,643.01, giving 1,026.43.
    if (2 * ((x < 0 ? -x : x) % unit) >= unit)
        ++cents;
    // Returns to a double only at the end, as whole cents over 100.
    sqlite3_result_double(ctx, double(x < 0 ? -cents : cents) / 100.0);
}

void registerExactShare(store::Database& db)
{
    // Registers one function for each arity on the raw sqlite handle; this must happen before any
    // statement naming ref_share is prepared on this connection.
    for (const int argc : {2, 4})
        sqlite3_create_function(db.handle(), "ref_share", argc, SQLITE_UTF8 | SQLITE_DETERMINISTIC, nullptr,
                                exactShare, nullptr, nullptr);
}

// The amount on the chosen basis, rounded: the VAT is taken off as money.
QString roundedAmount(const analysis::SummaryInputs& in)
{
    // IVA inclusa rounds the gross amount. Otherwise the net is computed exactly, and a NULL iva
    // makes the amount NULL, so such a movement adds nothing while still being counted.
    return in.amount == AmountBasis::IvaInclusa ? QStringLiteral("round2(importo)") : QStringLiteral("ref_share(importo, iva)");
}

// Bounds of the summary period, both as dates and as the texts compared with data_operazione.
struct Period {
    QDate start, end;
    // a and b are the first and the last second of the period; p is the last second of the day
    // before, the cut-off for the balance carried in.
    QString a, b, p;
};

Period periodOf(const analysis::SummaryInputs& in)
{
    Period p;
    // Period 0 means the whole year; 1 to 12 means a single month.
    if (in.period == 0) {
        p.start = QDate(in.year, 1, 1);
        p.end = QDate(in.year, 12, 31);
    } else {
        p.start = QDate(in.year, in.period, 1);
        // Last day of the month: February 2024 gives 2024-02-29.
        p.end = p.start.addMonths(1).addDays(-1);
    }
    // The bounds are compared with stored dates as text. So 2024-01-31 23:59:59.500 sorts above p
    // for February and below a, and falls neither in the balance before nor in the period.
    p.a = p.start.toString(QStringLiteral("yyyy-MM-dd 00:00:00"));
    p.b = p.end.toString(QStringLiteral("yyyy-MM-dd 23:59:59"));
    p.p = p.start.addDays(-1).toString(QStringLiteral("yyyy-MM-dd 23:59:59"));
    return p;
}

// One row per account, including accounts without movements, in Italian name order with the ID
// breaking ties.
std::vector<analysis::RigaConto> conti(store::Database& db, const Period& p)
{
    std::vector<analysis::RigaConto> out;
    QSqlQuery list(db.qt());
    // The opening balance is rounded with round2 before use, like each movement amount below.
    list.exec(QStringLiteral("SELECT ID, nome, round2(saldo_iniziale) AS saldo_iniziale FROM tab_conti ORDER BY nome COLLATE ITALIAN, ID"));
    Stmt ripE(db, QStringLiteral("SELECT SUM(round2(importo)) AS rip_entrate") + kFromAccounts
                      + QStringLiteral(" WHERE tipo_movimento = 0 AND data_operazione <= :P AND ID_conto = :id"));
    Stmt ripU(db, QStringLiteral("SELECT SUM(round2(importo)) AS rip_uscite") + kFromAccounts
                      + QStringLiteral(" WHERE tipo_movimento = 1 AND data_operazione <= :P AND ID_conto = :id"));
    Stmt ent(db, QStringLiteral("SELECT SUM(round2(importo)) AS entrate") + kFromAccounts
                     + QStringLiteral(" WHERE tipo_movimento = 0 AND data_operazione BETWEEN :A AND :B AND ID_conto = :id"));
    Stmt usc(db, QStringLiteral("SELECT SUM(round2(importo)) AS uscite") + kFromAccounts
                     + QStringLiteral(" WHERE tipo_movimento = 1 AND data_operazione BETWEEN :A AND :B AND ID_conto = :id"));
    while (list.next()) {
        analysis::RigaConto r;
        const qint64 id = list.value(0).toLongLong();
        r.ID_conto = id;
        r.nome_conto = cut(list.value(1).toString(), 250);
        const Money opening = list.value(2).isNull() ? Money() : Money::fromDouble(list.value(2).toDouble());
        // Each movement is rounded before the sum, so every total is a sum of rounded amounts.
        const Money re = ripE.set(u":P"_s, p.p).set(u":id"_s, id).sum();
        const Money ru = ripU.set(u":P"_s, p.p).set(u":id"_s, id).sum();
        r.entrate = ent.set(u":A"_s, p.a).set(u":B"_s, p.b).set(u":id"_s, id).sum();
        r.uscite = usc.set(u":A"_s, p.a).set(u":B"_s, p.b).set(u":id"_s, id).sum();
        // Balance carried in = receipts − payments up to p, plus the opening balance; the period's
        // balance then adds the period's receipts and takes off its payments.
        r.saldo_precedente = re - ru + opening;
        r.saldo = r.entrate - r.uscite + r.saldo_precedente;
        out.push_back(r);
    }
    return out;
}

// Each main category's row is followed at once by its subcategories' rows, named "main -> child".
// Each row holds a count, receipts and payments. Figures are per category ID and are not rolled up
// into the main category.
std::vector<analysis::RigaCategoria> categorie(store::Database& db, const analysis::SummaryInputs& in, const Period& p)
{
    const QString amount = roundedAmount(in);
    // On the gross basis the competence share uses VAT 0, so the gross amount is shared exactly
    // rather than passed through round2.
    const QString vat = in.amount == AmountBasis::IvaInclusa ? QStringLiteral("0") : QStringLiteral("iva");
    // Competence basis: the movement date plays no part. A movement counts wherever its competence
    // period overlaps the summary period, with its amount shared out by days.
    const bool competenza = in.date == DateBasis::DataCompetenza;
    auto figure = [&](int tipo) -> QString {
        if (!competenza)
            return QStringLiteral("SELECT SUM(") + amount + QStringLiteral(") AS x") + kFromCategories
                + QStringLiteral(" WHERE tipo_movimento = %1 AND data_operazione BETWEEN :A AND :B AND ID_categoria = :id").arg(tipo);
        // Worked example: 300 over 90 days, 28 of them in February, gives 300 × 28 ÷ 90 = 93.333…,
        // kept as 93.33. January and March give 103.33 each, so the three months sum to 299.99
        // while the whole year gives 300.
        return QStringLiteral("SELECT SUM(ref_share(importo, ") + vat + QStringLiteral(", ") + kShared + QStringLiteral(", ")
            + kDays + QStringLiteral(")) AS x") + kFromCategories
            + QStringLiteral(" WHERE tipo_movimento = %1 AND ID_categoria = :id AND ").arg(tipo) + kOverlap;
    };
    // On the competence basis the count follows the overlap too, so a movement dated outside the
    // period can still be counted.
    Stmt count(db, QStringLiteral("SELECT COUNT(contalibro.ID) AS n_movimenti") + kFromCategories + QStringLiteral(" WHERE ")
                       + (competenza ? kOverlap : QStringLiteral("data_operazione BETWEEN :A AND :B"))
                       + QStringLiteral(" AND ID_categoria = :id"));
    Stmt ent(db, figure(0));
    Stmt usc(db, figure(1));
    // Children of one main category. A category whose id_principale is NULL, or names no category
    // with id_principale 0, is never reached.
    Stmt subs(db, QStringLiteral("SELECT ID, descrizione, id_principale FROM tab_cat_movimenti WHERE id_principale = :id"
                                 " ORDER BY descrizione COLLATE ITALIAN, ID"));
    std::vector<analysis::RigaCategoria> out;
    auto add = [&](qint64 id, const QString& nome, const QString& principale) {
        analysis::RigaCategoria r;
        r.ID_categoria = id;
        r.nome_categoria = cut(nome, 250);
        r.categoria_principale = cut(principale, 250);
        r.numero_movimenti = count.set(u":A"_s, p.a).set(u":B"_s, p.b).set(u":id"_s, id).count();
        r.entrate = ent.set(u":A"_s, p.a).set(u":B"_s, p.b).set(u":id"_s, id).sum();
        r.uscite = usc.set(u":A"_s, p.a).set(u":B"_s, p.b).set(u":id"_s, id).sum();
        r.saldo = r.entrate - r.uscite;
        out.push_back(r);
    };
    QSqlQuery mains(db.qt());
    // Only categories stored with id_principale = 0 start a group.
    mains.exec(QStringLiteral("SELECT ID, descrizione, id_principale FROM tab_cat_movimenti WHERE id_principale = 0"
                              " ORDER BY descrizione COLLATE ITALIAN, ID"));
    while (mains.next()) {
        const qint64 id = mains.value(0).toLongLong();
        const QString m = mains.value(1).toString();
        add(id, m, m);
        // The child list is read in full and its query finished before the statements for each
        // child run on the same connection.
        std::vector<std::pair<qint64, QString>> children;
        QSqlQuery& s = subs.set(u":id"_s, id).run();
        while (s.next())
            children.emplace_back(s.value(0).toLongLong(), s.value(1).toString());
        s.finish();
        for (const auto& [sid, d] : children)
            add(sid, m + QStringLiteral(" -> ") + d, m);
    }
    return out;
}

// Every movement of the period, receipts and payments merged. Each carries its whole amount on the
// chosen basis, even on the competence basis. Rows are ordered by category text, then date and ID.
std::vector<analysis::RigaMovimento> movimenti(store::TDM& dm, const analysis::SummaryInputs& in, const Period& p)
{
    const QString amount = roundedAmount(in);
    const QString condition = in.date == DateBasis::DataMovimento
        ? QStringLiteral(" AND data_operazione BETWEEN :A AND :B")
        : QStringLiteral(" AND ") + kOverlap;
    auto half = [&](int tipo) -> QString {
        // A subcategory's text joins its main category's description with its own. A missing
        // category, or one with a NULL id_principale, yields NULL, and SQLite sorts NULL first, so
        // uncategorised rows lead. denom_codice is NULL when either the name or the code is.
        return QStringLiteral(
            "SELECT contalibro.ID AS ID, tipo_movimento, data_operazione, (denominazione || ' (' || codice || ')') AS denom_codice,"
            " tab_conti.nome AS conto, operazione, CASE WHEN tb_cat_m.id_principale = 0 THEN tb_cat_m.descrizione ELSE"
            " (SELECT descrizione FROM tab_cat_movimenti WHERE tab_cat_movimenti.ID = tb_cat_m.id_principale) || ' -> ' ||"
            " (SELECT descrizione FROM tab_cat_movimenti WHERE tab_cat_movimenti.ID = contalibro.ID_categoria) END AS cat_movimento,")
            + (tipo == 0 ? QStringLiteral(" 0 AS uscite, ") + amount + QStringLiteral(" AS entrate,")
                         : QStringLiteral(" ") + amount + QStringLiteral(" AS uscite, 0 AS entrate,"))
            + QStringLiteral(" giro_conto, ID_giro_conto, riferimento, data_documento, data_competenza_inizio, data_competenza_fine"
            " FROM ((contalibro LEFT JOIN tab_cat_movimenti tb_cat_m ON tb_cat_m.ID = contalibro.ID_categoria)"
            " INNER JOIN tab_conti ON tab_conti.ID = contalibro.ID_conto) LEFT JOIN anagrafiche ON anagrafiche.ID = contalibro.ID_controparte"
            " WHERE tipo_movimento = %1").arg(tipo) + condition;
    };
    // UNION ALL keeps both halves whole, and the ORDER BY applies to the combined result.
    Stmt q(dm.ConnessioneDB(), half(0) + QStringLiteral(" UNION ALL ") + half(1)
                                   + QStringLiteral(" ORDER BY cat_movimento COLLATE ITALIAN, data_operazione, ID"));
    QSqlQuery& r = q.set(u":A"_s, p.a).set(u":B"_s, p.b).run();
    std::vector<analysis::RigaMovimento> out;
    while (r.next()) {
        analysis::RigaMovimento m;
        m.ID = r.value(u"ID"_s).toLongLong();
        m.data_operazione = store::dates::fromDb(r.value(u"data_operazione"_s)).date();
        m.conto = cut(r.value(u"conto"_s).toString(), 250);
        m.denominazione = cut(r.value(u"denom_codice"_s).toString(), 255);
        m.categoria = cut(r.value(u"cat_movimento"_s).toString(), 250);
        m.entrate = Money::fromDouble(r.value(u"entrate"_s).toDouble());
        m.uscite = Money::fromDouble(r.value(u"uscite"_s).toDouble());
        m.tipo_movimento = r.value(u"tipo_movimento"_s).toInt();
        m.tipo_movimento_str = m.tipo_movimento == 0 ? QStringLiteral("Entrata") : QStringLiteral("Uscita");
        const QString operazione = r.value(u"operazione"_s).toString();
        // A transfer leg without its own description gets its text from journal::GetGiroConto,
        // using the pair's ID_giro_conto and the leg's type; a NULL link leaves the text empty.
        if (r.value(u"giro_conto"_s).toInt() != 0 && operazione.isEmpty())
            m.operazione = r.value(u"ID_giro_conto"_s).isNull()
                ? QString()
                : journal::GetGiroConto(dm.ConnessioneDB(), r.value(u"ID_giro_conto"_s).toLongLong(), m.tipo_movimento);
        else
            m.operazione = operazione;
        m.operazione = cut(m.operazione, 1000);
        const QString rif = r.value(u"riferimento"_s).toString();
        m.riferimento = cut(rif, 255);
        const QDateTime doc = store::dates::fromDb(r.value(u"data_documento"_s));
        if (doc.isValid()) {
            m.data_documento = doc.date();
            const QString d = QStringLiteral("Data Doc.: ") + doc.date().toString(QStringLiteral("dd/MM/yyyy"));
            // Reference and document date are joined by a carriage return (QChar 13); with no
            // reference, the date text stands alone.
            m.riferimento_data_doc = rif.isEmpty() ? d : rif + QChar(13) + d;
        } else {
            m.riferimento_data_doc = rif;
        }
        m.riferimento_data_doc = cut(m.riferimento_data_doc, 300);
        // Competence dates are filled in only when the inputs ask for the period analysis.
        if (in.analisiPeriodo) {
            m.data_competenza_inizio = store::dates::fromDb(r.value(u"data_competenza_inizio"_s)).date();
            m.data_competenza_fine = store::dates::fromDb(r.value(u"data_competenza_fine"_s)).date();
        }
        out.push_back(m);
    }
    return out;
}

// One row per contact, in Italian order of code, then name, then ID. COALESCE keeps a contact
// without a code as "Rossi ()" rather than NULL.
std::vector<analysis::RigaAnagrafica> anagrafiche(store::Database& db, const analysis::SummaryInputs& in, const Period& p)
{
    const QString amount = roundedAmount(in);
    QSqlQuery list(db.qt());
    list.exec(QStringLiteral("SELECT ID, COALESCE(denominazione, '') || ' (' || COALESCE(codice, '') || ')' AS den_cod,"
                             " codice, denominazione FROM anagrafiche ORDER BY codice COLLATE ITALIAN, denominazione COLLATE ITALIAN, ID"));
    // Counts use the movement date on every basis and take receipts and payments alike; the
    // category join drops movements with no existing category.
    Stmt count(db, QStringLiteral("SELECT COUNT(contalibro.ID) AS n_movimenti") + kFromCategories
                       + QStringLiteral(" WHERE data_operazione BETWEEN :A AND :B AND ID_controparte = :id"));
    Stmt ent(db, QStringLiteral("SELECT SUM(") + amount + QStringLiteral(") AS entrate") + kFromCategories
                     + QStringLiteral(" WHERE tipo_movimento = 0 AND data_operazione BETWEEN :A AND :B AND ID_controparte = :id"));
    Stmt usc(db, QStringLiteral("SELECT SUM(") + amount + QStringLiteral(") AS uscite") + kFromCategories
                     + QStringLiteral(" WHERE tipo_movimento = 1 AND data_operazione BETWEEN :A AND :B AND ID_controparte = :id"));
    std::vector<analysis::RigaAnagrafica> out;
    while (list.next()) {
        analysis::RigaAnagrafica r;
        const qint64 id = list.value(0).toLongLong();
        r.ID_anagrafica = id;
        r.anagrafica = cut(list.value(1).toString(), 250);
        r.codice = cut(list.value(2).toString(), 50);
        r.denominazione = cut(list.value(3).toString(), 500);
        r.n_movimenti = count.set(u":A"_s, p.a).set(u":B"_s, p.b).set(u":id"_s, id).count();
        r.entrate = ent.set(u":A"_s, p.a).set(u":B"_s, p.b).set(u":id"_s, id).sum();
        r.uscite = usc.set(u":A"_s, p.a).set(u":B"_s, p.b).set(u":id"_s, id).sum();
        r.saldo = r.entrate - r.uscite;
        out.push_back(r);
    }
    return out;
}

// One balance per calendar day of the period, that day's receipts minus payments. A day without
// movements gives zero, so the table always has every day: 366 rows for 2024.
std::vector<analysis::RigaGiorno> giorni(store::Database& db, const analysis::SummaryInputs& in, const Period& p)
{
    const QString amount = roundedAmount(in);
    // Contacts play no part here; movements of deleted accounts still drop out through the INNER
    // JOIN.
    const QString from = QStringLiteral(
        " FROM (contalibro LEFT JOIN tab_cat_movimenti ON tab_cat_movimenti.ID = contalibro.ID_categoria)"
        " INNER JOIN tab_conti ON tab_conti.ID = contalibro.ID_conto");
    Stmt ent(db, QStringLiteral("SELECT SUM(") + amount + QStringLiteral(") AS entrate") + from
                     + QStringLiteral(" WHERE tipo_movimento = 0 AND data_operazione BETWEEN :D0 AND :D1"));
    Stmt usc(db, QStringLiteral("SELECT SUM(") + amount + QStringLiteral(") AS uscite") + from
                     + QStringLiteral(" WHERE tipo_movimento = 1 AND data_operazione BETWEEN :D0 AND :D1"));
    std::vector<analysis::RigaGiorno> out;
    for (QDate d = p.start; d <= p.end; d = d.addDays(1)) {
        // A day runs from 00:00:00 to 23:59:59 inclusive, by text comparison.
        const QString d0 = d.toString(QStringLiteral("yyyy-MM-dd 00:00:00"));
        const QString d1 = d.toString(QStringLiteral("yyyy-MM-dd 23:59:59"));
        const Money e = ent.set(u":D0"_s, d0).set(u":D1"_s, d1).sum();
        const Money u = usc.set(u":D0"_s, d0).set(u":D1"_s, d1).sum();
        out.push_back({d, e - u});
    }
    return out;
}

} // namespace

// ref_share is registered before any helper prepares a statement that uses it, and the same TDM
// supplies the connection for all five tables.
analysis::Riepilogo referenceSummary(store::TDM& dm, const analysis::SummaryInputs& in)
{
    store::Database& db = dm.ConnessioneDB();
    const Period p = periodOf(in);
    registerExactShare(db);
    analysis::Riepilogo r;
    r.VTRiepilogoConti = conti(db, p);
    r.VTRiepilogoCategorie = categorie(db, in, p);
    r.VTMovimenti = movimenti(dm, in, p);
    r.VTRiepilogoAnagrafiche = anagrafiche(db, in, p);
    r.VTSaldoGiornaliero = giorni(db, in, p);
    return r;
}

} // namespace clb::test
