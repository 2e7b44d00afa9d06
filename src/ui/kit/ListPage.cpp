/*
 * Builds the common frame of a list page and its filter boxes. Each filter box is wired to
 * filterChanged(), which recomputes through guarded() unless loading_ is set. A derived page first
 * calls newFilterPanel(), which also creates the clearer_ that the drop-downs are given. It then
 * calls the add…Filter helpers, then buildFrame(), which creates grid_; restoreLayout() and
 * storeLayout() need grid_ to exist. The refill helpers and customPeriod() block signals while
 * they change widgets, so a refill triggers no recompute and customPeriod() triggers exactly one.
 */
#include "ui/kit/ListPage.h"
#include <QCheckBox>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QScrollArea>
#include <QVBoxLayout>
#include "core/store/TDM.h"
#include "ui/kit/EditorFields.h"
#include "ui/kit/ErrorHandler.h"
#include "ui/kit/FilterFields.h"
#include "ui/kit/GridView.h"

namespace clb::ui::kit {

ListPage::ListPage(AppContext& ctx, QWidget* parent, const QString& layoutKey) : Page(ctx, parent), layoutKey_(layoutKey) {}

void ListPage::buildFrame(const QString& title, const QString& titleColor, QWidget* strip, QWidget* filters,
                          const QString& gridName)
{
    // The layout takes this page as parent; zero margins and spacing let the title bar and the
    // strip span the page edge to edge.
    auto* root = new QVBoxLayout(this);
    root->setContentsMargins(0, 0, 0, 0);
    root->setSpacing(0);

    auto* bar = new QLabel(title, this);
    bar->setObjectName(QStringLiteral("LTitolo"));
    bar->setFixedHeight(30);
    bar->setContentsMargins(10, 0, 0, 0);
    bar->setAutoFillBackground(true);
    // The colour is pasted into the style sheet as given, so it must be valid style sheet text.
    bar->setStyleSheet(QStringLiteral("QLabel { background-color: ") + titleColor
                       + QStringLiteral("; color: white; font-weight: bold; font-size: 12pt; }"));
    root->addWidget(bar);
    root->addWidget(strip);

    auto* body = new QHBoxLayout;
    body->setContentsMargins(0, 0, 0, 0);
    body->setSpacing(4);
    auto* scroll = new QScrollArea(this);
    scroll->setObjectName(QStringLiteral("PFiltri"));
    // The filter column has a fixed width of 230 and never scrolls sideways; widgetResizable
    // stretches the panel to the area's width, so the filters scroll only up and down.
    scroll->setFixedWidth(230);
    scroll->setWidgetResizable(true);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidget(filters);
    body->addWidget(scroll);

    grid_ = new GridView(this);
    grid_->setObjectName(gridName);
    // Stretch 1 gives the grid all the width the filter column leaves, and the body's stretch 1
    // gives it all the height under the title and the strip.
    body->addWidget(grid_, 1);
    root->addLayout(body, 1);
}

void ListPage::filterChanged()
{
    // This is reached from widget signals rather than from run(), so recompute() is wrapped in
    // guarded() with ctx_.prompt.
    if (!loading_)
        guarded(ctx_.prompt, this, [this] { recompute(); });
}

void ListPage::customPeriod(bool custom)
{
    {
        // The blockers stop setDate and setEnabled from firing valueChanged and a recompute per
        // field. They end at the closing brace, so the single filterChanged() below sees both
        // bounds already set.
        QSignalBlocker b1(dateStart_), b2(dateEnd_);
        if (custom) {
            // An empty custom bound starts from today.
            const QDate today = ctx_.dm.clock().today();
            if (dateStart_->isEmpty())
                dateStart_->setDate(today);
            if (dateEnd_->isEmpty())
                dateEnd_->setDate(today);
        }
        dateStart_->setEnabled(custom);
        dateEnd_->setEnabled(custom);
    }
    // Called whether the period became custom or was left, since either way the filter has
    // changed.
    filterChanged();
}

void ListPage::restoreLayout()
{
    grid_->restoreLayout(ctx_.dm.paths().gridLayoutFile(), layoutKey_);
}

void ListPage::storeLayout()
{
    grid_->storeLayout(ctx_.dm.paths().gridLayoutFile(), layoutKey_);
}

QWidget* ListPage::newFilterPanel(QVBoxLayout** layout)
{
    auto* panel = new QWidget;
    // Each new panel replaces clearer_. The drop-downs made afterwards by addLookupFilter() and
    // addCategoryFilter() receive it, so this must run before them.
    clearer_ = newClearOnDelete(this);
    auto* v = new QVBoxLayout(panel);
    v->setContentsMargins(4, 4, 4, 4);
    v->setSpacing(6);
    *layout = v;
    return panel;
}

QLineEdit* ListPage::addTextFilter(QVBoxLayout* panel, const QString& caption, const QString& name)
{
    // parentWidget() is the widget the layout is installed on, so `panel` must already be set on a
    // widget, as newFilterPanel() returns it.
    auto* box = new QGroupBox(caption, panel->parentWidget());
    auto* l = new QVBoxLayout(box);
    auto* text = new QLineEdit(box);
    text->setObjectName(name);
    l->addWidget(text);
    panel->addWidget(box);
    connect(text, &QLineEdit::textChanged, this, [this] { filterChanged(); });
    return text;
}

QComboBox* ListPage::addLookupFilter(QVBoxLayout* panel, const QString& caption, const QString& name)
{
    auto* box = new QGroupBox(caption, panel->parentWidget());
    auto* l = new QVBoxLayout(box);
    QComboBox* lookup = makeLookup(name, box, clearer_);
    l->addWidget(lookup);
    panel->addWidget(box);
    connect(lookup, &QComboBox::currentIndexChanged, this, [this] { filterChanged(); });
    return lookup;
}

QComboBox* ListPage::addCategoryFilter(QVBoxLayout* panel, QCheckBox** subcategories)
{
    auto* box = new QGroupBox(QStringLiteral("Categoria"), panel->parentWidget());
    auto* l = new QVBoxLayout(box);
    QComboBox* categoria = makeLookup(QStringLiteral("CBCategoria"), box, clearer_);
    auto* sub = new QCheckBox(QStringLiteral("Includi sottocategorie"), box);
    sub->setObjectName(QStringLiteral("cxCBSottoCategorie"));
    sub->setEnabled(false);
    l->addWidget(categoria);
    l->addWidget(sub);
    panel->addWidget(box);
    // Only the check box is connected here; no recompute is wired to the category drop-down's own
    // changes in this method.
    connect(sub, &QCheckBox::toggled, this, [this] { filterChanged(); });
    *subcategories = sub;
    return categoria;
}

QLineEdit* ListPage::addReferenceFilter(QVBoxLayout* panel, DateField** documentDate)
{
    auto* box = new QGroupBox(QStringLiteral("Riferimento e Data documento"), panel->parentWidget());
    auto* l = new QVBoxLayout(box);
    l->setSpacing(2);
    l->addWidget(new QLabel(QStringLiteral("Riferimento"), box));
    auto* riferimento = new QLineEdit(box);
    riferimento->setObjectName(QStringLiteral("cxRiferimento"));
    l->addWidget(riferimento);
    l->addWidget(new QLabel(QStringLiteral("Data documento"), box));
    DateField* date = makeDateEdit(QStringLiteral("cxDateDocumento"), box);
    l->addWidget(date);
    panel->addWidget(box);
    connect(riferimento, &QLineEdit::textChanged, this, [this] { filterChanged(); });
    connect(date, &DateField::valueChanged, this, [this] { filterChanged(); });
    *documentDate = date;
    return riferimento;
}

void ListPage::makePeriodBounds(QWidget* parent)
{
    dateStart_ = makeDateEdit(QStringLiteral("cxDateStart"), parent);
    dateEnd_ = makeDateEdit(QStringLiteral("cxDateEnd"), parent);
    // Both bounds start disabled; customPeriod(true) enables them.
    dateStart_->setEnabled(false);
    dateEnd_->setEnabled(false);
    connect(dateStart_, &DateField::valueChanged, this, [this] { filterChanged(); });
    connect(dateEnd_, &DateField::valueChanged, this, [this] { filterChanged(); });
}

void ListPage::refill(QComboBox* c, const QList<store::LookupRow>& rows)
{
    // Keeps the chosen ID, not the position. Example: ID 7 chosen at index 2 and found at index 0
    // after the refill ends up at index 0. With nothing chosen, or the ID gone, findData gives -1
    // and the box is left empty.
    const QVariant keep = c->currentIndex() >= 0 ? c->currentData() : QVariant();
    // Blocked so that clear() and addItem() emit no currentIndexChanged, and so no recompute.
    QSignalBlocker block(c);
    c->clear();
    for (const store::LookupRow& r : rows)
        c->addItem(r.text, r.id);
    c->setCurrentIndex(keep.isValid() ? c->findData(keep) : -1);
}

std::optional<int> ListPage::currentRowOf(size_t count) const
{
    if (count == 0)
        return std::nullopt;
    // Checked against `count`, the size of the caller's own rows. Example: with count 3, a grid
    // row of 3 or -1 gives none, so the caller can index its container with the result.
    const int row = grid_->currentRow();
    if (row < 0 || row >= int(count))
        return std::nullopt;
    return row;
}

} // namespace clb::ui::kit
