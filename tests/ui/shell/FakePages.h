#pragma once
#include <QLabel>
#include <QStringList>
#include <QVBoxLayout>
#include "ui/kit/Page.h"
#include "core/store/Database.h"

namespace clb::test {

// Records what the main window asks of its pages.
struct PageLog {
    QStringList calls;
};

class FakeHome : public ui::kit::Page {
    Q_OBJECT
public:
    FakeHome(ui::kit::AppContext& ctx, QWidget* parent, PageLog* log) : clb::ui::kit::Page(ctx, parent), log_(log)
    {
        setObjectName(QStringLiteral("FHome"));
        auto* v = new QVBoxLayout(this);
        auto* l = new QLabel(QStringLiteral("Benvenuto"), this);
        l->setObjectName(QStringLiteral("LDenominazione"));
        v->addWidget(l);
    }
    void pageShown() override { log_->calls << QStringLiteral("FHome.pageShown"); }
    void storeLayout() override { log_->calls << QStringLiteral("FHome.storeLayout"); }
public slots:
    void NuovoPromemoria() { log_->calls << QStringLiteral("NuovoPromemoria"); }
private:
    PageLog* log_;
};

class FakeJournal : public ui::kit::Page {
    Q_OBJECT
public:
    FakeJournal(ui::kit::AppContext& ctx, QWidget* parent, PageLog* log) : clb::ui::kit::Page(ctx, parent), log_(log)
    {
        setObjectName(QStringLiteral("FElencoContalibro"));
    }
    void pageShown() override { log_->calls << QStringLiteral("FElencoContalibro.pageShown"); }
    void storeLayout() override
    {
        log_->calls << QStringLiteral("FElencoContalibro.storeLayout");
        if (failStore)
            throw clb::store::DbError(QStringLiteral("dbgrid non scrivibile"));
    }
    bool failStore = false;
public slots:
    void NewMov(int kind) { log_->calls << QStringLiteral("NewMov(%1)").arg(kind); }
    void GeneraCategoria() { log_->calls << QStringLiteral("GeneraCategoria"); }
    void DeleteMov() { throw clb::store::DbError(QStringLiteral("database is locked")); }
private:
    PageLog* log_;
};

class FakeContacts : public ui::kit::Page {
    Q_OBJECT
public:
    FakeContacts(ui::kit::AppContext& ctx, QWidget* parent, PageLog* log) : clb::ui::kit::Page(ctx, parent), log_(log)
    {
        setObjectName(QStringLiteral("FAnagrafiche"));
    }
    void storeLayout() override { log_->calls << QStringLiteral("FAnagrafiche.storeLayout"); }
private:
    PageLog* log_;
};

} // namespace clb::test
