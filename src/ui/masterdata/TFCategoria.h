#pragma once
#include <QDialog>
#include "ui/kit/AppContext.h"
#include "core/masterdata/Categories.h"

class QLabel;
class QLineEdit;
class QRadioButton;

namespace clb::ui::masterdata {

// What the two category entry windows share: the name field, the
// "Conferma"/"Annulla" row, loading the row and storing it after the check.
class CategoryEntry : public QDialog {
    Q_OBJECT
public:
    qint64 storedId() const { return row_.id; }

public slots:
    void cxButton2Click();   // Conferma

protected:
    CategoryEntry(kit::AppContext& ctx, QWidget* parent);
    // The window from top to bottom: `above` (may be null), the name row,
    // `below` (may be null), the buttons.
    void buildUi(QWidget* above, QWidget* below);
    // The stored row id_c, or `fresh` when id_c is 0 or gone.
    void loadRow(qint64 id_c, const clb::masterdata::Category& fresh);
    // Why the typed name cannot be stored; empty when it can.
    virtual QString check(const QString& name) = 0;
    // Copies the window's other fields into row_ before storing.
    virtual void gather() {}
    void showEvent(QShowEvent* e) override;

    kit::AppContext& ctx_;
    clb::masterdata::Categories categories_;
    clb::masterdata::Category row_;
    bool isNew_ = true;
    QString remembered_;   // the stored name, which a changed row may keep
    QLineEdit* edit_ = nullptr;
};

// "FCategoria": entry of a main category (name and kind).
class TFCategoria : public CategoryEntry {
    Q_OBJECT
public:
    explicit TFCategoria(kit::AppContext& ctx, QWidget* parent = nullptr);
    // Loads the category to change, or prepares a new one for id_c 0.
    void load(qint64 id_c);
    // load() and run modally; Accepted when the category was stored.
    int Enter(qint64 id_c);

private:
    QString check(const QString& name) override;
    void gather() override;

    QRadioButton* entrata_ = nullptr;
    QRadioButton* uscita_ = nullptr;
    QRadioButton* entrataUscita_ = nullptr;
};

// "FSottoCategoria": entry of a subcategory of a main category.
class TFSottoCategoria : public CategoryEntry {
    Q_OBJECT
public:
    explicit TFSottoCategoria(kit::AppContext& ctx, QWidget* parent = nullptr);
    // Loads the subcategory to change, or prepares a new one under mainId for id_c 0.
    void load(qint64 id_c, qint64 mainId);
    int Enter(qint64 id_c, qint64 mainId);

private:
    QString check(const QString& name) override;

    QLabel* caption_ = nullptr;
};

} // namespace clb::ui::masterdata
