#pragma once
#include <QDate>
#include <QDateTime>
#include <QString>
#include <cstddef>
#include <iterator>
#include <limits>
#include <optional>
#include <vector>
#include "core/store/BigAllocator.h"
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

// A date in four bytes (its Julian day), for rows held by the million; it
// reads and writes as a QDate. Invalid: none.
class Day {
public:
    Day() = default;
    Day(const QDate& d)
        : jd_(d.isValid() && d.toJulianDay() > kNone && d.toJulianDay() <= std::numeric_limits<qint32>::max()
                  ? qint32(d.toJulianDay()) : kNone) {}
    operator QDate() const { return jd_ == kNone ? QDate() : QDate::fromJulianDay(jd_); }
    bool isValid() const { return jd_ != kNone; }

private:
    static constexpr qint32 kNone = std::numeric_limits<qint32>::min();
    qint32 jd_ = kNone;
};

// One row of the list, compact: a million of them stay small (one cache line
// each). Names are numbers into the result's shared texts (0 is the empty
// text), so a name repeated on many rows is held once; descriptions and
// references are kept as read, in the result's own bytes, and made into texts
// when asked for.
struct JournalRow {
    qint64 id = 0;
    store::Money importo;           // rounded to two decimals
    store::Money saldo;             // running balance after this row
    Day dataOperazione;
    Day dataDocumento;              // invalid: none
    Day competenzaInizio;           // only while competence analysis is on
    Day competenzaFine;
    qint32 conto = 0;
    qint32 categoria = 0;           // "main -> sub" for a subcategory
    qint32 denominazione = 0;       // "name (code)"; empty without a counterparty
    qint32 operazione = 0;          // description, or the transfer caption: see JournalResult::text
    qint32 riferimento = 0;
    qint8 tipoMovimento = 0;        // 0 receipt, 1 payment
    bool giroConto = false;

    store::Money entrate() const { return tipoMovimento == 0 ? importo : store::Money(); }
    store::Money uscite() const { return tipoMovimento == 0 ? store::Money() : importo; }
};

// The rows in date order. They stay where they were read, with their order
// beside them: a million rows are not copied to sort them.
class JournalRows {
public:
    JournalRows() = default;
    JournalRows(store::BigVector<JournalRow> rows, store::BigVector<quint32> order)
        : rows_(std::move(rows)), order_(std::move(order)) {}

    size_t size() const { return rows_.size(); }
    bool empty() const { return rows_.empty(); }
    const JournalRow& operator[](size_t i) const { return order_.empty() ? rows_[i] : rows_[order_[i]]; }
    JournalRow& operator[](size_t i) { return order_.empty() ? rows_[i] : rows_[order_[i]]; }
    const JournalRow& back() const { return (*this)[size() - 1]; }

    template <class Rows, class Row>
    class Iterator {
    public:
        using iterator_category = std::forward_iterator_tag;
        using value_type = JournalRow;
        using difference_type = std::ptrdiff_t;
        using pointer = Row*;
        using reference = Row&;
        Iterator() = default;
        Iterator(Rows* rows, size_t at) : rows_(rows), at_(at) {}
        Row& operator*() const { return (*rows_)[at_]; }
        Row* operator->() const { return &(*rows_)[at_]; }
        Iterator& operator++() { ++at_; return *this; }
        Iterator operator++(int) { Iterator i = *this; ++at_; return i; }
        bool operator==(const Iterator& o) const { return at_ == o.at_; }

    private:
        Rows* rows_ = nullptr;
        size_t at_ = 0;
    };
    using iterator = Iterator<JournalRows, JournalRow>;
    using const_iterator = Iterator<const JournalRows, const JournalRow>;
    iterator begin() { return {this, 0}; }
    iterator end() { return {this, size()}; }
    const_iterator begin() const { return {this, 0}; }
    const_iterator end() const { return {this, size()}; }

private:
    store::BigVector<JournalRow> rows_;    // as read
    store::BigVector<quint32> order_;      // the place of the n-th row; empty: as read
};

// The smallest and largest value of an amount column over all rows (the
// other direction's rows count as zero) and its sum, made while the rows are
// built so a long list is not read again for its footers.
struct AmountFigures {
    store::Money min, max;
    std::optional<store::Money> sum;   // none: past what Money holds
};

// What one recomputation gives the page.
struct JournalResult {
    JournalRows rows;
    std::vector<QString> texts{QString()};   // the shared texts by number
    store::BigVector<char> bytes;            // the rows' own texts, each after its length
    store::PeriodBounds bounds;
    store::Money opening;          // opening balances counted
    store::Money carried;          // carried-forward balance B
    store::Money closing;          // closing balance S
    QString periodLabel;            // "Periodo selezionato: ..."
    QString balanceLabelPlain;      // "Saldo al dd/mm/yyyy     € x "
    QString balanceHead;            // its two parts: "Saldo al dd/mm/yyyy" ("Saldo " for "Tutto")
    QString balanceAmount;          // and the carried-forward balance, "€ x"
    bool analisiPeriodo = false;
    AmountFigures entrate, uscite, saldo;

    // A row's text: a shared text (n >= 0) or one of the row's own (n < 0,
    // at -n - 1 in bytes), cut to its column's width.
    QString text(qint32 n, int width) const;
    const QString& conto(const JournalRow& r) const { return texts[size_t(r.conto)]; }
    const QString& categoria(const JournalRow& r) const { return texts[size_t(r.categoria)]; }
    const QString& denominazione(const JournalRow& r) const { return texts[size_t(r.denominazione)]; }
    QString operazione(const JournalRow& r) const;
    QString riferimento(const JournalRow& r) const;
    // Reference and document date for the printout, made when asked.
    QString riferimentoDataDoc(const JournalRow& r) const;
};

// How the movements are read when the filter names an account: through the
// index on the account (each row then fetched from the table on its own), or
// the whole table in its own order, passing over the other accounts' rows.
// The list is the same either way; only the time differs.
enum class ReadPlan { Auto, AccountIndex, TableOrder };

// The list for a filter: rows in date order with their running balance, the
// carried-forward balance (the filter applies to it too, the period does not),
// the labels and the closing balance. A fixed number of statements whatever
// the number of rows.
// Whether the rows carry their competence dates comes from the archive's own
// settings row.
struct JournalOptions {
    QString currencySymbol = store::defaultCurrencySymbol();   // of the balance label
    ReadPlan plan = ReadPlan::Auto;                           // Auto: chooseReadPlan
};
JournalResult CalcolaMov(store::Database& db, const store::Clock& clock, const JournalFilter& filter,
                         const JournalOptions& options = {});

// The plan Auto takes: the table in its order when the account holds more
// than a small share of the table's rows in the period, the index otherwise
// (and without an account). Counting stops at that share, so it costs little
// beside the reading.
ReadPlan chooseReadPlan(store::Database& db, const store::Clock& clock, const JournalFilter& filter);

// The category filter list: main categories alphabetically, each followed by
// its subcategories as "main -> sub".
struct CategoryFilterRow {
    qint64 id = 0;
    QString descrizione;
    qint64 idPrincipale = 0;
};
std::vector<CategoryFilterRow> GeneraCategoria(store::Database& db);

// "Entrata" / "Uscita".
QString tipoMovimentoText(int tipo);

} // namespace clb::journal
