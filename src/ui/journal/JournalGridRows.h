#pragma once
#include <QSet>
#include <QStringList>
#include <QVariant>
#include <memory>
#include "core/journal/JournalQuery.h"
#include "ui/kit/grid/GridColumn.h"

namespace clb::ui::journal {

// The journal grid's fields, in column order.
const QStringList& journalGridFields();

// The journal grid's rows read straight from a computed list: a million rows
// are held once, in the list's compact form, and each value is made when the
// grid asks for it. Values come in the order of journalGridFields().
class JournalRowSource final : public kit::GridRowSource {
public:
    // withFiles: the movements that have attachments (the paperclip column).
    explicit JournalRowSource(std::shared_ptr<const clb::journal::JournalResult> result, QSet<qint64> withFiles = {})
        : result_(std::move(result)), withFiles_(std::move(withFiles)) {}
    int rowCount() const override { return int(result_->rows.size()); }
    QVariant value(int row, int column) const override;
    // Receipts, payments and balance as the list added them up.
    std::optional<Figures> figures(int column) const override;

private:
    std::shared_ptr<const clb::journal::JournalResult> result_;
    QSet<qint64> withFiles_;
};

} // namespace clb::ui::journal
