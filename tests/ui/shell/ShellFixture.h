#pragma once
#include <QApplication>
#include <QElapsedTimer>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <functional>
#include <gtest/gtest.h>
#include <memory>
#include "ScriptedPrompt.h"
#include "TestHome.h"
#include "ui/kit/AppContext.h"
#include "core/store/TDM.h"

namespace clb::test {

// A program folder, data services on a fixed clock and the scripted prompts.
struct ShellFixture {
    explicit ShellFixture(const QDateTime& now = QDateTime(QDate(2026, 12, 25), QTime(9, 0)),
                          const QByteArray& settings = QByteArray())
        : clock(std::make_shared<clb::store::FixedClock>(now))
    {
        if (!settings.isEmpty())
            home.writeSettings(settings);
        dm = std::make_unique<clb::store::TDM>(home.paths(), clock);
        ctx.dm = dm.get();
        ctx.prompt = &prompt;
    }
    TestHome home;
    std::shared_ptr<clb::store::FixedClock> clock;
    std::unique_ptr<clb::store::TDM> dm;
    ScriptedPrompt prompt;
    ui::kit::AppContext ctx;
};

// Runs fn on the modal window named `name` as soon as it shows (within a few
// seconds, else the test fails and nothing runs).
inline void onModal(const QString& name, std::function<void(QWidget*)> fn)
{
    auto* t = new QTimer;
    auto* clock = new QElapsedTimer;
    clock->start();
    t->setInterval(5);
    QObject::connect(t, &QTimer::timeout, [t, clock, name, fn] {
        QWidget* w = QApplication::activeModalWidget();
        if (w && w->objectName() == name && w->isVisible()) {
            t->stop();
            t->deleteLater();
            delete clock;
            fn(w);
        } else if (clock->elapsed() > 5000) {
            t->stop();
            t->deleteLater();
            delete clock;
            ADD_FAILURE() << "window " << name.toStdString() << " never showed";
        }
    });
    t->start();
}

// Processes events until pred holds or ms pass; tells whether it held.
inline bool waitFor(const std::function<bool()>& pred, int ms = 5000)
{
    QElapsedTimer t;
    t.start();
    while (!pred() && t.elapsed() < ms)
        QTest::qWait(10);
    return pred();
}

template <class T = QWidget>
T* child(QWidget* w, const char* name)
{
    T* c = w->findChild<T*>(QLatin1String(name));
    EXPECT_NE(c, nullptr) << name;
    return c;
}

inline void type(QWidget* w, const char* field, const QString& text)
{
    auto* e = child<QLineEdit>(w, field);
    e->clear();
    QTest::keyClicks(e, text);
}

inline void click(QWidget* w, const char* button)
{
    auto* b = child<QAbstractButton>(w, button);
    QTest::mouseClick(b, Qt::LeftButton);
}

} // namespace clb::test
