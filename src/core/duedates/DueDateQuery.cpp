#include "core/duedates/DueDateQuery.h"
#include <QHash>
#include <QVariantList>
#include <algorithm>
#include <numeric>
#include "core/store/Clock.h"
#include "core/store/Database.h"
#include "core/store/Dates.h"
#include "core/store/SqlFilter.h"
#include "core/store/StatementReader.h"

namespace clb::duedates {

namespace {

// The list's text widths.
constexpr int kClcCategoriaWidth = 250;
constexpr int kClcRiferimentoWidth = 300;


using Clause = store::SqlFilter;

Clause filterClause(const DueFilter& f, const PeriodBounds& b)
{
    Clause c;
    if (f.stato == Stato::DaPagare)
        c.add(QStringLiteral("s.pagato = 0"));
    else if (f.stato == Stato::Pagati)
        c.add(QStringLiteral("s.pagato <> 0"));
    if (f.tipo == TipoFiltro::Entrate)
        c.add(QStringLiteral("s.tipo_scadenza = 0"));
    else if (f.tipo == TipoFiltro::Uscite)
        c.add(QStringLiteral("s.tipo_scadenza = 1"));
    if (f.conto)
        c.equals(QStringLiteral("s.ID_conto"), *f.conto);
    if (f.categoria)
        c.category(QStringLiteral("s.ID_categoria"), *f.categoria, f.includiSottocategorie);
    if (f.controparte)
        c.equals(QStringLiteral("s.ID_controparte"), *f.controparte);
    // The text as typed between '%' signs: the user's own '%' and '_' stay wildcards.
    c.contains(QStringLiteral("s.operazione"), f.operazione);
    c.contains(QStringLiteral("s.riferimento"), f.riferimento);
    c.onDay(QStringLiteral("s.data_documento"), f.dataDocumento);
    if (!b.all())
        c.between(QStringLiteral("s.data_scadenza"), b.dbStart(), b.dbEnd());
    return c;
}



} // namespace

QString DueRow::tipoStr() const
{
    return tipoScadenzaText(tipo);
}

QString DueRow::clcRiferimento() const
{
    const QString ref = riferimento.trimmed();
    if (!dataDocumento.isValid())
        return store::cutText(ref, kClcRiferimentoWidth);
    QString d = QStringLiteral("Data Doc.: ") + store::dates::toItalian(dataDocumento);
    if (oraDocumento.isValid() && oraDocumento != QTime(0, 0))
        d += QLatin1Char(' ') + oraDocumento.toString(QStringLiteral("HH:mm:ss"));
    return store::cutText(ref.isEmpty() ? d : ref + QChar(13) + d, kClcRiferimentoWidth);
}

QString tipoScadenzaText(int tipo)
{
    static const QString entrata = QStringLiteral("Entrata");
    static const QString uscita = QStringLiteral("Uscita");
    return tipo == 0 ? entrata : uscita;
}

QString periodoScadHeading(const PeriodBounds& b)
{
    if (b.all())
        return QStringLiteral("Scadenze");
    return QStringLiteral("Scadenze dal ") + store::dates::toItalian(b.start) + QStringLiteral(" al ")
        + store::dates::toItalian(b.end);
}

DueResult CalcolaScad(store::Database& db, const store::Clock& clock, const DueFilter& filter)
{
    DueResult r;
    r.bounds = store::periodBounds(filter.periodo, clock, filter.dal, filter.al);
    r.periodLabel = r.bounds.all()
        ? QStringLiteral("Periodo selezionato: Tutto")
        : QStringLiteral("Periodo selezionato: ") + store::dates::toItalian(r.bounds.start) + QStringLiteral(" al ")
              + store::dates::toItalian(r.bounds.end);

    // Names by key, each read once: the rows share these texts instead of
    // carrying copies. The combined category text comes from a join on the
    // main category. So the list costs a fixed number of statements.
    QHash<qint64, QString> conti;
    {
        store::StatementReader n(db, QStringLiteral("SELECT ID, nome FROM tab_conti"));
        while (n.next())
            conti.insert(n.integer(0), n.text(1));
    }
    struct Categoria {
        QString own, combined;
    };
    QHash<qint64, Categoria> categorie;
    {
        store::StatementReader n(db, QStringLiteral(
            "SELECT c.ID, c.descrizione, CASE WHEN COALESCE(c.id_principale, 0) <> 0"
            "  THEN COALESCE(p.descrizione, '') || ' -> ' || COALESCE(c.descrizione, '') ELSE c.descrizione END"
            " FROM tab_cat_movimenti c LEFT JOIN tab_cat_movimenti p ON p.ID = c.id_principale"));
        while (n.next())
            categorie.insert(n.integer(0), {n.text(1), store::cutText(n.text(2), kClcCategoriaWidth)});
    }
    QHash<qint64, std::pair<QString, QString>> anagrafiche;
    {
        store::StatementReader n(db, QStringLiteral("SELECT ID, denominazione, codice FROM anagrafiche"));
        while (n.next())
            anagrafiche.insert(n.integer(0), {n.text(1), n.text(2)});
    }

    // The rows of the filter. A due date whose account or category is gone
    // is left out below, as an inner join on both would leave it out.
    const Clause c = filterClause(filter, r.bounds);
    store::StatementReader q(db, QStringLiteral(
        "SELECT s.ID, s.tipo_scadenza, s.data_scadenza, s.ID_controparte, s.ID_conto, s.operazione,"
        " s.ID_categoria, s.pagato, s.importo, s.riferimento, s.data_documento"
        " FROM scadenzario s"
        " WHERE s.tipo_scadenza IN (0, 1)") + c.sql, c.params);

    // Room for every due date there can be (IDs only grow; capped against a
    // stray huge ID), so the rows are not moved while they are read.
    const qint64 maxId = db.scalar(QStringLiteral("SELECT MAX(ID) FROM scadenzario")).toLongLong();
    r.rows.reserve(size_t(std::clamp<qint64>(maxId, 0, 2000000)));
    // The engine hands the rows back unsorted; they are put in date order
    // here, which costs far less than the engine's sorter on wide rows.
    std::vector<qint64> keys;                      // date and time as a number
    keys.reserve(r.rows.capacity());
    std::vector<std::pair<size_t, QString>> odd;   // dates stored in another shape
    while (q.next()) {
        if (q.isNull(4) || q.isNull(6))
            continue;
        const auto conto = conti.constFind(q.integer(4));
        const auto cat = categorie.constFind(q.integer(6));
        if (conto == conti.cend() || cat == categorie.cend())
            continue;
        DueRow& row = r.rows.emplace_back();
        row.id = q.integer(0);
        row.tipo = int(q.integer(1));
        {
            int n = 0;
            const unsigned char* when = q.utf8(2, &n);
            qint64 k = 0;
            if (!store::numericDateKey(when, n, &k) && !q.isNull(2))
                odd.emplace_back(r.rows.size() - 1, q.text(2));
            keys.push_back(k);
        }
        row.dataScadenza = q.date(2);
        if (!q.isNull(3)) {
            const auto a = anagrafiche.constFind(q.integer(3));
            if (a != anagrafiche.cend()) {
                row.denominazione = a->first;
                row.codice = a->second;
            }
        }
        row.conto = *conto;
        row.operazione = q.text(5);
        row.idCategoria = q.integer(6);
        row.catMovimento = cat->own;
        row.clcCategoria = cat->combined;
        row.pagato = q.integer(7) != 0;
        // Each amount rounded to two decimals before it is added up.
        const store::Money m = q.isNull(8) ? store::Money() : store::Money::fromDoubleRounded2(q.real(8));
        if (row.tipo == 0) {
            row.entrate = m;
            r.totEntrate += m;
        } else {
            row.uscite = m;
            r.totUscite += m;
        }
        row.riferimento = q.text(9);
        row.dataDocumento = q.date(10);
        if (row.dataDocumento.isValid()) {
            int n = 0;
            const unsigned char* p = q.utf8(10, &n);
            qint64 k = 0;
            if (store::numericDateKey(p, n, &k))
                row.oraDocumento = QTime(int(k / 10000 % 100), int(k / 100 % 100), int(k % 100));
            else
                row.oraDocumento = store::dates::fromDb(q.text(10)).time();
        }
    }

    // Due date and time, then ID; a missing date comes first, as the engine orders NULL.
    std::vector<int> order(r.rows.size());
    std::iota(order.begin(), order.end(), 0);
    if (odd.empty()) {
        auto before = [&](int a, int b) {
            return keys[size_t(a)] != keys[size_t(b)] ? keys[size_t(a)] < keys[size_t(b)]
                                                      : r.rows[size_t(a)].id < r.rows[size_t(b)].id;
        };
        if (!std::is_sorted(order.begin(), order.end(), before))
            std::sort(order.begin(), order.end(), before);
    } else {
        // Some date is stored in another shape: compare every one as text.
        std::vector<QString> text(r.rows.size());
        for (size_t i = 0; i < r.rows.size(); ++i) {
            const qint64 k = keys[i];
            if (k != 0)
                text[i] = QString::asprintf("%04lld-%02lld-%02lld %02lld:%02lld:%02lld", k / 10000000000LL,
                                            k / 100000000 % 100, k / 1000000 % 100, k / 10000 % 100, k / 100 % 100,
                                            k % 100);
        }
        for (const auto& [i, t] : odd)
            text[i] = t;
        auto before = [&](int a, int b) {
            const int cmp = QString::compare(text[size_t(a)], text[size_t(b)], Qt::CaseSensitive);
            return cmp != 0 ? cmp < 0 : r.rows[size_t(a)].id < r.rows[size_t(b)].id;
        };
        std::sort(order.begin(), order.end(), before);
    }
    // Put the rows in that order where they stand, cycle by cycle.
    for (size_t start = 0; start < order.size(); ++start) {
        if (order[start] < 0 || size_t(order[start]) == start)
            continue;
        DueRow held = std::move(r.rows[start]);
        size_t at = start;
        while (true) {
            const size_t from = size_t(order[at]);
            order[at] = -1;
            if (from == start) {
                r.rows[at] = std::move(held);
                break;
            }
            r.rows[at] = std::move(r.rows[from]);
            at = from;
        }
    }
    return r;
}

} // namespace clb::duedates
