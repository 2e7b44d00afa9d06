#include <QAbstractItemView>
#include <QApplication>
#include <QTest>
#include <gtest/gtest.h>
#include "ui/kit/EditorFields.h"

using clb::ui::kit::LookupCombo;

namespace {

LookupCombo* categories(QWidget* parent)
{
    auto* c = new LookupCombo(parent);
    c->setLookup({{1, QStringLiteral("Affari")},
                  {2, QStringLiteral("Auto -> Carburante")},
                  {3, QStringLiteral("Casa")},
                  {4, QStringLiteral("Casa -> Affitto")},
                  {5, QStringLiteral("Casa -> Luce")}});
    c->setKey(3);
    return c;
}

} // namespace

// Letters typed find a text that starts with them first, else one that holds
// them anywhere in "Main -> Sub"; nothing found leaves the choice alone.
TEST(LookupCombo, TypedLettersFindTextAnywhere)
{
    struct Case {
        const char* typed;
        qint64 key;
    };
    const Case cases[] = {
        {"aff", 1},        // a start wins over the same letters further on
        {"carb", 2},
        {"luce", 5},
        {"> aff", 4},
        {"CASA", 3},
        {"xyz", 3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed);
        QWidget w;
        LookupCombo* combo = categories(&w);
        w.show();
        QApplication::setActiveWindow(&w);
        combo->setFocus();
        QTest::keyClicks(combo, QString::fromUtf8(c.typed));
        EXPECT_EQ(combo->key(), c.key);
    }
}

TEST(LookupCombo, OpenListFindsTextAnywhereToo)
{
    QWidget w;
    LookupCombo* combo = categories(&w);
    w.show();
    QApplication::setActiveWindow(&w);
    combo->showPopup();
    QTest::keyClicks(combo->view(), QStringLiteral("luce"));
    EXPECT_EQ(combo->view()->currentIndex().row(), 4);
    QTest::keyClick(combo->view(), Qt::Key_Return);
    EXPECT_EQ(combo->key(), 5);
}
