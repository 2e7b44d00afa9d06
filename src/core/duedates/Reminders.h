#pragma once
#include <QDateTime>
#include <QList>
#include <QString>
#include <optional>

namespace clb::store {
class Clock;
class Database;
}
namespace clb::duedates {

// A row of promemoria.
struct Reminder {
    qint64 id = 0;            // 0: not stored yet
    QDateTime data;           // to the minute; invalid means no date
    QString descrizione;
    bool completato = false;
};

// The reminders of the open archive: list, add, change, tick, delete.
class Reminders {
public:
    static constexpr int kMaxDescrizione = 255;

    explicit Reminders(store::Database& db) : db_(db) {}

    // By date, those without one last; with hideCompleted only the open ones.
    QList<Reminder> list(bool hideCompleted);
    std::optional<Reminder> get(qint64 id);
    int count();

    // Stores a new reminder and returns its ID (the reminder's own id is ignored).
    qint64 add(const Reminder& r);
    // Stores every field of an existing reminder; false when it is gone.
    bool change(const Reminder& r);
    bool setCompletato(qint64 id, bool done);
    bool remove(qint64 id);

    // The proposal for a new reminder: one hour from now, to the minute.
    static Reminder proposal(const store::Clock& clock);

private:
    store::Database& db_;
};

} // namespace clb::duedates