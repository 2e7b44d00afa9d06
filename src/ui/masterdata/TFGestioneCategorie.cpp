/*
 * Shows the main categories (kind and name) on the left and, on the right, the subcategories of
 * the current main row. Changing the current main row triggers reloadSubs, which also sets the
 * caption from that row's name. Adding and changing open TFCategoria or TFSottoCategoria through
 * runDialog and refresh only when it returns Accepted, then select the stored id. Deleting first
 * asks categories_.deleteRefusal and shows its text instead of deleting when that text is not
 * empty. Both lists are rebuilt each time the window is shown.
 */
#include "ui/masterdata/TFGestioneCategorie.h"
#include <QHBoxLayout>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QLabel>
#include <QPushButton>
#include <QTableView>
#include <QVBoxLayout>
#include "ui/kit/PromptService.h"
#include "ui/kit/EditorFields.h"
#include "ui/masterdata/EditGrid.h"
#include "ui/masterdata/RowsModel.h"
#include "ui/masterdata/TFCategoria.h"
#include "core/store/TDM.h"
#include "ui/kit/ListFocus.h"

namespace clb::ui::masterdata {

using clb::masterdata::Category;

namespace {

// Out-of-range rows are ignored, so callers may pass -1 from rowOf, and selecting row 0 of an
// empty grid does nothing.
void selectRow(QTableView* g, int row)
{
    if (row < 0 || row >= g->model()->rowCount())
        return;
    g->setCurrentIndex(g->model()->index(row, 0));
    g->selectRow(row);
}

} // namespace

TFGestioneCategorie::TFGestioneCategorie(kit::AppContext& ctx, QWidget* parent)
    : QDialog(parent), ctx_(ctx), categories_(ctx.dm.ConnessioneDB())
{
    setObjectName(QStringLiteral("FGestioneCategorie"));
    setWindowTitle(QStringLiteral("Gestione Categorie"));
    resize(820, 460);

    mains_ = new RowsModel({QStringLiteral("Tipo"), QStringLiteral("Categoria")}, this);
    subs_ = new RowsModel({QStringLiteral("Sottocategoria")}, this);
    mainGrid_ = listGrid(this, mains_, QStringLiteral("DBGMovimenti"));
    mainGrid_->horizontalHeader()->setSectionResizeMode(0, QHeaderView::ResizeToContents);
    subGrid_ = listGrid(this, subs_, QStringLiteral("DBGSottoCategorie"));
    footer_ = listFooter(this);
    subCaption_ = new QLabel(this);
    subCaption_->setObjectName(QStringLiteral("LSottoCategorie"));
    QFont f = subCaption_->font();
    f.setBold(true);
    subCaption_->setFont(f);

    auto* left = new QVBoxLayout;
    left->addWidget(new QLabel(QStringLiteral("Categorie"), this));
    left->addWidget(mainGrid_, 1);
    left->addWidget(footer_);
    QPushButton* bn = kit::formButton(this, QStringLiteral("BNuovaCategoria"), QStringLiteral("Nuovo"));
    QPushButton* bm = kit::formButton(this, QStringLiteral("BModificaCategoria"), QStringLiteral("Modifica"));
    QPushButton* be = kit::formButton(this, QStringLiteral("BEliminaCategoria"), QStringLiteral("Elimina"));
    left->addLayout(buttonRow({bn, bm, be}));

    auto* right = new QVBoxLayout;
    right->addWidget(subCaption_);
    right->addWidget(subGrid_, 1);
    QPushButton* sn = kit::formButton(this, QStringLiteral("BNuovaSottoCategoria"), QStringLiteral("Nuovo"));
    QPushButton* sm = kit::formButton(this, QStringLiteral("BModificaSottoCategoria"), QStringLiteral("Modifica"));
    QPushButton* se = kit::formButton(this, QStringLiteral("BEliminaSottoCategoria"), QStringLiteral("Elimina"));
    right->addLayout(buttonRow({sn, sm, se}));

    auto* root = new QHBoxLayout(this);
    root->addLayout(left, 1);
    root->addLayout(right, 1);

    connect(bn, &QPushButton::clicked, this, &TFGestioneCategorie::BNuovaCategoriaClick);
    connect(bm, &QPushButton::clicked, this, &TFGestioneCategorie::BModificaCategoriaClick);
    connect(be, &QPushButton::clicked, this, &TFGestioneCategorie::BEliminaCategoriaClick);
    connect(sn, &QPushButton::clicked, this, &TFGestioneCategorie::BNuovaSottoCategoriaClick);
    connect(sm, &QPushButton::clicked, this, &TFGestioneCategorie::BModificaSottoCategoriaClick);
    connect(se, &QPushButton::clicked, this, &TFGestioneCategorie::BEliminaSottoCategoriaClick);
    connect(mainGrid_, &QTableView::doubleClicked, this, &TFGestioneCategorie::BModificaCategoriaClick);
    connect(subGrid_, &QTableView::doubleClicked, this, &TFGestioneCategorie::BModificaSottoCategoriaClick);
    // The lambda drops the signal's arguments, so reloadSubs keeps the current subcategory when it
    // is still present and otherwise falls back to the first row.
    connect(mainGrid_->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
            [this] { reloadSubs(); });

    reload();
}

void TFGestioneCategorie::showEvent(QShowEvent* e)
{
    // Reloading on every show picks up categories changed while the window was hidden.
    QDialog::showEvent(e);
    reload();
}

qint64 TFGestioneCategorie::currentMainId() const
{
    // Callers treat an id of 0 as no current main row.
    return mains_->idAt(mainGrid_->currentIndex().row());
}

qint64 TFGestioneCategorie::currentSubId() const
{
    return subs_->idAt(subGrid_->currentIndex().row());
}

void TFGestioneCategorie::reload()
{
    // The current id is read before setRows replaces the rows, so the same category can be
    // selected again afterwards, with row 0 used when it is gone.
    const qint64 keep = currentMainId();
    QList<RowsModel::Row> rows;
    for (const Category& c : categories_.mains())
        rows.append({c.id, {clb::masterdata::categoryKindText(c.tipo), c.descrizione}});
    mains_->setRows(rows);
    footer_->setText(QStringLiteral("N° Categorie: %1").arg(rows.size()));
    const int row = mains_->rowOf(keep);
    selectRow(mainGrid_, row >= 0 ? row : 0);
    // Called explicitly so the right grid and caption follow the main selection even when no
    // current-row change was signalled.
    reloadSubs();
}

void TFGestioneCategorie::selectMain(qint64 id)
{
    selectRow(mainGrid_, mains_->rowOf(id));
}

void TFGestioneCategorie::reloadSubs(qint64 selectId)
{
    const qint64 mainId = currentMainId();
    // A nonzero selectId wins over the current row; for example, reloadSubs(42) after storing a
    // new subcategory with id 42 selects that row.
    const qint64 keep = selectId ? selectId : currentSubId();
    QList<RowsModel::Row> rows;
    for (const Category& c : categories_.subs(mainId))
        rows.append({c.id, {c.descrizione}});
    subs_->setRows(rows);
    const int row = subs_->rowOf(keep);
    selectRow(subGrid_, row >= 0 ? row : 0);
    const int mainRow = mainGrid_->currentIndex().row();
    // The caption uses column 1, the main category's name, and is left with no name when no main
    // row is current.
    subCaption_->setText(QStringLiteral("Sottocategorie di: ")
                         + (mainRow >= 0 ? mains_->rows()[mainRow].cells.value(1) : QString()));
}

void TFGestioneCategorie::BNuovaCategoriaClick()
{
    TFCategoria d(ctx_, this);
    d.load(0);
    if (runDialog(&d) == QDialog::Accepted) {
        reload();
        // reload alone would keep the previously selected category; selectMain moves to the new
        // one, and reloadSubs then shows its (empty) subcategory list.
        selectMain(d.storedId());
        reloadSubs();
    }
    // Focus returns to the main grid whether the dialog was accepted or cancelled.
    mainGrid_->setFocus();
}

void TFGestioneCategorie::BModificaCategoriaClick()
{
    const qint64 id = currentMainId();
    // An id of 0 means there is no current main row.
    if (id == 0)
        return;
    TFCategoria d(ctx_, this);
    d.load(id);
    if (runDialog(&d) == QDialog::Accepted)
        reload();
    mainGrid_->setFocus();
}

void TFGestioneCategorie::BNuovaSottoCategoriaClick()
{
    // Nothing to attach a subcategory to without a main category.
    const qint64 mainId = currentMainId();
    if (mainId == 0)
        return;
    TFSottoCategoria d(ctx_, this);
    d.load(0, mainId);
    if (runDialog(&d) == QDialog::Accepted)
        reloadSubs(d.storedId());
    subGrid_->setFocus();
}

void TFGestioneCategorie::BModificaSottoCategoriaClick()
{
    const qint64 id = currentSubId();
    if (id == 0)
        return;
    TFSottoCategoria d(ctx_, this);
    // The current main id is passed along with the subcategory being changed.
    d.load(id, currentMainId());
    if (runDialog(&d) == QDialog::Accepted)
        reloadSubs(id);
    subGrid_->setFocus();
}

// `main` chooses the prompt text and how the lists are refreshed after the deletion.
void TFGestioneCategorie::remove(qint64 id, bool main)
{
    const QString why = categories_.deleteRefusal(id);
    if (!why.isEmpty()) {
        ctx_.prompt.info(this, why, QStringLiteral("Contalibro"));
    } else {
        const auto c = categories_.get(id);
        const QString text = (main ? QStringLiteral("Eliminare la categoria ") : QStringLiteral("Eliminare la sottocategoria "))
            + (c ? c->descrizione : QString()) + QLatin1Char('?');
        if (ctx_.prompt.confirmDelete(this, text)) {
            // Both row indexes are taken before remove and reload move the current indexes.
            const int mainRow = mainGrid_->currentIndex().row();
            const int subRow = subGrid_->currentIndex().row();
            categories_.remove(id);
            if (main) {
                reload();
                // reload would fall back to row 0 once the deleted id is gone, so the same index
                // is selected again, clamped to the last row: deleting row 4 of 5 selects qMin(4,
                // 3) = 3.
                selectRow(mainGrid_, qMin(mainRow, mains_->rowCount() - 1));
            }
            reloadSubs();
            if (!main) {
                kit::focusNeighbour(subGrid_, subRow);
                // The early return leaves focus where focusNeighbour put it; the refusal and
                // declined-prompt paths fall through to the setFocus below.
                return;
            }
        }
    }
    (main ? mainGrid_ : subGrid_)->setFocus();
}

void TFGestioneCategorie::BEliminaCategoriaClick()
{
    const qint64 id = currentMainId();
    // Nothing happens when there is no current main row.
    if (id != 0)
        remove(id, true);
}

void TFGestioneCategorie::BEliminaSottoCategoriaClick()
{
    const qint64 id = currentSubId();
    // Nothing happens when there is no current subcategory.
    if (id != 0)
        remove(id, false);
}

} // namespace clb::ui::masterdata
