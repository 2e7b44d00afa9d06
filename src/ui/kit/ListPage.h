#pragma once
#include <QComboBox>
#include <QList>
#include <QSignalBlocker>
#include <QVariant>
#include <optional>
#include "core/reports/Pagination.h"
#include "core/store/LookupRow.h"
#include "ui/kit/LongWork.h"
#include "ui/kit/Page.h"

class QCheckBox;
class QLabel;
class QLineEdit;
class QVBoxLayout;

namespace clb::ui::kit {

class DateField;
class GridView;

// The shape of a list page (the journal, the due dates, and the import pages
// to come): a coloured title bar, a strip under it, the filter panel on the
// left and the grid on the right; every filter change recomputes at once; the
// grid's layout is stored under the page's key in "dbgrid".
//
// A new list page derives from ListPage and, in its constructor:
//   1. builds its filter panel with the add…Filter helpers (each box connected
//      to filterChanged()) and its strip;
//   2. calls buildFrame(), which creates the grid named as given;
//   3. sets up the grid's columns.
// It implements recompute() (read the rows, fill the grid) and calls
// restoreLayout() in pageShown(). Row commands use currentRowOf() and
// printout() below; errors may be thrown, the main window shows them.
class ListPage : public Page {
    Q_OBJECT
public:
    GridView* grid() const { return grid_; }
    void storeLayout() override;

protected:
    ListPage(AppContext& ctx, QWidget* parent, const QString& layoutKey);

    // The frame: title bar (white bold text on `titleColor`, a style sheet
    // colour such as "rgb(0,128,192)"), the strip, the filter panel in a
    // scroll area "PFiltri", and the grid `gridName` filling the rest.
    void buildFrame(const QString& title, const QString& titleColor, QWidget* strip, QWidget* filters,
                    const QString& gridName);

    // Reads the rows for the filters as they are and shows them.
    virtual void recompute() = 0;
    // A filter changed: recompute unless the program itself is setting the filters.
    void filterChanged();
    // The custom period was chosen (or left): its bounds are enabled only
    // then, and an empty bound starts from today.
    void customPeriod(bool custom);
    void restoreLayout();

    // The filter panel: a panel with its layout, then one captioned box per filter.
    QWidget* newFilterPanel(QVBoxLayout** layout);
    QLineEdit* addTextFilter(QVBoxLayout* panel, const QString& caption, const QString& name);
    QComboBox* addLookupFilter(QVBoxLayout* panel, const QString& caption, const QString& name);
    // "Categoria": the drop-down and "Includi sottocategorie" (disabled at first).
    QComboBox* addCategoryFilter(QVBoxLayout* panel, QCheckBox** subcategories);
    // "Riferimento e Data documento".
    QLineEdit* addReferenceFilter(QVBoxLayout* panel, DateField** documentDate);
    // The two date fields of a custom period, named "cxDateStart" and "cxDateEnd", disabled at first.
    void makePeriodBounds(QWidget* parent);

    // Refills a drop-down keeping its choice, without a recomputation.
    static void refill(QComboBox* c, const QList<store::LookupRow>& rows);
    // Refills the category drop-down keeping its choice; each entry keeps its
    // main category's ID (0 for a main one) under Qt::UserRole + 1.
    template <class Rows>
    static void refillCategories(QComboBox* c, const Rows& rows)
    {
        const QVariant keep = c->currentIndex() >= 0 ? c->currentData() : QVariant();
        QSignalBlocker block(c);
        c->clear();
        for (const auto& r : rows) {
            c->addItem(r.descrizione, r.id);
            c->setItemData(c->count() - 1, r.idPrincipale, Qt::UserRole + 1);
        }
        c->setCurrentIndex(keep.isValid() ? c->findData(keep) : -1);
    }

    // The grid's current row when it is one of `count` rows; none otherwise.
    std::optional<int> currentRowOf(size_t count) const;
    // Lays a printout out under a progress dialog; none when the user cancelled.
    template <class Make>
    std::optional<reports::Document> printout(Make&& make)
    {
        LongWork work(this, QStringLiteral("Preparazione della stampa…"));
        reports::Document doc = make(work.progress());
        if (work.cancelled())
            return std::nullopt;
        return doc;
    }

    bool loading_ = false;   // filters set by the program: no recomputation for each
    GridView* grid_ = nullptr;
    DateField* dateStart_ = nullptr;
    DateField* dateEnd_ = nullptr;
    QObject* clearer_ = nullptr;   // Delete empties the drop-downs

private:
    QString layoutKey_;
};

} // namespace clb::ui::kit
