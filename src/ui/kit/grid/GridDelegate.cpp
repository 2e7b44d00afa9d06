/*
 * A table delegate for the grid that paints each cell according to its row kind. Group headers are
 * drawn as one band across the row, group footers take the column's footer style, and the new-item
 * row shows a placeholder hint. Check and icon cells are drawn centred, and the delegate draws its
 * own grid lines on data rows. It toggles check columns itself and edits date columns with the
 * program's DateField. Each open date editor stays in openDateEditors_ until it is committed on
 * leaving, until Enter or Esc is pressed, or until destroyEditor runs, so the leave path closes it
 * at most once.
 */
#include "ui/kit/grid/GridDelegate.h"

#include <QApplication>
#include <QHeaderView>
#include <QLineEdit>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QStyledItemDelegate>
#include <QTableView>
#include <QSet>
#include <QTimer>
#include <algorithm>

#include "ui/kit/EditorFields.h"
#include "ui/kit/grid/GridModel.h"

namespace clb::ui::kit {

namespace {

class GridDelegate : public QStyledItemDelegate {
public:
    // The view is the delegate's QObject parent; model_ supplies column definitions and group
    // expansion state.
    GridDelegate(QTableView* view, GridModel* model) : QStyledItemDelegate(view), view_(view), model_(model) {}

    void paint(QPainter* p, const QStyleOptionViewItem& option, const QModelIndex& index) const override
    {
        paintCell(p, option, index);
        // Our own grid lines: none across group rows, so their captions read as one line.
        const auto kind = GridModel::RowKind(index.data(GridModel::RowKindRole).toInt());
        // Only the right and bottom edges are drawn, so neighbouring cells share a single line.
        // The lines are painted after the cell, over its background.
        if (kind == GridModel::DataRow || kind == GridModel::NewItemRow) {
            p->save();
            p->setPen(QColor(0xd4, 0xdd, 0xe8));
            p->drawLine(option.rect.topRight(), option.rect.bottomRight());
            p->drawLine(option.rect.bottomLeft(), option.rect.bottomRight());
            p->restore();
        }
    }

    void paintCell(QPainter* p, const QStyleOptionViewItem& option, const QModelIndex& index) const
    {
        const auto kind = GridModel::RowKind(index.data(GridModel::RowKindRole).toInt());
        const GridColumn& col = model_->column(index.column());
        // Group rows take their own painters before any style option is built, so the normal item
        // painting never runs for them.
        if (kind == GridModel::GroupHeaderRow) return paintGroupHeader(p, option, index);
        if (kind == GridModel::GroupFooterRow) return paintGroupFooter(p, option, index, col);

        QStyleOptionViewItem opt = option;
        initStyleOption(&opt, index);
        if (kind == GridModel::NewItemRow) {
            opt.text.clear();
            // The new-item row paints only the item background, with no text and no check box; the
            // hint is added in one column below.
            opt.features &= ~QStyleOptionViewItem::HasCheckIndicator;
            QStyledItemDelegate::paint(p, opt, index);
            if (index.column() == firstShownColumn()) {
                p->save();
                p->setPen(option.palette.color(QPalette::PlaceholderText));
                // The hint lives in the first cell only (the others stay editable),
                // so a narrow first column gets the short form instead of a cut one.
                const QRect r = option.rect.adjusted(4, 0, -2, 0);
                QString hint = QStringLiteral("Fare clic qui per aggiungere una riga");
                // When the full hint is wider than the padded cell, "Nuova riga" is used instead,
                // elided to the width if even that is too long.
                if (option.fontMetrics.horizontalAdvance(hint) > r.width())
                    hint = option.fontMetrics.elidedText(QStringLiteral("Nuova riga"), Qt::ElideRight, r.width());
                p->drawText(r, Qt::AlignLeft | Qt::AlignVCenter, hint);
                p->restore();
            }
            return;
        }
        // Check cells draw the item background with the indicator removed, then draw the indicator
        // centred in the cell. For a cell centred at (50,10) with an indicator width of 13, the
        // box is 13×13 at (44,4).
        if (col.kind == ColumnKind::Check) {
            const bool checked = index.data(Qt::CheckStateRole).toInt() == Qt::Checked;
            opt.features &= ~QStyleOptionViewItem::HasCheckIndicator;
            opt.text.clear();
            QStyle* style = view_->style();
            style->drawControl(QStyle::CE_ItemViewItem, &opt, p, view_);
            QStyleOptionViewItem box = option;
            const int s = style->pixelMetric(QStyle::PM_IndicatorWidth, nullptr, view_);
            box.rect = QRect(option.rect.center().x() - s / 2, option.rect.center().y() - s / 2, s, s);
            // State_Enabled is added, so the box is drawn as enabled whatever state the option
            // carries.
            box.state = option.state | QStyle::State_Enabled;
            box.state |= checked ? QStyle::State_On : QStyle::State_Off;
            style->drawPrimitive(QStyle::PE_IndicatorItemViewItemCheck, &box, p, view_);
            return;
        }
        if (col.kind == ColumnKind::Icon) {
            opt.text.clear();
            opt.icon = QIcon();
            opt.features &= ~QStyleOptionViewItem::HasDecoration;
            view_->style()->drawControl(QStyle::CE_ItemViewItem, &opt, p, view_);
            const QIcon icon = index.data(GridModel::IconRole).value<QIcon>();
            if (!icon.isNull()) {
                // The icon is at most 16 px and centred within a 1 px margin. A 22 px row gives s
                // = 16 at top + 3; a 12 px row gives s = 10 at top + 1.
                const int s = std::min(16, option.rect.height() - 2);
                const QRect r(option.rect.center().x() - s / 2, option.rect.top() + 1 + (option.rect.height() - 2 - s) / 2, s, s);
                icon.paint(p, r);
            }
            return;
        }
        QStyledItemDelegate::paint(p, opt, index);
    }

    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override
    {
        const auto kind = GridModel::RowKind(index.data(GridModel::RowKindRole).toInt());
        // Rows other than data rows get a fixed height of the font height plus 6, whatever their
        // content; data rows get the style's hint plus 6.
        if (kind != GridModel::DataRow) {
            const int h = option.fontMetrics.height() + 6;
            return QSize(40, h);
        }
        return QStyledItemDelegate::sizeHint(option, index) + QSize(0, 6);
    }

    bool editorEvent(QEvent* e, QAbstractItemModel* m, const QStyleOptionViewItem& option, const QModelIndex& index) override
    {
        const GridColumn& col = model_->column(index.column());
        // Checkable Check cells bypass the base editor handling. A left release inside the cell or
        // Space toggles the value. Other events, such as a press, return false.
        if (col.kind == ColumnKind::Check && (index.flags() & Qt::ItemIsUserCheckable)) {
            bool toggle = false;
            if (e->type() == QEvent::MouseButtonRelease) {
                auto* me = static_cast<QMouseEvent*>(e);
                toggle = me->button() == Qt::LeftButton && option.rect.contains(me->position().toPoint());
            } else if (e->type() == QEvent::MouseButtonDblClick) {
                return true;  // no second toggle, no activation
            } else if (e->type() == QEvent::KeyPress) {
                toggle = static_cast<QKeyEvent*>(e)->key() == Qt::Key_Space;
            }
            if (toggle) {
                const bool checked = index.data(Qt::CheckStateRole).toInt() == Qt::Checked;
                // The new state is the opposite of the current CheckStateRole; whether it holds is
                // up to the model's setData.
                m->setData(index, checked ? Qt::Unchecked : Qt::Checked, Qt::CheckStateRole);
                return true;
            }
            return false;
        }
        return QStyledItemDelegate::editorEvent(e, m, option, index);
    }

    QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem& option, const QModelIndex& index) const override
    {
        const GridColumn& col = model_->column(index.column());
        if (col.kind == ColumnKind::Date || col.kind == ColumnKind::DateTime) {
            // The program's date field, typed the same way as everywhere else.
            auto* e = new DateField(parent);
            // DateTime columns show the time and a "now" button; plain Date columns show neither.
            e->setTimeShown(col.kind == ColumnKind::DateTime);
            e->setNowButton(col.kind == ColumnKind::DateTime);
            e->setAutoFillBackground(true);
            // A cell has no Tab chain to spoil: the key that opened the editor goes to the text.
            e->setFocusProxy(e->lineEdit());
            // Leaving the text (Tab, a click elsewhere) ends the edit as in any
            // other cell; Enter and Esc are the delegate's own keys. Looked at
            // once the focus has settled: the calendar taking it is no leaving,
            // and an editor already closed is left alone.
            auto* self = const_cast<GridDelegate*>(this);
            // Registered before any signal is connected, so the leave check below can tell that
            // this editor is still open.
            openDateEditors_.insert(e);
            connect(e->lineEdit(), &QLineEdit::editingFinished, e, [self, e] {
                // Still focused means editingFinished came from Enter, not from leaving; Enter is
                // handled by the delegate's own path.
                if (e->lineEdit()->hasFocus())
                    return;
                // The check is deferred one event-loop turn with e as its context object, so it is
                // dropped if the editor is deleted first. It then requires that the editor is
                // still registered, that the text has not regained focus and that no popup such as
                // the calendar is open.
                QTimer::singleShot(0, e, [self, e] {
                    if (!self->openDateEditors_.contains(e) || e->lineEdit()->hasFocus()
                        || QApplication::activePopupWidget())
                        return;
                    // Removed before emitting, so destroyEditor and the key path find nothing left
                    // to close. NoHint keeps the current cell where it is.
                    self->openDateEditors_.remove(e);
                    emit self->commitData(e);
                    emit self->closeEditor(e, QAbstractItemDelegate::NoHint);
                });
            });
            return e;
        }
        return QStyledItemDelegate::createEditor(parent, option, index);
    }

    bool eventFilter(QObject* o, QEvent* e) override
    {
        // Enter and Esc close the editor the delegate's own way: not a second time on leaving.
        if (e->type() == QEvent::KeyPress && openDateEditors_.contains(static_cast<QWidget*>(o))) {
            const int k = static_cast<QKeyEvent*>(e)->key();
            // The base filter still receives the key afterwards and closes the editor its usual
            // way.
            if (k == Qt::Key_Return || k == Qt::Key_Enter || k == Qt::Key_Escape)
                openDateEditors_.remove(static_cast<QWidget*>(o));
        }
        return QStyledItemDelegate::eventFilter(o, e);
    }

    void destroyEditor(QWidget* editor, const QModelIndex& index) const override
    {
        // Whichever path closes the editor, it leaves the set here, so a deferred leave check
        // pending for it does nothing.
        openDateEditors_.remove(editor);
        QStyledItemDelegate::destroyEditor(editor, index);
    }

    void setEditorData(QWidget* editor, const QModelIndex& index) const override
    {
        if (auto* e = qobject_cast<DateField*>(editor)) {
            // The cell value is converted with GridModel::toDateTime, so QDate, QDateTime or ISO
            // text all load.
            e->setValue(GridModel::toDateTime(index.data(Qt::EditRole)));
            e->lineEdit()->selectAll();   // typing replaces the date
            return;
        }
        QStyledItemDelegate::setEditorData(editor, index);
    }

    void setModelData(QWidget* editor, QAbstractItemModel* m, const QModelIndex& index) const override
    {
        if (auto* e = qobject_cast<DateField*>(editor)) {
            // commit() runs before isEmpty(), date() or value() are read.
            e->commit();
            const GridColumn& col = model_->column(index.column());
            // In a Date column an empty field leaves the stored value untouched; in a DateTime
            // column it stores a null QVariant, clearing the cell.
            if (col.kind == ColumnKind::Date) {
                if (!e->isEmpty())   // a plain date column always has one
                    m->setData(index, QVariant(e->date()), Qt::EditRole);
            } else {
                m->setData(index, e->isEmpty() ? QVariant() : QVariant(e->value()), Qt::EditRole);
            }
            return;
        }
        QStyledItemDelegate::setModelData(editor, m, index);
    }

private:
    // Date editors the view has not closed yet.
    mutable QSet<const QWidget*> openDateEditors_;

    // Walks visual positions, so a moved column counts by where it is shown. If every column is
    // hidden, column 0 is returned.
    int firstShownColumn() const
    {
        QHeaderView* h = view_->horizontalHeader();
        for (int v = 0; v < h->count(); ++v) {
            const int l = h->logicalIndex(v);
            if (!h->isSectionHidden(l)) return l;
        }
        return 0;
    }

    void paintGroupHeader(QPainter* p, const QStyleOptionViewItem& option, const QModelIndex& index) const
    {
        p->save();
        const bool selected = option.state & QStyle::State_Selected;
        p->fillRect(option.rect, selected ? option.palette.color(QPalette::Highlight) : QColor(0xdd, 0xe8, 0xf5));
        p->setPen(QColor(0xb5, 0xc8, 0xe0));
        p->drawLine(option.rect.bottomLeft(), option.rect.bottomRight());
        // The caption runs across the whole row: every cell draws its own slice.
        p->setClipRect(option.rect);
        const int level = index.data(GridModel::GroupLevelRole).toInt();
        // The caption starts at the first shown column's viewport x, plus 4 and 16 px per level:
        // level 1 at x = 0 starts at 20. The 10000 width leaves the text cut only by each cell's
        // clip.
        const int x0 = view_->columnViewportPosition(firstShownColumn()) + 4 + level * 16;
        QFont f = option.font;
        f.setBold(true);
        p->setFont(f);
        p->setPen(selected ? option.palette.color(QPalette::HighlightedText) : QColor(0x1f, 0x3a, 0x5f));
        // The arrow reflects the model's expansion state for this row.
        const bool expanded = model_->isGroupExpanded(index.row());
        const QString text = (expanded ? QStringLiteral("▾ ") : QStringLiteral("▸ ")) + index.data(GridModel::GroupCaptionRole).toString();
        const QRect r(x0, option.rect.top(), 10000, option.rect.height());
        p->drawText(r, Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine, text);
        p->restore();
    }

    void paintGroupFooter(QPainter* p, const QStyleOptionViewItem& option, const QModelIndex& index, const GridColumn& col) const
    {
        p->save();
        p->fillRect(option.rect, QColor(0xf0, 0xf4, 0xfa));
        p->setPen(QColor(0xb5, 0xc8, 0xe0));
        p->drawLine(option.rect.topLeft(), option.rect.topRight());
        const QString text = index.data(Qt::DisplayRole).toString();
        if (!text.isEmpty()) {
            QFont f = option.font;
            f.setBold(col.groupFooter.bold);
            if (col.groupFooter.pointSize > 0) f.setPointSize(col.groupFooter.pointSize);
            p->setFont(f);
            QColor c = col.groupFooter.color.isValid() ? col.groupFooter.color : option.palette.color(QPalette::Text);
            // colorFor is used only for Sum footers and is given the raw group sum from
            // RawValueRole as Money.
            if (col.groupFooter.colorFor && col.groupFooter.kind == FooterKind::Sum)
                c = col.groupFooter.colorFor(index.data(GridModel::RawValueRole).value<store::Money>());
            p->setPen(c);
            const QRect r = option.rect.adjusted(4, 0, -4, 0);
            // The text follows the column's cell alignment, inset by 4 px on each side and elided
            // on the right to fit.
            p->drawText(r, int(cellAlignment(col)), QFontMetrics(f).elidedText(text, Qt::ElideRight, r.width()));
        }
        p->restore();
    }

    QTableView* view_;
    GridModel* model_;
};

} // namespace

QAbstractItemDelegate* newGridDelegate(QTableView* view, GridModel* model)
{
    // The delegate is parented to the view; installing it on the view is left to the caller.
    return new GridDelegate(view, model);
}

} // namespace clb::ui::kit
