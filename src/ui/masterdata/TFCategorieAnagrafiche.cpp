/*
 * Lists the contact categories in a one-column grid where names are typed in place, and stores
 * each accepted edit through storeEdit. A row whose id is 0 is a new, unstored category: storeEdit
 * adds it and writes the returned id back, while a row with an id is renamed. "Nuovo" appends at
 * most one such unnamed row, "Elimina" removes the current row after confirmation, and the footer
 * counts only rows that have an id. Adding, deleting and closing each commit an open editor first,
 * so a name still being typed reaches storeEdit before the list changes.
 */
#include "ui/masterdata/TFCategorieAnagrafiche.h"
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>
#include "ui/kit/PromptService.h"
#include "ui/kit/EditorFields.h"
#include "ui/masterdata/EditGrid.h"
#include "ui/masterdata/RowsModel.h"
#include "core/store/TDM.h"
#include "ui/kit/ListFocus.h"

namespace clb::ui::masterdata {

TFCategorieAnagrafiche::TFCategorieAnagrafiche(kit::AppContext& ctx, QWidget* parent)
    : QDialog(parent), ctx_(ctx), contacts_(ctx.dm.ConnessioneDB())
{
    setObjectName(QStringLiteral("FCategorieAnagrafiche"));
    setWindowTitle(QStringLiteral("Categorie Anagrafiche"));
    resize(380, 420);

    model_ = new RowsModel({QStringLiteral("Categoria")}, this);
    model_->editableColumn = 0;
    // The lambda hands storeEdit's result back to the model, so a false return is how a blank name
    // is declined.
    model_->onEdit = [this](int row, const QString& text) { return storeEdit(row, text); };
    grid_ = listGrid(this, model_, QStringLiteral("DBGMovimenti"),
                     QAbstractItemView::DoubleClicked | QAbstractItemView::EditKeyPressed | QAbstractItemView::AnyKeyPressed);
    footer_ = listFooter(this);
    QPushButton* nuovo = kit::formButton(this, QStringLiteral("BConferma"), QStringLiteral("Nuovo"));
    QPushButton* elimina = kit::formButton(this, QStringLiteral("cxButton1"), QStringLiteral("Elimina"));

    auto* root = new QVBoxLayout(this);
    root->addWidget(grid_, 1);
    root->addWidget(footer_);
    root->addLayout(buttonRow({nuovo, elimina}));

    connect(nuovo, &QPushButton::clicked, this, &TFCategorieAnagrafiche::BConfermaClick);
    connect(elimina, &QPushButton::clicked, this, &TFCategorieAnagrafiche::cxButton1Click);
    reload();
}

// Rows are rebuilt only from the stored categories, so an unnamed row added by Nuovo and never
// named disappears here.
void TFCategorieAnagrafiche::reload()
{
    QList<RowsModel::Row> rows;
    for (const auto& c : contacts_.categories())
        rows.append({c.id, {c.categoria}});
    model_->setRows(rows);
    updateFooter();
    if (!rows.isEmpty())
        grid_->setCurrentIndex(model_->index(0, 0));
}

// Rows with id 0 are not counted: three stored categories plus one blank new row show "N°
// Categorie: 3".
void TFCategorieAnagrafiche::updateFooter()
{
    int n = 0;
    for (const auto& r : model_->rows())
        if (r.id != 0)
            ++n;
    footer_->setText(QStringLiteral("N° Categorie: %1").arg(n));
}

bool TFCategorieAnagrafiche::storeEdit(int row, const QString& text)
{
    const qint64 id = model_->idAt(row);
    if (text.trimmed().isEmpty())
        return false;   // a blank name is not stored; the old one stays
    // Writing the new id back to the row makes the next edit of that row a rename instead of a
    // second add.
    if (id == 0) {
        model_->setId(row, contacts_.addCategory(text));
        updateFooter();
    } else {
        contacts_.renameCategory(id, text);
    }
    return true;
}

void TFCategorieAnagrafiche::BConfermaClick()
{
    // Committing first lets a name being typed in a new row get its id, so the loop below no
    // longer finds that row as unnamed.
    grid_->commitOpenEditor();
    // Only one unnamed row at a time.
    for (int i = 0; i < model_->rowCount(); ++i) {
        if (model_->idAt(i) == 0) {
            grid_->setFocus();
            grid_->setCurrentIndex(model_->index(i, 0));
            grid_->edit(model_->index(i, 0));
            return;
        }
    }
    // The new row gets id 0 and an empty cell, and its editor is opened at once so the name can be
    // typed.
    model_->appendRow({0, {QString()}});
    const QModelIndex idx = model_->index(model_->rowCount() - 1, 0);
    grid_->setFocus();
    grid_->setCurrentIndex(idx);
    grid_->edit(idx);
}

void TFCategorieAnagrafiche::cxButton1Click()
{
    grid_->commitOpenEditor();
    if (model_->rowCount() == 0)
        return;
    const int row = grid_->currentIndex().row();
    // A row of -1 means the grid has no current index.
    if (row < 0)
        return;
    const qint64 id = model_->idAt(row);
    if (id == 0) {   // an unnamed new row: nothing stored to delete
        model_->removeRowAt(row);
        return;
    }
    // The prompt shows the row's name from column 0.
    const QString name = model_->rows()[row].cells.value(0);
    if (ctx_.prompt.confirmDelete(this, QStringLiteral("Eliminare la categoria ") + name + QLatin1Char('?'))) {
        contacts_.removeCategory(id);
        model_->removeRowAt(row);
        updateFooter();
        // The row index is taken before removal, so focus moves to the row that now sits in the
        // deleted row's place, or next to it.
        kit::focusNeighbour(grid_, row);
    }
}

void TFCategorieAnagrafiche::done(int r)
{
    // A name still being typed is stored, not lost.
    grid_->commitOpenEditor();
    QDialog::done(r);
}

} // namespace clb::ui::masterdata
