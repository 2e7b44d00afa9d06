/*
 * Measures text in millimetres so pagination wraps and sizes bands the way the painter draws them.
 * FontMeasurer reads Qt font metrics against an off-screen image set to the PDF writer's 1200 dpi,
 * caching one entry per font spec and one width per string. FixedMeasurer derives widths from
 * character counts alone. TextMeasurer::wrap works on top of whichever width() the subclass
 * provides. defaultMeasurer picks the font-based measurer only while a QGuiApplication exists.
 */
#include "core/reports/TextMeasure.h"

#include <QFont>
#include <QFontMetricsF>
#include <QGuiApplication>
#include <QImage>
#include <QRegularExpression>

namespace clb::reports {

namespace {

constexpr double kPtToMm = 25.4 / 72.0;
constexpr int kDpi = 1200;   // the resolution of the PDF writer

// A static 8×8 image whose dots per metre give 1200 dpi, so QFontMetricsF built on it measure at
// the PDF resolution.
const QImage& printDevice()
{
    static QImage img = [] {
        QImage i(8, 8, QImage::Format_RGB32);
        // 1200 / 0.0254 = 47244.09, rounded by the +0.5 to 47244 dots per metre.
        const int dpm = int(kDpi / 0.0254 + 0.5);
        i.setDotsPerMeterX(dpm);
        i.setDotsPerMeterY(dpm);
        return i;
    }();
    return img;
}

} // namespace

QStringList TextMeasurer::wrap(const QString& text, const FontSpec& font, double widthMm) const
{
    // Strips trailing whitespace only, so leading indentation survives.
    auto rtrim = [](QString s) {
        int n = int(s.size());
        while (n > 0 && s.at(n - 1).isSpace())
            --n;
        s.truncate(n);
        return s;
    };
    QString t = text;
    // "\r\n" must be replaced before a lone "\r", or each "\r\n" would become two newlines and
    // leave an empty line.
    t.replace(QLatin1String("\r\n"), QLatin1String("\n"));
    t.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    QStringList out;
    // A small tolerance keeps a text exactly as wide as the line from wrapping through rounding.
    const double limit = widthMm + 1e-6;
    // Each match is a word with its trailing spaces, or a leading whitespace run on its own: "  ab
    // cd" gives "  ", "ab ", "cd".
    static const QRegularExpression wordRe(QStringLiteral("\\S+\\s*|\\s+"));
    for (const QString& para : t.split(QLatin1Char('\n'))) {
        if (width(para, font) <= limit) {
            out.append(rtrim(para));
            continue;
        }
        // Word by word: a line's width is the sum of its words' widths.
        QString line;
        double lineWidth = 0;
        auto it = wordRe.globalMatch(para);
        while (it.hasNext()) {
            const QString word = it.next().captured(0);
            const QString bare = rtrim(word);
            // The fit test ignores the word's trailing spaces, but lineWidth adds them, so a
            // trailing space may overhang the limit.
            if (lineWidth + width(bare, font) <= limit) {
                line += word;
                lineWidth += width(word, font);
                continue;
            }
            if (!rtrim(line).isEmpty())
                out.append(rtrim(line));
            // The word alone: break it between characters while it is too wide.
            QString w = word;
            // Each chunk is the longest prefix that fits, at least one character, so a single
            // glyph wider than the line still goes out alone.
            while (rtrim(w).size() > 1 && width(rtrim(w), font) > limit) {
                int n = 1;
                while (n < w.size() && width(w.left(n + 1), font) <= limit)
                    ++n;
                out.append(w.left(n));
                w = w.mid(n);
            }
            line = w;
            lineWidth = width(w, font);
        }
        // The last line is appended even when empty, so an empty paragraph keeps its line.
        out.append(rtrim(line));
    }
    return out;
}

QFont toQFont(const FontSpec& f)
{
    QFont q(f.family);
    q.setPointSizeF(f.size > 0 ? f.size : 10);
    q.setBold(f.bold);
    q.setItalic(f.italic);
    q.setUnderline(f.underline);
    q.setHintingPreference(QFont::PreferNoHinting);
    return q;
}

FontMeasurer::Entry& FontMeasurer::entry(const FontSpec& f) const
{
    // A report uses a handful of fonts: a short list beats hashing a key.
    for (Entry& e : cache_)
        if (e.spec == f) return e;
    QFontMetricsF fm(toQFont(f), &printDevice());
    const double height = fm.height() * 25.4 / kDpi;
    // A deque keeps earlier entries in place on push_back, so references returned by entry() stay
    // valid.
    cache_.push_back(Entry{f, fm, height, {}});
    return cache_.back();
}

double FontMeasurer::width(const QString& text, const FontSpec& font) const
{
    Entry& e = entry(font);
    auto it = e.widths.constFind(text);
    if (it != e.widths.constEnd()) return it.value();
    const double w = e.metrics.horizontalAdvance(text) * 25.4 / kDpi;
    if (e.widths.size() > 50000) e.widths.clear();   // lists repeat their words; keep the cache bounded
    e.widths.insert(text, w);
    return w;
}

double FontMeasurer::lineHeight(const FontSpec& font) const
{
    return entry(font).lineHeight;
}

double FixedMeasurer::width(const QString& text, const FontSpec& font) const
{
    // For example, 10 characters at advance 0.5 in 10 pt: 10 × 0.5 × 10 × 0.3528 ≈ 17.6 mm.
    return text.size() * advance_ * font.size * kPtToMm;
}

double FixedMeasurer::lineHeight(const FontSpec& font) const
{
    return 1.2 * font.size * kPtToMm;
}

const TextMeasurer& defaultMeasurer()
{
    static const FontMeasurer fonts;
    static const FixedMeasurer fixed;
    if (qobject_cast<QGuiApplication*>(QCoreApplication::instance()))
        return fonts;
    return fixed;
}

} // namespace clb::reports
