#pragma once
#include <QDialog>
#include "core/duedates/Reminders.h"
#include "ui/kit/AppContext.h"

class QCheckBox;
class QPlainTextEdit;
class QPushButton;
class QToolButton;

namespace clb::ui::kit {
class DateField;
}

namespace clb::ui::duedates {

// The reminder editor: one reminder, new or existing, stored on "Conferma".
class TFPromemoria : public QDialog {
    Q_OBJECT
public:
    TFPromemoria(kit::AppContext& ctx, QWidget* parent = nullptr);

    // newP 1: a new reminder one hour from now; otherwise the reminder with
    // the given ID. Runs modally; true when the reminder was stored.
    bool Enter(int newP, qint64 id = 0);
    // Fills the window without running it (Enter does this first).
    bool prepare(int newP, qint64 id = 0);
    // The ID of the stored reminder (0 until something was stored).
    qint64 storedId() const { return row_.id; }

public slots:
    void BConfermaClick();
    void BAnnullaClick();

private:
    kit::AppContext& ctx_;
    clb::duedates::Reminder row_;
    kit::DateField* date_ = nullptr;   // date and time of day, may be empty
    QPlainTextEdit* descr_ = nullptr;
    QCheckBox* done_ = nullptr;
};

} // namespace clb::ui::duedates