/*
 * Declares the contact categories dialog, which keeps its rows in a RowsModel shown by an EditGrid
 * and stores every change through a Contacts object built on the database connection.
 */
#pragma once
#include <QDialog>
#include "ui/kit/AppContext.h"
#include "core/masterdata/Contacts.h"

class QLabel;

namespace clb::ui::masterdata {
class RowsModel;
class EditGrid;

// "FCategorieAnagrafiche": the contact categories, named in place in the list.
class TFCategorieAnagrafiche : public QDialog {
    Q_OBJECT
public:
    explicit TFCategorieAnagrafiche(kit::AppContext& ctx, QWidget* parent = nullptr);
    void reload();

public slots:
    void BConfermaClick();   // Nuovo
    void cxButton1Click();   // Elimina

protected:
    void done(int r) override;

private:
    // Returns false to decline the typed text for the row.
    bool storeEdit(int row, const QString& text);
    void updateFooter();

    kit::AppContext& ctx_;
    clb::masterdata::Contacts contacts_;
    RowsModel* model_ = nullptr;
    EditGrid* grid_ = nullptr;
    QLabel* footer_ = nullptr;
};

} // namespace clb::ui::masterdata
