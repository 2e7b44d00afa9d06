#pragma once
#include <QDate>
#include <QString>
#include <optional>

class QComboBox;
class QObject;
class QWidget;

// The fields of the list pages' filter panels (journal, due dates): date fields
// that may be empty, drop-downs that may have no choice, emptied by Delete or
// by the clear button they show while something is chosen.
namespace clb::ui::kit {

class DateField;

// The program's date field, empty at first.
DateField* makeDateEdit(const QString& name, QWidget* parent);
// The field's date; invalid when it is empty.
QDate dateOf(const DateField* e);

// Installed on drop-downs: Delete empties them.
QObject* newClearOnDelete(QObject* parent);

// A filter drop-down: "(tutti)" while nothing is chosen, a clear button inside
// it (named "<name>Clear", no Tab stop) while something is.
QComboBox* makeLookup(const QString& name, QWidget* parent, QObject* clearer);
// The chosen drop-down's value; none when nothing is chosen.
std::optional<qint64> chosen(const QComboBox* c);

} // namespace clb::ui::kit
