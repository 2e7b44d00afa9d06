/*
 * Builds grid columns and decides their default cell and header alignment from the column kind
 * when the column sets none.
 */
#include "ui/kit/grid/GridColumn.h"

namespace clb::ui::kit {

namespace {

bool isNumericKind(ColumnKind k)
{
    return k == ColumnKind::Integer || k == ColumnKind::Number || k == ColumnKind::Money;
}

} // namespace

GridColumn GridColumn::make(const QString& field, const QString& caption, ColumnKind kind, int width)
{
    GridColumn c;
    c.field = field;
    c.caption = caption;
    c.kind = kind;
    c.width = width;
    return c;
}

Qt::Alignment cellAlignment(const GridColumn& c)
{
    if (c.align) return c.align;
    if (isNumericKind(c.kind)) return Qt::AlignRight | Qt::AlignVCenter;
    if (c.kind == ColumnKind::Check || c.kind == ColumnKind::Icon) return Qt::AlignHCenter | Qt::AlignVCenter;
    return Qt::AlignLeft | Qt::AlignVCenter;
}

Qt::Alignment headerAlignment(const GridColumn& c)
{
    if (c.headerAlign) return c.headerAlign;
    // Only the horizontal part of the cell alignment is kept, so the header is always vertically
    // centred. A Money column with no alignments gets AlignRight | AlignVCenter for both.
    return (cellAlignment(c) & Qt::AlignHorizontal_Mask) | Qt::AlignVCenter;
}

} // namespace clb::ui::kit
