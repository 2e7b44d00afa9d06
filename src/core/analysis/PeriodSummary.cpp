#include "core/analysis/PeriodSummary.h"
#include <QHash>
#include <cmath>
#include <cstring>
#include <unordered_map>
#include <algorithm>
#include <map>
#include "core/store/Clock.h"
#include "core/store/Collation.h"
#include "core/store/Database.h"
#include "core/store/Dates.h"
#include "core/store/Periods.h"
#include "core/store/Reorder.h"
#include "core/store/SqlFilter.h"
#include "core/store/StatementReader.h"
#include "core/store/Upgrade.h"

namespace clb::analysis {

using store::Money;
using store::StatementReader;

namespace {

// Text widths of the result tables.
constexpr int kNomeWidth = 250;
constexpr int kDenominazioneWidth = 255;
constexpr int kOperazioneWidth = 1000;
constexpr int kRiferimentoWidth = 255;
constexpr int kRiferimentoDataDocWidth = 300;
constexpr int kCodiceWidth = 50;
constexpr int kDenominazioneAnagWidth = 500;



// Sums of one account, category, contact or day.
struct Figures {
    qint64 n = 0;
    Money entrate, uscite;
};

struct Bounds {
    QDate start, end;
    QByteArray a, b, p;   // period start and end, end of the day before the start
    qint64 startDay = 0, endDay = 0;
};

Bounds boundsOf(const SummaryInputs& in)
{
    const store::PeriodBounds pb = store::summaryPeriodBounds(in.year, in.period);
    Bounds b;
    b.start = pb.start;
    b.end = pb.end;
    b.a = pb.dbStart().toUtf8();
    b.b = pb.dbEnd().toUtf8();
    b.p = pb.dbBeforeStart().toUtf8();
    b.startDay = pb.start.toJulianDay();
    b.endDay = pb.end.toJulianDay();
    return b;
}

// The day number QDate gives a valid date (its Julian day), or false; the
// same calendar without building a QDate, which costs more than the rest of
// reading a row's date.
bool julianDay(int y, int m, int d, qint64* out)
{
    static constexpr int kDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    if (y < 1 || m < 1 || m > 12 || d < 1)
        return false;
    const bool leap = y % 4 == 0 && (y % 100 != 0 || y % 400 == 0);
    if (d > kDays[m - 1] + (m == 2 && leap ? 1 : 0))
        return false;
    const int yy = y - (m <= 2 ? 1 : 0);
    const int era = yy / 400;
    const int yoe = yy - era * 400;
    const int doy = (153 * (m > 2 ? m - 3 : m + 9) + 2) / 5 + d - 1;
    const int doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    *out = qint64(era) * 146097 + doe - 719468 + 2440588;   // days from 1970-01-01, then its day number
    return true;
}

// n digits at p as a number, or -1.
inline int digits(const unsigned char* p, int n)
{
    int v = 0;
    for (int i = 0; i < n; ++i) {
        const unsigned d = unsigned(p[i]) - '0';
        if (d > 9)
            return -1;
        v = v * 10 + int(d);
    }
    return v;
}

// "YYYY-MM-DD" at the start of p (at least ten bytes).
inline bool ymd(const unsigned char* p, int* y, int* m, int* d)
{
    if (p[4] != '-' || p[7] != '-')
        return false;
    *y = digits(p, 4);
    *m = digits(p + 5, 2);
    *d = digits(p + 8, 2);
    return *y >= 0 && *m >= 0 && *d >= 0;
}

// A stored value compared with a bound as the engine compares texts.
struct Text {
    const unsigned char* p = nullptr;
    int n = 0;
    bool null() const { return p == nullptr; }
    int compare(const QByteArray& bound) const
    {
        const int k = std::min(n, int(bound.size()));
        const int c = std::memcmp(p, bound.constData(), size_t(k));
        return c != 0 ? c : n - int(bound.size());
    }
    // The calendar day of "YYYY-MM-DD..." as a day number; false for another shape.
    bool day(qint64* out) const
    {
        int y = 0, m = 0, d = 0;
        if (!p || n < 10 || (n > 10 && p[10] != ' ' && p[10] != 'T') || !ymd(p, &y, &m, &d))
            return false;
        return julianDay(y, m, d, out);
    }
    // "YYYY-MM-DD HH:MM:SS" exactly: true with the number YYYYMMDDhhmmss (which
    // orders as the text does) and the day number of its date, -1 for a date
    // that does not exist; false for another shape.
    bool when(qint64* key, qint64* dayNumber) const
    {
        if (!store::numericDateKey(p, n, key))
            return false;
        const qint64 ymd = *key / 1000000;
        if (!julianDay(int(ymd / 10000), int(ymd / 100 % 100), int(ymd % 100), dayNumber))
            *dayNumber = -1;
        return true;
    }
};

// A stored date's day as StatementReader::date reads it: NULL costs one call,
// the archive's own form no QDate arithmetic, any other form the general reading.
QDate dateAt(const StatementReader& r, int c)
{
    int n = 0;
    const unsigned char* p = r.utf8(c, &n);
    if (!p)
        return {};
    int y = 0, m = 0, d = 0;
    qint64 jd = 0;
    if (n >= 10 && ymd(p, &y, &m, &d) && julianDay(y, m, d, &jd))
        return QDate::fromJulianDay(jd);
    return r.date(c);
}

// Appends dd/mm/yyyy, without the cost of a general date format.
void appendItalian(QString& s, const QDate& d)
{
    char16_t out[10];
    auto two = [&](int at, int v) {
        out[at] = char16_t(u'0' + v / 10);
        out[at + 1] = char16_t(u'0' + v % 10);
    };
    two(0, d.day());
    out[2] = u'/';
    two(3, d.month());
    out[5] = u'/';
    const int y = d.year();
    two(6, y / 100 % 100);
    two(8, y % 100);
    s.append(QStringView(out, 10));
}

Text textOf(const StatementReader& r, int c)
{
    Text t;
    t.p = r.utf8(c, &t.n);
    if (!t.p && !r.isNull(c))
        t.p = reinterpret_cast<const unsigned char*>("");
    return t;
}

// An amount rounded to two decimals, or nothing when it has no value.
struct Amount {
    bool null = true;
    double value = 0;
    double less = 0;   // taken off the value (its VAT) as money, not as doubles
    // The same as the engine's round2: two decimals in one step.
    Money rounded() const { return less == 0 ? Money::fromDoubleRounded2(value) : Money::shareRounded2(value, less); }
};

// Categories read on two levels: every main category by description, each
// followed by its subcategories by description.
struct Categoria {
    qint64 id = 0;
    QString descrizione;
    QString principale;   // the main category's description
    bool sub = false;
};

std::vector<Categoria> categoryTree(store::Database& db)
{
    StatementReader r(db, QStringLiteral(
        "SELECT c.ID, c.descrizione, p.ID, p.descrizione FROM tab_cat_movimenti c"
        " LEFT JOIN tab_cat_movimenti p ON p.ID = c.id_principale AND p.id_principale = 0"
        " WHERE c.id_principale = 0 OR p.ID IS NOT NULL"
        " ORDER BY CASE WHEN p.ID IS NULL THEN c.descrizione ELSE p.descrizione END COLLATE ITALIAN,"
        " COALESCE(p.ID, c.ID), p.ID IS NOT NULL, c.descrizione COLLATE ITALIAN, c.ID"));
    std::vector<Categoria> out;
    while (r.next()) {
        Categoria c;
        c.id = r.integer(0);
        c.sub = !r.isNull(2);
        c.descrizione = r.text(1);
        c.principale = c.sub ? r.text(3) : c.descrizione;
        out.push_back(std::move(c));
    }
    return out;
}

std::vector<RigaCategoria> categoryRows(const std::vector<Categoria>& tree, const QHash<qint64, Figures>& figures)
{
    std::vector<RigaCategoria> out;
    out.reserve(tree.size());
    for (const Categoria& c : tree) {
        RigaCategoria row;
        row.ID_categoria = c.id;
        row.nome_categoria = store::cutText(c.sub ? c.principale + QStringLiteral(" -> ") + c.descrizione : c.descrizione, kNomeWidth);
        row.categoria_principale = store::cutText(c.principale, kNomeWidth);
        const Figures f = figures.value(c.id);
        row.numero_movimenti = f.n;
        row.entrate = f.entrate;
        row.uscite = f.uscite;
        row.saldo = f.entrate - f.uscite;
        out.push_back(std::move(row));
    }
    return out;
}

// A contact as the contact summary lists it.
struct Contact {
    qint64 id = 0;
    QString codice, denominazione;
};

template <class FiguresOf>
std::vector<RigaAnagrafica> contactRows(const std::vector<Contact>& contacts, const FiguresOf& figuresOf)
{
    std::vector<RigaAnagrafica> out;
    out.reserve(contacts.size());
    for (const Contact& c : contacts) {
        RigaAnagrafica row;
        row.ID_anagrafica = c.id;
        row.anagrafica = store::cutText(c.denominazione + QStringLiteral(" (") + c.codice + QLatin1Char(')'), kNomeWidth);
        row.codice = store::cutText(c.codice, kCodiceWidth);
        row.denominazione = store::cutText(c.denominazione, kDenominazioneAnagWidth);
        const Figures f = figuresOf(c.id);
        row.n_movimenti = f.n;
        row.entrate = f.entrate;
        row.uscite = f.uscite;
        row.saldo = f.entrate - f.uscite;
        out.push_back(std::move(row));
    }
    return out;
}

std::vector<RigaGiorno> dayRows(const Bounds& bd, const std::vector<Money>& giorni)
{
    std::vector<RigaGiorno> out;
    out.reserve(giorni.size());
    QDate d = bd.start;
    for (const Money& m : giorni) {
        out.push_back({d, m});
        d = d.addDays(1);
    }
    return out;
}

// The IDs of a small table (accounts, categories, contacts) mapped to their
// place in a list. IDs are usually dense from 1, so they index a plain array;
// a table with scattered IDs keeps a hash instead.
class IdIndex {
public:
    // False when the ID is already there.
    bool add(qint64 id, int place)
    {
        if (!hash_.emplace(id, place).second)
            return false;
        dense_.clear();
        return true;
    }
    // Called once all IDs are in.
    void freeze()
    {
        qint64 top = 0;
        for (const auto& [id, place] : hash_) {
            if (id < 0)
                return;
            top = std::max(top, id);
        }
        if (top > 4 * qint64(hash_.size()) + 4096)
            return;
        dense_.assign(size_t(top) + 1, -1);
        for (const auto& [id, place] : hash_)
            dense_[size_t(id)] = place;
    }
    // The place of an ID, or -1.
    int find(qint64 id) const
    {
        if (!dense_.empty())
            return id >= 0 && id < qint64(dense_.size()) ? dense_[size_t(id)] : -1;
        const auto it = hash_.find(id);
        return it == hash_.end() ? -1 : it->second;
    }
    const std::unordered_map<qint64, int>& all() const { return hash_; }

private:
    std::unordered_map<qint64, int> hash_;
    std::vector<int> dense_;
};

struct Account {
    qint64 id;
    QString nome;
    Money opening, ripEntrate, ripUscite, entrate, uscite;
};

// The balances before the period from the running totals (whole cents by
// account, month and type): the months up to the one before the period, less
// what that month holds after the bound (a date stored past "…23:59:59",
// normally nothing). Every date, whatever its type, falls on the same side of
// the bound as its month does of the bound's month. The totals add cents(),
// which is Money's rounding below 1e11: with a larger amount anywhere, without
// the totals, or with a sum out of Money's range, false and nothing is set.
bool balancesFromTotals(store::Database& db, const Bounds& bd, const IdIndex& accountIndex,
                        std::vector<Account>& accounts)
{
    if (bd.p.size() < 10 || !store::hasRunningTotals(db) || store::mayHoldLargeAmounts(db))
        return false;
    const QString before = QString::fromUtf8(bd.p);
    const QString month = before.left(7);
    QString nextMonth = month;
    nextMonth[6] = QChar(nextMonth.at(6).unicode() + 1);
    std::vector<std::pair<Money, Money>> sums(accounts.size());
    auto add = [&](StatementReader& r, int sign) {
        while (r.next()) {
            const int acc = accountIndex.find(r.integer(0));
            if (acc < 0)
                continue;
            const Money m = Money::fromCents(r.integer(2));
            auto& [e, u] = sums[size_t(acc)];
            (r.integer(1) == 0 ? e : u) += sign > 0 ? m : -m;
        }
    };
    try {
        StatementReader totals(db, QStringLiteral(
            "SELECT ID_conto, tipo_movimento, centesimi FROM %1 WHERE mese <= ? AND typeof(ID_conto) = 'integer'")
                                       .arg(QLatin1String(store::kRunningTotalsTable)), {month});
        add(totals, 1);
        StatementReader after(db, QStringLiteral(
            "SELECT ID_conto, tipo_movimento, cents(importo) FROM contalibro"
            " WHERE data_operazione > ? AND data_operazione < ? AND tipo_movimento IN (0, 1)"
            " AND typeof(ID_conto) = 'integer'"), {before, nextMonth});
        add(after, -1);
    } catch (const store::AmountTooLarge&) {
        return false;
    }
    for (size_t i = 0; i < accounts.size(); ++i) {
        accounts[i].ripEntrate = sums[i].first;
        accounts[i].ripUscite = sums[i].second;
    }
    return true;
}

enum Want { WantConti = 1, WantCategorie = 2, WantMovimenti = 4, WantAnagrafiche = 8, WantGiorni = 16, WantAll = 31 };

// A column's text as UTF-8 straight into a QString (one copy instead of the
// engine's UTF-16 conversion and a second copy); NULL gives a null QString.
QString textAt(const StatementReader& r, int c)
{
    int n = 0;
    const unsigned char* p = r.utf8(c, &n);
    return p ? QString::fromUtf8(reinterpret_cast<const char*>(p), n) : QString();
}

// The columns a computation reads, numbered in the order they are asked for.
struct Columns {
    QStringList names;
    int add(const char* name)
    {
        names << QLatin1String(name);
        return int(names.size()) - 1;
    }
    int addIf(bool wanted, const char* name) { return wanted ? add(name) : -1; }
};

// A category with its text for the detailed analysis (a main category's
// description, or main and sub joined by " -> ", empty as soon as a part is
// missing) and its figures.
struct CategoryFigures {
    QString text;
    Figures f;
};

// A contact with its counterparty text (name and code, empty as soon as one
// is missing) and its figures.
struct ContactFigures {
    QString text;
    Figures f;
};

// The accounts, categories and contacts the movements are gathered on.
struct MasterData {
    std::vector<Account> accounts;             // by name, then ID
    IdIndex accountIndex;
    std::vector<CategoryFigures> cats;
    IdIndex catIndex;
    std::vector<ContactFigures> contacts;
    IdIndex contactIndex;
    std::vector<Contact> contactOrder;         // the contact summary's order, when it is wanted
};

// Accounts by name, with their opening balances.
void readAccounts(store::Database& db, MasterData& md)
{
    StatementReader r(db, QStringLiteral(
        "SELECT ID, nome, round2(saldo_iniziale) FROM tab_conti ORDER BY nome COLLATE ITALIAN, ID"));
    while (r.next()) {
        md.accountIndex.add(r.integer(0), int(md.accounts.size()));
        md.accounts.push_back({r.integer(0), store::cutText(textAt(r, 1), kNomeWidth),
                               r.isNull(2) ? Money() : Money::fromDouble(r.real(2)), {}, {}, {}, {}});
    }
    md.accountIndex.freeze();
}

void readCategories(store::Database& db, MasterData& md)
{
    StatementReader r(db, QStringLiteral(
        "SELECT c.ID, CASE WHEN c.id_principale = 0 THEN c.descrizione ELSE"
        " (SELECT p.descrizione FROM tab_cat_movimenti p WHERE p.ID = c.id_principale) || ' -> ' || c.descrizione END"
        " FROM tab_cat_movimenti c"));
    while (r.next())
        if (md.catIndex.add(r.integer(0), int(md.cats.size())))
            md.cats.push_back({r.isNull(1) ? QString() : store::cutText(textAt(r, 1), kNomeWidth), {}});
    md.catIndex.freeze();
}

// Contacts with their counterparty texts; for the contact summary (listed),
// read once in its order (code and name in Italian order, then ID).
void readContacts(store::Database& db, bool listed, MasterData& md)
{
    StatementReader r(db, listed ? QStringLiteral(
                              "SELECT ID, denominazione || ' (' || codice || ')', codice, denominazione FROM anagrafiche"
                              " ORDER BY codice COLLATE ITALIAN, denominazione COLLATE ITALIAN, ID")
                                 : QStringLiteral("SELECT ID, denominazione || ' (' || codice || ')' FROM anagrafiche"));
    while (r.next()) {
        const qint64 id = r.integer(0);
        if (md.contactIndex.add(id, int(md.contacts.size())))
            md.contacts.push_back({store::cutText(textAt(r, 1), kDenominazioneWidth), {}});
        if (listed)
            md.contactOrder.push_back({id, textAt(r, 2), textAt(r, 3)});
    }
    md.contactIndex.freeze();
}

// The balances before the period: from the running totals when they are
// exact, otherwise summed per account by the engine on the covering index
// of account, date, type and amount, each amount rounded to two decimals
// and added exactly.
void openingBalances(store::Database& db, const Bounds& bd, MasterData& md)
{
    if (balancesFromTotals(db, bd, md.accountIndex, md.accounts))
        return;
    StatementReader r(db, QStringLiteral(
        "SELECT c.ID, cents_sum(m.importo) FILTER (WHERE m.tipo_movimento = 0),"
        " cents_sum(m.importo) FILTER (WHERE m.tipo_movimento = 1)"
        " FROM tab_conti c JOIN contalibro m ON m.ID_conto = c.ID"
        " WHERE m.data_operazione <= ? GROUP BY c.ID"), {QString::fromUtf8(bd.p)});
    while (r.next()) {
        const int acc = md.accountIndex.find(r.integer(0));
        if (acc < 0)
            continue;
        Account& a = md.accounts[size_t(acc)];
        a.ripEntrate = Money::fromCents(r.integer(1));
        a.ripUscite = Money::fromCents(r.integer(2));
    }
}

// A transfer leg without description, to be captioned with the other leg's account.
struct Pending {
    size_t row;
    double link;
    int tipo;
};

// The detailed analysis as the scan leaves it: rows in reading order, with
// what orders them.
struct DetailedRows {
    std::vector<RigaMovimento> rows;
    std::vector<int> rowCategory;    // the place of each row's category, -1 for none
    std::vector<qint64> when;        // date and time as YYYYMMDDhhmmss, for the order inside a category
    std::vector<QByteArray> oddWhen; // the same as stored, when some date has another shape
    bool odd = false;
    std::vector<Pending> pending;
    std::unordered_map<qint64, std::pair<int, qint64>> seenLegs;   // transfer legs read: ID -> account place, type
};

// One movement as the scan reads it.
struct Movimento {
    int acc = -1;                    // the account's place
    qint64 tipo = -1;                // -1 without a type
    bool entrata = false, uscita = false;
    qint64 id = 0;
    bool linked = false;             // a transfer link is stored
    Text data;
    bool inPeriod = false;
    qint64 key = 0, dayNumber = -1;  // date and time as a number, and its day
    bool numeric = false;            // the date has the archive's own shape
    bool selected = false;           // in the category analyses' period
    qint64 shared = 0;               // days of its competence period in the period
    Text ci, cf;                     // competence start and end, on the competence basis
    int catAt = -1;                  // the category's place, -1 for none
    qint64 contact = 0;
    bool contactNull = true;
    Amount gross, amount;            // the amount, and the amount on the chosen basis
    Money rounded;                   // the chosen amount, two decimals, of a movement in the period
    bool counted() const { return entrata || uscita; }
};

// The movement scan: the period's movements (and, on the competence basis,
// those whose competence period may reach into it) read once, gathering the
// figures of every account, category, contact and day in that one pass.
class MovementScan {
public:
    MovementScan(const SummaryInputs& in, const Bounds& bd, int want, MasterData& md)
        : giorni(size_t(bd.endDay - bd.startDay + 1)), in_(in), bd_(bd), want_(want), md_(md),
          esclusa_(in.amount == AmountBasis::IvaEsclusa),
          // The competence basis changes only what the two category analyses select.
          competenza_(in.date == DateBasis::DataCompetenza && (want & (WantCategorie | WantMovimenti))),
          detailed_(want & WantMovimenti),
          byCategory_(want & (WantCategorie | WantAnagrafiche | WantMovimenti))
    {
        // Only the columns this computation uses are read.
        const bool competenceDates = competenza_ || (detailed_ && in.analisiPeriodo);
        cConto_ = cols_.add("ID_conto");
        cTipo_ = cols_.add("tipo_movimento");
        cData_ = cols_.add("data_operazione");
        cImporto_ = cols_.add("importo");
        cIva_ = cols_.addIf(esclusa_, "iva");
        cCategoria_ = cols_.addIf(byCategory_, "ID_categoria");
        cControparte_ = cols_.addIf(want & (WantAnagrafiche | WantMovimenti), "ID_controparte");
        cInizio_ = cols_.addIf(competenceDates, "data_competenza_inizio");
        cFine_ = cols_.addIf(competenceDates, "data_competenza_fine");
        cId_ = cols_.addIf(detailed_, "ID");
        cGiro_ = cols_.addIf(detailed_, "giro_conto");
        cLink_ = cols_.addIf(detailed_, "ID_giro_conto");
        cOperazione_ = cols_.addIf(detailed_, "operazione");
        cRiferimento_ = cols_.addIf(detailed_, "riferimento");
        cDocumento_ = cols_.addIf(detailed_, "data_documento");
    }

    void run(store::Database& db)
    {
        QVariantList params;
        const QString sql = statement(&params);
        StatementReader r(db, sql, params);
        Movimento m;
        while (r.next()) {
            m = Movimento();
            if (read(r, m))
                gather(r, m);
        }
    }

    std::vector<Money> giorni;   // the net of each day of the period
    DetailedRows detail;

private:
    // The period's movements by date; on the competence basis also those whose
    // competence period may share a day with it, a wider choice than the
    // exact rule of read() (a competence date stored as a number or as bytes
    // is always taken to the exact rule). A year is a large part of the table:
    // reading it straight through beats visiting the date index row by row.
    // There the columns are compared without their numeric affinity ("+"),
    // which gives the same answers for these bounds (text that is no number)
    // without the engine trying each bound as a number on every row.
    QString statement(QVariantList* params) const
    {
        const bool scan = competenza_ || in_.period == 0;
        const QString plus = scan ? QStringLiteral("+") : QString();
        QString sql = QStringLiteral("SELECT ") + cols_.names.join(QStringLiteral(", ")) + QStringLiteral(" FROM contalibro");
        *params = {QString::fromUtf8(bd_.a), QString::fromUtf8(bd_.b)};
        if (scan)
            sql += QStringLiteral(" NOT INDEXED");
        sql += QStringLiteral(" WHERE ") + plus + QStringLiteral("data_operazione BETWEEN ? AND ?");
        if (competenza_) {
            sql += QStringLiteral(
                " OR ((+data_competenza_inizio < ? OR +data_competenza_inizio >= X'')"
                " AND (data_competenza_fine IS NULL OR +data_competenza_fine >= ? OR +data_competenza_fine < ''))");
            *params << bd_.end.addDays(1).toString(Qt::ISODate) << bd_.start.toString(Qt::ISODate);
        }
        return sql;
    }

    // The movement's account, type, date and selection; false when it counts nowhere.
    bool read(const StatementReader& r, Movimento& m)
    {
        // A zero read back may stand for an empty value; only then is it asked.
        const qint64 accountId = r.integer(cConto_);
        if (accountId == 0 && r.isNull(cConto_))
            return false;
        m.acc = md_.accountIndex.find(accountId);
        if (m.acc < 0)
            return false;   // its account is gone
        m.tipo = r.integer(cTipo_);
        if (m.tipo == 0 && r.isNull(cTipo_))
            m.tipo = -1;
        m.entrata = m.tipo == 0;
        m.uscita = m.tipo == 1;
        if (detailed_) {
            m.id = r.integer(cId_);
            m.linked = !r.isNull(cLink_);
            if (m.linked)
                detail.seenLegs.emplace(m.id, std::make_pair(m.acc, m.tipo));
        }
        m.data = textOf(r, cData_);
        m.inPeriod = !m.data.null() && m.data.compare(bd_.b) <= 0 && m.data.compare(bd_.a) >= 0;
        // The date and time as a number serves the order, the day and the date.
        m.numeric = m.data.when(&m.key, &m.dayNumber);
        m.selected = competenza_ ? competenceShared(r, m) : m.inPeriod;
        return m.inPeriod || m.selected;
    }

    // On the competence basis: the days its competence period shares with
    // the period, worked out from the two stored texts alone; true when there
    // are some.
    bool competenceShared(const StatementReader& r, Movimento& m) const
    {
        m.ci = textOf(r, cInizio_);
        qint64 from = 0, to = 0;
        bool ok = !m.ci.null();
        if (ok)
            ok = m.ci.compare(bd_.a) < 0 ? (from = bd_.startDay, true) : m.ci.day(&from);
        if (ok) {
            m.cf = textOf(r, cFine_);
            if (!m.cf.null() && m.cf.compare(bd_.b) < 0)
                ok = m.cf.day(&to);
            else
                to = bd_.endDay;   // a missing end counts as the period end
        }
        m.shared = ok ? to + 1 - from : 0;
        return ok && m.shared > 0;
    }

    // The gross amount, and the amount on the chosen basis (less its VAT,
    // without value as soon as either is missing).
    void readAmounts(const StatementReader& r, Movimento& m) const
    {
        m.gross.value = r.real(cImporto_);
        m.gross.null = m.gross.value == 0 && r.isNull(cImporto_);
        m.amount = m.gross;
        if (esclusa_) {
            const double iva = r.real(cIva_);
            m.amount.null = m.gross.null || (iva == 0 && r.isNull(cIva_));
            m.amount.value = m.amount.null ? 0 : m.gross.value;
            m.amount.less = m.amount.null ? 0 : iva;
        }
    }

    void gather(const StatementReader& r, Movimento& m)
    {
        const qint64 cat = byCategory_ ? r.integer(cCategoria_) : 0;
        const bool catNull = byCategory_ && cat == 0 && r.isNull(cCategoria_);
        m.catAt = byCategory_ && !catNull ? md_.catIndex.find(cat) : -1;
        readAmounts(r, m);
        if (cControparte_ >= 0) {
            m.contact = r.integer(cControparte_);
            m.contactNull = m.contact == 0 && r.isNull(cControparte_);
        }
        if (m.inPeriod && m.counted())
            addToAccountAndDay(m);
        if (m.inPeriod && (want_ & WantAnagrafiche) && m.catAt >= 0 && !m.contactNull)
            addToContact(m);
        if (m.selected && m.catAt >= 0 && (want_ & WantCategorie))
            addToCategory(m);
        // The detailed analysis lists the whole amount of every selected receipt and payment.
        if (m.selected && detailed_ && m.counted())
            addDetailedRow(r, m);
    }

    void addToAccountAndDay(Movimento& m)
    {
        const Money grossRounded = m.gross.null ? Money() : m.gross.rounded();
        if (!m.amount.null)
            m.rounded = esclusa_ ? m.amount.rounded() : grossRounded;
        if ((want_ & WantConti) && !m.gross.null) {
            Account& a = md_.accounts[size_t(m.acc)];
            (m.entrata ? a.entrate : a.uscite) += grossRounded;
        }
        if ((want_ & WantGiorni) && !m.amount.null) {
            qint64 day = m.dayNumber;
            if ((m.numeric ? day >= 0 : m.data.day(&day)) && day >= bd_.startDay && day <= bd_.endDay)
                giorni[size_t(day - bd_.startDay)] += m.entrata ? m.rounded : -m.rounded;
        }
    }

    void addToContact(const Movimento& m)
    {
        const int at = md_.contactIndex.find(m.contact);
        if (at < 0)
            return;
        Figures& f = md_.contacts[size_t(at)].f;
        ++f.n;
        if (!m.amount.null && m.entrata)
            f.entrate += m.rounded;
        if (!m.amount.null && m.uscita)
            f.uscite += m.rounded;
    }

    // The category analyses: by movement date, or by the share of the
    // competence period that falls in the summary period.
    void addToCategory(const Movimento& m)
    {
        Figures& f = md_.cats[size_t(m.catAt)].f;
        ++f.n;
        if (!m.counted())
            return;
        Money share;
        if (competenza_) {
            if (!competenceShare(m, &share))
                return;
        } else if (!m.amount.null) {
            share = m.rounded;
        } else {
            return;
        }
        (m.entrata ? f.entrate : f.uscite) += share;
    }

    // The part of the amount that falls on the days shared with the period,
    // rounded to two decimals after an exact division, so that the share of
    // a period wholly inside is the amount itself; false when the amount or a
    // competence date has no value.
    static bool competenceShare(const Movimento& m, Money* share)
    {
        qint64 ciDay = 0, cfDay = 0;
        if (m.amount.null || m.cf.null() || !m.ci.day(&ciDay) || !m.cf.day(&cfDay) || cfDay < ciDay)
            return false;
        *share = Money::shareRounded2(m.amount.value, m.amount.less, m.shared, cfDay - ciDay + 1);
        return true;
    }

    void addDetailedRow(const StatementReader& r, const Movimento& m)
    {
        static const QString entrata = tipoMovimentoStr(0), uscita = tipoMovimentoStr(1);
        static const QString dataDoc = QStringLiteral("Data Doc.: ");
        RigaMovimento row;
        row.ID = m.id;
        row.tipo_movimento = int(m.tipo);
        row.tipo_movimento_str = m.entrata ? entrata : uscita;
        row.data_operazione = m.numeric && m.dayNumber >= 0 ? QDate::fromJulianDay(m.dayNumber) : r.date(cData_);
        row.conto = md_.accounts[size_t(m.acc)].nome;
        if (m.catAt >= 0)
            row.categoria = md_.cats[size_t(m.catAt)].text;
        if (!m.contactNull) {
            if (const int at = md_.contactIndex.find(m.contact); at >= 0)
                row.denominazione = md_.contacts[size_t(at)].text;
        }
        const Money whole = m.amount.null ? Money() : m.inPeriod ? m.rounded : m.amount.rounded();
        (m.entrata ? row.entrate : row.uscite) = whole;
        const QString descrizione = textAt(r, cOperazione_);
        if (descrizione.isEmpty() && m.linked && r.integer(cGiro_) != 0)
            detail.pending.push_back({detail.rows.size(), r.real(cLink_), int(m.tipo)});
        row.operazione = store::cutText(descrizione, kOperazioneWidth);
        const QString rif = textAt(r, cRiferimento_);
        row.riferimento = store::cutText(rif, kRiferimentoWidth);
        row.data_documento = dateAt(r, cDocumento_);
        if (row.data_documento.isValid()) {
            // "reference CR Data Doc.: dd/mm/yyyy" built in one piece.
            QString t;
            t.reserve(rif.size() + 1 + dataDoc.size() + 10);
            if (!rif.isEmpty())
                t.append(rif).append(QChar(13));
            t.append(dataDoc);
            appendItalian(t, row.data_documento);
            row.riferimento_data_doc = store::cutText(std::move(t), kRiferimentoDataDocWidth);
        } else {
            row.riferimento_data_doc = store::cutText(rif, kRiferimentoDataDocWidth);
        }
        if (in_.analisiPeriodo) {
            row.data_competenza_inizio = dateAt(r, cInizio_);
            row.data_competenza_fine = dateAt(r, cFine_);
        }
        if (m.numeric) {
            detail.oddWhen.emplace_back();
        } else {
            detail.odd = true;
            detail.oddWhen.emplace_back(reinterpret_cast<const char*>(m.data.p), m.data.null() ? 0 : m.data.n);
        }
        detail.when.push_back(m.key);
        detail.rowCategory.push_back(m.catAt);
        detail.rows.push_back(std::move(row));
    }

    const SummaryInputs& in_;
    const Bounds& bd_;
    const int want_;
    MasterData& md_;
    const bool esclusa_, competenza_, detailed_, byCategory_;
    Columns cols_;
    int cConto_ = -1, cTipo_ = -1, cData_ = -1, cImporto_ = -1, cIva_ = -1, cCategoria_ = -1, cControparte_ = -1,
        cInizio_ = -1, cFine_ = -1, cId_ = -1, cGiro_ = -1, cLink_ = -1, cOperazione_ = -1, cRiferimento_ = -1,
        cDocumento_ = -1;
};

std::vector<RigaConto> accountRows(const std::vector<Account>& accounts)
{
    std::vector<RigaConto> out;
    out.reserve(accounts.size());
    for (const Account& a : accounts) {
        RigaConto c;
        c.ID_conto = a.id;
        c.nome_conto = a.nome;
        c.saldo_precedente = a.ripEntrate - a.ripUscite + a.opening;
        c.entrate = a.entrate;
        c.uscite = a.uscite;
        c.saldo = c.entrate - c.uscite + c.saldo_precedente;
        out.push_back(std::move(c));
    }
    return out;
}

// A list of numbers as a JSON array, for json_each.
QString jsonList(const std::vector<double>& values)
{
    QByteArray list = "[";
    for (const double v : values) {
        if (!std::isfinite(v))
            continue;
        if (list.size() > 1)
            list += ',';
        // A whole number (every ID) is written as one: the same text,
        // without the general conversion.
        if (std::fabs(v) < 9007199254740992.0 && v == std::trunc(v))
            list += QByteArray::number(qint64(v));
        else
            list += QByteArray::number(v, 'g', 17);
    }
    return QString::fromLatin1(list + ']');
}

// A transfer without description is described by the other leg's account:
// the first leg (by ID, on an existing account) with the same link and the
// other type, wherever its date. The IDs of all legs of such transfers come
// from the link's index alone; the legs already read by the scan are known,
// the few others (outside the period, or on a gone account) are read by ID.
void captionTransfers(store::Database& db, const MasterData& md, DetailedRows& d)
{
    if (d.pending.empty())
        return;
    std::map<std::pair<double, qint64>, std::pair<qint64, int>> legs;
    auto addLeg = [&](double link, qint64 tipo, qint64 id, int acc) {
        const auto [it, added] = legs.try_emplace(std::make_pair(link, tipo), id, acc);
        if (!added && id < it->second.first)
            it->second = {id, acc};
    };
    std::vector<double> links, others;
    for (const Pending& p : d.pending)
        links.push_back(p.link);
    {
        StatementReader l(db, QStringLiteral(
            "SELECT ID_giro_conto, ID FROM contalibro WHERE ID_giro_conto IN (SELECT value FROM json_each(?))"),
            {jsonList(links)});
        while (l.next()) {
            const qint64 id = l.integer(1);
            const auto seen = d.seenLegs.find(id);
            if (seen != d.seenLegs.end())
                addLeg(l.real(0), seen->second.second, id, seen->second.first);
            else
                others.push_back(double(id));
        }
    }
    if (!others.empty()) {
        StatementReader l(db, QStringLiteral(
            "SELECT ID, ID_conto, tipo_movimento, ID_giro_conto FROM contalibro"
            " WHERE ID IN (SELECT value FROM json_each(?))"), {jsonList(others)});
        while (l.next()) {
            if (l.isNull(1))
                continue;
            const int acc = md.accountIndex.find(l.integer(1));
            if (acc >= 0)
                addLeg(l.real(3), l.isNull(2) ? -1 : l.integer(2), l.integer(0), acc);
        }
    }
    static const QString deposito = QStringLiteral("[Deposito sul conto: ");
    static const QString prelievo = QStringLiteral("[Prelievo dal conto: ");
    for (const Pending& p : d.pending) {
        const auto it = legs.find(std::make_pair(p.link, qint64(p.tipo == 1 ? 0 : 1)));
        if (it != legs.end())
            d.rows[p.row].operazione = store::cutText((p.tipo == 1 ? deposito : prelievo)
                                                          + md.accounts[size_t(it->second.second)].nome + QLatin1Char(']'),
                                                      kOperazioneWidth);
    }
}

// The categories in use ranked by their texts (empty first, in Italian
// order: case and accents ignored; equal texts share a rank), indexed by
// category place + 1 (0 for none); -1 for a category no row uses.
std::vector<int> rankCategories(const std::vector<int>& rowCategory, const std::vector<CategoryFigures>& cats, int* ranks)
{
    std::vector<int> rankOf(cats.size() + 1, -1);
    std::vector<int> used;
    for (const int c : rowCategory)
        if (rankOf[size_t(c + 1)] < 0) {
            rankOf[size_t(c + 1)] = 0;
            used.push_back(c);
        }
    static const QString none;
    auto text = [&](int c) -> const QString& { return c < 0 ? none : cats[size_t(c)].text; };
    std::sort(used.begin(), used.end(), [&](int x, int y) { return store::compareItalian(text(x), text(y)) < 0; });
    int k = 0;
    for (size_t i = 0; i < used.size(); ++i) {
        if (i > 0 && store::compareItalian(text(used[i - 1]), text(used[i])) != 0)
            ++k;
        rankOf[size_t(used[i] + 1)] = k;
    }
    *ranks = used.empty() ? 0 : k + 1;
    return rankOf;
}

// Every date in the archive's own shape: the rows counted out by rank, then
// each rank's few by date and time (as a number) and ID: short sorts instead
// of one long one.
std::vector<int> orderByNumericDate(const DetailedRows& d, const std::vector<int>& rankOf, int ranks)
{
    std::vector<size_t> from(size_t(ranks) + 1, 0);
    for (const int c : d.rowCategory)
        ++from[size_t(rankOf[size_t(c + 1)]) + 1];
    for (size_t i = 1; i < from.size(); ++i)
        from[i] += from[i - 1];
    struct WhenId {
        qint64 when;
        qint64 id;
        int row;
    };
    std::vector<WhenId> byRank(d.rows.size());
    std::vector<size_t> next(from.begin(), from.end() - 1);
    for (size_t i = 0; i < d.rows.size(); ++i)
        byRank[next[size_t(rankOf[size_t(d.rowCategory[i] + 1)])]++] = {d.when[i], d.rows[i].ID, int(i)};
    for (size_t k = 0; k + 1 < from.size(); ++k)
        std::sort(byRank.begin() + std::ptrdiff_t(from[k]), byRank.begin() + std::ptrdiff_t(from[k + 1]),
                  [](const WhenId& x, const WhenId& y) { return x.when != y.when ? x.when < y.when : x.id < y.id; });
    std::vector<int> order(d.rows.size());
    for (size_t i = 0; i < byRank.size(); ++i)
        order[i] = byRank[i].row;
    return order;
}

// Some date is stored in another shape: compare every one as stored text.
std::vector<int> orderByStoredDate(DetailedRows& d, const std::vector<int>& rankOf)
{
    for (size_t i = 0; i < d.rows.size(); ++i)
        if (d.oddWhen[i].isNull()) {
            const qint64 k = d.when[i];
            d.oddWhen[i] = QString::asprintf("%04lld-%02lld-%02lld %02lld:%02lld:%02lld", k / 10000000000LL,
                                             k / 100000000 % 100, k / 1000000 % 100, k / 10000 % 100,
                                             k / 100 % 100, k % 100).toLatin1();
        }
    struct Key {
        int rank;
        int row;
        qint64 id;
    };
    std::vector<Key> keys(d.rows.size());
    for (size_t i = 0; i < d.rows.size(); ++i)
        keys[i] = {rankOf[size_t(d.rowCategory[i] + 1)], int(i), d.rows[i].ID};
    std::sort(keys.begin(), keys.end(), [&](const Key& x, const Key& y) {
        if (x.rank != y.rank)
            return x.rank < y.rank;
        if (const int c = d.oddWhen[size_t(x.row)].compare(d.oddWhen[size_t(y.row)]); c != 0)
            return c < 0;
        return x.id < y.id;
    });
    std::vector<int> order(d.rows.size());
    for (size_t i = 0; i < keys.size(); ++i)
        order[i] = keys[i].row;
    return order;
}

// By category text, then date and ID. The few categories in use are ranked
// once by their texts; the rows are sorted on compact keys and then moved
// into place.
std::vector<RigaMovimento> orderDetailed(DetailedRows& d, const std::vector<CategoryFigures>& cats)
{
    int ranks = 0;
    const std::vector<int> rankOf = rankCategories(d.rowCategory, cats, &ranks);
    std::vector<int> order = d.odd ? orderByStoredDate(d, rankOf) : orderByNumericDate(d, rankOf, ranks);
    store::applyOrder(d.rows, order);
    return std::move(d.rows);
}

// Every table from a few grouped readings: master data, the balances before
// the period, then one scan of the movements (see MovementScan), so the work
// does not grow with the number of accounts, categories, contacts or days.
// The rules are those of the plain statements: a movement whose account is
// gone counts nowhere; the category figures and the contact summary count
// only movements whose category exists (the contact summary always by
// movement date); a sum skips an amount without value while its count still
// takes the movement; each amount is rounded to two decimals before it is
// added.
Riepilogo compute(store::Database& db, const SummaryInputs& in, int want)
{
    const Bounds bd = boundsOf(in);
    MasterData md;
    readAccounts(db, md);
    if (want & WantConti)
        openingBalances(db, bd, md);
    readCategories(db, md);
    if (want & (WantMovimenti | WantAnagrafiche))
        readContacts(db, want & WantAnagrafiche, md);

    MovementScan scan(in, bd, want, md);
    scan.run(db);

    Riepilogo out;
    if (want & WantConti)
        out.VTRiepilogoConti = accountRows(md.accounts);
    if (want & WantCategorie) {
        QHash<qint64, Figures> figures;
        for (const auto& [id, k] : md.catIndex.all())
            figures.insert(id, md.cats[size_t(k)].f);
        out.VTRiepilogoCategorie = categoryRows(categoryTree(db), figures);
    }
    if (want & WantAnagrafiche) {
        out.VTRiepilogoAnagrafiche = contactRows(md.contactOrder, [&](qint64 id) {
            const int at = md.contactIndex.find(id);
            return at >= 0 ? md.contacts[size_t(at)].f : Figures();
        });
    }
    if (want & WantGiorni)
        out.VTSaldoGiornaliero = dayRows(bd, scan.giorni);
    if (want & WantMovimenti) {
        captionTransfers(db, md, scan.detail);
        out.VTMovimenti = orderDetailed(scan.detail, md.cats);
    }
    return out;
}

} // namespace

QString tipoMovimentoStr(int tipo)
{
    return tipo == 0 ? QStringLiteral("Entrata") : QStringLiteral("Uscita");
}

SummaryInputs defaultInputs(const store::Clock& clock)
{
    SummaryInputs in;
    in.year = clock.today().year();
    in.period = store::summaryPeriodIndex(clock);
    return in;
}

std::vector<RigaConto> CalcolaConti(store::Database& db, const SummaryInputs& in)
{
    return compute(db, in, WantConti).VTRiepilogoConti;
}

std::vector<RigaCategoria> CalcolaCategorieSintetica(store::Database& db, const SummaryInputs& in)
{
    return compute(db, in, WantCategorie).VTRiepilogoCategorie;
}

std::vector<RigaMovimento> CalcolaCategorieDettagliata(store::Database& db, const SummaryInputs& in)
{
    return compute(db, in, WantMovimenti).VTMovimenti;
}

std::vector<RigaAnagrafica> CalcolaAnagrafiche(store::Database& db, const SummaryInputs& in)
{
    return compute(db, in, WantAnagrafiche).VTRiepilogoAnagrafiche;
}

std::vector<RigaGiorno> CalcolaSaldoGiornaliero(store::Database& db, const SummaryInputs& in)
{
    return compute(db, in, WantGiorni).VTSaldoGiornaliero;
}

Riepilogo Calcola(store::Database& db, const SummaryInputs& in)
{
    return compute(db, in, WantAll);
}

} // namespace clb::analysis
