#pragma once
#include <QDialog>
#include <functional>
#include "ui/kit/AppContext.h"
#include "core/masterdata/Categories.h"

class QLabel;
class QTableView;

namespace clb::ui::masterdata {
class RowsModel;
class TFCategoria;
class TFSottoCategoria;

// "FGestioneCategorie": main categories on the left, the subcategories of the
// selected one on the right.
class TFGestioneCategorie : public QDialog {
    Q_OBJECT
public:
    explicit TFGestioneCategorie(kit::AppContext& ctx, QWidget* parent = nullptr);
    void reload();
    qint64 currentMainId() const;
    qint64 currentSubId() const;
    void selectMain(qint64 id);

    // Runs the entry dialogs; tests replace it to drive the dialog before it is shown.
    std::function<int(QDialog*)> runDialog = [](QDialog* d) { return d->exec(); };

public slots:
    void BNuovaCategoriaClick();
    void BModificaCategoriaClick();
    void BEliminaCategoriaClick();
    void BNuovaSottoCategoriaClick();
    void BModificaSottoCategoriaClick();
    void BEliminaSottoCategoriaClick();

protected:
    void showEvent(QShowEvent* e) override;

private:
    void reloadSubs(qint64 selectId = 0);
    void remove(qint64 id, bool main);

    kit::AppContext& ctx_;
    clb::masterdata::Categories categories_;
    RowsModel* mains_ = nullptr;
    RowsModel* subs_ = nullptr;
    QTableView* mainGrid_ = nullptr;
    QTableView* subGrid_ = nullptr;
    QLabel* footer_ = nullptr;
    QLabel* subCaption_ = nullptr;
};

} // namespace clb::ui::masterdata
