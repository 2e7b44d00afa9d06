#pragma once
#include <QStringList>
#include <algorithm>
#include <ostream>
#include <vector>
#include "ui/kit/Page.h"
#include "core/store/Database.h"

namespace clb::ui::kit {
// GoogleTest finds this through argument-dependent lookup and uses it to print Commands in failure
// messages, with the id and report shown as integers.
inline void PrintTo(const Command& c, std::ostream* os)
{
    *os << "Command(" << int(c.id) << ", report " << int(c.report) << ")";
}
} // namespace clb::ui::kit

namespace clb::test {

// Records what the main window asks of its pages.
struct PageLog {
    // Each entry is "<page object name>.<method>", in call order.
    QStringList calls;
    std::vector<ui::kit::Command> commands;   // what run() received, in order
};

class FakeHome : public ui::kit::Page {
    Q_OBJECT
public:
    FakeHome(ui::kit::AppContext& ctx, QWidget* parent, PageLog* log) : clb::ui::kit::Page(ctx, parent), log_(log)
    {
        // The object name matches the prefix written into this page's log entries.
        setObjectName(QStringLiteral("FHome"));
    }
    void pageShown() override { log_->calls << QStringLiteral("FHome.pageShown"); }
    void storeLayout() override { log_->calls << QStringLiteral("FHome.storeLayout"); }
    // NewReminder is the only command this page accepts.
    bool handles(ui::kit::PageCommand c) const override { return c == ui::kit::PageCommand::NewReminder; }
    void run(const ui::kit::Command& c) override { log_->commands.push_back(c); }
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
    // Off by default; tests turn it on to make storeLayout throw after logging the call.
    bool failStore = false;
    // New movements and Delete only; Delete fails as a locked archive would.
    bool handles(ui::kit::PageCommand c) const override
    {
        using enum ui::kit::PageCommand;
        return c == NewReceipt || c == NewPayment || c == NewTransfer || c == Delete;
    }
    void run(const ui::kit::Command& c) override
    {
        // The throw happens before logging, so a Delete never appears in commands.
        if (c.id == ui::kit::PageCommand::Delete)
            throw clb::store::DbError(QStringLiteral("database is locked"));
        log_->commands.push_back(c);
    }
private:
    PageLog* log_;
};

// A page that handles the given commands and records them.
class RecordingPage : public ui::kit::Page {
    Q_OBJECT
public:
    RecordingPage(ui::kit::AppContext& ctx, QWidget* parent, PageLog* log, std::vector<ui::kit::PageCommand> handled)
        : clb::ui::kit::Page(ctx, parent), log_(log), handled_(std::move(handled))
    {
    }
    bool handles(ui::kit::PageCommand c) const override
    {
        // A linear search of the list given at construction, so a repeated entry changes nothing.
        return std::find(handled_.begin(), handled_.end(), c) != handled_.end();
    }
    void run(const ui::kit::Command& c) override { log_->commands.push_back(c); }
private:
    PageLog* log_;
    std::vector<ui::kit::PageCommand> handled_;
};

// Only storeLayout is overridden here, so the log records nothing else from this page.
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
