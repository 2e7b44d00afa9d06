#include "ui/kit/FilterFields.h"
#include "ui/kit/EditorFields.h"
#include <QComboBox>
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
        }
        return QObject::eventFilter(o, e);
    }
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
