/*
 * Tests importing electronic invoices. Loader reads the files, Importer::preview turns them into a
 * plan of rows with a state each and writes nothing, and Importer::run writes contacts, due dates
 * and invoice records and copies the files into the archive's invoice folder. The cases cover both
 * directions, credit notes, new and existing contacts, installment dates, importing the same batch
 * twice, rollback when a due date is refused, a missing company VAT number, and invoice files
 * copied to a movement's attachments.
 */
#include <gtest/gtest.h>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include "DueFixture.h"
#include "InvoiceFixtures.h"

// The fixtures name only the fields a case is about.
#pragma GCC diagnostic ignored "-Wmissing-field-initializers"
#include "core/duedates/DueDate.h"
#include "core/einvoice/Importer.h"
#include "core/einvoice/InvoiceFiles.h"
#include "core/einvoice/Loader.h"
#include "core/masterdata/Company.h"
#include "core/masterdata/Contacts.h"
#include "core/masterdata/Refusal.h"

using namespace Qt::StringLiterals;

using namespace clb::einvoice;
using clb::store::Money;
namespace fe = clb::test::fe;

namespace {

// Dereferences the parsed result, so it is only for amounts the test knows are valid.
Money eur(const char* s) { return *parseAmount(QString::fromLatin1(s)); }

// Gives the company a name and VAT number unless asked not to, so the importer can tell issued
// from received invoices. root is the invoice folder for this archive.
struct ImportArchive : clb::test::DueArchive {
    QString root;
    explicit ImportArchive(bool firmVat = true)
    {
        if (firmVat) {
            clb::masterdata::CompanyData c = clb::masterdata::Company::load(db());
            c.denominazione = QStringLiteral("Ditta Prova Srl");
            c.partitaIva = QStringLiteral("01234567897");
            clb::masterdata::Company::save(db(), c);
        }
        root = InvoiceFiles::rootFor(archive);
    }
    // Serialises a fixture to XML and loads it as if read from a file of the given name.
    Document doc(const QString& name, const fe::File& f) const
    {
        return Loader().readBytes(name, name, fe::xml(f));
    }
    ImportPlan plan(std::vector<Document> docs)
    {
        return Importer(db()).preview(std::move(docs));
    }
    // Every importable row without a proposal gets account 1 and category 3.
    ImportResult run(ImportPlan& p)
    {
        for (PlanRow& r : p.rows)
            if (r.importable() && r.idConto == 0) {
                r.idConto = 1;
                r.idCategoria = 3;
            }
        // The clock's fixed time is passed as the import time.
        return Importer(db()).run(p, root, clock->now());
    }
    // Each scadenzario row, in ID order, becomes one line: E or U, due date, amount, description,
    // reference, document date and counterparty name. Both dates are cut to their first 10
    // characters.
    QStringList dueRows()
    {
        QStringList out;
        clb::store::Query q(db(), QStringLiteral(
            "SELECT s.tipo_scadenza, s.data_scadenza, s.importo, s.operazione, s.riferimento, s.data_documento,"
            " a.denominazione FROM scadenzario s LEFT JOIN anagrafiche a ON a.ID = s.ID_controparte ORDER BY s.ID"));
        q.exec();
        while (q.next())
            out << QStringLiteral("%1|%2|%3|%4|%5|%6|%7")
                       .arg(q.value(0).toInt() == 0 ? QStringLiteral("E") : QStringLiteral("U"),
                            q.value(1).toString().left(10), q.money(QStringLiteral("importo")).toPlain(),
                            q.value(3).toString(), q.value(4).toString(), q.value(5).toString().left(10),
                            q.value(6).toString());
        return out;
    }
    int rows(const char* table) { return count(QStringLiteral("SELECT COUNT(*) FROM ") + QLatin1String(table)); }
};

// A received invoice: the fixture's default parties are used, so the supplier is not the company.
// Only the number and the installments are set.
fe::File received(const QString& numero, QList<fe::Pay> pays = {})
{
    fe::File f;
    f.bodies[0].numero = numero;
    f.bodies[0].pagamenti = pays;
    return f;
}

// An issued invoice: the company is the seller and the fixture customer is the buyer.
fe::File issued(const QString& numero)
{
    fe::File f;
    f.cedente = fe::firm();
    f.cessionario = fe::customer();
    f.bodies[0].numero = numero;
    return f;
}

} // namespace

TEST(EinvoiceImport, BothDirectionsCreditNotesAndNewContactsBecomeDueDates)
{
    ImportArchive a;
    // Two installments of 61.00. The first carries an IBAN, which ends up on the new supplier
    // contact.
    fe::File two = received(QStringLiteral("A-1"), {fe::Pay{QStringLiteral("61.00"), QStringLiteral("2026-04-30"), {}, {},
                                                            QStringLiteral("IT60X0542811101000000123456")},
                                                    fe::Pay{QStringLiteral("61.00"), QStringLiteral("2026-05-31")}});
    fe::File credit = received(QStringLiteral("NC-1"), {fe::Pay{QStringLiteral("12.20"), QStringLiteral("2026-04-15")}});
    // TD04 is a credit note, and its summary gives the 12.20 total.
    credit.bodies[0].tipo = QStringLiteral("TD04");
    credit.bodies[0].riepilogo = {fe::Summary{QStringLiteral("22.00"), QStringLiteral("10.00"), QStringLiteral("2.20")}};
    fe::File foreign = received(QStringLiteral("2026-77"));
    foreign.cedente = fe::Party{QStringLiteral("DE"), QStringLiteral("123456789"), QString(), QStringLiteral("Lieferant GmbH"),
                                QString(), QString(), QStringLiteral("Hauptstrasse"), QStringLiteral("5"),
                                QStringLiteral("10115"), QStringLiteral("Berlin"), QString(), QStringLiteral("DE")};
    foreign.bodies[0].riepilogo = {fe::Summary{QStringLiteral("0.00"), QStringLiteral("500.00"), QStringLiteral("0.00")}};
    fe::File selfInvoice = received(QStringLiteral("AF-1"));
    // TD17 is a document type the importer does not handle, so its row is shown unselected and is
    // not imported.
    selfInvoice.bodies[0].tipo = QStringLiteral("TD17");

    ImportPlan p = a.plan({a.doc(QStringLiteral("a.xml"), two), a.doc(QStringLiteral("b.xml"), issued(QStringLiteral("V-9"))),
                           a.doc(QStringLiteral("c.xml"), credit), a.doc(QStringLiteral("d.xml"), foreign),
                           a.doc(QStringLiteral("e.xml"), selfInvoice)});
    ASSERT_EQ(p.rows.size(), 5u);
    using S = PlanRow::State;
    EXPECT_EQ(p.rows[0].state, S::ContattoNuovo);
    EXPECT_EQ(p.rows[0].direction, Direction::Ricevuta);
    EXPECT_EQ(p.rows[1].direction, Direction::Emessa);
    EXPECT_EQ(p.rows[1].counterpartyName, u"Cliente Beta Snc"_s);
    EXPECT_EQ(p.rows[2].state, S::ContattoNuovo);   // the same supplier as the first: made once
    EXPECT_EQ(p.rows[4].state, S::TipoNonGestito);
    EXPECT_TRUE(p.rows[4].stateText().contains(QStringLiteral("TD17"))) << p.rows[4].stateText().toStdString();
    EXPECT_FALSE(p.rows[4].selected);
    EXPECT_EQ(a.rows("scadenzario"), 0);   // the preview writes nothing
    EXPECT_EQ(a.rows("anagrafiche"), 0);

    const ImportResult res = a.run(p);
    // Four of the five documents go in. Three new contacts are made (the supplier shared by two
    // files, the customer and the foreign supplier), and five due dates: 2 + 1 + 1 + 1.
    EXPECT_EQ(res.imported, 4);
    EXPECT_EQ(res.newContacts, 3);
    EXPECT_EQ(res.dueDates, 5);
    EXPECT_EQ(res.summary(), QStringLiteral("4 fatture importate, 1 non importata"));
    const QString alfa = QStringLiteral("Fornitore Alfa Spa");
    // A received invoice becomes a payment (U). The received credit note becomes a receipt (E),
    // and the issued invoice becomes a receipt for its full 122.00.
    EXPECT_EQ(a.dueRows(), QStringList({
        u"U|2026-04-30|61,00|Fattura N. A-1 del 10/03/2026 – "_s + alfa + u"|A-1|2026-03-10|"_s + alfa,
        u"U|2026-05-31|61,00|Fattura N. A-1 del 10/03/2026 – "_s + alfa + u"|A-1|2026-03-10|"_s + alfa,
        // issued, without payment data: the total at the document date
        QStringLiteral("E|2026-03-10|122,00|Fattura N. V-9 del 10/03/2026 – Cliente Beta Snc|V-9|2026-03-10|Cliente Beta Snc"),
        // a received credit note brings money back
        u"E|2026-04-15|12,20|Fattura N. NC-1 del 10/03/2026 – "_s + alfa + u"|NC-1|2026-03-10|"_s + alfa,
        QStringLiteral("U|2026-03-10|500,00|Fattura N. 2026-77 del 10/03/2026 – Lieferant GmbH|2026-77|2026-03-10|Lieferant GmbH"),
    }));
    clb::masterdata::Contacts contacts(a.db());
    const QList<clb::masterdata::Contact> all = contacts.list();
    ASSERT_EQ(all.size(), 3);
    EXPECT_EQ(all[0].denominazione, alfa);
    EXPECT_EQ(all[0].categoria, u"Fornitori"_s);
    EXPECT_EQ(all[0].vatId(), u"IT12345678903"_s);
    EXPECT_EQ(all[0].indirizzo, u"Via Dante 7"_s);
    EXPECT_EQ(all[0].citta, u"Torino"_s);
    EXPECT_EQ(all[0].iban, u"IT60X0542811101000000123456"_s);
    EXPECT_EQ(all[1].categoria, u"Clienti"_s);
    EXPECT_EQ(all[1].codiceDestinatario, u"ABC1234"_s);
    EXPECT_EQ(all[2].vatId(), u"DE123456789"_s);
    EXPECT_EQ(all[2].nazione, u"Germania"_s);
    // The third new contact gets code 0003. The foreign one also gets its country name from the
    // country code.
    EXPECT_EQ(all[2].codice, u"0003"_s);
    // the originals are kept under program names, one folder per invoice
    ASSERT_EQ(res.invoiceIds.size(), 4u);
    InvoiceFiles files(a.root);
    for (qint64 id : res.invoiceIds)
        EXPECT_EQ(files.files(id), QStringList({u"fattura.xml"_s}));
    // Due dates keep a link to their invoice: the first invoice has two.
    EXPECT_EQ(a.count(QStringLiteral("SELECT COUNT(*) FROM scadenzario WHERE ID_fattura = ?"), {res.invoiceIds[0]}), 2);
}

// The due date comes from the explicit date when present. Otherwise a start date plus days is used
// (31/03 + 30 = 30/04), or days counted from the document date (10/03 + 60 = 09/05). With no terms
// at all, the document date is used.
TEST(EinvoiceImport, InstallmentDatesFollowTheTerms)
{
    ImportArchive a;
    struct Case { fe::Pay pay; QDate expected; };
    const Case cases[] = {
        {fe::Pay{QStringLiteral("122.00"), QStringLiteral("2026-06-01")}, QDate(2026, 6, 1)},
        {fe::Pay{QStringLiteral("122.00"), {}, QStringLiteral("2026-03-31"), QStringLiteral("30")}, QDate(2026, 4, 30)},
        {fe::Pay{QStringLiteral("122.00"), {}, {}, QStringLiteral("60")}, QDate(2026, 5, 9)},   // from the document date
        {fe::Pay{QStringLiteral("122.00")}, QDate(2026, 3, 10)},
    };
    for (const Case& c : cases) {
        ImportPlan p = a.plan({a.doc(QStringLiteral("x.xml"), received(QStringLiteral("T"), {c.pay}))});
        ASSERT_EQ(p.rows[0].installments.size(), 1u);
        EXPECT_EQ(p.rows[0].installments[0].data, c.expected) << c.pay.giorni.toStdString();
        EXPECT_EQ(p.rows[0].installments[0].importo, eur("122"));
    }
}

// The zip holds a file with two bodies, a signed issued invoice, a file that is not an invoice,
// and a copy of the first file. That makes 2 + 1 + 1 + 2 = 6 plan rows, and rows 4 and 5 are the
// copy's bodies.
TEST(EinvoiceImport, ImportingTheSameZipTwiceChangesNothing)
{
    ImportArchive a;
    QTemporaryDir dir;
    fe::File twoBodies = received(QStringLiteral("5"));
    twoBodies.bodies << fe::Body{};
    twoBodies.bodies[1].numero = QStringLiteral("6");
    const QString zip = dir.path() + QStringLiteral("/lotto.zip");
    {
        QFile f(zip);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(fe::zip({{"uno.xml", fe::xml(twoBodies)}, {"due.xml.p7m", fe::sign(fe::xml(issued(QStringLiteral("V-1"))))},
                         {"uno_MT_001.xml", "<x/>"}, {"copia.xml", fe::xml(twoBodies)}}));
    }
    ImportPlan first = a.plan(Loader().load({zip}));
    ASSERT_EQ(first.rows.size(), 6u);
    // the copy inside the same batch is not imported twice either
    EXPECT_EQ(first.rows[4].state, PlanRow::State::GiaImportata);
    EXPECT_EQ(first.rows[5].state, PlanRow::State::GiaImportata);
    const ImportResult r1 = a.run(first);
    EXPECT_EQ(r1.imported, 3);
    // Three invoices go in, the copy's two bodies count as already present, and the metadata file
    // counts as not an invoice.
    EXPECT_EQ(r1.summary(), QStringLiteral("3 fatture importate, 2 già presenti, 1 file non è una fattura"));
    // The signed invoice is kept in its signed form, still with the .p7m ending.
    EXPECT_EQ(InvoiceFiles(a.root).files(r1.invoiceIds[2]), QStringList({u"fattura.xml.p7m"_s}));

    const int dues = a.rows("scadenzario"), contacts = a.rows("anagrafiche"), invoices = a.rows("fatture_elettroniche");
    ImportPlan second = a.plan(Loader().load({zip}));
    for (const PlanRow& r : second.rows) {
        EXPECT_FALSE(r.importable()) << r.label.toStdString();
        EXPECT_FALSE(r.selected);
    }
    EXPECT_EQ(second.rows[0].state, PlanRow::State::GiaImportata);
    const ImportResult r2 = a.run(second);
    EXPECT_EQ(r2.imported, 0);
    // Five bodies are now found already imported, and the sixth row is the file that is not an
    // invoice. Nothing is written and the folders stay at three.
    EXPECT_EQ(r2.alreadyPresent, 5);
    EXPECT_EQ(a.rows("scadenzario"), dues);
    EXPECT_EQ(a.rows("anagrafiche"), contacts);
    EXPECT_EQ(a.rows("fatture_elettroniche"), invoices);
    EXPECT_EQ(QDir(a.root).entryList(QDir::Dirs | QDir::NoDotAndDotDot).size(), 3);
}

TEST(EinvoiceImport, ARefusedDueDateLeavesNothingWrittenAndNoFiles)
{
    ImportArchive a;
    // The trigger makes the database refuse just the 13.13 installment, which belongs to the
    // second of three invoices.
    a.db().exec(QStringLiteral("CREATE TRIGGER no_13 BEFORE INSERT ON scadenzario WHEN NEW.importo = 13.13 "
                               "BEGIN SELECT RAISE(ABORT, 'importo rifiutato'); END"));
    fe::File bad = received(QStringLiteral("B"), {fe::Pay{QStringLiteral("13.13"), QStringLiteral("2026-04-01")}});
    bad.cedente = fe::customer();   // another new contact, made before the refusal
    ImportPlan p = a.plan({a.doc(QStringLiteral("a.xml"), received(QStringLiteral("A"))),
                           a.doc(QStringLiteral("b.xml"), bad),
                           a.doc(QStringLiteral("c.xml"), received(QStringLiteral("C")))});
    // The refusal comes as a DbError out of run, and everything before it is undone: the first
    // invoice, both new contacts and their folders.
    EXPECT_THROW(a.run(p), clb::store::DbError);
    EXPECT_EQ(a.rows("scadenzario"), 0);
    EXPECT_EQ(a.rows("anagrafiche"), 0);
    EXPECT_EQ(a.rows("fatture_elettroniche"), 0);
    // The contact category table still holds exactly one Fornitori row after the failed run.
    EXPECT_EQ(a.count(QStringLiteral("SELECT COUNT(*) FROM tab_cat_anagrafiche WHERE categoria = 'Fornitori'")), 1);
    EXPECT_TRUE(QDir(a.root).entryList(QDir::AllEntries | QDir::NoDotAndDotDot).isEmpty());
    // the rows are as they were: once the trigger is gone the same plan goes in
    a.db().exec(QStringLiteral("DROP TRIGGER no_13"));
    // The same plan object goes in fully once the trigger is gone, so the failed run left its rows
    // usable.
    EXPECT_EQ(a.run(p).imported, 3);
}

// An existing contact is found by VAT number even though it was stored with the country prefix. A
// person is found by fiscal code written in another case. Neither is updated.
TEST(EinvoiceImport, ExistingContactsAreFoundNeverOverwrittenAndTheirLastChoicesProposed)
{
    ImportArchive a;
    // typed with the country in front and another address
    a.db().exec(QStringLiteral("INSERT INTO anagrafiche (codice, denominazione, indirizzo, citta, partita_iva) "
                               "VALUES ('F01', 'Alfa', 'Via Vecchia 1', 'Torino', 'IT12345678903')"));
    const qint64 alfa = a.db().lastInsertId();
    a.db().exec(QStringLiteral("INSERT INTO anagrafiche (codice, denominazione, codice_fiscale) VALUES ('P01', 'Rossi', 'RSSMRA85T10A562S')"));
    const qint64 rossi = a.db().lastInsertId();
    const qint64 conto = a.account(QStringLiteral("Carta"), 0);
    const qint64 cat = a.category(QStringLiteral("Servizi"), 0, 1);
    // A due date typed earlier for this contact gives the account and category that the import
    // proposes.
    a.due({conto, cat, alfa, 1, clb::test::at(2026, 1, 1)});
    fe::File person = received(QStringLiteral("P-1"));
    person.cedente = fe::Party{QStringLiteral("IT"), QString(), QStringLiteral("rssmra85t10a562s"), QString(),
                               QStringLiteral("Mario"), QStringLiteral("Rossi")};
    ImportPlan p = a.plan({a.doc(QStringLiteral("a.xml"), received(QStringLiteral("1"))), a.doc(QStringLiteral("b.xml"), person)});
    EXPECT_EQ(p.rows[0].state, PlanRow::State::Nuova);
    EXPECT_EQ(p.rows[0].contactId, alfa);
    EXPECT_EQ(p.rows[0].idConto, conto);
    EXPECT_EQ(p.rows[0].idCategoria, cat);
    EXPECT_TRUE(p.rows[0].proposed);
    // Each field where the file and the archive differ is listed for the user. The archive record
    // is still left as it is.
    EXPECT_EQ(p.rows[0].contactDifferences, QStringList({
        QStringLiteral("denominazione: nell'archivio \"Alfa\", nel file \"Fornitore Alfa Spa\""),
        QStringLiteral("indirizzo: nell'archivio \"Via Vecchia 1\", nel file \"Via Dante 7\""),
        QStringLiteral("CAP: nell'archivio \"\", nel file \"10121\""),
        QStringLiteral("provincia: nell'archivio \"\", nel file \"TO\""),
    }));
    EXPECT_EQ(p.rows[1].contactId, rossi);
    // The person contact has no earlier due date, so nothing is proposed.
    EXPECT_FALSE(p.rows[1].proposed);
    a.run(p);
    EXPECT_EQ(a.rows("anagrafiche"), 2);
    EXPECT_EQ(a.db().scalar(QStringLiteral("SELECT denominazione || '|' || indirizzo FROM anagrafiche WHERE ID = ?"), {alfa}).toString(),
              u"Alfa|Via Vecchia 1"_s);
    // The typed due date plus the imported one, both on the proposed account.
    EXPECT_EQ(a.count(QStringLiteral("SELECT COUNT(*) FROM scadenzario WHERE ID_controparte = ? AND ID_conto = ?"), {alfa, conto}), 2);
}

TEST(EinvoiceImport, WithoutTheFirmsNumberTheRowAsksAndAChosenRowNeedsAnAccount)
{
    ImportArchive a(false);
    ImportPlan p = a.plan({a.doc(QStringLiteral("a.xml"), received(QStringLiteral("1")))});
    // Without the company's VAT number the importer cannot tell the direction, so the row waits
    // for a choice and cannot be imported.
    EXPECT_EQ(p.rows[0].state, PlanRow::State::DirezioneDaScegliere);
    EXPECT_FALSE(p.rows[0].importable());
    Importer(a.db()).setDirection(p, 0, Direction::Emessa);
    EXPECT_EQ(p.rows[0].state, PlanRow::State::ContattoNuovo);
    EXPECT_EQ(p.rows[0].counterpartyName, u"Ditta Prova Srl"_s);   // as supplier, the customer is the other side
    // Issued means the installment becomes a receipt (kind 0).
    EXPECT_EQ(p.rows[0].installments.at(0).tipo, 0);
    // Importer::run is called directly, bypassing the helper that fills in account 1, so the row
    // still has no account and the run is refused with nothing written.
    EXPECT_THROW(Importer(a.db()).run(p, a.root, a.clock->now()), clb::masterdata::Refusal);
    EXPECT_EQ(a.rows("anagrafiche"), 0);
}

TEST(EinvoiceImport, TheInvoiceAndItsPdfBecomeAMovementsAttachments)
{
    ImportArchive a;
    fe::File f = received(QStringLiteral("7"));
    // The embedded attachment is base64 text and is stored decoded.
    f.bodies[0].allegatoBase64 = QString::fromLatin1(QByteArray("%PDF-1.4 finto").toBase64());
    ImportPlan p = a.plan({a.doc(QStringLiteral("a.xml"), f)});
    const ImportResult r = a.run(p);
    ASSERT_EQ(r.invoiceIds.size(), 1u);
    InvoiceFiles files(a.root);
    const qint64 id = r.invoiceIds[0];
    // the attachment's own name ("../../copia.pdf") is not used
    EXPECT_EQ(files.files(id), QStringList({u"allegato-1.pdf"_s, u"fattura.xml"_s}));
    QFile pdf(files.folderOf(id) + QStringLiteral("/allegato-1.pdf"));
    ASSERT_TRUE(pdf.open(QIODevice::ReadOnly));
    EXPECT_EQ(pdf.readAll(), "%PDF-1.4 finto");
    // settled into movement 42: its attachments folder gets the invoice
    const qint64 due = a.db().scalar(QStringLiteral("SELECT ID FROM scadenzario")).toLongLong();
    EXPECT_EQ(clb::duedates::DueDates(a.db()).fatturaOf(due), id);
    // The invoice XML and its PDF are copied into folder 42, which sits next to the invoice
    // folder, under names that carry the invoice ID. The return value is the number of files
    // copied.
    EXPECT_EQ(InvoiceFiles::attachToMovement(a.db(), a.archive, due, 42), 2);
    const QString movement = QFileInfo(a.root).absolutePath() + QStringLiteral("/42");
    EXPECT_EQ(QDir(movement).entryList(QDir::Files, QDir::Name),
              QStringList({QStringLiteral("fattura-%1-allegato-1.pdf").arg(id), QStringLiteral("fattura-%1.xml").arg(id)}));
    // a due date typed by hand brings nothing
    a.due({1, 3, QVariant(), 1, clb::test::at(2026, 1, 1)});
    // A due date with no invoice copies nothing, and no folder is made for the movement.
    EXPECT_EQ(InvoiceFiles::attachToMovement(a.db(), a.archive, a.db().lastInsertId(), 43), 0);
    EXPECT_FALSE(QFileInfo::exists(QFileInfo(a.root).absolutePath() + QStringLiteral("/43")));
}
