#pragma once
#include <QAbstractButton>
#include <QApplication>
#include <QComboBox>
#include <QElapsedTimer>
#include <QLineEdit>
#include <QTest>
#include <QTimer>
#include <QWidget>
#include <functional>
#include <gtest/gtest.h>
#include <memory>
#include "ScriptedPrompt.h"
#include "TestHome.h"
#include "core/store/TDM.h"
#include "ui/kit/AppContext.h"

namespace clb::test {

// What a window needs: data services on a fixed clock (with a fresh archive
// opened, or none as at start-up), the scripted prompts and the context.
struct WindowFixture {
    static QDateTime defaultNow() { return QDateTime(QDate(2026, 5, 15), QTime(10, 30)); }

    explicit WindowFixture(const QDateTime& now = defaultNow(), const QByteArray& ini = QByteArray())
        : a(now, ini), ctx(*a.dm, prompt)
    {
    }
    clb::store::Database& db() { return a.db(); }
    int count(const char* sql) { return db().scalar(QString::fromUtf8(sql)).toInt(); }

    OpenArchive a;
    ScriptedPrompt prompt;
    ui::kit::AppContext ctx;
};

// A program folder and data services with no archive open yet, as the main
// window finds them when the program starts.
struct ShellFixture {
    explicit ShellFixture(const QDateTime& now = QDateTime(QDate(2026, 12, 25), QTime(9, 0)),
                          const QByteArray& settings = QByteArray())
        : clock(std::make_shared<clb::store::FixedClock>(now)), dm(start(home, clock, settings)), ctx(*dm, prompt)
    {
    }
    // The data services of a program start: settings.ini written first, when given.
    static std::unique_ptr<clb::store::TDM> start(TestHome& home, const std::shared_ptr<clb::store::FixedClock>& clock,
                                                  const QByteArray& settings = QByteArray())
    {
        if (!settings.isEmpty())
            home.writeSettings(settings);
        return std::make_unique<clb::store::TDM>(home.paths(), clock);
    }
    TestHome home;
    std::shared_ptr<clb::store::FixedClock> clock;
    std::unique_ptr<clb::store::TDM> dm;
    ScriptedPrompt prompt;
    ui::kit::AppContext ctx;
};

// Runs fn on the modal window named `name` as soon as it shows (within a few
// seconds, else the test fails, the window in the way is closed and nothing runs).
inline void onModal(const QString& name, std::function<void(QWidget*)> fn)
{
    auto* t = new QTimer;
    auto* since = new QElapsedTimer;
    since->start();
    t->setInterval(5);
    QObject::connect(t, &QTimer::timeout, [t, since, name, fn] {
        QWidget* w = QApplication::activeModalWidget();
        if (w && w->objectName() == name && w->isVisible()) {
            t->stop();
            t->deleteLater();
            delete since;
            fn(w);
        } else if (since->elapsed() > 5000) {
            t->stop();
            t->deleteLater();
            delete since;
            ADD_FAILURE() << "window " << name.toStdString() << " never showed";
            if (w)
                w->close();
        }
    });
    t->start();
}

// Runs f and handles the first modal window it opens with `handle`; returns
// the object name of that window ("" when none opened).
inline QString withModal(const std::function<void()>& f, const std::function<void(QWidget*)>& handle)
{
    QString seen;
    QTimer timer;
    timer.setInterval(20);
    QObject::connect(&timer, &QTimer::timeout, [&] {
        if (QWidget* w = QApplication::activeModalWidget()) {
            timer.stop();
            seen = w->objectName();
            handle(w);
        }
    });
    timer.start();
    f();
    timer.stop();
    return seen;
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

// The control named `name` inside w; a missing one fails the test.
template <class T = QWidget>
T* child(QWidget* w, const char* name)
{
    T* c = w->findChild<T*>(QString::fromLatin1(name));
    EXPECT_NE(c, nullptr) << "no control " << name;
    return c;
}

template <class T = QWidget>
T* child(QWidget& w, const char* name)
{
    return child<T>(&w, name);
}

inline void click(QWidget* w, const char* button)
{
    auto* b = child<QAbstractButton>(w, button);
    ASSERT_TRUE(b);
    QTest::mouseClick(b, Qt::LeftButton);
}

// Replaces the text of a field by typing, as a user would.
inline void type(QWidget* w, const char* field, const QString& text)
{
    auto* e = child<QLineEdit>(w, field);
    ASSERT_TRUE(e);
    e->selectAll();
    QTest::keyClick(e, Qt::Key_Delete);
    QTest::keyClicks(e, text);
}

// Types into a field and presses Enter, as a user leaving it would.
inline void typeIn(QLineEdit* edit, const QString& text)
{
    edit->setFocus();
    edit->selectAll();
    QTest::keyClick(edit, Qt::Key_Backspace);
    QTest::keyClicks(edit, text);
    QTest::keyClick(edit, Qt::Key_Return);
}

inline void choose(QComboBox* combo, const QString& text)
{
    const int i = combo->findText(text);
    ASSERT_GE(i, 0) << text.toStdString();
    combo->setCurrentIndex(i);
}

inline void show(QWidget* w)
{
    w->show();
    QApplication::setActiveWindow(w);
    (void)QTest::qWaitForWindowActive(w);
}

} // namespace clb::test
