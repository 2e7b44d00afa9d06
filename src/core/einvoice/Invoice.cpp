/*
 * Derives display values and totals from a parsed invoice and classifies document type codes. The
 * Party helpers trim every field before use, and key() builds on vatId() so that a VAT number wins
 * over a fiscal code. The totals sum the VAT summary rows: totale() prefers the declared total,
 * and discrepancies() compares the declared figures with those sums. The type lookups share one
 * table scanned by typeOf, so an unknown code is neither handled nor named.
 */
#include "core/einvoice/Invoice.h"
#include <QStringList>

namespace clb::einvoice {

using store::Money;

QString Party::displayName() const
{
    // A firm name wins; otherwise first and last name are joined by a space and trimmed again, so
    // a missing half leaves no stray space ("" and "Rossi" give "Rossi").
    if (!denominazione.trimmed().isEmpty())
        return denominazione.trimmed();
    return QString(nome.trimmed() + QLatin1Char(' ') + cognome.trimmed()).trimmed();
}

QString Party::street() const
{
    if (numeroCivico.trimmed().isEmpty())
        return indirizzo.trimmed();
    return indirizzo.trimmed() + QLatin1Char(' ') + numeroCivico.trimmed();
}

QString Party::vatId() const
{
    // The country alone is never returned: a party with paese "IT" and no partitaIva gives an
    // empty id.
    if (partitaIva.trimmed().isEmpty())
        return QString();
    // Country and number are uppercased and joined with no separator: "it" and "01234567890" give
    // "IT01234567890".
    return paese.trimmed().toUpper() + partitaIva.trimmed().toUpper();
}

QString Party::key() const
{
    const QString vat = vatId();
    if (!vat.isEmpty())
        return vat;
    // The "CF:" prefix keeps fiscal-code keys apart from VAT keys in the same key space.
    if (!codiceFiscale.trimmed().isEmpty())
        return QStringLiteral("CF:") + codiceFiscale.trimmed().toUpper();
    return QString();
}

Money Invoice::imponibile() const
{
    Money m;
    for (const VatSummary& s : riepilogo)
        m += s.imponibile;
    return m;
}

Money Invoice::imposta() const
{
    Money m;
    for (const VatSummary& s : riepilogo)
        m += s.imposta;
    return m;
}

Money Invoice::totale() const
{
    // A declared total is used as written even when it disagrees with the summaries;
    // discrepancies() reports that case.
    return importoTotale ? *importoTotale : imponibile() + imposta();
}

QStringList Invoice::discrepancies() const
{
    QStringList out;
    const Money sum = imponibile() + imposta();
    // This check runs only when the file declares a total, and it compares the two amounts
    // exactly.
    if (importoTotale && *importoTotale != sum)
        out << QStringLiteral("il totale del documento (%1) non è imponibile + IVA (%2)")
                   .arg(importoTotale->toPlain(), sum.toPlain());
    if (!pagamenti.isEmpty()) {
        Money rate;
        for (const Payment& p : pagamenti)
            rate += p.importo;
        // The installments are compared with the total less withholding: a total of 1220 with a
        // ritenuta of 200 expects installments summing to 1020.
        const Money due = totale() - ritenuta;
        // The message mentions withholding only when there is some.
        if (rate != due)
            out << (ritenuta.isZero()
                        ? QStringLiteral("le rate (%1) non sommano il totale (%2)").arg(rate.toPlain(), due.toPlain())
                        : QStringLiteral("le rate (%1) non sommano il totale al netto della ritenuta (%2)")
                              .arg(rate.toPlain(), due.toPlain()));
    }
    return out;
}

namespace {

struct TypeInfo {
    const char* code;
    const char* name;
    bool handled;
};

// The codes of the format; the ones for reverse charge, self-invoicing and
// tax integrations move no money between the parties and are not imported.
const TypeInfo kTypes[] = {
    {"TD01", "Fattura", true},
    {"TD02", "Acconto/anticipo su fattura", true},
    {"TD03", "Acconto/anticipo su parcella", true},
    {"TD04", "Nota di credito", true},
    {"TD05", "Nota di debito", true},
    {"TD06", "Parcella", true},
    {"TD16", "Integrazione fattura reverse charge interno", false},
    {"TD17", "Integrazione/autofattura per acquisto servizi dall'estero", false},
    {"TD18", "Integrazione per acquisto di beni intracomunitari", false},
    {"TD19", "Integrazione/autofattura per acquisto di beni ex art. 17 c.2", false},
    {"TD20", "Autofattura per regolarizzazione", false},
    {"TD21", "Autofattura per splafonamento", false},
    {"TD22", "Estrazione beni da deposito IVA", false},
    {"TD23", "Estrazione beni da deposito IVA con versamento dell'IVA", false},
    {"TD24", "Fattura differita", true},
    {"TD25", "Fattura differita (art. 21, c. 4, lett. b)", true},
    {"TD26", "Cessione di beni ammortizzabili e passaggi interni", false},
    {"TD27", "Autoconsumo o cessioni gratuite senza rivalsa", false},
    {"TD28", "Acquisti da San Marino con IVA", false},
    {"TD29", "Comunicazione per omessa o irregolare fatturazione", false},
};

const TypeInfo* typeOf(const QString& code)
{
    // A linear scan over the table; a code not listed gives nullptr.
    for (const TypeInfo& t : kTypes)
        if (code == QLatin1String(t.code))
            return &t;
    return nullptr;
}

} // namespace

bool isHandledType(const QString& tipoDocumento)
{
    const TypeInfo* t = typeOf(tipoDocumento);
    return t && t->handled;
}

bool isCreditNote(const QString& tipoDocumento)
{
    // Only TD04 counts here, so a TD05 debit note keeps the normal direction of its amounts.
    return tipoDocumento == QLatin1String("TD04");
}

QString typeName(const QString& tipoDocumento)
{
    const TypeInfo* t = typeOf(tipoDocumento);
    return t ? QString::fromUtf8(t->name) : QStringLiteral("Tipo sconosciuto");
}

} // namespace clb::einvoice
