#pragma once
#include <QDate>
#include <QDateTime>
#include <QList>
#include <QString>
#include <array>
#include <optional>
#include <vector>
#include "core/journal/Movement.h"
#include "core/store/Money.h"

namespace clb::store {
class Database;
struct LookupRow;
}
namespace clb::duedates {

// A row of scadenzario: a receipt (0) or payment (1) expected on a day.
struct DueDate {
    qint64 id = 0;                 // 0 while not stored
    int tipo = 0;                  // 0 receipt ("Entrata"), 1 payment ("Uscita")
    QDateTime dataScadenza;
    qint64 idConto = 0;
    qint64 idCategoria = 0;
    qint64 idControparte = 0;      // 0 = none, stored as NULL
    QString operazione;
    store::Money importo;
    QString riferimento;
    QDateTime dataDocumento;       // invalid = none
    bool pagato = false;
    qint64 versione = 0;           // the row's version when it was read or last stored

    // The defaults of a new due date: now (with its time of day), amount 0, not paid.
    static DueDate nuovo(int tipo, const QDateTime& now);
};

// One entry of a recurring series: it becomes a due date of its own with the
// account, category, counterparty, kind, reference and document date of the
// due date it was made with, not paid.
struct SeriesRow {
    QDate dataScad;
    QString descrizione;
    store::Money importo;
    bool operator==(const SeriesRow&) const = default;
};

// The due dates of the open archive.
class DueDates {
public:
    explicit DueDates(store::Database& db) : db_(db) {}

    std::optional<DueDate> load(qint64 id);
    // Inserts the row and returns its new ID (d.id is ignored).
    qint64 insert(const DueDate& d);
    // Writes every column of a stored row if it is still as it was read (its
    // version), and raises d.versione; throws store::RowConflict, writing
    // nothing, when another program changed or deleted it meanwhile.
    void update(DueDate& d);
    // Moves the due date into the bin (store::Bin), deleted at `when`; false when it is gone.
    bool remove(qint64 id, const QDateTime& when = QDateTime::currentDateTime());
    // The settled flag alone (a change of the row: its version goes up), set
    // or cleared on the day `on`; false when the row is gone. Every write here
    // throws store::ClosedPeriodError for a day of a closed period (the stored
    // day, the new one, a series' day, the settlement's day), writing nothing.
    bool setPagato(qint64 id, bool pagato, const QDate& on = QDate::currentDate());
    // The imported invoice a due date was made from (fatture_elettroniche.ID): set once
    // by the import; 0 when it came from no invoice.
    void setFattura(qint64 id, qint64 idFattura);
    qint64 fatturaOf(qint64 id);

    // The due date (inserted when new, updated when stored) together with
    // every row of its series, in one transaction: on any failure nothing of
    // it is stored. Sets d.id for a new due date.
    void save(DueDate& d, const std::vector<SeriesRow>& series);

private:
    QDateTime storedDay(qint64 id);
    store::Database& db_;
};

// The frequencies of a series, in the order of their list.
struct Frequenza {
    int id;
    int giorni;             // descriptive only
    const char* descrizione;
    int days;               // a step of whole days ...
    int months;             // ... or of whole months
};
const std::array<Frequenza, 11>& frequenze();
constexpr int kFrequenzaMensile = 3;   // the position chosen at every opening

// The date after d by the step of the frequency at that list position: days
// keep the time of day; months keep the day number, clamped to the end of a
// shorter month. Invalid for a position outside the list.
QDateTime ProssimaData(const QDateTime& d, int posizione);
// The same on calendar dates, never through a local time of day (a day that
// skips an hour has no 02:30). With `fineMese`, a step of months lands on the
// last day of its month.
QDate ProssimaData(QDate d, int posizione, bool fineMese = false);

// True when "fine mese" can be offered: the first date is the last day of its
// month and the frequency steps by months.
bool fineMesePossibile(QDate start, int posizione);

// The dates of a series of n entries after `start`, each stepped from the
// previous one (not from the start), so a clamp to a shorter month carries on;
// with `fineMese` (honoured only where fineMesePossibile) every date is the
// last day of its month. Empty for n < 1, an invalid start or a position
// outside the list.
std::vector<QDate> seriesDates(QDate start, int posizione, int n, bool fineMese = false);

// n entries on the dates of seriesDates, every one with the full description and
// amount.
std::vector<SeriesRow> GeneraScadenze(const QDateTime& start, const QString& descrizione, store::Money importo, int n,
                                      int posizione, bool fineMese = false);

// The category choices of a due date of that kind: the same tree the movement
// editor offers.
using journal::CategoryRow;
using journal::CaricaCategorie;

enum class DueField { None, Conto, Categoria };
struct Verdict {
    bool ok = true;
    QString message;
    DueField focus = DueField::None;
    explicit operator bool() const { return ok; }
};

// The editor's checks: an account, then a category. A key that matches no row
// of its list (deleted meanwhile) counts as no selection.
Verdict Verifica(const DueDate& d, const QList<store::LookupRow>& conti, const QList<CategoryRow>& categorie);

} // namespace clb::duedates
