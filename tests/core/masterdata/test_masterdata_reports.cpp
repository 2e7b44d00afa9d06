/*
 * Tests the contacts and accounts printouts by paginating their built-in layouts over sample
 * records and checking where each text lands on the page. Positions are in millimetres, and the
 * tests also check fonts and alignment. Each test builds records and turns them into report data
 * with contactsReportData or accountsReportData. It then runs reports::paginate with a fixed print
 * date, so the footer date is the same on every run. Items are found by their printed text with
 * findText or by element name with findNamed. The custom-layout test writes files into a TestHome
 * so the loader can pick up, or refuse, a replacement layout.
 */
#include <gtest/gtest.h>
#include <QFile>
#include "TestHome.h"
#include "core/masterdata/MasterDataReports.h"
#include "core/reports/Pagination.h"

using namespace Qt::StringLiterals;

using namespace clb;
using namespace clb::masterdata;
using clb::test::TestHome;

namespace {

// Fills every field of a contact so that each labelled row of the block is printed; the texts
// expected in the first test are built from these values.
Contact full(const QString& code, const QString& name)
{
    Contact c;
    c.codice = code;
    c.denominazione = name;
    c.indirizzo = QStringLiteral("Via Roma 1");
    c.cap = QStringLiteral("20100");
    c.citta = QStringLiteral("Milano");
    c.provincia = QStringLiteral("MI");
    c.nazione = QStringLiteral("Italia");
    c.referente = QStringLiteral("Mario");
    c.telefono = QStringLiteral("02 123");
    c.fax = QStringLiteral("02 124");
    c.cellulare = QStringLiteral("333 1");
    c.altro = QStringLiteral("800 1");
    c.email = QStringLiteral("a@b.it");
    c.pec = QStringLiteral("a@pec.it");
    c.web = QStringLiteral("www.b.it");
    c.note = QStringLiteral("breve");
    c.partitaIva = QStringLiteral("12345678903");
    c.codiceFiscale = QStringLiteral("RSSMRA85T10A562S");
    c.iban = QStringLiteral("IT60X0542811101000000123456");
    return c;
}

// Pins the print date so the footer shows 15/05/2026 whatever the clock says.
reports::RenderOptions at2026()
{
    reports::RenderOptions o;
    o.printDate = QDateTime(QDate(2026, 5, 15), QTime(10, 30));
    return o;
}

void expectRect(const reports::PlacedItem* it, double x, double y, double w, const char* what)
{
    // A failed ASSERT here ends only this helper, and the calling test goes on to its next check;
    // the item's height is left unchecked.
    ASSERT_TRUE(it) << what;
    EXPECT_NEAR(it->rect.left(), x, 0.01) << what;
    EXPECT_NEAR(it->rect.top(), y, 0.01) << what;
    EXPECT_NEAR(it->rect.width(), w, 0.01) << what;
}

} // namespace

TEST(ContactsPrintout, BlocksAreLaidOutAtTheirPositions)
{
    // A single contact fits on one page, so there is exactly one page to inspect.
    const auto doc = reports::paginate(contactsLayout(), contactsReportData({full(u"0001"_s, u"Alfa S.r.l."_s)}), at2026());
    ASSERT_EQ(doc.pageCount(), 1);
    const auto& p = doc.pages[0];

    // Margins of 10 mm; the title takes the top, the first block follows it.
    const reports::PlacedItem* title = p.findText(u"Elenco Anagrafiche"_s);
    expectRect(title, 10, 10, 190, "title");
    EXPECT_TRUE(title->font.bold);
    EXPECT_DOUBLE_EQ(title->font.size, 14.25);
    EXPECT_EQ(title->font.family, u"Arial"_s);

    const reports::PlacedItem* name = p.findText(u"Alfa S.r.l.  (0001)"_s);
    ASSERT_TRUE(name);
    // Every row below is placed relative to the top of the name row rather than at fixed page
    // coordinates, since the block starts wherever the title ends.
    const double top = name->rect.top();
    EXPECT_GE(top, title->rect.bottom());
    EXPECT_TRUE(name->font.bold);
    EXPECT_DOUBLE_EQ(name->font.size, 9);
    EXPECT_TRUE(name->fill.isValid());

    // Each row gives the expected text, left edge, offset below the block top, width and point
    // size. Full-width rows are 190 mm, left halves are 94 mm, and right halves start at 105 mm
    // with 95 mm. The 8-point rows step by 4.4 mm: 14.9, 19.3, 23.7. The address fields join into
    // one line, and the VAT is printed with an IT prefix although the contact stores it without
    // one.
    struct Row { const char* text; double x, dy, w, size; };
    const Row rows[] = {
        {"Alfa S.r.l.  (0001)", 10, 0, 190, 9},
        {"Via Roma 1 - 20100 Milano (MI) Italia", 10, 5, 190, 9},
        {"Referente: Mario", 10, 10.5, 190, 8},
        {"Telefono: 02 123", 10, 14.9, 94, 8},
        {"Fax: 02 124", 105, 14.9, 95, 8},
        {"Cellulare: 333 1", 10, 19.3, 94, 8},
        {"Altro: 800 1", 105, 19.3, 95, 8},
        {"E-Mai: a@b.it", 10, 23.7, 190, 8},
        {"Pec: a@pec.it", 10, 28.1, 94, 8},
        {"P. IVA: IT12345678903   C.F.: RSSMRA85T10A562S", 105, 28.1, 95, 8},
        {"Web: www.b.it", 10, 32.5, 94, 8},
        {"IBAN: IT60X0542811101000000123456", 105, 32.5, 95, 8},
        {"Note: breve", 10, 37.1, 190, 8},
    };
    for (const Row& r : rows) {
        // A missing text makes expectRect fail with the row's text as its message, and the font
        // check is skipped for that row.
        const reports::PlacedItem* it = p.findText(QString::fromUtf8(r.text));
        expectRect(it, r.x, top + r.dy, r.w, r.text);
        if (it) {
            EXPECT_DOUBLE_EQ(it->font.size, r.size) << r.text;
        }
    }
    const reports::PlacedItem* sep = p.findNamed(u"Linea"_s);
    // The grey separator sits 41.8 mm below the block top, under the notes row, and is 1 mm wider
    // than the text rows.
    expectRect(sep, 10, top + 41.8, 191, "line");

    // Page footer: the site underlined at the left, the page count centred, the date at the right.
    const reports::PlacedItem* site = p.findText(QString::fromLatin1(kMakerSite));
    ASSERT_TRUE(site);
    EXPECT_TRUE(site->font.underline);
    EXPECT_NEAR(site->rect.left(), 10, 0.01);
    const reports::PlacedItem* count = p.findText(u"1 di 1"_s);
    // The footer's vertical place is not fixed, so the count's own top is passed back and only its
    // left edge and width are really checked; the date must share that top.
    expectRect(count, 66.5, count ? count->rect.top() : 0, 77, "page count");
    EXPECT_EQ(count->align, reports::HAlign::Center);
    const reports::PlacedItem* date = p.findText(u"15/05/2026"_s);
    expectRect(date, 175, count->rect.top(), 25, "print date");
    EXPECT_EQ(date->align, reports::HAlign::Right);
    // A top beyond 250 mm shows the footer sits at the foot of the page, not right after the
    // single block.
    EXPECT_GT(count->rect.top(), 250);
}

TEST(ContactsPrintout, LongNotesGrowTheBlockAndPagesAreCounted)
{
    // The first contact carries a 200-word note so its block grows. Eleven more contacts, coded
    // 0002 to 0012 by padding i to four digits, push the list onto a second page.
    QList<Contact> list;
    Contact longNote = full(u"0001"_s, u"Alfa"_s);
    longNote.note = u"parola "_s.repeated(200);
    list << longNote;
    for (int i = 2; i <= 12; ++i)
        list << full(QStringLiteral("%1").arg(i, 4, 10, QLatin1Char('0')), QStringLiteral("Nome %1").arg(i));
    const auto doc = reports::paginate(contactsLayout(), contactsReportData(list), at2026());
    ASSERT_GE(doc.pageCount(), 2);

    const auto& p = doc.pages[0];
    const reports::PlacedItem* note = p.findNamed(u"Note"_s);
    ASSERT_TRUE(note);
    // More than three lines shows the long note was wrapped over several lines.
    EXPECT_GT(note->lines.size(), 3);
    // The grey line moves under the grown notes, and the next block starts below it.
    const reports::PlacedItem* sep = p.findNamed(u"Linea"_s);
    ASSERT_TRUE(sep);
    EXPECT_GE(sep->rect.top(), note->rect.bottom() - 0.01);
    const reports::PlacedItem* next = p.findText(u"Nome 2  (0002)"_s);
    ASSERT_TRUE(next);
    EXPECT_GE(next->rect.top(), sep->rect.top());
    // Every page shows its number and the total, so the last page reads "N di N" and the first "1
    // di N".
    const QString last = QStringLiteral("%1 di %1").arg(doc.pageCount());
    EXPECT_TRUE(doc.pages.back().findText(last));
    EXPECT_TRUE(doc.pages[0].findText(QStringLiteral("1 di %1").arg(doc.pageCount())));
}

TEST(ContactsPrintout, CustomLayoutReplacesTheBuiltInOne)
{
    TestHome home;
    QString warning;
    // With no custom file in the home, the built-in layout is returned, and its title is
    // Anagrafiche.
    EXPECT_EQ(contactsReportLayout(home.paths(), &warning).title, u"Anagrafiche"_s);

    // The custom layout starts from the built-in one, changes its title and the Titolo text, and
    // is saved under the fixed custom file name.
    reports::Layout custom = contactsLayout();
    custom.title = u"Personale"_s;
    custom.setText(u"Titolo"_s, u"Rubrica clienti"_s);
    custom.saveFile(home.paths().file(QString::fromLatin1(kContactsCustomLayout)));
    const reports::Layout loaded = contactsReportLayout(home.paths(), &warning);
    EXPECT_EQ(loaded.title, u"Personale"_s);
    const auto doc = reports::paginate(loaded, contactsReportData({full(u"0001"_s, u"Alfa"_s)}), at2026());
    EXPECT_TRUE(doc.pages[0].findText(u"Rubrica clienti"_s));
    // The built-in title text must be gone, which shows the saved layout replaced the built-in one
    // rather than adding to it.
    EXPECT_FALSE(doc.pages[0].findText(u"Elenco Anagrafiche"_s));

    // An unreadable file falls back to the built-in layout and says why.
    home.writeFile(QString::fromLatin1(kContactsCustomLayout), "not a layout");
    // Clearing first makes the non-empty check below prove that this call wrote the warning.
    warning.clear();
    EXPECT_EQ(contactsReportLayout(home.paths(), &warning).title, u"Anagrafiche"_s);
    EXPECT_FALSE(warning.isEmpty());
}

TEST(AccountsPrintout, HeadingAndOneLinePerAccount)
{
    // Two accounts of different types. Type 6 prints in the kind column as Carta Credito, on the
    // same row as its name.
    Account a;
    a.id = 1;
    a.tipo = 0;
    a.nome = u"Cassa"_s;
    Account b;
    b.id = 2;
    b.tipo = 6;
    b.nome = u"Visa"_s;
    const auto doc = reports::paginate(accountsLayout(), accountsReportData({a, b}, u"Rossi S.r.l."_s, u"Milano"_s),
                                       at2026());
    ASSERT_EQ(doc.pageCount(), 1);
    const auto& p = doc.pages[0];
    const reports::PlacedItem* firm = p.findText(u"Rossi S.r.l."_s);
    ASSERT_TRUE(firm);
    // The firm name heads the page, centred at 26.25 points, and its town is printed too.
    EXPECT_DOUBLE_EQ(firm->font.size, 26.25);
    EXPECT_EQ(firm->align, reports::HAlign::Center);
    ASSERT_TRUE(p.findText(u"Milano"_s));
    // The heading and column titles sit at fixed places. The kind column starts at 10 mm and is 51
    // mm wide; the name column starts at 62 mm and runs to the right margin.
    expectRect(p.findText(u"Lista Conti:"_s), 10, 40, 190, "heading");
    expectRect(p.findText(u"Tipo"_s), 10, 52, 51, "kind heading");
    expectRect(p.findText(u"Nome Conto"_s), 62, 52, 138, "name heading");
    const reports::PlacedItem* cassa = p.findText(u"Cassa"_s);
    const reports::PlacedItem* visa = p.findText(u"Visa"_s);
    const reports::PlacedItem* card = p.findText(u"Carta Credito"_s);
    ASSERT_TRUE(cassa && visa && card);
    EXPECT_NEAR(card->rect.left(), 10, 0.01);
    EXPECT_NEAR(visa->rect.left(), 62, 0.01);
    // The kind and name of one account share a row, and the second account's row is lower, so rows
    // follow the given order.
    EXPECT_NEAR(card->rect.top(), visa->rect.top(), 0.01);
    EXPECT_GT(visa->rect.top(), cassa->rect.top());
}
