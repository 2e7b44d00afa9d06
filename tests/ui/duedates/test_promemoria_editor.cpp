/*
 * Drives the reminder dialog through its widgets, which it finds by object name, and checks what
 * reaches the reminders table by reading it back through a Reminders object on the fixture's
 * database. Each test builds an Editor fixture whose clock starts at a given moment, so the
 * proposed date and the "now" date are fixed. prepare(1) opens a new reminder and prepare(0, id)
 * opens a stored one. Conferma writes the reminder and reports its row id through storedId, while
 * Annulla and the title bar close write nothing. The prompt service records every question, and
 * most cases assert that it stayed empty.
 */
#include <gtest/gtest.h>
#include <QCheckBox>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>
#include <QToolButton>
#include "WindowFixture.h"
#include "core/duedates/Reminders.h"
#include "ui/duedates/TFPromemoria.h"
#include "ui/kit/AppContext.h"
#include "ui/kit/EditorFields.h"

using namespace clb;
using clb::test::child;
using clb::test::ScriptedPrompt;
using clb::ui::duedates::TFPromemoria;
using clb::ui::kit::DateField;

namespace {

// Adds to the window fixture only a way to reach the reminders stored in its database.
struct Editor : clb::test::WindowFixture {
    using WindowFixture::WindowFixture;
    // Returns a new Reminders over the fixture's database each time it is called.
    clb::duedates::Reminders rem() { return clb::duedates::Reminders(a.db()); }
};

} // namespace

TEST(TFPromemoria, NewReminderProposesOneHourAheadAndStoresOnConferma)
{
    // Each case pairs the clock's time of day on 15/05/2026 with the proposal expected one hour
    // later.
    struct Case {
        QTime at;
        QDateTime proposed;
    };
    // The second case crosses midnight: 23:30 plus one hour is 00:30 on 16/05, so the proposal
    // must move the date forward as well as the hour.
    const QList<Case> cases = {
        {QTime(10, 15), QDateTime(QDate(2026, 5, 15), QTime(11, 15))},
        {QTime(23, 30), QDateTime(QDate(2026, 5, 16), QTime(0, 30))},
    };
    for (const Case& c : cases) {
        // A new fixture is built for each case, so the single-row check below sees only this
        // case's reminder.
        Editor e(QDateTime(QDate(2026, 5, 15), c.at));
        clb::ui::duedates::TFPromemoria dlg(e.ctx);
        EXPECT_EQ(dlg.objectName(), "FPromemoria");
        EXPECT_EQ(dlg.windowTitle(), "Promemoria");
        // A first argument of 1 opens the dialog on a new reminder, with no id.
        ASSERT_TRUE(dlg.prepare(1));
        auto* date = child<DateField>(dlg, "DBDataPromemoria");
        EXPECT_EQ(date->value(), c.proposed);
        // The line edit shows the proposal as dd/MM/yyyy HH:mm, for example 16/05/2026 00:30 in
        // the second case.
        EXPECT_EQ(date->lineEdit()->text(), c.proposed.toString("dd/MM/yyyy HH:mm"));
        EXPECT_FALSE(child<QCheckBox>(dlg, "CBCompletato")->isChecked());
        QTest::keyClicks(child<QPlainTextEdit>(dlg, "MDescrizione"), "Pagare l'affitto");
        QTest::mouseClick(child<QPushButton>(dlg, "BConferma"), Qt::LeftButton);
        EXPECT_EQ(dlg.result(), QDialog::Accepted);

        // Conferma has stored exactly one row, and the dialog reports that row's id through
        // storedId.
        const auto all = e.rem().list(false);
        ASSERT_EQ(all.size(), 1);
        EXPECT_EQ(all[0].id, dlg.storedId());
        EXPECT_EQ(all[0].data, c.proposed);
        EXPECT_EQ(all[0].descrizione, "Pagare l'affitto");
        EXPECT_FALSE(all[0].completato);
        // A new reminder is saved without any confirmation question.
        EXPECT_TRUE(e.prompt.asked.isEmpty());
    }
}

TEST(TFPromemoria, ChangeCompletedReminderWithoutQuestionsAndEmptyFields)
{
    Editor e(QDateTime(QDate(2026, 5, 15), QTime(9, 0)));
    // A completed reminder dated before the clock's day is stored directly, without going through
    // the dialog.
    clb::duedates::Reminder r;
    r.data = QDateTime(QDate(2026, 4, 1), QTime(8, 30));
    r.descrizione = "Rinnovo assicurazione";
    r.completato = true;
    const qint64 id = e.rem().add(r);

    clb::ui::duedates::TFPromemoria dlg(e.ctx);
    // 0 with an id opens the stored reminder for changing, and its fields are loaded from the row.
    ASSERT_TRUE(dlg.prepare(0, id));
    auto* descr = child<QPlainTextEdit>(dlg, "MDescrizione");
    EXPECT_EQ(descr->toPlainText(), "Rinnovo assicurazione");
    auto* done = child<QCheckBox>(dlg, "CBCompletato");
    EXPECT_TRUE(done->isChecked());
    done->setChecked(false);
    // Nothing is required: an empty date and description are stored as such.
    QTest::mouseClick(child<QToolButton>(dlg, "BDataCancella"), Qt::LeftButton);
    descr->clear();
    QTest::mouseClick(child<QPushButton>(dlg, "BConferma"), Qt::LeftButton);

    // Read back by id, the row has completed cleared, an invalid date after BDataCancella and an
    // empty description, with still one row and no question asked.
    const clb::duedates::Reminder back = *e.rem().get(id);
    EXPECT_FALSE(back.completato);
    EXPECT_FALSE(back.data.isValid());
    EXPECT_TRUE(back.descrizione.isEmpty());
    EXPECT_TRUE(e.prompt.asked.isEmpty());
    EXPECT_EQ(e.rem().count(), 1);

    // "Adesso" and "Oggi" take the injected clock.
    clb::ui::duedates::TFPromemoria again(e.ctx);
    // A second dialog on the same row shows the cleared date as blank text.
    ASSERT_TRUE(again.prepare(0, id));
    auto* date = child<DateField>(again, "DBDataPromemoria");
    EXPECT_TRUE(date->lineEdit()->text().trimmed().isEmpty());
    QTest::mouseClick(child<QToolButton>(again, "BDataAdesso"), Qt::LeftButton);
    EXPECT_EQ(date->value(), QDateTime(QDate(2026, 5, 15), QTime(9, 0)));
    // The clock is moved between the clicks to show that BDataOggi reads it at click time and sets
    // midnight: 16/05 14:45 becomes 16/05 00:00.
    e.a.clock->set(QDateTime(QDate(2026, 5, 16), QTime(14, 45)));
    QTest::mouseClick(child<QToolButton>(again, "BDataOggi"), Qt::LeftButton);
    EXPECT_EQ(date->value(), QDateTime(QDate(2026, 5, 16), QTime(0, 0)));
}

TEST(TFPromemoria, AnnullaAndTitleBarCloseDiscard)
{
    Editor e(QDateTime(QDate(2026, 5, 15), QTime(9, 0)));
    clb::duedates::Reminder r;
    r.data = QDateTime(QDate(2026, 4, 1), QTime(8, 30));
    r.descrizione = "Originale";
    const qint64 id = e.rem().add(r);

    // Each pass discards both a changed existing reminder and a new one, once with the BAnnulla
    // button and once by closing the window.
    for (const bool viaTitleBar : {false, true}) {
        SCOPED_TRACE(viaTitleBar ? "title bar" : "Annulla");
        {   // a change
            clb::ui::duedates::TFPromemoria dlg(e.ctx);
            ASSERT_TRUE(dlg.prepare(0, id));
            // The dialog is shown so that close() acts as the title bar's close would and
            // isVisible can turn false.
            dlg.show();
            auto* descr = child<QPlainTextEdit>(dlg, "MDescrizione");
            descr->selectAll();
            QTest::keyClicks(descr, "Cambiato");
            child<QCheckBox>(dlg, "CBCompletato")->setChecked(true);
            if (viaTitleBar)
                dlg.close();
            else
                QTest::mouseClick(child<QPushButton>(dlg, "BAnnulla"), Qt::LeftButton);
            EXPECT_EQ(dlg.result(), QDialog::Rejected);
            EXPECT_FALSE(dlg.isVisible());
        }
        {   // a new one
            clb::ui::duedates::TFPromemoria dlg(e.ctx);
            ASSERT_TRUE(dlg.prepare(1));
            dlg.show();
            QTest::keyClicks(child<QPlainTextEdit>(dlg, "MDescrizione"), "Mai salvato");
            if (viaTitleBar)
                dlg.close();
            else
                QTest::mouseClick(child<QPushButton>(dlg, "BAnnulla"), Qt::LeftButton);
            // storedId stays 0 when nothing was written.
            EXPECT_EQ(dlg.storedId(), 0);
        }
        // After both discards the table still holds only the original row, unchanged.
        const auto all = e.rem().list(false);
        ASSERT_EQ(all.size(), 1);
        EXPECT_EQ(all[0].descrizione, "Originale");
        EXPECT_FALSE(all[0].completato);
    }
}

TEST(TFPromemoria, DescriptionStopsAtTheColumnSize)
{
    Editor e(QDateTime(QDate(2026, 5, 15), QTime(9, 0)));
    clb::ui::duedates::TFPromemoria dlg(e.ctx);
    ASSERT_TRUE(dlg.prepare(1));
    auto* descr = child<QPlainTextEdit>(dlg, "MDescrizione");
    // 250 characters are set directly and nine more are typed at the end. Only five are accepted,
    // which brings the text to 255, and 255 is also the stored length.
    descr->setPlainText(QString(250, 'a'));
    descr->moveCursor(QTextCursor::End);
    QTest::keyClicks(descr, "bcdefghij");
    EXPECT_EQ(descr->toPlainText(), QString(250, 'a') + "bcdef");
    QTest::mouseClick(child<QPushButton>(dlg, "BConferma"), Qt::LeftButton);
    EXPECT_EQ(e.rem().get(dlg.storedId())->descrizione.size(), 255);
}

TEST(TFPromemoria, ChangeOfAMissingReminderOpensNothing)
{
    Editor e(QDateTime(QDate(2026, 5, 15), QTime(9, 0)));
    clb::ui::duedates::TFPromemoria dlg(e.ctx);
    // prepare and Enter both return false for an id with no row, and 42 is absent from this
    // fixture's empty table.
    EXPECT_FALSE(dlg.prepare(0, 42));
    EXPECT_FALSE(dlg.Enter(0, 42));
}

// The reminder's date is the program's date field with the time of day: the
// short forms read as everywhere else, a typed time is kept to the minute, a
// date typed alone keeps the time it had; Conferma takes what is still typed.
TEST(TFPromemoria, TypedDateAndTime)
{
    struct Case {
        const char* typed;
        QDateTime stored;
    };
    // The clock reads 10:15, so the proposal is 11:15 on 15/05, and the cases that keep the
    // proposal compare against this value.
    const QDateTime proposed(QDate(2026, 5, 15), QTime(11, 15));
    const Case cases[] = {
        {"01/11/2026 9:05", QDateTime(QDate(2026, 11, 1), QTime(9, 5))},
        {"1/11/26 21.30", QDateTime(QDate(2026, 11, 1), QTime(21, 30))},
        {"011126 0745", QDateTime(QDate(2026, 11, 1), QTime(7, 45))},
        {"01112026", QDateTime(QDate(2026, 11, 1), QTime(0, 0))},   // a date alone: no time made up
        {"15/05/2026", proposed},                                    // the proposed day retyped keeps its time
        {"01/11/2026 25:00", proposed},   // no such time: the proposal stays
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed);
        Editor e(QDateTime(QDate(2026, 5, 15), QTime(10, 15)));
        TFPromemoria dlg(e.ctx);
        ASSERT_TRUE(dlg.prepare(1));
        dlg.show();
        QLineEdit* text = child<DateField>(dlg, "DBDataPromemoria")->lineEdit();
        text->setFocus();
        // Ctrl+A selects the proposed text, so typing replaces it instead of appending to it.
        QTest::keyClick(text, Qt::Key_A, Qt::ControlModifier);
        QTest::keyClicks(text, QString::fromUtf8(c.typed));
        // There is no focus change or Enter before Conferma, so the click must take the text
        // exactly as it was typed.
        QTest::mouseClick(child<QPushButton>(dlg, "BConferma"), Qt::LeftButton);
        const auto all = e.rem().list(false);
        ASSERT_EQ(all.size(), 1);
        EXPECT_EQ(all[0].data, c.stored);
    }
}
