#pragma once
#include <QList>
#include <QString>
#include <optional>
#include "core/masterdata/Refusal.h"
#include "core/store/Database.h"
#include "core/store/LookupRow.h"

namespace clb::masterdata {

// A row of tab_cat_movimenti: a main category (idPrincipale 0, tipo 0/1/2) or
// a subcategory (idPrincipale = its main category, tipo -1).
struct Category {
    qint64 id = 0;                 // 0: not stored yet
    int tipo = 0;
    QString descrizione;
    qint64 idPrincipale = 0;
    qint64 versione = 0;           // the row's version when it was read or last stored
    bool isMain() const { return idPrincipale == 0; }
};

// The kind of a main category as the window shows it (clc_tipo):
// "Entrata", "Uscita", "Entrata e Uscita"; empty for any other value.
QString categoryKindText(int tipo);

// The category tree of the open archive and its rules.
class Categories {
public:
    explicit Categories(store::Database& db) : db_(db) {}

    // Main categories in the table's order.
    QList<Category> mains();
    // The subcategories of one main category in the table's order.
    QList<Category> subs(qint64 mainId);
    std::optional<Category> get(qint64 id);
    // Every category and subcategory: ID and description, by description.
    QList<store::LookupRow> QCatMovimenti();

    // The dialogs' check on confirming. `remembered` is the description the row
    // had when the dialog opened (ignored for a new row): the duplicate search
    // runs only for a new row or a changed text, and compares without regard to
    // letter case. Returns the message to show, or empty when the text may be stored.
    QString checkMain(const QString& text, bool isNew, const QString& remembered);
    QString checkSub(const QString& text, qint64 mainId, bool isNew, const QString& remembered);

    // Stores a new row (id 0, which then receives its ID) or changes one; the
    // text is stored as typed. Throws Refusal for an empty description, and
    // store::RowConflict when another program changed or deleted the row since
    // it was read. A subcategory always gets tipo -1.
    void store(Category& c);

    // Journal movements booked directly on the row.
    int movementCount(qint64 id);
    int subCount(qint64 mainId);
    // Why the row cannot be deleted, or empty: movements booked on it, or, for
    // a main category, subcategories still under it.
    QString deleteRefusal(qint64 id);
    // Deletes the row; throws Refusal when deleteRefusal() says no.
    void remove(qint64 id);

private:
    store::Database& db_;
};

} // namespace clb::masterdata
