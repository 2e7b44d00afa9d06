#pragma once
#include <QLabel>
#include <QStringList>
#include <QVBoxLayout>
#include "kit/Page.h"
#include "store/Database.h"

namespace clb::test {

// Records what the main window asks of its pages.
struct PageLog {
    QStringList calls;
};

class FakeHome : public ui::Page {
    Q_OBJECT
public:
    FakeHome(ui::AppContext& ctx, QWidget* parent, PageLog* log) : Page(ctx, parent), log_(log)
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

class FakeJournal : public ui::Page {
    Q_OBJECT
public:
    FakeJournal(ui::AppContext& ctx, QWidget* parent, PageLog* log) : Page(ctx, parent), log_(log)
    {
        setObjectName(QStringLiteral("FElencoContalibro"));
    }
    void pageShown() override { log_->calls << QStringLiteral("FElencoContalibro.pageShown"); }
    void storeLayout() override
    {
        log_->calls << QStringLiteral("FElencoContalibro.storeLayout");
        if (failStore)
            throw DbError(QStringLiteral("dbgrid non scrivibile"));
    }
    bool failStore = false;
public slots:
    void NewMov(int kind) { log_->calls << QStringLiteral("NewMov(%1)").arg(kind); }
    void GeneraCategoria() { log_->calls << QStringLiteral("GeneraCategoria"); }
    void DeleteMov() { throw DbError(QStringLiteral("database is locked")); }
private:
    PageLog* log_;
};

class FakeContacts : public ui::Page {
    Q_OBJECT
public:
    FakeContacts(ui::AppContext& ctx, QWidget* parent, PageLog* log) : Page(ctx, parent), log_(log)
    {
        setObjectName(QStringLiteral("FAnagrafiche"));
    }
    void storeLayout() override { log_->calls << QStringLiteral("FAnagrafiche.storeLayout"); }
private:
    PageLog* log_;
};

} // namespace clb::test
