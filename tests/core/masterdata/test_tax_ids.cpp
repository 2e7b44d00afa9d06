/*
 * Checks the tax identifier validators and how a stored contact keeps and finds these identifiers.
 * The first test runs a table of VAT numbers, fiscal codes and IBANs through checkVatNumber,
 * checkFiscalCode or checkIban. It checks only that the returned message is empty or contains an
 * expected fragment. The second test stores a contact in a test archive, reads it back in
 * normalised form, and searches by parts of each identifier.
 */
#include <gtest/gtest.h>
#include "TestHome.h"
#include "core/masterdata/Contacts.h"
#include "core/masterdata/TaxIds.h"

using namespace Qt::StringLiterals;

using namespace clb::masterdata;

TEST(TaxIds, CheckDigitsAreToldNotGuessed)
{
    // An empty says means the value is accepted and no message comes back; otherwise the message
    // must contain that fragment, so the wording around it can change. The table expects these to
    // be accepted: an empty VAT, a nine-digit DE VAT, an 11-digit number given as a fiscal code,
    // and an IBAN in lower case with spaces.
    struct Case { const char* kind; const char* country; const char* value; const char* says; };
    const Case cases[] = {
        {"vat", "IT", "01234567897", ""}, {"vat", "", "12345678903", ""},
        {"vat", "IT", "01234567890", "cifra di controllo"}, {"vat", "IT", "1234567890", "11 cifre"},
        {"vat", "IT", "0123456789A", "11 cifre"}, {"vat", "DE", "123456789", ""}, {"vat", "D1", "123", "due lettere"},
        {"vat", "FR", "12 345", "da 2 a 28"}, {"vat", "IT", "", ""},
        {"cf", "", "RSSMRA85T10A562S", ""}, {"cf", "", "rssmra85t10a562s", ""},
        {"cf", "", "RSSMRA85T10A562T", "carattere di controllo"}, {"cf", "", "01234567897", ""},
        {"cf", "", "01234567890", "cifra di controllo"}, {"cf", "", "RSSMRA85", "16 caratteri"},
        {"iban", "", "IT60X0542811101000000123456", ""}, {"iban", "", "it60 x054 2811 1010 0000 0123 456", ""},
        {"iban", "", "DE89370400440532013000", ""}, {"iban", "", "IT61X0542811101000000123456", "cifre di controllo"},
        {"iban", "", "IT60X054281110100000012345", "27 caratteri"}, {"iban", "", "1234", "due lettere"},
    };
    for (const Case& c : cases) {
        const QString v = QString::fromLatin1(c.value);
        const QString r = QLatin1String(c.kind) == QLatin1String("vat") ? checkVatNumber(QString::fromLatin1(c.country), v)
                          : QLatin1String(c.kind) == QLatin1String("cf") ? checkFiscalCode(v)
                                                                           : checkIban(v);
        if (*c.says == 0)
            EXPECT_TRUE(r.isEmpty()) << c.value << ": " << r.toStdString();
        else
            EXPECT_TRUE(r.contains(QString::fromUtf8(c.says))) << c.value << ": " << r.toStdString();
    }
}

TEST(TaxIds, ContactsKeepAndFindThem)
{
    clb::test::OpenArchive a;
    Contacts contacts(a.db());
    Contact c;
    c.codice = QStringLiteral("F1");
    c.denominazione = QStringLiteral("Alfa");
    c.partitaIva = QStringLiteral("12345678903");
    c.codiceFiscale = QStringLiteral("rssmra85t10a562s");
    c.codiceDestinatario = QStringLiteral("abc1234");
    c.iban = QStringLiteral("it60 x054 2811 1010 0000 0123 456");
    // Lower case and spaces in the input raise no warning.
    EXPECT_TRUE(Contacts::warnings(c).isEmpty());
    contacts.store(c);
    const auto back = contacts.get(c.id);
    ASSERT_TRUE(back);
    // Stored values come back upper-cased with spaces removed, and vatId() puts the IT prefix
    // before the stored VAT number.
    EXPECT_EQ(back->vatId(), u"IT12345678903"_s);
    EXPECT_EQ(back->codiceFiscale, u"RSSMRA85T10A562S"_s);
    EXPECT_EQ(back->codiceDestinatario, u"ABC1234"_s);
    EXPECT_EQ(back->iban, u"IT60X0542811101000000123456"_s);
    // A search matches part of the VAT with or without its prefix, and a leading part of the
    // fiscal code or of the compact IBAN.
    for (const char* search : {"12345678903", "IT1234567", "RSSMRA", "IT60X054"})
        EXPECT_EQ(contacts.list(QString::fromLatin1(search)).size(), 1) << search;
    EXPECT_TRUE(contacts.list(QStringLiteral("99999")).isEmpty());
    // Altering one check digit of the IBAN gives exactly one warning; the contact is only checked
    // here, not stored again.
    c.iban = QStringLiteral("IT61X0542811101000000123456");
    EXPECT_EQ(Contacts::warnings(c).size(), 1);
}
