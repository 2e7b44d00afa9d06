#include <gtest/gtest.h>
#include <QApplication>
#include <QMessageBox>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include "ui/kit/PromptService.h"

using clb::ui::kit::DialogPromptService;

namespace {

// Presses a key on the real message box as soon as it shows; tells which
// button was the default then.
struct PressOnBox {
    QString defaultText;
    void arm(int key)
    {
        QTimer::singleShot(0, [this, key] {
            auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
            ASSERT_NE(box, nullptr);
            if (box->defaultButton())
                defaultText = box->defaultButton()->text();
            QTest::keyClick(box, Qt::Key(key));
        });
    }
};

} // namespace

// Enter on a delete question keeps the data; on an ordinary question it
// answers Yes. Escape answers No to both.
TEST(Prompts, DeleteQuestionDefaultsToNo)
{
    struct Case {
        bool deletes;
        int key;
        bool yes;
        const char* defaultText;
    };
    const Case cases[] = {
        {true, Qt::Key_Return, false, "No"},
        {true, Qt::Key_Escape, false, "No"},
        {false, Qt::Key_Return, true, "Sì"},
        {false, Qt::Key_Escape, false, "Sì"},
    };
    DialogPromptService prompts;
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "delete " << c.deletes << " key " << c.key);
        PressOnBox press;
        press.arm(c.key);
        const bool yes = c.deletes ? prompts.confirmDelete(nullptr, QStringLiteral("Eliminare il conto?"))
                                   : prompts.confirm(nullptr, QStringLiteral("Continuare?"));
        EXPECT_EQ(yes, c.yes);
        EXPECT_EQ(press.defaultText, QString::fromUtf8(c.defaultText));
    }
}

// A box with a short text is still as wide as its title, so the window
// manager does not cut it.
TEST(Prompts, BoxIsAsWideAsItsTitle)
{
    DialogPromptService prompts;
    int width = 0, titleWidth = 0;
    QTimer::singleShot(0, [&] {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        ASSERT_NE(box, nullptr);
        QFont bold = box->font();
        bold.setBold(true);
        titleWidth = QFontMetrics(bold).horizontalAdvance(box->windowTitle());
        width = box->width();
        QTest::keyClick(box, Qt::Key_Escape);
    });
    prompts.question(nullptr, QStringLiteral("File salvato in:\n/a.xlsx\n\nAprirlo ora?"),
                     QStringLiteral("Esportazione completata"));
    EXPECT_GT(titleWidth, 100);
    EXPECT_GE(width, titleWidth + 100);
}
