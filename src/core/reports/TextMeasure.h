#pragma once
#include <QFont>
#include <QFontMetricsF>
#include <QHash>
#include <deque>
#include <utility>
#include <QString>
#include <QStringList>
#include "core/reports/Layout.h"

namespace clb::reports {

// The QFont the measurer and the painter both use for a font spec.
QFont toQFont(const FontSpec& font);

// Text widths and line heights in millimetres, so pagination can wrap texts and
// grow bands exactly as the painter will draw them.
class TextMeasurer {
public:
    virtual ~TextMeasurer() = default;
    virtual double width(const QString& text, const FontSpec& font) const = 0;
    virtual double lineHeight(const FontSpec& font) const = 0;

    // Greedy word wrap into lines no wider than `widthMm`; "\n", "\r\n" and "\r"
    // start new lines; a word wider than the line is broken between characters.
    QStringList wrap(const QString& text, const FontSpec& font, double widthMm) const;
};

// Real font metrics at a print resolution (needs a QGuiApplication).
class FontMeasurer final : public TextMeasurer {
public:
    double width(const QString& text, const FontSpec& font) const override;
    double lineHeight(const FontSpec& font) const override;
private:
    struct Entry {
        FontSpec spec;
        QFontMetricsF metrics;
        double lineHeight;
        QHash<QString, double> widths;
    };
    Entry& entry(const FontSpec& font) const;
    mutable std::deque<Entry> cache_;
};

// Font-independent metrics: every character is `advance` × size wide and a line
// is 1.2 × size high. Used without a window system and by tests that need
// predictable wrapping.
class FixedMeasurer final : public TextMeasurer {
public:
    explicit FixedMeasurer(double advance = 0.5) : advance_(advance) {}
    double width(const QString& text, const FontSpec& font) const override;
    double lineHeight(const FontSpec& font) const override;
private:
    double advance_;
};

// FontMeasurer when a QGuiApplication exists, else a FixedMeasurer.
const TextMeasurer& defaultMeasurer();

} // namespace clb::reports
