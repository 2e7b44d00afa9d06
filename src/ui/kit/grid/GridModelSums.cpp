/*
 * Works out footer figures for the whole grid and for each group. Grand sums are cached:
 * computeFooters only marks them stale and signals, and ensureSums, called from the const footer
 * getters, refills sums_ and sumsTooLarge_ on first use. Per-group figures are summed afresh over
 * the group's slice of order_ on every call. A Text footer set with setFooterText replaces the
 * computed figure, and setFooterAmount also keeps the amount behind that text.
 */
#include "ui/kit/grid/GridModel.h"

namespace clb::ui::kit {

void GridModel::computeFooters()
{
    // Nothing is summed here; the work waits until a footer is asked for.
    sumsStale_ = true;
    emit footersChanged();
}

void GridModel::ensureSums() const
{
    if (!sumsStale_) return;
    // Both vectors are refilled for every column, so value(column) is defined for all of them;
    // non-Sum columns keep an empty Money.
    sums_.fill(store::Money(), columns_.size());
    sumsTooLarge_.fill(false, columns_.size());
    for (int c = 0; c < columns_.size(); ++c) {
        if (columns_[c].footer.kind != FooterKind::Sum) continue;
        // Figures known to the row source are used as they are, and an empty sum there sets the
        // too-large flag.
        if (const auto f = sourceFigures(c)) {
            sumsTooLarge_[c] = !f->sum;
            sums_[c] = f->sum.value_or(store::Money());
            continue;
        }
        store::Money s;
        try {
            // One overflow aborts the whole column, which then keeps an empty Money with the
            // too-large flag set.
            for (int r = 0, n = sourceRowCount(); r < n; ++r) s += toMoney(cell(r, c));
        } catch (const store::AmountTooLarge&) {
            sumsTooLarge_[c] = true;   // remembered: the footer shows a marker, not an error per repaint
            s = store::Money();
        }
        sums_[c] = s;
    }
    sumsStale_ = false;
}

QString GridModel::footerFigure(const FooterCell& f, int column, store::Money sum, int count) const
{
    const GridColumn& col = columns_[column];
    switch (f.kind) {
    case FooterKind::None: return {};
    case FooterKind::Count: return f.caption + QString::number(count);
    case FooterKind::Text: return f.text;
    case FooterKind::Sum:
        // Money columns get the currency symbol, Integer columns a whole number, and the others
        // two decimals.
        if (col.kind == ColumnKind::Money) return f.caption + sum.toCurrency(currencySymbol());
        if (col.kind == ColumnKind::Integer) return f.caption + QString::number(sum.rounded2().units() / 10000);
        return f.caption + sum.toPlain(2);
    }
    return {};
}

QString GridModel::footerText(int column) const
{
    if (column < 0 || column >= columns_.size()) return {};
    const FooterCell& f = columns_[column].footer;
    // A text stored by setFooterText wins only while the column's footer kind is still Text.
    if (f.kind == FooterKind::Text && footerTexts_.contains(column)) return footerTexts_[column].first;
    ensureSums();
    // An overflowed sum shows the caption and the kTooLarge marker instead of a figure.
    if (f.kind == FooterKind::Sum && sumsTooLarge_.value(column)) return f.caption + QString::fromLatin1(kTooLarge);
    // The count passed here is every source row, not only the rows shown.
    return footerFigure(f, column, sums_.value(column), sourceRowCount());
}

bool GridModel::footerTooLarge(int column) const
{
    if (column < 0 || column >= columns_.size() || columns_[column].footer.kind != FooterKind::Sum) return false;
    ensureSums();
    return sumsTooLarge_.value(column);
}

store::Money GridModel::footerSum(int column) const
{
    if (column < 0 || column >= columns_.size()) return {};
    // Sum columns use the cached total; other columns are summed on demand, from source figures
    // when those are known.
    if (columns_[column].footer.kind == FooterKind::Sum) {
        ensureSums();
        if (sumsTooLarge_.value(column)) store::Money::tooLarge();
        return sums_.value(column);
    }
    if (const auto f = sourceFigures(column)) {
        if (!f->sum) store::Money::tooLarge();
        return *f->sum;
    }
    // Unlike ensureSums, this loop catches no AmountTooLarge, so an overflow propagates to the
    // caller.
    store::Money s;
    for (int r = 0, n = sourceRowCount(); r < n; ++r) s += toMoney(cell(r, column));
    return s;
}

QColor GridModel::footerColor(int column) const
{
    if (column < 0 || column >= columns_.size()) return {};
    const FooterCell& f = columns_[column].footer;
    if (f.kind == FooterKind::Text && footerTexts_.contains(column) && footerTexts_[column].second.isValid())
        return footerTexts_[column].second;
    // colorFor can tint a Sum footer by its value, except when the sum overflowed.
    if (f.colorFor && f.kind == FooterKind::Sum) {
        ensureSums();
        if (!sumsTooLarge_.value(column)) return f.colorFor(sums_.value(column));
    }
    return f.color;
}

void GridModel::setFooterText(int column, const QString& text, const QColor& color)
{
    if (column < 0 || column >= columns_.size()) return;
    columns_[column].footer.kind = FooterKind::Text;
    footerTexts_[column] = {text, color};
    // Any amount kept by an earlier setFooterAmount is dropped, since the new text does not come
    // from it.
    footerAmounts_.remove(column);
    emit footersChanged();
}

void GridModel::setFooterAmount(int column, store::Money amount, const QColor& color)
{
    if (column < 0 || column >= columns_.size()) return;
    // setFooterText clears footerAmounts_ for the column, so the amount must be stored after that
    // call.
    setFooterText(column, amount.toCurrency(currencySymbol()), color);
    footerAmounts_[column] = amount;
}

std::optional<store::Money> GridModel::footerAmount(int column) const
{
    // Gives nullopt for a column never set through setFooterAmount, or since replaced by plain
    // text.
    if (!footerAmounts_.contains(column)) return std::nullopt;
    return footerAmounts_.value(column);
}

store::Money GridModel::groupSum(int groupIndex, int column) const
{
    if (groupIndex < 0 || groupIndex >= groups_.size() || column < 0 || column >= columns_.size()) return {};
    const Group& g = groups_[groupIndex];
    store::Money s;
    // Sums the group's contiguous slice of order_; an overflow is not caught here.
    for (int k = g.first; k < g.first + g.count; ++k) s += toMoney(cell(order_[k], column));
    return s;
}

int GridModel::groupLevel(int groupIndex) const
{
    // An invalid index gives 0, the same as the outermost level.
    return (groupIndex >= 0 && groupIndex < groups_.size()) ? groups_[groupIndex].level : 0;
}

QString GridModel::groupHeaderText(int groupIndex) const
{
    if (groupIndex < 0 || groupIndex >= groups_.size()) return {};
    const Group& g = groups_[groupIndex];
    const GridColumn& col = columns_[g.column];
    QString v = formatValue(col, g.value);
    // Check values print as the literal words below instead of the formatted value.
    if (col.kind == ColumnKind::Check) v = g.value.toBool() ? QStringLiteral("Sì") : QStringLiteral("No");
    // The callback gets the column, the formatted value and the group's row count.
    if (groupCaption_) return groupCaption_(col, v, g.count);
    return col.caption + QStringLiteral(": ") + v + QStringLiteral(" (") + QString::number(g.count) + QLatin1Char(')');
}

QString GridModel::groupFooterFigure(const Group& g, int column) const
{
    const FooterCell& f = columns_[column].groupFooter;
    if (f.kind == FooterKind::None) return {};
    store::Money s;
    try {
        // Only Sum footers need the sum; Count and Text footers pass an empty s to footerFigure.
        if (f.kind == FooterKind::Sum)
            for (int k = g.first; k < g.first + g.count; ++k) s += toMoney(cell(order_[k], column));
    } catch (const store::AmountTooLarge&) {
        return f.caption + QString::fromLatin1(kTooLarge);
    }
    return footerFigure(f, column, s, g.count);
}

QString GridModel::groupFooterTextOfGroup(int groupIndex, int column) const
{
    if (groupIndex < 0 || groupIndex >= groups_.size() || column < 0 || column >= columns_.size()) return {};
    return groupFooterFigure(groups_[groupIndex], column);
}

QString GridModel::groupFooterText(int displayRow, int column) const
{
    if (identity_ || displayRow < 0 || displayRow >= display_.size()) return {};
    const DisplayEntry e = display_[displayRow];
    // Both the header and the footer row of a group give that group's footer figure, so it can be
    // drawn on either.
    if (e.kind != GroupFooterRow && e.kind != GroupHeaderRow) return {};
    return groupFooterTextOfGroup(e.index, column);
}

} // namespace clb::ui::kit
