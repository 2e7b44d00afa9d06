/*
 * Turns a computed due-date list and a single due date into the data the report printer reads.
 * dueListReportData copies every DueRow into the dataset frxDBDatasetMovimenti under seventeen
 * named columns, then adds the period heading and the two totals as report variables. dueDateSheet
 * fills a journal::PrintSheet with the firm's texts, the resolved account, category and
 * counterparty names, and the due date's fields by column name. Invalid dates go in as null values
 * through dateOrNull.
 */
#include "core/duedates/DueDateReport.h"

namespace clb::duedates {

namespace {
// An invalid date becomes a null QVariant, so the report receives no date rather than an invalid
// one.
QVariant dateOrNull(const QDateTime& d) { return d.isValid() ? QVariant(d) : QVariant(); }
QVariant dateOrNull(const QDate& d) { return d.isValid() ? QVariant(d) : QVariant(); }
}

reports::ReportData dueListReportData(const DueResult& r)
{
    reports::DataSet rows(QStringList{
        QStringLiteral("ID"), QStringLiteral("tipo_scadenza"), QStringLiteral("data_scadenza"),
        QStringLiteral("denominazione"), QStringLiteral("codice"), QStringLiteral("conto"),
        QStringLiteral("operazione"), QStringLiteral("cat_movimento"), QStringLiteral("uscite"),
        QStringLiteral("entrate"), QStringLiteral("pagato"), QStringLiteral("tipo_scadenza_str"),
        QStringLiteral("clc_categoria"), QStringLiteral("ID_categoria"), QStringLiteral("riferimento"),
        QStringLiteral("data_documento"), QStringLiteral("clc_riferimento")});
    for (const DueRow& row : r.rows) {
        // The values follow the column names above one for one, so a new column needs an entry at
        // the same place in both lists; clcRiferimento is worked out here for each row.
        rows.addRow(QVariantList{row.id, row.tipo, dateOrNull(row.dataScadenza), row.denominazione, row.codice,
                                 row.conto, row.operazione, row.catMovimento, QVariant::fromValue(row.uscite),
                                 QVariant::fromValue(row.entrate), row.pagato, row.tipoStr(), row.clcCategoria,
                                 row.idCategoria, row.riferimento, dateOrNull(row.dataDocumento),
                                 row.clcRiferimento()});
    }
    reports::ReportData data;
    data.dataSets.insert(QStringLiteral("frxDBDatasetMovimenti"), rows);
    // The heading is "Scadenze" alone when the period covers everything, otherwise it carries the
    // start and end dates.
    data.variables.insert(QStringLiteral("PERIODO_SCAD"), periodoScadHeading(r.bounds));
    data.variables.insert(QStringLiteral("TOT_ENTRATE"), QVariant::fromValue(r.totEntrate));
    data.variables.insert(QStringLiteral("TOT_USCITE"), QVariant::fromValue(r.totUscite));
    return data;
}

journal::PrintSheet dueDateSheet(const journal::Firm& firm, const DueDate& d, const QString& conto,
                                 const QString& categoria, const QString& controparte)
{
    journal::PrintSheet s;
    s.builtinName = QStringLiteral("scadenza");
    s.customFileName = QStringLiteral("rep_sc_pers.fr3");
    // An empty firm name falls back to "Movimento".
    s.texts[QStringLiteral("denominazione")] =
        firm.denominazione.isEmpty() ? QStringLiteral("Movimento") : firm.denominazione;
    s.texts[QStringLiteral("citta")] = firm.citta;
    s.texts[QStringLiteral("tipo")] =
        d.tipo == 0 ? QStringLiteral("Tipo movimento: Entrata") : QStringLiteral("Tipo movimento: Uscita");
    s.texts[QStringLiteral("conto")] = conto;
    s.texts[QStringLiteral("categoria")] = categoria;
    s.texts[QStringLiteral("controparte")] = controparte;
    s.row = {
        {QStringLiteral("ID"), d.id},
        {QStringLiteral("tipo_scadenza"), d.tipo},
        {QStringLiteral("data_scadenza"), dateOrNull(d.dataScadenza)},
        {QStringLiteral("ID_conto"), d.idConto},
        {QStringLiteral("ID_categoria"), d.idCategoria},
        {QStringLiteral("ID_controparte"), d.idControparte > 0 ? QVariant(d.idControparte) : QVariant()},
        {QStringLiteral("operazione"), d.operazione},
        {QStringLiteral("importo"), QVariant::fromValue(d.importo)},
        {QStringLiteral("riferimento"), d.riferimento},
        {QStringLiteral("data_documento"), dateOrNull(d.dataDocumento)},
        {QStringLiteral("pagato"), d.pagato},
    };
    return s;
}

} // namespace clb::duedates
