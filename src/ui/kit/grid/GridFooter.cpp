/*
 * Draws the footer strip under a table: a light fill and a top rule, then each visible column's
 * footer text, placed at that column's current viewport position and clipped to the viewport, so
 * the figures stay under their columns as they move, resize and scroll. Each column's footer
 * settings can make the font bold or change its size, and the model's footer colour sets the pen,
 * with the palette's text colour as the fallback. A Count footer may run on to the right over
 * empty neighbouring footers. The tooltip handler maps the pointer back to a column and shows the
 * too-large tip when the model flags that column's footer.
 */
#include "ui/kit/grid/GridFooter.h"

#include <QHeaderView>
#include <QHelpEvent>
#include <QPainter>
#include <QTableView>
#include <QToolTip>
#include <algorithm>

#include "ui/kit/grid/GridModel.h"
#include "ui/kit/grid/GridView.h"

namespace clb::ui::kit {

GridFooter::GridFooter(GridView* grid, QTableView* table, GridModel* model)
    : QWidget(grid), grid_(grid), table_(table), model_(model)
{
    setObjectName(QStringLiteral("GridFooter"));
    setAutoFillBackground(false);
}

QSize GridFooter::sizeHint() const
{
    // One text line plus 10 pixels of padding; the width of 100 is only a nominal figure.
    return QSize(100, fontMetrics().height() + 10);
}

void GridFooter::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.fillRect(rect(), QColor(0xe9, 0xef, 0xf7));
    p.setPen(QColor(0xa9, 0xbf, 0xd6));
    p.drawLine(rect().topLeft(), rect().topRight());
    QHeaderView* h = table_->horizontalHeader();
    QWidget* vp = table_->viewport();
    // The viewport and this strip are both mapped into grid coordinates, so their x difference
    // turns header positions, which are relative to the viewport, into strip coordinates. For
    // example, a viewport at grid x=30 and a strip at x=0 give an offset of 30.
    const int offset = vp->mapTo(grid_, QPoint(0, 0)).x() - mapTo(grid_, QPoint(0, 0)).x();
    // Clipping to the viewport's span keeps text from being drawn outside the area the table's
    // cells occupy.
    p.setClipRect(QRect(offset, 0, vp->width(), height()));
    for (int c = 0; c < model_->columnCount(); ++c) {
        if (h->isSectionHidden(c)) continue;
        const QString text = model_->footerText(c);
        if (text.isEmpty()) continue;
        const GridColumn& col = model_->column(c);
        const QRect cell(offset + h->sectionViewportPosition(c), 0, h->sectionSize(c), height());
        QFont f = table_->font();
        f.setBold(col.footer.bold);
        if (col.footer.pointSize > 0) f.setPointSize(col.footer.pointSize);
        p.setFont(f);
        const QColor color = model_->footerColor(c);
        p.setPen(color.isValid() ? color : palette().color(QPalette::Text));
        const QRect r = cell.adjusted(4, 1, -4, 0);
        // A count caption is wider than its column more often than not: let it
        // run on over the empty footers beside it, up to the next figure.
        const bool runOn = col.footer.kind == FooterKind::Count;
        const int flags = int(cellAlignment(col) & Qt::AlignHorizontal_Mask) | Qt::AlignVCenter;
        if (runOn) {
            int limit = offset + vp->width();
            // Walks visual positions to the right of this column, so the limit is the next
            // visible, non-empty footer on screen, less 4 pixels; with none, the limit is the
            // viewport's right edge.
            for (int v = h->visualIndex(c) + 1; v < h->count(); ++v) {
                const int next = h->logicalIndex(v);
                if (h->isSectionHidden(next) || model_->footerText(next).isEmpty()) continue;
                limit = offset + h->sectionViewportPosition(next) - 4;
                break;
            }
            // Never narrower than the column's own rect. For example, with r.left() at 100 and the
            // next figure's section at 304, the limit is 300 and room is 200.
            const int room = std::max(r.width(), limit - r.left());
            p.drawText(QRect(r.left(), r.top(), room, r.height()), int(Qt::AlignLeft | Qt::AlignVCenter),
                       QFontMetrics(f).elidedText(text, Qt::ElideRight, room));
        } else {
            p.drawText(r, flags, QFontMetrics(f).elidedText(text, Qt::ElideRight, r.width()));
        }
    }
}

bool GridFooter::event(QEvent* e)
{
    if (e->type() != QEvent::ToolTip) return QWidget::event(e);
    auto* help = static_cast<QHelpEvent*>(e);
    QHeaderView* h = table_->horizontalHeader();
    const int offset = table_->viewport()->mapTo(grid_, QPoint(0, 0)).x() - mapTo(grid_, QPoint(0, 0)).x();
    // Subtracting the offset gives a viewport x, which logicalIndexAt expects; it returns -1 when
    // no section is under the pointer.
    const int c = h->logicalIndexAt(help->pos().x() - offset);
    if (c >= 0 && model_->footerTooLarge(c))
        QToolTip::showText(help->globalPos(), QString::fromLatin1(GridModel::kTooLargeTip), this);
    else
        QToolTip::hideText();
    // Every tooltip event is consumed here, including when the tip is hidden because no flagged
    // column is under the pointer.
    return true;
}

} // namespace clb::ui::kit
