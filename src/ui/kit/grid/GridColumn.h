#pragma once
#include <QColor>
#include <QIcon>
#include <QMap>
#include <QString>
#include <QVariant>
#include <QVector>
#include <functional>
#include <optional>
#include "core/store/Money.h"

namespace clb::ui::kit {

// One row of a grid: the values of every column, in column order (including
// hidden columns). The grid shows them; it never owns archive cursors.
//
// Value forms by column kind:
//  - Money: a double is an amount in currency units (rounded to 4 decimals);
//    an integer is a whole amount (SQL may hand back 0 or 100 as integers);
//    an exact fixed-point amount is QVariant::fromValue(clb::store::Money).
//  - Date/DateTime: QDate, QDateTime or the archive's ISO text.
//  - Check: bool or 0/1. Icon: an integer key into GridColumn::icons.
using GridRow = QVector<QVariant>;

// Rows a page keeps in its own compact form: the grid asks for each value when
// it needs one instead of holding a copy of every row. Values come in the
// grid's column order, as a GridRow would hold them.
class GridRowSource {
public:
    virtual ~GridRowSource() = default;
    virtual int rowCount() const = 0;
    virtual QVariant value(int row, int column) const = 0;

    // What a source may know of a whole amount column without the grid
    // reading every row (footers and widths on a million rows): its smallest
    // and largest value and its sum. None: the grid reads the rows.
    struct Figures {
        clb::store::Money min, max;
        std::optional<clb::store::Money> sum;   // none: past what Money holds
    };
    virtual std::optional<Figures> figures(int column) const
    {
        Q_UNUSED(column);
        return std::nullopt;
    }
};

enum class ColumnKind { Text, Integer, Number, Money, Date, DateTime, Check, Icon };
enum class FooterKind { None, Count, Sum, Text };

// A footer cell (grid footer or group footer) under one column.
struct FooterCell {
    FooterKind kind = FooterKind::None;
    QString caption;      // written before the figure: "N° Movimenti: "
    QString text;         // the fixed text of FooterKind::Text
    QColor color;         // invalid: the normal text colour
    bool bold = false;
    int pointSize = 0;    // 0: the grid's font
    // Colour chosen by the figure (sums; Text cells get the value set with the text).
    std::function<QColor(clb::store::Money)> colorFor;

    static FooterCell bolded()
    {
        FooterCell c;
        c.bold = true;
        return c;
    }
};

struct GridColumn {
    QString field;                 // row field name; key of the stored layout
    QString caption;
    ColumnKind kind = ColumnKind::Text;
    int width = 100;               // weight when the grid fits its width, else pixels
    bool visible = true;           // shown at start
    bool hideable = true;          // false: the column can never be hidden
    bool inChooser = true;         // offered in the column chooser
    bool editable = false;         // editable in place (grid must be editable too)
    Qt::Alignment align = {};      // empty: right for numbers and amounts, centre for checks/icons
    Qt::Alignment headerAlign = {};// empty: follows align horizontally
    QString name;                  // object name ("DBGMovimentiDBTableView1entrate"), optional
    QString format;                // date format override ("dd/MM/yyyy", "dd/MM/yyyy hh:mm")
    bool blankWhenZero = false;    // amounts and numbers: nothing shown for 0
    int pointSize = 0;             // 0: the grid's font
    bool bold = false;
    QColor color;                  // fixed text colour (invalid: normal)
    // Text colour chosen by the row (coloured amounts).
    std::function<QColor(const GridRow&)> colorFor;
    // Text chosen by the row (overrides the formatted value; "" shows nothing).
    // The footer still sums the raw values.
    std::function<QString(const GridRow&)> textFor;
    QIcon headerIcon;              // shown in the header in place of the caption (the caption
                                   // stays the tooltip, the chooser's and the worksheet's word)
    QMap<int, QIcon> icons;        // Icon columns: value -> picture
    QMap<int, QString> iconTexts;  // Icon columns: value -> word for the tooltip and the worksheet
                                   // ("Entrata"); without it the worksheet gets the value
    FooterCell footer;             // grid footer
    FooterCell groupFooter = FooterCell::bolded();   // group footers (when grouping), bold as the worksheet writes them

    // Builders: GridColumn::money("entrate", "Entrate", 44).sum().bold()
    static GridColumn make(const QString& field, const QString& caption, ColumnKind kind, int width = 100);
    static GridColumn text(const QString& field, const QString& caption, int width = 100) { return make(field, caption, ColumnKind::Text, width); }
    static GridColumn integer(const QString& field, const QString& caption, int width = 100) { return make(field, caption, ColumnKind::Integer, width); }
    static GridColumn money(const QString& field, const QString& caption, int width = 100) { return make(field, caption, ColumnKind::Money, width); }
    static GridColumn date(const QString& field, const QString& caption, int width = 100) { return make(field, caption, ColumnKind::Date, width); }
    static GridColumn dateTime(const QString& field, const QString& caption, int width = 100) { return make(field, caption, ColumnKind::DateTime, width); }
    static GridColumn check(const QString& field, const QString& caption, int width = 100) { return make(field, caption, ColumnKind::Check, width); }
    static GridColumn icon(const QString& field, const QString& caption, int width = 100) { return make(field, caption, ColumnKind::Icon, width); }

    GridColumn& hidden() { visible = false; return *this; }
    GridColumn& fixed() { hideable = false; inChooser = false; return *this; }       // never hidden, not offered
    GridColumn& notInChooser() { inChooser = false; return *this; }
    GridColumn& notHideable() { hideable = false; return *this; }
    GridColumn& editableInPlace(bool on = true) { editable = on; return *this; }
    GridColumn& objectName(const QString& n) { name = n; return *this; }
    GridColumn& countFooter(const QString& cap) { footer.kind = FooterKind::Count; footer.caption = cap; return *this; }
    GridColumn& sumFooter(bool withGroupFooter = true) {
        footer.kind = FooterKind::Sum;
        if (withGroupFooter) groupFooter.kind = FooterKind::Sum;
        return *this;
    }
    GridColumn& textFooter(const QString& t) { footer.kind = FooterKind::Text; footer.text = t; return *this; }
};

// Where a column's cells and header put their text when the column does not say.
Qt::Alignment cellAlignment(const GridColumn& c);
Qt::Alignment headerAlignment(const GridColumn& c);

} // namespace clb::ui::kit
