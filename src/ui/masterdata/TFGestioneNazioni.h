/*
 * Declares the nations dialog, which keeps its rows in a QStandardItemModel shown through an
 * EditGrid with a footer label under it. Its public slots add and delete rows, and it overrides
 * done to act when the dialog closes.
 */
#pragma once
#include <QDialog>
#include "ui/kit/AppContext.h"

class QLabel;
class QStandardItem;
class QStandardItemModel;

namespace clb::ui::masterdata {
class EditGrid;

// "Nazioni": add, rename (typing in the list) and delete nations.
class TFGestioneNazioni : public QDialog {
    Q_OBJECT
public:
    explicit TFGestioneNazioni(kit::AppContext& ctx, QWidget* parent = nullptr);
    QStandardItemModel* model() const { return model_; }

public slots:
    void BConfermaClick();   // "Nuovo"
    void cxButton1Click();   // "Elimina"
    void done(int r) override;

private:
    void load();
    void store(QStandardItem* item);
    void updateFooter();
    kit::AppContext& ctx_;
    QStandardItemModel* model_ = nullptr;
    EditGrid* view_ = nullptr;
    QLabel* footer_ = nullptr;
    bool loading_ = false;
};

} // namespace clb::ui::masterdata
