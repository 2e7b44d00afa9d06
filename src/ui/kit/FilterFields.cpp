/*
 * Builds the controls of filter bars: date fields, and drop-downs that can be emptied to mean "no
 * filter". makeLookup returns a ClearableCombo with a clear button inside its text area, and
 * installs a ClearOnDelete filter so Delete empties it too. chosen reads the selected row's id, or
 * nullopt for none. One ClearOnDelete object can serve several drop-downs, since it acts on
 * whichever QComboBox sent the key.
 */
#include "ui/kit/FilterFields.h"
#include "ui/kit/EditorFields.h"
#include <QComboBox>
#include <QKeyEvent>
#include <QStyleOptionComboBox>
#include <QStylePainter>
#include <QToolButton>

namespace clb::ui::kit {

namespace {

class ClearOnDelete : public QObject {
public:
    using QObject::QObject;
    bool eventFilter(QObject* o, QEvent* e) override
    {
        // Only Delete, and only on a combo box; any other object or key goes on as usual.
        if (e->type() == QEvent::KeyPress && static_cast<QKeyEvent*>(e)->key() == Qt::Key_Delete) {
            if (auto* c = qobject_cast<QComboBox*>(o)) {
                c->setCurrentIndex(-1);
                return true;
            }
        }
        return QObject::eventFilter(o, e);
    }
};

// A drop-down the mouse can empty: the clear button sits at the right end of
// the text, left of the arrow, and the text stops before it.
class ClearableCombo : public QComboBox {
public:
    ClearableCombo(const QString& name, QWidget* parent) : QComboBox(parent)
    {
        setObjectName(name);
        setPlaceholderText(QStringLiteral("(tutti)"));
        clear_ = new QToolButton(this);
        clear_->setObjectName(name + QStringLiteral("Clear"));
        clear_->setIcon(style()->standardIcon(QStyle::SP_LineEditClearButton));
        clear_->setAutoRaise(true);
        clear_->setFocusPolicy(Qt::NoFocus);
        clear_->setCursor(Qt::ArrowCursor);
        clear_->setToolTip(QStringLiteral("Mostra tutti (Canc)"));
        clear_->hide();
        connect(clear_, &QToolButton::clicked, this, [this] { setCurrentIndex(-1); });
        // Each index change re-runs place, so the button appears only while something is chosen.
        connect(this, &QComboBox::currentIndexChanged, this, [this] { place(); });
    }

protected:
    void resizeEvent(QResizeEvent* e) override
    {
        QComboBox::resizeEvent(e);
        place();
    }
    void changeEvent(QEvent* e) override
    {
        QComboBox::changeEvent(e);
        if (e->type() == QEvent::EnabledChange)
            place();
    }
    void paintEvent(QPaintEvent*) override
    {
        // As the drop-down paints itself, with the label clipped short of the button.
        QStylePainter p(this);
        p.setPen(palette().color(QPalette::Text));
        QStyleOptionComboBox opt;
        initStyleOption(&opt);
        p.drawComplexControl(QStyle::CC_ComboBox, opt);
        // With nothing chosen, the placeholder is drawn in the placeholder colour in place of an
        // empty label.
        if (currentIndex() < 0 && !placeholderText().isEmpty()) {
            opt.palette.setBrush(QPalette::ButtonText, opt.palette.placeholderText());
            opt.currentText = placeholderText();
        }
        if (clear_->isVisible())
            opt.rect.setRight(opt.rect.right() - clear_->width());
        p.drawControl(QStyle::CE_ComboBoxLabel, opt);
    }

private:
    void place()
    {
        QStyleOptionComboBox opt;
        initStyleOption(&opt);
        const QRect field = style()->subControlRect(QStyle::CC_ComboBox, &opt, QStyle::SC_ComboBoxEditField, this);
        // The button is square, at least 16 pixels, right-aligned in the edit area and centred
        // vertically. A 20-pixel field gives side 20 and offset 0; a 12-pixel field gives side 16
        // and offset -2.
        const int side = qMax(16, field.height());
        clear_->setGeometry(field.right() - side + 1, field.top() + (field.height() - side) / 2, side, side);
        // Hidden while the box is disabled or empty, so it never offers to clear nothing.
        clear_->setVisible(isEnabled() && currentIndex() >= 0);
    }

    QToolButton* clear_;
};

} // namespace

DateField* makeDateEdit(const QString& name, QWidget* parent)
{
    auto* e = new DateField(parent);
    e->setObjectName(name);
    return e;
}

QDate dateOf(const DateField* e)
{
    return e->date();
}

QObject* newClearOnDelete(QObject* parent)
{
    return new ClearOnDelete(parent);
}

QComboBox* makeLookup(const QString& name, QWidget* parent, QObject* clearer)
{
    auto* c = new ClearableCombo(name, parent);
    c->setMaxVisibleItems(20);
    c->installEventFilter(clearer);
    return c;
}

std::optional<qint64> chosen(const QComboBox* c)
{
    // A row with empty text also counts as no choice, as does no row.
    if (c->currentIndex() < 0 || c->currentText().isEmpty())
        return std::nullopt;
    return c->currentData().toLongLong();
}

} // namespace clb::ui::kit
