#include <QApplication>
#include <QFile>
#include <QImage>
#include <QSpinBox>
#include <QStyle>
#include <QStyleOptionSpinBox>
#include <gtest/gtest.h>

namespace {

// Pixels of the arrows' dark blue inside r.
int arrowPixels(const QImage& img, const QRect& r)
{
    int n = 0;
    for (int y = r.top(); y <= r.bottom(); ++y)
        for (int x = r.left(); x <= r.right(); ++x) {
            const QColor c = img.pixelColor(x, y);
            if (c.blue() > c.red() + 40 && c.blue() < 160)
                ++n;
        }
    return n;
}

} // namespace

// Once the style sheet styles a spin box's frame, the style draws no buttons
// of its own: the sheet has to give both buttons their arrows.
TEST(StyleSheet, SpinBoxesDrawBothArrows)
{
    QFile style(QStringLiteral(":/style/contalibro.qss"));
    ASSERT_TRUE(style.open(QIODevice::ReadOnly));
    const QString styleBefore = QApplication::style()->name();
    QApplication::setStyle(QStringLiteral("Fusion"));
    qApp->setStyleSheet(QString::fromUtf8(style.readAll()));
    for (const bool enabled : {true, false}) {
        QSpinBox box;
        box.setRange(2000, 2100);
        box.setValue(2026);
        box.setEnabled(enabled);
        box.resize(160, box.sizeHint().height());
        box.show();
        const QImage img = box.grab().toImage();
        QStyleOptionSpinBox opt;
        opt.initFrom(&box);
        opt.subControls = QStyle::SC_All;
        opt.stepEnabled = QAbstractSpinBox::StepUpEnabled | QAbstractSpinBox::StepDownEnabled;
        for (const auto sub : {QStyle::SC_SpinBoxUp, QStyle::SC_SpinBoxDown}) {
            const QRect r = box.style()->subControlRect(QStyle::CC_SpinBox, &opt, sub, &box);
            ASSERT_FALSE(r.isEmpty());
            const int dark = arrowPixels(img, r);
            // the arrows are drawn dark when enabled and pale when not
            if (enabled)
                EXPECT_GE(dark, 6) << int(sub);
            else
                EXPECT_EQ(dark, 0) << int(sub);
        }
    }
    qApp->setStyleSheet(QString());
    QApplication::setStyle(styleBefore);
}
