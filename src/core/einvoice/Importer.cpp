/*
 * Imports parsed electronic invoices into the archive in two phases. The constructor caches the
 * firm's VAT key and tax code, plus the contacts indexed by VAT key and by tax code. preview
 * builds an ImportPlan with one row per invoice body and one per unreadable or non-invoice
 * document, guesses each direction from which side is the firm, then runs match on every invoice
 * row with a fresh Pass: a snapshot of the closed period, the keys already archived, the keys
 * claimed in this batch and cached account/category proposals. setDirection rematches after a user
 * choice. run checks the plan, then in one transaction creates missing contacts, invoice rows, due
 * dates and stored files, removing written folders if anything throws.
 */
#include "core/einvoice/Importer.h"
#include <QSet>
#include "core/duedates/DueDate.h"
#include "core/einvoice/InvoiceFiles.h"
#include "core/masterdata/Company.h"
#include "core/masterdata/Contacts.h"
#include "core/masterdata/Refusal.h"
#include "core/store/ClosedPeriod.h"
#include "core/store/Database.h"
#include "core/store/Dates.h"

namespace clb::einvoice {

using store::Money;

namespace {

// A VAT number as the archive may hold it: the country apart or in front.
QString vatKey(const QString& country, const QString& number)
{
    // Normalises a VAT number so archive and file forms compare equal. ("", "12345678901") gives
    // "IT12345678901". ("IT", "IT 12345678901") moves the letter prefix out and gives the same.
    // ("DE", "ATU1") keeps the letters, because they differ from the given country, and gives
    // "DEATU1". An empty number gives an empty key.
    QString n = number.trimmed().toUpper();
    n.remove(QLatin1Char(' '));
    if (n.isEmpty())
        return QString();
    QString c = country.trimmed().toUpper();
    if (n.size() > 2 && n[0].isLetter() && n[1].isLetter() && (c.isEmpty() || n.startsWith(c))) {
        c = n.left(2);
        n = n.mid(2);
    }
    return (c.isEmpty() ? QStringLiteral("IT") : c) + n;
}

// Compares names ignoring case and runs of whitespace.
QString same(const QString& s)
{
    return s.simplified().toCaseFolded();
}

// The key of an imported invoice in the archive's form.
struct InvoiceKey {
    int direzione;
    QString controparte, numero, data;
    QString joined() const
    {
        // The four fields joined with the 0x1f separator form the string that Pass keeps in its
        // sets of imported and seen keys.
        return QString::number(direzione) + QLatin1Char('\x1f') + controparte + QLatin1Char('\x1f') + numero
               + QLatin1Char('\x1f') + data;
    }
};

InvoiceKey keyOf(const Invoice& inv, Direction d, const QString& counterparty)
{
    // Number trimmed and date in database form, matching the columns of fatture_elettroniche.
    return {int(d), counterparty, inv.numero.trimmed(), store::dates::toDb(inv.data)};
}

bool alreadyImported(store::Database& db, const InvoiceKey& k)
{
    return db.scalar(QStringLiteral("SELECT COUNT(*) FROM fatture_elettroniche WHERE direzione = ? AND "
                                    "chiave_controparte = ? AND numero = ? AND data_documento = ?"),
                     {k.direzione, k.controparte, k.numero, k.data}).toLongLong() > 0;
}

const Party& counterpartyOf(const Invoice& inv, Direction d)
{
    // For an issued invoice the counterparty is the customer; for any other direction it is the
    // supplier.
    return d == Direction::Emessa ? inv.cessionario : inv.cedente;
}

} // namespace

std::vector<Installment> installmentsOf(const Invoice& inv, Direction d)
{
    // tipo is 0 for issued and 1 for any other direction, and a credit note swaps them. A missing
    // due date is the reference date, or else the invoice date, plus giorni, e.g. 10 March plus 30
    // days gives 9 April. An invoice without payments gets one installment of its total on its own
    // date.
    int tipo = d == Direction::Emessa ? 0 : 1;
    if (isCreditNote(inv.tipoDocumento))
        tipo = 1 - tipo;
    std::vector<Installment> out;
    for (const Payment& p : inv.pagamenti) {
        QDate when = p.dataScadenza;
        if (!when.isValid()) {
            when = p.dataRiferimento.isValid() ? p.dataRiferimento : inv.data;
            if (p.giorni)
                when = when.addDays(*p.giorni);
        }
        out.push_back({when, p.importo, tipo});
    }
    if (out.empty())
        out.push_back({inv.data, inv.totale(), tipo});
    return out;
}

namespace {

QString plural(int n, const char* one, const char* many)
{
    return QString::number(n) + QLatin1Char(' ') + QString::fromUtf8(n == 1 ? one : many);
}

} // namespace

QString directionName(Direction d)
{
    switch (d) {
    case Direction::Emessa: return QStringLiteral("emessa");
    case Direction::Ricevuta: return QStringLiteral("ricevuta");
    case Direction::Unknown: break;
    }
    // Unknown, and any value outside the cases, reads as "da scegliere".
    return QStringLiteral("da scegliere");
}

QString nationName(const QString& code)
{
    static const QHash<QString, QString> names = {
        {QStringLiteral("IT"), QStringLiteral("Italia")},       {QStringLiteral("DE"), QStringLiteral("Germania")},
        {QStringLiteral("FR"), QStringLiteral("Francia")},      {QStringLiteral("US"), QStringLiteral("Usa")},
        {QStringLiteral("ES"), QStringLiteral("Spagna")},       {QStringLiteral("GR"), QStringLiteral("Grecia")},
        {QStringLiteral("GB"), QStringLiteral("Gran Bretagna")}, {QStringLiteral("AT"), QStringLiteral("Austria")},
        {QStringLiteral("CH"), QStringLiteral("Svizzera")},     {QStringLiteral("SM"), QStringLiteral("San Marino")},
        {QStringLiteral("BE"), QStringLiteral("Belgio")},       {QStringLiteral("NL"), QStringLiteral("Paesi Bassi")},
        {QStringLiteral("PT"), QStringLiteral("Portogallo")},   {QStringLiteral("IE"), QStringLiteral("Irlanda")},
        {QStringLiteral("LU"), QStringLiteral("Lussemburgo")},  {QStringLiteral("PL"), QStringLiteral("Polonia")},
        {QStringLiteral("SI"), QStringLiteral("Slovenia")},     {QStringLiteral("HR"), QStringLiteral("Croazia")},
        {QStringLiteral("RO"), QStringLiteral("Romania")},      {QStringLiteral("CN"), QStringLiteral("Cina")},
    };
    const QString c = code.trimmed().toUpper();
    // Codes without a name come back trimmed and upper-cased, e.g. " jp" gives "JP".
    return names.value(c, c);
}

QString PlanRow::stateText() const
{
    switch (state) {
    case State::Nuova: return QStringLiteral("nuova");
    case State::ContattoNuovo: return QStringLiteral("contatto nuovo");
    case State::GiaImportata: return QStringLiteral("già importata");
    case State::DirezioneDaScegliere:
        return QStringLiteral("la ditta non è né cedente né cessionario: scegliere emessa o ricevuta");
    case State::TipoNonGestito:
    case State::PeriodoChiuso:
    case State::NonFattura:
    // These states show the message match or preview stored on the row.
    case State::Errore: return message;
    }
    return message;
}

QString ImportResult::summary() const
{
    // E.g. 2 imported and 1 already present give "2 fatture importate, 1 già presente". Unreadable
    // files are appended last, followed by their problems joined with "; ".
    QStringList parts;
    parts << plural(imported, "fattura importata", "fatture importate");
    if (alreadyPresent > 0)
        parts << plural(alreadyPresent, "già presente", "già presenti");
    if (skipped > 0)
        parts << plural(skipped, "non importata", "non importate");
    if (notInvoices > 0)
        parts << plural(notInvoices, "file non è una fattura", "file non sono fatture");
    QString s = parts.join(QStringLiteral(", "));
    if (unreadable > 0)
        s += QStringLiteral(", ") + plural(unreadable, "file non leggibile", "file non leggibili") + QStringLiteral(": ")
             + problems.join(QStringLiteral("; "));
    return s;
}

QString Importer::description(const Invoice& inv, const QString& counterparty)
{
    return QStringLiteral("Fattura N. %1 del %2 – %3")
        .arg(inv.numero.trimmed(), store::dates::toItalian(inv.data), counterparty);
}

Importer::Importer(store::Database& db) : db_(db)
{
    // The firm's identifiers are normalised exactly as the counterparties' are, so preview can
    // compare them directly.
    const masterdata::CompanyData firm = masterdata::Company::load(db);
    firmVat_ = vatKey(firm.paeseIva, firm.partitaIva);
    firmCf_ = firm.codiceFiscale.trimmed().toUpper();
    store::Query q(db, QStringLiteral(
        "SELECT ID, denominazione, indirizzo, cap, citta, provincia, iban, paese_iva, partita_iva, codice_fiscale "
        "FROM anagrafiche WHERE COALESCE(partita_iva, '') <> '' OR COALESCE(codice_fiscale, '') <> '' ORDER BY ID"));
    // Only contacts with a VAT number or tax code are loaded, since findContact can look up
    // nothing else.
    q.exec();
    while (q.next()) {
        Known k;
        k.id = q.value(0).toLongLong();
        k.denominazione = q.value(1).toString();
        k.indirizzo = q.value(2).toString();
        k.cap = q.value(3).toString();
        k.citta = q.value(4).toString();
        k.provincia = q.value(5).toString();
        k.iban = q.value(6).toString();
        const QString vat = vatKey(q.value(7).toString(), q.value(8).toString());
        const QString cf = q.value(9).toString().trimmed().toUpper();
        // the oldest contact wins when several share a number
        if (!vat.isEmpty() && !byVat_.contains(vat))
            byVat_.insert(vat, k);
        if (!cf.isEmpty() && !byCf_.contains(cf))
            byCf_.insert(cf, k);
    }
}

const Importer::Known* Importer::findContact(const Party& p) const
{
    // The VAT key is tried before the tax code. The pointer refers into the cached hashes and
    // stays valid while this Importer is unchanged.
    const QString vat = vatKey(p.paese, p.partitaIva);
    if (!vat.isEmpty()) {
        auto it = byVat_.constFind(vat);
        if (it != byVat_.constEnd())
            return &*it;
    }
    const QString cf = p.codiceFiscale.trimmed().toUpper();
    if (!cf.isEmpty()) {
        auto it = byCf_.constFind(cf);
        if (it != byCf_.constEnd())
            return &*it;
    }
    return nullptr;
}

Importer::Pass Importer::newPass() const
{
    Pass pass;
    // The snapshot is taken once per pass, so every row in one preview or setDirection is judged
    // against the same archive state; seenInBatch starts empty.
    pass.chiusoFinoAl = store::ClosedPeriod(db_).until();
    store::Query q(db_, QStringLiteral("SELECT direzione, chiave_controparte, numero, data_documento FROM fatture_elettroniche"));
    q.exec();
    while (q.next())
        pass.imported.insert(InvoiceKey{q.value(0).toInt(), q.value(1).toString(), q.value(2).toString(), q.value(3).toString()}.joined());
    return pass;
}

void Importer::match(ImportPlan& plan, PlanRow& r, Pass& pass) const
{
    QHash<QString, int>& seen = pass.seenInBatch;
    const Invoice& inv = *plan.invoice(r);
    // Results of an earlier match are cleared first, so rematching after setDirection leaves no
    // old contact, differences or installments behind.
    r.flags = inv.discrepancies();
    r.contactId = 0;
    r.contactDifferences.clear();
    r.installments.clear();
    if (!isHandledType(inv.tipoDocumento)) {
        r.state = PlanRow::State::TipoNonGestito;
        r.message = QStringLiteral("tipo di documento %1 (%2) non gestito").arg(inv.tipoDocumento, typeName(inv.tipoDocumento));
        r.selected = false;
        return;
    }
    if (r.direction == Direction::Unknown) {
        r.state = PlanRow::State::DirezioneDaScegliere;
        // With no direction, both parties are shown so the user can choose.
        r.counterpartyName = inv.cedente.displayName() + QStringLiteral(" / ") + inv.cessionario.displayName();
        r.selected = false;
        return;
    }
    const Party& cp = counterpartyOf(inv, r.direction);
    r.counterpartyKey = cp.key();
    r.counterpartyName = cp.displayName();
    // Installments are computed before the key check, so a row in error still lists them.
    r.installments = installmentsOf(inv, r.direction);
    if (r.counterpartyKey.isEmpty()) {
        r.state = PlanRow::State::Errore;
        r.message = QStringLiteral("la controparte non ha né partita IVA né codice fiscale");
        r.selected = false;
        return;
    }
    // The key uses the VAT key when the counterparty has a VAT number and its own key() otherwise.
    // counterpartyKey is overwritten so run rebuilds the same key.
    const InvoiceKey key = keyOf(inv, r.direction, vatKey(cp.paese, cp.partitaIva).isEmpty()
                                                       ? r.counterpartyKey : vatKey(cp.paese, cp.partitaIva));
    r.counterpartyKey = key.controparte;
    const QString joined = key.joined();
    // A duplicate is a key already archived, or one claimed by a different row of this batch; the
    // row's index, taken by pointer difference from rows.data(), lets a row recognise its own
    // claim. Rows are matched in plan order, so the first row with a key wins.
    if (pass.imported.contains(joined) || (seen.contains(joined) && seen.value(joined) != int(&r - plan.rows.data()))) {
        r.state = PlanRow::State::GiaImportata;
        r.selected = false;
        if (const Known* k = findContact(cp))
            r.contactId = k->id;
        return;
    }
    // One installment on or before the closed date blocks the whole invoice, e.g. closed until 31
    // December and an installment on 15 December.
    if (pass.chiusoFinoAl.isValid())
        for (const Installment& i : r.installments)
            if (i.data.isValid() && i.data <= pass.chiusoFinoAl) {
                r.state = PlanRow::State::PeriodoChiuso;
                r.message = QStringLiteral("periodo chiuso fino al %1: la scadenza del %2 non si può registrare")
                                .arg(store::dates::toItalian(pass.chiusoFinoAl), store::dates::toItalian(i.data));
                r.selected = false;
                if (const Known* k = findContact(cp))
                    r.contactId = k->id;
                return;
            }
    // Only rows that pass the duplicate and closed-period checks claim their key.
    seen.insert(joined, int(&r - plan.rows.data()));
    if (const Known* k = findContact(cp)) {
        r.contactId = k->id;
        r.state = PlanRow::State::Nuova;
        auto differ = [&](const char* what, const QString& archive, const QString& file) {
            // A difference is recorded only when the file has a value and it differs beyond case
            // and spacing.
            if (!file.trimmed().isEmpty() && same(archive) != same(file))
                r.contactDifferences << QStringLiteral("%1: nell'archivio \"%2\", nel file \"%3\"")
                                            .arg(QLatin1String(what), archive.trimmed(), file.trimmed());
        };
        differ("denominazione", k->denominazione, cp.displayName());
        differ("indirizzo", k->indirizzo, cp.street());
        differ("CAP", k->cap, cp.cap);
        differ("città", k->citta, cp.comune);
        differ("provincia", k->provincia, cp.provincia);
        // A proposal is made only when neither account nor category is set. It comes from the
        // contact's most recent due date with both set. The result, including the "none" pair (0,
        // 0), is cached in lastUse, so each contact is queried at most once per pass.
        if (r.idConto == 0 && r.idCategoria == 0) {
            auto use = pass.lastUse.find(k->id);
            if (use == pass.lastUse.end()) {
                store::Query q(db_, QStringLiteral("SELECT ID_conto, ID_categoria FROM scadenzario WHERE ID_controparte = ? "
                                                   "AND ID_conto IS NOT NULL AND ID_categoria IS NOT NULL ORDER BY ID DESC LIMIT 1"));
                q.bind(k->id).exec();
                use = pass.lastUse.insert(k->id, q.next() ? std::pair(q.value(0).toLongLong(), q.value(1).toLongLong())
                                                          : std::pair(qint64(0), qint64(0)));
            }
            if (use->first || use->second) {
                r.idConto = use->first;
                r.idCategoria = use->second;
                // proposed marks the values as suggested; setDirection clears it for the row it
                // changes.
                r.proposed = true;
            }
        }
    } else {
        r.state = PlanRow::State::ContattoNuovo;
    }
    r.selected = true;
}

ImportPlan Importer::preview(std::vector<Document> documents) const
{
    ImportPlan plan;
    plan.documents = std::move(documents);
    for (size_t i = 0; i < plan.documents.size(); ++i) {
        const Document& doc = plan.documents[i];
        // Documents that are not invoices get one row each and no body, so the matching loop below
        // skips them.
        if (doc.kind != Document::Kind::Invoice) {
            PlanRow r;
            r.document = int(i);
            r.label = doc.label;
            r.state = doc.kind == Document::Kind::NotInvoice ? PlanRow::State::NonFattura : PlanRow::State::Errore;
            r.message = doc.message;
            plan.rows.push_back(std::move(r));
            continue;
        }
        for (size_t b = 0; b < doc.invoices.size(); ++b) {
            const Invoice& inv = doc.invoices[b];
            PlanRow r;
            r.document = int(i);
            r.body = int(b);
            r.label = doc.label;
            // The firm is found by VAT key or tax code, and an empty firm identifier never
            // matches.
            const bool supplier = (!firmVat_.isEmpty() && vatKey(inv.cedente.paese, inv.cedente.partitaIva) == firmVat_)
                                  || (!firmCf_.isEmpty() && inv.cedente.codiceFiscale.trimmed().toUpper() == firmCf_);
            const bool customer = (!firmVat_.isEmpty() && vatKey(inv.cessionario.paese, inv.cessionario.partitaIva) == firmVat_)
                                  || (!firmCf_.isEmpty() && inv.cessionario.codiceFiscale.trimmed().toUpper() == firmCf_);
            // both at once (an invoice to oneself) is as undecided as neither
            if (supplier != customer) {
                r.direction = supplier ? Direction::Emessa : Direction::Ricevuta;
                r.directionFromFirm = true;
            }
            plan.rows.push_back(std::move(r));
        }
    }
    // Matching runs only after every row exists, so duplicates inside the batch are decided in row
    // order.
    Pass pass = newPass();
    for (PlanRow& r : plan.rows)
        if (r.body >= 0)
            match(plan, r, pass);
    return plan;
}

void Importer::setDirection(ImportPlan& plan, size_t row, Direction d) const
{
    // Out-of-range rows and rows without an invoice body are ignored.
    if (row >= plan.rows.size() || plan.rows[row].body < 0)
        return;
    plan.rows[row].direction = d;
    plan.rows[row].directionFromFirm = false;
    plan.rows[row].proposed = false;
    // The whole plan is rematched with a fresh Pass, since a new key on one row can change which
    // other row counts as a duplicate.
    Pass pass = newPass();
    for (PlanRow& r : plan.rows)
        if (r.body >= 0)
            match(plan, r, pass);
}

ImportResult Importer::run(ImportPlan& plan, const QString& filesRoot, const QDateTime& now) const
{
    ImportResult res;
    // The first loop counts outcomes and refuses the import before anything is written when a
    // selected importable row lacks an account or category.
    for (const PlanRow& r : plan.rows) {
        if (r.state == PlanRow::State::Errore) {
            ++res.unreadable;
            res.problems << r.label + QStringLiteral(": ") + r.message;
        } else if (r.state == PlanRow::State::NonFattura) {
            ++res.notInvoices;
        } else if (r.state == PlanRow::State::GiaImportata) {
            ++res.alreadyPresent;
        } else if (!r.importable() || !r.selected) {
            ++res.skipped;
        } else if (r.idConto == 0 || r.idCategoria == 0) {
            throw masterdata::Refusal(QStringLiteral("Scegliere il conto e la categoria delle scadenze della fattura %1 (%2).")
                                          .arg(plan.invoice(r)->numero, r.label));
        }
    }
    if (filesRoot.isEmpty())
        throw masterdata::Refusal(QStringLiteral("L'archivio non ha una cartella per conservare le fatture."));

    InvoiceFiles files(filesRoot);
    std::vector<qint64> written;   // folders to remove if anything fails
    try {
        // Every insert of the run belongs to this transaction, which is committed only after all
        // rows and files are done.
        store::Transaction tx(db_);
        masterdata::Contacts contacts(db_);
        duedates::DueDates dues(db_);
        QHash<QString, qint64> madeContacts;   // counterparty key -> new contact
        // Uses the lowest-ID category of that name, compared without case, and creates it when
        // none exists.
        auto categoryId = [&](const QString& name) {
            const QVariant id = db_.scalar(QStringLiteral("SELECT ID FROM tab_cat_anagrafiche WHERE categoria = ? "
                                                          "COLLATE NOCASE ORDER BY ID LIMIT 1"), {name});
            return id.isValid() && !id.isNull() ? id.toLongLong() : contacts.addCategory(name);
        };
        for (PlanRow& r : plan.rows) {
            if (!r.importable() || !r.selected)
                continue;
            const Document& doc = plan.documents[size_t(r.document)];
            const Invoice& inv = *plan.invoice(r);
            const Party& cp = counterpartyOf(inv, r.direction);
            const InvoiceKey key = keyOf(inv, r.direction, r.counterpartyKey);
            // The key is checked again inside the transaction, since the archive may have changed
            // since preview; such a row is counted as already present, not as a failure.
            if (alreadyImported(db_, key)) {
                ++res.alreadyPresent;
                continue;
            }
            qint64 contactId = r.contactId;
            // The contact found at preview comes first, then one created earlier in this run for
            // the same key.
            if (contactId == 0)
                contactId = madeContacts.value(r.counterpartyKey, 0);
            if (contactId == 0) {
                // made meanwhile by someone else?
                contactId = db_.scalar(QStringLiteral(
                    "SELECT ID FROM anagrafiche WHERE (COALESCE(paese_iva, 'IT') || partita_iva = ? AND partita_iva <> '') "
                    "OR ('CF:' || codice_fiscale = ? AND codice_fiscale <> '') ORDER BY ID LIMIT 1"),
                    {r.counterpartyKey, r.counterpartyKey}).toLongLong();
            }
            if (contactId == 0) {
                masterdata::Contact c;
                // New contacts go under "Clienti" for issued invoices and "Fornitori" for received
                // ones.
                c.idCategoria = categoryId(r.direction == Direction::Emessa ? QStringLiteral("Clienti")
                                                                            : QStringLiteral("Fornitori"));
                c.codice = contacts.proposeCode();
                c.denominazione = cp.displayName().left(masterdata::ContactLimits::denominazione);
                c.indirizzo = cp.street().left(masterdata::ContactLimits::indirizzo);
                c.cap = cp.cap.left(masterdata::ContactLimits::cap);
                c.citta = cp.comune.left(masterdata::ContactLimits::citta);
                c.provincia = cp.provincia.left(masterdata::ContactLimits::provincia);
                c.nazione = nationName(cp.nazione).left(masterdata::ContactLimits::nazione);
                c.telefono = cp.telefono.left(masterdata::ContactLimits::telefono);
                c.fax = cp.fax.left(masterdata::ContactLimits::fax);
                c.email = cp.email.left(masterdata::ContactLimits::email);
                c.pec = cp.pec.left(masterdata::ContactLimits::pec);
                // The VAT country is kept only when there is a VAT number.
                c.paeseIva = cp.partitaIva.isEmpty() ? QString() : cp.paese.left(masterdata::ContactLimits::paeseIva);
                // some write the country in front of the number as well
                QString number = cp.partitaIva;
                // E.g. country "IT" and number "IT12345678901" store "12345678901"; a number that
                // is only the country code is kept whole.
                if (!cp.paese.isEmpty() && number.startsWith(cp.paese, Qt::CaseInsensitive) && number.size() > cp.paese.size())
                    number = number.mid(cp.paese.size());
                c.partitaIva = number.left(masterdata::ContactLimits::partitaIva);
                c.codiceFiscale = cp.codiceFiscale.left(masterdata::ContactLimits::codiceFiscale);
                // The placeholders "0000000" and "XXXXXXX" are not stored as the recipient code.
                if (cp.codiceDestinatario != QLatin1String("0000000") && cp.codiceDestinatario != QLatin1String("XXXXXXX"))
                    c.codiceDestinatario = cp.codiceDestinatario.left(masterdata::ContactLimits::codiceDestinatario);
                // a supplier's payment data name the account it is paid on
                if (r.direction == Direction::Ricevuta)
                    for (const Payment& p : inv.pagamenti)
                        if (!p.iban.isEmpty()) {
                            // The first non-empty IBAN among the payments is used.
                            c.iban = p.iban.left(masterdata::ContactLimits::iban);
                            break;
                        }
                // Without a name, the counterparty key stands in so the contact has one.
                if (c.denominazione.trimmed().isEmpty())
                    c.denominazione = r.counterpartyKey;
                contacts.store(c);
                // The new ID is read from c after store.
                contactId = c.id;
                // Later invoices from the same counterparty in this run reuse this contact.
                madeContacts.insert(r.counterpartyKey, contactId);
                ++res.newContacts;
            }

            store::Query q(db_, QStringLiteral(
                "INSERT INTO fatture_elettroniche (direzione, chiave_controparte, numero, data_documento, tipo_documento,"
                " ID_controparte, imponibile, iva, totale, file, file_origine, data_importazione)"
                " VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)"));
            // Amounts are bound as doubles. The stored file name is "fattura" plus the document's
            // suffix, and file_origine keeps the label.
            q.bind(key.direzione).bind(key.controparte).bind(key.numero).bind(key.data).bind(inv.tipoDocumento)
                .bind(contactId).bind(inv.imponibile().toDouble()).bind(inv.imposta().toDouble())
                .bind(inv.totale().toDouble()).bind(QString(QStringLiteral("fattura") + doc.storedSuffix())).bind(doc.label)
                .bind(store::dates::toDb(now));
            q.exec();
            const qint64 idFattura = q.lastInsertId();

            const QString desc = description(inv, cp.displayName());
            // One due date per installment at midnight, each linked to the invoice row just
            // inserted.
            for (const Installment& in : r.installments) {
                duedates::DueDate d;
                d.tipo = in.tipo;
                d.dataScadenza = QDateTime(in.data, QTime(0, 0));
                d.idConto = r.idConto;
                d.idCategoria = r.idCategoria;
                d.idControparte = contactId;
                d.operazione = desc;
                d.importo = in.importo;
                // The reference is cut to 255 characters.
                d.riferimento = inv.numero.trimmed().left(255);
                d.dataDocumento = QDateTime(inv.data, QTime(0, 0));
                const qint64 id = dues.insert(d);
                dues.setFattura(id, idFattura);
                ++res.dueDates;
            }
            // The ID is recorded before writing, so a half-written folder is also removed on
            // failure.
            written.push_back(idFattura);
            QString error;
            // A file write failure aborts the whole run as a database error.
            if (!files.write(idFattura, InvoiceFiles::entriesFor(doc, inv), &error))
                throw store::DbError(error);
            res.invoiceIds.push_back(idFattura);
            ++res.imported;
        }
        tx.commit();
    } catch (...) {
        // Removes the folders written by this run, then passes the exception on.
        for (qint64 id : written)
            files.removeFolder(id);
        throw;
    }
    // After the commit, the imported rows become GiaImportata and are deselected, so running the
    // same plan again skips them.
    for (PlanRow& r : plan.rows)
        if (r.importable() && r.selected) {
            r.state = PlanRow::State::GiaImportata;
            r.selected = false;
        }
    return res;
}

} // namespace clb::einvoice
