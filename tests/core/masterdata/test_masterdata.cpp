/*
 * Tests Accounts, Categories and Contacts on a fresh OpenArchive. It covers the checks store runs
 * before writing, which throw Refusal with the user's message, the counts that refuse a delete,
 * and what a delete leaves behind in related rows. addMovement and addDueDate write rows straight
 * into contalibro and scadenzario, so the guards see references made outside these classes. From
 * the template the tests rely on accounts 1 and 2, main categories 3, 4 (Cibo) and 5, and contact
 * category 3 (Fornitori).
 */
#include <gtest/gtest.h>
#include "TestHome.h"
#include "core/masterdata/Accounts.h"
#include "core/masterdata/Categories.h"
#include "core/masterdata/Contacts.h"
#include "core/store/Database.h"

using namespace Qt::StringLiterals;

using namespace clb;
using namespace clb::masterdata;
using clb::test::OpenArchive;

namespace {

// Writes a plain movement of 10 with tipo_movimento 1 and giro_conto 0. The counterparty defaults
// to 0, meaning none.
void addMovement(clb::store::Database& db, qint64 conto, qint64 categoria, qint64 controparte = 0)
{
    db.exec(QStringLiteral("INSERT INTO contalibro (ID_conto, ID_categoria, ID_controparte, tipo_movimento, "
                           "data_operazione, importo, giro_conto) VALUES (?, ?, ?, 1, '2026-05-01 00:00:00', 10, 0)"),
            {conto, categoria, controparte});
}

// Writes an unpaid due date (pagato 0) for the given account and category.
void addDueDate(clb::store::Database& db, qint64 conto, qint64 categoria)
{
    db.exec(QStringLiteral("INSERT INTO scadenzario (ID_conto, ID_categoria, tipo_scadenza, data_scadenza, importo, "
                           "pagato) VALUES (?, ?, 1, '2026-06-01 00:00:00', 10, 0)"),
            {conto, categoria});
}

// A contact with only a code and a name; every other field keeps its default.
Contact contact(const QString& codice, const QString& nome = QStringLiteral("Rossi"))
{
    Contact c;
    c.codice = codice;
    c.denominazione = nome;
    return c;
}

} // namespace

// ---------------------------------------------------------------- accounts

TEST(Accounts, KindsInOrder)
{
    // Each kind's tipo is its position in this list, from 0 to 7.
    const QStringList expected = {u"Cassa"_s, u"C/C Bancario"_s, u"C/C Postale"_s, u"Libretto Bancario"_s,
                                  u"Libretto Postale"_s, u"C/Titoli"_s, u"Carta Credito"_s, u"Altro"_s};
    ASSERT_EQ(accountKinds().size(), expected.size());
    for (int i = 0; i < expected.size(); ++i) {
        EXPECT_EQ(accountKinds()[i].tipo, i);
        EXPECT_EQ(accountKinds()[i].descrizione, expected[i]);
    }
    // 8 is one past the last kind, so its text is empty.
    EXPECT_TRUE(accountKindText(8).isEmpty());
}

// store checks the name before the kind. A refusal writes nothing and leaves the account's id at
// 0.
TEST(Accounts, RefusalsBeforeStoreComeInOrder)
{
    OpenArchive a;
    Accounts acc(a.db());
    const int before = acc.list().size();

    Account noName = Accounts::blank();
    try { acc.store(noName); FAIL() << "stored without name"; }
    catch (const Refusal& r) { EXPECT_EQ(r.message(), u"Il nome del conto non può essere lasciato vuoto."_s); }

    Account noKind = Accounts::blank();
    noKind.nome = u"Posta"_s;
    try { acc.store(noKind); FAIL() << "stored without kind"; }
    catch (const Refusal& r) { EXPECT_EQ(r.message(), u"Scegliere un tipo di conto."_s); }

    EXPECT_EQ(acc.list().size(), before);
    EXPECT_EQ(noKind.id, 0);
}

TEST(Accounts, NewAccountGetsNextIdZeroBalanceAndNoOpeningDate)
{
    OpenArchive a;
    Accounts acc(a.db());
    Account x = Accounts::blank();
    x.nome = u"Posta"_s;
    x.tipo = 2;
    acc.store(x);
    // The template holds accounts 1 and 2, so the new one gets 3.
    EXPECT_EQ(x.id, 3);
    const auto back = acc.get(3);
    ASSERT_TRUE(back);
    // A new account starts from Money(), the zero balance, and has no opening date. Its kind is
    // optional, hence the dereference.
    EXPECT_EQ(back->saldoIniziale, clb::store::Money());
    EXPECT_FALSE(back->dataApertura.isValid());
    EXPECT_EQ(*back->tipo, 2);

    // Storing again with id 3 updates the row, and a negative balance of -1234.56 comes back exact
    // to the cent.
    x.saldoIniziale = clb::store::Money::fromCents(-123456);
    x.nome = u"Conto Posta"_s;
    acc.store(x);
    EXPECT_EQ(acc.get(3)->saldoIniziale, clb::store::Money::fromCents(-123456));
    EXPECT_EQ(acc.list().last().nome, u"Conto Posta"_s);
}

TEST(Accounts, DeleteGuardCountsMovementsOnly)
{
    OpenArchive a;
    Accounts acc(a.db());
    for (int i = 0; i < 3; ++i)
        addMovement(a.db(), 1, 4);
    addDueDate(a.db(), 2, 4);

    // movementCount reads contalibro only, and the refusal text puts the count, 3, into its
    // message.
    EXPECT_EQ(acc.movementCount(1), 3);
    EXPECT_EQ(acc.deleteRefusal(1),
              u"Non è possibile eliminare il conto in quanto esistono 3 movimenti relazionati al conto."_s);
    // remove applies the same guard: it throws and the account stays.
    EXPECT_THROW(acc.remove(1), Refusal);
    EXPECT_TRUE(acc.get(1));

    // Due dates do not hold an account back.
    EXPECT_TRUE(acc.deleteRefusal(2).isEmpty());
    acc.remove(2);
    EXPECT_FALSE(acc.get(2));
    // Of the template's two accounts, only account 1 is left.
    EXPECT_EQ(acc.list().size(), 1);
}

// -------------------------------------------------------------- categories

TEST(Categories, KindTexts)
{
    EXPECT_EQ(categoryKindText(0), u"Entrata"_s);
    EXPECT_EQ(categoryKindText(1), u"Uscita"_s);
    EXPECT_EQ(categoryKindText(2), u"Entrata e Uscita"_s);
    // Any value outside 0 to 2 gives empty text.
    EXPECT_TRUE(categoryKindText(-1).isEmpty());
}

TEST(Categories, DuplicateChecksIgnoreLetterCase)
{
    OpenArchive a;
    Categories cat(a.db());
    Category sub{0, 0, QStringLiteral("Università"), 4};
    cat.store(sub);
    // A category stored under a main category gets tipo -1, whatever tipo it was given.
    EXPECT_EQ(sub.tipo, -1);

    struct Case { const char* text; bool isNew; const char* remembered; const char* message; };
    // Each case is text, isNew, remembered, message. The message repeats the text as typed, so
    // "VIAGGI" and "cibo" match existing main names without regard to case. When editing, text
    // equal to the remembered name skips the search, but a rename that changes only letter case
    // still searches and finds the category's own name. Only main categories are searched, so the
    // subcategory name "università" is free.
    const Case mains[] = {
        {"  ", true, "", "Inserire la categoria!"},
        {"cibo", true, "", "Esiste già una categoria: cibo"},
        {"VIAGGI", true, "", "Esiste già una categoria: VIAGGI"},
        {"cibo", false, "Cibo", "Esiste già una categoria: cibo"},     // a rename in letter case only
        {"Cibo", false, "Cibo", ""},                                    // unchanged: no search
        {"università", true, "", ""},                                   // a subcategory's name is free
        {"Casa", true, "", ""},
    };
    for (const Case& c : mains)
        EXPECT_EQ(cat.checkMain(QString::fromUtf8(c.text), c.isNew, QString::fromUtf8(c.remembered)),
                  QString::fromUtf8(c.message)) << c.text;

    // Unicode letters too: "UNIVERSITÀ" matches "Università" under the same main category.
    EXPECT_EQ(cat.checkSub(QStringLiteral("UNIVERSITÀ"), 4, true, QString()),
              QStringLiteral("Esiste già una sottocategoria: UNIVERSITÀ, per la categoria: Cibo"));
    // When editing, the remembered name does not clash with itself.
    EXPECT_TRUE(cat.checkSub(QStringLiteral("Università"), 4, false, QStringLiteral("Università")).isEmpty());
    // Two main categories may have subcategories of the same name.
    EXPECT_TRUE(cat.checkSub(QStringLiteral("Università"), 5, true, QString()).isEmpty());
    // A null name is refused like a blank one.
    EXPECT_EQ(cat.checkSub(QString(), 5, true, QString()), u"Inserire la categoria!"_s);
}

TEST(Categories, StoreKeepsTextAndRefusesEmpty)
{
    OpenArchive a;
    Categories cat(a.db());
    Category c{0, 2, QStringLiteral(" Casa "), 0};
    cat.store(c);
    // The template's main categories end at 5, so this one gets 6; the spaces around the name are
    // stored as given.
    EXPECT_EQ(c.id, 6);
    EXPECT_EQ(cat.get(6)->descrizione, u" Casa "_s);
    EXPECT_EQ(cat.mains().size(), 6);

    Category empty{0, 0, QString(), 0};
    try { cat.store(empty); FAIL(); }
    catch (const Refusal& r) { EXPECT_EQ(r.message(), u"Il nome della categoria non può essere lasciata vuota."_s); }

    Category sub{0, 0, QStringLiteral("Affitto"), 6};
    cat.store(sub);
    // subs lists the subcategories under one main category; 0 is no main category's id, so subs(0)
    // is empty.
    ASSERT_EQ(cat.subs(6).size(), 1);
    EXPECT_EQ(cat.subs(6).first().tipo, -1);
    EXPECT_TRUE(cat.subs(0).isEmpty());
}

TEST(Categories, DeleteGuards)
{
    OpenArchive a;
    Categories cat(a.db());
    Category s1{0, 0, QStringLiteral("Ristorante"), 4};
    Category s2{0, 0, QStringLiteral("Spesa"), 4};
    cat.store(s1);
    cat.store(s2);
    addMovement(a.db(), 1, 3);
    addMovement(a.db(), 1, 3);
    addMovement(a.db(), 1, s1.id);
    addDueDate(a.db(), 1, 5);

    // Main category 3 has the two movements added above.
    EXPECT_EQ(cat.deleteRefusal(3), u"Non è possibile eliminare la categoria in quanto esistono 2 movimenti relazionati."_s);
    // The movement text says "1 movimenti" even for one movement; only the subcategory text below
    // changes to the singular.
    EXPECT_EQ(cat.deleteRefusal(s1.id), u"Non è possibile eliminare la categoria in quanto esistono 1 movimenti relazionati."_s);
    // Movements on a subcategory do not count for its main category; the subcategories do.
    EXPECT_EQ(cat.deleteRefusal(4), u"Non è possibile eliminare la categoria in quanto contiene 2 sottocategorie. "
                                    "Eliminare prima le sottocategorie."_s);
    EXPECT_THROW(cat.remove(4), Refusal);

    // A subcategory with no movements is removed, leaving Ristorante as the only one under 4.
    cat.remove(s2.id);
    EXPECT_EQ(cat.deleteRefusal(4), u"Non è possibile eliminare la categoria in quanto contiene 1 sottocategoria. "
                                    "Eliminare prima la sottocategoria."_s);
    // A due date does not hold a category back.
    cat.remove(5);
    // Main category 5 goes even though a due date refers to it.
    EXPECT_FALSE(cat.get(5));
    EXPECT_TRUE(cat.get(3));
}

// ---------------------------------------------------------------- contacts

TEST(Contacts, CodeProposals)
{
    // proposeCode takes the largest all-digit code plus one, padded to four digits. Codes with
    // letters or a dot are skipped. With no numeric code it gives "0001". Past four digits there
    // is no cutting: 10000 gives 10001. It uses the largest value, not the longest text or the
    // last stored: 7 and 12345 give 12346.
    struct Case { QStringList codes; const char* expected; };
    const Case cases[] = {
        {{}, "0001"},
        {{u"0001"_s}, "0002"},
        {{u"0009"_s, u"0010"_s}, "0011"},
        {{u"0009"_s, u"0010"_s, u"ABC"_s, u"12A"_s, u"1.5"_s}, "0011"},
        {{u"ZZZ"_s}, "0001"},
        {{u"9999"_s, u"10000"_s}, "10001"},
        {{u"7"_s, u"12345"_s}, "12346"},
    };
    for (const Case& c : cases) {
        // Each case starts from its own archive, so the codes of one case do not reach the next.
        OpenArchive a;
        Contacts ct(a.db());
        for (const QString& code : c.codes) {
            Contact x = contact(code);
            ct.store(x);
        }
        const QString proposal = ct.proposeCode();
        EXPECT_EQ(proposal, QString::fromUtf8(c.expected)) << c.codes.join(u',').toStdString();
        // The proposal can always be stored.
        Contact n = contact(proposal, u"Nuovo"_s);
        // The proposed code never clashes with the stored ones, so store accepts it.
        EXPECT_NO_THROW(ct.store(n)) << proposal.toStdString();
    }
}

TEST(Contacts, StoreRefusals)
{
    OpenArchive a;
    Contacts ct(a.db());
    Contact first = contact(u"0001"_s, u"Bianchi"_s);
    ct.store(first);
    EXPECT_EQ(first.id, 9);

    struct Case { const char* codice; const char* nome; const char* message; };
    // A blank code is refused like an empty one. A taken code is refused with the name of the
    // contact that holds it.
    const Case cases[] = {
        {"", "Rossi", "Il codice non può essere lasciato vuoto"},
        {"  ", "Rossi", "Il codice non può essere lasciato vuoto"},
        {"0002", "", "La denominazione non può essere lasciata vuota"},
        {"0001", "Rossi", "Il codice 0001 è già assegnato all'anagrafica \"Bianchi\".\nIndicare un codice diverso."},
    };
    for (const Case& c : cases) {
        Contact x = contact(QString::fromUtf8(c.codice), QString::fromUtf8(c.nome));
        try { ct.store(x); ADD_FAILURE() << "stored " << c.codice; }
        catch (const Refusal& r) { EXPECT_EQ(r.message(), QString::fromUtf8(c.message)); }
        // A refused store leaves the contact with id 0.
        EXPECT_EQ(x.id, 0);
    }
    // Letter codes clash without regard to case, as the unique index says.
    Contact lower = contact(u"ab1"_s);
    ct.store(lower);
    Contact upper = contact(u"AB1"_s, u"Verdi"_s);
    EXPECT_THROW(ct.store(upper), Refusal);

    // Changing a contact keeps its own code.
    first.denominazione = u"Bianchi S.p.A."_s;
    // Storing a contact that already exists compares its code with the other contacts only, so
    // keeping its own code is not a clash.
    EXPECT_NO_THROW(ct.store(first));
    EXPECT_EQ(ct.get(first.id)->denominazione, u"Bianchi S.p.A."_s);
    EXPECT_EQ(ct.list().size(), 2);
}

TEST(Contacts, Search)
{
    OpenArchive a;
    Contacts ct(a.db());
    auto add = [&](const char* code, const char* name, const char* city = "", const char* ref = "",
                   const char* note = "") {
        Contact c = contact(QString::fromUtf8(code), QString::fromUtf8(name));
        c.citta = QString::fromUtf8(city);
        c.referente = QString::fromUtf8(ref);
        c.note = QString::fromUtf8(note);
        ct.store(c);
    };
    // Stored out of order on purpose: list returns them sorted by code, 0001 before 12.
    add("0003", "Ferramenta Sud", "Napoli");
    add("0001", "Alfa S.r.l.", "Milano", "Mario");
    add("0002", "Beta 50% sconto", "Torino", "", "cliente d'oro");
    add("12", "Gamma", "Città di Castello");

    auto codes = [&](const QString& s) {
        QStringList out;
        for (const Contact& c : ct.list(s))
            out << c.codice;
        return out.join(u',');
    };
    struct Case { const char* search; const char* expected; };
    // A blank search returns everything. Any other search text goes into LIKE unescaped and
    // matched against name, town, contact person and notes, without regard to case, and also
    // matched exactly against the code.
    const Case cases[] = {
        {"", "0001,0002,0003,12"},
        {"   ", "0001,0002,0003,12"},
        {"12", "12"},                       // the code exactly, though no name holds it
        {"0002", "0002"},
        {"mario", "0001"},                  // contact person, any case
        {"d'oro", "0002"},                  // a quote is just a character
        {"CITTÀ", "12"},                    // town, Unicode case
        {"a_f", "0001"},                    // '_' stands for one character: "Alfa"
        {"o_o", "0002"},                    // "d'oro" in the notes
        {"a__f", ""},
        {"50%", "0002"},
        {"Fer%Sud", "0003"},                // '%' typed stays a wildcard
        {" Sud", "0003"},                   // not trimmed for LIKE
        {"xyz", ""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(codes(QString::fromUtf8(c.search)), QString::fromUtf8(c.expected)) << c.search;
}

TEST(Contacts, AddressLine)
{
    struct Case { const char* ind; const char* cap; const char* citta; const char* prov; const char* naz; const char* line; };
    // Each part that is present is appended with its own separator: the street, " - " before the
    // postcode, a space before the town, " (MI)" for the province and a space before the nation.
    // So a town alone begins with a space.
    const Case cases[] = {
        {"Via Roma 1", "20100", "Milano", "MI", "Italia", "Via Roma 1 - 20100 Milano (MI) Italia"},
        {"", "", "Milano", "MI", "", " Milano (MI)"},
        {"Via Roma 1", "", "", "", "", "Via Roma 1"},
        {"", "20100", "", "", "", " - 20100"},
        {"", "", "", "", "Francia", " Francia"},
        {"", "", "", "", "", ""},
    };
    for (const Case& c : cases) {
        Contact x;
        x.indirizzo = QString::fromUtf8(c.ind);
        x.cap = QString::fromUtf8(c.cap);
        x.citta = QString::fromUtf8(c.citta);
        x.provincia = QString::fromUtf8(c.prov);
        x.nazione = QString::fromUtf8(c.naz);
        EXPECT_EQ(addressLine(x), QString::fromUtf8(c.line));
    }
}

TEST(Contacts, CategoryLookupAndDeletes)
{
    OpenArchive a;
    Contacts ct(a.db());
    Contact c = contact(u"0001"_s);
    c.idCategoria = 3;
    ct.store(c);
    // store fills in the category name from idCategoria.
    EXPECT_EQ(c.categoria, u"Fornitori"_s);
    addMovement(a.db(), 1, 4, c.id);

    const qint64 id = ct.addCategory(QStringLiteral("Banche"));
    EXPECT_EQ(id, 5);
    // A blank name adds nothing and returns 0, so the count below stays at the template's 4 plus
    // Banche.
    EXPECT_EQ(ct.addCategory(QStringLiteral("  ")), 0);
    EXPECT_EQ(ct.categories().size(), 5);
    // categoriesByName sorts by name, so Banche comes first.
    EXPECT_EQ(ct.categoriesByName().first().categoria, u"Banche"_s);

    // A deleted category leaves its contacts without category.
    ct.removeCategory(3);
    // The contact keeps idCategoria 3, but the name lookup now finds nothing and returns empty.
    EXPECT_TRUE(ct.get(c.id)->categoria.isEmpty());
    EXPECT_EQ(ct.get(c.id)->idCategoria, 3);

    // A deleted contact leaves its movements without counterparty.
    ct.remove(c.id);
    EXPECT_FALSE(ct.get(c.id));
    // The movement still points at the deleted contact's ID, which the LEFT JOIN no longer finds,
    // so it counts as having no counterparty.
    EXPECT_EQ(a.db().scalar(QStringLiteral("SELECT COUNT(*) FROM contalibro c LEFT JOIN anagrafiche a "
                                           "ON a.ID = c.ID_controparte WHERE a.ID IS NULL")).toInt(), 1);
}
