#include <gtest/gtest.h>
#include <QComboBox>
#include <QSignalSpy>
#include <QTest>
#include <QToolButton>
#include <QWidget>
#include "ui/kit/FilterFields.h"

namespace kit = clb::ui::kit;

// A filter drop-down is emptied with the mouse as well as with Delete: the
// clear button shows only while something is chosen, empties the choice and
// is no Tab stop; the empty drop-down reads "(tutti)".
TEST(FilterLookup, ClearButtonAndDeleteEmptyTheChoice)
{
    QWidget panel;
    QComboBox* c = kit::makeLookup(QStringLiteral("CBConto"), &panel, kit::newClearOnDelete(&panel));
    c->addItem(QStringLiteral("Cassa"), 1);
    c->addItem(QStringLiteral("Banca con un nome molto lungo che non ci sta"), 2);
    c->setCurrentIndex(-1);
    panel.resize(200, 40);
    c->setGeometry(4, 4, 160, c->sizeHint().height());
    panel.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&panel));

    auto* clear = c->findChild<QToolButton*>(QStringLiteral("CBContoClear"));
    ASSERT_NE(clear, nullptr);
    EXPECT_EQ(c->placeholderText(), QStringLiteral("(tutti)"));
    EXPECT_FALSE(clear->isVisible());
    EXPECT_EQ(clear->focusPolicy(), Qt::NoFocus);

    QSignalSpy changed(c, &QComboBox::currentIndexChanged);
    for (const bool byMouse : {true, false}) {
        SCOPED_TRACE(byMouse ? "mouse" : "Delete");
        c->setCurrentIndex(1);
        ASSERT_EQ(kit::chosen(c), std::optional<qint64>(2));
        ASSERT_TRUE(clear->isVisible());
        // inside the drop-down, left of its arrow
        EXPECT_TRUE(c->rect().contains(clear->geometry()));
        EXPECT_LT(clear->geometry().right(), c->width() - 10);
        changed.clear();
        if (byMouse) {
            QTest::mouseClick(clear, Qt::LeftButton);
        } else {
            c->setFocus();
            QTest::keyClick(c, Qt::Key_Delete);
        }
        EXPECT_EQ(c->currentIndex(), -1);
        EXPECT_EQ(kit::chosen(c), std::nullopt);
        EXPECT_EQ(changed.count(), 1);   // the page recomputes once
        EXPECT_FALSE(clear->isVisible());
    }

    // a disabled filter offers nothing to click
    c->setCurrentIndex(0);
    c->setEnabled(false);
    EXPECT_FALSE(clear->isVisible());
}
