#pragma once
#include <QFrame>
#include <QIcon>
#include <QList>
#include <QWidget>

class QBoxLayout;
class QHBoxLayout;
class QMenu;
class QStackedWidget;
class QTabBar;
class QToolButton;
class QVBoxLayout;

namespace clb::ui::kit {

// A labelled group of a ribbon tab: large buttons (icon above caption) side
// by side, small buttons (icon beside caption) stacked three to a column,
// the caption underneath.
class RibbonGroup : public QFrame {
    Q_OBJECT
public:
    explicit RibbonGroup(const QString& caption, QWidget* parent = nullptr);
    QToolButton* addLarge(const QString& name, const QString& text, const QIcon& icon);
    QToolButton* addSmall(const QString& name, const QString& text, const QIcon& icon);
    // A large button that drops down a menu.
    QToolButton* addLargeMenu(const QString& name, const QString& text, const QIcon& icon, QMenu* menu);
    QString caption() const;

private:
    QHBoxLayout* buttons_ = nullptr;
    QVBoxLayout* smallColumn_ = nullptr;
    int smallInColumn_ = 0;
    QString caption_;
};

// The ribbon: an application button "File" and a strip of tabs on top, the
// groups of the current tab below.
class Ribbon : public QWidget {
    Q_OBJECT
public:
    explicit Ribbon(QWidget* parent = nullptr);
    int addTab(const QString& caption);
    RibbonGroup* addGroup(int tab, const QString& caption);
    int count() const;
    int currentIndex() const;
    void setCurrentIndex(int index);
    QToolButton* fileButton() const { return file_; }
    QTabBar* tabBar() const { return tabs_; }
    QWidget* tabPanel(int tab) const;

signals:
    void currentChanged(int index);
    void fileClicked();

private:
    QToolButton* file_ = nullptr;
    QTabBar* tabs_ = nullptr;
    QStackedWidget* panels_ = nullptr;
};

} // namespace clb::ui::kit