#pragma once
#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QTest>
#include <QWidget>
#include "ScriptedPrompt.h"
#include "TestHome.h"
#include "ui/journal/EditorFields.h"
#include "ui/kit/AppContext.h"
#include "core/store/TDM.h"

namespace clb::test {

// An open archive (15/05/2026 15:42) with the scripted prompt service.
struct EditorFixture {
    explicit EditorFixture(const QByteArray& ini = "[Setting]\ngest_iva=1\ngest_allegati=1\n")
        : a(QDateTime(QDate(2026, 5, 15), QTime(15, 42, 10)), ini)
    {
        ctx.dm = a.dm.get();
        ctx.prompt = &prompt;
    }
    clb::store::Database& db() { return a.db(); }
    int count(const char* sql) { return db().scalar(QString::fromUtf8(sql)).toInt(); }

    OpenArchive a;
    ScriptedPrompt prompt;
    ui::kit::AppContext ctx;
};

template <class T = QWidget>
T* child(QWidget* w, const char* name)
{
    T* c = w->findChild<T*>(QString::fromLatin1(name));
    if (!c)
        ADD_FAILURE() << "no control " << name;
    return c;
}

inline void choose(QComboBox* combo, const QString& text)
{
    const int i = combo->findText(text);
    ASSERT_GE(i, 0) << text.toStdString();
    combo->setCurrentIndex(i);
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

inline void typeDate(QWidget* window, const char* field, const QString& text)
{
    typeIn(child<ui::journal::DateField>(window, field)->lineEdit(), text);
}

inline void show(QWidget* w)
{
    w->show();
    QApplication::setActiveWindow(w);
    (void)QTest::qWaitForWindowActive(w);
}

} // namespace clb::test
