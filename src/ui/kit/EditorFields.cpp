/*
 * Three input widgets and three layout helpers for the editor windows. DateField keeps its value
 * in value_ and rewrites its text box from it through show_(). Typed text is read by commitText
 * when editing finishes, and calendar clicks go through pick; both end in setValue, which emits
 * valueChanged only when the value really changed. MoneyField switches between a plain number
 * while it has focus and currency text otherwise, and reads the text on Enter or when focus
 * leaves. LookupCombo stores each row's id as item data and adds type-to-search to both the closed
 * box and its open list through searchKey.
 */
#include "ui/kit/EditorFields.h"
#include <QToolTip>
#include <QAbstractItemView>
#include <QApplication>
#include <QCalendarWidget>
#include <QFocusEvent>
#include <QFrame>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QTableView>
#include <QToolButton>
#include <QVBoxLayout>
#include "core/store/Dates.h"

namespace clb::ui::kit {

DateField::DateField(QWidget* parent) : QWidget(parent)
{
    auto* lay = new QHBoxLayout(this);
    lay->setContentsMargins(0, 0, 0, 0);
    lay->setSpacing(0);
    edit_ = new QLineEdit(this);
    edit_->setPlaceholderText(QStringLiteral("gg/mm/aaaa"));
    edit_->setMaxLength(10);
    button_ = new QToolButton(this);
    button_->setArrowType(Qt::DownArrow);
    button_->setFocusPolicy(Qt::NoFocus);
    button_->setToolTip(QStringLiteral("Calendario"));
    button_->setFixedWidth(20);
    lay->addWidget(edit_, 1);
    lay->addWidget(button_);
    // Not a focus proxy: a proxied field would be a second stop in the Tab
    // chain where it was created. Focus given to the field goes to the text.
    setFocusPolicy(Qt::ClickFocus);
    connect(edit_, &QLineEdit::editingFinished, this, &DateField::commitText);
    connect(button_, &QToolButton::clicked, this, &DateField::showCalendar);
}

DateField::~DateField()
{
    // The text box losing focus on its way out must not reach a half-destroyed field.
    disconnect(edit_, nullptr, this, nullptr);
}

// Passing the reason on lets the text box react to how focus arrived (Tab, click, shortcut) as if
// it had been reached directly.
void DateField::focusInEvent(QFocusEvent* e)
{
    QWidget::focusInEvent(e);
    edit_->setFocus(e->reason());
}

QSize DateField::minimumSizeHint() const
{
    // text margins and frame of the box, as the style draws them
    const int text = edit_->fontMetrics().horizontalAdvance(timeShown_ ? QStringLiteral("00/00/0000 00:00")
                                                                       : QStringLiteral("00/00/0000")) + 12;
    return {text + button_->width(), QWidget::minimumSizeHint().height()};
}

void DateField::setValue(const QDateTime& v)
{
    // Comparing before assigning means that setting the same value again emits nothing. The text
    // is still rewritten, which also wipes any unreadable typing.
    const bool changed = v != value_;
    value_ = v;
    show_();
    if (changed)
        emit valueChanged();
}

void DateField::setTimeShown(bool on)
{
    timeShown_ = on;
    edit_->setPlaceholderText(on ? QStringLiteral("gg/mm/aaaa hh:mm") : QStringLiteral("gg/mm/aaaa"));
    // 16 characters fit "dd/mm/yyyy hh:mm" (10 for the date, a space, 5 for the time);
    // updateGeometry is needed because minimumSizeHint depends on timeShown_.
    edit_->setMaxLength(on ? 16 : 10);
    updateGeometry();
    show_();
}

void DateField::pick(const QDate& d)
{
    // A picked date has no time of day, unless the field shows one: that stays.
    const QTime t = timeShown_ && value_.isValid() ? value_.time() : QTime(0, 0);
    setValue(d.isValid() ? QDateTime(d, t) : QDateTime());
}

namespace {

// "9:05", "09:05", "9.05", "0905", "9": a time of day to the minute.
QTime typedTime(const QString& text)
{
    QString t = text;
    // A dot is accepted as the separator by turning it into a colon, so "9.05" is read as "9:05".
    t.replace(QLatin1Char('.'), QLatin1Char(':'));
    int h = -1, m = 0;
    bool ok = false;
    if (t.contains(QLatin1Char(':'))) {
        const QStringList hm = t.split(QLatin1Char(':'));
        // Rejects text such as "9:5", ":05", "123:05" and "9:05:00"; the last splits into three
        // parts.
        if (hm.size() != 2 || hm[0].isEmpty() || hm[0].size() > 2 || hm[1].size() != 2)
            return {};
        bool okM = false;
        h = hm[0].toInt(&ok);
        m = hm[1].toInt(&okM);
        ok = ok && okM;
    } else if (t.size() <= 2) {
        h = t.toInt(&ok);
    } else if (t.size() == 4) {
        h = t.left(2).toInt(&ok);
        bool okM = false;
        m = t.mid(2).toInt(&okM);
        ok = ok && okM;
    }
    // QTime(h, m) itself refuses out-of-range parts, so "25:00" and "9:75" give an invalid time.
    return ok ? QTime(h, m) : QTime();   // invalid past 23:59
}

} // namespace

void DateField::commitText()
{
    const QString t = edit_->text().trimmed();
    // An empty box empties the field; this is the only way typing can clear it.
    if (t.isEmpty()) {
        setValue({});
        return;
    }
    if (timeShown_) {
        // Text after the first space is the time; with no space the whole text is the date.
        const int space = t.indexOf(QLatin1Char(' '));
        const QDate d = store::dates::parseTyped(space < 0 ? t : t.left(space));
        const QString timeText = space < 0 ? QString() : t.mid(space + 1).trimmed();
        // a date typed alone has no time of day, unless it is the same day retyped
        const bool sameDay = value_.isValid() && d == value_.date();
        // If the same day is retyped without a time, the held time is kept; a different day
        // without a time gets 00:00.
        const QTime time = timeText.isEmpty() ? (sameDay ? value_.time() : QTime(0, 0)) : typedTime(timeText);
        if (d.isValid() && time.isValid())
            setValue(QDateTime(d, QTime(time.hour(), time.minute())));
        else
            show_();   // unreadable text: the previous value stays
        return;
    }
    const QDate d = store::dates::parseTyped(t);
    if (!d.isValid()) {
        show_();   // unreadable text: the previous date stays
        return;
    }
    // Without the time shown, a retyped day returns before setValue. The hidden time of day
    // survives, and no signal is emitted.
    if (value_.isValid() && d == value_.date()) {
        show_();   // same day retyped: keep its time of day
        return;
    }
    // Only a different day reaches pick, which gives it 00:00 because the time is not shown.
    pick(d);
}

void DateField::show_()
{
    QString text;
    if (value_.isValid()) {
        text = store::dates::toItalian(value_.date());
        if (timeShown_)
            text += value_.time().toString(QStringLiteral(" HH:mm"));
    }
    edit_->setText(text);
}

QDateTime DateField::now() const
{
    // When a clock is set it replaces the system clock. Milliseconds are dropped and seconds are
    // kept.
    const QDateTime n = clock_ ? clock_->now() : QDateTime::currentDateTime();
    return QDateTime(n.date(), QTime(n.time().hour(), n.time().minute(), n.time().second()));
}

void DateField::showCalendar()
{
    // Each opening builds a new popup. WA_DeleteOnClose frees it, and every button below closes it
    // after setting the value.
    auto* popup = new QFrame(this, Qt::Popup);
    popup->setAttribute(Qt::WA_DeleteOnClose);
    popup->setObjectName(QStringLiteral("calendarPopup"));
    popup->setFrameShape(QFrame::StyledPanel);
    auto* lay = new QVBoxLayout(popup);
    lay->setContentsMargins(4, 4, 4, 4);
    auto* cal = new QCalendarWidget(popup);
    cal->setLocale(QLocale(QLocale::Italian, QLocale::Italy));
    cal->setFirstDayOfWeek(Qt::Monday);
    cal->setVerticalHeaderFormat(QCalendarWidget::NoVerticalHeader);
    // The calendar opens on the held date, or on today when the field is empty.
    cal->setSelectedDate(value_.isValid() ? value_.date() : now().date());
    lay->addWidget(cal);
    auto* row = new QHBoxLayout;
    auto* today = new QPushButton(QStringLiteral("Oggi"), popup);
    row->addWidget(today);
    if (nowButton_) {
        auto* nowB = new QPushButton(QStringLiteral("Adesso"), popup);
        row->addWidget(nowB);
        connect(nowB, &QPushButton::clicked, popup, [this, popup] { setValue(now()); popup->close(); });
    }
    auto* clearB = new QPushButton(QStringLiteral("Cancella"), popup);
    row->addWidget(clearB);
    lay->addLayout(row);
    connect(cal, &QCalendarWidget::clicked, popup, [this, popup](QDate d) { pick(d); popup->close(); });
    // activated (Enter or double-click) is connected as well as clicked, so the keyboard can
    // choose a day too.
    connect(cal, &QCalendarWidget::activated, popup, [this, popup](QDate d) { pick(d); popup->close(); });
    connect(today, &QPushButton::clicked, popup, [this, popup] { pick(now().date()); popup->close(); });
    connect(clearB, &QPushButton::clicked, popup, [this, popup] { setValue({}); popup->close(); });
    // The calendar's own size hint leaves too little for the day rows under the
    // style sheet and cuts the last week: ask for seven full text rows.
    popup->ensurePolished();
    if (auto* days = cal->findChild<QTableView*>()) {
        // Seven rows cover the header and six week rows. With a font 14 pixels high, each row is
        // 20 pixels, giving 140 plus the frames.
        const int row = days->fontMetrics().height() + 6;
        days->setMinimumHeight(7 * row + 2 * days->frameWidth());
    }
    popup->adjustSize();
    // The popup is placed directly below the field's left edge; setting focus on the calendar lets
    // the arrow keys move between days.
    popup->move(mapToGlobal(QPoint(0, height())));
    popup->show();
    cal->setFocus();
}

MoneyField::MoneyField(QWidget* parent) : QLineEdit(parent)
{
    setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    connect(this, &QLineEdit::returnPressed, this, [this] { commitText(); });
    // Called here so the text matches the empty starting amount before any setValue.
    show_();
}

void MoneyField::setValue(store::Money m)
{
    // Rounded to two decimals and shown, with no signal: valueCommitted comes only from
    // commitText, so setting a value in code does not look like user input.
    value_ = m.rounded2();
    show_();
}

void MoneyField::focusInEvent(QFocusEvent* e)
{
    // The plain number goes in before the base handler runs. The selectAll is queued so it runs
    // after the focus event, and any mouse press that places the cursor, have been handled.
    setText(value_.toPlain(2));
    QLineEdit::focusInEvent(e);
    // Focus coming back from a popup, such as the context menu, keeps the user's cursor and
    // selection.
    if (e->reason() != Qt::PopupFocusReason)
        QMetaObject::invokeMethod(this, &QLineEdit::selectAll, Qt::QueuedConnection);
}

void MoneyField::focusOutEvent(QFocusEvent* e)
{
    QLineEdit::focusOutEvent(e);
    // Leaving for a popup does not read the text, so the half-typed number stays plain. Any other
    // exit reads it, and show_ then sees no focus and writes the currency text.
    if (e->reason() != Qt::PopupFocusReason)
        commitText();
}

void MoneyField::commitText()
{
    const QString t = text().trimmed();
    // Empty text means the default amount. Unparsable text keeps the old value. valueCommitted is
    // emitted in every case, even when the text was refused or nothing changed.
    if (t.isEmpty())
        value_ = store::Money();
    else if (const auto m = store::Money::parse(t, 2, symbol_))
        value_ = *m;
    else
        refuse(t);
    show_();
    emit valueCommitted();
}

void MoneyField::refuse(const QString& typed)
{
    // The previous amount stays; the user is told why, beside the field.
    bool digitsOnly = !typed.isEmpty();
    // If every character could belong to an amount (digits, spaces, separators, signs, the
    // currency symbol or the euro sign), the parse failed on size. Anything else is simply not an
    // amount.
    for (const QChar c : typed)
        digitsOnly = digitsOnly && (c.isDigit() || c.isSpace() || c == QLatin1Char('.') || c == QLatin1Char(',')
                                    || c == QLatin1Char('-') || c == QLatin1Char('+') || symbol_.contains(c)
                                    || c == QChar(0x20AC));
    const QString why = digitsOnly ? QStringLiteral("Importo troppo grande: il massimo è %1.")
                                         .arg(store::Money::fromCents(store::Money::kMaxEnteredUnits / 100).toPlain(2))
                                   : QStringLiteral("Importo non valido.");
    // The reason appears as a tooltip just below the field, and is also emitted so the window can
    // show it in its own way.
    QToolTip::showText(mapToGlobal(QPoint(0, height())), why, this);
    emit refused(why);
}

void MoneyField::show_()
{
    // Focus decides the format: plain while typing, currency while the field is left alone.
    setText(hasFocus() ? value_.toPlain(2) : value_.toCurrency(symbol_));
}

LookupCombo::LookupCombo(QWidget* parent) : QComboBox(parent)
{
    setEditable(false);
    setMaxVisibleItems(20);
    setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    setMinimumContentsLength(8);
    // The filter on the popup list lets typed letters search while the list is open, not only
    // while it is closed.
    view()->installEventFilter(this);
}

int LookupCombo::findTyped(const QString& typed) const
{
    if (typed.isEmpty())
        return -1;
    int anywhere = -1;
    // Case-insensitive. A row that starts with the letters wins at once, even when an earlier row
    // contains them: for "ca", "Casa -> Affitto" beats an earlier "Banca". Otherwise the first row
    // that contains them is chosen.
    for (int i = 0; i < count(); ++i) {
        const QString t = itemText(i);
        if (t.startsWith(typed, Qt::CaseInsensitive))
            return i;
        if (anywhere < 0 && t.contains(typed, Qt::CaseInsensitive))
            anywhere = i;
    }
    return anywhere;
}

int LookupCombo::searchKey(const QKeyEvent* e)
{
    const QString text = e->text();
    // -2 marks keys that are not searching: empty or non-printable text, or a key held with Ctrl
    // or Alt.
    if (text.isEmpty() || !text.at(0).isPrint() || (e->modifiers() & (Qt::ControlModifier | Qt::AltModifier)))
        return -2;   // not a letter: the key does what it always does
    // Keys further apart than the platform's keyboard input interval start a new search.
    if (!typedAt_.isValid() || typedAt_.elapsed() > QApplication::keyboardInputInterval())
        typed_.clear();
    typedAt_.start();
    typed_ += text;
    const int found = findTyped(typed_);
    // Quick "b" then "a" searches "ba". If "ba" finds nothing, the search restarts from "a" alone;
    // the size check stops a single fresh key from being tried twice.
    if (found < 0 && typed_.size() > text.size()) {
        // a new word after a pause that the letters do not join: start over
        typed_ = text;
        return findTyped(typed_);
    }
    return found;
}

bool LookupCombo::eventFilter(QObject* watched, QEvent* e)
{
    if (watched == view() && e->type() == QEvent::KeyPress) {
        const int found = searchKey(static_cast<QKeyEvent*>(e));
        // In the open list, a search moves only the list's highlighted row, not the combo's
        // selection. The key is swallowed even when nothing is found.
        if (found != -2) {
            if (found >= 0)
                view()->setCurrentIndex(model()->index(found, modelColumn(), rootModelIndex()));
            return true;
        }
    }
    return QComboBox::eventFilter(watched, e);
}

void LookupCombo::setLookup(const QList<store::LookupRow>& rows)
{
    // The current key is saved first. The blocker keeps clearing and refilling from emitting index
    // signals. setKey then restores the row, or no selection when the key is no longer there.
    const qint64 keep = key();
    const QSignalBlocker block(this);
    QComboBox::clear();
    for (const store::LookupRow& r : rows)
        addItem(r.text, QVariant::fromValue<qint64>(r.id));
    setKey(keep);
}

qint64 LookupCombo::key() const
{
    // No selection reads as 0, and setKey(0) selects nothing, so 0 cannot stand for a real row.
    return currentIndex() >= 0 ? currentData().toLongLong() : 0;
}

void LookupCombo::setKey(qint64 id)
{
    setCurrentIndex(id != 0 ? findData(QVariant::fromValue<qint64>(id)) : -1);
}

void LookupCombo::keyPressEvent(QKeyEvent* e)
{
    // Delete and Backspace clear the box only when clearable; otherwise they go to the search
    // below and then to the base handler.
    if (clearable_ && (e->key() == Qt::Key_Delete || e->key() == Qt::Key_Backspace)) {
        setCurrentIndex(-1);
        return;
    }
    const int found = searchKey(e);
    if (found == -2) {
        QComboBox::keyPressEvent(e);
        return;
    }
    // A found row is selected and announced through activated and textActivated, as a user's
    // choice would be. When nothing is found the key is swallowed and the selection stays.
    if (found >= 0 && found != currentIndex()) {
        setCurrentIndex(found);
        emit activated(found);
        emit textActivated(itemText(found));
    }
}

QLabel* fieldLabel(QWidget* parent, const QString& text, QWidget* buddy, int x, int y, int w)
{
    auto* l = new QLabel(text, parent);
    // Captions have a fixed height of 15 pixels; the width defaults to 200 in the declaration.
    l->setGeometry(x, y, w, 15);
    if (buddy)
        l->setBuddy(buddy);
    return l;
}

QToolButton* fieldButton(QWidget* parent, const QString& name, const QString& hint, const QString& glyph)
{
    auto* b = new QToolButton(parent);
    b->setObjectName(name);
    b->setToolTip(hint);
    b->setText(glyph);
    return b;
}

QPushButton* formButton(QWidget* parent, const QString& name, const QString& text)
{
    auto* b = new QPushButton(text, parent);
    b->setObjectName(name);
    // Not auto-default, so a focused push button does not capture Enter.
    b->setAutoDefault(false);
    return b;
}

} // namespace clb::ui::kit
