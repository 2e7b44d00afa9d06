/*
 * Reads and writes the firm's own record in the azienda table, always working on the row with the
 * lowest ID. load fills a CompanyData from that row, or returns the struct's defaults when the
 * table is empty. GetDenominazione builds on load to produce the greeting name. save updates that
 * same row, or inserts one when none matches, all inside one transaction.
 */
#include "core/masterdata/Company.h"

namespace clb::masterdata {

CompanyData Company::load(store::Database& db)
{
    CompanyData d;
    // ORDER BY ID with LIMIT 1 picks the lowest ID, so any further rows are ignored here, just as
    // save ignores them.
    store::Query q(db, QStringLiteral("SELECT ID, denominazione, indirizzo, cap, citta, provincia, nazione, telefono, fax, email, "
                               "paese_iva, partita_iva, codice_fiscale "
                               "FROM azienda ORDER BY ID LIMIT 1"));
    q.exec();
    // An empty table yields the defaults: id 0, paeseIva "IT" and every other text empty.
    if (!q.next())
        return d;
    d.id = q.integer(QStringLiteral("ID"));
    d.denominazione = q.text(QStringLiteral("denominazione"));
    d.indirizzo = q.text(QStringLiteral("indirizzo"));
    d.cap = q.text(QStringLiteral("cap"));
    d.citta = q.text(QStringLiteral("citta"));
    d.provincia = q.text(QStringLiteral("provincia"));
    d.nazione = q.text(QStringLiteral("nazione"));
    d.telefono = q.text(QStringLiteral("telefono"));
    d.fax = q.text(QStringLiteral("fax"));
    d.email = q.text(QStringLiteral("email"));
    // A NULL country keeps the default "IT" instead of turning into an empty string.
    if (!q.isNull(QStringLiteral("paese_iva")))
        d.paeseIva = q.text(QStringLiteral("paese_iva"));
    d.partitaIva = q.text(QStringLiteral("partita_iva"));
    d.codiceFiscale = q.text(QStringLiteral("codice_fiscale"));
    return d;
}

QString Company::GetDenominazione(store::Database& db)
{
    const QString d = load(db).denominazione;
    // A name of blanks only counts as missing, so "  " gives "Benvenuto". Otherwise the name is
    // returned as stored, untrimmed.
    return d.trimmed().isEmpty() ? QStringLiteral("Benvenuto") : d;
}

qint64 Company::save(store::Database& db, const CompanyData& d)
{
    // Each text is cut to its column size. The three tax fields are also trimmed and upper-cased,
    // so " it " is stored as "IT".
    const QVariantList values = {d.denominazione.left(kDenominazione), d.indirizzo.left(kIndirizzo), d.cap.left(kCap),
                                 d.citta.left(kCitta), d.provincia.left(kProvincia), d.nazione.left(kNazione),
                                 d.telefono.left(kTelefono), d.fax.left(kFax), d.email.left(kEmail),
                                 d.paeseIva.trimmed().toUpper().left(kPaeseIva),
                                 d.partitaIva.trimmed().toUpper().left(kPartitaIva),
                                 d.codiceFiscale.trimmed().toUpper().left(kCodiceFiscale)};
    store::Transaction tx(db);
    qint64 id = d.id;
    // A caller that never loaded the row (id 0) still updates the existing first row rather than
    // adding a second one.
    if (id == 0)
        id = db.scalar(QStringLiteral("SELECT ID FROM azienda ORDER BY ID LIMIT 1")).toLongLong();
    int changed = 0;
    if (id != 0) {
        QVariantList withId = values;
        withId.append(id);
        changed = db.exec(QStringLiteral("UPDATE azienda SET denominazione = ?, indirizzo = ?, cap = ?, citta = ?, "
                                         "provincia = ?, nazione = ?, telefono = ?, fax = ?, email = ?, paese_iva = ?, "
                                         "partita_iva = ?, codice_fiscale = ? WHERE ID = ?"),
                          withId);
    }
    // Nothing was updated, either because the table is empty or because the given ID no longer
    // exists, so a fresh row is inserted and its new ID is returned instead.
    if (changed == 0) {
        store::Query q(db, QStringLiteral("INSERT INTO azienda (denominazione, indirizzo, cap, citta, provincia, nazione, "
                                   "telefono, fax, email, paese_iva, partita_iva, codice_fiscale) "
                                   "VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)"));
        for (const QVariant& v : values)
            q.bind(v);
        q.exec();
        id = q.lastInsertId();
    }
    tx.commit();
    return id;
}

} // namespace clb::masterdata
