/*
 * Keeps the two-level category tree of tab_cat_movimenti: main categories with id_principale 0,
 * and subcategories pointing at their main one. Reads share one column list and one row reader.
 * The dialogs call checkMain or checkSub before store(), which writes the row as typed under its
 * version. Removal goes through deleteRefusal, which blocks rows still used by movements and main
 * categories that still have subcategories.
 */
#include "core/masterdata/Categories.h"
#include "core/store/RowVersion.h"

namespace clb::masterdata {

QList<store::LookupRow> Categories::QCatMovimenti()
{
    return store::readLookup(db_, QStringLiteral("SELECT ID, descrizione FROM tab_cat_movimenti ORDER BY descrizione COLLATE ITALIAN"));
}

QString categoryKindText(int tipo)
{
    // Codes 0, 1 and 2 are the only kinds of a main category; a subcategory's -1 gives an empty
    // text.
    switch (tipo) {
    case 0: return QStringLiteral("Entrata");
    case 1: return QStringLiteral("Uscita");
    case 2: return QStringLiteral("Entrata e Uscita");
    default: return QString();
    }
}

namespace {

const char* kSelect = "SELECT ID, tipo, descrizione, id_principale, versione FROM tab_cat_movimenti";

Category read(store::Query& q)
{
    Category c;
    c.id = q.integer(QStringLiteral("ID"));
    c.tipo = int(q.integer(QStringLiteral("tipo")));
    c.descrizione = q.text(QStringLiteral("descrizione"));
    c.idPrincipale = q.integer(QStringLiteral("id_principale"));
    c.versione = q.integer(QStringLiteral("versione"));
    return c;
}

} // namespace

QList<Category> Categories::mains()
{
    QList<Category> out;
    store::Query q(db_, QString::fromLatin1(kSelect) + QStringLiteral(" WHERE id_principale = 0 ORDER BY ID"));
    q.exec();
    while (q.next())
        out << read(q);
    return out;
}

QList<Category> Categories::subs(qint64 mainId)
{
    QList<Category> out;
    // Without this guard, 0 would match id_principale = 0 and return the main categories as if
    // they were subcategories.
    if (mainId == 0)
        return out;
    store::Query q(db_, QString::fromLatin1(kSelect) + QStringLiteral(" WHERE id_principale = ? ORDER BY ID"));
    q.bind(mainId).exec();
    while (q.next())
        out << read(q);
    return out;
}

std::optional<Category> Categories::get(qint64 id)
{
    store::Query q(db_, QString::fromLatin1(kSelect) + QStringLiteral(" WHERE ID = ?"));
    q.bind(id).exec();
    if (!q.next())
        return std::nullopt;
    return read(q);
}

QString Categories::checkMain(const QString& text, bool isNew, const QString& remembered)
{
    if (text.trimmed().isEmpty())
        return QStringLiteral("Inserire la categoria!");
    // An edited row whose text is unchanged skips the search, so it is not reported as a duplicate
    // of itself.
    if (isNew || text != remembered) {
        // descrizione is declared NOCASE: '=' ignores letter case for all of Unicode.
        const QVariant hit = db_.scalar(QStringLiteral(
            "SELECT ID FROM tab_cat_movimenti WHERE descrizione = ? AND id_principale = 0"), {text});
        if (hit.isValid())
            return QStringLiteral("Esiste già una categoria: ") + text;
    }
    return QString();
}

// Duplicates count only under the same main category: one name may appear under two different main
// categories.
QString Categories::checkSub(const QString& text, qint64 mainId, bool isNew, const QString& remembered)
{
    if (text.trimmed().isEmpty())
        return QStringLiteral("Inserire la categoria!");
    if (isNew || text != remembered) {
        const QVariant hit = db_.scalar(QStringLiteral(
            "SELECT ID FROM tab_cat_movimenti WHERE descrizione = ? AND id_principale = ?"), {text, mainId});
        if (hit.isValid()) {
            const auto main = get(mainId);
            // If the main category cannot be found, the message ends with an empty name.
            return QStringLiteral("Esiste già una sottocategoria: ") + text
                + QStringLiteral(", per la categoria: ") + (main ? main->descrizione : QString());
        }
    }
    return QString();
}

void Categories::store(Category& c)
{
    if (c.descrizione.trimmed().isEmpty())
        throw Refusal(QStringLiteral("Il nome della categoria non può essere lasciata vuota."));
    // Forces the subcategory kind whatever the caller set, so only main categories keep 0, 1 or 2.
    if (!c.isMain())
        c.tipo = -1;
    if (c.id == 0) {
        store::Query q(db_, QStringLiteral(
            "INSERT INTO tab_cat_movimenti (tipo, descrizione, id_principale) VALUES (?, ?, ?)"));
        q.bind(c.tipo).bind(c.descrizione).bind(c.idPrincipale).exec();
        c.id = q.lastInsertId();
        c.versione = 0;
    } else {
        // The update changes only the kind and the text: id_principale stays as stored, so a row
        // cannot move to another main category here.
        const int n = db_.exec(QStringLiteral("UPDATE tab_cat_movimenti SET tipo = ?, descrizione = ?, versione = versione + 1"
                                              " WHERE ID = ? AND versione = ?"),
                               {c.tipo, c.descrizione, c.id, c.versione});
        store::checkVersioned(db_, "tab_cat_movimenti", c.id, n, {"La categoria", true});
        // Kept in step with versione + 1, so the next store() of the same object matches the row.
        ++c.versione;
    }
}

int Categories::movementCount(qint64 id)
{
    return db_.scalar(QStringLiteral("SELECT COUNT(ID) AS c_id FROM contalibro WHERE ID_categoria = ?"), {id}).toInt();
}

int Categories::subCount(qint64 mainId)
{
    return db_.scalar(QStringLiteral("SELECT COUNT(ID) FROM tab_cat_movimenti WHERE id_principale = ?"), {mainId})
        .toInt();
}

QString Categories::deleteRefusal(qint64 id)
{
    // Movements are checked first, so a category with both movements and subcategories reports the
    // movements.
    const int n = movementCount(id);
    if (n > 0)
        return QStringLiteral("Non è possibile eliminare la categoria in quanto esistono %1 movimenti relazionati.")
            .arg(n);
    const auto c = get(id);
    // A category that no longer exists skips the subcategory count; with no movements the result
    // is empty.
    if (c && c->isMain()) {
        const int s = subCount(id);
        if (s == 1)
            return QStringLiteral("Non è possibile eliminare la categoria in quanto contiene 1 sottocategoria. "
                                  "Eliminare prima la sottocategoria.");
        if (s > 1)
            return QStringLiteral("Non è possibile eliminare la categoria in quanto contiene %1 sottocategorie. "
                                  "Eliminare prima le sottocategorie.").arg(s);
    }
    return QString();
}

void Categories::remove(qint64 id)
{
    const QString why = deleteRefusal(id);
    if (!why.isEmpty())
        throw Refusal(why);
    // The refusal check and the DELETE run as separate statements, with no transaction around
    // them.
    db_.exec(QStringLiteral("DELETE FROM tab_cat_movimenti WHERE ID = ?"), {id});
}

} // namespace clb::masterdata
