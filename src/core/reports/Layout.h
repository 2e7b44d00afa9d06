#pragma once
#include <QColor>
#include <QRectF>
#include <QSizeF>
#include <QString>
#include <optional>
#include <stdexcept>
#include <vector>

namespace clb::store {
class AppPaths;
}
// File outline (all lengths in mm, font sizes in points):
// {
//   "format": "contalibro-report", "version": 1, "title": "...",
//   "pages": [ {
//     "orientation": "portrait" | "landscape",
//     "margins": {"left": 10, "top": 10, "right": 10, "bottom": 10},
//     "font": {"family": "Arial", "size": 8, "bold": false, "italic": false, "underline": false},
//     "reportTitle": BAND, "pageHeader": BAND, "pageFooter": BAND, "summary": BAND,
//     "sections": [ {"dataSet": "name", "header": BAND,
//                    "groups": [ {"field": "categoria", "header": BAND, "footer": BAND} ],
//                    "data": BAND, "footer": BAND} ]
//   } ]
// }
// A file without "pages" is read as one page whose keys are at the top level.
// BAND: {"name", "height", "visible", "startNewPage", "reprintOnNewPage", "elements": [ELEMENT]}
// ELEMENT: {"type": "text" | "line" | "checkbox" | "rect", "name", "x", "y", "w", "h", "text",
//           "font": {only what differs from the page font}, "align": "left|center|right|justify",
//           "valign": "top|center|bottom", "wrap", "grow", "format", "hideZero", "color": "#rrggbb",
//           "fill": "#rrggbb", "frame": {"sides": "ltrb" | "all", "width", "color"},
//           "lineWidth", "visible", "expand"}
// ("justify" is kept in the file and drawn left-aligned.)
//
// Printing from a window:
//   Layout l = loadLayout("anagrafiche", "rep_an_pers.fr3", dm.paths());   // :/reports/anagrafiche.json
//   l.setText("denominazione", firm);                // a name the layout lacks is skipped
//   ReportData d;
//   d.dataSets.insert("DsRepAnagrafiche", DataSet::fromQuery(query));
//   d.variables.insert("TITOLO", title);
//   RenderOptions o;
//   o.printDate = dm.clock().now();
//   o.currencySymbol = dm.currencySymbol();
//   ui::kit::showReportPreview(paginate(l, d, o), ctx.prompt, ctx.files, "Anagrafiche", this);   // kit/ReportPreview.h

namespace clb::reports {

// A layout that cannot be read (bad JSON, unknown band or element kind).
class LayoutError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

struct FontSpec {
    QString family = QStringLiteral("Arial");
    double size = 10.0;   // points
    bool bold = false;
    bool italic = false;
    bool underline = false;
    bool operator==(const FontSpec&) const = default;
};

enum class HAlign { Left, Center, Right, Justify };
enum class VAlign { Top, Center, Bottom };

struct Frame {
    bool left = false, top = false, right = false, bottom = false;
    double width = 0.2;   // mm
    QColor color = Qt::black;
    bool any() const { return left || top || right || bottom; }
    void all(bool on = true) { left = top = right = bottom = on; }
    bool operator==(const Frame&) const = default;
};

enum class ElementKind { Text, Line, CheckBox, Rect };

// One element of a band, placed in millimetres from the band's top-left corner.
//
// Text: fixed text with [expressions]: [field] of the current row, [VARIABLE],
// [Page#], [TotalPages#], [Date] (print date), [Time], [Line#] (row number in its
// section), [COUNT] and [SUM(field)] (over the current group, section, or the
// last section for the summary), [COUNT(DataSet)] and [SUM(DataSet.field)]
// (all rows of that data set); sums round each amount to two decimals first.
// Names are looked up as spelled first (fields, then variables), then without
// regard to case. `format` applies to every expression value:
// "%2.2m" currency, "%2.2n" grouped number, "%2.2f" plain number, "%g"
// general number, anything else is a date format ("dd/MM/yyyy").
// CheckBox: `text` is an expression; a true, non-zero value ticks the box.
// Line: from (x, y) to (x + w, y + h). Rect: filled with `fill`, framed by `frame`.
struct Element {
    ElementKind kind = ElementKind::Text;
    QString name;
    QRectF rect;                 // mm, relative to the band
    QString text;
    FontSpec font;
    HAlign align = HAlign::Left;
    VAlign valign = VAlign::Top;
    bool wrap = true;            // break long text into lines inside the width
    bool grow = false;           // grow to fit the wrapped text; the band grows with it
    QString format;
    bool hideZero = false;       // a value of 0 prints nothing
    QColor color = Qt::black;    // text, line and tick colour
    QColor fill;                 // background; invalid = none
    Frame frame;
    double lineWidth = 0.2;      // mm, for lines and check boxes
    bool visible = true;
    bool expand = true;          // false: `text` is printed literally, no [expressions]

    static Element makeText(const QString& name, QRectF rect, const QString& text, const FontSpec& font,
                            HAlign align = HAlign::Left);
    static Element makeLine(QRectF rect, double width = 0.2, QColor color = Qt::black);
    static Element makeRect(QRectF rect, QColor fill);
    static Element makeCheckBox(const QString& name, QRectF rect, const QString& expression);
};

enum class BandKind { ReportTitle, PageHeader, ColumnHeader, GroupHeader, MasterData, GroupFooter, Footer,
                      Summary, PageFooter };

struct Band {
    BandKind kind = BandKind::MasterData;
    QString name;
    double height = 0;               // mm; grows with growing elements
    bool visible = true;
    bool startNewPage = false;       // begin on a fresh page
    bool reprintOnNewPage = false;   // column/group headers: repeat at the top of each new page
    std::vector<Element> elements;

    Element& add(Element e) { elements.push_back(std::move(e)); return elements.back(); }
};

// Group header printed before the first row and whenever `field` changes.
struct Group {
    QString field;
    Band header;
    std::optional<Band> footer;
};

// Rows of one data set: column header, groups, one data band per row, footer.
struct Section {
    QString dataSet;   // empty or unknown with a single data set given: that one
    std::optional<Band> header;
    std::vector<Group> groups;
    Band data;
    std::optional<Band> footer;
};

enum class Orientation { Portrait, Landscape };

struct PageSetup {
    Orientation orientation = Orientation::Portrait;
    double left = 10, top = 10, right = 10, bottom = 10;   // margins, mm
    QSizeF paperSize() const;                               // A4 turned by the orientation, mm
    double printableWidth() const { return paperSize().width() - left - right; }
    double printableHeight() const { return paperSize().height() - top - bottom; }
};

// A report page: starts on a new sheet and repeats its page header and footer.
struct ReportPage {
    PageSetup setup;
    FontSpec font;   // default font of the elements when a file does not name one
    std::optional<Band> reportTitle, pageHeader, pageFooter, summary;
    std::vector<Section> sections;
};

class Layout {
public:
    QString title;
    std::vector<ReportPage> pages;

    // Named elements. A name missing from the layout is skipped silently:
    // these return false and change nothing.
    Element* find(const QString& name);
    const Element* find(const QString& name) const;
    bool setText(const QString& name, const QString& literalText);   // printed as is
    bool setVisible(const QString& name, bool visible);

    // Our own JSON format (see the .cpp for the outline). Throws LayoutError.
    static Layout fromJson(const QByteArray& json);
    QByteArray toJson() const;
    static Layout loadFile(const QString& path);   // throws LayoutError
    void saveFile(const QString& path) const;      // throws LayoutError
};

// The built-in layout ":/reports/<builtinName>.json", replaced by the custom
// file `customFileName` beside the program when that file is present and
// readable. A custom file that cannot be read falls back to the built-in one
// and its reason goes to *warning. Throws LayoutError when the built-in layout
// itself is missing.
Layout loadLayout(const QString& builtinName, const QString& customFileName, const store::AppPaths& paths,
                  QString* warning = nullptr);
// The same with explicit paths.
Layout loadLayoutFrom(const QString& builtinPath, const QString& customPath, QString* warning = nullptr);

} // namespace clb::reports
