/*
 * Turns a computed journal list into printable report data: ten named columns, one value per row
 * and column, and the header and footer variables. One overload copies every value into the data
 * set at once. The other shares ownership of the result and lets the data set ask for each value
 * when it prints it. Both end in withVariables, which sums the totals again over all rows.
 */
#include "core/journal/JournalReport.h"
#include "core/store/Dates.h"

namespace clb::journal {

namespace {

QStringList journalColumns()
{
    return {QStringLiteral("tipo_movimento_str"), QStringLiteral("data_operazione"), QStringLiteral("conto"),
            QStringLiteral("categoria"), QStringLiteral("denominazione"), QStringLiteral("operazione"),
            QStringLiteral("riferimento_data_doc"), QStringLiteral("entrate"), QStringLiteral("uscite"),
            QStringLiteral("saldo")};
}

// Column numbers follow the order of journalColumns, and a number outside 0..9 gives an empty
// variant. A row's entrate and uscite are its amount or zero, by its direction.
QVariant journalValue(const JournalResult& r, const JournalRow& row, int column)
{
    switch (column) {
    case 0: return tipoMovimentoText(row.tipoMovimento);
    case 1: return QDate(row.dataOperazione);
    case 2: return r.conto(row);
    case 3: return r.categoria(row);
    case 4: return r.denominazione(row);
    case 5: return r.operazione(row);
    case 6: return r.riferimentoDataDoc(row);
    case 7: return QVariant::fromValue(row.entrate());
    case 8: return QVariant::fromValue(row.uscite());
    case 9: return QVariant::fromValue(row.saldo);
    default: return {};
    }
}

reports::ReportData withVariables(const JournalResult& r, reports::DataSet rows)
{
    // One pass over all rows gives both totals; row order does not matter to a sum.
    store::Money entrate, uscite;
    for (size_t i = 0; i < r.rows.size(); ++i) {
        entrate += r.rows[i].entrate();
        uscite += r.rows[i].uscite();
    }
    reports::ReportData data;
    data.dataSets.insert(QStringLiteral("movimenti"), std::move(rows));
    // With "Tutto" the line at the right still shows the opening balances the
    // running balance starts from.
    data.variables.insert(QStringLiteral("RIPORTO"), r.balanceLabelPlain);
    // With the whole archive the variable is just the word; otherwise it names both bounds as
    // Italian dates.
    data.variables.insert(QStringLiteral("PERIODO_MOV"),
                          r.bounds.all() ? QStringLiteral("Movimenti")
                                         : QStringLiteral("Movimenti dal ") + store::dates::toItalian(r.bounds.start)
                                               + QStringLiteral(" al ") + store::dates::toItalian(r.bounds.end));
    data.variables.insert(QStringLiteral("TOT_ENTRATE"), QVariant::fromValue(entrate));
    data.variables.insert(QStringLiteral("TOT_USCITE"), QVariant::fromValue(uscite));
    data.variables.insert(QStringLiteral("SALDO"), QVariant::fromValue(r.closing));
    return data;
}

} // namespace

reports::ReportData journalReportData(const JournalResult& r)
{
    reports::DataSet rows(journalColumns());
    for (size_t i = 0; i < r.rows.size(); ++i) {
        QVariantList values;
        for (int c = 0; c < 10; ++c)
            values.append(journalValue(r, r.rows[i], c));
        rows.addRow(std::move(values));
    }
    return withVariables(r, std::move(rows));
}

reports::ReportData journalReportData(std::shared_ptr<const JournalResult> result)
{
    const JournalResult& r = *result;
    // The lambda holds its own copy of the shared pointer, so the result lives as long as the data
    // set keeps the callback. The row count is taken once, here.
    reports::DataSet rows(journalColumns(), int(r.rows.size()), [result](int row, int column) {
        return journalValue(*result, result->rows[size_t(row)], column);
    });
    return withVariables(r, std::move(rows));
}

} // namespace clb::journal
