#include "ui/journal/JournalGridRows.h"

namespace clb::ui {

const QStringList& journalGridFields()
{
    static const QStringList f = {
        QStringLiteral("tipo_movimento"), QStringLiteral("data_operazione"), QStringLiteral("conto"),
        QStringLiteral("categoria"), QStringLiteral("denominazione"), QStringLiteral("operazione"),
        QStringLiteral("riferimento"), QStringLiteral("data_documento"), QStringLiteral("data_competenza_inizio"),
        QStringLiteral("data_competenza_fine"), QStringLiteral("entrate"), QStringLiteral("uscite"),
        QStringLiteral("saldo"),
    };
    return f;
}

QVector<QVector<QVariant>> journalGridRows(const std::vector<clb::journal::JournalRow>& rows)
{
    QVector<QVector<QVariant>> out;
    out.reserve(qsizetype(rows.size()));
    const QVariant noDate{QMetaType(QMetaType::QDate)};
    auto date = [&](const QDate& d) { return d.isValid() ? QVariant(d) : noDate; };
    for (const clb::journal::JournalRow& r : rows) {
        QVector<QVariant> v;
        v.reserve(13);
        v << QVariant(r.tipoMovimento) << QVariant(r.dataOperazione) << QVariant(r.conto) << QVariant(r.categoria)
          << QVariant(r.denominazione) << QVariant(r.operazione) << QVariant(r.riferimento) << date(r.dataDocumento)
          << date(r.competenzaInizio) << date(r.competenzaFine) << QVariant::fromValue(r.entrate)
          << QVariant::fromValue(r.uscite) << QVariant::fromValue(r.saldo);
        out.push_back(std::move(v));
    }
    return out;
}

} // namespace clb::ui
