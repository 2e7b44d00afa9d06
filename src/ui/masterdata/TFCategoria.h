#pragma once
#include <QDialog>
#include "ui/kit/AppContext.h"
#include "core/masterdata/Categories.h"

class QLabel;
class QLineEdit;
class QRadioButton;

namespace clb::ui::masterdata {

// "FCategoria": entry of a main category (name and kind).
class TFCategoria : public QDialog {
    Q_OBJECT
public:
    explicit TFCategoria(kit::AppContext& ctx, QWidget* parent = nullptr);
    // Loads the category to change, or prepares a new one for id_c 0.
    void load(qint64 id_c);
    // load() and run modally; Accepted when the category was stored.
    int Enter(qint64 id_c);
    qint64 storedId() const { return row_.id; }

public slots:
    void cxButton2Click();   // Conferma

protected:
    void showEvent(QShowEvent* e) override;

private:
    kit::AppContext& ctx_;
    clb::masterdata::Categories categories_;
    clb::masterdata::Category row_;
    bool isNew_ = true;
    QString remembered_;
    QLineEdit* edit_ = nullptr;
    QRadioButton* entrata_ = nullptr;
    QRadioButton* uscita_ = nullptr;
    QRadioButton* entrataUscita_ = nullptr;
};

// "FSottoCategoria": entry of a subcategory of a main category.
class TFSottoCategoria : public QDialog {
    Q_OBJECT
public:
    explicit TFSottoCategoria(kit::AppContext& ctx, QWidget* parent = nullptr);
    // Loads the subcategory to change, or prepares a new one under mainId for id_c 0.
    void load(qint64 id_c, qint64 mainId);
    int Enter(qint64 id_c, qint64 mainId);
    qint64 storedId() const { return row_.id; }

public slots:
    void cxButton2Click();   // Conferma

protected:
    void showEvent(QShowEvent* e) override;

private:
    kit::AppContext& ctx_;
    clb::masterdata::Categories categories_;
    clb::masterdata::Category row_;
    bool isNew_ = true;
    QString remembered_;
    QLabel* caption_ = nullptr;
    QLineEdit* edit_ = nullptr;
};

} // namespace clb::ui::masterdata
