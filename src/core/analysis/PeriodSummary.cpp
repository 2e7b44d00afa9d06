#include "core/analysis/PeriodSummary.h"
#include <QHash>
#include <cstring>
#include <unordered_map>
#include <algorithm>
#include <map>
#include <numeric>
#include "core/store/Clock.h"
#include "core/store/Collation.h"
#include "core/store/Database.h"
#include "core/store/Dates.h"
#include "core/store/Periods.h"
#include "core/store/Reorder.h"
#include "core/store/SqlFilter.h"
#include "core/store/StatementReader.h"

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
    // "YYYY-MM-DD HH:MM:SS" as the number YYYYMMDDhhmmss, which orders as the
    // text does; false for another shape.
    bool number(qint64* out) const { return store::numericDateKey(p, n, out); }
    // The calendar day of "YYYY-MM-DD..." as a day number; false for another shape.
    bool day(qint64* out) const
    {
        if (!p || n < 10 || p[4] != '-' || p[7] != '-' || (n > 10 && p[10] != ' ' && p[10] != 'T'))
            return false;
        int v[3] = {0, 0, 0};
        const int from[3] = {0, 5, 8}, len[3] = {4, 2, 2};
        for (int i = 0; i < 3; ++i)
            for (int k = 0; k < len[i]; ++k) {
                const unsigned char c = p[from[i] + k];
                if (c < '0' || c > '9')
                    return false;
                v[i] = v[i] * 10 + (c - '0');
            }
        const QDate d(v[0], v[1], v[2]);
        if (!d.isValid())
            return false;
        *out = d.toJulianDay();
        return true;
    }
};

// dd/mm/yyyy, without the cost of a general date format.
QString italian(const QDate& d)
{
    QChar out[10];
    auto two = [&](int at, int v) {
        out[at] = QChar(u'0' + v / 10);
        out[at + 1] = QChar(u'0' + v % 10);
    };
    two(0, d.day());
    out[2] = u'/';
    two(3, d.month());
    out[5] = u'/';
    const int y = d.year();
    two(6, y / 100 % 100);
    two(8, y % 100);
    return QString(out, 10);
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
    // The same as the engine's round2: two decimals in one step.
    Money rounded() const { return Money::fromDoubleRounded2(value); }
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

struct Contact {
    qint64 id = 0;
    QString codice, denominazione;
    bool codiceNull = true, denominazioneNull = true;
};

std::vector<Contact> contactList(store::Database& db)
{
    StatementReader r(db, QStringLiteral(
        "SELECT ID, codice, denominazione FROM anagrafiche ORDER BY codice, denominazione COLLATE ITALIAN, ID"));
    std::vector<Contact> out;
    while (r.next()) {
        Contact c;
        c.id = r.integer(0);
        c.codiceNull = r.isNull(1);
        c.denominazioneNull = r.isNull(2);
        c.codice = r.text(1);
        c.denominazione = r.text(2);
        out.push_back(std::move(c));
    }
    return out;
}

std::vector<RigaAnagrafica> contactRows(const std::vector<Contact>& contacts, const QHash<qint64, Figures>& figures)
{
    std::vector<RigaAnagrafica> out;
    out.reserve(contacts.size());
    for (const Contact& c : contacts) {
        RigaAnagrafica row;
        row.ID_anagrafica = c.id;
        row.anagrafica = store::cutText(c.denominazione + QStringLiteral(" (") + c.codice + QLatin1Char(')'), kNomeWidth);
        row.codice = store::cutText(c.codice, kCodiceWidth);
        row.denominazione = store::cutText(c.denominazione, kDenominazioneAnagWidth);
        const Figures f = figures.value(c.id);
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

QHash<qint64, QString> accountNames(store::Database& db)
{
    QHash<qint64, QString> out;
    StatementReader r(db, QStringLiteral("SELECT ID, nome FROM tab_conti"));
    while (r.next())
        out.insert(r.integer(0), store::cutText(r.text(1), kNomeWidth));
    return out;
}

enum Want { WantConti = 1, WantCategorie = 2, WantMovimenti = 4, WantAnagrafiche = 8, WantGiorni = 16, WantAll = 31 };

// Every table from one reading of the movements: the figures of all
// accounts, categories, contacts and days are gathered in a single pass, so
// the work does not grow with their number. The rules are those of the plain
// statements: a movement whose account is gone counts nowhere; the category
// figures and the contact summary count only movements whose category
// exists (the contact summary always by movement date); a sum skips an amount
// without value while its count still takes the movement; each amount is
// rounded to two decimals before it is added.
Riepilogo compute(store::Database& db, const SummaryInputs& in, int want)
{
    const Bounds bd = boundsOf(in);
    const bool competenza = in.date == DateBasis::DataCompetenza;
    const bool esclusa = in.amount == AmountBasis::IvaEsclusa;
    Riepilogo out;

    // Accounts by name, with their opening balances.
    struct Account {
        qint64 id;
        QString nome;
        Money opening, ripEntrate, ripUscite, entrate, uscite;
    };
    std::vector<Account> accounts;
    std::unordered_map<qint64, int> accountIndex;
    {
        StatementReader r(db, QStringLiteral(
            "SELECT ID, nome, round2(saldo_iniziale) FROM tab_conti ORDER BY nome COLLATE ITALIAN, ID"));
        while (r.next()) {
            accountIndex.emplace(r.integer(0), int(accounts.size()));
            accounts.push_back({r.integer(0), store::cutText(r.text(1), kNomeWidth),
                                r.isNull(2) ? Money() : Money::fromDouble(r.real(2)), {}, {}, {}, {}});
        }
    }
    // Every category, with its text for the detailed analysis: a main
    // category's description, or main and sub joined by " -> ", empty as soon
    // as a part is missing.
    std::unordered_map<qint64, QString> categoryText;
    {
        StatementReader r(db, QStringLiteral(
            "SELECT c.ID, CASE WHEN c.id_principale = 0 THEN c.descrizione ELSE"
            " (SELECT p.descrizione FROM tab_cat_movimenti p WHERE p.ID = c.id_principale) || ' -> ' || c.descrizione END"
            " FROM tab_cat_movimenti c"));
        while (r.next())
            categoryText.emplace(r.integer(0), r.isNull(1) ? QString() : store::cutText(r.text(1), kNomeWidth));
    }
    // Counterparty texts: name and code, empty as soon as one is missing.
    QHash<qint64, QString> controparti;
    if (want & WantMovimenti) {
        StatementReader r(db, QStringLiteral("SELECT ID, denominazione || ' (' || codice || ')' FROM anagrafiche"));
        while (r.next())
            if (!r.isNull(1))
                controparti.insert(r.integer(0), store::cutText(r.text(1), kDenominazioneWidth));
    }

    QHash<qint64, Figures> categorie, anagrafiche;
    std::vector<Money> giorni(size_t(bd.endDay - bd.startDay + 1));
    // Partner legs of transfers: (link, type) -> the first such leg and its account.
    std::map<std::pair<double, qint64>, std::pair<qint64, int>> legs;
    auto addLeg = [&](double link, qint64 tipo, qint64 id, int account) {
        const auto [it, added] = legs.try_emplace(std::make_pair(link, tipo), id, account);
        if (!added && id < it->second.first)
            it->second = {id, account};
    };
    struct Pending {
        size_t row;
        double link;
        int tipo;
        QString descrizione;
    };
    std::vector<Pending> pending;
    std::vector<RigaMovimento> rows;
    std::vector<qint64> when;        // date and time as YYYYMMDDhhmmss, for the order inside a category
    std::vector<QByteArray> oddWhen; // the same as stored, when some date has another shape
    bool odd = false;

    static const QString entrata = tipoMovimentoStr(0), uscita = tipoMovimentoStr(1);
    static const QString dataDoc = QStringLiteral("Data Doc.: ");

    StatementReader r(db, QStringLiteral(
        "SELECT ID, ID_conto, ID_categoria, ID_controparte, tipo_movimento, data_operazione, importo, iva,"
        " data_competenza_inizio, data_competenza_fine, giro_conto, ID_giro_conto, operazione, riferimento, data_documento"
        " FROM contalibro NOT INDEXED"));
    while (r.next()) {
        // A zero read back may stand for an empty value; only then is it asked.
        const qint64 accountId = r.integer(1);
        if (accountId == 0 && r.isNull(1))
            continue;
        const auto acc = accountIndex.find(accountId);
        if (acc == accountIndex.end())
            continue;   // its account is gone
        qint64 tipo = r.integer(4);
        if (tipo == 0 && r.isNull(4))
            tipo = -1;
        const bool entrataRow = tipo == 0, uscitaRow = tipo == 1;
        const Text data = textOf(r, 5);

        // Transfer legs are remembered for the transfer texts.
        if (want & WantMovimenti) {
            const double link = r.real(11);
            if (link != 0 || !r.isNull(11))
                addLeg(link, tipo, r.integer(0), acc->second);
        }

        const bool dated = !data.null();
        const bool upToEnd = dated && data.compare(bd.b) <= 0;
        const bool beforeStart = dated && data.compare(bd.p) <= 0;
        const bool inPeriod = upToEnd && data.compare(bd.a) >= 0;

        // On the competence basis: the days its competence period shares with
        // the period, worked out from the two stored texts alone.
        bool selected = inPeriod;
        qint64 shared = 0;
        Text ci, cf;
        if (competenza) {
            ci = textOf(r, 8);
            qint64 from = 0, to = 0;
            bool ok = !ci.null();
            if (ok)
                ok = ci.compare(bd.a) < 0 ? (from = bd.startDay, true) : ci.day(&from);
            if (ok) {
                cf = textOf(r, 9);
                if (!cf.null() && cf.compare(bd.b) < 0)
                    ok = cf.day(&to);
                else
                    to = bd.endDay;   // a missing end counts as the period end
            }
            shared = ok ? to + 1 - from : 0;
            selected = ok && shared > 0;
        }

        // Most movements lie outside the period and, on the competence basis,
        // share no day with it: they count only in their account's previous
        // balance, and the rest of their columns is not read.
        if (!inPeriod && !selected) {
            if (beforeStart && (want & WantConti) && (entrataRow || uscitaRow)) {
                const double importo = r.real(6);
                if (importo != 0) {
                    Account& a = accounts[size_t(acc->second)];
                    (entrataRow ? a.ripEntrate : a.ripUscite) += Money::fromDoubleRounded2(importo);
                }
            }
            continue;
        }

        const bool catNull = r.isNull(2);
        const qint64 cat = r.integer(2);
        const auto catIt = catNull ? categoryText.end() : categoryText.find(cat);
        const bool catExists = catIt != categoryText.end();

        Amount gross;
        if (!r.isNull(6)) {
            gross.null = false;
            gross.value = r.real(6);
        }
        Amount amount = gross;
        if (esclusa) {
            amount.null = gross.null || r.isNull(7);
            amount.value = amount.null ? 0 : gross.value - r.real(7);
        }

        if ((want & WantConti) && (entrataRow || uscitaRow) && !gross.null) {
            Account& a = accounts[size_t(acc->second)];
            if (beforeStart)
                (entrataRow ? a.ripEntrate : a.ripUscite) += gross.rounded();
            else if (inPeriod)
                (entrataRow ? a.entrate : a.uscite) += gross.rounded();
        }
        Money rounded;
        if (inPeriod && !amount.null && (entrataRow || uscitaRow))
            rounded = amount.rounded();
        if (inPeriod && (want & WantGiorni) && (entrataRow || uscitaRow) && !amount.null) {
            qint64 day = 0;
            if (data.day(&day) && day >= bd.startDay && day <= bd.endDay)
                giorni[size_t(day - bd.startDay)] += entrataRow ? rounded : -rounded;
        }
        if (inPeriod && (want & WantAnagrafiche) && catExists && !r.isNull(3)) {
            Figures& f = anagrafiche[r.integer(3)];
            ++f.n;
            if (!amount.null && entrataRow) f.entrate += rounded;
            if (!amount.null && uscitaRow) f.uscite += rounded;
        }

        // The category analyses: by movement date, or by the share of the
        // competence period that falls in the summary period.
        Amount share;
        if (competenza) {
            qint64 ciDay = 0, cfDay = 0;
            if (selected && !amount.null && !cf.null() && ci.day(&ciDay) && cf.day(&cfDay)) {
                const double days = double(cfDay - ciDay + 1);
                share.null = false;
                share.value = amount.value / days * double(shared);
            }
        } else {
            share = amount;
        }
        if (selected && catExists && (want & WantCategorie)) {
            Figures& f = categorie[cat];
            ++f.n;
            if (!share.null && entrataRow) f.entrate += share.rounded();
            if (!share.null && uscitaRow) f.uscite += share.rounded();
        }

        // The detailed analysis lists the whole amount of every selected receipt and payment.
        if (selected && (want & WantMovimenti) && (entrataRow || uscitaRow)) {
            RigaMovimento m;
            m.ID = r.integer(0);
            m.tipo_movimento = int(tipo);
            m.tipo_movimento_str = entrataRow ? entrata : uscita;
            m.data_operazione = r.date(5);
            m.conto = accounts[size_t(acc->second)].nome;
            if (catExists)
                m.categoria = catIt->second;
            if (!r.isNull(3))
                m.denominazione = controparti.value(r.integer(3));
            const Money whole = amount.null ? Money() : amount.rounded();
            (entrataRow ? m.entrate : m.uscite) = whole;
            const QString descrizione = r.text(12);
            if (r.integer(10) != 0 && descrizione.isEmpty() && !r.isNull(11))
                pending.push_back({rows.size(), r.real(11), int(tipo), descrizione});
            m.operazione = store::cutText(descrizione, kOperazioneWidth);
            const QString rif = r.text(13);
            m.riferimento = store::cutText(rif, kRiferimentoWidth);
            m.data_documento = r.date(14);
            if (m.data_documento.isValid()) {
                const QString t = dataDoc + italian(m.data_documento);
                m.riferimento_data_doc = store::cutText(rif.isEmpty() ? t : rif + QChar(13) + t, kRiferimentoDataDocWidth);
            } else {
                m.riferimento_data_doc = store::cutText(rif, kRiferimentoDataDocWidth);
            }
            if (in.analisiPeriodo) {
                m.data_competenza_inizio = r.date(8);
                m.data_competenza_fine = r.date(9);
            }
            qint64 key = 0;
            if (data.number(&key)) {
                oddWhen.emplace_back();
            } else {
                odd = true;
                oddWhen.emplace_back(reinterpret_cast<const char*>(data.p), data.null() ? 0 : data.n);
            }
            when.push_back(key);
            rows.push_back(std::move(m));
        }
    }

    if (want & WantConti) {
        out.VTRiepilogoConti.reserve(accounts.size());
        for (const Account& a : accounts) {
            RigaConto c;
            c.ID_conto = a.id;
            c.nome_conto = a.nome;
            c.saldo_precedente = a.ripEntrate - a.ripUscite + a.opening;
            c.entrate = a.entrate;
            c.uscite = a.uscite;
            c.saldo = c.entrate - c.uscite + c.saldo_precedente;
            out.VTRiepilogoConti.push_back(std::move(c));
        }
    }
    if (want & WantCategorie)
        out.VTRiepilogoCategorie = categoryRows(categoryTree(db), categorie);
    if (want & WantAnagrafiche)
        out.VTRiepilogoAnagrafiche = contactRows(contactList(db), anagrafiche);
    if (want & WantGiorni)
        out.VTSaldoGiornaliero = dayRows(bd, giorni);
    if (!(want & WantMovimenti))
        return out;

    // A transfer without description is described by the other leg's account.
    static const QString deposito = QStringLiteral("[Deposito sul conto: ");
    static const QString prelievo = QStringLiteral("[Prelievo dal conto: ");
    for (const Pending& p : pending) {
        const auto it = legs.find(std::make_pair(p.link, qint64(p.tipo == 1 ? 0 : 1)));
        if (it != legs.end())
            rows[p.row].operazione = store::cutText((p.tipo == 1 ? deposito : prelievo)
                                                        + accounts[size_t(it->second.second)].nome + QLatin1Char(']'),
                                         kOperazioneWidth);
    }

    // By category text (empty first, in Italian order: case and accents
    // ignored), then date and ID.
    // The few distinct texts are ranked once; the rows are sorted by rank.
    QHash<QString, int> rank;
    {
        QStringList texts;
        for (const RigaMovimento& m : rows)
            if (!rank.contains(m.categoria)) {
                rank.insert(m.categoria, 0);
                texts << m.categoria;
            }
        std::sort(texts.begin(), texts.end(), [](const QString& x, const QString& y) {
            return store::compareItalian(x, y) < 0;
        });
        int k = 0;
        for (int i = 0; i < texts.size(); ++i) {
            if (i > 0 && store::compareItalian(texts[i - 1], texts[i]) != 0)
                ++k;
            rank[texts[i]] = k;
        }
    }
    std::vector<int> keys(rows.size());
    for (size_t i = 0; i < rows.size(); ++i)
        keys[i] = rank.value(rows[i].categoria);
    if (odd) {
        // Some date is stored in another shape: compare every one as stored text.
        for (size_t i = 0; i < rows.size(); ++i)
            if (oddWhen[i].isNull()) {
                const qint64 k = when[i];
                oddWhen[i] = QString::asprintf("%04lld-%02lld-%02lld %02lld:%02lld:%02lld", k / 10000000000LL,
                                                  k / 100000000 % 100, k / 1000000 % 100, k / 10000 % 100,
                                                  k / 100 % 100, k % 100).toLatin1();
            }
    }
    std::vector<int> order(rows.size());
    std::iota(order.begin(), order.end(), 0);
    std::sort(order.begin(), order.end(), [&](int x, int y) {
        if (keys[size_t(x)] != keys[size_t(y)])
            return keys[size_t(x)] < keys[size_t(y)];
        if (!odd) {
            if (when[size_t(x)] != when[size_t(y)])
                return when[size_t(x)] < when[size_t(y)];
        } else if (const int c = oddWhen[size_t(x)].compare(oddWhen[size_t(y)]); c != 0) {
            return c < 0;
        }
        return rows[size_t(x)].ID < rows[size_t(y)].ID;
    });
    store::applyOrder(rows, order);
    out.VTMovimenti = std::move(rows);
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
