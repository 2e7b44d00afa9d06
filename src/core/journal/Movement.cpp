/*
 * Reads, writes and removes one movement row of contalibro, and holds the helpers of its edit
 * form: the VAT inside a gross amount, filling a movement from a due item, the category tree for a
 * direction, the form's checks and the attachments caption. Every write first passes the operation
 * date through the closed-period check, and update and remove also check the date stored now.
 * Updates match on the row version, so a row changed since it was loaded is matched by no row and
 * checkVersioned gets that count. kColumns and values() share one column order, which INSERT and
 * UPDATE both rely on.
 */
#include "core/journal/Movement.h"
#include "core/journal/Attachments.h"
#include <QHash>
#include <algorithm>
#include "core/store/Bin.h"
#include "core/store/ClosedPeriod.h"
#include "core/store/Dates.h"
#include "core/store/RowVersion.h"

namespace clb::journal {

namespace {

// The order here must match values() item by item: fifteen columns for the INSERT's fifteen
// placeholders.
const QString kColumns = QStringLiteral(
    "ID_conto, ID_categoria, ID_controparte, tipo_movimento, data_operazione, operazione, riferimento, "
    "importo, iva_percentuale, iva, data_documento, data_competenza_inizio, data_competenza_fine, "
    "giro_conto, ID_giro_conto");

// A missing VAT percentage or transfer link is written as a typed null; amounts go as doubles and
// dates through the store's date conversion.
QVariantList values(const Movement& m)
{
    return {
        m.idConto,
        m.idCategoria,
        m.idControparte,
        m.tipo,
        store::dates::toDbVariant(m.dataOperazione),
        m.operazione,
        m.riferimento,
        m.importo.toDouble(),
        m.ivaPercentuale ? QVariant(*m.ivaPercentuale) : QVariant(QMetaType(QMetaType::Int)),
        m.iva.toDouble(),
        store::dates::toDbVariant(m.dataDocumento),
        store::dates::toDbVariant(m.competenzaInizio),
        store::dates::toDbVariant(m.competenzaFine),
        m.giroConto ? 1 : 0,
        m.idGiroConto ? QVariant(*m.idGiroConto) : QVariant(QMetaType(QMetaType::LongLong)),
    };
}

const store::RowNoun kNoun{"Il movimento"};

} // namespace

Movement Movement::nuovo(int tipo, const QDateTime& now)
{
    Movement m;
    // Seconds are kept and milliseconds dropped: 10:15:30.250 becomes 10:15:30.
    m.tipo = tipo;
    // The time of day of the creation stays until a date is picked.
    m.dataOperazione = QDateTime(now.date(), QTime(now.time().hour(), now.time().minute(), now.time().second()));
    m.ivaPercentuale = 22;
    return m;
}

std::optional<Movement> Movement::load(store::Database& db, qint64 id)
{
    store::Query q(db, QStringLiteral("SELECT ID, versione, ") + kColumns + QStringLiteral(" FROM contalibro WHERE ID = ?"));
    q.bind(id).exec();
    if (!q.next())
        return std::nullopt;
    Movement m;
    m.id = q.integer(QStringLiteral("ID"));
    m.versione = q.integer(QStringLiteral("versione"));
    m.idConto = q.integer(QStringLiteral("ID_conto"));
    m.idCategoria = q.integer(QStringLiteral("ID_categoria"));
    m.idControparte = q.integer(QStringLiteral("ID_controparte"));
    m.tipo = int(q.integer(QStringLiteral("tipo_movimento")));
    m.dataOperazione = q.dateTime(QStringLiteral("data_operazione"));
    m.operazione = q.text(QStringLiteral("operazione"));
    m.riferimento = q.text(QStringLiteral("riferimento"));
    m.importo = q.money(QStringLiteral("importo"));
    if (!q.isNull(QStringLiteral("iva_percentuale")))
        m.ivaPercentuale = int(q.integer(QStringLiteral("iva_percentuale")));
    m.iva = q.money(QStringLiteral("iva"));
    m.dataDocumento = q.dateTime(QStringLiteral("data_documento"));
    m.competenzaInizio = q.dateTime(QStringLiteral("data_competenza_inizio"));
    m.competenzaFine = q.dateTime(QStringLiteral("data_competenza_fine"));
    m.giroConto = q.boolean(QStringLiteral("giro_conto"));
    if (!q.isNull(QStringLiteral("ID_giro_conto")))
        m.idGiroConto = q.integer(QStringLiteral("ID_giro_conto"));
    return m;
}

void Movement::insert(store::Database& db)
{
    store::ClosedPeriod(db).check(dataOperazione, QStringLiteral("impossibile registrare un movimento del %1"));
    store::Query q(db, QStringLiteral("INSERT INTO contalibro (") + kColumns
                    + QStringLiteral(") VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)"));
    for (const QVariant& v : values(*this))
        q.bind(v);
    q.exec();
    // A new row starts at version 0, the value that update() then matches in its WHERE.
    id = db.lastInsertId();
    versione = 0;
}

void Movement::update(store::Database& db)
{
    store::Query q(db, QStringLiteral(
        "UPDATE contalibro SET ID_conto = ?, ID_categoria = ?, ID_controparte = ?, tipo_movimento = ?, "
        "data_operazione = ?, operazione = ?, riferimento = ?, importo = ?, iva_percentuale = ?, iva = ?, "
        "data_documento = ?, data_competenza_inizio = ?, data_competenza_fine = ?, giro_conto = ?, "
        "ID_giro_conto = ?, versione = versione + 1 WHERE ID = ? AND versione = ?"));
    const store::ClosedPeriod closed(db);
    // Both the stored date (where the row is now) and the new date are checked, so moving a
    // movement into or out of a closed period is refused either way.
    closed.check(store::dates::fromDb(db.scalar(QStringLiteral("SELECT data_operazione FROM contalibro WHERE ID = ?"), {id})),
                 QStringLiteral("impossibile modificare il movimento del %1"));
    closed.check(dataOperazione, QStringLiteral("impossibile spostare il movimento al %1"));
    for (const QVariant& v : values(*this))
        q.bind(v);
    // id and versione follow the fifteen values, filling the last two placeholders. With a stale
    // versione the WHERE matches nothing and the affected count is 0.
    q.bind(id).bind(versione).exec();
    store::checkVersioned(db, "contalibro", id, q.numRowsAffected(), kNoun);
    // The local version follows the database's versione + 1, so a later update from the same
    // object still matches.
    ++versione;
}

int Movement::remove(store::Database& db, qint64 id, const QDateTime& when)
{
    // The closed-period check and moving the row to the bin run in one transaction, committed only
    // after both.
    store::Transaction tx(db);
    store::ClosedPeriod(db).check(
        store::dates::fromDb(db.scalar(QStringLiteral("SELECT data_operazione FROM contalibro WHERE ID = ?"), {id})),
        QStringLiteral("impossibile eliminare il movimento del %1"));
    const int n = store::Bin(db).put(store::BinKind::Movimento, "contalibro", "ID", id, when);
    tx.commit();
    return n;
}

store::Money CalcolaIva(store::Money importo, int percentuale)
{
    // With p = -100 den is zero, and with p = 0 there is no VAT, so both return zero before any
    // division.
    const qint64 den = qint64(100 + percentuale) * 100;   // in cents of the amount's units
    if (den == 0 || percentuale == 0)
        return store::Money();
    // importo is in ten-thousandths: cents = units * p / ((100 + p) * 100). The
    // product needs more than 64 bits for large amounts.
    const __int128 num = __int128(importo.units()) * percentuale;
    // The sign is found once and the division is done on magnitudes, so rounding is half away from
    // zero for negative amounts too.
    const bool negative = (num < 0) != (den < 0);
    const __int128 an = num < 0 ? -num : num;
    const __int128 ad = den < 0 ? -den : den;
    // For example, 122.00 is 1,220,000 units. With p = 22, num = 26,840,000 and den = 12,200,
    // giving quotient 2200 and remainder 0: 2200 cents, which is 22.00.
    const __int128 cents = (an / ad) + ((an % ad) * 2 >= ad ? 1 : 0);
    if (cents > INT64_MAX)
        store::Money::tooLarge();
    return store::Money::fromCents(negative ? -qint64(cents) : qint64(cents));
}

// Returns false with m untouched when no due item has that ID. Otherwise it copies only these
// fields, and a null document date keeps m's own. The type, operation date, VAT and competence
// dates stay as the caller set them.
bool DaScadenza(store::Database& db, qint64 idScadenza, Movement& m)
{
    store::Query q(db, QStringLiteral(
        "SELECT ID_conto, ID_categoria, ID_controparte, operazione, importo, riferimento, data_documento "
        "FROM scadenzario WHERE ID = ?"));
    q.bind(idScadenza).exec();
    if (!q.next())
        return false;
    m.idConto = q.integer(QStringLiteral("ID_conto"));
    m.idCategoria = q.integer(QStringLiteral("ID_categoria"));
    m.idControparte = q.integer(QStringLiteral("ID_controparte"));
    m.operazione = q.text(QStringLiteral("operazione"));
    m.importo = q.money(QStringLiteral("importo"));
    m.riferimento = q.text(QStringLiteral("riferimento"));
    if (!q.isNull(QStringLiteral("data_documento")))
        m.dataDocumento = q.dateTime(QStringLiteral("data_documento"));
    return true;
}

QList<CategoryRow> CaricaCategorie(store::Database& db, int tipo)
{
    // Two statements for the whole tree: the main categories, then every
    // subcategory grouped under its main one in alphabetical order.
    QHash<qint64, QList<CategoryRow>> subs;
    {
        // Subcategories of every type are read. Those under a main category not listed below are
        // never looked up.
        store::Query q(db, QStringLiteral(
            "SELECT ID, descrizione, id_principale FROM tab_cat_movimenti "
            "WHERE COALESCE(id_principale, 0) <> 0 ORDER BY descrizione COLLATE ITALIAN, ID"));
        q.exec();
        while (q.next())
            subs[q.integer(QStringLiteral("id_principale"))].append(
                {q.integer(QStringLiteral("ID")), q.text(QStringLiteral("descrizione"))});
    }
    QList<CategoryRow> out;
    // Sorting by ID after the description gives equal descriptions a fixed order.
    store::Query q(db, QStringLiteral(
        "SELECT ID, descrizione FROM tab_cat_movimenti "
        "WHERE (tipo = ? OR tipo = 2) AND COALESCE(id_principale, 0) = 0 ORDER BY descrizione COLLATE ITALIAN, ID"));
    q.bind(tipo).exec();
    while (q.next()) {
        const qint64 id = q.integer(QStringLiteral("ID"));
        const QString main = q.text(QStringLiteral("descrizione"));
        out.append({id, main});
        // A main category without subcategories gets value()'s empty list, so it is added alone.
        for (const CategoryRow& s : subs.value(id))
            out.append({s.id, main + QStringLiteral(" -> ") + s.descrizione});
    }
    return out;
}

Verdict Verifica(const Movement& m, const QList<store::LookupRow>& conti, const QList<CategoryRow>& categorie,
                 bool analisiPeriodo)
{
    // The checks run in a fixed order and the first failure is returned with the field to focus.
    // An id not found in the lists given counts as not chosen.
    const bool contoOk = std::any_of(conti.begin(), conti.end(), [&](const store::LookupRow& r) { return r.id == m.idConto; });
    if (!contoOk)
        return {false, QStringLiteral("Selezionare il conto!"), MovementField::Conto};
    const bool catOk = std::any_of(categorie.begin(), categorie.end(),
                                   [&](const CategoryRow& r) { return r.id == m.idCategoria; });
    if (!catOk)
        return {false, QStringLiteral("Selezionare la categoria!"), MovementField::Categoria};
    // A start date without an end is always refused; an end without a start is refused only while
    // period analysis is on.
    if (m.competenzaInizio.isValid() && !m.competenzaFine.isValid())
        return {false,
                QStringLiteral("Se selezionata la data di inizio periodo è necessario inserire anche la da di fine periodo!"),
                MovementField::CompetenzaFine};
    if (analisiPeriodo && m.competenzaFine.isValid() && !m.competenzaInizio.isValid())
        return {false,
                QStringLiteral("Se selezionata la data di fine periodo è necessario inserire anche la da di inizio periodo!"),
                MovementField::CompetenzaInizio};
    return {};
}

QString ContaAllegati(const QString& folder)
{
    return QStringLiteral("Allegati (%1)").arg(Attachments(folder).count());
}

} // namespace clb::journal
