/*
 * Tests the single company row in azienda, including creating it again after it is deleted, and
 * the Nations list. Adding, renaming and removing a nation must leave the nation text stored on
 * contacts unchanged.
 */
#include <gtest/gtest.h>
#include "TestHome.h"
#include "core/masterdata/Company.h"
#include "core/masterdata/Nations.h"

using namespace clb;
using namespace clb::test;

TEST(Company, SavesTheRowAndRecreatesALostOne)
{
    OpenArchive a;
    masterdata::CompanyData d = masterdata::Company::load(a.db());
    // The template archive already holds the company row, with id 1.
    EXPECT_EQ(d.id, 1);
    d.denominazione = QStringLiteral("Rossi & Figli S.r.l.");
    d.citta = QStringLiteral("Forlì");
    d.nazione = QStringLiteral("Italia");
    masterdata::Company::save(a.db(), d);
    EXPECT_EQ(clb::masterdata::Company::GetDenominazione(a.db()), QStringLiteral("Rossi & Figli S.r.l."));
    EXPECT_EQ(masterdata::Company::load(a.db()).citta, QStringLiteral("Forlì"));

    a.db().exec(QStringLiteral("DELETE FROM azienda"));
    masterdata::CompanyData lost = masterdata::Company::load(a.db());
    // With the table empty, load returns id 0, so the next save inserts a new row instead of
    // updating one.
    EXPECT_EQ(lost.id, 0);
    lost.denominazione = QStringLiteral("Nuova");
    const qint64 id = masterdata::Company::save(a.db(), lost);
    EXPECT_GT(id, 0);
    EXPECT_EQ(a.db().scalar(QStringLiteral("SELECT COUNT(*) FROM azienda")).toInt(), 1);
    EXPECT_EQ(clb::masterdata::Company::GetDenominazione(a.db()), QStringLiteral("Nuova"));
}

TEST(Nations, AddRenameDeleteLeaveContactsAlone)
{
    OpenArchive a;
    masterdata::Nations n(a.db());
    // The template archive holds 7 nations.
    EXPECT_EQ(n.count(), 7);
    const qint64 id = n.add(QStringLiteral("Austria"));
    EXPECT_EQ(id, 9);   // the template's counter continues
    EXPECT_EQ(clb::masterdata::Nations(a.db()).ListaNazioni().indexOf(QStringLiteral("Austria")), 0);   // alphabetical place
    a.db().exec(QStringLiteral("INSERT INTO anagrafiche (codice, denominazione, nazione) VALUES ('C1', 'Huber', 'Austria')"));
    n.rename(id, QStringLiteral("Österreich"));
    EXPECT_TRUE(clb::masterdata::Nations(a.db()).ListaNazioni().contains(QStringLiteral("Österreich")));
    n.remove(id);
    EXPECT_EQ(n.count(), 7);
    // Neither rename nor remove touched anagrafiche: the contact still reads 'Austria'.
    EXPECT_EQ(a.db().scalar(QStringLiteral("SELECT COUNT(*) FROM anagrafiche WHERE nazione = 'Austria'")).toInt(), 1);
}
