#pragma once
#include <QDate>
#include <QList>
#include <QString>
#include <optional>
#include "core/store/Database.h"
#include "core/store/LookupRow.h"
#include "core/store/Money.h"

namespace clb::journal {

// A transfer between two accounts: stored as a payment on the source account
// (the withdrawal) and a receipt on the destination (the deposit). Both rows
// carry giro_conto = 1 and the withdrawal's ID in ID_giro_conto, category and
// counterparty 0, and dates without time of day.
struct Transfer {
    qint64 link = 0;              // the withdrawal's ID; 0 while not stored
    QDate dataPrelievo;
    QDate dataDeposito;
    qint64 contoPrelievo = 0;
    qint64 contoDeposito = 0;
    QString operazione;
    store::Money importo;
    // The legs as read: their IDs (0 for a leg that was missing) and versions.
    qint64 idPrelievo = 0;
    qint64 versionePrelievo = 0;
    qint64 idDeposito = 0;
    qint64 versioneDeposito = 0;

    // A new transfer: both dates today.
    static Transfer nuovo(const QDate& today);
    // The pair that the movement with this ID (either leg) belongs to;
    // nullopt when the movement is missing or belongs to no transfer.
    // Description and amount come from the withdrawal.
    static std::optional<Transfer> load(store::Database& db, qint64 movementId);

    // Stores the pair in one transaction: a new transfer inserts both legs and
    // links them (and gets its link), a stored one updates both legs if they
    // are still as they were read (store::RowConflict when another program
    // changed or deleted one). A leg that was already missing when the pair
    // was read is written again beside the other one; a pair is never rebuilt
    // from nothing. On any failure nothing of it is written and DbError is thrown.
    void save(store::Database& db);
    // Moves both legs of the pair the movement with this ID belongs to into
    // the bin as one entry, in one transaction; the number of rows removed (0
    // when its link is missing).
    static int remove(store::Database& db, qint64 movementId, const QDateTime& when = QDateTime::currentDateTime());
};

enum class TransferField { None, DataPrelievo, ContoPrelievo, ContoDeposito, DataDeposito };

struct TransferVerdict {
    bool ok = true;
    QString message;
    TransferField focus = TransferField::None;
    explicit operator bool() const { return ok; }
};

// The transfer editor's checks, in order; the first failure wins.
TransferVerdict Verifica(const Transfer& t, const QList<store::LookupRow>& conti);

// The caption of a transfer leg without description, from the other leg of
// the pair: "[Deposito sul conto: X]" for the payment leg (direction 1),
// "[Prelievo dal conto: X]" for the receipt leg; empty when the other leg is gone.
QString GetGiroConto(store::Database& db, qint64 key, int direction);

} // namespace clb::journal
