#include "core/analysis/PeriodSummary.h"
#include <QHash>
#include <algorithm>
#include <numeric>
#include "core/store/Clock.h"
#include "core/store/Database.h"
#include "core/store/Dates.h"
#include "core/store/Periods.h"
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

QString cut(QString s, int width)
{
    if (s.size() > width)
        s.truncate(width);
    return s;
}

// Whole cents of an amount rounded to two decimals; NULL stays NULL, so an
// amount without value adds nothing while its row still counts.
QString cents(const QString& amount)
{
    return QStringLiteral("CAST(round(round2(") + amount + QStringLiteral(") * 100) AS INTEGER)");
}

QString amountOf(AmountBasis b)
{
    return b == AmountBasis::IvaInclusa ? QStringLiteral("m.importo") : QStringLiteral("(m.importo - m.iva)");
}

Money fromCents(const StatementReader& r, int c)
{
    return r.isNull(c) ? Money() : Money::fromCents(r.integer(c));
}

// The competence spread. Days are counted between calendar dates. The shared
// days take the later of the competence start and the period start (a missing
// start leaves them empty), and the day after the earlier of the competence
// end and the period end, where a missing end counts as the period end: the
// same empty-value rules as the comparisons they replace. Bounds: ?1 period
// start, ?2 period end.
const QString kSharedDays = QStringLiteral(
    "(julianday(date(CASE WHEN m.data_competenza_fine < ?2 THEN m.data_competenza_fine ELSE ?2 END, '+1 day'))"
    " - julianday(date(CASE WHEN m.data_competenza_inizio < ?1 THEN ?1 ELSE m.data_competenza_inizio END)))");
const QString kCompetenceDays = QStringLiteral(
    "(julianday(date(m.data_competenza_fine)) - julianday(date(m.data_competenza_inizio)) + 1)");
// A cheap test first: a period that starts after the end or ends before the
// start shares no day with it.
const QString kOverlap = QStringLiteral(
    "m.data_competenza_inizio <= ?2 AND (m.data_competenza_fine IS NULL OR m.data_competenza_fine >= ?1) AND ")
    + kSharedDays + QStringLiteral(" > 0");

struct Bounds {
    QDate start, end;
    QString a, b, p;   // period start and end, end of the day before the start
};

Bounds boundsOf(const SummaryInputs& in)
{
    const store::PeriodBounds pb = store::summaryPeriodBounds(in.year, in.period);
    return {pb.start, pb.end, pb.dbStart(), pb.dbEnd(), pb.dbBeforeStart()};
}

// Sums of one group: number of rows, receipts and payments.
struct Figures {
    qint64 n = 0;
    Money entrate, uscite;
};

// Movement-date figures of the period grouped three ways in one statement that
// reads the period's movements once: by category, by contact (only movements
// whose category exists) and by day. Movements whose account is gone count nowhere.
struct PeriodGroups {
    QHash<qint64, Figures> categorie, anagrafiche;
    QHash<QString, Money> giorni;   // "YYYY-MM-DD" -> receipts minus payments
};

PeriodGroups periodGroups(store::Database& db, const SummaryInputs& in, const Bounds& bd, bool categorie,
                          bool anagrafiche, bool giorni)
{
    QString sql = QStringLiteral(
        "WITH p AS MATERIALIZED (SELECT m.ID_categoria AS c, m.ID_controparte AS a,"
        " substr(m.data_operazione, 1, 10) AS d, m.tipo_movimento AS t, ")
        + cents(amountOf(in.amount)) + QStringLiteral(" AS v, x.ID IS NOT NULL AS ce"
        " FROM contalibro m INNER JOIN tab_conti k ON k.ID = m.ID_conto"
        " LEFT JOIN tab_cat_movimenti x ON x.ID = m.ID_categoria"
        " WHERE m.data_operazione BETWEEN ?1 AND ?2) ");
    const QString sums = QStringLiteral(
        ", COUNT(*), SUM(CASE WHEN t = 0 THEN v END), SUM(CASE WHEN t = 1 THEN v END) FROM p ");
    QStringList parts;
    if (categorie)
        parts << QStringLiteral("SELECT 0, c, NULL") + sums + QStringLiteral("GROUP BY c");
    if (anagrafiche)
        parts << QStringLiteral("SELECT 1, a, NULL") + sums + QStringLiteral("WHERE ce GROUP BY a");
    if (giorni)
        parts << QStringLiteral("SELECT 2, 0, d") + sums + QStringLiteral("GROUP BY d");
    PeriodGroups g;
    if (parts.isEmpty())
        return g;
    StatementReader r(db, sql + parts.join(QStringLiteral(" UNION ALL ")), {bd.a, bd.b});
    while (r.next()) {
        const Figures f{r.integer(3), fromCents(r, 4), fromCents(r, 5)};
        switch (r.integer(0)) {
        case 0: g.categorie.insert(r.integer(1), f); break;
        case 1: g.anagrafiche.insert(r.integer(1), f); break;
        default: g.giorni.insert(r.text(2), f.entrate - f.uscite); break;
        }
    }
    return g;
}

// Competence figures by category: the spread share of each movement whose
// competence period shares a day with the summary period, rounded one by one.
QHash<qint64, Figures> competenceGroups(store::Database& db, const SummaryInputs& in, const Bounds& bd)
{
    const QString share = amountOf(in.amount) + QStringLiteral(" / ") + kCompetenceDays + QStringLiteral(" * ") + kSharedDays;
    const QString sql = QStringLiteral("SELECT m.ID_categoria, COUNT(*), SUM(CASE WHEN m.tipo_movimento = 0 THEN ")
        + cents(share) + QStringLiteral(" END), SUM(CASE WHEN m.tipo_movimento = 1 THEN ") + cents(share)
        + QStringLiteral(" END) FROM contalibro m INNER JOIN tab_conti k ON k.ID = m.ID_conto WHERE ") + kOverlap
        + QStringLiteral(" GROUP BY m.ID_categoria");
    QHash<qint64, Figures> out;
    StatementReader r(db, sql, {bd.a, bd.b});
    while (r.next())
        out.insert(r.integer(0), Figures{r.integer(1), fromCents(r, 2), fromCents(r, 3)});
    return out;
}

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
        " ORDER BY CASE WHEN p.ID IS NULL THEN c.descrizione ELSE p.descrizione END COLLATE NOCASE,"
        " COALESCE(p.ID, c.ID), p.ID IS NOT NULL, c.descrizione COLLATE NOCASE, c.ID"));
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
        row.nome_categoria = cut(c.sub ? c.principale + QStringLiteral(" -> ") + c.descrizione : c.descrizione, kNomeWidth);
        row.categoria_principale = cut(c.principale, kNomeWidth);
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
        "SELECT ID, codice, denominazione FROM anagrafiche ORDER BY codice, denominazione, ID"));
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
        row.anagrafica = cut(c.denominazione + QStringLiteral(" (") + c.codice + QLatin1Char(')'), kNomeWidth);
        row.codice = cut(c.codice, kCodiceWidth);
        row.denominazione = cut(c.denominazione, kDenominazioneAnagWidth);
        const Figures f = figures.value(c.id);
        row.n_movimenti = f.n;
        row.entrate = f.entrate;
        row.uscite = f.uscite;
        row.saldo = f.entrate - f.uscite;
        out.push_back(std::move(row));
    }
    return out;
}

std::vector<RigaGiorno> dayRows(const Bounds& bd, const QHash<QString, Money>& giorni)
{
    std::vector<RigaGiorno> out;
    out.reserve(size_t(bd.start.daysTo(bd.end) + 1));
    for (QDate d = bd.start; d <= bd.end; d = d.addDays(1))
        out.push_back({d, giorni.value(d.toString(Qt::ISODate))});
    return out;
}

QString italianDate(const QDate& d)
{
    return store::dates::toItalian(d);
}

std::vector<RigaMovimento> detailedRows(store::Database& db, const SummaryInputs& in, const Bounds& bd,
                                        const QHash<qint64, QString>& conti)
{
    // Category texts: a main category's description, or main and sub joined
    // by " -> "; empty as soon as a part is missing.
    QHash<qint64, QString> categorie;
    {
        StatementReader r(db, QStringLiteral(
            "SELECT c.ID, CASE WHEN c.id_principale = 0 THEN c.descrizione ELSE"
            " (SELECT p.descrizione FROM tab_cat_movimenti p WHERE p.ID = c.id_principale) || ' -> ' || c.descrizione END"
            " FROM tab_cat_movimenti c"));
        while (r.next())
            if (!r.isNull(1))
                categorie.insert(r.integer(0), cut(r.text(1), kNomeWidth));
    }
    // Counterparty texts: name and code, empty as soon as one is missing.
    QHash<qint64, QString> controparti;
    {
        StatementReader r(db, QStringLiteral(
            "SELECT ID, denominazione || ' (' || codice || ')' FROM anagrafiche"));
        while (r.next())
            if (!r.isNull(1))
                controparti.insert(r.integer(0), cut(r.text(1), kDenominazioneWidth));
    }

    const QString condition = in.date == DateBasis::DataMovimento
        ? QStringLiteral("m.data_operazione BETWEEN ?1 AND ?2")
        : kOverlap;
    // The account of the other leg, for a transfer without description.
    const QString sql = QStringLiteral(
        "SELECT m.ID, m.tipo_movimento, m.data_operazione, m.ID_conto, m.ID_categoria, m.ID_controparte,"
        " m.operazione, round2(") + amountOf(in.amount) + QStringLiteral("), m.riferimento, m.data_documento,"
        " CASE WHEN ?3 THEN m.data_competenza_inizio END, CASE WHEN ?3 THEN m.data_competenza_fine END,"
        " CASE WHEN m.giro_conto <> 0 AND COALESCE(m.operazione, '') = '' THEN"
        "  (SELECT COALESCE(k.nome, '') FROM contalibro g INNER JOIN tab_conti k ON k.ID = g.ID_conto"
        "   WHERE g.ID_giro_conto = m.ID_giro_conto AND g.tipo_movimento = CASE WHEN m.tipo_movimento = 1 THEN 0 ELSE 1 END"
        "   ORDER BY g.ID LIMIT 1) END"
        " FROM contalibro m WHERE m.tipo_movimento IN (0, 1) AND ") + condition;
    StatementReader r(db, sql, {bd.a, bd.b, in.analisiPeriodo ? 1 : 0});

    static const QString entrata = tipoMovimentoStr(0), uscita = tipoMovimentoStr(1);
    static const QString deposito = QStringLiteral("[Deposito sul conto: ");
    static const QString prelievo = QStringLiteral("[Prelievo dal conto: ");
    static const QString dataDoc = QStringLiteral("Data Doc.: ");
    std::vector<RigaMovimento> rows;
    std::vector<QString> when;   // the stored date and time, for the order inside a category
    while (r.next()) {
        const auto conto = conti.constFind(r.integer(3));
        if (conto == conti.constEnd())
            continue;   // its account is gone
        RigaMovimento row;
        row.ID = r.integer(0);
        row.tipo_movimento = int(r.integer(1));
        row.data_operazione = r.date(2);
        row.conto = *conto;
        if (!r.isNull(12))
            row.operazione = cut((row.tipo_movimento == 1 ? deposito : prelievo) + r.text(12) + QLatin1Char(']'),
                                 kOperazioneWidth);
        else
            row.operazione = cut(r.text(6), kOperazioneWidth);
        row.categoria = categorie.value(r.integer(4));
        row.denominazione = controparti.value(r.integer(5));
        const Money amount = r.isNull(7) ? Money() : Money::fromDouble(r.real(7));
        (row.tipo_movimento == 0 ? row.entrate : row.uscite) = amount;
        row.tipo_movimento_str = row.tipo_movimento == 0 ? entrata : uscita;
        const QString rif = r.text(8);
        row.riferimento = cut(rif, kRiferimentoWidth);
        row.data_documento = r.date(9);
        if (row.data_documento.isValid()) {
            const QString t = dataDoc + italianDate(row.data_documento);
            row.riferimento_data_doc = cut(rif.isEmpty() ? t : rif + QChar(13) + t, kRiferimentoDataDocWidth);
        } else {
            row.riferimento_data_doc = cut(rif, kRiferimentoDataDocWidth);
        }
        row.data_competenza_inizio = r.date(10);
        row.data_competenza_fine = r.date(11);
        when.push_back(r.text(2));
        rows.push_back(std::move(row));
    }

    // By category text (empty first, letter case ignored), then date and ID.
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
            return QString::compare(x, y, Qt::CaseInsensitive) < 0;
        });
        int k = 0;
        for (int i = 0; i < texts.size(); ++i) {
            if (i > 0 && QString::compare(texts[i - 1], texts[i], Qt::CaseInsensitive) != 0)
                ++k;
            rank[texts[i]] = k;
        }
    }
    std::vector<int> keys(rows.size());
    for (size_t i = 0; i < rows.size(); ++i)
        keys[i] = rank.value(rows[i].categoria);
    std::vector<int> order(rows.size());
    std::iota(order.begin(), order.end(), 0);
    std::sort(order.begin(), order.end(), [&](int x, int y) {
        if (keys[size_t(x)] != keys[size_t(y)])
            return keys[size_t(x)] < keys[size_t(y)];
        const int c = QString::compare(when[size_t(x)], when[size_t(y)], Qt::CaseSensitive);
        return c != 0 ? c < 0 : rows[size_t(x)].ID < rows[size_t(y)].ID;
    });
    std::vector<RigaMovimento> out;
    out.reserve(rows.size());
    for (int i : order)
        out.push_back(std::move(rows[size_t(i)]));
    return out;
}

QHash<qint64, QString> accountNames(store::Database& db)
{
    QHash<qint64, QString> out;
    StatementReader r(db, QStringLiteral("SELECT ID, nome FROM tab_conti"));
    while (r.next())
        out.insert(r.integer(0), cut(r.text(1), kNomeWidth));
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
    const Bounds bd = boundsOf(in);
    // One pass over the movements up to the period end, by account; the
    // engine's own sort beats reading them in account order by index.
    const QString v = cents(QStringLiteral("m.importo"));
    const QString sql = QStringLiteral(
        "SELECT k.ID, k.nome, round2(k.saldo_iniziale), s.re, s.ru, s.pe, s.pu FROM tab_conti k LEFT JOIN ("
        "SELECT m.ID_conto AS conto,"
        " SUM(CASE WHEN m.tipo_movimento = 0 AND m.data_operazione <= ?3 THEN ") + v + QStringLiteral(" END) AS re,"
        " SUM(CASE WHEN m.tipo_movimento = 1 AND m.data_operazione <= ?3 THEN ") + v + QStringLiteral(" END) AS ru,"
        " SUM(CASE WHEN m.tipo_movimento = 0 AND m.data_operazione >= ?1 THEN ") + v + QStringLiteral(" END) AS pe,"
        " SUM(CASE WHEN m.tipo_movimento = 1 AND m.data_operazione >= ?1 THEN ") + v + QStringLiteral(" END) AS pu"
        " FROM contalibro m WHERE m.tipo_movimento IN (0, 1) AND m.data_operazione <= ?2 GROUP BY +m.ID_conto"
        ") s ON s.conto = k.ID ORDER BY k.nome, k.ID");
    StatementReader r(db, sql, {bd.a, bd.b, bd.p});
    std::vector<RigaConto> out;
    while (r.next()) {
        RigaConto row;
        row.ID_conto = r.integer(0);
        row.nome_conto = cut(r.text(1), kNomeWidth);
        const Money opening = r.isNull(2) ? Money() : Money::fromDouble(r.real(2));
        row.saldo_precedente = fromCents(r, 3) - fromCents(r, 4) + opening;
        row.entrate = fromCents(r, 5);
        row.uscite = fromCents(r, 6);
        row.saldo = row.entrate - row.uscite + row.saldo_precedente;
        out.push_back(std::move(row));
    }
    return out;
}

std::vector<RigaCategoria> CalcolaCategorieSintetica(store::Database& db, const SummaryInputs& in)
{
    const Bounds bd = boundsOf(in);
    const auto figures = in.date == DateBasis::DataMovimento
        ? periodGroups(db, in, bd, true, false, false).categorie
        : competenceGroups(db, in, bd);
    return categoryRows(categoryTree(db), figures);
}

std::vector<RigaMovimento> CalcolaCategorieDettagliata(store::Database& db, const SummaryInputs& in)
{
    return detailedRows(db, in, boundsOf(in), accountNames(db));
}

std::vector<RigaAnagrafica> CalcolaAnagrafiche(store::Database& db, const SummaryInputs& in)
{
    return contactRows(contactList(db), periodGroups(db, in, boundsOf(in), false, true, false).anagrafiche);
}

std::vector<RigaGiorno> CalcolaSaldoGiornaliero(store::Database& db, const SummaryInputs& in)
{
    const Bounds bd = boundsOf(in);
    return dayRows(bd, periodGroups(db, in, bd, false, false, true).giorni);
}

Riepilogo Calcola(store::Database& db, const SummaryInputs& in)
{
    const Bounds bd = boundsOf(in);
    Riepilogo r;
    r.VTRiepilogoConti = CalcolaConti(db, in);
    const bool byDate = in.date == DateBasis::DataMovimento;
    // The period's movements are read once for the three movement-date groupings.
    PeriodGroups g = periodGroups(db, in, bd, byDate, true, true);
    r.VTRiepilogoCategorie = categoryRows(categoryTree(db), byDate ? g.categorie : competenceGroups(db, in, bd));
    r.VTMovimenti = detailedRows(db, in, bd, accountNames(db));
    r.VTRiepilogoAnagrafiche = contactRows(contactList(db), g.anagrafiche);
    r.VTSaldoGiornaliero = dayRows(bd, g.giorni);
    return r;
}

} // namespace clb::analysis
