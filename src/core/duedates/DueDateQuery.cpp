#include "core/duedates/DueDateQuery.h"
#include <QVariantList>
#include "core/store/Clock.h"
#include "core/store/Database.h"
#include "core/store/Dates.h"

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
        c.params << store::dates::startOfDay(b.start) << store::dates::endOfDay(b.end);
    }
    return c;
}

// The archive's own "YYYY-MM-DD HH:MM:SS" read without the general parser,
// which would cost more than the rest of a row; other shapes go through it.
QDateTime readDate(const QVariant& v)
{
    if (v.isNull())
        return {};
    const QString s = v.toString();
    if (s.size() == 19) {
        const QChar* p = s.constData();
        auto num = [p](int from, int len) {
            int r = 0;
            for (int i = from; i < from + len; ++i) {
                const char16_t c = p[i].unicode();
                if (c < u'0' || c > u'9')
                    return -1;
                r = r * 10 + int(c - u'0');
            }
            return r;
        };
        if (p[4] == u'-' && p[7] == u'-' && p[10] == u' ' && p[13] == u':' && p[16] == u':') {
            const int y = num(0, 4), mo = num(5, 2), d = num(8, 2), h = num(11, 2), mi = num(14, 2), se = num(17, 2);
            if (y >= 0 && mo >= 0 && d >= 0 && h >= 0 && mi >= 0 && se >= 0 && QDate::isValid(y, mo, d)
                && QTime::isValid(h, mi, se))
                return QDateTime(QDate(y, mo, d), QTime(h, mi, se));
        }
    }
    return store::dates::fromDb(v);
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

QString periodoCaption(Periodo p)
{
    switch (p) {
    case Periodo::Tutto: return QStringLiteral("Tutto");
    case Periodo::Oggi: return QStringLiteral("Oggi");
    case Periodo::SettimanaCorrente: return QStringLiteral("Settimana corrente");
    case Periodo::MeseCorrente: return QStringLiteral("Mese corrente");
    case Periodo::MeseProssimo: return QStringLiteral("Mese prossimo");
    case Periodo::ProssimoSemestre: return QStringLiteral("Prossimo semestre");
    case Periodo::AnnoCorrente: return QStringLiteral("Anno corrente");
    case Periodo::Personalizzato: return QStringLiteral("Periodo personalizzato");
    }
    return {};
}

PeriodBounds periodBounds(Periodo p, const QDate& today, const QDate& dal, const QDate& al)
{
    switch (p) {
    case Periodo::Tutto:
        return {};
    case Periodo::Oggi:
        return {today, today};
    case Periodo::SettimanaCorrente: {
        const QDate monday = today.addDays(1 - today.dayOfWeek());
        return {monday, monday.addDays(6)};
    }
    case Periodo::MeseCorrente:
        return {store::dates::startOfMonth(today, 0).date(), store::dates::endOfMonth(today, 0).date()};
    case Periodo::MeseProssimo:
        return {store::dates::startOfMonth(today, 1).date(), store::dates::endOfMonth(today, 1).date()};
    case Periodo::ProssimoSemestre:
        // Up to the first day of the month six months on, that day included.
        return {today, store::dates::startOfMonth(today, 6).date()};
    case Periodo::AnnoCorrente:
        return {QDate(today.year(), 1, 1), QDate(today.year(), 12, 31)};
    case Periodo::Personalizzato:
        return {dal.isValid() ? dal : today, al.isValid() ? al : today};
    }
    return {};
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
    r.bounds = periodBounds(filter.periodo, clock.today(), filter.dal, filter.al);
    r.periodLabel = r.bounds.all()
        ? QStringLiteral("Periodo selezionato: Tutto")
        : QStringLiteral("Periodo selezionato: ") + store::dates::toItalian(r.bounds.start) + QStringLiteral(" al ")
              + store::dates::toItalian(r.bounds.end);

    const Clause c = filterClause(filter, r.bounds);
    // The combined category text comes from a join on the main category, so
    // the list costs one statement whatever its length.
    store::Query q(db, QStringLiteral(
        "SELECT s.ID, s.tipo_scadenza, s.data_scadenza, a.denominazione, a.codice, k.nome, s.operazione,"
        " c.descrizione, s.pagato, s.importo, s.ID_categoria, s.riferimento, s.data_documento,"
        " CASE WHEN COALESCE(c.id_principale, 0) <> 0"
        "  THEN COALESCE(p.descrizione, '') || ' -> ' || COALESCE(c.descrizione, '') ELSE c.descrizione END"
        " FROM scadenzario s"
        " INNER JOIN tab_cat_movimenti c ON c.ID = s.ID_categoria"
        " INNER JOIN tab_conti k ON k.ID = s.ID_conto"
        " LEFT JOIN anagrafiche a ON a.ID = s.ID_controparte"
        " LEFT JOIN tab_cat_movimenti p ON p.ID = c.id_principale"
        " WHERE s.tipo_scadenza IN (0, 1)") + c.sql + QStringLiteral(" ORDER BY s.data_scadenza, s.ID"));
    for (const QVariant& v : c.params)
        q.bind(v);
    q.qt().setForwardOnly(true);
    q.exec();

    static const QString dataDoc = QStringLiteral("Data Doc.: ");
    const QChar cr(13);
    while (q.next()) {
        DueRow row;
        row.id = q.value(0).toLongLong();
        row.tipo = q.value(1).toInt();
        row.dataScadenza = readDate(q.value(2));
        row.denominazione = q.value(3).toString();
        row.codice = q.value(4).toString();
        row.conto = q.value(5).toString();
        row.operazione = q.value(6).toString();
        row.catMovimento = q.value(7).toString();
        row.pagato = q.value(8).toLongLong() != 0;
        const QVariant amount = q.value(9);
        // Each amount rounded to two decimals before it is added up.
        const store::Money m = amount.isNull() ? store::Money() : store::Money::fromDouble(amount.toDouble()).rounded2();
        if (row.tipo == 0) {
            row.entrate = m;
            r.totEntrate += m;
        } else {
            row.uscite = m;
            r.totUscite += m;
        }
        row.idCategoria = q.value(10).toLongLong();
        row.riferimento = q.value(11).toString();
        row.dataDocumento = readDate(q.value(12));
        row.tipoStr = tipoScadenzaText(row.tipo);
        row.clcCategoria = cut(q.value(13).toString(), kClcCategoriaWidth);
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
