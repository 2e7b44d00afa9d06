#include "core/duedates/DueDateQuery.h"
#include <QVariantList>
#include "core/store/Clock.h"
#include "core/store/Database.h"
#include "core/store/Dates.h"
#include "core/store/StatementReader.h"

namespace clb::duedates {

namespace {

// The list's text widths.
constexpr int kClcCategoriaWidth = 250;
constexpr int kClcRiferimentoWidth = 300;

QString cut(QString s, int width)
{
    if (s.size() > width)
        s.truncate(width);
    return s;
}

struct Clause {
    QString sql;
    QVariantList params;
};

// Only fixed fragments become SQL text; every value is bound.
Clause filterClause(const DueFilter& f, const PeriodBounds& b)
{
    Clause c;
    if (f.stato == Stato::DaPagare)
        c.sql += QStringLiteral(" AND s.pagato = 0");
    else if (f.stato == Stato::Pagati)
        c.sql += QStringLiteral(" AND s.pagato <> 0");
    if (f.tipo == TipoFiltro::Entrate)
        c.sql += QStringLiteral(" AND s.tipo_scadenza = 0");
    else if (f.tipo == TipoFiltro::Uscite)
        c.sql += QStringLiteral(" AND s.tipo_scadenza = 1");
    if (f.conto) {
        c.sql += QStringLiteral(" AND s.ID_conto = ?");
        c.params << *f.conto;
    }
    if (f.categoria) {
        if (f.includiSottocategorie) {
            c.sql += QStringLiteral(" AND s.ID_categoria IN (SELECT ID FROM tab_cat_movimenti WHERE id_principale = ? OR ID = ?)");
            c.params << *f.categoria << *f.categoria;
        } else {
            c.sql += QStringLiteral(" AND s.ID_categoria = ?");
            c.params << *f.categoria;
        }
    }
    if (f.controparte) {
        c.sql += QStringLiteral(" AND s.ID_controparte = ?");
        c.params << *f.controparte;
    }
    // The text as typed between '%' signs: the user's own '%' and '_' stay wildcards.
    if (!f.operazione.trimmed().isEmpty()) {
        c.sql += QStringLiteral(" AND s.operazione LIKE ?");
        c.params << QString(QLatin1Char('%') + f.operazione + QLatin1Char('%'));
    }
    if (!f.riferimento.trimmed().isEmpty()) {
        c.sql += QStringLiteral(" AND s.riferimento LIKE ?");
        c.params << QString(QLatin1Char('%') + f.riferimento + QLatin1Char('%'));
    }
    // The whole day, so a document date stored with a time of day still matches.
    if (f.dataDocumento.isValid()) {
        c.sql += QStringLiteral(" AND s.data_documento BETWEEN ? AND ?");
        c.params << store::dates::startOfDay(f.dataDocumento) << store::dates::endOfDay(f.dataDocumento);
    }
    if (!b.all()) {
        c.sql += QStringLiteral(" AND s.data_scadenza BETWEEN ? AND ?");
        c.params << b.dbStart() << b.dbEnd();
    }
    return c;
}

// The archive's own "YYYY-MM-DD HH:MM:SS" read without the general parser,
// which would cost more than the rest of a row; other shapes go through it.
QDateTime readDate(const store::StatementReader& q, int c)
{
    if (q.isNull(c))
        return {};
    int n = 0;
    const unsigned char* p = q.utf8(c, &n);
    if (p && n == 19 && p[4] == '-' && p[7] == '-' && p[10] == ' ' && p[13] == ':' && p[16] == ':') {
        auto num = [p](int from, int len) {
            int r = 0;
            for (int i = from; i < from + len; ++i) {
                if (p[i] < '0' || p[i] > '9')
                    return -1;
                r = r * 10 + (p[i] - '0');
            }
            return r;
        };
        const int y = num(0, 4), mo = num(5, 2), d = num(8, 2), h = num(11, 2), mi = num(14, 2), se = num(17, 2);
        if (y >= 0 && mo >= 0 && d >= 0 && h >= 0 && mi >= 0 && se >= 0 && QDate::isValid(y, mo, d)
            && QTime::isValid(h, mi, se))
            return QDateTime(QDate(y, mo, d), QTime(h, mi, se));
    }
    return store::dates::fromDb(q.text(c));
}

// Day/month/year, with the time of day only when it is not midnight.
QString shortDate(const QDateTime& dt)
{
    QString t = store::dates::toItalian(dt.date());
    if (dt.time() != QTime(0, 0))
        t += QLatin1Char(' ') + dt.time().toString(QStringLiteral("HH:mm:ss"));
    return t;
}

} // namespace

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

    const Clause c = filterClause(filter, r.bounds);
    // The combined category text comes from a join on the main category, so
    // the list costs one statement whatever its length.
    store::StatementReader q(db, QStringLiteral(
        "SELECT s.ID, s.tipo_scadenza, s.data_scadenza, a.denominazione, a.codice, k.nome, s.operazione,"
        " c.descrizione, s.pagato, s.importo, s.ID_categoria, s.riferimento, s.data_documento,"
        " CASE WHEN COALESCE(c.id_principale, 0) <> 0"
        "  THEN COALESCE(p.descrizione, '') || ' -> ' || COALESCE(c.descrizione, '') ELSE c.descrizione END"
        " FROM scadenzario s"
        " INNER JOIN tab_cat_movimenti c ON c.ID = s.ID_categoria"
        " INNER JOIN tab_conti k ON k.ID = s.ID_conto"
        " LEFT JOIN anagrafiche a ON a.ID = s.ID_controparte"
        " LEFT JOIN tab_cat_movimenti p ON p.ID = c.id_principale"
        " WHERE s.tipo_scadenza IN (0, 1)") + c.sql + QStringLiteral(" ORDER BY s.data_scadenza, s.ID"), c.params);

    static const QString dataDoc = QStringLiteral("Data Doc.: ");
    const QChar cr(13);
    while (q.next()) {
        DueRow row;
        row.id = q.integer(0);
        row.tipo = int(q.integer(1));
        row.dataScadenza = readDate(q, 2);
        row.denominazione = q.text(3);
        row.codice = q.text(4);
        row.conto = q.text(5);
        row.operazione = q.text(6);
        row.catMovimento = q.text(7);
        row.pagato = q.integer(8) != 0;
        // Each amount rounded to two decimals before it is added up.
        const store::Money m = q.isNull(9) ? store::Money() : store::Money::fromDouble(q.real(9)).rounded2();
        if (row.tipo == 0) {
            row.entrate = m;
            r.totEntrate += m;
        } else {
            row.uscite = m;
            r.totUscite += m;
        }
        row.idCategoria = q.integer(10);
        row.riferimento = q.text(11);
        row.dataDocumento = readDate(q, 12);
        row.tipoStr = tipoScadenzaText(row.tipo);
        row.clcCategoria = cut(q.text(13), kClcCategoriaWidth);
        const QString ref = row.riferimento.trimmed();
        if (row.dataDocumento.isValid()) {
            const QString d = dataDoc + shortDate(row.dataDocumento);
            row.clcRiferimento = cut(ref.isEmpty() ? d : ref + cr + d, kClcRiferimentoWidth);
        } else {
            row.clcRiferimento = cut(ref, kClcRiferimentoWidth);
        }
        r.rows.push_back(std::move(row));
    }
    return r;
}

} // namespace clb::duedates
