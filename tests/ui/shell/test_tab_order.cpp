/*
 * Checks keyboard order in each editing window. walk presses Tab from the focused field until
 * focus comes back and records each widget reached. It then checks that every reachable control
 * was visited. It also checks that, taken as a ring, the order leaves reading order exactly once,
 * at the wrap from last to first. Positions are compared in window coordinates, and failures name
 * widgets by their nearest named ancestor.
 */
#include <QAbstractScrollArea>
#include <QApplication>
#include <QDialog>
#include <QTest>
#include <functional>
#include <memory>
#include "core/store/ArchiveSettings.h"
#include "WindowFixture.h"
#include "ui/duedates/TFPromemoria.h"
#include "ui/duedates/TFScadenza.h"
#include "ui/journal/TFContalibro.h"
#include "ui/journal/TFGiroConto.h"
#include "ui/kit/EditorFields.h"
#include "ui/masterdata/TFCategorieAnagrafiche.h"
#include "ui/masterdata/TFGestioneCategorie.h"
#include "ui/masterdata/TFGestioneConti.h"
#include "ui/masterdata/TFGestioneNazioni.h"
#include "ui/shell/TFDatiAzienda.h"
#include "ui/shell/TFSetPassword.h"

using namespace clb;
using namespace clb::test;

namespace {

// Maps the widget's origin into the window, so rectangles of widgets with different parents can be
// compared.
QRect inWindow(QWidget* w, QWidget* window)
{
    return QRect(w->mapTo(window, QPoint(0, 0)), w->size());
}

// Names a widget for failure messages. It uses its own object name, or else its nearest named
// ancestor plus its class; names starting with "qt_" are skipped as Qt internals.
QString nameOf(QWidget* w)
{
    for (QWidget* p = w; p; p = p->parentWidget())
        if (!p->objectName().isEmpty() && !p->objectName().startsWith("qt_"))
            return p == w ? p->objectName() : p->objectName() + "/" + w->metaObject()->className();
    return w->metaObject()->className();
}

// Whether b comes after a for an eye reading the window: further along the
// same row, lower down, or at the top of a column further right.
bool readsAfter(const QRect& a, const QRect& b)
{
    // QRect bottom is top + height - 1. For a at top 0, height 20 and b at top 8, height 20,
    // overlap is 19 - 8 = 11, at least half of 20, so they share a row.
    const int overlap = std::min(a.bottom(), b.bottom()) - std::max(a.top(), b.top());
    const bool sameRow = overlap >= std::min(a.height(), b.height()) / 2;
    if (sameRow)
        return b.left() > a.left();
    // The 2-pixel slack lets a column that starts right at a's right edge still count as further
    // right.
    return b.top() > a.top() || b.left() >= a.right() - 2;
}

// Presses Tab from the window's first field until focus comes back, and
// checks that every control a user can reach is reached, in reading order.
void walk(QWidget* window)
{
    SCOPED_TRACE(window->objectName().toStdString());
    show(window);
    QWidget* start = QApplication::focusWidget();
    ASSERT_NE(start, nullptr);
    QList<QWidget*> seen{start};
    // The cap of 100 ends the walk if focus never returns to the start.
    for (int i = 0; i < 100; ++i) {
        // a date with a time of day takes Tab from one part to the next first
        QWidget* before = QApplication::focusWidget();
        // Up to 8 Tabs on the same widget until focus leaves it, for editors that move between
        // their own parts before passing focus on.
        for (int part = 0; part < 8 && QApplication::focusWidget() == before; ++part)
            QTest::keyClick(before, Qt::Key_Tab);
        QWidget* w = QApplication::focusWidget();
        // Stops at the start, or at a widget seen before; the latter means a cycle that skips the
        // start, which the next check reports.
        if (w == start || seen.contains(w))
            break;
        seen << w;
    }
    QStringList names;
    for (QWidget* w : seen)
        names << nameOf(w);
    EXPECT_EQ(QApplication::focusWidget(), start) << "Tab does not come back to the first field: "
                                                  << names.join(", ").toStdString() << " then "
                                                  << nameOf(QApplication::focusWidget()).toStdString();
    for (QWidget* w : window->findChildren<QWidget*>()) {
        // Reachable means it is shown in the window, enabled and takes Tab focus. It also has no
        // focus proxy to take focus in its place, and is not the inner viewport of a scroll area.
        const bool reachable = w->isVisibleTo(window) && w->isEnabled() && (w->focusPolicy() & Qt::TabFocus)
                               && !w->focusProxy() && !qobject_cast<QAbstractScrollArea*>(w->parentWidget());
        if (reachable) {
            EXPECT_TRUE(seen.contains(w)) << "never reached: " << nameOf(w).toStdString();
        }
    }
    // Read as a ring, the order breaks reading order once: from the last
    // control back to the first.
    QStringList breaks;
    for (int i = 0; i < seen.size(); ++i) {
        QWidget* a = seen[i];
        QWidget* b = seen[(i + 1) % seen.size()];
        // The modulo pairs the last widget with the first, so the wrap is judged too.
        if (!readsAfter(inWindow(a, window), inWindow(b, window)))
            breaks << nameOf(a) + " -> " + nameOf(b);
    }
    EXPECT_EQ(breaks.size(), 1) << breaks.join("; ").toStdString();
}

} // namespace

TEST(Keyboard, TabFollowsWhatTheEyeReadsInEveryDialog)
{
    // VAT and attachments are on, so the controls they bring are present and must be in the walk.
    WindowFixture f(WindowFixture::defaultNow(), "[Setting]\ngest_iva=1\ngest_allegati=1\n");
    clb::store::ArchiveSettings(f.a.db()).setAnalisiPeriodo(true);
    // Factories build each window only when its turn comes, after the settings above. Each load or
    // prepare call is checked before the walk.
    const std::function<std::unique_ptr<QWidget>()> windows[] = {
        [&] {
            auto w = std::make_unique<ui::journal::TFContalibro>(f.ctx);
            EXPECT_TRUE(w->load(0, 0));
            return std::unique_ptr<QWidget>(std::move(w));
        },
        [&] {
            auto w = std::make_unique<ui::journal::TFGiroConto>(f.ctx);
            EXPECT_TRUE(w->load(0));
            return std::unique_ptr<QWidget>(std::move(w));
        },
        [&] {
            auto w = std::make_unique<ui::duedates::TFScadenza>(f.ctx);
            EXPECT_TRUE(w->load(0, 1));
            return std::unique_ptr<QWidget>(std::move(w));
        },
        [&] {
            auto w = std::make_unique<ui::duedates::TFPromemoria>(f.ctx);
            EXPECT_TRUE(w->prepare(1));
            return std::unique_ptr<QWidget>(std::move(w));
        },
        [&] {
            auto w = std::make_unique<ui::shell::TFDatiAzienda>(f.ctx);
            w->Enter();
            return std::unique_ptr<QWidget>(std::move(w));
        },
        [&] { return std::unique_ptr<QWidget>(std::make_unique<ui::masterdata::TFGestioneConti>(f.ctx)); },
        [&] { return std::unique_ptr<QWidget>(std::make_unique<ui::masterdata::TFGestioneCategorie>(f.ctx)); },
        [&] { return std::unique_ptr<QWidget>(std::make_unique<ui::masterdata::TFCategorieAnagrafiche>(f.ctx)); },
        [&] { return std::unique_ptr<QWidget>(std::make_unique<ui::masterdata::TFGestioneNazioni>(f.ctx)); },
        [&] { return std::unique_ptr<QWidget>(std::make_unique<ui::shell::TFSetPassword>(f.ctx)); },
    };
    for (const auto& make : windows) {
        std::unique_ptr<QWidget> w = make();
        walk(w.get());
        // Closed before the unique_ptr destroys it, so the next window starts without this one
        // shown.
        w->close();
    }
}
