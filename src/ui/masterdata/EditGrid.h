#pragma once
#include <QAbstractItemView>
#include <QTableView>

class QAbstractItemModel;
class QHBoxLayout;
class QLabel;
class QPushButton;

namespace clb::ui::masterdata {

// A table view whose open cell editor can be committed from outside, so that
// a name being typed is not lost when the window closes.
class EditGrid : public QTableView {
    Q_OBJECT
public:
    using QTableView::QTableView;
    void commitOpenEditor();
};

// The parts the master-data list windows share.
// The list: whole rows, one at a time, no row header, columns filling the width.
EditGrid* listGrid(QWidget* parent, QAbstractItemModel* model, const QString& name,
                   QAbstractItemView::EditTriggers edit = QAbstractItemView::NoEditTriggers);
// The count under the list ("LFooter").
QLabel* listFooter(QWidget* parent);
// The buttons side by side from the left.
QHBoxLayout* buttonRow(std::initializer_list<QPushButton*> buttons);

} // namespace clb::ui::masterdata
