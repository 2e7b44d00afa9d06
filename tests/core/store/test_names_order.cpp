/*
 * Checks that names sort in Italian order, ignoring case and accents. This is tested on the
 * engine's ITALIAN collation and on every name list the masterdata and journal functions return.
 * An '=' on a NOCASE column must still tell accented letters apart. The six names are inserted in
 * a scrambled order, and ours() filters each list down to them, so other rows of the archive don't
 * affect the check.
 */
#include <gtest/gtest.h>
#include <functional>
#include "TestHome.h"
#include "core/journal/AccountSummary.h"
#include "core/journal/JournalQuery.h"
#include "core/journal/Movement.h"
#include "core/masterdata/Accounts.h"
#include "core/masterdata/Categories.h"
#include "core/masterdata/Contacts.h"
#include "core/masterdata/Nations.h"
#include "core/store/Database.h"

using namespace Qt::StringLiterals;

using namespace clb;
using clb::test::OpenArchive;

namespace {

// Inserted in this order; Italian order ignores case and accents.
const QStringList kNames = {u"Zeta"_s, u"àncora"_s, u"Élite"_s, u"banca"_s, u"Ancona"_s, u"elica"_s};
// Accented letters sort with their plain letters. "Ancona" comes before "àncora" because after
// folding "ancona" < "ancora" ('n' before 'r'), and "elica" comes before "Élite" because 'c' comes
// before 't'.
const QStringList kItalianOrder = {u"Ancona"_s, u"àncora"_s, u"banca"_s, u"elica"_s, u"Élite"_s, u"Zeta"_s};

// The names of `all` that are among kNames, in the order they come; a name
// repeated right after itself (a category and its namesake subcategory) once.
QStringList ours(const QStringList& all)
{
    // Only a repeat right after the same name is dropped, so the order of the list is still
    // checked.
    QStringList out;
    for (const QString& s : all)
        if (kNames.contains(s) && (out.isEmpty() || out.last() != s))
            out << s;
    return out;
}

} // namespace

TEST(NamesOrder, EngineSortsItalianWhileEqualityKeepsItsRule)
{
    clb::store::Database db;
    db.openRaw(QStringLiteral(":memory:"), true);
    // The column's own collation governs '='. The ORDER BY below replaces it only for sorting.
    db.exec(QStringLiteral("CREATE TABLE t (nome TEXT COLLATE NOCASE)"));
    for (const QString& n : kNames)
        db.exec(QStringLiteral("INSERT INTO t VALUES (?)"), {n});
    QStringList sorted;
    clb::store::Query q(db, QStringLiteral("SELECT nome FROM t ORDER BY nome COLLATE ITALIAN"));
    q.exec();
    while (q.next())
        sorted << q.value(0).toString();
    EXPECT_EQ(sorted, kItalianOrder);
    // '=' still ignores case only: an accent makes another name.
    struct Eq { const char* name; int count; };
    // "ÀNCORA" finds "àncora" because case is ignored, but "ancora" doesn't, because the accent
    // still counts. Likewise "élite" finds "Élite" but "ELITE" doesn't.
    for (const Eq& e : {Eq{"ÀNCORA", 1}, Eq{"ancora", 0}, Eq{"ELITE", 0}, Eq{"élite", 1}, Eq{"BANCA", 1}})
        EXPECT_EQ(db.scalar(QStringLiteral("SELECT count(*) FROM t WHERE nome = ?"), {QString::fromUtf8(e.name)}).toInt(),
                  e.count) << e.name;
}

// Every list of names the windows show: accounts, categories (editor, filter,
// lookups), contacts, contact categories, nations and the account summary.
TEST(NamesOrder, EveryNameListIsInItalianOrder)
{
    OpenArchive a;
    clb::store::Database& db = a.db();
    qint64 mainId = 0;
    // Each name becomes an account, a main category, a subcategory, a contact, a contact category
    // and a nation.
    for (const QString& n : kNames) {
        db.exec(QStringLiteral("INSERT INTO tab_conti (tipo, nome, saldo_iniziale) VALUES (0, ?, 0)"), {n});
        db.exec(QStringLiteral("INSERT INTO tab_cat_movimenti (tipo, descrizione, id_principale) VALUES (2, ?, 0)"), {n});
        // The id is taken once, after the first main category ("Zeta"), so every subcategory hangs
        // under Zeta. That is why the subcategory lists below filter on "Zeta -> ".
        if (!mainId)
            mainId = db.lastInsertId();
        db.exec(QStringLiteral("INSERT INTO tab_cat_movimenti (tipo, descrizione, id_principale) VALUES (-1, ?, ?)"),
                {n, mainId});
        db.exec(QStringLiteral("INSERT INTO anagrafiche (ID_tab_cat_anagrafiche, denominazione) VALUES (1, ?)"), {n});
        db.exec(QStringLiteral("INSERT INTO tab_cat_anagrafiche (categoria) VALUES (?)"), {n});
        db.exec(QStringLiteral("INSERT INTO tab_nazioni (nazione) VALUES (?)"), {n});
    }
    const auto lookupTexts = [](const QList<clb::store::LookupRow>& rows, bool cutCode) {
        QStringList out;
        for (const auto& r : rows)
            out << (cutCode ? r.text.section(QStringLiteral(" ("), 0, 0) : r.text);
        return out;
    };
    const std::function<QStringList()> lists[] = {
        [&] { return lookupTexts(masterdata::Accounts(db).QConti(), false); },
        [&] { return lookupTexts(masterdata::Categories(db).QCatMovimenti(), false); },
        [&] { return lookupTexts(masterdata::Contacts(db).QAnagrafiche(), true); },
        [&] { return masterdata::Nations(db).ListaNazioni(); },
        [&] {
            QStringList out;
            for (const auto& c : masterdata::Contacts(db).categoriesByName())
                out << c.categoria;
            return out;
        },
        [&] {
            QStringList out;
            for (const auto& r : journal::RiepilogoConti(db))
                out << r.nome_conto;
            return out;
        },
        [&] {   // main categories of the editor
            // Editor descriptions read "Main -> Sub". Main categories have no arrow, and mid(8)
            // strips the eight characters of "Zeta -> ".
            QStringList out;
            for (const auto& c : journal::CaricaCategorie(db, 0))
                if (!c.descrizione.contains(QStringLiteral(" -> ")))
                    out << c.descrizione;
            return out;
        },
        [&] {   // subcategories of the editor, under the first main one
            QStringList out;
            for (const auto& c : journal::CaricaCategorie(db, 0))
                if (c.descrizione.startsWith(QStringLiteral("Zeta -> ")))
                    out << c.descrizione.mid(8);
            return out;
        },
        [&] {   // the journal's category filter: main categories
            QStringList out;
            // In the filter list, main categories have idPrincipale 0 and subcategories carry
            // their parent's id.
            for (const auto& c : journal::GeneraCategoria(db))
                if (c.idPrincipale == 0)
                    out << c.descrizione;
            return out;
        },
        [&] {   // the journal's category filter: subcategories of the first main one
            QStringList out;
            for (const auto& c : journal::GeneraCategoria(db))
                if (c.idPrincipale != 0 && c.descrizione.startsWith(QStringLiteral("Zeta -> ")))
                    out << c.descrizione.mid(8);
            return out;
        },
    };
    // The list index in the message identifies which name list is out of order.
    for (size_t i = 0; i < std::size(lists); ++i)
        EXPECT_EQ(ours(lists[i]()), kItalianOrder) << "list " << i;
}
