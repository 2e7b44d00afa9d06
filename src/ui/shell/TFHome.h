#pragma once
#include <QList>
#include "core/journal/AccountSummary.h"
#include "ui/kit/Page.h"

class QCheckBox;
class QLabel;
class QChart;
class QChartView;

namespace clb::ui::kit {
class GridView;
}
namespace clb::ui::shell {

// The home page: the firm's name, the reminders (typed and ticked in place)
// and the balance of every account as a table and a bar chart.
class TFHome : public kit::Page {
    Q_OBJECT
public:
    explicit TFHome(kit::AppContext& ctx, QWidget* parent = nullptr);

    void pageShown() override;
    void storeLayout() override;
    // The "Promemoria" group: new, edit, delete reminder.
    bool handles(kit::PageCommand c) const override;
    void run(const kit::Command& c) override;

    // The reminder shown on the current grid row; 0 when none.
    qint64 currentReminderId() const;
    bool hideCompleted() const;
    const QList<clb::journal::AccountBalance>& summary() const { return summary_; }
    kit::GridView* remindersGrid() const { return reminders_; }
    kit::GridView* summaryGrid() const { return balances_; }
    QChart* chart() const { return chart_; }

signals:
    // Double click or Enter on an account of the balances: its movements of every period.
    void accountChosen(qint64 id);

public slots:
    // Recomputes the balances, the footer total and the chart.
    void RiepilogoConti();
    // Reloads the reminders with the "Nascondi completati" filter.
    void applyReminderFilter();

private:
    void newReminder();
    void editReminder();
    void deleteReminder();
    bool reminderEdited(int sourceRow, int column, const QVariant& value);
    bool reminderTyped(QVector<QVariant>& row);
    void selectReminder(qint64 id, int fallbackRow = 0);
    void runEditor(int newP, qint64 id);
    void fitBalancesHeight();

    QLabel* denominazione_ = nullptr;
    QCheckBox* completati_ = nullptr;
    kit::GridView* reminders_ = nullptr;
    kit::GridView* balances_ = nullptr;
    QChart* chart_ = nullptr;
    QChartView* chartView_ = nullptr;
    QList<clb::journal::AccountBalance> summary_;
};

} // namespace clb::ui::shell