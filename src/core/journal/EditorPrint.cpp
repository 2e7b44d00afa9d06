/*
 * Builds what the movement and transfer editors print. Each function fills one PrintSheet with the
 * built-in layout name, the custom layout file that replaces it, the texts for the layout's named
 * boxes and a single data row keyed by column name. The values come straight from the passed
 * structs and strings. Invalid dates and an unset VAT percentage enter the row as null QVariants.
 */
#include "core/journal/EditorPrint.h"
#include "core/journal/Movement.h"
#include "core/journal/Transfer.h"

namespace clb::journal {

namespace {
// An invalid date becomes a null QVariant, so the layout gets an empty field rather than an
// invalid date.
QVariant dateOrNull(const QDateTime& d) { return d.isValid() ? QVariant(d) : QVariant(); }
}

PrintSheet movementSheet(const Firm& firm, const Movement& m, const QString& conto, const QString& categoria,
                         const QString& controparte)
{
    PrintSheet s;
    s.builtinName = QStringLiteral("movimento");
    s.customFileName = QStringLiteral("rep_cb_pers.fr3");
    s.texts[QStringLiteral("denominazione")] =
        firm.denominazione.isEmpty() ? QStringLiteral("Movimento") : firm.denominazione;
    s.texts[QStringLiteral("citta")] = firm.citta;
    // Only tipo 0 prints as a receipt; every other value, 1 or not, prints as a payment.
    s.texts[QStringLiteral("tipo")] =
        m.tipo == 0 ? QStringLiteral("Tipo movimento: Entrata") : QStringLiteral("Tipo movimento: Uscita");
    s.texts[QStringLiteral("conto")] = conto;
    s.texts[QStringLiteral("categoria")] = categoria;
    s.texts[QStringLiteral("controparte")] = controparte;
    // The keys match the movement table's column names, so a custom layout reads the fields under
    // the stored names.
    s.row = {
        {QStringLiteral("ID"), m.id},
        {QStringLiteral("tipo_movimento"), m.tipo},
        {QStringLiteral("data_operazione"), dateOrNull(m.dataOperazione)},
        {QStringLiteral("operazione"), m.operazione},
        {QStringLiteral("riferimento"), m.riferimento},
        {QStringLiteral("data_documento"), dateOrNull(m.dataDocumento)},
        {QStringLiteral("importo"), QVariant::fromValue(m.importo)},
        {QStringLiteral("iva_percentuale"), m.ivaPercentuale ? QVariant(*m.ivaPercentuale) : QVariant()},
        {QStringLiteral("iva"), QVariant::fromValue(m.iva)},
        {QStringLiteral("data_competenza_inizio"), dateOrNull(m.competenzaInizio)},
        {QStringLiteral("data_competenza_fine"), dateOrNull(m.competenzaFine)},
    };
    return s;
}

PrintSheet transferSheet(const Firm& firm, const Transfer& t, const QString& contoPrelievo,
                         const QString& contoDeposito)
{
    PrintSheet s;
    s.builtinName = QStringLiteral("giroconto");
    s.customFileName = QStringLiteral("rep_gc_pers.fr3");
    s.texts[QStringLiteral("denominazione")] = firm.denominazione;
    s.texts[QStringLiteral("citta")] = firm.citta;
    s.texts[QStringLiteral("conto_prelievo")] = contoPrelievo;
    s.texts[QStringLiteral("conto_deposito")] = contoDeposito;
    // The row holds the two accounts' IDs. Their names reach the layout only through the
    // conto_prelievo and conto_deposito texts.
    s.row = {
        {QStringLiteral("data_prelievo"), t.dataPrelievo.isValid() ? QVariant(t.dataPrelievo) : QVariant()},
        {QStringLiteral("data_deposito"), t.dataDeposito.isValid() ? QVariant(t.dataDeposito) : QVariant()},
        {QStringLiteral("ID_ContoPrelievo"), t.contoPrelievo},
        {QStringLiteral("ID_ContoDeposito"), t.contoDeposito},
        {QStringLiteral("operazione"), t.operazione},
        {QStringLiteral("importo"), QVariant::fromValue(t.importo)},
    };
    return s;
}

} // namespace clb::journal
