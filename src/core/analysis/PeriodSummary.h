#pragma once
#include <QDate>
#include <QString>
#include <vector>
#include "core/store/Money.h"

namespace clb::store {
class Clock;
class Database;
}
namespace clb::analysis {

// Which amount is summed: the gross amount, or the amount less its VAT. The
// account summary always sums the gross amount.
enum class AmountBasis { IvaInclusa, IvaEsclusa };
// What places a movement in the period for the two category analyses.
enum class DateBasis { DataMovimento, DataCompetenza };

struct SummaryInputs {
    int year = 2000;                 // 1900..3000
    int period = 0;                  // 0 the whole year, 1..12 a month
    AmountBasis amount = AmountBasis::IvaInclusa;
    DateBasis date = DateBasis::DataMovimento;
    bool analisiPeriodo = false;     // the detailed rows carry their competence dates
};

// The current year and month on the clock, on the default bases.
SummaryInputs defaultInputs(const store::Clock& clock);

// Names are in the program's Italian order (case and accents ignored, as
// COLLATE ITALIAN); names that compare equal keep the order of their IDs.

// The account summary, one row per account by name, then ID.
struct RigaConto {
    qint64 ID_conto = 0;
    QString nome_conto;
    store::Money saldo_precedente;
    store::Money entrate;
    store::Money uscite;
    store::Money saldo;
    bool operator==(const RigaConto&) const = default;
};

// The synthetic category analysis: each main category followed by its
// subcategories, both by description then ID; a row counts only the
// movements booked on exactly it.
struct RigaCategoria {
    qint64 ID_categoria = 0;
    QString nome_categoria;          // "main -> sub" for a subcategory
    qint64 numero_movimenti = 0;
    store::Money entrate;
    store::Money uscite;
    store::Money saldo;
    QString categoria_principale;
    bool operator==(const RigaCategoria&) const = default;
};

// The detailed category analysis: one row per movement, by category text,
// then date and time, then ID.
struct RigaMovimento {
    qint64 ID = 0;
    QDate data_operazione;
    QString conto;
    QString denominazione;           // "name (code)"; empty without both
    QString categoria;               // empty for a movement without an existing category
    QString operazione;              // the transfer text when a transfer has no description
    store::Money entrate;
    store::Money uscite;
    int tipo_movimento = 0;
    QString tipo_movimento_str;
    QString riferimento;
    QDate data_documento;
    QString riferimento_data_doc;
    QDate data_competenza_inizio;    // only while the competence analysis is on
    QDate data_competenza_fine;
    bool operator==(const RigaMovimento&) const = default;
};

// The contact summary, one row per contact by code (as stored), name, then ID.
struct RigaAnagrafica {
    qint64 ID_anagrafica = 0;
    QString anagrafica;              // "name (code)", a missing part as empty text
    qint64 n_movimenti = 0;
    store::Money entrate;
    store::Money uscite;
    store::Money saldo;
    QString codice;
    QString denominazione;
    bool operator==(const RigaAnagrafica&) const = default;
};

// The daily net: receipts minus payments of each calendar day of the period.
struct RigaGiorno {
    QDate Data;
    store::Money Saldo;
    bool operator==(const RigaGiorno&) const = default;
};

// The five result tables of one computation.
struct Riepilogo {
    std::vector<RigaConto> VTRiepilogoConti;
    std::vector<RigaCategoria> VTRiepilogoCategorie;
    std::vector<RigaMovimento> VTMovimenti;
    std::vector<RigaAnagrafica> VTRiepilogoAnagrafiche;
    std::vector<RigaGiorno> VTSaldoGiornaliero;
};

// A fixed handful of statements whatever the number of accounts, categories,
// contacts or days: the movements are read once, in one statement, and the
// figures of every account, category, contact and day are gathered in that
// single pass. Every amount is rounded to two decimals before it is summed;
// sums are exact. Each function computes only its own table.
std::vector<RigaConto> CalcolaConti(store::Database& db, const SummaryInputs& in);
std::vector<RigaCategoria> CalcolaCategorieSintetica(store::Database& db, const SummaryInputs& in);
std::vector<RigaMovimento> CalcolaCategorieDettagliata(store::Database& db, const SummaryInputs& in);
std::vector<RigaAnagrafica> CalcolaAnagrafiche(store::Database& db, const SummaryInputs& in);
std::vector<RigaGiorno> CalcolaSaldoGiornaliero(store::Database& db, const SummaryInputs& in);
// All five.
Riepilogo Calcola(store::Database& db, const SummaryInputs& in);

// "Entrata" / "Uscita".
QString tipoMovimentoStr(int tipo);

} // namespace clb::analysis
