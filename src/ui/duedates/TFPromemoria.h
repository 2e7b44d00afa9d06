#pragma once
#include <QDialog>
#include <QDateTimeEdit>
#include "core/duedates/Reminders.h"
#include "ui/kit/AppContext.h"

class QCheckBox;
class QPlainTextEdit;
class QPushButton;
class QToolButton;

namespace clb::ui::duedates {

// A date-and-time field typed as dd/mm/yyyy hh:mm that may also be empty:
// its lowest value stands for "no date" and is shown blank.
class ReminderDateEdit : public QDateTimeEdit {
    Q_OBJECT
public:
    explicit ReminderDateEdit(QWidget* parent = nullptr);
    QDateTime value() const;             // invalid when empty
    void setValue(const QDateTime& dt);  // invalid empties it
    void clear() override { setValue({}); }
    bool isEmpty() const { return dateTime() == minimumDateTime(); }
};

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
    ReminderDateEdit* date_ = nullptr;
    QPlainTextEdit* descr_ = nullptr;
    QCheckBox* done_ = nullptr;
};

} // namespace clb::ui::duedates