#pragma once
#include <QDateTime>
#include <QHash>
#include <QString>
#include <optional>
#include <vector>
#include "core/bank/Statement.h"

namespace clb::store {
class Database;
}
namespace clb::bank {

// One line of the preview: what the line is taken for, and what will be
// written for it. Every proposal can be changed before "Importa".
struct PlanRow {
    // PeriodoChiuso: a new line on a day of a closed period, never written.
    enum class State { Nuovo, GiaPresente, PagaScadenza, Giroconto, PeriodoChiuso };

    int line = 0;                    // into ImportPlan::statement.lines
    State state = State::Nuovo;
    bool selected = true;
    qint64 idCategoria = 0;
    qint64 idControparte = 0;
    QString motivo;                  // why the category or contact were proposed
    qint64 idPresente = 0;           // GiaPresente: the movement already there (0: by the bank's key)
    std::vector<qint64> scadenze;    // PagaScadenza: the open due dates it may pay
    qint64 idScadenza = 0;           // the one chosen; 0 while several are possible
    qint64 idContoGiro = 0;          // Giroconto: the other account
    qint64 idMovimentoGiro = 0;      // its leg already there; 0 when both legs are written
};

struct ImportPlan {
    Statement statement;
    qint64 idConto = 0;
    QString file;                    // a label for the batch (the file's name)
    QDate chiusoFinoAl;              // the archive's closing date at the preview (invalid: none)
    std::vector<PlanRow> rows;
    // Texts for the states: due dates and accounts by ID.
    QHash<qint64, QString> scadenzaText;
    QHash<qint64, QString> contoText;

    const StatementLine& lineOf(const PlanRow& r) const { return statement.lines[size_t(r.line)]; }
    // "nuovo", "già presente", "paga la scadenza …", "giroconto con …"
    QString stateText(const PlanRow& r) const;
};

struct ImportResult {
    qint64 batch = 0;
    int movimenti = 0;               // lines written as movements (transfer legs included)
    int saldate = 0;                 // due dates settled
    int giroconti = 0;               // transfers made or completed
    int giaPresenti = 0;             // lines found already in the archive
    int esclusi = 0;                 // lines left out by the user
    int chiusi = 0;                  // lines of a closed period, not written
    QString summary() const;
};

// The last batch that may be undone.
struct LastBatch {
    qint64 id = 0;
    qint64 idConto = 0;
    QString file;
    QDateTime data;
    int movimenti = 0;
    QString refusal;                 // why it can no longer be undone; empty when it can
};

// A rule of the user's: a description containing `testo` gets that category
// (and contact, when given).
struct BankRule {
    qint64 id = 0;
    QString testo;
    qint64 idCategoria = 0;
    qint64 idControparte = 0;
};

// Matches a statement against the open archive (reading only, with hashes
// built once per preview), writes the chosen lines in one transaction as one
// batch, and undoes the last batch.
class StatementImporter {
public:
    explicit StatementImporter(store::Database& db) : db_(db) {}

    // The account whose IBAN the file names; 0 when none holds it.
    qint64 accountForIban(const QString& iban) const;

    // One row per line, with its state and proposals. Writes nothing.
    ImportPlan preview(Statement statement, qint64 idConto, const QString& file) const;

    // Writes the selected rows: new movements, settlements (through the
    // movement and the due date's flag, as the settlement window does) and
    // transfers as pairs, all or nothing. Lines on a day of a closed period
    // are never written, whatever their state. Lines whose key came in meanwhile
    // are counted as present. A selected row with no category, or paying one
    // of several due dates not chosen, is refused before anything is written.
    ImportResult run(ImportPlan& plan, const QDateTime& now) const;

    std::optional<LastBatch> lastBatch() const;
    // Removes what the batch wrote and gives back what it changed; refused
    // (masterdata::Refusal) when one of its movements was changed or removed since.
    void undo(qint64 batch) const;

    QList<BankRule> rules() const;
    void addRule(BankRule& r) const;
    void removeRule(qint64 id) const;

private:
    store::Database& db_;
};

} // namespace clb::bank
