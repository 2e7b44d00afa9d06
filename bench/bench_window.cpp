// The program's window on a large archive, step by step as a user takes them:
// the archive chosen in the manager until the home page shows its balances,
// the journal tab, "Tutto", one account, and the peak of resident memory.
// Each step is timed from the user's action until the window has painted what
// it changed; the window is polled, as a user watches it. Run it on a display
// (xvfb-run -a) with CLB_BENCH_1M naming an archive made by clb_generate
// (otherwise one of 1,000,000 movements is generated first, which takes a while).
// CLB_BENCH_REOPEN=1 times the opening of an archive the program closed cleanly.
#include <QAbstractButton>
#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QListWidget>
#include <QStyleFactory>
#include <QTabBar>
#include <QTemporaryDir>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QTimer>
#include <cstdio>
#include "ProcStatus.h"
#include <fstream>
#include <functional>
#include <memory>
#include <vector>
#include <string>
#include "generator/ArchiveGenerator.h"
#include "core/store/Clock.h"
#include "core/store/TDM.h"
#include "ui/kit/AppContext.h"
#include "ui/kit/GridView.h"
#include "ui/kit/PromptService.h"
#include "ui/shell/TFMain.h"

namespace {

using clb::bench::statusKb;

template <class T>
T* find(const char* name)
{
    for (QWidget* top : QApplication::topLevelWidgets())
        if (T* w = top->findChild<T*>(QLatin1String(name)); w && w->isVisible())
            return w;
    return nullptr;
}

// One user action and what the window shows once it is done.
struct Step {
    std::function<void()> act;
    std::function<bool()> done;
    std::function<void(double)> report;
};

// Runs the steps one after the other from the event loop (modal windows run
// their own loops, so nothing here waits inside a step): each is timed from
// its action until the window, polled every few milliseconds, shows it done
// and has been painted.
void runSteps(std::vector<Step>* steps, QWidget* window)
{
    auto* timer = new QTimer;
    auto* clock = new QElapsedTimer;
    auto at = std::make_shared<size_t>(0);
    timer->setInterval(2);
    QObject::connect(timer, &QTimer::timeout, [=] {
        Step& s = (*steps)[*at];
        if (!s.done())
            return;
        window->repaint();
        s.report(double(clock->nsecsElapsed()) / 1e9);
        if (++*at == steps->size()) {
            timer->stop();
            return;
        }
        QTimer::singleShot(0, [=] {
            clock->start();
            (*steps)[*at].act();
        });
    });
    QTimer::singleShot(0, [=] {
        timer->start();
        clock->start();
        (*steps)[0].act();
    });
}

// A press and release, as the hand gives them.
void click(QWidget* w, QPoint at)
{
    const QPointF p(at), g(w->mapToGlobal(at));
    QMouseEvent press(QEvent::MouseButtonPress, p, g, Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(w, &press);
    QMouseEvent release(QEvent::MouseButtonRelease, p, g, Qt::LeftButton, Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(w, &release);
}

void key(QWidget* w, int k)
{
    QKeyEvent press(QEvent::KeyPress, k, Qt::NoModifier);
    QApplication::sendEvent(w, &press);
    QKeyEvent release(QEvent::KeyRelease, k, Qt::NoModifier);
    QApplication::sendEvent(w, &release);
}

int rowsOf(const char* grid)
{
    auto* g = find<clb::ui::kit::GridView>(grid);
    return g ? g->rowCount() : -1;
}

} // namespace

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    QLocale::setDefault(QLocale(QLocale::Italian, QLocale::Italy));
    QApplication::setStyle(QStyleFactory::create(QStringLiteral("Fusion")));
    QFile style(QStringLiteral(":/style/contalibro.qss"));
    if (style.open(QIODevice::ReadOnly))
        app.setStyleSheet(QString::fromUtf8(style.readAll()));

    QTemporaryDir home;
    QString archive = qEnvironmentVariable("CLB_BENCH_1M");
    if (archive.isEmpty()) {
        QDir().mkpath(home.path() + QStringLiteral("/Archivi"));
        archive = home.path() + QStringLiteral("/Archivi/Milione.clb");
        clb::bench::GeneratorOptions o;
        o.movements = 1000000;
        o.accounts = 30;
        o.contacts = 2000;
        o.dueDates = 20000;
        clb::bench::generateArchive(archive, o);
    }
    archive = QFileInfo(archive).absoluteFilePath();
    {
        QFile ini(home.path() + QStringLiteral("/settings.ini"));
        ini.open(QIODevice::WriteOnly);
        ini.write("[Database]\nPath=" + QFileInfo(archive).absolutePath().toUtf8() + "\n");
    }
    // With CLB_BENCH_REOPEN=1 the archive was opened and closed by the
    // program before, as by a user coming back to it the next day.
    if (qEnvironmentVariableIntValue("CLB_BENCH_REOPEN")) {
        clb::store::TDM before{clb::store::AppPaths(home.path())};
        before.ConnectionDB(archive);
    }
    clb::store::TDM dm{clb::store::AppPaths(home.path())};
    clb::ui::kit::DialogPromptService prompt;
    clb::ui::kit::AppContext ctx{dm, prompt};
    clb::ui::shell::TFMain w(ctx);
    w.showMaximized();

    std::printf("archive: %s\n", qPrintable(archive));
    std::printf("resident memory before opening: %.0f MB\n", statusKb("VmRSS") / 1024.0);
    int few = 0, everything = 0;
    QComboBox* conto = nullptr;
    std::vector<Step> steps = {
        // The manager: the archive chosen, Enter.
        {[&] {
             auto* list = find<QListWidget>("LVArchivi");
             for (int i = 0; list && i < list->count(); ++i)
                 if (list->item(i)->toolTip() == archive)
                     list->setCurrentRow(i);
         },
         [] { return find<QListWidget>("LVArchivi") != nullptr; }, [](double) {}},
        {[] { key(find<QListWidget>("LVArchivi"), Qt::Key_Return); },
         [] { return rowsOf("DBGRiepilogoConti") > 0; },
         [](double s) { std::printf("step: open the archive -> home page complete = %.2f s\n", s); }},
        {[] {
             auto* tabs = find<QTabBar>("RibbonTabs");
             click(tabs, tabs->tabRect(2).center());
         },
         [] {
             auto* l = find<QLabel>("LPeriodo");
             return l && !l->text().isEmpty() && rowsOf("DBGMovimenti") >= 0;
         },
         [&](double s) {
             few = rowsOf("DBGMovimenti");
             std::printf("step: journal tab shown (Mese corrente, %d rows) = %.2f s\n", few, s);
         }},
        {[] {
             auto* tutto = find<QAbstractButton>("RBPeriodo8");
             click(tutto, QPoint(6, tutto->height() / 2));
         },
         [&] { return rowsOf("DBGMovimenti") > few; },
         [&](double s) {
             everything = rowsOf("DBGMovimenti");
             std::printf("step: Tutto, %d rows = %.2f s\n", everything, s);
             std::printf("peak resident memory after Tutto: %.0f MB\n", statusKb("VmHWM") / 1024.0);
         }},
        {[&] {
             conto = find<QComboBox>("CBConto");
             conto->setCurrentIndex(conto->count() / 2);
         },
         [&] {
             const int n = rowsOf("DBGMovimenti");
             return n >= 0 && n < everything;
         },
         [&](double s) {
             std::printf("step: account filter (%s), %d rows = %.2f s\n", qPrintable(conto->currentText()),
                         rowsOf("DBGMovimenti"), s);
             std::printf("peak resident memory at the end: %.0f MB\n", statusKb("VmHWM") / 1024.0);
             const QString shot = qEnvironmentVariable("CLB_SHOT");
             if (!shot.isEmpty())
                 w.grab().save(shot);
             std::fflush(stdout);
             std::_Exit(0);
         }},
    };
    runSteps(&steps, &w);
    return app.exec();
}
