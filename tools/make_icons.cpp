// Draws the program's command icons (64x64 PNG) into the given folder.
// Run by hand when an icon changes; the PNGs are kept in resources/icons.
#include <QDir>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QPainterPath>
#include <functional>
#include <map>

using namespace Qt::StringLiterals;

namespace {

const QColor kBlue(0x2b, 0x57, 0x97);
const QColor kLightBlue(0x6f, 0x9f, 0xd8);
const QColor kGreen(0x3a, 0x9d, 0x4a);
const QColor kRed(0xd0, 0x44, 0x37);
const QColor kOrange(0xe8, 0xa3, 0x3d);
const QColor kYellow(0xf5, 0xd0, 0x4c);
const QColor kGray(0x6b, 0x76, 0x85);
const QColor kPaper(0xfb, 0xfc, 0xfe);

// Round caps and joins keep thick strokes from showing square ends at 64x64 pixels. Every helper
// takes its pens from here, with width 3 unless another width is given.
QPen outline(const QColor& c, qreal w = 3) { return QPen(c, w, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin); }

// Draws a sheet with its top-right corner folded. The outline cuts off a fold-sized triangle, and
// the two extra lines draw the crease. With the default rect the fold runs from x 38 to 48 and
// from y 6 to 16.
void paper(QPainter& p, QRectF r = QRectF(12, 6, 36, 48))
{
    QPainterPath path;
    const qreal fold = 10;
    path.moveTo(r.left(), r.top());
    path.lineTo(r.right() - fold, r.top());
    path.lineTo(r.right(), r.top() + fold);
    path.lineTo(r.right(), r.bottom());
    path.lineTo(r.left(), r.bottom());
    path.closeSubpath();
    p.setPen(outline(kGray, 2.5));
    p.setBrush(kPaper);
    p.drawPath(path);
    p.drawLine(QPointF(r.right() - fold, r.top()), QPointF(r.right() - fold, r.top() + fold));
    p.drawLine(QPointF(r.right() - fold, r.top() + fold), QPointF(r.right(), r.top() + fold));
}

void lines(QPainter& p, QRectF r, int n, const QColor& c = kLightBlue)
{
    p.setPen(outline(c, 2.5));
    for (int i = 0; i < n; ++i) {
        // Spreads n lines evenly from r.top() to r.bottom(). qMax keeps the divisor at least 1, so
        // a single line does not divide by zero. Odd lines end 6 units short to look like ragged
        // text. With r = (18, 20, 22, 18) and n = 3, the lines fall at y 20, 29 and 38.
        const qreal y = r.top() + i * r.height() / qMax(1, n - 1);
        p.drawLine(QPointF(r.left(), y), QPointF(r.right() - (i % 2) * 6, y));
    }
}

// Draws a circle of radius 14 with a white rim, by default in the lower-right corner, reaching x
// and y 60. The glyph draws around (0, 0), which the translation maps to the circle's centre.
void badge(QPainter& p, const QColor& c, const std::function<void(QPainter&)>& glyph, QPointF centre = QPointF(46, 46))
{
    p.setPen(outline(Qt::white, 2.5));
    p.setBrush(c);
    p.drawEllipse(centre, 14, 14);
    // save and restore keep the translation from shifting whatever the caller draws after the
    // badge.
    p.save();
    p.translate(centre);
    glyph(p);
    p.restore();
}

// Glyphs assume the origin is a badge's centre. The arms span 14 units so they fit inside its
// radius of 14.
void plusGlyph(QPainter& p)
{
    p.setPen(outline(Qt::white, 4));
    p.drawLine(QPointF(-7, 0), QPointF(7, 0));
    p.drawLine(QPointF(0, -7), QPointF(0, 7));
}

void crossGlyph(QPainter& p)
{
    p.setPen(outline(Qt::white, 4));
    p.drawLine(QPointF(-6, -6), QPointF(6, 6));
    p.drawLine(QPointF(-6, 6), QPointF(6, -6));
}

// Draws the pencil lying along the x axis with its point at the origin, then rotates it by -45
// degrees about tip so it rises to the upper right. The body runs len units. The first 8 units are
// the sharpened cone and the last 6 are the red end.
void pencil(QPainter& p, QPointF tip = QPointF(24, 52), qreal len = 38)
{
    p.save();
    p.translate(tip);
    p.rotate(-45);
    QPainterPath body;
    body.moveTo(0, 0);
    body.lineTo(8, -5);
    body.lineTo(len, -5);
    body.lineTo(len, 5);
    body.lineTo(8, 5);
    body.closeSubpath();
    p.setPen(outline(QColor(0x8a, 0x5a, 0x14), 2));
    p.setBrush(kOrange);
    p.drawPath(body);
    p.setBrush(QColor(0xf0, 0xd9, 0xb0));
    // The cone is painted over the body's first 8 units with a lighter fill, reusing the body's
    // pen.
    QPainterPath tipPath;
    tipPath.moveTo(0, 0);
    tipPath.lineTo(8, -5);
    tipPath.lineTo(8, 5);
    tipPath.closeSubpath();
    p.drawPath(tipPath);
    p.setBrush(kRed);
    p.drawRect(QRectF(len - 6, -5, 6, 10));
    p.restore();
}

void calendar(QPainter& p, QRectF r = QRectF(8, 12, 48, 44))
{
    p.setPen(outline(kGray, 2.5));
    p.setBrush(kPaper);
    p.drawRoundedRect(r, 4, 4);
    p.setBrush(kRed);
    // The red header shares the card's top edge and corner radius. The two strokes crossing the
    // top edge by 5 units are the binder rings, 12 units in from each side.
    p.drawRoundedRect(QRectF(r.left(), r.top(), r.width(), 12), 4, 4);
    p.setPen(outline(kGray, 3));
    p.drawLine(QPointF(r.left() + 12, r.top() - 5), QPointF(r.left() + 12, r.top() + 5));
    p.drawLine(QPointF(r.right() - 12, r.top() - 5), QPointF(r.right() - 12, r.top() + 5));
    p.setPen(Qt::NoPen);
    p.setBrush(kLightBlue);
    // Draws three rows of four day cells, 10 units apart across and 8 down. They start 17 units
    // below the top so they clear the 12-unit header.
    for (int row = 0; row < 3; ++row)
        for (int col = 0; col < 4; ++col)
            p.drawRect(QRectF(r.left() + 6 + col * 10, r.top() + 17 + row * 8, 6, 5));
}

// at is roughly the shoulder line and s is the scale. The head sits 0.9 s above it with radius
// 0.45 s. The body curves from the shoulders at -0.3 s down to a flat base 0.9 s below, 1.6 s
// wide.
void person(QPainter& p, QPointF at, qreal s, const QColor& c)
{
    p.setPen(outline(c.darker(130), 2));
    p.setBrush(c);
    p.drawEllipse(QPointF(at.x(), at.y() - s * 0.9), s * 0.45, s * 0.45);
    QPainterPath body;
    body.moveTo(at.x() - s * 0.8, at.y() + s * 0.9);
    body.quadTo(at.x() - s * 0.8, at.y() - s * 0.3, at.x(), at.y() - s * 0.3);
    body.quadTo(at.x() + s * 0.8, at.y() - s * 0.3, at.x() + s * 0.8, at.y() + s * 0.9);
    body.closeSubpath();
    p.drawPath(body);
}

void arrow(QPainter& p, QPointF from, QPointF to, const QColor& c, qreal w = 6)
{
    p.setPen(outline(c, w));
    p.drawLine(from, to);
    // The line runs back from the tip, so turning a copy 35 degrees each way gives the two barbs
    // from the point. Each barb is 2.2 times the stroke width, which is 13.2 units for the usual
    // width of 6.
    const QLineF l(to, from);
    QLineF a = l;
    a.setLength(w * 2.2);
    a.setAngle(l.angle() + 35);
    QLineF b = l;
    b.setLength(w * 2.2);
    b.setAngle(l.angle() - 35);
    p.drawLine(a);
    p.drawLine(b);
}

void printer(QPainter& p)
{
    p.setPen(outline(kGray, 2.5));
    p.setBrush(kPaper);
    p.drawRect(QRectF(18, 6, 28, 20));
    p.setBrush(QColor(0x9a, 0xa7, 0xb8));
    p.drawRoundedRect(QRectF(6, 24, 52, 22), 4, 4);
    p.setBrush(kPaper);
    p.drawRect(QRectF(16, 38, 32, 20));
    lines(p, QRectF(21, 45, 22, 8), 2, kGray);
    p.setPen(Qt::NoPen);
    p.setBrush(kGreen);
    p.drawEllipse(QPointF(50, 31), 2.5, 2.5);
}

void coin(QPainter& p, QPointF c, qreal r)
{
    p.setPen(outline(QColor(0xa6, 0x78, 0x10), 2.5));
    p.setBrush(kYellow);
    p.drawEllipse(c, r, r);
    QFont f(QStringLiteral("DejaVu Sans"));
    f.setBold(true);
    f.setPixelSize(int(r * 1.3));
    p.setFont(f);
    p.setPen(QColor(0x8a, 0x5a, 0x14));
    p.drawText(QRectF(c.x() - r, c.y() - r, 2 * r, 2 * r), Qt::AlignCenter, QStringLiteral("€"));
}

void database(QPainter& p, QRectF r, const QColor& c)
{
    p.setPen(outline(c.darker(140), 2.5));
    p.setBrush(c);
    // eh is the height of the elliptical top and bottom; with a rect height of 52 it is 11.44. The
    // body path's arcTo takes degrees, while drawArc below takes sixteenths of a degree, hence the
    // factor 16.
    const qreal eh = r.height() * 0.22;
    QPainterPath body;
    body.moveTo(r.left(), r.top() + eh / 2);
    body.lineTo(r.left(), r.bottom() - eh / 2);
    body.arcTo(QRectF(r.left(), r.bottom() - eh, r.width(), eh), 180, 180);
    body.lineTo(r.right(), r.top() + eh / 2);
    body.closeSubpath();
    p.drawPath(body);
    p.setBrush(c.lighter(130));
    p.drawEllipse(QRectF(r.left(), r.top(), r.width(), eh));
    p.setBrush(Qt::NoBrush);
    // The two lower half-arcs, at a third and at three-fifths of the height, draw the bands
    // between stacked disks.
    p.drawArc(QRectF(r.left(), r.top() + r.height() * 0.33, r.width(), eh), 180 * 16, 180 * 16);
    p.drawArc(QRectF(r.left(), r.top() + r.height() * 0.6, r.width(), eh), 180 * 16, 180 * 16);
}

void gear(QPainter& p, QPointF c, qreal r, const QColor& col)
{
    QPainterPath g;
    const int teeth = 8;
    // Walks 16 angles pi/8 apart, alternating between the full radius for tooth tops and 0.78 r
    // for gaps. Each step adds two points half a step either side of its angle. This makes tops
    // and gaps flat arcs joined by straight flanks.
    for (int i = 0; i < teeth * 2; ++i) {
        const qreal a = i * M_PI / teeth;
        const qreal rr = (i % 2 == 0) ? r : r * 0.78;
        const qreal a1 = a - M_PI / teeth / 2, a2 = a + M_PI / teeth / 2;
        const QPointF p1(c.x() + rr * std::cos(a1), c.y() + rr * std::sin(a1));
        const QPointF p2(c.x() + rr * std::cos(a2), c.y() + rr * std::sin(a2));
        if (i == 0)
            g.moveTo(p1);
        else
            g.lineTo(p1);
        g.lineTo(p2);
    }
    g.closeSubpath();
    QPainterPath hole;
    hole.addEllipse(c, r * 0.32, r * 0.32);
    p.setPen(outline(col.darker(140), 2));
    p.setBrush(col);
    // Subtracting the hole leaves the centre transparent rather than painted over.
    p.drawPath(g.subtracted(hole));
}

void lock(QPainter& p, QRectF r, const QColor& c)
{
    p.setPen(outline(kGray, 5));
    p.setBrush(Qt::NoBrush);
    // The shackle is the upper half of an ellipse 0.6 of the width across. The two short strokes
    // extend its legs down into the body, which starts at 0.42 of the height.
    p.drawArc(QRectF(r.left() + r.width() * 0.2, r.top(), r.width() * 0.6, r.height() * 0.7), 0, 180 * 16);
    p.drawLine(QPointF(r.left() + r.width() * 0.2, r.top() + r.height() * 0.35), QPointF(r.left() + r.width() * 0.2, r.top() + r.height() * 0.45));
    p.drawLine(QPointF(r.right() - r.width() * 0.2, r.top() + r.height() * 0.35), QPointF(r.right() - r.width() * 0.2, r.top() + r.height() * 0.45));
    p.setPen(outline(c.darker(140), 2.5));
    p.setBrush(c);
    p.drawRoundedRect(QRectF(r.left(), r.top() + r.height() * 0.42, r.width(), r.height() * 0.58), 4, 4);
    p.setBrush(c.darker(160));
    p.setPen(Qt::NoPen);
    p.drawEllipse(QPointF(r.center().x(), r.top() + r.height() * 0.68), 3.5, 3.5);
}

void globe(QPainter& p, QPointF c, qreal r)
{
    p.setPen(outline(kBlue.darker(120), 2.5));
    p.setBrush(QColor(0x9c, 0xc8, 0xf0));
    p.drawEllipse(c, r, r);
    p.setBrush(Qt::NoBrush);
    // The narrow ellipse and the two crossing lines are the meridian and central lines. The two
    // shallow arcs are parallels above and below the equator.
    p.drawEllipse(c, r * 0.45, r);
    p.drawLine(QPointF(c.x() - r, c.y()), QPointF(c.x() + r, c.y()));
    p.drawLine(QPointF(c.x(), c.y() - r), QPointF(c.x(), c.y() + r));
    p.drawArc(QRectF(c.x() - r * 0.9, c.y() - r * 0.85, r * 1.8, r * 0.8), 200 * 16, 140 * 16);
    p.drawArc(QRectF(c.x() - r * 0.9, c.y() + r * 0.05, r * 1.8, r * 0.8), 20 * 16, 140 * 16);
}

void chart(QPainter& p)
{
    p.setPen(outline(kGray, 2.5));
    p.drawLine(QPointF(8, 8), QPointF(8, 56));
    p.drawLine(QPointF(8, 56), QPointF(58, 56));
    p.setPen(outline(QColor(0, 0, 0, 60), 1.5));
    // Bars stand on the baseline at y 56 and grow upward by h, each 8 units wide.
    const struct { qreal x, h; QColor c; } bars[] = {{14, 22, kGreen}, {26, 36, kBlue}, {38, 16, kRed}, {50, 42, kOrange}};
    for (const auto& b : bars) {
        p.setBrush(b.c);
        p.drawRect(QRectF(b.x, 56 - b.h, 8, b.h));
    }
}

void grid(QPainter& p, QRectF r, const QColor& head)
{
    p.setPen(outline(kGray, 2));
    p.setBrush(kPaper);
    p.drawRect(r);
    p.setBrush(head);
    p.drawRect(QRectF(r.left(), r.top(), r.width(), 9));
    p.setPen(outline(QColor(0xa9, 0xc0, 0xde), 1.5));
    // Row lines start 17 units below the top, which is 8 below the 9-unit header, and repeat every
    // 8 units while above the bottom edge. One vertical line at 40% of the width splits the
    // columns.
    for (qreal y = r.top() + 17; y < r.bottom(); y += 8)
        p.drawLine(QPointF(r.left() + 1, y), QPointF(r.right() - 1, y));
    p.drawLine(QPointF(r.left() + r.width() * 0.4, r.top() + 9), QPointF(r.left() + r.width() * 0.4, r.bottom()));
}

using Painter = std::function<void(QPainter&)>;

// Maps each file name, without extension, to the function that paints it. main saves one PNG per
// entry, so a new icon needs only a new entry here.
std::map<QString, Painter> icons()
{
    std::map<QString, Painter> m;
    m[u"contalibro"_s] = [](QPainter& p) {
        p.setPen(outline(kBlue.darker(130), 2.5));
        p.setBrush(kBlue);
        p.drawRoundedRect(QRectF(8, 6, 44, 52), 5, 5);
        p.setBrush(kPaper);
        p.drawRect(QRectF(14, 6, 38, 46));
        lines(p, QRectF(19, 16, 26, 24), 4);
        coin(p, QPointF(44, 44), 13);
    };
    m[u"promemoria_nuovo"_s] = [](QPainter& p) {
        p.setPen(outline(QColor(0xb8, 0x95, 0x1c), 2.5));
        p.setBrush(QColor(0xff, 0xec, 0x8a));
        p.drawRect(QRectF(8, 8, 42, 42));
        lines(p, QRectF(15, 18, 28, 20), 3, QColor(0xb8, 0x95, 0x1c));
        badge(p, kGreen, plusGlyph);
    };
    m[u"promemoria_modifica"_s] = [](QPainter& p) {
        p.setPen(outline(QColor(0xb8, 0x95, 0x1c), 2.5));
        p.setBrush(QColor(0xff, 0xec, 0x8a));
        p.drawRect(QRectF(8, 8, 42, 42));
        lines(p, QRectF(15, 18, 20, 20), 3, QColor(0xb8, 0x95, 0x1c));
        // The pencil is drawn after the note so it lies across it.
        pencil(p, QPointF(30, 58), 34);
    };
    m[u"promemoria_elimina"_s] = [](QPainter& p) {
        p.setPen(outline(QColor(0xb8, 0x95, 0x1c), 2.5));
        p.setBrush(QColor(0xff, 0xec, 0x8a));
        p.drawRect(QRectF(8, 8, 42, 42));
        lines(p, QRectF(15, 18, 28, 20), 3, QColor(0xb8, 0x95, 0x1c));
        badge(p, kRed, crossGlyph);
    };
    m[u"nuovo"_s] = [](QPainter& p) { paper(p); lines(p, QRectF(18, 20, 22, 18), 3); badge(p, kGreen, plusGlyph); };
    m[u"modifica"_s] = [](QPainter& p) { paper(p); lines(p, QRectF(18, 18, 22, 22), 4); pencil(p, QPointF(26, 56), 36); };
    m[u"elimina"_s] = [](QPainter& p) { paper(p); lines(p, QRectF(18, 20, 22, 18), 3); badge(p, kRed, crossGlyph); };
    // Plain functions convert to Painter just as the lambdas do.
    m[u"stampa"_s] = printer;
    m[u"esporta"_s] = [](QPainter& p) {
        paper(p, QRectF(6, 6, 36, 48));
        lines(p, QRectF(12, 18, 22, 22), 4);
        arrow(p, QPointF(30, 40), QPointF(58, 40), kGreen, 6);
    };
    m[u"excel"_s] = [](QPainter& p) {
        grid(p, QRectF(6, 8, 48, 44), kGreen);
        p.setPen(Qt::NoPen);
        p.setBrush(kGreen.darker(110));
        p.drawRoundedRect(QRectF(30, 32, 30, 26), 3, 3);
        QFont f(QStringLiteral("DejaVu Sans"));
        f.setBold(true);
        f.setPixelSize(20);
        p.setFont(f);
        p.setPen(Qt::white);
        p.drawText(QRectF(30, 32, 30, 26), Qt::AlignCenter, QStringLiteral("X"));
    };
    m[u"testo"_s] = [](QPainter& p) {
        paper(p);
        QFont f(QStringLiteral("DejaVu Sans Mono"));
        f.setBold(true);
        f.setPixelSize(13);
        p.setFont(f);
        p.setPen(kBlue);
        p.drawText(QRectF(12, 30, 36, 20), Qt::AlignCenter, QStringLiteral("TXT"));
        lines(p, QRectF(18, 16, 20, 8), 2);
    };
    // Both icons use the same coin. Only the arrow's direction and colour tell entrata (down,
    // green) from uscita (up, red).
    m[u"entrata"_s] = [](QPainter& p) { coin(p, QPointF(26, 34), 18); arrow(p, QPointF(52, 8), QPointF(52, 46), kGreen, 6); };
    m[u"uscita"_s] = [](QPainter& p) { coin(p, QPointF(26, 34), 18); arrow(p, QPointF(52, 46), QPointF(52, 8), kRed, 6); };
    m[u"giroconto"_s] = [](QPainter& p) {
        arrow(p, QPointF(8, 20), QPointF(54, 20), kBlue, 6);
        arrow(p, QPointF(56, 44), QPointF(10, 44), kOrange, 6);
    };
    m[u"movimenti"_s] = [](QPainter& p) {
        grid(p, QRectF(6, 8, 52, 48), kBlue);
        coin(p, QPointF(46, 46), 12);
    };
    m[u"anagrafiche"_s] = [](QPainter& p) {
        person(p, QPointF(22, 36), 16, kLightBlue);
        person(p, QPointF(40, 40), 16, kBlue);
    };
    m[u"scadenzario"_s] = [](QPainter& p) { calendar(p); };
    m[u"reportistica"_s] = chart;
    m[u"registro_iva"_s] = [](QPainter& p) {
        paper(p);
        QFont f(QStringLiteral("DejaVu Sans"));
        f.setBold(true);
        f.setPixelSize(14);
        p.setFont(f);
        p.setPen(kRed);
        p.drawText(QRectF(12, 12, 36, 18), Qt::AlignCenter, QStringLiteral("IVA"));
        lines(p, QRectF(18, 34, 22, 12), 3);
        p.setPen(outline(kRed, 2.5));
        p.drawText(QRectF(30, 38, 24, 18), Qt::AlignCenter, QStringLiteral("%"));
    };
    m[u"info"_s] = [](QPainter& p) {
        p.setPen(outline(kBlue.darker(130), 2.5));
        p.setBrush(kBlue);
        p.drawEllipse(QPointF(32, 32), 26, 26);
        p.setPen(Qt::NoPen);
        p.setBrush(Qt::white);
        p.drawEllipse(QPointF(32, 18), 4.5, 4.5);
        p.drawRoundedRect(QRectF(27.5, 27, 9, 24), 3, 3);
    };
    m[u"suggerimento"_s] = [](QPainter& p) {
        p.setPen(outline(QColor(0xb8, 0x95, 0x1c), 2.5));
        p.setBrush(kYellow);
        QPainterPath bulb;
        bulb.addEllipse(QPointF(32, 24), 17, 17);
        p.drawPath(bulb);
        p.setBrush(kGray);
        p.drawRoundedRect(QRectF(24, 40, 16, 14), 3, 3);
        p.setPen(outline(QColor(0xb8, 0x95, 0x1c), 2));
        p.drawLine(QPointF(28, 30), QPointF(32, 22));
        p.drawLine(QPointF(32, 22), QPointF(36, 30));
    };
    m[u"indietro"_s] = [](QPainter& p) {
        p.setPen(outline(Qt::white, 3));
        p.setBrush(Qt::NoBrush);
        p.drawEllipse(QPointF(32, 32), 26, 26);
        arrow(p, QPointF(46, 32), QPointF(18, 32), Qt::white, 6);
    };
    m[u"archivi"_s] = [](QPainter& p) {
        database(p, QRectF(6, 10, 30, 42), kLightBlue);
        database(p, QRectF(28, 14, 30, 42), kBlue);
    };
    m[u"archivio"_s] = [](QPainter& p) { database(p, QRectF(12, 6, 40, 52), kBlue); };
    m[u"archivio_nuovo"_s] = [](QPainter& p) { database(p, QRectF(8, 6, 38, 50), kBlue); badge(p, kGreen, plusGlyph); };
    m[u"duplica"_s] = [](QPainter& p) {
        paper(p, QRectF(6, 4, 32, 42));
        paper(p, QRectF(24, 18, 32, 42));
        lines(p, QRectF(30, 32, 18, 16), 3);
    };
    m[u"backup"_s] = [](QPainter& p) {
        database(p, QRectF(6, 16, 34, 44), kBlue);
        arrow(p, QPointF(50, 8), QPointF(50, 46), kGreen, 6);
    };
    m[u"ripristino"_s] = [](QPainter& p) {
        database(p, QRectF(6, 16, 34, 44), kBlue);
        arrow(p, QPointF(50, 46), QPointF(50, 8), kOrange, 6);
    };
    m[u"password"_s] = [](QPainter& p) { lock(p, QRectF(12, 6, 40, 52), kOrange); };
    m[u"impostazioni"_s] = [](QPainter& p) { gear(p, QPointF(32, 32), 26, QColor(0xc9, 0xd6, 0xe8)); };
    m[u"chiudi"_s] = [](QPainter& p) {
        p.setPen(outline(Qt::white, 2.5));
        p.setBrush(kRed);
        p.drawRoundedRect(QRectF(8, 8, 48, 48), 8, 8);
        p.save();
        p.translate(32, 32);
        // Scaling by 1.6 enlarges the badge cross so its arms reach about 9.6 units from the
        // centre, filling the square.
        p.scale(1.6, 1.6);
        crossGlyph(p);
        p.restore();
    };
    m[u"azienda"_s] = [](QPainter& p) {
        p.setPen(outline(kGray.darker(120), 2.5));
        p.setBrush(QColor(0xc9, 0xd6, 0xe8));
        p.drawRect(QRectF(10, 10, 28, 48));
        p.setBrush(kLightBlue);
        p.drawRect(QRectF(38, 26, 18, 32));
        p.setPen(Qt::NoPen);
        p.setBrush(kBlue);
        for (int r = 0; r < 4; ++r)
            for (int c = 0; c < 2; ++c)
                p.drawRect(QRectF(15 + c * 11, 16 + r * 9, 7, 5));
        p.setBrush(kGray.darker(130));
        p.drawRect(QRectF(20, 50, 8, 8));
    };
    m[u"conti"_s] = [](QPainter& p) {
        p.setPen(outline(kBlue.darker(130), 2.5));
        p.setBrush(kBlue);
        QPainterPath roof;
        roof.moveTo(6, 22);
        roof.lineTo(32, 6);
        roof.lineTo(58, 22);
        roof.closeSubpath();
        p.drawPath(roof);
        p.setBrush(kLightBlue);
        for (int i = 0; i < 4; ++i)
            p.drawRect(QRectF(11 + i * 12, 26, 6, 22));
        p.setBrush(kBlue);
        p.drawRect(QRectF(6, 50, 52, 7));
    };
    m[u"categorie"_s] = [](QPainter& p) {
        p.setPen(outline(kGray, 2.5));
        p.drawLine(QPointF(16, 18), QPointF(16, 50));
        p.drawLine(QPointF(16, 34), QPointF(28, 34));
        p.drawLine(QPointF(16, 50), QPointF(28, 50));
        p.setBrush(kOrange);
        p.drawRoundedRect(QRectF(6, 6, 22, 14), 3, 3);
        p.setBrush(kLightBlue);
        p.drawRoundedRect(QRectF(28, 27, 28, 14), 3, 3);
        p.drawRoundedRect(QRectF(28, 43, 28, 14), 3, 3);
    };
    m[u"categorie_anagrafiche"_s] = [](QPainter& p) {
        p.setPen(outline(kGray, 2.5));
        p.setBrush(kOrange);
        p.drawRoundedRect(QRectF(4, 6, 30, 16), 3, 3);
        person(p, QPointF(26, 44), 13, kLightBlue);
        person(p, QPointF(44, 46), 13, kBlue);
    };
    m[u"nazioni"_s] = [](QPainter& p) { globe(p, QPointF(32, 32), 26); };
    // nazioni and web draw the same globe.
    m[u"web"_s] = [](QPainter& p) { globe(p, QPointF(32, 32), 26); };
    m[u"email"_s] = [](QPainter& p) {
        p.setPen(outline(kBlue.darker(120), 2.5));
        p.setBrush(kPaper);
        p.drawRoundedRect(QRectF(6, 14, 52, 36), 3, 3);
        p.setBrush(Qt::NoBrush);
        p.drawLine(QPointF(7, 16), QPointF(32, 36));
        p.drawLine(QPointF(57, 16), QPointF(32, 36));
    };
    m[u"aggiornamento"_s] = [](QPainter& p) {
        p.setPen(outline(kGreen, 6));
        p.setBrush(Qt::NoBrush);
        // drawArc angles are in sixteenths of a degree. The ring starts at 60 degrees and runs
        // 270, leaving a gap in the upper right where the arrowhead sits.
        p.drawArc(QRectF(10, 10, 44, 44), 60 * 16, 270 * 16);
        arrow(p, QPointF(44, 8), QPointF(50, 18), kGreen, 6);
        arrow(p, QPointF(32, 22), QPointF(32, 46), kBlue, 5);
    };
    m[u"graffetta"_s] = [](QPainter& p) {
        // a paperclip: two nested loops of one wire
        p.setPen(QPen(QColor(0x4e, 0x66, 0x83), 5, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
        p.setBrush(Qt::NoBrush);
        QPainterPath clip;
        clip.moveTo(38, 22);
        clip.lineTo(38, 46);
        // Negative spans in arcTo turn clockwise, so each bend turns the wire back on itself to
        // form the nested loops.
        clip.arcTo(QRectF(26, 40, 12, 12), 0, -180);
        clip.lineTo(26, 14);
        clip.arcTo(QRectF(26, 6, 20, 16), 180, -180);
        clip.lineTo(46, 50);
        clip.arcTo(QRectF(18, 42, 28, 18), 0, -180);
        clip.lineTo(18, 20);
        p.drawPath(clip);
    };
    // the spin boxes' arrows: the style sheet replaces the style's own, which it hides
    for (const auto& [name, up] : {std::pair{u"freccia_su"_s, true}, std::pair{u"freccia_giu"_s, false}})
        for (const auto& [suffix, colour] : {std::pair{QString(), kBlue.darker(130)},
                                             std::pair{u"_spenta"_s, QColor(0xb4, 0xc2, 0xd4)}})
            m[name + suffix] = [up, colour](QPainter& p) {
                p.setPen(Qt::NoPen);
                p.setBrush(colour);
                // up and colour are captured by value because the loop variables no longer exist
                // when main calls the lambda. Two directions times two colours give four entries,
                // such as freccia_su_spenta. The triangle spans x 6 to 58. An up arrow has its
                // point at y 14 and its base at 46; a down arrow is the reverse.
                const qreal tip = up ? 14 : 50, base = up ? 46 : 18;
                p.drawPolygon(QPolygonF{QPointF(6, base), QPointF(58, base), QPointF(32, tip)});
            };
    return m;
}

} // namespace

int main(int argc, char** argv)
{
    // A QGuiApplication is created because drawing text with QFont needs the GUI font system.
    QGuiApplication app(argc, argv);
    const QString out = argc > 1 ? QString::fromLocal8Bit(argv[1]) : QStringLiteral(".");
    // mkpath creates any missing parent folders and succeeds if the folder already exists. Without
    // an argument, the icons are written into the current folder.
    QDir().mkpath(out);
    for (const auto& [name, draw] : icons()) {
        QImage img(64, 64, QImage::Format_ARGB32_Premultiplied);
        // The image starts fully transparent so only the painted shapes are opaque in the PNG.
        img.fill(Qt::transparent);
        QPainter p(&img);
        p.setRenderHint(QPainter::Antialiasing);
        p.setRenderHint(QPainter::TextAntialiasing);
        draw(p);
        // The painter is ended before saving so it no longer holds the image.
        p.end();
        img.save(out + QLatin1Char('/') + name + QStringLiteral(".png"));
    }
    return 0;
}
