/*
 * Serves the journal grid's cells from a shared, already computed JournalResult, turning one row
 * field into a QVariant each time the grid asks. The money columns' footer figures come from the
 * totals stored in the result rather than from a pass over the rows.
 */
#include "ui/journal/JournalGridRows.h"

namespace clb::ui::journal {

const QStringList& journalGridFields()
{
    // This order is the column numbering used by value() and figures(): index 11 is entrate, 12 is
    // uscite and 13 is saldo.
    static const QStringList f = {
        QStringLiteral("tipo_movimento"), QStringLiteral("allegati"), QStringLiteral("data_operazione"), QStringLiteral("conto"),
        QStringLiteral("categoria"), QStringLiteral("denominazione"), QStringLiteral("operazione"),
        QStringLiteral("riferimento"), QStringLiteral("data_documento"), QStringLiteral("data_competenza_inizio"),
        QStringLiteral("data_competenza_fine"), QStringLiteral("entrate"), QStringLiteral("uscite"),
        QStringLiteral("saldo"),
    };
    return f;
}

QVariant JournalRowSource::value(int row, int column) const
{
    const clb::journal::JournalResult& res = *result_;
    const clb::journal::JournalRow& r = res.rows[size_t(row)];
    // An invalid date becomes a null QVariant of type QDate, so an empty cell still carries its
    // date type.
    auto date = [](const QDate& d) { return d.isValid() ? QVariant(d) : QVariant(QMetaType(QMetaType::QDate)); };
    switch (column) {
    case 0: return QVariant(int(r.tipoMovimento));
    // Column 1 is 1 when the movement's id is in the attachment set, otherwise 0.
    case 1: return QVariant(!withFiles_.isEmpty() && withFiles_.contains(r.id) ? 1 : 0);
    case 2: return QVariant(r.dataOperazione);
    case 3: return QVariant(res.conto(r));
    case 4: return QVariant(res.categoria(r));
    case 5: return QVariant(res.denominazione(r));
    case 6: return QVariant(res.operazione(r));
    case 7: return QVariant(res.riferimento(r));
    case 8: return date(r.dataDocumento);
    case 9: return date(r.competenzaInizio);
    case 10: return date(r.competenzaFine);
    case 11: return QVariant::fromValue(r.entrate());
    case 12: return QVariant::fromValue(r.uscite());
    case 13: return QVariant::fromValue(r.saldo);
    default: return {};
    }
}

std::optional<kit::GridRowSource::Figures> JournalRowSource::figures(int column) const
{
    const clb::journal::JournalResult& res = *result_;
    // Only columns 11 to 13 have figures: the result's receipts, payments and balance totals. Any
    // other column gets no figures.
    const clb::journal::AmountFigures* f = column == 11 ? &res.entrate
                                         : column == 12 ? &res.uscite
                                         : column == 13 ? &res.saldo : nullptr;
    // An empty list gives no figures, even for the money columns.
    if (!f || res.rows.empty())
        return std::nullopt;
    return Figures{f->min, f->max, f->sum};
}

} // namespace clb::ui::journal
