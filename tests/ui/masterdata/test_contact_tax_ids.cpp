/*
 * Checks that the contact page tests the tax number when a contact is saved. A wrong number is
 * told to the user, the contact is stored only if the user confirms it, and the search finds a
 * stored number by its "IT" form.
 */
#include <gtest/gtest.h>
#include <QLineEdit>
#include "WindowFixture.h"
#include "ui/kit/GridView.h"
#include "ui/masterdata/TFAnagrafiche.h"

using namespace clb;
using clb::test::child;
using clb::test::click;
using clb::test::type;
using clb::test::WindowFixture;
using clb::ui::kit::PromptAnswer;

TEST(Anagrafiche, TaxNumbersAreCheckedToldAndSearchable)
{
    WindowFixture f;
    ui::masterdata::TFAnagrafiche page(f.ctx);
    page.run(ui::kit::PageCommand::New);
    type(&page, "EDenominazione", "Alfa Spa");
    type(&page, "EPartitaIva", "12345678900");   // wrong check digit
    type(&page, "EIban", "IT60 X054 2811 1010 0000 0123 456");
    // Answering No to the warning leaves the contact unsaved and the form as typed.
    f.prompt.answers = {PromptAnswer::No};
    click(&page, "BConferma");
    ASSERT_EQ(f.prompt.asked.size(), 1);
    EXPECT_TRUE(f.prompt.lastText().contains("cifra di controllo")) << f.prompt.lastText().toStdString();
    EXPECT_FALSE(f.prompt.lastText().contains("IBAN"));
    EXPECT_EQ(f.count("SELECT COUNT(*) FROM anagrafiche"), 0);
    EXPECT_EQ(child<QLineEdit>(&page, "EPartitaIva")->text(), "12345678900");   // still there to correct

    f.prompt.answers = {PromptAnswer::Yes};   // the user knows better
    click(&page, "BConferma");
    EXPECT_EQ(f.count("SELECT COUNT(*) FROM anagrafiche WHERE partita_iva = '12345678900' "
                      "AND iban = 'IT60X0542811101000000123456'"), 1);

    page.run(ui::kit::PageCommand::New);
    type(&page, "EDenominazione", "Beta");
    type(&page, "EPartitaIva", "09876543217");
    f.prompt.clear();
    click(&page, "BConferma");
    EXPECT_TRUE(f.prompt.asked.isEmpty());   // a right number asks nothing
    // The search text carries an "IT" prefix; the grid lists the number in that form, as the last
    // check shows.
    type(&page, "ECerca", "IT0987654");
    ASSERT_EQ(page.grid()->rowCount(), 1);
    EXPECT_EQ(page.grid()->value(0, "denominazione").toString(), "Beta");
    EXPECT_EQ(page.grid()->value(0, "partita_iva").toString(), "IT09876543217");
}
