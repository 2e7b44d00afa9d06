/*
 * Implements the contact register and its category table on the open archive. list and get share
 * one SELECT (kSelect), whose columns read() takes by position, so the two must always change
 * together. store checks the code and name, rejects a code another contact holds, then inserts or
 * updates with a version check, and finally refreshes the looked-up category name. Empty texts are
 * written as NULL, and the tax fields and IBAN are normalised before writing. remove hands the row
 * to the bin instead of deleting it.
 */
#include "core/masterdata/Contacts.h"
#include "core/masterdata/TaxIds.h"
#include "core/store/Bin.h"
#include "core/store/RowVersion.h"

namespace clb::masterdata {

QList<store::LookupRow> Contacts::QAnagrafiche()
{
    // COALESCE keeps a NULL name or code from making the whole label NULL, e.g. name "Rossi" with
    // code "C01" gives "Rossi (C01)".
    return store::readLookup(db_, QStringLiteral(
        "SELECT ID, COALESCE(denominazione,'') || ' (' || COALESCE(codice,'') || ')' AS den_cod "
        "FROM anagrafiche ORDER BY denominazione COLLATE ITALIAN"));
}

QString Contact::vatId() const
{
    // Without a number the result is empty even when a country is set. A blank country falls back
    // to "IT", so " it" with "0123 " gives "IT0123".
    if (partitaIva.trimmed().isEmpty())
        return QString();
    const QString country = paeseIva.trimmed().isEmpty() ? QStringLiteral("IT") : paeseIva.trimmed().toUpper();
    return country + partitaIva.trimmed().toUpper();
}

QStringList Contacts::warnings(const Contact& c)
{
    // Messages are collected in a fixed order (VAT number, fiscal code, IBAN); each check
    // contributes only when it returns a non-empty text.
    QStringList out;
    const QString vat = checkVatNumber(c.paeseIva, c.partitaIva);
    if (!vat.isEmpty())
        out << vat;
    const QString cf = checkFiscalCode(c.codiceFiscale);
    if (!cf.isEmpty())
        out << cf;
    const QString iban = checkIban(c.iban);
    if (!iban.isEmpty())
        out << iban;
    return out;
}

QString addressLine(const Contact& c)
{
    QString s;
    // Each separator belongs to the part that follows it, so a contact with no street starts with
    // " - ", e.g. " - 20100 Milano".
    if (!c.indirizzo.isEmpty())
        s += c.indirizzo;
    if (!c.cap.isEmpty())
        s += QStringLiteral(" - ") + c.cap;
    if (!c.citta.isEmpty())
        s += QLatin1Char(' ') + c.citta;
    if (!c.provincia.isEmpty())
        s += QStringLiteral(" (") + c.provincia + QLatin1Char(')');
    if (!c.nazione.isEmpty())
        s += QLatin1Char(' ') + c.nazione;
    return s;
}

namespace {

const char* kSelect =
    "SELECT a.ID, a.ID_tab_cat_anagrafiche, a.codice, a.denominazione, a.indirizzo, a.cap, a.citta, "
    "a.provincia, a.nazione, a.referente, a.telefono, a.cellulare, a.fax, a.altro, a.email, a.pec, "
    "a.web, a.note, c.categoria AS lkp_categoria, a.paese_iva, a.partita_iva, a.codice_fiscale, "
    "a.codice_destinatario, a.iban, a.versione "
    "FROM anagrafiche a LEFT JOIN tab_cat_anagrafiche c ON c.ID = a.ID_tab_cat_anagrafiche";

// By position, in the order of kSelect: looking fields up by name costs a
// record per value, which a list of many thousand contacts feels.
Contact read(store::Query& q)
{
    // Positions 0 to 24 follow kSelect's column order. Position 18 comes from the LEFT JOIN, so a
    // contact without a category reads an empty name and a NULL category ID reads as 0.
    auto t = [&q](int i) { return q.value(i).toString(); };
    Contact c;
    c.id = q.value(0).toLongLong();
    c.idCategoria = q.value(1).toLongLong();
    c.codice = t(2);
    c.denominazione = t(3);
    c.indirizzo = t(4);
    c.cap = t(5);
    c.citta = t(6);
    c.provincia = t(7);
    c.nazione = t(8);
    c.referente = t(9);
    c.telefono = t(10);
    c.cellulare = t(11);
    c.fax = t(12);
    c.altro = t(13);
    c.email = t(14);
    c.pec = t(15);
    c.web = t(16);
    c.note = t(17);
    c.categoria = t(18);
    c.paeseIva = t(19);
    c.partitaIva = t(20);
    c.codiceFiscale = t(21);
    c.codiceDestinatario = t(22);
    c.iban = t(23);
    c.versione = q.value(24).toLongLong();
    return c;
}

// Empty texts are stored as null, like a field left blank in the panel.
QVariant orNull(const QString& s)
{
    return s.isEmpty() ? QVariant() : QVariant(s);
}

} // namespace

QList<Contact> Contacts::list(const QString& search)
{
    QList<Contact> out;
    // A blank-only search lists everyone, ordered by code, with ID breaking ties between equal
    // codes.
    if (search.trimmed().isEmpty()) {
        store::Query q(db_, QString::fromLatin1(kSelect) + QStringLiteral(" ORDER BY a.codice COLLATE ITALIAN, a.ID"));
        q.exec();
        while (q.next())
            out << read(q);
        return out;
    }
    // The text is not escaped, so "%" and "_" typed by the user act as LIKE wildcards.
    const QString like = QLatin1Char('%') + search + QLatin1Char('%');
    // The VAT clause compares against country plus number, with an empty or NULL country counted
    // as "IT". Because the pattern is "%text%", searching the number alone also matches. When
    // partita_iva is empty or NULL the CASE yields NULL, which never matches.
    store::Query q(db_, QString::fromLatin1(kSelect) + QStringLiteral(
        " WHERE a.codice = ? OR a.denominazione LIKE ? OR a.referente LIKE ? OR a.note LIKE ? OR a.citta LIKE ?"
        " OR CASE WHEN a.partita_iva <> '' THEN COALESCE(NULLIF(a.paese_iva, ''), 'IT') || a.partita_iva END LIKE ?"
        " OR a.codice_fiscale LIKE ?"
        " OR a.iban LIKE ?"
        " ORDER BY a.codice COLLATE ITALIAN, a.ID"));
    // The first bind is the exact-code test and takes the text untouched. The other seven fill the
    // LIKE placeholders in order.
    q.bind(search).bind(like).bind(like).bind(like).bind(like).bind(like).bind(like).bind(like).exec();
    while (q.next())
        out << read(q);
    return out;
}

std::optional<Contact> Contacts::get(qint64 id)
{
    store::Query q(db_, QString::fromLatin1(kSelect) + QStringLiteral(" WHERE a.ID = ?"));
    q.bind(id).exec();
    if (!q.next())
        return std::nullopt;
    return read(q);
}

QString Contacts::proposeCode()
{
    // Only codes made of digits count, and they are compared as numbers: the
    // largest text ("9999" after "10000") is not the largest number.
    const QVariant max = db_.scalar(QStringLiteral(
        "SELECT MAX(CAST(codice AS INTEGER)) FROM anagrafiche "
        "WHERE codice <> '' AND codice NOT GLOB '*[^0-9]*'"));
    // MAX over no qualifying rows yields NULL, hence the "0001" start.
    if (!max.isValid() || max.isNull())
        return QStringLiteral("0001");
    // Padding gives at least four digits, e.g. max 41 gives "0042" and max 10000 gives "10001".
    return QStringLiteral("%1").arg(max.toLongLong() + 1, 4, 10, QLatin1Char('0'));
}

void Contacts::store(Contact& c)
{
    // The trimmed code is written back into the caller's contact as well as stored.
    c.codice = c.codice.trimmed();
    if (c.codice.isEmpty())
        throw Refusal(QStringLiteral("Il codice non può essere lasciato vuoto"));
    if (c.denominazione.trimmed().isEmpty())
        throw Refusal(QStringLiteral("La denominazione non può essere lasciata vuota"));

    // The unique index would refuse the row too; say plainly who has the code.
    store::Query dup(db_, QStringLiteral("SELECT denominazione FROM anagrafiche WHERE codice = ? AND ID <> ?"));
    dup.bind(c.codice).bind(c.id).exec();
    if (dup.next())
        throw Refusal(QStringLiteral("Il codice %1 è già assegnato all'anagrafica \"%2\".\n"
                                     "Indicare un codice diverso.")
                          .arg(c.codice, dup.text(QStringLiteral("denominazione"))));

    // The order must match both the INSERT column list and the UPDATE SET list, since binding is
    // positional.
    const QVariantList values = {
        c.idCategoria, c.codice, c.denominazione, orNull(c.indirizzo), orNull(c.cap), orNull(c.citta),
        orNull(c.provincia), orNull(c.nazione), orNull(c.referente), orNull(c.telefono),
        orNull(c.cellulare), orNull(c.fax), orNull(c.altro), orNull(c.email), orNull(c.pec),
        orNull(c.web), orNull(c.note), orNull(c.paeseIva.trimmed().toUpper()),
        orNull(c.partitaIva.trimmed().toUpper()), orNull(c.codiceFiscale.trimmed().toUpper()),
        orNull(c.codiceDestinatario.trimmed().toUpper()), orNull(compactIban(c.iban))};
    if (c.id == 0) {
        store::Query q(db_, QStringLiteral(
            "INSERT INTO anagrafiche (ID_tab_cat_anagrafiche, codice, denominazione, indirizzo, cap, citta, "
            "provincia, nazione, referente, telefono, cellulare, fax, altro, email, pec, web, note, "
            "paese_iva, partita_iva, codice_fiscale, codice_destinatario, iban) "
            "VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)"));
        for (const QVariant& v : values)
            q.bind(v);
        q.exec();
        c.id = q.lastInsertId();
        // The caller's copy now carries the new ID and version 0, ready for a later update.
        c.versione = 0;
    } else {
        store::Query q(db_, QStringLiteral(
            "UPDATE anagrafiche SET ID_tab_cat_anagrafiche = ?, codice = ?, denominazione = ?, indirizzo = ?, "
            "cap = ?, citta = ?, provincia = ?, nazione = ?, referente = ?, telefono = ?, cellulare = ?, "
            "fax = ?, altro = ?, email = ?, pec = ?, web = ?, note = ?, paese_iva = ?, partita_iva = ?, "
            "codice_fiscale = ?, codice_destinatario = ?, iban = ?, versione = versione + 1 WHERE ID = ? AND versione = ?"));
        for (const QVariant& v : values)
            q.bind(v);
        q.bind(c.id).bind(c.versione).exec();
        // Zero affected rows is handed to checkVersioned, which, per the header, reports the
        // conflict as store::RowConflict; on success the local copy follows the stored increment.
        store::checkVersioned(db_, "anagrafiche", c.id, q.numRowsAffected(), {"L'anagrafica", true});
        ++c.versione;
    }
    // The category name is not stored with the contact, so it is looked up again to keep the
    // caller's copy consistent with the saved category ID.
    if (c.idCategoria != 0)
        c.categoria = db_.scalar(QStringLiteral("SELECT categoria FROM tab_cat_anagrafiche WHERE ID = ?"),
                                 {c.idCategoria}).toString();
    else
        c.categoria.clear();
}

void Contacts::remove(qint64 id, const QDateTime& when)
{
    // The row goes to the bin under the kind Anagrafica, identified by table, key column and ID,
    // stamped with `when`.
    store::Bin(db_).put(store::BinKind::Anagrafica, "anagrafiche", "ID", id, when);
}

namespace {

QList<ContactCategory> readCategories(store::Database& db, const QString& sql)
{
    QList<ContactCategory> out;
    store::Query q(db, sql);
    q.exec();
    while (q.next())
        out << ContactCategory{q.integer(QStringLiteral("ID")), q.text(QStringLiteral("categoria"))};
    return out;
}

} // namespace

QList<ContactCategory> Contacts::categories()
{
    return readCategories(db_, QStringLiteral("SELECT ID, categoria FROM tab_cat_anagrafiche ORDER BY ID"));
}

QList<ContactCategory> Contacts::categoriesByName()
{
    return readCategories(db_, QStringLiteral("SELECT ID, categoria FROM tab_cat_anagrafiche ORDER BY categoria COLLATE ITALIAN"));
}

qint64 Contacts::addCategory(const QString& name)
{
    // A blank name inserts nothing and returns 0; a non-blank one is stored untrimmed.
    if (name.trimmed().isEmpty())
        return 0;
    store::Query q(db_, QStringLiteral("INSERT INTO tab_cat_anagrafiche (categoria) VALUES (?)"));
    q.bind(name).exec();
    return q.lastInsertId();
}

void Contacts::renameCategory(qint64 id, const QString& name)
{
    db_.exec(QStringLiteral("UPDATE tab_cat_anagrafiche SET categoria = ? WHERE ID = ?"), {name, id});
}

void Contacts::removeCategory(qint64 id)
{
    // Only the category row is deleted here.
    db_.exec(QStringLiteral("DELETE FROM tab_cat_anagrafiche WHERE ID = ?"), {id});
}

} // namespace clb::masterdata
