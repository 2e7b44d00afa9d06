#include "core/journal/JournalQuery.h"
#include <QHash>
#include <string>
#include <string_view>
#include <algorithm>
#include <array>
#include <limits>
#include <numeric>
#include <optional>
#include <tuple>
#include <utility>
#include <QVariantList>
#include "core/store/Database.h"
#include "core/store/Dates.h"
#include "core/store/Clock.h"
#include "core/store/ArchiveSettings.h"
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
// same column names. Without `indexed` the account's condition is written so
// that the engine cannot search an index with it (a unary plus: the value and
// the comparison stay the same).
Clause typeAndAccount(const JournalFilter& f, const QString& table = QStringLiteral("contalibro"),
                      bool indexed = true)
{
    Clause c;
    if (f.tipo == TipoFiltro::Entrate)
        c.add(table + QStringLiteral(".tipo_movimento = 0"));
    else if (f.tipo == TipoFiltro::Uscite)
        c.add(table + QStringLiteral(".tipo_movimento = 1"));
    if (f.conto)
        c.equals((indexed ? QString() : QStringLiteral("+")) + table + QStringLiteral(".ID_conto"), *f.conto);
    return c;
}

Clause filterClause(const JournalFilter& f, bool accountIndexed = true)
{
    Clause c = typeAndAccount(f, QStringLiteral("contalibro"), accountIndexed);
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

// The result's shared texts (names, captions), each held once: rows refer to
// them by number. Texts are found by their stored bytes in a flat table, so a
// repeated one costs a lookup, not a string.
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
    const QString& text(qint32 n) const { return texts_[size_t(n)]; }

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

// Names by key, as numbers into the text table. Keys are looked up once per
// row: while they are dense enough (as the engine hands them out) they index
// a plain array, otherwise a hash.
class NameMap {
public:
    NameMap(store::Database& db, TextTable& texts, const QString& sql, int width)
    {
        store::StatementReader q(db, sql);
        std::vector<std::pair<qint64, qint32>> read;
        qint64 lo = 0, hi = -1;
        auto bytes = [&q](int c) {
            int n = 0;
            const unsigned char* p = q.utf8(c, &n);
            return p ? std::string_view(reinterpret_cast<const char*>(p), size_t(n)) : std::string_view();
        };
        while (q.next()) {
            const qint64 id = q.integer(0);
            read.emplace_back(id, q.isNull(1) ? 0 : texts.add(bytes(1), width));
            lo = read.size() == 1 ? id : std::min(lo, id);
            hi = read.size() == 1 ? id : std::max(hi, id);
        }
        if (!read.empty() && quint64(hi) - quint64(lo) < 4 * read.size() + 4096) {
            base_ = lo;
            dense_.assign(size_t(hi - lo + 1), kAbsent);
            for (const auto& [id, text] : read)
                dense_[size_t(id - lo)] = text;
        } else {
            for (const auto& [id, text] : read)
                sparse_.insert(id, text);
        }
    }

    // The key's text number, or nullptr for a key not in the table.
    const qint32* find(qint64 id) const
    {
        if (!dense_.empty()) {
            const quint64 at = quint64(id) - quint64(base_);
            return at < dense_.size() && dense_[at] != kAbsent ? &dense_[at] : nullptr;
        }
        const auto it = sparse_.constFind(id);
        return it == sparse_.constEnd() ? nullptr : &*it;
    }
    qint32 value(qint64 id) const
    {
        const qint32* t = find(id);
        return t ? *t : 0;
    }

private:
    static constexpr qint32 kAbsent = -1;
    qint64 base_ = 0;
    std::vector<qint32> dense_;
    QHash<qint64, qint32> sparse_;
};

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

// The rows' own texts (descriptions, references): the bytes as read, each
// after its length, one after the other. A row holds its text's place; the
// text is made when it is shown. Past what a row's number can reach, texts go
// to the shared table instead.
class OwnTexts {
public:
    OwnTexts(store::BigVector<char>& bytes, TextTable& shared) : bytes_(bytes), shared_(shared) {}

    qint32 add(std::string_view b, int width)
    {
        if (b.empty())
            return 0;
        const size_t at = bytes_.size();
        if (at + b.size() + 10 > size_t(std::numeric_limits<qint32>::max()))
            return shared_.add(b, width);
        for (size_t n = b.size();; n >>= 7) {
            if (n < 0x80) {
                bytes_.push_back(char(n));
                break;
            }
            bytes_.push_back(char(0x80 | (n & 0x7f)));
        }
        bytes_.insert(bytes_.end(), b.begin(), b.end());
        return -qint32(at) - 1;
    }

private:
    store::BigVector<char>& bytes_;
    TextTable& shared_;
};

// A transfer leg without description shows the other leg's account: the
// first movement (by ID) of the opposite direction with the same link whose
// account exists.
struct CaptionWanted {
    size_t row;
    QVariant link;      // as stored: the engine compares it as it is
};

// Legs seen in a pass over every movement, by integer link: enough to name
// the other leg without asking the engine again.
struct Leg {
    qint64 link;
    qint8 tipo;
    qint64 id;
    qint64 conto;
    bool operator<(const Leg& o) const
    {
        return std::tie(link, tipo, id) < std::tie(o.link, o.tipo, o.id);
    }
};

// The rows as read, with the sort key of each: the date and time as a number,
// and the stored text of dates in another shape.
struct ReadRows {
    store::BigVector<JournalRow> rows;
    store::BigVector<quint64> keys;     // YYYYMMDDhhmmss
    std::vector<std::pair<size_t, QString>> oddKeys;
    bool idsRising = true;            // read in ID order: equal keys keep it
    std::vector<CaptionWanted> captions;
    store::BigVector<Leg> legs;
    bool everyMovement = false;       // no filter, no period: every leg is among the rows
};

// Days by their number YYYYMMDD, remembered: a million rows fall on a few
// thousand days. Invalid for a day the calendar does not have.
class DayCache {
public:
    Day date(quint64 ymd)
    {
        Entry& e = entries_[(ymd * 0x9E3779B1u >> 7) % entries_.size()];
        if (e.ymd != ymd) {
            const int y = int(ymd / 10000), m = int(ymd / 100 % 100), d = int(ymd % 100);
            e = {ymd, QDate::isValid(y, m, d) ? Day(QDate(y, m, d)) : Day()};
        }
        return e.date;
    }

private:
    struct Entry {
        quint64 ymd = ~quint64(0);
        Day date;
    };
    std::array<Entry, 4096> entries_{};
};

QVariant storedValue(const store::StatementReader& q, int c)
{
    switch (q.type(c)) {
    case store::StatementReader::Integer: return q.integer(c);
    case store::StatementReader::Real: return q.real(c);
    case store::StatementReader::Blob: return q.blob(c);
    case store::StatementReader::Null: return {};
    default: return q.text(c);
    }
}

// The rows that pass the filter and the period. Movements whose account is
// gone are left out. The engine returns them in table order; orderRows sorts
// them, nameTransfers completes the transfers' captions.
ReadRows readRows(store::Database& db, JournalResult& r, TextTable& texts, const Clause& f,
                  const NameMap& conti, qint64 maxId, bool tableOrder)
{
    // Names by key: the rows share these texts instead of reading them per row.
    const NameMap categorie(db, texts, QStringLiteral(
        "SELECT c.ID, CASE WHEN c.id_principale = 0 THEN c.descrizione"
        " ELSE p.descrizione || ' -> ' || c.descrizione END"
        " FROM tab_cat_movimenti c LEFT JOIN tab_cat_movimenti p ON p.ID = c.id_principale"), kCategoriaWidth);
    const NameMap anagrafiche(db, texts, QStringLiteral(
        "SELECT ID, denominazione || ' (' || codice || ')' FROM anagrafiche"), kDenominazioneWidth);
    OwnTexts own(r.bytes, texts);

    QString sql = QStringLiteral(
        "SELECT contalibro.ID, contalibro.tipo_movimento, contalibro.data_operazione, contalibro.ID_conto,"
        " contalibro.ID_categoria, contalibro.ID_controparte, contalibro.operazione, contalibro.importo,"
        " contalibro.giro_conto, contalibro.riferimento, contalibro.data_documento, contalibro.ID_giro_conto");
    // The competence dates are read only while the analysis is on.
    if (r.analisiPeriodo)
        sql += QStringLiteral(", contalibro.data_competenza_inizio, contalibro.data_competenza_fine");
    // Receipts and payments only (tipo_movimento IN (0, 1)): tested below
    // on the value read, which costs less than the engine's test per row.
    sql += QStringLiteral(" FROM contalibro WHERE 1 = 1");
    sql += f.sql;
    QVariantList params = f.params;
    if (!r.bounds.all()) {
        // In table order the period is tested on each row read, like the account.
        sql += tableOrder ? QStringLiteral(" AND +contalibro.data_operazione BETWEEN ? AND ?")
                          : QStringLiteral(" AND contalibro.data_operazione BETWEEN ? AND ?");
        params << r.bounds.dbStart() << r.bounds.dbEnd();
    }
    store::StatementReader q(db, sql, params);
    using Type = store::StatementReader::Type;

    auto text = [&q](int c) {
        int n = 0;
        const unsigned char* p = q.utf8(c, &n);
        return p ? std::string_view(reinterpret_cast<const char*>(p), size_t(n)) : std::string_view();
    };
    // The engine's "giro_conto <> 0 AND COALESCE(operazione, '') = ''
    // AND ID_giro_conto > 0", asked of a row whose description read empty.
    auto wantsCaption = [&q] {
        const Type d = q.type(6);
        if (d != Type::Null && d != Type::Text)
            return false;
        // "x <> 0" or "x > 0" on a stored value: a text or a blob is
        // neither 0 nor below it; NULL passes neither.
        auto compares = [&q](int c, bool notZero) {
            switch (q.type(c)) {
            case Type::Integer: return notZero ? q.integer(c) != 0 : q.integer(c) > 0;
            case Type::Real: return notZero ? q.real(c) != 0 : q.real(c) > 0;
            case Type::Null: return false;
            default: return true;
            }
        };
        return compares(8, true) && compares(11, false);
    };
    ReadRows out;
    out.everyMovement = f.sql.isEmpty() && r.bounds.all();
    // Room for every movement there can be (IDs only grow; capped against a
    // stray huge ID), so the rows are not moved while they are read; room
    // that is never written costs nothing.
    const size_t room = size_t(std::clamp<qint64>(maxId, 0, 2000000));
    out.rows.reserve(room);
    out.keys.reserve(room);
    r.bytes.reserve(room * 24);
    qint64 lastId = std::numeric_limits<qint64>::min();
    DayCache days;
    while (q.next()) {
        // Movements whose account is gone are left out (a lookup here costs
        // less than the engine's join).
        const qint64 contoId = q.integer(3);
        const qint32* account = conti.find(contoId);
        if (!account || (contoId == 0 && q.isNull(3)))
            continue;
        if (q.type(1) != Type::Integer)
            continue;
        const qint64 tipo = q.integer(1);
        if (tipo != 0 && tipo != 1)
            continue;
        JournalRow row;
        row.tipoMovimento = qint8(tipo);
        row.id = q.integer(0);
        out.idsRising = out.idsRising && row.id > lastId;
        lastId = row.id;
        int n = 0;
        const unsigned char* when = q.utf8(2, &n);
        qint64 key = 0;
        const bool numeric = store::numericDateKey(when, n, &key);
        const quint64 k = numeric ? quint64(key) : 0;
        if (numeric) {
            row.dataOperazione = days.date(k / 1000000);
            if (!row.dataOperazione.isValid())
                row.dataOperazione = q.date(2);
        } else {
            out.oddKeys.emplace_back(out.rows.size(), q.text(2));
            row.dataOperazione = q.date(2);
        }
        out.keys.push_back(k);
        row.conto = *account;
        row.categoria = categorie.value(q.integer(4));
        row.denominazione = anagrafiche.value(q.integer(5));
        // Storage classes are asked before the values: reading one as text
        // may change what the engine says it is.
        if (q.bytes(6) > 0)
            row.operazione = own.add(text(6), kOperazioneWidth);
        else if (wantsCaption())
            out.captions.push_back({out.rows.size(), storedValue(q, 11)});
        if (out.everyMovement && q.type(11) == Type::Integer) {
            if (const qint64 link = q.integer(11); link > 0)
                out.legs.push_back({link, row.tipoMovimento, row.id, contoId});
        }
        row.giroConto = q.integer(8) != 0;
        // Each amount rounded to two decimals before it is added up (NULL reads as 0).
        row.importo = store::Money::fromDoubleRounded2(q.real(7));
        row.riferimento = own.add(text(9), kRiferimentoWidth);
        row.dataDocumento = q.date(10);
        if (r.analisiPeriodo) {
            row.competenzaInizio = q.date(12);
            row.competenzaFine = q.date(13);
        }
        out.rows.push_back(row);
    }
    return out;
}

// Sorts whole numbers by the bits from `from` up, keeping the order of equal
// ones: a few passes over the array instead of a comparison sort.
void radixSort(store::BigVector<quint64>& v, int from, int to)
{
    if (v.size() < 2 || to <= from)
        return;
    const int passes = (to - from + 11) / 12;
    const int width = (to - from + passes - 1) / passes;
    const quint64 mask = (quint64(1) << width) - 1;
    store::BigVector<quint64> tmp(v.size());
    std::vector<size_t> count(size_t(mask) + 1);
    for (int shift = from; shift < to; shift += width) {
        std::fill(count.begin(), count.end(), 0);
        for (quint64 x : v)
            ++count[(x >> shift) & mask];
        if (count[(v[0] >> shift) & mask] == v.size())
            continue;   // one digit for all: nothing moves
        size_t sum = 0;
        for (size_t& c : count)
            sum += std::exchange(c, sum);
        for (quint64 x : v)
            tmp[count[(x >> shift) & mask]++] = x;
        v.swap(tmp);
    }
}

int bitWidth(quint64 x)
{
    return x == 0 ? 0 : 64 - __builtin_clzll(x);
}

// Date order (the stored text compares as the engine would), ID for ties;
// sorting here costs far less than the engine's sorter on wide rows.
JournalRows orderRows(ReadRows& read)
{
    store::BigVector<JournalRow>& rows = read.rows;
    const size_t n = rows.size();
    store::BigVector<quint32> order;
    auto byKeyThenId = [&order, &rows](auto before) {
        order.resize(rows.size());
        std::iota(order.begin(), order.end(), 0u);
        std::sort(order.begin(), order.end(), [&](quint32 a, quint32 b) {
            return before(a, b) || (!before(b, a) && rows[a].id < rows[b].id);
        });
    };
    if (read.oddKeys.empty()) {
        store::BigVector<quint64>& keys = read.keys;
        if (read.idsRising && std::is_sorted(keys.begin(), keys.end()))
            return {std::move(rows), {}};
        const auto [lo, hi] = std::minmax_element(keys.begin(), keys.end());
        const quint64 least = *lo;
        const int keyBits = bitWidth(*hi - least);
        const int atBits = bitWidth(n - 1);
        if (read.idsRising && keyBits + atBits <= 64) {
            // The key above the row's place, in the keys' own room: places
            // rise with the IDs, so a stable sort on the key leaves equal
            // dates in ID order.
            for (size_t i = 0; i < n; ++i)
                keys[i] = ((keys[i] - least) << atBits) | i;
            radixSort(keys, atBits, atBits + keyBits);
            const quint64 atMask = (quint64(1) << atBits) - 1;
            order.resize(n);
            for (size_t i = 0; i < n; ++i)
                order[i] = quint32(keys[i] & atMask);
        } else {
            byKeyThenId([&keys](quint32 a, quint32 b) { return keys[a] < keys[b]; });
        }
    } else {
        // Some date is stored in another shape: compare every one as text.
        std::vector<QString> keys(n);
        for (size_t i = 0; i < n; ++i) {
            const qint64 k = qint64(read.keys[i]);
            keys[i] = QString::asprintf("%04lld-%02lld-%02lld %02lld:%02lld:%02lld", k / 10000000000LL,
                                        k / 100000000 % 100, k / 1000000 % 100, k / 10000 % 100, k / 100 % 100,
                                        k % 100);
        }
        for (const auto& [i, text] : read.oddKeys)
            keys[i] = text;
        byKeyThenId([&keys](quint32 a, quint32 b) { return QString::compare(keys[a], keys[b], Qt::CaseSensitive) < 0; });
    }
    return {std::move(rows), std::move(order)};
}

// The transfers' captions, for the rows (by place as read) that want one.
void nameTransfers(store::Database& db, ReadRows& read, TextTable& texts, const NameMap& conti)
{
    if (read.captions.empty())
        return;
    std::sort(read.legs.begin(), read.legs.end());
    std::optional<store::StatementReader> other;
    QHash<QPair<qint64, qint8>, qint32> captions;   // (account, direction) -> caption
    for (const CaptionWanted& w : read.captions) {
        JournalRow& row = read.rows[w.row];
        const qint8 wanted = qint8(1 - row.tipoMovimento);
        std::optional<qint64> account;
        if (read.everyMovement && w.link.typeId() == QMetaType::LongLong) {
            const qint64 link = w.link.toLongLong();
            const auto it = std::lower_bound(read.legs.begin(), read.legs.end(),
                                             Leg{link, wanted, std::numeric_limits<qint64>::min(), 0});
            if (it != read.legs.end() && it->link == link && it->tipo == wanted)
                account = it->conto;
        } else {
            if (!other)
                other.emplace(db, QStringLiteral(
                    "SELECT k.ID FROM contalibro g INNER JOIN tab_conti k ON k.ID = g.ID_conto"
                    " WHERE g.ID_giro_conto = ? AND g.tipo_movimento = ? ORDER BY g.ID LIMIT 1"));
            other->reset({w.link, int(wanted)});
            if (other->next())
                account = other->integer(0);
        }
        if (!account)
            continue;   // no other leg: no caption, the empty description stays
        auto it = captions.find(qMakePair(*account, row.tipoMovimento));
        if (it == captions.end()) {
            // The name whole: the list's column cuts it shorter than the caption.
            QString name = texts.text(conti.value(*account));
            if (name.size() >= kContoWidth)
                name = db.scalar(QStringLiteral("SELECT COALESCE(nome, '') FROM tab_conti WHERE ID = ?"), {*account})
                           .toString();
            it = captions.insert(qMakePair(*account, row.tipoMovimento),
                                 texts.add((row.tipoMovimento == 1 ? QStringLiteral("[Deposito sul conto: ")
                                                                   : QStringLiteral("[Prelievo dal conto: "))
                                               + name + QLatin1Char(']'),
                                           kOperazioneWidth));
        }
        row.operazione = *it;
    }
}

// An amount column's figures, added up as its values go by.
class FigureFold {
public:
    explicit FigureFold(AmountFigures& f) : f_(f) {}
    void add(store::Money m)
    {
        if (first_ || m < f_.min)
            f_.min = m;
        if (first_ || f_.max < m)
            f_.max = m;
        first_ = false;
        // Past Money's range the sum is unknown; the list is still shown.
        if (!overflow_)
            overflow_ = __builtin_add_overflow(sum_, m.units(), &sum_);
    }
    ~FigureFold() { f_.sum = overflow_ ? std::nullopt : std::optional(store::Money::fromUnits(sum_)); }

private:
    AmountFigures& f_;
    std::int64_t sum_ = 0;
    bool first_ = true;
    bool overflow_ = false;
};

// Each row's balance after it, starting from the carried-forward balance, and
// the amount columns' figures; returns the closing balance.
store::Money runningBalance(JournalResult& r, store::Money carried)
{
    FigureFold in(r.entrate), out(r.uscite), balance(r.saldo);
    store::Money s = carried;
    // Rows are visited in date order but lie in the order they were read: ask
    // for rows a little ahead, or every step waits on a cache miss.
    constexpr size_t kAhead = 16;
    const size_t n = r.rows.size();
    for (size_t i = 0; i < n; ++i) {
        if (i + kAhead < n)
            __builtin_prefetch(&r.rows[i + kAhead], 1);
        JournalRow& row = r.rows[i];
        if (row.tipoMovimento == 0)
            s += row.importo;
        else
            s -= row.importo;
        row.saldo = s;
        in.add(row.entrate());
        out.add(row.uscite());
        balance.add(s);
    }
    return s;
}

qint64 largestId(store::Database& db)
{
    return db.scalar(QStringLiteral("SELECT MAX(ID) FROM contalibro")).toLongLong();
}

// Past one row in this many of the table, fetching the account's rows one by
// one through its index costs more than reading every row in table order:
// the index holds them by date, so each is fetched from another page of the
// table. On a million movements a row fetched so costs some fifty times a row
// passed over in order (an account with 2.8% of the rows: 180 ms through the
// index, 145 ms in table order; with 0.5%: 22 ms against 90 ms).
constexpr qint64 kTableOrderShare = 50;

ReadPlan planFor(store::Database& db, const JournalFilter& filter, const store::PeriodBounds& bounds, qint64 maxId)
{
    if (!filter.conto)
        return ReadPlan::AccountIndex;
    // IDs only grow, so the largest one bounds the rows the table holds.
    const qint64 enough = std::max<qint64>(maxId, 0) / kTableOrderShare + 1;
    QString sql = QStringLiteral("SELECT COUNT(*) FROM (SELECT 1 FROM contalibro WHERE ID_conto = ?");
    QVariantList params{*filter.conto};
    if (!bounds.all()) {
        sql += QStringLiteral(" AND data_operazione BETWEEN ? AND ?");
        params << bounds.dbStart() << bounds.dbEnd();
    }
    sql += QStringLiteral(" LIMIT ?)");
    params << enough;
    return db.scalar(sql, params).toLongLong() >= enough ? ReadPlan::TableOrder : ReadPlan::AccountIndex;
}

} // namespace

ReadPlan chooseReadPlan(store::Database& db, const store::Clock& clock, const JournalFilter& filter)
{
    if (!filter.conto)
        return ReadPlan::AccountIndex;
    return planFor(db, filter, store::periodBounds(filter.period, clock, filter.dal, filter.al), largestId(db));
}

JournalResult CalcolaMov(store::Database& db, const store::Clock& clock, const JournalFilter& filter,
                         const JournalOptions& options)
{
    JournalResult r;
    r.analisiPeriodo = store::ArchiveSettings(db).analisiPeriodo();
    r.bounds = store::periodBounds(filter.period, clock, filter.dal, filter.al);
    const Clause f = filterClause(filter);
    const qint64 maxId = largestId(db);
    ReadPlan plan = options.plan;
    if (plan == ReadPlan::Auto)
        plan = planFor(db, filter, r.bounds, maxId);
    const bool tableOrder = plan == ReadPlan::TableOrder && filter.conto;

    r.opening = openingBalances(db, filter);
    r.carried = r.opening + carriedForward(db, r.bounds, filter, f);
    labels(r, r.carried.toCurrency(options.currencySymbol));
    TextTable texts(r.texts);
    const NameMap conti(db, texts, QStringLiteral("SELECT ID, nome FROM tab_conti"), kContoWidth);
    ReadRows read = readRows(db, r, texts, tableOrder ? filterClause(filter, false) : f, conti, maxId, tableOrder);
    nameTransfers(db, read, texts, conti);
    store::BigVector<Leg>().swap(read.legs);
    r.rows = orderRows(read);
    r.closing = runningBalance(r, r.carried);
    return r;
}

QString JournalResult::text(qint32 n, int width) const
{
    if (n >= 0)
        return texts[size_t(n)];
    size_t at = size_t(-(qint64(n) + 1));
    size_t length = 0;
    for (int shift = 0;; shift += 7) {
        const unsigned char c = static_cast<unsigned char>(bytes[at++]);
        length |= size_t(c & 0x7f) << shift;
        if (c < 0x80)
            break;
    }
    return store::cutText(QString::fromUtf8(bytes.data() + at, qsizetype(length)), width);
}

QString JournalResult::operazione(const JournalRow& r) const
{
    return text(r.operazione, kOperazioneWidth);
}

QString JournalResult::riferimento(const JournalRow& r) const
{
    return text(r.riferimento, kRiferimentoWidth);
}

QString JournalResult::riferimentoDataDoc(const JournalRow& r) const
{
    const QString ref = riferimento(r);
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

} // namespace clb::journal
