#pragma once
#include <QDate>
#include <QDateTime>
#include <QString>
#include <optional>
#include <vector>
#include "core/journal/JournalQuery.h"
#include "core/store/Money.h"
#include "core/store/Periods.h"

namespace clb::store {
class Clock;
class Database;
}
namespace clb::duedates {

enum class Stato { Tutti, DaPagare, Pagati };

// The eight period choices of the page and their bounds on the clock.
using Periodo = store::DueDatePeriod;
constexpr int kPeriodoCount = store::kDueDatePeriodCount;
using store::PeriodBounds;

using journal::TipoFiltro;

// The filter panel's state; the defaults are those of a new page.
struct DueFilter {
    Stato stato = Stato::DaPagare;
    TipoFiltro tipo = TipoFiltro::Tutti;
    Periodo periodo = Periodo::Tutto;
    QDate dal, al;                          // custom period
    QString operazione;                     // searched inside the description, as typed
    std::optional<qint64> controparte;
    std::optional<qint64> categoria;
    bool includiSottocategorie = false;     // ticked and enabled
    std::optional<qint64> conto;
    QString riferimento;                    // searched inside the reference, as typed
    QDate dataDocumento;                    // invalid: none
};

// One row of the list.
struct DueRow {
    qint64 id = 0;
    int tipo = 0;                   // 0 receipt, 1 payment
    QDate dataScadenza;             // the day; the list shows no time of day
    QString denominazione;          // counterparty's name; empty without one
    QString codice;
    QString conto;
    QString operazione;
    QString catMovimento;           // the category's own description
    bool pagato = false;
    store::Money uscite;            // payment amount to two decimals, else 0
    store::Money entrate;           // receipt amount to two decimals, else 0
    qint64 idCategoria = 0;
    QString riferimento;
    QDate dataDocumento;
    QTime oraDocumento;             // the document date's time of day, as stored
    QString clcCategoria;           // "main -> sub" for a subcategory

    // "Entrata" / "Uscita".
    QString tipoStr() const;
    // The trimmed reference, a CR, "Data Doc.: " and the document date
    // (day/month/year, with the time of day when it is not midnight); only
    // the reference without a document date, only the date without a
    // reference. Worked out when asked: only the printout shows it.
    QString clcRiferimento() const;
};

struct DueResult {
    std::vector<DueRow> rows;       // in due-date order (date and time), then ID
    PeriodBounds bounds;            // those of this recomputation
    QString periodLabel;            // "Periodo selezionato: ..."
    store::Money totEntrate;
    store::Money totUscite;
};

// The list for a filter in one statement whatever the number of rows: due
// dates whose account or category is gone are left out, those without a
// counterparty are kept. Every value is bound; the user's '%' and '_' in the
// description and reference filters stay wildcards.
DueResult CalcolaScad(store::Database& db, const store::Clock& clock, const DueFilter& filter);

// The category filter list: main categories of every kind alphabetically,
// each followed by its subcategories as "main -> sub".
using journal::CategoryFilterRow;
using journal::GeneraCategoria;

// "Entrata" / "Uscita".
QString tipoScadenzaText(int tipo);

// "Scadenze", or "Scadenze dal <start> al <end>".
QString periodoScadHeading(const PeriodBounds& b);

} // namespace clb::duedates
