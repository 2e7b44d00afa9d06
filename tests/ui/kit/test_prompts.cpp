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
