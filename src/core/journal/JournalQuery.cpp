#include "core/journal/JournalQuery.h"
#include <QHash>
#include <string>
#include <string_view>
#include <algorithm>
#include <numeric>
#include <QVariantList>
#include "core/store/Database.h"
#include "core/store/Dates.h"
#include "core/store/Clock.h"
#include "core/store/Impostazioni.h"
#include "core/store/Reorder.h"
#include "core/store/SqlFilter.h"
#include "core/store/StatementReader.h"
#include "core/store/Upgrade.h"

namespace clb::journal {

namespace {

// The list's text widths.
constexpr int kContoWidth = 250;
constexpr int kCategoriaWidth = 250;
constexpr int kDenominazioneWidth = 255;
constexpr int kOperazioneWidth = 1000;
constexpr int kRiferimentoWidth = 255;
constexpr int kRiferimentoDataDocWidth = 300;

// The filter clause and its values; it is used by the list and by the
// carried-forward sums alike. Only fixed fragments become SQL text.
using Clause = store::SqlFilter;

// The part of the filter the running totals can answer too; they have the
// same column names.
Clause typeAndAccount(const JournalFilter& f, const QString& table = QStringLiteral("contalibro"))
{
    Clause c;
    if (f.tipo == TipoFiltro::Entrate)
        c.add(table + QStringLiteral(".tipo_movimento = 0"));
    else if (f.tipo == TipoFiltro::Uscite)
        c.add(table + QStringLiteral(".tipo_movimento = 1"));
    if (f.conto)
        c.equals(table + QStringLiteral(".ID_conto"), *f.conto);
    return c;
}

Clause filterClause(const JournalFilter& f)
{
    Clause c = typeAndAccount(f);
    if (f.categoria)
        c.category(QStringLiteral("contalibro.ID_categoria"), *f.categoria, f.includiSottocategorie);
    if (f.controparte)
        c.equals(QStringLiteral("contalibro.ID_controparte"), *f.controparte);
    // The text as typed between '%' signs: the user's own '%' and '_' stay wildcards.
    c.contains(QStringLiteral("contalibro.operazione"), f.operazione);
    c.contains(QStringLiteral("contalibro.riferimento"), f.riferimento);
    c.onDay(QStringLiteral("contalibro.data_documento"), f.dataDocumento);
    return c;
}



store::Money sumCents(const QVariant& v)
{
    return v.isNull() ? store::Money() : store::Money::fromCents(v.toLongLong());
}

// The result's texts, each held once: rows refer to them by number. Texts
// are found by their stored bytes in a flat table, so a repeated description
// costs a lookup, not a string.
class TextTable {
public:
    explicit TextTable(std::vector<QString>& texts) : texts_(texts)
    {
        texts_.assign(1, QString());
        slots_.resize(4096);
    }

    // The stored bytes, cut to width once they are a text.
    qint32 add(std::string_view bytes, int width)
    {
        if (bytes.empty())
            return 0;
        const size_t h = std::hash<std::string_view>{}(bytes);
        const size_t mask = slots_.size() - 1;
        for (size_t i = h & mask;; i = (i + 1) & mask) {
            Slot& s = slots_[i];
            if (s.text == 0) {
                s = {h, arena_.size(), bytes.size(), qint32(texts_.size())};
                arena_.append(bytes);
                texts_.push_back(store::cutText(QString::fromUtf8(bytes.data(), qsizetype(bytes.size())), width));
                if (2 * texts_.size() > slots_.size())
                    grow();
                return qint32(texts_.size() - 1);
            }
            if (s.hash == h && std::string_view(arena_).substr(s.offset, s.length) == bytes)
                return s.text;
        }
    }
    qint32 add(const QString& text, int width) { return add(text.toUtf8().toStdString(), width); }

private:
    struct Slot {
        size_t hash = 0;
        size_t offset = 0;
        size_t length = 0;
        qint32 text = 0;      // 0: free
    };
    void grow()
    {
        std::vector<Slot> old(slots_.size() * 2);
        old.swap(slots_);
        const size_t mask = slots_.size() - 1;
        for (const Slot& s : old) {
            if (s.text == 0)
                continue;
            size_t i = s.hash & mask;
            while (slots_[i].text != 0)
                i = (i + 1) & mask;
            slots_[i] = s;
        }
    }
    std::vector<QString>& texts_;
    std::vector<Slot> slots_;
    std::string arena_;       // every text's bytes, one after the other
};

// Names by key, as numbers into the text table.
QHash<qint64, qint32> nameMap(store::Database& db, TextTable& texts, const QString& sql, int width)
{
    QHash<qint64, qint32> out;
    store::Query q(db, sql);
    q.exec();
    while (q.next()) {
        const QVariant v = q.value(1);
        out.insert(q.value(0).toLongLong(), v.isNull() ? 0 : texts.add(v.toString(), width));
    }
    return out;
}

} // namespace

QString tipoMovimentoText(int tipo)
{
    static const QString entrata = QStringLiteral("Entrata");
    static const QString uscita = QStringLiteral("Uscita");
    return tipo == 0 ? entrata : uscita;
}

namespace {

// Opening balances: the chosen account's, or all of them; no other filter.
store::Money openingBalances(store::Database& db, const JournalFilter& filter)
{
    if (filter.conto)
        return sumCents(db.scalar(QStringLiteral(
            "SELECT SUM(CAST(round(round2(saldo_iniziale) * 100) AS INTEGER)) FROM tab_conti WHERE ID = ?"),
            {*filter.conto}));
    return sumCents(db.scalar(QStringLiteral(
        "SELECT SUM(CAST(round(round2(saldo_iniziale) * 100) AS INTEGER)) FROM tab_conti")));
}

// Receipts minus payments of the movements that pass the filter, with a
// condition on the date.
store::Money sumMovements(store::Database& db, const Clause& f, const QString& dates, const QVariantList& bounds)
{
    store::Query q(db, QStringLiteral(
        "SELECT SUM(CASE WHEN contalibro.tipo_movimento = 0 THEN cents(contalibro.importo) END),"
        " SUM(CASE WHEN contalibro.tipo_movimento = 1 THEN cents(contalibro.importo) END)"
        " FROM contalibro INNER JOIN tab_conti ON tab_conti.ID = contalibro.ID_conto"
        " WHERE contalibro.tipo_movimento IN (0, 1) AND ") + dates + f.sql);
    for (const QVariant& v : bounds)
        q.bind(v);
    for (const QVariant& v : f.params)
        q.bind(v);
    q.exec();
    return q.next() ? sumCents(q.value(0)) - sumCents(q.value(1)) : store::Money();
}

// The same through the running totals, for the whole months before `month`
// (with it when `withMonth`); the filter names only the type and the account.
store::Money sumTotals(store::Database& db, const JournalFilter& filter, const QString& month, bool withMonth)
{
    const Clause f = typeAndAccount(filter, QStringLiteral("totali"));
    store::Query q(db, QStringLiteral(
        "SELECT SUM(CASE WHEN totali.tipo_movimento = 0 THEN totali.centesimi END),"
        " SUM(CASE WHEN totali.tipo_movimento = 1 THEN totali.centesimi END)"
        " FROM %1 AS totali INNER JOIN tab_conti ON tab_conti.ID = totali.ID_conto"
        " WHERE totali.mese %2 ?").arg(QLatin1String(store::kRunningTotalsTable),
                                      withMonth ? QStringLiteral("<=") : QStringLiteral("<")) + f.sql);
    q.bind(month);
    for (const QVariant& v : f.params)
        q.bind(v);
    q.exec();
    return q.next() ? sumCents(q.value(0)) - sumCents(q.value(1)) : store::Money();
}

// Receipts minus payments up to the end of the day before the period, through
// the same filter; nothing for "Tutto". Sums are made in whole cents so they
// are exact. When the filter is at most the type and the account, the whole
// months come from the running totals and only part of one month is read:
// from its first day up to the bound, or, late in the month, what lies after
// the bound is taken off the whole month.
store::Money carriedForward(store::Database& db, const store::PeriodBounds& bounds, const JournalFilter& filter,
                            const Clause& f)
{
    if (bounds.all())
        return {};
    const QString before = bounds.dbBeforeStart();
    if (typeAndAccount(filter).sql != f.sql || before.size() < 10 || !store::hasRunningTotals(db))
        return sumMovements(db, f, QStringLiteral("contalibro.data_operazione <= ?"), {before});
    // Every text starting with the month sorts before the month's text with
    // its last character raised by one.
    const QString month = before.left(7);
    QString nextMonth = month;
    nextMonth[6] = QChar(nextMonth.at(6).unicode() + 1);
    if (before.mid(8, 2) < QLatin1String("16"))
        return sumTotals(db, filter, month, false)
            + sumMovements(db, f, QStringLiteral("contalibro.data_operazione >= ? AND contalibro.data_operazione <= ?"),
                           {month, before});
    return sumTotals(db, filter, month, true)
        - sumMovements(db, f, QStringLiteral("contalibro.data_operazione > ? AND contalibro.data_operazione < ?"),
                       {before, nextMonth});
}

// The texts above the list (the page sets them in its own markup).
void labels(JournalResult& r, const QString& amount)
{
    const QString fiveSpaces = QStringLiteral("     ");
    if (r.bounds.all()) {
        r.periodLabel = QStringLiteral("Periodo selezionato: Tutto");
        r.balanceHead = QStringLiteral("Saldo ");
    } else {
        r.periodLabel = QStringLiteral("Periodo selezionato: ") + store::dates::toItalian(r.bounds.start)
            + QStringLiteral(" al ") + store::dates::toItalian(r.bounds.end);
        r.balanceHead = QStringLiteral("Saldo al ") + store::dates::toItalian(r.bounds.start.addDays(-1));
    }
    r.balanceAmount = amount;
    r.balanceLabelPlain = r.balanceHead + fiveSpaces + amount + QLatin1Char(' ');
}

// The rows as read, with the sort key of each: the date and time as a number
// (with the ID for ties), and the stored text of dates in another shape.
struct ReadRows {
    std::vector<JournalRow> rows;
    std::vector<std::pair<qint64, qint64>> numericKeys;
    std::vector<std::pair<size_t, QString>> oddKeys;
};

// The rows that pass the filter and the period, with the other account of a
// transfer without description joined in. Movements whose account is gone
// are left out. The engine returns them in table order; orderRows sorts them.
ReadRows readRows(store::Database& db, TextTable& texts, const Clause& f, const store::PeriodBounds& bounds,
                  bool analisiPeriodo)
{
    // Names by key: the rows share these texts instead of reading them per row.
    const QHash<qint64, qint32> conti = nameMap(db, texts, QStringLiteral("SELECT ID, nome FROM tab_conti"), kContoWidth);
    const QHash<qint64, qint32> categorie = nameMap(db, texts, QStringLiteral(
        "SELECT c.ID, CASE WHEN c.id_principale = 0 THEN c.descrizione"
        " ELSE p.descrizione || ' -> ' || c.descrizione END"
        " FROM tab_cat_movimenti c LEFT JOIN tab_cat_movimenti p ON p.ID = c.id_principale"), kCategoriaWidth);
    const QHash<qint64, qint32> anagrafiche = nameMap(db, texts, QStringLiteral(
        "SELECT ID, denominazione || ' (' || codice || ')' FROM anagrafiche"), kDenominazioneWidth);

    QString sql = QStringLiteral(
        "SELECT contalibro.ID, contalibro.tipo_movimento, contalibro.data_operazione, contalibro.ID_conto,"
        " contalibro.ID_categoria, contalibro.ID_controparte, contalibro.operazione, contalibro.importo,"
        " contalibro.giro_conto, contalibro.riferimento, contalibro.data_documento,"
        " CASE WHEN ? THEN contalibro.data_competenza_inizio END, CASE WHEN ? THEN contalibro.data_competenza_fine END,"
        " CASE WHEN contalibro.giro_conto <> 0 AND COALESCE(contalibro.operazione, '') = ''"
        "  AND contalibro.ID_giro_conto > 0 THEN"
        "  (SELECT COALESCE(k.nome, '') FROM contalibro g INNER JOIN tab_conti k ON k.ID = g.ID_conto"
        "   WHERE g.ID_giro_conto = contalibro.ID_giro_conto AND g.tipo_movimento = 1 - contalibro.tipo_movimento"
        "   ORDER BY g.ID LIMIT 1) END"
        " FROM contalibro WHERE contalibro.tipo_movimento IN (0, 1)");
    sql += f.sql;
    if (!bounds.all())
        sql += QStringLiteral(" AND contalibro.data_operazione BETWEEN ? AND ?");

    // The competence dates are read only while the analysis is on.
    QVariantList params{analisiPeriodo ? 1 : 0, analisiPeriodo ? 1 : 0};
    params += f.params;
    if (!bounds.all())
        params << bounds.dbStart() << bounds.dbEnd();
    store::StatementReader q(db, sql, params);

    auto bytes = [&q](int c) {
        int n = 0;
        const unsigned char* p = q.utf8(c, &n);
        return p ? std::string_view(reinterpret_cast<const char*>(p), size_t(n)) : std::string_view();
    };
    ReadRows out;
    // Room for every movement there can be (IDs only grow; capped against a
    // stray huge ID), so the rows are not moved while they are read; room
    // that is never written costs nothing.
    const qint64 maxId = db.scalar(QStringLiteral("SELECT MAX(ID) FROM contalibro")).toLongLong();
    out.rows.reserve(size_t(std::clamp<qint64>(maxId, 0, 2000000)));
    std::string caption;
    while (q.next()) {
        // Movements whose account is gone are left out (a lookup here costs
        // less than the engine's join).
        const auto account = conti.constFind(q.integer(3));
        if (q.isNull(3) || account == conti.constEnd())
            continue;
        JournalRow row;
        row.id = q.integer(0);
        row.tipoMovimento = qint8(q.integer(1));
        int n = 0;
        const unsigned char* when = q.utf8(2, &n);
        qint64 k = 0;
        if (!store::numericDateKey(when, n, &k))
            out.oddKeys.emplace_back(out.rows.size(), q.text(2));
        out.numericKeys.emplace_back(k, row.id);
        row.dataOperazione = q.date(2);
        row.conto = *account;
        row.categoria = categorie.value(q.integer(4));
        row.denominazione = anagrafiche.value(q.integer(5));
        row.giroConto = q.integer(8) != 0;
        if (!q.isNull(13)) {
            caption.assign(row.tipoMovimento == 1 ? "[Deposito sul conto: " : "[Prelievo dal conto: ");
            caption.append(bytes(13));
            caption.push_back(']');
            row.operazione = texts.add(caption, kOperazioneWidth);
        } else {
            row.operazione = texts.add(bytes(6), kOperazioneWidth);
        }
        // Each amount rounded to two decimals before it is added up.
        row.importo = q.isNull(7) ? store::Money() : store::Money::fromDoubleRounded2(q.real(7));
        row.riferimento = texts.add(bytes(9), kRiferimentoWidth);
        row.dataDocumento = q.date(10);
        if (analisiPeriodo) {
            row.competenzaInizio = q.date(11);
            row.competenzaFine = q.date(12);
        }
        out.rows.push_back(row);
    }
    return out;
}

// Date order (the stored text compares as the engine would), ID for ties;
// sorting here costs far less than the engine's sorter on wide rows.
std::vector<JournalRow> orderRows(ReadRows read)
{
    std::vector<JournalRow>& rows = read.rows;
    std::vector<int> order(rows.size());
    std::iota(order.begin(), order.end(), 0);
    if (read.oddKeys.empty()) {
        if (!std::is_sorted(read.numericKeys.begin(), read.numericKeys.end())) {
            // Keys and positions side by side: the sort walks one array.
            struct Key {
                std::pair<qint64, qint64> when;
                int at;
            };
            std::vector<Key> keys(rows.size());
            for (size_t i = 0; i < keys.size(); ++i)
                keys[i] = {read.numericKeys[i], int(i)};
            std::vector<std::pair<qint64, qint64>>().swap(read.numericKeys);
            std::sort(keys.begin(), keys.end(), [](const Key& a, const Key& b) { return a.when < b.when; });
            for (size_t i = 0; i < keys.size(); ++i)
                order[i] = keys[i].at;
        }
    } else {
        // Some date is stored in another shape: compare every one as text.
        std::vector<QString> keys(rows.size());
        for (size_t i = 0; i < rows.size(); ++i) {
            const qint64 k = read.numericKeys[i].first;
            keys[i] = QString::asprintf("%04lld-%02lld-%02lld %02lld:%02lld:%02lld", k / 10000000000LL,
                                        k / 100000000 % 100, k / 1000000 % 100, k / 10000 % 100, k / 100 % 100, k % 100);
        }
        for (const auto& [i, text] : read.oddKeys)
            keys[i] = text;
        auto before = [&](int a, int b) {
            const int c = QString::compare(keys[size_t(a)], keys[size_t(b)], Qt::CaseSensitive);
            return c != 0 ? c < 0 : rows[size_t(a)].id < rows[size_t(b)].id;
        };
        std::sort(order.begin(), order.end(), before);
    }
    store::applyOrder(rows, order);
    return std::move(rows);
}

// Each row's balance after it, starting from the carried-forward balance;
// returns the closing balance.
store::Money runningBalance(std::vector<JournalRow>& rows, store::Money carried)
{
    store::Money s = carried;
    for (JournalRow& row : rows) {
        if (row.tipoMovimento == 0)
            s += row.importo;
        else
            s -= row.importo;
        row.saldo = s;
    }
    return s;
}

} // namespace

JournalResult CalcolaMov(store::Database& db, const store::Clock& clock, const JournalFilter& filter,
                         const JournalOptions& options)
{
    JournalResult r;
    r.analisiPeriodo = store::Impostazioni(db).analisiPeriodo();
    r.bounds = store::periodBounds(filter.period, clock, filter.dal, filter.al);
    const Clause f = filterClause(filter);

    r.opening = openingBalances(db, filter);
    r.carried = r.opening + carriedForward(db, r.bounds, filter, f);
    labels(r, r.carried.toCurrency(options.currencySymbol));
    TextTable texts(r.texts);
    r.rows = orderRows(readRows(db, texts, f, r.bounds, r.analisiPeriodo));
    r.closing = runningBalance(r.rows, r.carried);
    return r;
}

QString JournalResult::riferimentoDataDoc(const JournalRow& r) const
{
    const QString& ref = riferimento(r);
    if (!r.dataDocumento.isValid())
        return ref;
    const QString t = QStringLiteral("Data Doc.: ") + store::dates::toItalian(r.dataDocumento);
    return store::cutText(ref.isEmpty() ? t : ref + QChar(13) + t, kRiferimentoDataDocWidth);
}

std::vector<CategoryFilterRow> GeneraCategoria(store::Database& db)
{
    // Main categories alphabetically, each followed by its subcategories.
    store::Query q(db, QStringLiteral(
        "SELECT m.ID, m.descrizione, 0, m.ID AS main_id, m.descrizione AS main_desc, 0 AS lvl, NULL AS sub_desc"
        " FROM tab_cat_movimenti m WHERE m.id_principale = 0"
        " UNION ALL"
        " SELECT s.ID, s.descrizione, s.id_principale, m.ID, m.descrizione, 1, s.descrizione"
        " FROM tab_cat_movimenti s INNER JOIN tab_cat_movimenti m ON m.ID = s.id_principale"
        " WHERE m.id_principale = 0 AND s.id_principale <> 0"
        " ORDER BY 5 COLLATE ITALIAN, 4, 6, 7 COLLATE ITALIAN, 1"));
    q.exec();
    std::vector<CategoryFilterRow> out;
    while (q.next()) {
        CategoryFilterRow row;
        row.id = q.value(0).toLongLong();
        row.idPrincipale = q.value(2).toLongLong();
        row.descrizione = row.idPrincipale == 0
            ? q.value(1).toString()
            : q.value(4).toString() + QStringLiteral(" -> ") + q.value(1).toString();
        row.descrizione = store::cutText(row.descrizione, 255);
        out.push_back(std::move(row));
    }
    return out;
}

int deleteMovement(store::Database& db, qint64 id, bool giroConto)
{
    if (!giroConto)
        return db.exec(QStringLiteral("DELETE FROM contalibro WHERE ID = ?"), {id});
    store::Transaction tx(db);
    const qint64 link = db.scalar(QStringLiteral("SELECT ID_giro_conto FROM contalibro WHERE ID = ?"), {id}).toLongLong();
    int n = 0;
    if (link > 0)
        n = db.exec(QStringLiteral("DELETE FROM contalibro WHERE ID_giro_conto = ?"), {link});
    tx.commit();
    return n;
}

} // namespace clb::journal
