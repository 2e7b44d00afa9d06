#pragma once
#include <QDateTime>
#include <QList>
#include <QString>
#include <optional>
#include "core/store/Database.h"
#include "core/store/LookupRow.h"
#include "core/store/Money.h"

namespace clb::journal {

// One row of the journal (table contalibro). A transfer is two of these, a
// payment on the source account and a receipt on the destination.
struct Movement {
    qint64 id = 0;                       // 0 while not stored
    int tipo = 0;                        // 0 receipt ("Entrata"), 1 payment ("Uscita")
    QDateTime dataOperazione;
    qint64 idConto = 0;
    qint64 idCategoria = 0;
    qint64 idControparte = 0;            // 0 = none
    QString operazione;
    QString riferimento;
    store::Money importo;                       // gross amount as typed
    std::optional<int> ivaPercentuale;   // whole percent
    store::Money iva;                           // VAT contained in importo
    QDateTime dataDocumento;
    QDateTime competenzaInizio;
    QDateTime competenzaFine;
    bool giroConto = false;
    std::optional<qint64> idGiroConto;   // NULL on movements made by the editor
    qint64 versione = 0;                 // the row's version when it was read or last stored

    // The defaults of a new movement: now, the type, VAT rate 22.
    static Movement nuovo(int tipo, const QDateTime& now);

    // Reads the row with that ID; nullopt when there is none.
    static std::optional<Movement> load(store::Database& db, qint64 id);
    // Inserts the row and sets id from the archive. Every write here throws
    // store::ClosedPeriodError for a day of a closed period (the stored day
    // or the new one), writing nothing.
    void insert(store::Database& db);
    // Writes every column of the stored row, if it is still as it was read
    // (its version); throws store::RowConflict when another program changed or
    // deleted it meanwhile, and nothing is written. Raises versione.
    void update(store::Database& db);
    // Moves the row with that ID into the bin (store::Bin), deleted at
    // `when`; the number of rows removed (0 when another program deleted it
    // first). A transfer leg goes with its pair: Transfer::remove.
    static int remove(store::Database& db, qint64 id, const QDateTime& when = QDateTime::currentDateTime());
};

// The VAT contained in a gross amount at a rate in whole percent:
// A - A / (1 + p/100), to two decimals, halves away from zero. Computed on
// the exact fraction A*p/(100+p), so no binary remainder tips a half.
store::Money CalcolaIva(store::Money importo, int percentuale);

// A due date's data copied into a new movement; false when the due date is
// missing (the movement keeps its defaults).
bool DaScadenza(store::Database& db, qint64 idScadenza, Movement& m);

// One row of the category drop-down.
struct CategoryRow {
    qint64 id = 0;
    QString descrizione;   // main: its own text; sub: "main -> sub"
};

// The categories a movement of the given type may carry: main categories of
// that type and of both types in alphabetical order, each directly followed
// by its subcategories ("main -> sub") in alphabetical order.
QList<CategoryRow> CaricaCategorie(store::Database& db, int tipo);

// The field a validation failure sends the focus to.
enum class MovementField { None, Conto, Categoria, CompetenzaInizio, CompetenzaFine };

struct Verdict {
    bool ok = true;
    QString message;
    MovementField focus = MovementField::None;
    explicit operator bool() const { return ok; }
};

// The movement editor's checks, in order; the first failure wins. A key that
// matches no row of its list counts as no selection.
Verdict Verifica(const Movement& m, const QList<store::LookupRow>& conti, const QList<CategoryRow>& categorie,
                 bool analisiPeriodo);

// "Allegati (n)" for the files of a movement's folder.
QString ContaAllegati(const QString& folder);

} // namespace clb::journal
