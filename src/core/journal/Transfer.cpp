/*
 * Turns a transfer between two accounts into its pair of journal rows and back again: a withdrawal
 * (tipo_movimento 1) and a deposit (tipo_movimento 0) joined by the withdrawal's ID in
 * ID_giro_conto. Transfer::load finds the pair from either leg and keeps each leg's ID and
 * version. Transfer::save later uses those to write only rows still as they were read, inside one
 * transaction. Before any write, every stored or new day is checked against the closed periods.
 * Transfer::remove moves the whole pair into the bin as one entry, and Verifica checks the
 * editor's fields before a save.
 */
#include "core/journal/Transfer.h"
#include <algorithm>
#include "core/store/Bin.h"
#include "core/store/ClosedPeriod.h"
#include "core/store/Dates.h"
#include "core/store/RowVersion.h"

namespace clb::journal {

// Looks up the opposite leg of the pair keyed by `key`: direction 1 searches the receipt leg (tipo
// 0), any other value the payment leg (tipo 1). With direction 1 and a deposit on account "Banca",
// the result is "[Deposito sul conto: Banca]".
QString GetGiroConto(store::Database& db, qint64 key, int direction)
{
    store::Query q(db, QStringLiteral(
        "SELECT tab_conti.nome AS conto FROM contalibro INNER JOIN tab_conti ON tab_conti.ID = contalibro.ID_conto "
        "WHERE contalibro.ID_giro_conto = ? AND tipo_movimento = ? ORDER BY contalibro.ID LIMIT 1"));
    // Bound as the other leg's type, so the caption names the account the money went to or came
    // from, not the caller's own account.
    q.bind(key).bind(direction == 1 ? 0 : 1).exec();
    if (!q.next())
        return {};
    const QString conto = q.text(QStringLiteral("conto"));
    return direction == 1 ? QStringLiteral("[Deposito sul conto: %1]").arg(conto)
                          : QStringLiteral("[Prelievo dal conto: %1]").arg(conto);
}

Transfer Transfer::nuovo(const QDate& today)
{
    Transfer t;
    t.dataPrelievo = today;
    t.dataDeposito = today;
    return t;
}

std::optional<Transfer> Transfer::load(store::Database& db, qint64 movementId)
{
    // Filtering on giro_conto keeps ordinary movements out, and a missing row gives a null value,
    // so both end up with link 0 and nullopt.
    const QVariant v = db.scalar(QStringLiteral("SELECT ID_giro_conto FROM contalibro WHERE ID = ? AND giro_conto <> 0"),
                                 {movementId});
    const qint64 link = v.isNull() ? 0 : v.toLongLong();
    if (link <= 0)
        return std::nullopt;
    Transfer t;
    t.link = link;
    {
        // The withdrawal leg carries the pair's description and amount; the lowest ID wins if the
        // link holds more than one payment row.
        store::Query q(db, QStringLiteral(
            "SELECT ID, versione, ID_conto, data_operazione, operazione, importo FROM contalibro "
            "WHERE ID_giro_conto = ? AND tipo_movimento = 1 ORDER BY ID LIMIT 1"));
        q.bind(link).exec();
        // A missing withdrawal leaves idPrelievo 0, which save() takes as a leg to write again.
        if (q.next()) {
            t.idPrelievo = q.integer(QStringLiteral("ID"));
            t.versionePrelievo = q.integer(QStringLiteral("versione"));
            t.dataPrelievo = q.dateTime(QStringLiteral("data_operazione")).date();
            t.contoPrelievo = q.integer(QStringLiteral("ID_conto"));
            t.operazione = q.text(QStringLiteral("operazione"));
            t.importo = q.money(QStringLiteral("importo"));
        }
    }
    {
        store::Query q(db, QStringLiteral(
            "SELECT ID, versione, ID_conto, data_operazione FROM contalibro "
            "WHERE ID_giro_conto = ? AND tipo_movimento = 0 ORDER BY ID LIMIT 1"));
        q.bind(link).exec();
        // A missing deposit leaves idDeposito 0 and an invalid dataDeposito, so Verifica stops the
        // save until a date is chosen.
        if (q.next()) {
            t.idDeposito = q.integer(QStringLiteral("ID"));
            t.versioneDeposito = q.integer(QStringLiteral("versione"));
            t.dataDeposito = q.dateTime(QStringLiteral("data_operazione")).date();
            t.contoDeposito = q.integer(QStringLiteral("ID_conto"));
        }
    }
    return t;
}

void Transfer::save(store::Database& db)
{
    // An exact two-decimal amount, as the currency field shows it.
    const double amount = importo.rounded2().toDouble();
    // Everything below is written inside this one transaction, so a throw before commit leaves
    // neither leg changed.
    store::Transaction tx(db);
    const store::ClosedPeriod closed(db);
    // For a stored pair, the days the legs have now count as well: a leg cannot be moved out of a
    // closed period, nor into one.
    for (const qint64 leg : {idPrelievo, idDeposito})
        if (link != 0 && leg != 0)
            closed.check(store::dates::fromDb(db.scalar(
                             QStringLiteral("SELECT data_operazione FROM contalibro WHERE ID = ?"), {leg})),
                         QStringLiteral("impossibile modificare il giro conto del %1"));
    closed.check(dataPrelievo, QStringLiteral("impossibile registrare un giro conto del %1"));
    closed.check(dataDeposito, QStringLiteral("impossibile registrare un giro conto del %1"));
    // A new pair: the withdrawal is written first because its own ID becomes the link that both
    // rows carry.
    if (link == 0) {
        store::Query w(db, QStringLiteral(
            "INSERT INTO contalibro (ID_conto, ID_categoria, ID_controparte, tipo_movimento, data_operazione, "
            "operazione, importo, giro_conto) VALUES (?, 0, 0, 1, ?, ?, ?, 1)"));
        w.bind(contoPrelievo).bind(store::dates::toDb(dataPrelievo)).bind(operazione).bind(amount).exec();
        const qint64 id = db.lastInsertId();
        db.exec(QStringLiteral("UPDATE contalibro SET ID_giro_conto = ? WHERE ID = ?"), {id, id});
        store::Query d(db, QStringLiteral(
            "INSERT INTO contalibro (ID_conto, ID_categoria, ID_controparte, tipo_movimento, data_operazione, "
            "operazione, importo, giro_conto, ID_giro_conto) VALUES (?, 0, 0, 0, ?, ?, ?, 1, ?)"));
        d.bind(contoDeposito).bind(store::dates::toDb(dataDeposito)).bind(operazione).bind(amount).bind(id).exec();
        const qint64 deposit = db.lastInsertId();
        // The object's fields change only after the commit, so a failed insert leaves it still a
        // new, unstored transfer.
        tx.commit();
        // only once everything is stored
        link = id;
        idPrelievo = id;
        idDeposito = deposit;
        versionePrelievo = versioneDeposito = 0;
        return;
    }
    const store::RowNoun noun{"Il giro conto"};
    // both legs were gone when it was read: nothing to write beside
    if (idPrelievo == 0 && idDeposito == 0)
        throw store::RowConflict(store::RowConflict::Kind::Deleted, noun);
    // The WHERE clause matches the ID, the version read and the link; a row changed by another
    // program, or deleted, updates nothing and checkVersioned throws.
    const QString upd = QStringLiteral(
        "UPDATE contalibro SET ID_conto = ?, data_operazione = ?, operazione = ?, importo = ?, versione = versione + 1 "
        "WHERE ID = ? AND versione = ? AND ID_giro_conto = ?");
    const QString add = QStringLiteral(
        "INSERT INTO contalibro (ID_conto, ID_categoria, ID_controparte, tipo_movimento, data_operazione, "
        "operazione, importo, giro_conto, ID_giro_conto) VALUES (?, 0, 0, ?, ?, ?, ?, 1, ?)");
    // The legs read are updated first, each only as it was read: one changed
    // or deleted meanwhile stops the whole save.
    if (idPrelievo != 0)
        store::checkVersioned(db, "contalibro", idPrelievo,
                              db.exec(upd, {contoPrelievo, store::dates::toDb(dataPrelievo), operazione, amount,
                                            idPrelievo, versionePrelievo, link}), noun);
    if (idDeposito != 0)
        store::checkVersioned(db, "contalibro", idDeposito,
                              db.exec(upd, {contoDeposito, store::dates::toDb(dataDeposito), operazione, amount,
                                            idDeposito, versioneDeposito, link}), noun);
    // A leg already missing when the pair was read (a pair left half-written
    // in the past) is written again beside the one just updated, rather than
    // reported as saved while it is not there.
    qint64 newPrelievo = idPrelievo, newDeposito = idDeposito;
    // Recreated legs take the pair's existing link, so load() finds them together with the updated
    // leg.
    if (idPrelievo == 0) {
        db.exec(add, {contoPrelievo, 1, store::dates::toDb(dataPrelievo), operazione, amount, link});
        newPrelievo = db.lastInsertId();
    }
    if (idDeposito == 0) {
        db.exec(add, {contoDeposito, 0, store::dates::toDb(dataDeposito), operazione, amount, link});
        newDeposito = db.lastInsertId();
    }
    tx.commit();
    // The new versions are worked out from the IDs as read, before those are replaced: an updated
    // leg goes from version 3 to 4, a recreated one starts at 0.
    versionePrelievo = idPrelievo == 0 ? 0 : versionePrelievo + 1;
    versioneDeposito = idDeposito == 0 ? 0 : versioneDeposito + 1;
    idPrelievo = newPrelievo;
    idDeposito = newDeposito;
}

// Both the link lookup and the bin move run in one transaction. An unknown movement gives a null
// value, which reads as 0, so nothing is removed and 0 is returned.
int Transfer::remove(store::Database& db, qint64 movementId, const QDateTime& when)
{
    store::Transaction tx(db);
    const qint64 link = db.scalar(QStringLiteral("SELECT ID_giro_conto FROM contalibro WHERE ID = ?"), {movementId})
                            .toLongLong();
    int n = 0;
    if (link > 0) {
        const store::ClosedPeriod closed(db);
        // Every row sharing the link is checked, so one leg in a closed period blocks removing the
        // whole pair.
        store::Query q(db, QStringLiteral("SELECT data_operazione FROM contalibro WHERE ID_giro_conto = ?"));
        q.bind(link).exec();
        while (q.next())
            closed.check(q.dateTime(QStringLiteral("data_operazione")),
                         QStringLiteral("impossibile eliminare il giro conto del %1"));
    }
    if (link > 0)
        n = store::Bin(db).put(store::BinKind::Giroconto, "contalibro", "ID_giro_conto", link, when);
    tx.commit();
    return n;
}

// Checks run in a fixed order: withdrawal date, withdrawal account, deposit account, deposit date,
// then two different accounts. An account is valid only if its ID is in `conti`, so the default 0
// fails unless a row has ID 0.
TransferVerdict Verifica(const Transfer& t, const QList<store::LookupRow>& conti)
{
    auto valid = [&](qint64 id) {
        return std::any_of(conti.begin(), conti.end(), [&](const store::LookupRow& r) { return r.id == id; });
    };
    if (!t.dataPrelievo.isValid())
        return {false, QStringLiteral("Selezionare la data di prelievo!"), TransferField::DataPrelievo};
    if (!valid(t.contoPrelievo))
        return {false, QStringLiteral("Selezionare il conto per il prelievo!"), TransferField::ContoPrelievo};
    if (!valid(t.contoDeposito))
        return {false, QStringLiteral("Selezionare il conto per il deposito!"), TransferField::ContoDeposito};
    if (!t.dataDeposito.isValid())
        return {false, QStringLiteral("Selezionare la data di deposito!"), TransferField::DataDeposito};
    if (t.contoPrelievo == t.contoDeposito)
        return {false, QStringLiteral("Il conto deposito deve essere diverso dal conto di prelievo!"),
                TransferField::ContoDeposito};
    return {};
}

} // namespace clb::journal
