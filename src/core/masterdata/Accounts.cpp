/*
 * Reads and writes the rows of tab_conti and provides the fixed list of account kinds. Every read
 * goes through one column list and a single row reader, so list() and get() fill Account the same
 * way. store() validates the account, normalises it, then inserts it or updates it under its
 * version. Removal is refused while journal movements still name the account.
 */
#include "core/masterdata/Accounts.h"
#include "core/store/Dates.h"
#include "core/store/RowVersion.h"

namespace clb::masterdata {

QList<store::LookupRow> Accounts::QConti()
{
    return store::readLookup(db_, QStringLiteral("SELECT ID, nome FROM tab_conti ORDER BY nome COLLATE ITALIAN"));
}

const QList<AccountKind>& accountKinds()
{
    // Built on the first call and shared after that; the order of this list is the order in which
    // the kinds are offered.
    static const QList<AccountKind> kinds = {
        {0, QStringLiteral("Cassa")},
        {1, QStringLiteral("C/C Bancario")},
        {2, QStringLiteral("C/C Postale")},
        {3, QStringLiteral("Libretto Bancario")},
        {4, QStringLiteral("Libretto Postale")},
        {5, QStringLiteral("C/Titoli")},
        {6, QStringLiteral("Carta Credito")},
        {7, QStringLiteral("Altro")},
    };
    return kinds;
}

QString accountKindText(int tipo)
{
    // A linear search by code: 6 gives "Carta Credito", while 8 or -1 give an empty string, which
    // store() treats as no kind chosen.
    for (const AccountKind& k : accountKinds())
        if (k.tipo == tipo)
            return k.descrizione;
    return QString();
}

namespace {

const char* kSelect = "SELECT ID, tipo, nome, data_apertura, note, saldo_iniziale, versione, iban FROM tab_conti";

Account read(store::Query& q)
{
    Account a;
    a.id = q.integer(QStringLiteral("ID"));
    // A NULL kind leaves tipo empty instead of reading as 0 ("Cassa").
    if (!q.isNull(QStringLiteral("tipo")))
        a.tipo = int(q.integer(QStringLiteral("tipo")));
    a.nome = q.text(QStringLiteral("nome"));
    a.dataApertura = q.dateTime(QStringLiteral("data_apertura"));
    a.note = q.text(QStringLiteral("note"));
    a.saldoIniziale = q.money(QStringLiteral("saldo_iniziale"));
    a.versione = q.integer(QStringLiteral("versione"));
    a.iban = q.text(QStringLiteral("iban"));
    return a;
}

} // namespace

QList<Account> Accounts::list()
{
    QList<Account> out;
    store::Query q(db_, QString::fromLatin1(kSelect) + QStringLiteral(" ORDER BY ID"));
    q.exec();
    while (q.next())
        out << read(q);
    return out;
}

std::optional<Account> Accounts::get(qint64 id)
{
    store::Query q(db_, QString::fromLatin1(kSelect) + QStringLiteral(" WHERE ID = ?"));
    q.bind(id).exec();
    if (!q.next())
        return std::nullopt;
    return read(q);
}

Account Accounts::blank()
{
    return Account{};
}

void Accounts::store(Account& a)
{
    if (a.nome.trimmed().isEmpty())
        throw Refusal(QStringLiteral("Il nome del conto non può essere lasciato vuoto."));
    // Both an unset kind and a code outside the list are refused before anything is written.
    if (!a.tipo || accountKindText(*a.tipo).isEmpty())
        throw Refusal(QStringLiteral("Scegliere un tipo di conto."));

    // An empty note is stored as NULL, not as an empty text.
    const QVariant note = a.note.isEmpty() ? QVariant() : QVariant(a.note);
    // kept compact (no blanks, upper case), the form statements name it in
    QString compact;
    // Only letters and digits are kept, in upper case: "ab 12-cd" becomes "AB12CD". The compacted
    // form is written back into the caller's Account as well.
    for (QChar c : a.iban)
        if (c.isLetterOrNumber())
            compact += c.toUpper();
    a.iban = compact;
    const QVariant iban = compact.isEmpty() ? QVariant() : QVariant(compact);
    if (a.id == 0) {
        store::Query q(db_, QStringLiteral(
            "INSERT INTO tab_conti (tipo, nome, data_apertura, note, saldo_iniziale, iban) VALUES (?, ?, ?, ?, ?, ?)"));
        q.bind(*a.tipo).bind(a.nome).bind(store::dates::toDbVariant(a.dataApertura)).bind(note)
            .bind(a.saldoIniziale.toDouble()).bind(iban).exec();
        a.id = q.lastInsertId();
        a.versione = 0;
    } else {
        // The update leaves data_apertura untouched; the version in the WHERE clause makes a stale
        // copy update no row.
        store::Query q(db_, QStringLiteral(
            "UPDATE tab_conti SET tipo = ?, nome = ?, note = ?, saldo_iniziale = ?, iban = ?, versione = versione + 1 "
            "WHERE ID = ? AND versione = ?"));
        q.bind(*a.tipo).bind(a.nome).bind(note).bind(a.saldoIniziale.toDouble()).bind(iban).bind(a.id).bind(a.versione).exec();
        store::checkVersioned(db_, "tab_conti", a.id, q.numRowsAffected(), {"Il conto"});
        // Mirrors versione + 1 in the table, so the same object can be stored again without a
        // conflict.
        ++a.versione;
    }
}

int Accounts::movementCount(qint64 id)
{
    return db_.scalar(QStringLiteral("SELECT COUNT(ID) AS c_id FROM contalibro WHERE ID_conto = ?"), {id}).toInt();
}

QString Accounts::deleteRefusal(qint64 id)
{
    const int n = movementCount(id);
    if (n > 0)
        return QStringLiteral("Non è possibile eliminare il conto in quanto esistono %1 movimenti relazionati al conto.")
            .arg(n);
    return QString();
}

// The check and the DELETE are separate statements, with no transaction around them.
void Accounts::remove(qint64 id)
{
    const QString why = deleteRefusal(id);
    if (!why.isEmpty())
        throw Refusal(why);
    db_.exec(QStringLiteral("DELETE FROM tab_conti WHERE ID = ?"), {id});
}

} // namespace clb::masterdata
