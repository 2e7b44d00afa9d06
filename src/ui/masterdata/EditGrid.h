#pragma once
#include <QAbstractItemDelegate>
#include <QTableView>

namespace clb::ui::masterdata {

// A table view whose open cell editor can be committed from outside, so that
// a name being typed is not lost when the window closes.
class EditGrid : public QTableView {
    Q_OBJECT
public:
    using QTableView::QTableView;
    void commitOpenEditor()
    {
        if (state() != QAbstractItemView::EditingState)
            return;
        for (QWidget* w : viewport()->findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
            if (w->isVisible()) {
                commitData(w);
                closeEditor(w, QAbstractItemDelegate::NoHint);
                return;
            }
        }
    }
};

} // namespace clb::ui::masterdata
