#pragma once
#include <QDateTime>
#include <QHash>
#include <QSet>
#include <QString>
#include <QStringList>
#include <vector>
#include "core/einvoice/Loader.h"
#include "core/store/Money.h"

namespace clb::store {
class Database;
}
namespace clb::einvoice {

// Which side of the invoice the firm is on.
enum class Direction {
    Unknown = -1,   // the firm's identifiers match neither party: the user chooses
    Emessa = 0,     // the firm is the supplier: money comes in
    Ricevuta = 1,   // the firm is the customer: money goes out
};
QString directionName(Direction d);   // "emessa", "ricevuta", "da scegliere"

// One due date an invoice makes.
struct Installment {
    QDate data;
    store::Money importo;
    int tipo = 0;   // 0 Entrata, 1 Uscita
};

// The due dates an invoice makes seen from that side: one per installment
// dated by its due date, else its terms (reference date, else the document's,
// plus the days), else the document date; without payment data one for the
// total at the document date. A credit note turns receipts into payments and
// back. Unknown counts as received.
std::vector<Installment> installmentsOf(const Invoice& inv, Direction d);

// One row of the preview: an invoice (a body of a file), or a file that is
// not one or could not be read.
struct PlanRow {
    // PeriodoChiuso: a due date it makes falls on a day of a closed period; not imported.
    enum class State { Nuova, ContattoNuovo, GiaImportata, DirezioneDaScegliere, TipoNonGestito, NonFattura, Errore,
                       PeriodoChiuso };

    int document = -1;          // into ImportPlan::documents
    int body = -1;              // into that document's invoices; -1 for a file without invoices
    QString label;              // the file it came from
    State state = State::Errore;
    QString message;            // for NonFattura / Errore / TipoNonGestito: the reason in Italian

    Direction direction = Direction::Unknown;
    bool directionFromFirm = false;   // false: chosen by the user
    QString counterpartyKey;    // "IT01234567890" or "CF:..."
    QString counterpartyName;
    qint64 contactId = 0;       // 0: a new contact will be made
    QStringList contactDifferences;   // where the file and the existing contact differ
    std::vector<Installment> installments;
    QStringList flags;          // the file's own figures that disagree
    qint64 idConto = 0;         // of the due dates; 0 = not chosen yet
    qint64 idCategoria = 0;
    bool proposed = false;      // account and category come from the counterparty's last due date
    bool selected = false;

    bool importable() const { return state == State::Nuova || state == State::ContattoNuovo; }
    QString stateText() const;  // "nuova", "già importata", "contatto nuovo", or the reason
};

struct ImportPlan {
    std::vector<Document> documents;
    std::vector<PlanRow> rows;
    const Invoice* invoice(const PlanRow& r) const
    {
        return r.body < 0 ? nullptr : &documents[size_t(r.document)].invoices[size_t(r.body)];
    }
};

struct ImportResult {
    int imported = 0;           // invoices written
    int alreadyPresent = 0;     // duplicates left out
    int unreadable = 0;         // files refused
    int notInvoices = 0;        // receipts, metadata and other files
    int skipped = 0;            // types not handled, directions not chosen, rows not selected
    int dueDates = 0;
    int newContacts = 0;
    QStringList problems;       // "file: reason" for every refused file
    std::vector<qint64> invoiceIds;
    // "12 fatture importate, 3 già presenti, 1 file non leggibile: …"
    QString summary() const;
};

// Matches read invoices against the open archive (reading only) and writes
// the chosen ones in one transaction.
class Importer {
public:
    explicit Importer(store::Database& db);

    // One row per invoice and per file without invoices; importable rows are
    // selected. Reads the archive, writes nothing.
    ImportPlan preview(std::vector<Document> documents) const;
    // The user's choice of direction for a row (also to change the firm's).
    void setDirection(ImportPlan& plan, size_t row, Direction d) const;

    // Writes the selected importable rows: contacts (new ones in "Fornitori"
    // or "Clienti", made when missing), the invoices, their due dates and
    // their files under filesRoot, all or nothing. A selected row without
    // account or category throws Refusal-like DbError before anything is
    // written. Rows already imported meanwhile are counted as present.
    ImportResult run(ImportPlan& plan, const QString& filesRoot, const QDateTime& now) const;

    // The due dates of an invoice ("Fattura N. 12 del 03/02/2026 – Rossi Srl").
    static QString description(const Invoice& inv, const QString& counterparty);

private:
    struct Known {
        qint64 id = 0;
        QString denominazione, indirizzo, cap, citta, provincia, iban;
    };
    // What one pass over the rows reads once rather than per invoice.
    struct Pass {
        QHash<QString, int> seenInBatch;
        QSet<QString> imported;                                  // InvoiceKey::joined() of the archive's invoices
        QHash<qint64, std::pair<qint64, qint64>> lastUse;        // contact → account, category of its latest due date
        QDate chiusoFinoAl;                                      // the archive's closing date (invalid: none)
    };
    Pass newPass() const;
    void match(ImportPlan& plan, PlanRow& r, Pass& pass) const;
    const Known* findContact(const Party& p) const;

    store::Database& db_;
    QString firmVat_, firmCf_;
    QHash<QString, Known> byVat_, byCf_;
};

// The Italian name of a nation code ("DE" gives "Germania"), the code itself when unknown.
QString nationName(const QString& code);

} // namespace clb::einvoice
