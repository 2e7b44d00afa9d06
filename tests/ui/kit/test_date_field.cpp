#include <gtest/gtest.h>
#include <QApplication>
#include <QCalendarWidget>
#include <QFile>
#include <QFrame>
#include <QHeaderView>
#include <QTableView>
#include <QPushButton>
#include <QSignalSpy>
#include <QStyle>
#include <QTest>
#include <QToolButton>
#include "ui/kit/EditorFields.h"

using clb::ui::kit::DateField;

namespace {

// Select everything in the field, type over it and press Enter, as a user does.
void typeOver(DateField& f, const QString& text)
{
    QLineEdit* e = f.lineEdit();
    e->setFocus();
    QTest::keyClick(e, Qt::Key_A, Qt::ControlModifier);
    if (text.isEmpty())
        QTest::keyClick(e, Qt::Key_Delete);
    else
        QTest::keyClicks(e, text);
    QTest::keyClick(e, Qt::Key_Return);
}

} // namespace

// What a typed text becomes, starting from a date with a time of day: the
// accepted forms all give the same day without time; what cannot be a date
// leaves the previous value as it was, time included.
TEST(DateField, TypedTextsOverASelectedDate)
{
    const QDateTime before(QDate(2026, 5, 15), QTime(15, 42));
    const QDateTime nov1(QDate(2026, 11, 1), QTime(0, 0));
    struct Case { const char* typed; QDateTime kept; };
    const Case cases[] = {
        {"01/11/2026", nov1},
        {"1/11/26", nov1},
        {"011126", nov1},
        {"01112026", nov1},
        {"1-11-2026", nov1},
        {"01.11.26", nov1},
        {"15/05/2026", before},                          // same day: keeps its time
        {"29/02/24", QDateTime(QDate(2024, 2, 29), QTime(0, 0))},
        {"31/12/99", QDateTime(QDate(1999, 12, 31), QTime(0, 0))},
        {"311126", before},                              // 31 November
        {"0111202", before},                             // seven digits
        {"1/11/2026x", before},
        {"1/11", before},
        {"oggi", before},
        {"", QDateTime()},                               // emptied on purpose
    };
    DateField f;
    f.show();
    QApplication::setActiveWindow(&f);
    for (const Case& c : cases) {
        f.setValue(before);
        typeOver(f, QString::fromUtf8(c.typed));
        EXPECT_EQ(f.value(), c.kept) << c.typed;
        EXPECT_EQ(f.lineEdit()->text(), c.kept.isValid() ? c.kept.date().toString("dd/MM/yyyy") : QString())
            << c.typed;
    }
}

// Typing into an empty field, then leaving it by Tab, commits too.
TEST(DateField, LeavingTheFieldCommitsTheTypedDate)
{
    QWidget w;
    auto* f = new DateField(&w);
    auto* next = new QLineEdit(&w);
    f->setGeometry(0, 0, 124, 24);
    next->setGeometry(0, 30, 124, 24);
    w.show();
    QApplication::setActiveWindow(&w);
    QSignalSpy changed(f, &DateField::valueChanged);
    f->lineEdit()->setFocus();
    QTest::keyClicks(f->lineEdit(), "011126");
    QTest::keyClick(f->lineEdit(), Qt::Key_Tab);
    EXPECT_EQ(f->date(), QDate(2026, 11, 1));
    EXPECT_EQ(changed.count(), 1);
    EXPECT_TRUE(next->hasFocus());
}

// Under the program's style and style sheet the calendar shows its
// six week rows in full, and only fields that keep a time of day offer "Adesso".
TEST(DateField, CalendarShowsWholeMonthAndNowOnlyWhenAsked)
{
    QFile style(":/style/contalibro.qss");
    ASSERT_TRUE(style.open(QIODevice::ReadOnly));
    qApp->setStyleSheet(QString::fromUtf8(style.readAll()));
    const QString styleBefore = QApplication::style()->name();
    QApplication::setStyle("Fusion");
    for (bool withNow : {false, true}) {
        DateField f;
        f.setNowButton(withNow);
        f.setDate(QDate(2026, 8, 31));   // August 2026 spans six week rows
        f.show();
        QApplication::setActiveWindow(&f);
        f.findChild<QToolButton*>()->click();
        auto* popup = f.findChild<QFrame*>("calendarPopup");
        ASSERT_NE(popup, nullptr);
        auto* days = popup->findChild<QCalendarWidget*>()->findChild<QTableView*>();
        ASSERT_NE(days, nullptr);
        ASSERT_EQ(days->model()->rowCount(), 7);   // day names and six weeks
        EXPECT_LE(days->rowViewportPosition(6) + days->rowHeight(6), days->viewport()->height()) << withNow;
        EXPECT_GE(days->rowHeight(6), days->fontMetrics().height()) << withNow;
        QStringList buttons;
        for (auto* b : popup->findChildren<QPushButton*>())
            buttons << b->text();
        EXPECT_EQ(buttons.contains("Adesso"), withNow);
        EXPECT_TRUE(buttons.contains("Oggi"));
        popup->close();
    }
    qApp->setStyleSheet(QString());
    QApplication::setStyle(styleBefore);
}

// With the time of day shown, a typed time is read to the minute and a date
// typed alone gets none (the same day retyped keeps it); what is no time leaves
// the value alone.
TEST(DateField, TimeShownReadsTheTypedTime)
{
    const QDateTime before(QDate(2026, 5, 15), QTime(15, 42));
    struct Case {
        const char* typed;
        QDateTime after;
        const char* shown;
    };
    const Case cases[] = {
        {"01/11/2026 9:05", QDateTime(QDate(2026, 11, 1), QTime(9, 5)), "01/11/2026 09:05"},
        {"1/11/26 21.30", QDateTime(QDate(2026, 11, 1), QTime(21, 30)), "01/11/2026 21:30"},
        {"011126 0745", QDateTime(QDate(2026, 11, 1), QTime(7, 45)), "01/11/2026 07:45"},
        {"01112026", QDateTime(QDate(2026, 11, 1), QTime(0, 0)), "01/11/2026 00:00"},
        {"15/05/2026", before, "15/05/2026 15:42"},
        {"01/11/2026 24:00", before, "15/05/2026 15:42"},
        {"01/11/2026 9:5", before, "15/05/2026 15:42"},
        {"", QDateTime(), ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed);
        DateField f;
        f.setTimeShown(true);
        f.setValue(before);
        f.show();
        typeOver(f, QString::fromUtf8(c.typed));
        EXPECT_EQ(f.value(), c.after);
        EXPECT_EQ(f.lineEdit()->text(), QString::fromUtf8(c.shown));
    }
}
