/*
 * Keeps the nations in a QStandardItemModel, one item per nation carrying its id and its stored
 * name in custom roles, and stores changes whenever itemChanged fires. store adds a row with id 0,
 * renames a stored row, or puts the stored name back when the text is blank. NameDelegate lets a
 * stored name change only when editing ends with Enter, while new rows always keep what was typed.
 * Every database call runs inside kit::guarded with a Nations object made on the connection, and
 * load fills the model under loading_ so store ignores it.
 */
#include "ui/masterdata/TFGestioneNazioni.h"
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QStyledItemDelegate>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QStandardItemModel>
#include <QVBoxLayout>
#include "ui/kit/ErrorHandler.h"
#include "ui/kit/PromptService.h"
#include "ui/kit/EditorFields.h"
#include "ui/masterdata/EditGrid.h"
#include "core/masterdata/Nations.h"
#include "core/store/TDM.h"
#include "ui/kit/ListFocus.h"

namespace clb::ui::masterdata {

namespace {
constexpr int kIdRole = Qt::UserRole + 1;     // 0 while the row is not stored yet
constexpr int kStoredRole = Qt::UserRole + 2; // the name as stored

// A stored name changes only on Enter: a key pressed on a row by chance opens
// its cell for typing, and leaving it any other way (another row, Tab, closing
// the window) must not replace the name. A new row keeps what was typed.
class NameDelegate : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;

    QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem& option, const QModelIndex& index) const override
    {
        QWidget* editor = QStyledItemDelegate::createEditor(parent, option, index);
        // Records, when the editor opens, whether the row already had an id; setModelData checks
        // this flag.
        editor->setProperty("storedRow", index.data(kIdRole).toLongLong() != 0);
        return editor;
    }

    void setModelData(QWidget* editor, QAbstractItemModel* model, const QModelIndex& index) const override
    {
        // A stored row edited without Enter writes nothing, so itemChanged does not fire and the
        // stored name stays.
        if (editor->property("storedRow").toBool() && !editor->property("confirmed").toBool())
            return;
        QStyledItemDelegate::setModelData(editor, model, index);
    }

protected:
    bool eventFilter(QObject* object, QEvent* event) override
    {
        if (event->type() == QEvent::KeyPress) {
            const int key = static_cast<QKeyEvent*>(event)->key();
            // The flag is set before the base filter handles the key, because that handling is
            // what commits the editor and reaches setModelData.
            if (key == Qt::Key_Return || key == Qt::Key_Enter)
                object->setProperty("confirmed", true);
        }
        return QStyledItemDelegate::eventFilter(object, event);
    }
};
}

TFGestioneNazioni::TFGestioneNazioni(kit::AppContext& ctx, QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::WindowTitleHint | Qt::WindowCloseButtonHint), ctx_(ctx)
{
    setObjectName(QStringLiteral("FGestioneNazioni"));
    setWindowTitle(QStringLiteral("Nazioni"));
    auto* v = new QVBoxLayout(this);
    v->setContentsMargins(10, 10, 10, 10);
    v->setSpacing(0);

    model_ = new QStandardItemModel(0, 1, this);
    model_->setHorizontalHeaderLabels({QStringLiteral("Nazioni")});
    view_ = listGrid(this, model_, QStringLiteral("DBGMovimenti"),
                     QAbstractItemView::DoubleClicked | QAbstractItemView::EditKeyPressed
                         | QAbstractItemView::AnyKeyPressed | QAbstractItemView::SelectedClicked);
    // The delegate is parented to the view, which deletes it.
    view_->setItemDelegate(new NameDelegate(view_));
    view_->horizontalHeader()->setSectionsMovable(false);
    view_->horizontalHeader()->setSectionsClickable(false);
    view_->verticalHeader()->setDefaultSectionSize(22);
    view_->setAlternatingRowColors(true);
    v->addWidget(view_, 1);
    footer_ = listFooter(this);
    footer_->setStyleSheet(QStringLiteral("background: #dfe9f5; border: 1px solid #a9c0de; border-top: none; padding: 3px 6px;"));
    v->addWidget(footer_);
    v->addSpacing(10);

    QPushButton* nuovo = kit::formButton(this, QStringLiteral("BConferma"), QStringLiteral("Nuovo"));
    nuovo->setIcon(QIcon(QStringLiteral(":/icons/nuovo.png")));
    QPushButton* elimina = kit::formButton(this, QStringLiteral("cxButton1"), QStringLiteral("Elimina"));
    elimina->setIcon(QIcon(QStringLiteral(":/icons/elimina.png")));
    QHBoxLayout* buttons = buttonRow({nuovo, elimina});
    buttons->setSpacing(8);
    v->addLayout(buttons);
    connect(nuovo, &QPushButton::clicked, this, &TFGestioneNazioni::BConfermaClick);
    connect(elimina, &QPushButton::clicked, this, &TFGestioneNazioni::cxButton1Click);
    connect(model_, &QStandardItemModel::itemChanged, this, &TFGestioneNazioni::store);

    resize(340, 420);
    load();
}

void TFGestioneNazioni::load()
{
    // loading_ makes store ignore item changes while the list is refilled.
    loading_ = true;
    model_->removeRows(0, model_->rowCount());
    // kit::guarded reports failures through the prompt service, so a failing read leaves the list
    // without the nations that were not appended.
    kit::guarded(ctx_.prompt, this, [&] {
        ::clb::masterdata::Nations nations(ctx_.dm.ConnessioneDB());
        for (const ::clb::masterdata::Nation& n : nations.list()) {
            auto* item = new QStandardItem(n.nazione);
            item->setData(n.id, kIdRole);
            item->setData(n.nazione, kStoredRole);
            model_->appendRow(item);
        }
    });
    loading_ = false;
    updateFooter();
}

void TFGestioneNazioni::updateFooter()
{
    // Unlike the category list, all rows are counted here, including a new one not named yet.
    footer_->setText(QStringLiteral("N° Nazioni: %1").arg(model_->rowCount()));
}

void TFGestioneNazioni::store(QStandardItem* item)
{
    if (loading_)
        return;
    // The text is trimmed and cut to Nations::kMaxLength characters, so "  Italia " is stored as
    // "Italia".
    const QString name = item->text().trimmed().left(::clb::masterdata::Nations::kMaxLength);
    const qint64 id = item->data(kIdRole).toLongLong();
    const QString stored = item->data(kStoredRole).toString();
    if (name.isEmpty()) {
        // a blank name is not a nation: a stored one keeps its name
        if (id != 0) {
            // The blocker keeps setText from firing itemChanged and re-entering store; a blank new
            // row simply stays unstored with id 0.
            const QSignalBlocker block(model_);
            item->setText(stored);
        }
        return;
    }
    // Ending an edit with the same name does not touch the database.
    if (id != 0 && name == stored)
        return;
    kit::guarded(ctx_.prompt, this, [&] {
        ::clb::masterdata::Nations nations(ctx_.dm.ConnessioneDB());
        // The blocker keeps setting the id, stored name and normalized text from firing
        // itemChanged again.
        const QSignalBlocker block(model_);
        if (id == 0)
            item->setData(nations.add(name), kIdRole);
        else
            nations.rename(id, name);
        item->setData(name, kStoredRole);
        item->setText(name);
    });
}

void TFGestioneNazioni::BConfermaClick()
{
    view_->commitOpenEditor();
    auto* item = new QStandardItem;
    // Id 0 marks the row as new, so store adds it and the delegate lets the typed name through
    // without Enter.
    item->setData(0, kIdRole);
    model_->appendRow(item);
    updateFooter();
    const QModelIndex idx = model_->indexFromItem(item);
    view_->setFocus();
    view_->setCurrentIndex(idx);
    view_->edit(idx);
}

void TFGestioneNazioni::cxButton1Click()
{
    // An open editor is committed first, so a just-typed new name is stored before deletion is
    // considered.
    view_->commitOpenEditor();
    if (model_->rowCount() == 0)
        return;
    QModelIndex idx = view_->currentIndex();
    if (!idx.isValid())
        return;
    // Column 0 is the only column; siblingAtColumn only makes that explicit.
    QStandardItem* item = model_->itemFromIndex(idx.siblingAtColumn(0));
    if (!ctx_.prompt.confirmDelete(this, QStringLiteral("Eliminare la nazione %1?").arg(item->text())))
        return;
    const qint64 id = item->data(kIdRole).toLongLong();
    // A row with id 0 is removed from the list only, and when guarded returns false the row stays.
    if (id != 0 && !kit::guarded(ctx_.prompt, this, [&] { ::clb::masterdata::Nations(ctx_.dm.ConnessioneDB()).remove(id); }))
        return;
    const int row = item->row();
    model_->removeRow(row);
    updateFooter();
    // The row index is taken before removal so focus can move to the row that takes its place.
    kit::focusNeighbour(view_, row);
}

void TFGestioneNazioni::done(int r)
{
    // a new name still being typed is kept (a stored one only changes on Enter)
    view_->commitOpenEditor();
    QDialog::done(r);
}

} // namespace clb::ui::masterdata
