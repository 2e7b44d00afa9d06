/*
 * Builds the widgets the master-data list windows share, and lets a table view push a still-open
 * cell editor into its model. Outside a window's own code, commitOpenEditor is the step to run
 * before the view goes away, so text still being typed in a cell reaches the model.
 */
#include "ui/masterdata/EditGrid.h"
#include <QApplication>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>

namespace clb::ui::masterdata {

void EditGrid::commitOpenEditor()
{
    // Outside EditingState no editor is open and nothing is done.
    if (state() != QAbstractItemView::EditingState)
        return;
    // the editor with the focus, else the one open on the viewport
    QWidget* editor = QApplication::focusWidget();
    // When the focus is not inside the viewport, the first visible direct child of the viewport is
    // taken as the open editor.
    if (!editor || !viewport()->isAncestorOf(editor)) {
        editor = nullptr;
        for (QWidget* w : viewport()->findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
            if (w->isVisible()) {
                editor = w;
                break;
            }
        }
    }
    if (editor) {
        // commitData writes the editor's text to the model before closeEditor closes it; in the
        // other order the typed text would be lost.
        commitData(editor);
        closeEditor(editor, QAbstractItemDelegate::NoHint);
    }
}

EditGrid* listGrid(QWidget* parent, QAbstractItemModel* model, const QString& name, QAbstractItemView::EditTriggers edit)
{
    auto* g = new EditGrid(parent);
    g->setObjectName(name);
    g->setModel(model);
    g->setSelectionBehavior(QAbstractItemView::SelectRows);
    g->setSelectionMode(QAbstractItemView::SingleSelection);
    g->setEditTriggers(edit);
    g->setTabKeyNavigation(false);   // Tab leaves the list; the arrows move in it
    g->verticalHeader()->hide();
    // Stretch shares the width among all columns, so the user cannot resize them one by one.
    g->horizontalHeader()->setSectionResizeMode(QHeaderView::Stretch);
    return g;
}

QLabel* listFooter(QWidget* parent)
{
    auto* l = new QLabel(parent);
    l->setObjectName(QStringLiteral("LFooter"));
    return l;
}

QHBoxLayout* buttonRow(std::initializer_list<QPushButton*> buttons)
{
    auto* row = new QHBoxLayout;
    for (QPushButton* b : buttons)
        row->addWidget(b);
    row->addStretch();
    return row;
}

} // namespace clb::ui::masterdata
