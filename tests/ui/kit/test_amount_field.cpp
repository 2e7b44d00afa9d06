#include <gtest/gtest.h>
#include <QTest>
#include "ui/kit/EditorFields.h"

using clb::ui::kit::MoneyField;

// What a typed amount becomes: cents rounded once from the text as typed, and
// amounts a million of which would not add up are refused (the previous stays)
// with a word to the user, as is a text that is no amount.
TEST(AmountField, RoundsOnceAndRefusesAmountsTooLargeToAddUp)
{
    MoneyField f;
    f.show();
    QStringList told;
    QObject::connect(&f, &MoneyField::refused, [&told](const QString& why) { told << why; });
    struct Case { const char* typed; const char* kept; const char* why; };
    const Case cases[] = {
        {"1,00499", "1,00", nullptr},
        {"1,005", "1,01", nullptr},
        {"-2,675", "-2,68", nullptr},
        {"922.337.203,68", "922.337.203,68", nullptr},
        {"922.337.203,69", "922.337.203,68", "Importo troppo grande: il massimo è 922.337.203,68."},
        {"99.999.999.999.999,99", "922.337.203,68", "Importo troppo grande: il massimo è 922.337.203,68."},
        {"-922.337.203,68", "-922.337.203,68", nullptr},
        {"-1.000.000.000", "-922.337.203,68", "Importo troppo grande: il massimo è 922.337.203,68."},
        {"dodici", "-922.337.203,68", "Importo non valido."},
        {"", "0,00", nullptr},
    };
    for (const Case& c : cases) {
        told.clear();
        f.setFocus();
        f.selectAll();
        QTest::keyClick(&f, Qt::Key_Backspace);
        QTest::keyClicks(&f, QString::fromUtf8(c.typed));
        QTest::keyClick(&f, Qt::Key_Return);
        EXPECT_EQ(f.value().toPlain(2), QString::fromUtf8(c.kept)) << c.typed;
        EXPECT_EQ(told, c.why ? QStringList{QString::fromUtf8(c.why)} : QStringList()) << c.typed;
    }
}
