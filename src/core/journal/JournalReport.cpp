#include "core/journal/JournalReport.h"
#include "core/store/Dates.h"

namespace clb::journal {

reports::ReportData journalReportData(const JournalResult& r)
{
    reports::DataSet rows(QStringList{
        QStringLiteral("tipo_movimento_str"), QStringLiteral("data_operazione"), QStringLiteral("conto"),
        QStringLiteral("categoria"), QStringLiteral("denominazione"), QStringLiteral("operazione"),
        QStringLiteral("riferimento_data_doc"), QStringLiteral("entrate"), QStringLiteral("uscite"),
        QStringLiteral("saldo")});
    store::Money entrate, uscite;
    for (const JournalRow& row : r.rows) {
        rows.addRow(QVariantList{tipoMovimentoText(row.tipoMovimento), QDate(row.dataOperazione), r.conto(row),
                                 r.categoria(row), r.denominazione(row), r.operazione(row), r.riferimentoDataDoc(row),
                                 QVariant::fromValue(row.entrate()), QVariant::fromValue(row.uscite()),
                                 QVariant::fromValue(row.saldo)});
        entrate += row.entrate();
        uscite += row.uscite();
    }
    reports::ReportData data;
    data.dataSets.insert(QStringLiteral("movimenti"), rows);
    // With "Tutto" the line at the right still shows the opening balances the
    // running balance starts from.
    data.variables.insert(QStringLiteral("RIPORTO"), r.balanceLabelPlain);
    data.variables.insert(QStringLiteral("PERIODO_MOV"),
                          r.bounds.all() ? QStringLiteral("Movimenti")
                                         : QStringLiteral("Movimenti dal ") + store::dates::toItalian(r.bounds.start)
                                               + QStringLiteral(" al ") + store::dates::toItalian(r.bounds.end));
    data.variables.insert(QStringLiteral("TOT_ENTRATE"), QVariant::fromValue(entrate));
    data.variables.insert(QStringLiteral("TOT_USCITE"), QVariant::fromValue(uscite));
    data.variables.insert(QStringLiteral("SALDO"), QVariant::fromValue(r.closing));
    return data;
}

} // namespace clb::journal
