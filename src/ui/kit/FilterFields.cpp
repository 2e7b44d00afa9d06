#include "ui/kit/FilterFields.h"
#include <QComboBox>
#include <QDateEdit>
#include <QKeyEvent>

namespace clb::ui::kit {

namespace {

class ClearOnDelete : public QObject {
public:
    using QObject::QObject;
    bool eventFilter(QObject* o, QEvent* e) override
    {
        if (e->type() == QEvent::KeyPress && static_cast<QKeyEvent*>(e)->key() == Qt::Key_Delete) {
            if (auto* c = qobject_cast<QComboBox*>(o)) {
                c->setCurrentIndex(-1);
                return true;
            }
            if (auto* d = qobject_cast<QDateEdit*>(o)) {
                d->setDate(kNoDate);
                return true;
            }
        }
        return QObject::eventFilter(o, e);
    }
};

} // namespace

QDateEdit* makeDateEdit(const QString& name, QWidget* parent)
{
    auto* e = new QDateEdit(parent);
    e->setObjectName(name);
    e->setDisplayFormat(QStringLiteral("dd/MM/yyyy"));
    e->setCalendarPopup(true);
    e->setMinimumDate(kNoDate);
    e->setSpecialValueText(QStringLiteral(" "));
    e->setDate(kNoDate);
    return e;
}

QDate dateOf(const QDateEdit* e)
{
    return e->date() == kNoDate ? QDate() : e->date();
}

QObject* newClearOnDelete(QObject* parent)
{
    return new ClearOnDelete(parent);
}

QComboBox* makeLookup(const QString& name, QWidget* parent, QObject* clearer)
{
    auto* c = new QComboBox(parent);
    c->setObjectName(name);
    c->setMaxVisibleItems(20);
    c->installEventFilter(clearer);
    return c;
}

std::optional<qint64> chosen(const QComboBox* c)
{
    if (c->currentIndex() < 0 || c->currentText().isEmpty())
        return std::nullopt;
    return c->currentData().toLongLong();
}

} // namespace clb::ui::kit
