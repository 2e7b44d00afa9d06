/*
 * Tests reminders: the proposal for a new one is an hour ahead of the clock with seconds dropped,
 * and Reminders adds, changes, ticks, lists and removes rows on a fresh archive.
 */
#include <gtest/gtest.h>
#include "TestHome.h"
#include "core/duedates/Reminders.h"

using namespace Qt::StringLiterals;

using namespace clb;
using clb::test::OpenArchive;

// The cases cross midnight, the end of the year and the leap day 29/02/2028. 23:45:59 becomes
// 00:45, showing that seconds are dropped after adding the hour.
TEST(Reminders, ProposalIsOneHourAheadToTheMinute)
{
    struct Case {
        QDateTime now;
        QDateTime expected;
    };
    const QList<Case> cases = {
        {QDateTime(QDate(2026, 5, 15), QTime(10, 15)), QDateTime(QDate(2026, 5, 15), QTime(11, 15))},
        {QDateTime(QDate(2026, 5, 15), QTime(23, 30)), QDateTime(QDate(2026, 5, 16), QTime(0, 30))},
        {QDateTime(QDate(2026, 12, 31), QTime(23, 45, 59)), QDateTime(QDate(2027, 1, 1), QTime(0, 45))},
        {QDateTime(QDate(2028, 2, 28), QTime(23, 0)), QDateTime(QDate(2028, 2, 29), QTime(0, 0))},
    };
    for (const Case& c : cases) {
        clb::store::FixedClock clock(c.now);
        const clb::duedates::Reminder r = clb::duedates::Reminders::proposal(clock);
        EXPECT_EQ(r.data, c.expected) << c.now.toString().toStdString();
        EXPECT_FALSE(r.completato);
        EXPECT_EQ(r.id, 0);
    }
}

TEST(Reminders, AddChangeTickFilterDelete)
{
    OpenArchive a;
    clb::duedates::Reminders rem(a.db());
    EXPECT_EQ(rem.count(), 0);
    // list(true) gives only reminders not completed and list(false) gives all of them, as the
    // counts below show.
    EXPECT_TRUE(rem.list(true).isEmpty());

    clb::duedates::Reminder r1;
    r1.data = QDateTime(QDate(2026, 5, 20), QTime(9, 0));
    r1.descrizione = u"Chiamare il commercialista"_s;
    const qint64 id1 = rem.add(r1);
    clb::duedates::Reminder r2;   // no date, no text: stored as such
    const qint64 id2 = rem.add(r2);
    EXPECT_NE(id1, id2);
    // The date is stored as "yyyy-MM-dd HH:mm:ss" text, and an unset date is stored as NULL.
    EXPECT_EQ(a.db().scalar(u"SELECT data FROM promemoria WHERE ID = ?"_s, {id1}).toString(), u"2026-05-20 09:00:00"_s);
    EXPECT_TRUE(a.db().scalar(u"SELECT data FROM promemoria WHERE ID = ?"_s, {id2}).isNull());

    ASSERT_TRUE(rem.setCompletato(id1, true));
    EXPECT_EQ(rem.list(false).size(), 2);
    const auto open = rem.list(true);
    ASSERT_EQ(open.size(), 1);
    EXPECT_EQ(open[0].id, id2);

    // A completed reminder can still be changed, flag included.
    clb::duedates::Reminder c = *rem.get(id1);
    EXPECT_TRUE(c.completato);
    c.descrizione = QString(300, QChar(0x00E8));   // longer than the column: cut at 255
    c.completato = false;
    c.data = QDateTime(QDate(2026, 6, 1), QTime(18, 5, 42));
    ASSERT_TRUE(rem.change(c));
    const clb::duedates::Reminder back = *rem.get(id1);
    EXPECT_EQ(back.descrizione, QString(255, QChar(0x00E8)));
    EXPECT_FALSE(back.completato);
    // The 42 seconds are not kept: a changed reminder stores its time to the minute.
    EXPECT_EQ(back.data, QDateTime(QDate(2026, 6, 1), QTime(18, 5)));
    EXPECT_EQ(rem.list(true).size(), 2);

    ASSERT_TRUE(rem.remove(id1));
    EXPECT_FALSE(rem.get(id1).has_value());
    // Once the row is gone, remove, setCompletato and change all report false for its ID instead
    // of succeeding silently.
    EXPECT_FALSE(rem.remove(id1));
    EXPECT_FALSE(rem.setCompletato(id1, true));
    c.id = id1;
    EXPECT_FALSE(rem.change(c));
    EXPECT_EQ(rem.count(), 1);
}
