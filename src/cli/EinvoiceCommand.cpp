/*
 * Lists what electronic invoice files hold without opening any archive. The loader turns the
 * positional paths into documents. A document that is an error or not an invoice gives one row; an
 * invoice document gives one row per invoice, each followed by one row per installment. Every row
 * has sixteen values in the order of the columns built first, with nulls where that kind of line
 * has nothing to show. The meta counts invoices and unreadable files, and each unreadable file's
 * reason goes to the notes for standard error.
 */
#include "cli/EinvoiceCommand.h"
#include "core/einvoice/Importer.h"
#include "core/einvoice/Loader.h"

namespace clb::cli {

namespace {

// Wrapped as a store::Money variant so the table's Money columns take the exact-decimal path in
// decimalText rather than a conversion.
QVariant money(store::Money m) { return QVariant::fromValue(m); }

// Words for the signature column; a value outside the three cases gives an empty cell.
QString signatureText(einvoice::Signature s)
{
    switch (s) {
    case einvoice::Signature::None: return QStringLiteral("no");
    case einvoice::Signature::Valid: return QStringLiteral("sì");
    case einvoice::Signature::Broken: return QStringLiteral("non valida");
    }
    return QString();
}

} // namespace

Output einvoiceList(const Args& args)
{
    using einvoice::Document;
    Output out;
    Table& t = out.table;
    t.title = QStringLiteral("Fatture elettroniche");
    t.columns = {
        {QStringLiteral("riga"), QStringLiteral("Riga")},
        {QStringLiteral("file"), QStringLiteral("File")},
        {QStringLiteral("firma"), QStringLiteral("Firma")},
        {QStringLiteral("tipo_documento"), QStringLiteral("Tipo")},
        {QStringLiteral("numero"), QStringLiteral("Numero")},
        {QStringLiteral("data"), QStringLiteral("Data"), Kind::Date},
        {QStringLiteral("cedente"), QStringLiteral("Cedente")},
        {QStringLiteral("cedente_id"), QStringLiteral("Id cedente")},
        {QStringLiteral("cessionario"), QStringLiteral("Cessionario")},
        {QStringLiteral("cessionario_id"), QStringLiteral("Id cessionario")},
        {QStringLiteral("imponibile"), QStringLiteral("Imponibile"), Kind::Money},
        {QStringLiteral("iva"), QStringLiteral("IVA"), Kind::Money},
        {QStringLiteral("totale"), QStringLiteral("Totale"), Kind::Money},
        {QStringLiteral("scadenza"), QStringLiteral("Scadenza"), Kind::Date},
        {QStringLiteral("importo"), QStringLiteral("Importo rata"), Kind::Money},
        {QStringLiteral("note"), QStringLiteral("Note")},
    };
    const std::vector<Document> docs = einvoice::Loader().load(args.positional());
    int invoices = 0, refused = 0;
    for (const Document& d : docs) {
        // Anything but an invoice fills only the kind, file and note cells; only an Error counts
        // as refused and adds its reason to the notes, while "altro" rows are neither counted nor
        // noted.
        if (d.kind != Document::Kind::Invoice) {
            const bool error = d.kind == Document::Kind::Error;
            refused += error ? 1 : 0;
            t.rows.push_back({error ? QStringLiteral("errore") : QStringLiteral("altro"), d.label, QVariant(), QVariant(),
                              QVariant(), QVariant(), QVariant(), QVariant(), QVariant(), QVariant(), QVariant(),
                              QVariant(), QVariant(), QVariant(), QVariant(), d.message});
            // Each note carries its own newline, so the notes can be written out one after
            // another.
            if (error)
                out.notes << d.reason() + QLatin1Char('\n');
            continue;
        }
        for (const einvoice::Invoice& inv : d.invoices) {
            ++invoices;
            QStringList notes = inv.discrepancies();
            // An unhandled document type is put first among the notes, which are joined with "; "
            // into the single note cell.
            if (!einvoice::isHandledType(inv.tipoDocumento))
                notes.prepend(QStringLiteral("tipo %1 non importato").arg(einvoice::typeName(inv.tipoDocumento)));
            t.rows.push_back({QStringLiteral("fattura"), d.label, signatureText(d.signature), inv.tipoDocumento,
                              inv.numero, inv.data, inv.cedente.displayName(), inv.cedente.key(),
                              inv.cessionario.displayName(), inv.cessionario.key(), money(inv.imponibile()),
                              money(inv.imposta()), money(inv.totale()), QVariant(), QVariant(),
                              notes.join(QStringLiteral("; "))});
            // Installment rows repeat the invoice's type, number and date so they can be matched
            // to it; only the due date and amount are filled besides.
            for (const einvoice::Installment& i : einvoice::installmentsOf(inv, einvoice::Direction::Unknown))
                t.rows.push_back({QStringLiteral("rata"), d.label, QVariant(), inv.tipoDocumento, inv.numero, inv.data,
                                  QVariant(), QVariant(), QVariant(), QVariant(), QVariant(), QVariant(), QVariant(),
                                  i.data, money(i.importo), QVariant()});
        }
    }
    // "fatture" counts invoices, not files, since one document may hold several;
    // "file_non_leggibili" counts Error documents only.
    t.meta = {{QStringLiteral("fatture"), invoices}, {QStringLiteral("file_non_leggibili"), refused}};
    return out;
}

} // namespace clb::cli
