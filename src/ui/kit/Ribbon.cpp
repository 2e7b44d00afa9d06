/*
 * Builds a ribbon: a head row with a File button and a tab bar, above a fixed-height stack of
 * panels kept in step with the tabs by index. Each panel holds groups left to right before a
 * trailing stretch. Within a group, large buttons sit side by side and small ones stack up to
 * three to a column. Tabs must exist before groups, since addGroup finds the panel by the tab's
 * index.
 */
#include "ui/kit/Ribbon.h"
#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QStackedWidget>
#include <QTabBar>
#include <QToolButton>
#include <QVBoxLayout>

namespace clb::ui::kit {

RibbonGroup::RibbonGroup(const QString& caption, QWidget* parent) : QFrame(parent), caption_(caption)
{
    setObjectName(QStringLiteral("RibbonGroup"));
    // A dynamic property that style sheets can select on.
    setProperty("ribbonGroup", true);
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(4, 3, 4, 1);
    outer->setSpacing(1);
    buttons_ = new QHBoxLayout;
    buttons_->setSpacing(2);
    outer->addLayout(buttons_, 1);
    auto* label = new QLabel(caption, this);
    label->setObjectName(QStringLiteral("RibbonGroupCaption"));
    label->setAlignment(Qt::AlignHCenter | Qt::AlignBottom);
    outer->addWidget(label);
}

QString RibbonGroup::caption() const { return caption_; }

QToolButton* RibbonGroup::addLarge(const QString& name, const QString& text, const QIcon& icon)
{
    auto* b = new QToolButton(this);
    b->setObjectName(name);
    b->setText(text);
    b->setIcon(icon);
    b->setIconSize(QSize(32, 32));
    b->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
    b->setAutoRaise(true);
    b->setMinimumWidth(58);
    b->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Expanding);
    b->setProperty("ribbonLarge", true);
    buttons_->addWidget(b);
    // Closes the current small column, so the next small button starts a new column after this
    // one.
    smallColumn_ = nullptr;
    return b;
}

QToolButton* RibbonGroup::addLargeMenu(const QString& name, const QString& text, const QIcon& icon, QMenu* menu)
{
    QToolButton* b = addLarge(name, text, icon);
    // Keeps the menu's window flags, so it stays a popup while its button owns it.
    menu->setParent(b, menu->windowFlags());
    b->setMenu(menu);
    // A click opens the menu at once rather than emitting clicked.
    b->setPopupMode(QToolButton::InstantPopup);
    b->setMinimumWidth(66);
    return b;
}

QToolButton* RibbonGroup::addSmall(const QString& name, const QString& text, const QIcon& icon)
{
    // A new column starts for the first small button, after a large one, or when three are
    // stacked, so the fourth goes into a fresh column.
    if (!smallColumn_ || smallInColumn_ == 3) {
        smallColumn_ = new QVBoxLayout;
        smallColumn_->setSpacing(0);
        smallColumn_->addStretch();
        buttons_->addLayout(smallColumn_);
        smallInColumn_ = 0;
    }
    auto* b = new QToolButton(this);
    b->setObjectName(name);
    b->setText(text);
    b->setIcon(icon);
    b->setIconSize(QSize(16, 16));
    b->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    b->setAutoRaise(true);
    b->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    // keep the stretch last so the buttons sit at the top
    smallColumn_->insertWidget(smallColumn_->count() - 1, b);
    ++smallInColumn_;
    return b;
}

Ribbon::Ribbon(QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("Ribbon"));
    setAttribute(Qt::WA_StyledBackground, true);
    auto* v = new QVBoxLayout(this);
    v->setContentsMargins(0, 0, 0, 0);
    v->setSpacing(0);

    auto* head = new QWidget(this);
    head->setObjectName(QStringLiteral("RibbonHead"));
    head->setAttribute(Qt::WA_StyledBackground, true);
    auto* h = new QHBoxLayout(head);
    h->setContentsMargins(0, 0, 0, 0);
    h->setSpacing(6);
    file_ = new QToolButton(head);
    file_->setObjectName(QStringLiteral("BFile"));
    file_->setText(QStringLiteral("File"));
    file_->setToolButtonStyle(Qt::ToolButtonTextOnly);
    file_->setCursor(Qt::PointingHandCursor);
    file_->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Expanding);
    h->addWidget(file_);
    tabs_ = new QTabBar(head);
    tabs_->setObjectName(QStringLiteral("RibbonTabs"));
    tabs_->setExpanding(false);
    tabs_->setDrawBase(false);
    tabs_->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    h->addWidget(tabs_, 1);
    v->addWidget(head);

    panels_ = new QStackedWidget(this);
    panels_->setObjectName(QStringLiteral("RibbonPanels"));
    panels_->setFixedHeight(98);
    v->addWidget(panels_);

    connect(tabs_, &QTabBar::currentChanged, this, [this](int i) {
        // The index is -1 when the bar has no current tab; the signal is forwarded all the same.
        if (i >= 0 && i < panels_->count())
            panels_->setCurrentIndex(i);
        emit currentChanged(i);
    });
    connect(file_, &QToolButton::clicked, this, &Ribbon::fileClicked);
}

int Ribbon::addTab(const QString& caption)
{
    auto* panel = new QWidget(panels_);
    panel->setObjectName(QStringLiteral("RibbonPanel"));
    panel->setAttribute(Qt::WA_StyledBackground, true);
    auto* h = new QHBoxLayout(panel);
    h->setContentsMargins(4, 2, 4, 2);
    h->setSpacing(0);
    h->addStretch(1);
    panels_->addWidget(panel);
    const QSignalBlocker block(tabs_);   // the first tab must not announce a change
    const int i = tabs_->addTab(caption);
    tabs_->updateGeometry();   // a hidden tab bar does not tell its layout it grew
    // The bar stays on its current tab with the signal blocked, so the stack is synced here by
    // hand.
    panels_->setCurrentIndex(tabs_->currentIndex());
    return i;
}

RibbonGroup* Ribbon::addGroup(int tab, const QString& caption)
{
    QWidget* panel = panels_->widget(tab);
    // The tab must be an index that addTab returned; its panel's layout is the QHBoxLayout made
    // there.
    auto* h = static_cast<QHBoxLayout*>(panel->layout());
    auto* g = new RibbonGroup(caption, panel);
    // Inserted before the trailing stretch, so the groups pack to the left.
    h->insertWidget(h->count() - 1, g);
    return g;
}

int Ribbon::count() const { return tabs_->count(); }
int Ribbon::currentIndex() const { return tabs_->currentIndex(); }
void Ribbon::setCurrentIndex(int index) { tabs_->setCurrentIndex(index); }
QWidget* Ribbon::tabPanel(int tab) const { return panels_->widget(tab); }

} // namespace clb::ui::kit
