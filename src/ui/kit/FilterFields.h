#pragma once
#include <QDate>
#include <QString>
#include <optional>

class QComboBox;
class QDateEdit;
class QObject;
class QWidget;

// The fields of the list pages' filter panels (journal, due dates): date fields
// that may be empty, drop-downs that may have no choice, and Delete to empty both.
namespace clb::ui::kit {

inline const QDate kNoDate(1900, 1, 1);   // the empty value of the date fields

// A date field whose lowest date shows nothing.
QDateEdit* makeDateEdit(const QString& name, QWidget* parent);
// The field's date; invalid when it is empty.
QDate dateOf(const QDateEdit* e);

// Installed on drop-downs and date fields: Delete empties them.
QObject* newClearOnDelete(QObject* parent);

QComboBox* makeLookup(const QString& name, QWidget* parent, QObject* clearer);
// The chosen drop-down's value; none when nothing is chosen.
std::optional<qint64> chosen(const QComboBox* c);

} // namespace clb::ui::kit
