/*
 * Reads and writes print layouts as JSON and edits their elements by name. A layout holds pages,
 * and each page has optional title, page header, page footer and summary bands plus sections. Each
 * section has an optional header, groups, a required data band and an optional footer. Fonts are
 * stored as differences from the page font, and most other properties only when they differ from
 * the defaults, so reading must supply the same defaults. Unknown names, bad colours and missing
 * required bands throw LayoutError, which loadLayoutFrom turns into a fallback to the built-in
 * layout.
 */
#include "core/reports/Layout.h"

#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSaveFile>

#include "core/store/AppPaths.h"

// The file format is outlined in Layout.h.

namespace clb::reports {

namespace {

// The format tag written to every file; fromJson refuses any other tag.
const char* kFormat = "contalibro-report";

// Used here only to name the band in bandFromJson's error; the JSON keys themselves are literals
// in pageFromJson and pageToJson.
QString bandKey(BandKind k)
{
    switch (k) {
    case BandKind::ReportTitle: return QStringLiteral("reportTitle");
    case BandKind::PageHeader: return QStringLiteral("pageHeader");
    case BandKind::ColumnHeader: return QStringLiteral("header");
    case BandKind::GroupHeader: return QStringLiteral("groupHeader");
    case BandKind::MasterData: return QStringLiteral("data");
    case BandKind::GroupFooter: return QStringLiteral("groupFooter");
    case BandKind::Footer: return QStringLiteral("footer");
    case BandKind::Summary: return QStringLiteral("summary");
    case BandKind::PageFooter: return QStringLiteral("pageFooter");
    }
    return {};
}

// Only fields that differ from the base are written, so an element that kept the page font stores
// no font and follows later changes to the page font.
QJsonObject fontToJson(const FontSpec& f, const FontSpec& base)
{
    QJsonObject o;
    if (f.family != base.family) o[QStringLiteral("family")] = f.family;
    if (f.size != base.size) o[QStringLiteral("size")] = f.size;
    if (f.bold != base.bold) o[QStringLiteral("bold")] = f.bold;
    if (f.italic != base.italic) o[QStringLiteral("italic")] = f.italic;
    if (f.underline != base.underline) o[QStringLiteral("underline")] = f.underline;
    return o;
}

FontSpec fontFromJson(const QJsonValue& v, const FontSpec& base)
{
    // Starts from the base and overrides only the keys that are present, the inverse of
    // fontToJson.
    FontSpec f = base;
    if (!v.isObject()) return f;
    const QJsonObject o = v.toObject();
    f.family = o.value(QStringLiteral("family")).toString(f.family);
    f.size = o.value(QStringLiteral("size")).toDouble(f.size);
    f.bold = o.value(QStringLiteral("bold")).toBool(f.bold);
    f.italic = o.value(QStringLiteral("italic")).toBool(f.italic);
    f.underline = o.value(QStringLiteral("underline")).toBool(f.underline);
    return f;
}

QString alignName(HAlign a)
{
    switch (a) {
    case HAlign::Left: return QStringLiteral("left");
    case HAlign::Center: return QStringLiteral("center");
    case HAlign::Right: return QStringLiteral("right");
    case HAlign::Justify: return QStringLiteral("justify");
    }
    return {};
}

HAlign alignFrom(const QString& s)
{
    // An absent align reads as Left, and "centre" is accepted as well as "center". Any other name
    // throws, which fails the whole layout.
    if (s.isEmpty() || s == QLatin1String("left")) return HAlign::Left;
    if (s == QLatin1String("center") || s == QLatin1String("centre")) return HAlign::Center;
    if (s == QLatin1String("right")) return HAlign::Right;
    if (s == QLatin1String("justify")) return HAlign::Justify;
    throw LayoutError("Allineamento sconosciuto: " + s.toStdString());
}

QString valignName(VAlign a)
{
    switch (a) {
    case VAlign::Top: return QStringLiteral("top");
    case VAlign::Center: return QStringLiteral("center");
    case VAlign::Bottom: return QStringLiteral("bottom");
    }
    return {};
}

VAlign valignFrom(const QString& s)
{
    // Same rules as alignFrom, with Top for an absent value.
    if (s.isEmpty() || s == QLatin1String("top")) return VAlign::Top;
    if (s == QLatin1String("center") || s == QLatin1String("centre")) return VAlign::Center;
    if (s == QLatin1String("bottom")) return VAlign::Bottom;
    throw LayoutError("Allineamento verticale sconosciuto: " + s.toStdString());
}

QString kindName(ElementKind k)
{
    switch (k) {
    case ElementKind::Text: return QStringLiteral("text");
    case ElementKind::Line: return QStringLiteral("line");
    case ElementKind::CheckBox: return QStringLiteral("checkbox");
    case ElementKind::Rect: return QStringLiteral("rect");
    }
    return {};
}

ElementKind kindFrom(const QString& s)
{
    // An element with no type reads as text.
    if (s.isEmpty() || s == QLatin1String("text")) return ElementKind::Text;
    if (s == QLatin1String("line")) return ElementKind::Line;
    if (s == QLatin1String("checkbox")) return ElementKind::CheckBox;
    if (s == QLatin1String("rect")) return ElementKind::Rect;
    throw LayoutError("Tipo di elemento sconosciuto: " + s.toStdString());
}

QJsonObject elementToJson(const Element& e, const FontSpec& base)
{
    const Element d;   // defaults are left out
    QJsonObject o;
    o[QStringLiteral("type")] = kindName(e.kind);
    if (!e.name.isEmpty()) o[QStringLiteral("name")] = e.name;
    // Position and size are always written, even when zero.
    o[QStringLiteral("x")] = e.rect.x();
    o[QStringLiteral("y")] = e.rect.y();
    o[QStringLiteral("w")] = e.rect.width();
    o[QStringLiteral("h")] = e.rect.height();
    if (!e.text.isEmpty()) o[QStringLiteral("text")] = e.text;
    const QJsonObject f = fontToJson(e.font, base);
    if (!f.isEmpty()) o[QStringLiteral("font")] = f;
    // Alignment, wrapping, growth, format and hideZero are written for text elements only, while
    // elementFromJson reads them for every kind.
    if (e.kind == ElementKind::Text) {
        if (e.align != d.align) o[QStringLiteral("align")] = alignName(e.align);
        if (e.valign != d.valign) o[QStringLiteral("valign")] = valignName(e.valign);
        if (e.wrap != d.wrap) o[QStringLiteral("wrap")] = e.wrap;
        if (e.grow != d.grow) o[QStringLiteral("grow")] = e.grow;
        if (!e.format.isEmpty()) o[QStringLiteral("format")] = e.format;
        if (e.hideZero) o[QStringLiteral("hideZero")] = true;
    }
    if (e.color != d.color) o[QStringLiteral("color")] = e.color.name();
    if (e.fill.isValid()) o[QStringLiteral("fill")] = e.fill.name();
    // Sides are stored as the letters l, t, r and b in that order; the width is always written,
    // the colour only when it is not black.
    if (e.frame.any()) {
        QJsonObject f;
        QString sides;
        if (e.frame.left) sides += u'l';
        if (e.frame.top) sides += u't';
        if (e.frame.right) sides += u'r';
        if (e.frame.bottom) sides += u'b';
        f[QStringLiteral("sides")] = sides;
        f[QStringLiteral("width")] = e.frame.width;
        if (e.frame.color != Qt::black) f[QStringLiteral("color")] = e.frame.color.name();
        o[QStringLiteral("frame")] = f;
    }
    if (e.lineWidth != d.lineWidth) o[QStringLiteral("lineWidth")] = e.lineWidth;
    if (!e.visible) o[QStringLiteral("visible")] = false;
    if (!e.expand) o[QStringLiteral("expand")] = false;
    return o;
}

QColor colorFrom(const QJsonValue& v, const QColor& def)
{
    // An absent or non-string value gives the default, while a string that QColor cannot parse
    // throws instead of being ignored.
    if (!v.isString()) return def;
    QColor c(v.toString());
    if (!c.isValid()) throw LayoutError("Colore non valido: " + v.toString().toStdString());
    return c;
}

Element elementFromJson(const QJsonObject& o, const FontSpec& base)
{
    Element e;
    e.kind = kindFrom(o.value(QStringLiteral("type")).toString());
    e.name = o.value(QStringLiteral("name")).toString();
    e.rect = QRectF(o.value(QStringLiteral("x")).toDouble(), o.value(QStringLiteral("y")).toDouble(),
                    o.value(QStringLiteral("w")).toDouble(), o.value(QStringLiteral("h")).toDouble());
    e.text = o.value(QStringLiteral("text")).toString();
    e.font = fontFromJson(o.value(QStringLiteral("font")), base);
    e.align = alignFrom(o.value(QStringLiteral("align")).toString());
    e.valign = valignFrom(o.value(QStringLiteral("valign")).toString());
    // Defaults are applied when keys are missing: wrap true, grow false, black colour, no fill,
    // line width 0.2, visible and expand true. These must agree with Element's own defaults, since
    // elementToJson omits values equal to those; otherwise a saved layout reads back changed.
    e.wrap = o.value(QStringLiteral("wrap")).toBool(true);
    e.grow = o.value(QStringLiteral("grow")).toBool(false);
    e.format = o.value(QStringLiteral("format")).toString();
    e.hideZero = o.value(QStringLiteral("hideZero")).toBool(false);
    e.color = colorFrom(o.value(QStringLiteral("color")), Qt::black);
    e.fill = colorFrom(o.value(QStringLiteral("fill")), QColor());
    if (o.value(QStringLiteral("frame")).isObject()) {
        const QJsonObject f = o.value(QStringLiteral("frame")).toObject();
        // A frame object without sides means all four; with sides, only the letters present count,
        // so an empty string frames no side. A missing width reads as 0.2.
        const QString sides = f.value(QStringLiteral("sides")).toString(QStringLiteral("all"));
        if (sides == QLatin1String("all")) {
            e.frame.all();
        } else {
            e.frame.left = sides.contains(u'l');
            e.frame.top = sides.contains(u't');
            e.frame.right = sides.contains(u'r');
            e.frame.bottom = sides.contains(u'b');
        }
        e.frame.width = f.value(QStringLiteral("width")).toDouble(0.2);
        e.frame.color = colorFrom(f.value(QStringLiteral("color")), Qt::black);
    }
    e.lineWidth = o.value(QStringLiteral("lineWidth")).toDouble(0.2);
    e.visible = o.value(QStringLiteral("visible")).toBool(true);
    e.expand = o.value(QStringLiteral("expand")).toBool(true);
    return e;
}

QJsonObject bandToJson(const Band& b, const FontSpec& base)
{
    QJsonObject o;
    if (!b.name.isEmpty()) o[QStringLiteral("name")] = b.name;
    o[QStringLiteral("height")] = b.height;
    // Band flags are written only when set; bandFromJson reads absent ones as visible, not
    // starting a page and not reprinted.
    if (!b.visible) o[QStringLiteral("visible")] = false;
    if (b.startNewPage) o[QStringLiteral("startNewPage")] = true;
    if (b.reprintOnNewPage) o[QStringLiteral("reprintOnNewPage")] = true;
    QJsonArray els;
    for (const Element& e : b.elements)
        els.append(elementToJson(e, base));
    o[QStringLiteral("elements")] = els;
    return o;
}

Band bandFromJson(const QJsonValue& v, BandKind kind, const FontSpec& base)
{
    // A band must be an object. This also fires for a required band that is missing, such as a
    // group's header or a section's data.
    if (!v.isObject())
        throw LayoutError("Banda non valida: " + bandKey(kind).toStdString());
    const QJsonObject o = v.toObject();
    Band b;
    b.kind = kind;
    b.name = o.value(QStringLiteral("name")).toString();
    // A missing height reads as 0.
    b.height = o.value(QStringLiteral("height")).toDouble();
    b.visible = o.value(QStringLiteral("visible")).toBool(true);
    b.startNewPage = o.value(QStringLiteral("startNewPage")).toBool(false);
    b.reprintOnNewPage = o.value(QStringLiteral("reprintOnNewPage")).toBool(false);
    for (const QJsonValue& ev : o.value(QStringLiteral("elements")).toArray()) {
        if (!ev.isObject()) throw LayoutError("Elemento non valido");
        b.elements.push_back(elementFromJson(ev.toObject(), base));
    }
    return b;
}

std::optional<Band> optBand(const QJsonObject& o, const char* key, BandKind kind, const FontSpec& base)
{
    const QJsonValue v = o.value(QLatin1String(key));
    // Absent and null both mean no band; any other non-object value still throws in bandFromJson.
    if (v.isUndefined() || v.isNull()) return std::nullopt;
    return bandFromJson(v, kind, base);
}

ReportPage pageFromJson(const QJsonObject& o)
{
    ReportPage p;
    // Only "portrait" and "landscape" are accepted, and an absent value means portrait.
    const QString orient = o.value(QStringLiteral("orientation")).toString(QStringLiteral("portrait"));
    if (orient == QLatin1String("landscape")) p.setup.orientation = Orientation::Landscape;
    else if (orient == QLatin1String("portrait")) p.setup.orientation = Orientation::Portrait;
    else throw LayoutError("Orientamento sconosciuto: " + orient.toStdString());
    const QJsonObject m = o.value(QStringLiteral("margins")).toObject();
    // Each missing margin defaults to 10.
    p.setup.left = m.value(QStringLiteral("left")).toDouble(10);
    p.setup.top = m.value(QStringLiteral("top")).toDouble(10);
    p.setup.right = m.value(QStringLiteral("right")).toDouble(10);
    p.setup.bottom = m.value(QStringLiteral("bottom")).toDouble(10);
    // The page font is read against FontSpec's defaults. It must be read before the bands, whose
    // fonts are stored as differences from it.
    p.font = fontFromJson(o.value(QStringLiteral("font")), FontSpec{});
    p.reportTitle = optBand(o, "reportTitle", BandKind::ReportTitle, p.font);
    p.pageHeader = optBand(o, "pageHeader", BandKind::PageHeader, p.font);
    p.pageFooter = optBand(o, "pageFooter", BandKind::PageFooter, p.font);
    p.summary = optBand(o, "summary", BandKind::Summary, p.font);
    for (const QJsonValue& sv : o.value(QStringLiteral("sections")).toArray()) {
        // A non-object section reads as an empty one and then fails on its missing data band.
        const QJsonObject so = sv.toObject();
        Section s;
        s.dataSet = so.value(QStringLiteral("dataSet")).toString();
        s.header = optBand(so, "header", BandKind::ColumnHeader, p.font);
        for (const QJsonValue& gv : so.value(QStringLiteral("groups")).toArray()) {
            const QJsonObject go = gv.toObject();
            Group g;
            g.field = go.value(QStringLiteral("field")).toString();
            // A group needs a field name and a header band; its footer is optional.
            if (g.field.isEmpty()) throw LayoutError("Gruppo senza campo");
            g.header = bandFromJson(go.value(QStringLiteral("header")), BandKind::GroupHeader, p.font);
            g.footer = optBand(go, "footer", BandKind::GroupFooter, p.font);
            s.groups.push_back(std::move(g));
        }
        s.data = bandFromJson(so.value(QStringLiteral("data")), BandKind::MasterData, p.font);
        s.footer = optBand(so, "footer", BandKind::Footer, p.font);
        p.sections.push_back(std::move(s));
    }
    return p;
}

QJsonObject pageToJson(const ReportPage& p)
{
    QJsonObject o;
    o[QStringLiteral("orientation")] = p.setup.orientation == Orientation::Landscape ? QStringLiteral("landscape")
                                                                                      : QStringLiteral("portrait");
    o[QStringLiteral("margins")] = QJsonObject{{QStringLiteral("left"), p.setup.left},
                                               {QStringLiteral("top"), p.setup.top},
                                               {QStringLiteral("right"), p.setup.right},
                                               {QStringLiteral("bottom"), p.setup.bottom}};
    // The page font is written with all five fields rather than as a difference, since it is the
    // base for every band's font.
    o[QStringLiteral("font")] = QJsonObject{{QStringLiteral("family"), p.font.family},
                                            {QStringLiteral("size"), p.font.size},
                                            {QStringLiteral("bold"), p.font.bold},
                                            {QStringLiteral("italic"), p.font.italic},
                                            {QStringLiteral("underline"), p.font.underline}};
    // Page-level bands are written only when present, and optBand reads their absence back as
    // none.
    if (p.reportTitle) o[QStringLiteral("reportTitle")] = bandToJson(*p.reportTitle, p.font);
    if (p.pageHeader) o[QStringLiteral("pageHeader")] = bandToJson(*p.pageHeader, p.font);
    if (p.pageFooter) o[QStringLiteral("pageFooter")] = bandToJson(*p.pageFooter, p.font);
    if (p.summary) o[QStringLiteral("summary")] = bandToJson(*p.summary, p.font);
    QJsonArray sections;
    for (const Section& s : p.sections) {
        QJsonObject so;
        if (!s.dataSet.isEmpty()) so[QStringLiteral("dataSet")] = s.dataSet;
        if (s.header) so[QStringLiteral("header")] = bandToJson(*s.header, p.font);
        // An empty group list or dataSet name is omitted; the data band is always written because
        // reading requires it.
        if (!s.groups.empty()) {
            QJsonArray groups;
            for (const Group& g : s.groups) {
                QJsonObject go{{QStringLiteral("field"), g.field},
                               {QStringLiteral("header"), bandToJson(g.header, p.font)}};
                if (g.footer) go[QStringLiteral("footer")] = bandToJson(*g.footer, p.font);
                groups.append(go);
            }
            so[QStringLiteral("groups")] = groups;
        }
        so[QStringLiteral("data")] = bandToJson(s.data, p.font);
        if (s.footer) so[QStringLiteral("footer")] = bandToJson(*s.footer, p.font);
        sections.append(so);
    }
    o[QStringLiteral("sections")] = sections;
    return o;
}

template <typename Fn>
void forEachBand(ReportPage& p, Fn fn)
{
    // Bands are visited in this order: title, page header, page footer, summary, then for each
    // section its header, each group's header and footer, its data and its footer. find returns
    // the first match in this order.
    for (auto* b : {&p.reportTitle, &p.pageHeader, &p.pageFooter, &p.summary})
        if (*b) fn(**b);
    for (Section& s : p.sections) {
        if (s.header) fn(*s.header);
        for (Group& g : s.groups) {
            fn(g.header);
            if (g.footer) fn(*g.footer);
        }
        fn(s.data);
        if (s.footer) fn(*s.footer);
    }
}

} // namespace

QSizeF PageSetup::paperSize() const
{
    // A4 in millimetres, with the sides swapped for landscape.
    return orientation == Orientation::Portrait ? QSizeF(210, 297) : QSizeF(297, 210);
}

Element Element::makeText(const QString& name, QRectF rect, const QString& text, const FontSpec& font, HAlign align)
{
    Element e;
    e.kind = ElementKind::Text;
    e.name = name;
    e.rect = rect;
    e.text = text;
    e.font = font;
    // Wrapping, vertical alignment and the other properties keep Element's defaults.
    e.align = align;
    return e;
}

Element Element::makeLine(QRectF rect, double width, QColor color)
{
    Element e;
    e.kind = ElementKind::Line;
    e.rect = rect;
    e.lineWidth = width;
    e.color = color;
    return e;
}

Element Element::makeRect(QRectF rect, QColor fill)
{
    Element e;
    e.kind = ElementKind::Rect;
    e.rect = rect;
    e.fill = fill;
    return e;
}

Element Element::makeCheckBox(const QString& name, QRectF rect, const QString& expression)
{
    Element e;
    e.kind = ElementKind::CheckBox;
    e.name = name;
    e.rect = rect;
    e.text = expression;
    // The check box keeps its expression in text and is framed on all four sides.
    e.frame.all();
    return e;
}

Element* Layout::find(const QString& name)
{
    // An empty name matches nothing, even though unnamed elements have empty names.
    if (name.isEmpty()) return nullptr;
    Element* found = nullptr;
    for (ReportPage& p : pages) {
        // The walk over a page goes on after a match, but the !found test keeps the first one; the
        // next page is searched only if this page had no match.
        forEachBand(p, [&](Band& b) {
            for (Element& e : b.elements)
                if (!found && e.name == name) found = &e;
        });
        if (found) return found;
    }
    return nullptr;
}

const Element* Layout::find(const QString& name) const
{
    // The non-const find changes nothing, so casting away const here only reuses its search.
    return const_cast<Layout*>(this)->find(name);
}

bool Layout::setText(const QString& name, const QString& literalText)
{
    // Every element with the name on every page is changed, not just the first one find would
    // return.
    bool any = false;
    for (ReportPage& p : pages)
        forEachBand(p, [&](Band& b) {
            for (Element& e : b.elements)
                if (!name.isEmpty() && e.name == name) {
                    e.text = literalText;
                    // Clearing expand on each match is later saved by elementToJson as "expand":
                    // false.
                    e.expand = false;
                    any = true;
                }
        });
    return any;
}

bool Layout::setVisible(const QString& name, bool visible)
{
    bool any = false;
    for (ReportPage& p : pages)
        forEachBand(p, [&](Band& b) {
            for (Element& e : b.elements)
                if (!name.isEmpty() && e.name == name) {
                    e.visible = visible;
                    any = true;
                }
            // Bands are matched by name as well as elements, so one name can show or hide both.
            if (!name.isEmpty() && b.name == name) {
                b.visible = visible;
                any = true;
            }
        });
    return any;
}

Layout Layout::fromJson(const QByteArray& json)
{
    QJsonParseError err;
    const QJsonDocument doc = QJsonDocument::fromJson(json, &err);
    // The message carries Qt's error text and the byte offset where parsing stopped.
    if (err.error != QJsonParseError::NoError)
        throw LayoutError("Formato del layout non valido: " + err.errorString().toStdString() + " (posizione " +
                          std::to_string(err.offset) + ")");
    if (!doc.isObject()) throw LayoutError("Formato del layout non valido");
    const QJsonObject o = doc.object();
    // A missing or non-string format tag is taken as the right one.
    const QString fmt = o.value(QStringLiteral("format")).toString(QLatin1String(kFormat));
    if (fmt != QLatin1String(kFormat)) throw LayoutError("Il file non è un layout di stampa di Contalibro");
    Layout l;
    l.title = o.value(QStringLiteral("title")).toString();
    // A file with a pages array holds several pages; otherwise the top-level object is itself the
    // single page. A pages value that is not an array yields a layout with no pages.
    if (o.contains(QStringLiteral("pages"))) {
        for (const QJsonValue& pv : o.value(QStringLiteral("pages")).toArray()) {
            // One non-object page entry fails the whole load.
            if (!pv.isObject()) throw LayoutError("Pagina non valida");
            l.pages.push_back(pageFromJson(pv.toObject()));
        }
    } else {
        l.pages.push_back(pageFromJson(o));
    }
    return l;
}

QByteArray Layout::toJson() const
{
    QJsonObject o;
    o[QStringLiteral("format")] = QLatin1String(kFormat);
    // The version is written, but fromJson does not read it.
    o[QStringLiteral("version")] = 1;
    if (!title.isEmpty()) o[QStringLiteral("title")] = title;
    QJsonArray ps;
    for (const ReportPage& p : pages)
        ps.append(pageToJson(p));
    // The pages array is always written, even for one page, so the single-page form is only ever
    // read, never produced.
    o[QStringLiteral("pages")] = ps;
    return QJsonDocument(o).toJson(QJsonDocument::Indented);
}

Layout Layout::loadFile(const QString& path)
{
    QFile f(path);
    // Open failures name the full path, while parse errors below are prefixed with the file name
    // only.
    if (!f.open(QIODevice::ReadOnly))
        throw LayoutError("Impossibile leggere il layout " + path.toStdString() + ": " +
                          f.errorString().toStdString());
    try {
        return fromJson(f.readAll());
    } catch (const LayoutError& e) {
        // The rethrow keeps the inner message after the file name, so the user sees which file and
        // what in it failed.
        throw LayoutError(QFileInfo(path).fileName().toStdString() + ": " + e.what());
    }
}

void Layout::saveFile(const QString& path) const
{
    // QSaveFile writes to a temporary file and replaces the target only on commit, so a failed
    // save leaves the old layout in place.
    QSaveFile f(path);
    if (!f.open(QIODevice::WriteOnly) || f.write(toJson()) < 0 || !f.commit())
        throw LayoutError("Impossibile scrivere il layout " + path.toStdString() + ": " +
                          f.errorString().toStdString());
}

Layout loadLayoutFrom(const QString& builtinPath, const QString& customPath, QString* warning)
{
    // A custom path that does not exist falls back silently, without setting the warning.
    if (!customPath.isEmpty() && QFileInfo::exists(customPath)) {
        try {
            return Layout::loadFile(customPath);
        } catch (const LayoutError& e) {
            // The printout still works with the built-in layout; the caller may tell the user.
            if (warning) *warning = QString::fromStdString(e.what());
        }
    }
    // Errors in the built-in layout are not caught and reach the caller.
    return Layout::loadFile(builtinPath);
}

Layout loadLayout(const QString& builtinName, const QString& customFileName, const store::AppPaths& paths,
                  QString* warning)
{
    // An empty custom name skips the lookup, so only the built-in layout is loaded; the built-in
    // one comes from the Qt resource path :/reports/<name>.json.
    const QString custom = customFileName.isEmpty() ? QString() : paths.file(customFileName);
    return loadLayoutFrom(QStringLiteral(":/reports/%1.json").arg(builtinName), custom, warning);
}

} // namespace clb::reports
