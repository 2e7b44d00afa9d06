#include <gtest/gtest.h>
#include <QTest>
#include "ui/kit/EditorFields.h"

using clb::ui::kit::MoneyField;

// What a typed amount becomes: cents rounded once from the text as typed, and
// amounts a million of which would not add up are refused (the previous stays).
TEST(AmountField, RoundsOnceAndRefusesAmountsTooLargeToAddUp)
{
    MoneyField f;
    f.show();
    struct Case { const char* typed; const char* kept; };
    const Case cases[] = {
        {"1,00499", "1,00"},
        {"1,005", "1,01"},
        {"-2,675", "-2,68"},
        {"922.337.203,68", "922.337.203,68"},
        {"922.337.203,69", "922.337.203,68"},
        {"99.999.999.999.999,99", "922.337.203,68"},
        {"-922.337.203,68", "-922.337.203,68"},
        {"-1.000.000.000", "-922.337.203,68"},
    };
    for (const Case& c : cases) {
        f.setFocus();
        f.selectAll();
        QTest::keyClick(&f, Qt::Key_Backspace);
        QTest::keyClicks(&f, QString::fromUtf8(c.typed));
        QTest::keyClick(&f, Qt::Key_Return);
        EXPECT_EQ(f.value().toPlain(2), QString::fromUtf8(c.kept)) << c.typed;
    }
}
