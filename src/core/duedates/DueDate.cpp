/*
 * Stores, reads and checks the due dates of the scadenzario table, and works out the dates of a
 * recurring series. Every write first asks store::ClosedPeriod about the days it touches, so a day
 * of a closed period throws before any statement changes a row. update writes only while the row's
 * versione still matches the one read, and update, setPagato and setFattura each raise that
 * versione. save runs the series inserts and the main insert or update in one store::Transaction,
 * so a throw at any step leaves none of it stored. The series helpers step from date to date
 * through the frequenze table, by whole days or by whole months.
 */
#include "core/duedates/DueDate.h"
#include "core/store/Database.h"
#include "core/store/Bin.h"
#include "core/store/ClosedPeriod.h"
#include "core/store/Dates.h"
#include "core/store/RowVersion.h"

namespace clb::duedates {

namespace {

// The ten columns in the order values() returns them, which the insert's placeholders and the
// update's SET clause follow; the series insert in save binds only nine of them and writes pagato
// as a literal 0.
const QString kColumns = QStringLiteral(
    "ID_conto, ID_categoria, ID_controparte, tipo_scadenza, data_scadenza, operazione, importo, riferimento, "
    "data_documento, pagato");

QVariant keyOrNull(qint64 id)
{
    // A key of 0 or below becomes a NULL typed as LongLong, so a missing counterparty or invoice
    // is stored as NULL, not as 0.
    return id > 0 ? QVariant(id) : QVariant(QMetaType(QMetaType::LongLong));
}

QVariantList values(const DueDate& d)
{
    return {
        d.idConto,
        d.idCategoria,
        keyOrNull(d.idControparte),
        d.tipo,
        store::dates::toDbVariant(d.dataScadenza),
        d.operazione,
        d.importo.toDouble(),
        d.riferimento,
        store::dates::toDbVariant(d.dataDocumento),
        d.pagato ? 1 : 0,
    };
}

} // namespace

DueDate DueDate::nuovo(int tipo, const QDateTime& now)
{
    DueDate d;
    d.tipo = tipo;
    // Drops the milliseconds of now: 10:15:30.250 becomes 10:15:30.
    d.dataScadenza = QDateTime(now.date(), QTime(now.time().hour(), now.time().minute(), now.time().second()));
    return d;
}

std::optional<DueDate> DueDates::load(qint64 id)
{
    store::Query q(db_, QStringLiteral("SELECT ID, versione, ") + kColumns + QStringLiteral(" FROM scadenzario WHERE ID = ?"));
    q.bind(id).exec();
    // No row with that ID gives nullopt rather than a default due date.
    if (!q.next())
        return std::nullopt;
    DueDate d;
    d.id = q.integer(QStringLiteral("ID"));
    d.versione = q.integer(QStringLiteral("versione"));
    d.idConto = q.integer(QStringLiteral("ID_conto"));
    d.idCategoria = q.integer(QStringLiteral("ID_categoria"));
    d.idControparte = q.integer(QStringLiteral("ID_controparte"));
    d.tipo = int(q.integer(QStringLiteral("tipo_scadenza")));
    d.dataScadenza = q.dateTime(QStringLiteral("data_scadenza"));
    d.operazione = q.text(QStringLiteral("operazione"));
    d.importo = q.money(QStringLiteral("importo"));
    d.riferimento = q.text(QStringLiteral("riferimento"));
    d.dataDocumento = q.dateTime(QStringLiteral("data_documento"));
    d.pagato = q.boolean(QStringLiteral("pagato"));
    return d;
}

qint64 DueDates::insert(const DueDate& d)
{
    // Throws before the insert runs when the due day lies in a closed period.
    store::ClosedPeriod(db_).check(d.dataScadenza, QStringLiteral("impossibile registrare una scadenza del %1"));
    store::Query q(db_, QStringLiteral("INSERT INTO scadenzario (") + kColumns
                            + QStringLiteral(") VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?)"));
    for (const QVariant& v : values(d))
        q.bind(v);
    q.exec();
    return q.lastInsertId();
}

void DueDates::update(DueDate& d)
{
    store::Query q(db_, QStringLiteral(
        "UPDATE scadenzario SET ID_conto = ?, ID_categoria = ?, ID_controparte = ?, tipo_scadenza = ?,"
        " data_scadenza = ?, operazione = ?, importo = ?, riferimento = ?, data_documento = ?, pagato = ?,"
        " versione = versione + 1 WHERE ID = ? AND versione = ?"));
    const store::ClosedPeriod closed(db_);
    // The stored day is read before anything is written, so a due date already inside a closed
    // period cannot be edited; the next check also refuses moving one into it.
    closed.check(storedDay(d.id), QStringLiteral("impossibile modificare la scadenza del %1"));
    closed.check(d.dataScadenza, QStringLiteral("impossibile spostare la scadenza al %1"));
    for (const QVariant& v : values(d))
        q.bind(v);
    // ID and version are bound after the ten column values, matching the placeholders of WHERE ID
    // = ? AND versione = ?.
    q.bind(d.id).bind(d.versione).exec();
    // Zero affected rows means the row was changed or deleted after it was read; the check then
    // throws and the version below is not raised.
    store::checkVersioned(db_, "scadenzario", d.id, q.numRowsAffected(), {"La scadenza", true});
    ++d.versione;
}

void DueDates::setFattura(qint64 id, qint64 idFattura)
{
    db_.exec(QStringLiteral("UPDATE scadenzario SET ID_fattura = ?, versione = versione + 1 WHERE ID = ?"),
             {keyOrNull(idFattura), id});
}

qint64 DueDates::fatturaOf(qint64 id)
{
    // A NULL ID_fattura comes back as 0.
    return db_.scalar(QStringLiteral("SELECT COALESCE(ID_fattura, 0) FROM scadenzario WHERE ID = ?"), {id}).toLongLong();
}

QDateTime DueDates::storedDay(qint64 id)
{
    return store::dates::fromDb(db_.scalar(QStringLiteral("SELECT data_scadenza FROM scadenzario WHERE ID = ?"), {id}));
}

bool DueDates::remove(qint64 id, const QDateTime& when)
{
    store::Transaction tx(db_);
    // The check runs inside the transaction, so a closed day throws before the row reaches the
    // bin; removed is true only when the bin took at least one row.
    store::ClosedPeriod(db_).check(storedDay(id), QStringLiteral("impossibile eliminare la scadenza del %1"));
    const bool removed = store::Bin(db_).put(store::BinKind::Scadenza, "scadenzario", "ID", id, when) > 0;
    tx.commit();
    return removed;
}

bool DueDates::setPagato(qint64 id, bool pagato, const QDate& on)
{
    // The day checked is the day of settlement, not the due date's own day.
    store::ClosedPeriod(db_).check(on, pagato ? QStringLiteral("impossibile segnare una scadenza come pagata il %1")
                                              : QStringLiteral("impossibile segnare una scadenza come non pagata il %1"));
    return db_.exec(QStringLiteral("UPDATE scadenzario SET pagato = ?, versione = versione + 1 WHERE ID = ?"),
                    {pagato ? 1 : 0, id}) > 0;
}

void DueDates::save(DueDate& d, const std::vector<SeriesRow>& series)
{
    store::Transaction tx(db_);
    // The series first, as the editor always did; the transaction makes the
    // order invisible to anyone reading the archive.
    if (!series.empty()) {
        // Every series day is checked before the first insert, so one closed day rejects the whole
        // series with nothing written.
        const store::ClosedPeriod closed(db_);
        for (const SeriesRow& r : series)
            closed.check(r.dataScad, QStringLiteral("impossibile registrare una scadenza del %1"));
        // One statement is reused for every row of the series; each row takes its date,
        // description and amount from the SeriesRow and the rest from d.
        store::Query q(db_, QStringLiteral("INSERT INTO scadenzario (") + kColumns
                                + QStringLiteral(") VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, 0)"));
        for (const SeriesRow& r : series) {
            q.bind(d.idConto)
                .bind(d.idCategoria)
                .bind(keyOrNull(d.idControparte))
                .bind(d.tipo)
                .bind(store::dates::toDbVariant(r.dataScad))
                .bind(r.descrizione)
                .bind(r.importo.toDouble())
                .bind(d.riferimento)
                .bind(store::dates::toDbVariant(d.dataDocumento))
                .exec();
        }
    }
    qint64 id = d.id;
    // A due date is new exactly when its id is 0, as kept by load and by this method.
    if (id == 0)
        id = insert(d);
    else
        update(d);
    tx.commit();
    // d.id is set only after the commit, so a throw before it leaves a new due date with id 0; a
    // newly inserted one gets versione 0 in d.
    if (d.id == 0)
        d.versione = 0;
    d.id = id;
}

const std::array<Frequenza, 11>& frequenze()
{
    // Each entry is id, giorni, descrizione, days, months; callers address it by position, so
    // position 3 is the monthly step, and exactly one of days or months is nonzero.
    static const std::array<Frequenza, 11> table = {{
        {1, 1, "Giornaliera", 1, 0},
        {2, 7, "Settimanale", 7, 0},
        {3, 15, "Quindicinale", 15, 0},
        {4, 30, "Mensile", 0, 1},
        {5, 60, "Bimestrale", 0, 2},
        {6, 90, "Trimestrale", 0, 3},
        {7, 120, "Quadrimestrale", 0, 4},
        {8, 180, "Semestrale", 0, 6},
        {9, 365, "Annuale", 0, 12},
        {10, 730, "Biennale", 0, 24},
        {11, 1095, "Triennale", 0, 36},
    }};
    return table;
}

QDate ProssimaData(QDate d, int posizione, bool fineMese)
{
    if (posizione < 0 || posizione >= int(frequenze().size()) || !d.isValid())
        return {};
    const Frequenza& f = frequenze()[size_t(posizione)];
    if (f.months == 0)
        return d.addDays(f.days);
    // QDate::addMonths keeps the day number and clamps it to a shorter month's end.
    const QDate next = d.addMonths(f.months);
    // With fineMese the day becomes the last of the target month: day 30 of a 30-day month stepped
    // one month into a 31-day month gives day 31, not 30.
    return fineMese ? QDate(next.year(), next.month(), next.daysInMonth()) : next;
}

QDateTime ProssimaData(const QDateTime& d, int posizione)
{
    if (!d.isValid())
        return {};
    // The date alone is stepped, without fineMese, and the original time of day is put back on the
    // result.
    const QDate next = ProssimaData(d.date(), posizione);
    if (!next.isValid())
        return {};
    return QDateTime(next, d.time());
}

bool fineMesePossibile(QDate start, int posizione)
{
    return start.isValid() && posizione >= 0 && posizione < int(frequenze().size())
           && frequenze()[size_t(posizione)].months > 0 && start.day() == start.daysInMonth();
}

std::vector<QDate> seriesDates(QDate start, int posizione, int n, bool fineMese)
{
    std::vector<QDate> out;
    if (n < 1 || posizione < 0 || posizione >= int(frequenze().size()) || !start.isValid())
        return out;
    // A fineMese request is ignored unless the start is a month's last day and the step is by
    // months.
    fineMese = fineMese && fineMesePossibile(start, posizione);
    out.reserve(size_t(n));
    QDate d = start;
    for (int i = 0; i < n; ++i) {
        // Each date is stepped from the previous result, so after a clamp from day 31 to day 30
        // every later date stays on day 30 unless fineMese is in force.
        d = ProssimaData(d, posizione, fineMese);
        out.push_back(d);
    }
    return out;
}

std::vector<SeriesRow> GeneraScadenze(const QDateTime& start, const QString& descrizione, store::Money importo, int n,
                                      int posizione, bool fineMese)
{
    // Only the calendar date counts: a start in an hour the clock skipped is
    // still a day of the calendar.
    std::vector<SeriesRow> out;
    // The start's time of day is dropped before stepping.
    const std::vector<QDate> dates = seriesDates(start.date(), posizione, n, fineMese);
    out.reserve(dates.size());
    for (const QDate& d : dates)
        out.push_back({d, descrizione, importo});
    return out;
}

Verdict Verifica(const DueDate& d, const QList<store::LookupRow>& conti, const QList<CategoryRow>& categorie)
{
    // A key of 0 or below never matches; otherwise a linear scan looks for a row with that id.
    auto listed = [](const auto& rows, qint64 id) {
        if (id <= 0)
            return false;
        for (const auto& r : rows)
            if (r.id == id)
                return true;
        return false;
    };
    if (!listed(conti, d.idConto))
        return {false, QStringLiteral("Selezionare il conto!"), DueField::Conto};
    if (!listed(categorie, d.idCategoria))
        return {false, QStringLiteral("Selezionare la categoria!"), DueField::Categoria};
    // A default Verdict is ok, with no message and no field to focus.
    return {};
}

} // namespace clb::duedates
