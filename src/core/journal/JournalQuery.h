#pragma once
#include <QDate>
#include <QDateTime>
#include <QString>
#include <optional>
#include <vector>
#include "core/store/Money.h"
#include "core/store/Periods.h"

namespace clb::store {
class Clock;
class Database;
}
namespace clb::journal {

enum class TipoFiltro { Tutti, Entrate, Uscite };

// The filter panel's state.
struct JournalFilter {
    store::JournalPeriod period = store::JournalPeriod::MeseCorrente;
    QDate dal, al;                          // custom period
    QString operazione;                     // searched inside the description, as typed
    std::optional<qint64> controparte;
    std::optional<qint64> categoria;
    bool includiSottocategorie = false;     // ticked and enabled
    std::optional<qint64> conto;
    TipoFiltro tipo = TipoFiltro::Tutti;
    QString riferimento;                    // searched inside the reference, as typed
    QDate dataDocumento;                    // invalid: none
};

// One row of the list, compact: a million of them stay small. Texts are
// numbers into the result's shared texts (0 is the empty text), so a name or
// a description repeated on many rows is held once.
struct JournalRow {
    qint64 id = 0;
    QDate dataOperazione;
    QDate dataDocumento;            // invalid: none
    QDate competenzaInizio;         // only while competence analysis is on
    QDate competenzaFine;
    store::Money importo;           // rounded to two decimals
    store::Money saldo;             // running balance after this row
    qint32 conto = 0;
    qint32 categoria = 0;           // "main -> sub" for a subcategory
    qint32 denominazione = 0;       // "name (code)"; empty without a counterparty
    qint32 operazione = 0;          // description, or the transfer caption
    qint32 riferimento = 0;
    qint8 tipoMovimento = 0;        // 0 receipt, 1 payment
    bool giroConto = false;

    store::Money entrate() const { return tipoMovimento == 0 ? importo : store::Money(); }
    store::Money uscite() const { return tipoMovimento == 0 ? store::Money() : importo; }
};

// What one recomputation gives the page.
struct JournalResult {
    std::vector<JournalRow> rows;
    std::vector<QString> texts{QString()};   // the rows' texts by number
    store::PeriodBounds bounds;
    store::Money opening;          // opening balances counted
    store::Money carried;          // carried-forward balance B
    store::Money closing;          // closing balance S
    QString periodLabel;            // "Periodo selezionato: ..."
    QString balanceLabelPlain;      // "Saldo al dd/mm/yyyy     € x "
    QString balanceHead;            // its two parts: "Saldo al dd/mm/yyyy" ("Saldo " for "Tutto")
    QString balanceAmount;          // and the carried-forward balance, "€ x"
    bool analisiPeriodo = false;

    const QString& text(qint32 n) const { return texts[size_t(n)]; }
    const QString& conto(const JournalRow& r) const { return text(r.conto); }
    const QString& categoria(const JournalRow& r) const { return text(r.categoria); }
    const QString& denominazione(const JournalRow& r) const { return text(r.denominazione); }
    const QString& operazione(const JournalRow& r) const { return text(r.operazione); }
    const QString& riferimento(const JournalRow& r) const { return text(r.riferimento); }
    // Reference and document date for the printout, made when asked.
    QString riferimentoDataDoc(const JournalRow& r) const;
};

// The list for a filter: rows in date order with their running balance, the
// carried-forward balance (the filter applies to it too, the period does not),
// the labels and the closing balance. A fixed number of statements whatever
// the number of rows.
// Whether the rows carry their competence dates comes from the archive's own
// settings row.
struct JournalOptions {
    QString currencySymbol = store::defaultCurrencySymbol();   // of the balance label
};
JournalResult CalcolaMov(store::Database& db, const store::Clock& clock, const JournalFilter& filter,
                         const JournalOptions& options = {});

// The category filter list: main categories alphabetically, each followed by
// its subcategories as "main -> sub".
struct CategoryFilterRow {
    qint64 id = 0;
    QString descrizione;
    qint64 idPrincipale = 0;
};
std::vector<CategoryFilterRow> GeneraCategoria(store::Database& db);

// Deletes a movement; for a transfer leg, both legs of the pair in one
// transaction. Returns the number of rows removed (0 for a transfer whose
// link is missing).
int deleteMovement(store::Database& db, qint64 id, bool giroConto);

// "Entrata" / "Uscita".
QString tipoMovimentoText(int tipo);

} // namespace clb::journal
