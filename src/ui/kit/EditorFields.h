#pragma once
#include <QComboBox>
#include <QDateTime>
#include <QElapsedTimer>
#include <QLineEdit>
#include <QList>
#include <QWidget>
#include "core/store/LookupRow.h"
#include "core/store/Money.h"
#include "core/store/TDM.h"

class QLabel;
class QPushButton;
class QToolButton;
class QCalendarWidget;

namespace clb::ui::kit {

// A date field shown as dd/mm/yyyy that may be empty. It keeps the time of day
// of the value it was given until the user picks or types another date, which
// then has none. A button opens a calendar with "Oggi", "Adesso" and "Cancella".
// With the time shown (dd/mm/yyyy hh:mm) a typed time is read too; a date typed
// alone gets no time of day (00:00) rather than the one the field had, while a
// date picked on the calendar keeps it.
class DateField : public QWidget {
    Q_OBJECT
public:
    explicit DateField(QWidget* parent = nullptr);
    ~DateField() override;

    QDateTime value() const { return value_; }
    QDate date() const { return value_.date(); }
    bool isEmpty() const { return !value_.isValid(); }
    void setValue(const QDateTime& v);
    void setDate(const QDate& d) { setValue(d.isValid() ? QDateTime(d, QTime(0, 0)) : QDateTime()); }
    void clear() { setValue({}); }
    // What a click on a day of the calendar does.
    void pick(const QDate& d);
    // Show the "Adesso" button (date and time of day now).
    void setNowButton(bool on) { nowButton_ = on; }
    void setClock(const store::Clock* clock) { clock_ = clock; }
    void setTimeShown(bool on);
    // Reads what is typed now (Enter and leaving the field do this too).
    void commit() { commitText(); }
    QLineEdit* lineEdit() const { return edit_; }
    // Focus goes to the text box (the field is no focus proxy, see the constructor).
    void setFocus() { edit_->setFocus(); }
    void setFocus(Qt::FocusReason reason) { edit_->setFocus(reason); }
    // Wide enough for a whole date beside the calendar button.
    QSize minimumSizeHint() const override;

signals:
    void valueChanged();

protected:
    void focusInEvent(QFocusEvent* e) override;

private:
    void commitText();
    void showCalendar();
    void show_();
    QDateTime now() const;
    QLineEdit* edit_;
    QToolButton* button_;
    QDateTime value_;
    bool nowButton_ = false;
    bool timeShown_ = false;
    const store::Clock* clock_ = nullptr;
};

// An amount typed the Italian way, kept to two decimals. Shows the currency
// format while it has no focus and the plain number while typed in.
class MoneyField : public QLineEdit {
    Q_OBJECT
public:
    explicit MoneyField(QWidget* parent = nullptr);
    store::Money value() const { return value_; }
    void setValue(store::Money m);
    void setCurrency(const QString& symbol) { symbol_ = symbol; show_(); }

signals:
    // After the field was left (or Enter pressed) and the value read.
    void valueCommitted();
    // A typed text was not taken (too large, or no amount): why, as shown
    // beside the field; the previous amount stays.
    void refused(const QString& why);

protected:
    void focusInEvent(QFocusEvent* e) override;
    void focusOutEvent(QFocusEvent* e) override;

private:
    void commitText();
    void refuse(const QString& typed);
    void show_();
    store::Money value_;
    QString symbol_ = store::defaultCurrencySymbol();
};

// A drop-down over rows of (key, text). A key that matches no row shows
// nothing, which counts as no selection. Delete clears it when allowed.
// Letters typed in a row find the first text that starts with them, else the
// first that holds them anywhere ("aff" finds "Casa -> Affitto"), closed or open.
class LookupCombo : public QComboBox {
    Q_OBJECT
public:
    explicit LookupCombo(QWidget* parent = nullptr);
    void setLookup(const QList<store::LookupRow>& rows);
    qint64 key() const;     // 0 when nothing is chosen
    void setKey(qint64 id);
    bool hasSelection() const { return currentIndex() >= 0; }
    void setClearable(bool on) { clearable_ = on; }

    // The row the letters typed so far find (-1 for none); what typing does.
    int findTyped(const QString& typed) const;

protected:
    void keyPressEvent(QKeyEvent* e) override;
    bool eventFilter(QObject* watched, QEvent* e) override;

private:
    // Adds the key's text to the letters typed in a row; the row they find.
    int searchKey(const QKeyEvent* e);

    bool clearable_ = false;
    QString typed_;
    QElapsedTimer typedAt_;
};

// The editors place their controls at fixed positions, captions above fields.
// A caption 15 pixels high at (x, y); a click on it focuses the buddy.
QLabel* fieldLabel(QWidget* parent, const QString& text, QWidget* buddy, int x, int y, int w = 200);
// The small button beside a field, showing a glyph ("…" opens a master-data window).
QToolButton* fieldButton(QWidget* parent, const QString& name, const QString& hint, const QString& glyph);
// A push button of the button row; never the default, so Enter only moves between fields.
QPushButton* formButton(QWidget* parent, const QString& name, const QString& text);

} // namespace clb::ui::kit
