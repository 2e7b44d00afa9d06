/*
 * Tests the electronic-invoice reading path from raw bytes upward. parseAmount turns decimal text
 * into Money counted in ten-thousandths. readInvoiceXml turns one XML document into an XmlOutcome
 * that holds either invoices or a refusal with a message. unwrapSigned takes the signed content
 * out of a DER or base64 envelope, and Loader walks files, folders and nested zips into a list of
 * labelled Documents. The fe fixtures build the XML, envelopes and zips, and Loader cases write
 * their inputs into a per-test temporary directory.
 */
#include <gtest/gtest.h>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include "InvoiceFixtures.h"

// The fixtures name only the fields a case is about.
#pragma GCC diagnostic ignored "-Wmissing-field-initializers"
#include "core/einvoice/Envelope.h"
#include "core/einvoice/Loader.h"
#include "core/einvoice/XmlReader.h"

using namespace Qt::StringLiterals;

using namespace clb::einvoice;
using clb::store::Money;
namespace fe = clb::test::fe;

namespace {

// Parses a literal known to be valid, such as "100" giving 1000000 units; the optional is
// dereferenced unchecked, so only pass text that parseAmount accepts.
Money eur(const char* s) { return *parseAmount(QString::fromLatin1(s)); }

} // namespace

TEST(EinvoiceAmount, ParsesExactDecimalsOnly)
{
    // An empty units means the text must be refused; otherwise the value is in ten-thousandths, so
    // 1234.50 expects 12345000.
    struct Case { const char* text; std::optional<qint64> units; };
    // Refused forms include a comma decimal, an exponent, a trailing point, a space as thousands
    // separator, hex and a fourteen-digit integer part, while a leading sign or a bare leading
    // point is accepted; -0.00005 rounds away from zero to -1 rather than to 0.
    const Case cases[] = {
        {"1234.50", 12345000}, {"-3.1", -31000}, {"0.00", 0}, {"+7", 70000}, {".5", 5000},
        {"0.12345", 1235},          // past four decimals: halves away from zero
        {"-0.00005", -1},
        {"12.12345678", 121235}, {"1.123456789", std::nullopt},   // at most eight decimals
        {"1,50", std::nullopt}, {"1e3", std::nullopt}, {"", std::nullopt}, {"1.", std::nullopt},
        {"1 000.00", std::nullopt}, {"12345678901234.00", std::nullopt}, {"0x10", std::nullopt},
    };
    for (const Case& c : cases) {
        const auto m = parseAmount(QString::fromLatin1(c.text));
        // ASSERT rather than EXPECT, so a wrongly accepted text stops here before the check below
        // dereferences an empty expected value.
        ASSERT_EQ(m.has_value(), c.units.has_value()) << c.text;
        if (m) {
            EXPECT_EQ(m->units(), *c.units) << c.text;
        }
    }
}

TEST(EinvoiceXml, ReadsPartiesFiguresAndPaymentsWhateverTheNamespaceForm)
{
    fe::File f;
    f.bodies[0].numero = QStringLiteral("FA/2026/12");
    f.bodies[0].totale = QStringLiteral("122.00");
    // The two payments, 61 + 61 = 122, equal the total, so the invoice must report no
    // discrepancies.
    f.bodies[0].pagamenti = {fe::Pay{QStringLiteral("61.00"), QStringLiteral("2026-04-10"), {}, {}, QStringLiteral("IT60X0542811101000000123456")},
                             fe::Pay{QStringLiteral("61.00"), QStringLiteral("2026-05-10")}};
    // A non-ASCII letter, so each declared encoding has to be decoded correctly for the comparison
    // below to hold.
    f.cedente.comune = QStringLiteral("Forlì");
    // Eight combinations of prefix form and declared encoding, each expected to yield the same
    // invoice.
    for (const char* prefix : {"p", "ns2", "", "-"}) {
        for (const char* encoding : {"UTF-8", "ISO-8859-1"}) {
            f.prefix = QString::fromLatin1(prefix);
            f.encoding = QString::fromLatin1(encoding);
            const XmlOutcome x = readInvoiceXml(fe::xml(f));
            ASSERT_EQ(x.kind, XmlOutcome::Kind::Invoice) << prefix << encoding << x.message.toStdString();
            ASSERT_EQ(x.invoices.size(), 1u);
            const Invoice& inv = x.invoices[0];
            EXPECT_EQ(x.versione, u"FPR12"_s);
            EXPECT_EQ(inv.numero, u"FA/2026/12"_s);
            EXPECT_EQ(inv.data, QDate(2026, 3, 10));
            EXPECT_EQ(inv.tipoDocumento, u"TD01"_s);
            EXPECT_EQ(inv.cedente.vatId(), u"IT12345678903"_s);
            EXPECT_EQ(inv.cedente.displayName(), u"Fornitore Alfa Spa"_s);
            EXPECT_EQ(inv.cedente.street(), u"Via Dante 7"_s);
            EXPECT_EQ(inv.cedente.comune, QStringLiteral("Forlì")) << encoding;
            EXPECT_EQ(inv.cessionario.vatId(), u"IT01234567897"_s);
            EXPECT_EQ(inv.cessionario.codiceDestinatario, u"ABC1234"_s);
            // Taxable amount 100 and tax 22 come from the fixture's defaults; only the total is
            // set above.
            EXPECT_EQ(inv.imponibile(), eur("100"));
            EXPECT_EQ(inv.imposta(), eur("22"));
            EXPECT_EQ(inv.totale(), eur("122"));
            ASSERT_EQ(inv.pagamenti.size(), 2);
            EXPECT_EQ(inv.pagamenti[0].importo, eur("61"));
            EXPECT_EQ(inv.pagamenti[0].condizioni, u"TP02"_s);
            EXPECT_EQ(inv.pagamenti[1].dataScadenza, QDate(2026, 5, 10));
            EXPECT_EQ(inv.pagamenti[0].iban, u"IT60X0542811101000000123456"_s);
            EXPECT_EQ(inv.linee.size(), 1);
            EXPECT_TRUE(inv.discrepancies().isEmpty());
        }
    }
}

TEST(EinvoiceXml, SeveralBodiesShareTheHeaderAndAPersonHasFirstAndLastName)
{
    fe::File f;
    f.cedente = fe::Party{QStringLiteral("IT"), QString(), QStringLiteral("RSSMRA85T10A562S"), QString(),
                          QStringLiteral("Mario"), QStringLiteral("Rossi")};
    // Two bodies under one header: both invoices must carry the same seller and buyer.
    f.bodies = {fe::Body{}, fe::Body{}};
    f.bodies[1].numero = QStringLiteral("2");
    f.bodies[1].tipo = QStringLiteral("TD04");
    const XmlOutcome x = readInvoiceXml(fe::xml(f));
    ASSERT_EQ(x.kind, XmlOutcome::Kind::Invoice) << x.message.toStdString();
    ASSERT_EQ(x.invoices.size(), 2u);
    EXPECT_EQ(x.invoices[1].numero, u"2"_s);
    EXPECT_EQ(x.invoices[1].tipoDocumento, u"TD04"_s);
    for (const Invoice& inv : x.invoices) {
        EXPECT_EQ(inv.cedente.displayName(), u"Mario Rossi"_s);
        // With this party the key is the codice fiscale prefixed "CF:", and the display name joins
        // first and last name with a space.
        EXPECT_EQ(inv.cedente.key(), u"CF:RSSMRA85T10A562S"_s);
        EXPECT_EQ(inv.cessionario.displayName(), u"Ditta Prova Srl"_s);
    }
}

TEST(EinvoiceXml, DisagreeingFiguresAreToldNotCorrected)
{
    fe::File f;
    f.bodies[0].totale = QStringLiteral("123.00");   // 100 + 22 = 122
    f.bodies[0].pagamenti = {fe::Pay{QStringLiteral("60.00"), QStringLiteral("2026-04-10")}};
    const XmlOutcome x = readInvoiceXml(fe::xml(f));
    ASSERT_EQ(x.kind, XmlOutcome::Kind::Invoice);
    // The total check comes first (123 against 100 + 22 = 122), the payment check second (60
    // against the total); amounts in messages use a comma decimal.
    const QStringList d = x.invoices[0].discrepancies();
    ASSERT_EQ(d.size(), 2) << d.join(QLatin1Char('|')).toStdString();
    EXPECT_TRUE(d[0].contains(QStringLiteral("123,00")));
    EXPECT_TRUE(d[1].contains(QStringLiteral("60,00")));
    // The disagreeing figure is kept as read, not replaced by a computed one.
    EXPECT_EQ(x.invoices[0].pagamenti[0].importo, eur("60"));
}

TEST(EinvoiceXml, RefusesWhatIsNotAnOrdinaryInvoice)
{
    // Each refusal case is the good document with one textual change, so each message can be
    // checked for the one thing that went wrong.
    const QByteArray good = fe::xml(fe::File{});
    QByteArray badAmount = good;
    badAmount.replace("<ImponibileImporto>100.00<", "<ImponibileImporto>100,00<");
    QByteArray noNumber = good;
    noNumber.replace("<Numero>1</Numero>", "");
    QByteArray simplified = good;
    simplified.replace("versione=\"FPR12\"", "versione=\"FSM10\"");
    QByteArray otherNs = good;
    otherNs.replace("fatture/v1.2", "fatture/v1.0");
    fe::File withAttachment;
    withAttachment.bodies[0].allegatoBase64 = QStringLiteral("not*base64");
    struct Case { QByteArray bytes; XmlOutcome::Kind kind; const char* says; };
    // Receipts and other XML are NotInvoice, not Error; the unknown encoding case expects an empty
    // substring, which any message contains, so only its kind is checked.
    const Case cases[] = {
        {badAmount, XmlOutcome::Kind::Error, "ImponibileImporto"},
        {noNumber, XmlOutcome::Kind::Error, "numero"},
        {simplified, XmlOutcome::Kind::Error, "FSM10"},
        {otherNs, XmlOutcome::Kind::Error, "spazio dei nomi"},
        {fe::xml(withAttachment), XmlOutcome::Kind::Error, "base64"},
        {good.left(good.size() - 30), XmlOutcome::Kind::Error, "XML non valido"},
        {"", XmlOutcome::Kind::Error, "vuoto"},
        {"<?xml version=\"1.0\"?><ns3:RicevutaConsegna xmlns:ns3=\"x\"><IdentificativoSdI>1</IdentificativoSdI>"
         "</ns3:RicevutaConsegna>", XmlOutcome::Kind::NotInvoice, "RicevutaConsegna"},
        {"<html><body/></html>", XmlOutcome::Kind::NotInvoice, "html"},
        {"<?xml version=\"1.0\" encoding=\"KOI8-Z\"?><a/>", XmlOutcome::Kind::Error, ""},
    };
    for (const Case& c : cases) {
        const XmlOutcome x = readInvoiceXml(c.bytes);
        EXPECT_EQ(x.kind, c.kind) << c.says << " " << x.message.toStdString();
        EXPECT_TRUE(x.message.contains(QString::fromUtf8(c.says))) << c.says << " " << x.message.toStdString();
        // A refusal never carries partially read invoices.
        EXPECT_TRUE(x.invoices.empty());
    }
}

TEST(EinvoiceXml, DocumentTypeDeclarationsAreRefusedBeforeAnyExpansion)
{
    // Nine levels of ten: a billion "lol"s if anything expanded them.
    QByteArray laughs = "<?xml version=\"1.0\"?>\n<!DOCTYPE p:FatturaElettronica [\n<!ENTITY lol \"lol\">\n";
    laughs += "<!ENTITY lol1 \"&lol;&lol;&lol;&lol;&lol;&lol;&lol;&lol;&lol;&lol;\">\n";
    for (int i = 2; i <= 9; ++i) {
        QByteArray e = "<!ENTITY lol" + QByteArray::number(i) + " \"";
        for (int k = 0; k < 10; ++k)
            e += "&lol" + QByteArray::number(i - 1) + ";";
        laughs += e + "\">\n";
    }
    // The nested entity is used inside the header, so reading it would need the whole expansion.
    laughs += "]>\n<p:FatturaElettronica xmlns:p=\"http://ivaservizi.agenziaentrate.gov.it/docs/xsd/fatture/v1.2\" "
              "versione=\"FPR12\"><FatturaElettronicaHeader>&lol9;</FatturaElettronicaHeader></p:FatturaElettronica>";
    // An external entity naming a local file, refused by the same DTD rule before any resolution.
    const QByteArray external =
        "<?xml version=\"1.0\"?><!DOCTYPE a [<!ENTITY x SYSTEM \"file:///etc/passwd\">]><a>&x;</a>";
    for (const QByteArray& bytes : {laughs, external}) {
        const XmlOutcome x = readInvoiceXml(bytes);
        EXPECT_EQ(x.kind, XmlOutcome::Kind::Error);
        EXPECT_TRUE(x.message.contains(QStringLiteral("DTD"))) << x.message.toStdString();
    }
}

TEST(EinvoiceEnvelope, TakesTheSignedDocumentOutOfDerAndBase64)
{
    const QByteArray content = fe::xml(fe::File{});
    // fe::sign yields a DER envelope holding content; the loop below also wraps that envelope a
    // second time.
    const QByteArray der = fe::sign(content);
    const QByteArray b64 = der.toBase64(QByteArray::Base64Encoding);
    QByteArray wrapped;   // base64 in lines, as some tools write it
    for (qsizetype i = 0; i < b64.size(); i += 64)
        wrapped += b64.mid(i, 64) + "\r\n";
    // Raw DER, plain base64, line-wrapped base64 and an envelope inside an envelope must all give
    // back the innermost content with a valid signature.
    for (const QByteArray& bytes : {der, b64, wrapped, fe::sign(der)}) {
        ASSERT_TRUE(looksSigned(bytes));
        // A limit of 1 << 20, one mebibyte, well above these inputs.
        const Unwrapped u = unwrapSigned(bytes, 1 << 20);
        ASSERT_TRUE(u.ok) << u.error.toStdString();
        EXPECT_EQ(u.content, content);
        EXPECT_EQ(u.signature, Signature::Valid);
    }
    // The content changed after signing: still read, told as broken.
    QByteArray tampered = der;
    // The byte changed lies inside the signed content, so the envelope still parses but the
    // signature no longer matches.
    const qsizetype at = tampered.indexOf("Fornitore Alfa");
    ASSERT_GT(at, 0);
    tampered[at] = 'X';
    const Unwrapped t = unwrapSigned(tampered, 1 << 20);
    ASSERT_TRUE(t.ok) << t.error.toStdString();
    EXPECT_EQ(t.signature, Signature::Broken);
    EXPECT_TRUE(t.content.contains("Xornitore"));

    // A half-cut envelope, text that is not base64, and a five-byte input must each fail with a
    // message.
    for (const QByteArray& bad : {der.left(der.size() / 2), QByteArray("M!!!"), QByteArray("\x30\x03\x02\x01\x01", 5)}) {
        const Unwrapped u = unwrapSigned(bad, 1 << 20);
        EXPECT_FALSE(u.ok);
        EXPECT_FALSE(u.error.isEmpty());
    }
    // A limit one byte below the envelope's own size is enough to refuse it.
    EXPECT_FALSE(unwrapSigned(der, der.size() - 1).ok);   // bounded
}

class EinvoiceLoader : public ::testing::Test {
protected:
    QTemporaryDir dir;
    // Creates any parent folders first, so names with slashes land in subfolders of the temporary
    // directory.
    QString put(const QString& name, const QByteArray& bytes)
    {
        const QString path = dir.path() + QLatin1Char('/') + name;
        QDir().mkpath(QFileInfo(path).absolutePath());
        QFile f(path);
        // EXPECT, since an ASSERT cannot stop a function that returns a value.
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
        return path;
    }
    // Flattens documents to "label=kind" strings so a whole load can be compared in one check.
    static QStringList kinds(const std::vector<Document>& docs)
    {
        QStringList out;
        for (const Document& d : docs)
            out << d.label + QLatin1Char('=')
                       + QLatin1String(d.kind == Document::Kind::Invoice ? "fattura" : d.kind == Document::Kind::NotInvoice ? "altro" : "errore");
        return out;
    }
};

TEST_F(EinvoiceLoader, ReadsNestedZipsSignedFilesAndTellsReceiptsApart)
{
    fe::File second;
    second.bodies[0].numero = QStringLiteral("2");
    // A signed invoice and a metadata file inside a zip that is itself inside the outer zip.
    const QByteArray inner = fe::zip({{"IT12345678903_00002.xml.p7m", fe::sign(fe::xml(second))},
                                      {"IT12345678903_00002_metaDato.xml", "<FileMetadati/>"}});
    const QByteArray outer = fe::zip({{"IT12345678903_00001.xml", fe::xml(fe::File{})},
                                      {"IT12345678903_00001_MT_001.xml", "<x/>"},
                                      {"interno.zip", inner},
                                      {"leggimi.txt", "testo"}});
    const QString path = put(QStringLiteral("lotto.zip"), outer);
    put(QStringLiteral("cartella/sotto/IT12345678903_00003.xml"), fe::xml(fe::File{}));
    put(QStringLiteral("cartella/IT12345678903_00003_RC_001.xml"), "<?xml version=\"1.0\"?><RicevutaConsegna/>");

    // One zip file and one folder; the folder's subfolders are walked as well.
    const std::vector<Document> docs = Loader().load({path, dir.path() + QStringLiteral("/cartella")});
    // Labels join archive and entry names with " › "; folder files are labelled from the loaded
    // folder's name, and receipts, metadata and plain text are all "altro".
    EXPECT_EQ(kinds(docs), QStringList({
        QStringLiteral("lotto.zip › IT12345678903_00001.xml=fattura"),
        QStringLiteral("lotto.zip › IT12345678903_00001_MT_001.xml=altro"),
        QStringLiteral("lotto.zip › interno.zip › IT12345678903_00002.xml.p7m=fattura"),
        QStringLiteral("lotto.zip › interno.zip › IT12345678903_00002_metaDato.xml=altro"),
        QStringLiteral("lotto.zip › leggimi.txt=altro"),
        QStringLiteral("cartella/IT12345678903_00003_RC_001.xml=altro"),
        QStringLiteral("cartella/sotto/IT12345678903_00003.xml=fattura"),
    }));
    EXPECT_EQ(docs[0].signature, Signature::None);
    EXPECT_EQ(docs[0].storedSuffix(), u".xml"_s);
    EXPECT_EQ(docs[2].signature, Signature::Valid);
    EXPECT_EQ(docs[2].storedSuffix(), u".xml.p7m"_s);
    EXPECT_EQ(docs[2].invoices.at(0).numero, u"2"_s);
    // 0x30 is the DER SEQUENCE tag, so the stored original is the envelope, not the unwrapped XML.
    EXPECT_TRUE(docs[2].original.startsWith('\x30'));   // the envelope is what is kept
}

TEST_F(EinvoiceLoader, HostileZipsAreRefusedByNameAndReasonAndTheBatchGoesOn)
{
    // Each case below passes every limit but one: per file 64 KiB, total 160 KiB, six entries, two
    // levels.
    Limits small;
    small.maxFileBytes = 64 * 1024;
    small.maxTotalBytes = 160 * 1024;
    small.maxEntries = 6;
    small.maxDepth = 2;
    const QByteArray invoice = fe::xml(fe::File{});
    const QByteArray zeros(1 << 20, '\0');   // a megabyte that deflates to a kilobyte
    // The bit flip lands ten bytes past where the XML text starts in the archive, so the stored
    // check value no longer matches.
    QByteArray crcBroken = fe::zip({{"a.xml", invoice}}, true);
    crcBroken[crcBroken.indexOf("<?xml") + 10] ^= 1;
    std::vector<std::pair<QByteArray, QByteArray>> many;
    for (int i = 0; i < 8; ++i)
        many.push_back({"f" + QByteArray::number(i) + ".xml", invoice});
    std::vector<std::pair<QByteArray, QByteArray>> total;
    // Four 60 KiB entries, each under the 64 KiB file limit, together 240 KiB against the 160 KiB
    // total.
    for (int i = 0; i < 4; ++i)
        total.push_back({"g" + QByteArray::number(i) + ".bin", QByteArray(60 * 1024, 'x')});
    // Outer zip, l2.zip, l3.zip, then the XML: one level more than maxDepth allows.
    const QByteArray deep = fe::zip({{"l2.zip", fe::zip({{"l3.zip", fe::zip({{"x.xml", invoice}})}})}});

    struct Case { const char* name; QByteArray bytes; const char* says; };
    const Case cases[] = {
        {"bomba.zip", fe::zip({{"zeri.xml", zeros}}), "dimensione ammessa per un file"},
        {"totale.zip", fe::zip(total), "dimensione totale"},
        {"voci.zip", fe::zip(many), "troppe voci"},
        {"profondo.zip", deep, "livelli"},
        {"rotto.zip", crcBroken, "controllo"},
        {"corto.zip", QByteArray("PK\x03\x04 nient'altro"), "zip"},
    };
    QStringList paths;
    for (const Case& c : cases)
        paths << put(QString::fromLatin1(c.name), c.bytes);
    paths << put(QStringLiteral("buona.xml"), invoice);
    const std::vector<Document> docs = Loader(small).load(paths);
    for (const Case& c : cases) {
        const QString name = QString::fromLatin1(c.name);
        const auto it = std::find_if(docs.begin(), docs.end(), [&](const Document& d) {
            return d.kind == Document::Kind::Error && d.label.startsWith(name);
        });
        ASSERT_NE(it, docs.end()) << c.name;
        EXPECT_TRUE(it->message.contains(QString::fromUtf8(c.says))) << c.name << ": " << it->message.toStdString();
        // reason() starts with the file name, so a user can tell which input was refused.
        EXPECT_TRUE(it->reason().startsWith(name));
    }
    // The good file given after all the hostile ones is still read, and last.
    EXPECT_EQ(docs.back().label, u"buona.xml"_s);
    EXPECT_EQ(docs.back().kind, Document::Kind::Invoice);
}

TEST_F(EinvoiceLoader, EntryNamesAreLabelsNeverPaths)
{
    // Entry names climbing out, absolute, and holding a NUL byte.
    const QByteArray z = fe::zip({{"../../fuori.xml", fe::xml(fe::File{})},
                                  {"/etc/assoluto.xml", fe::xml(fe::File{})},
                                  {QByteArray("nul\0lo.xml", 10), fe::xml(fe::File{})}});
    const QString path = put(QStringLiteral("sub/strano.zip"), z);
    const QStringList before = QDir(dir.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot);
    const std::vector<Document> docs = Loader().load({path});
    ASSERT_EQ(docs.size(), 3u);
    EXPECT_EQ(docs[0].label, u"strano.zip › ../../fuori.xml"_s);
    EXPECT_EQ(docs[0].fileName, u"fuori.xml"_s);
    // The NUL byte is shown as '?' in the label.
    EXPECT_EQ(docs[2].label, u"strano.zip › nul?lo.xml"_s);
    for (const Document& d : docs)
        EXPECT_EQ(d.kind, Document::Kind::Invoice) << d.label.toStdString();
    // Nothing was extracted to disk, neither inside the temporary directory nor next to it.
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot), before);
    EXPECT_FALSE(QFileInfo::exists(QFileInfo(dir.path()).absolutePath() + QStringLiteral("/fuori.xml")));
}

TEST_F(EinvoiceLoader, ABrokenEnvelopeNamesItsFile)
{
    // Ten bytes that open like a DER envelope and then stop.
    const QString bad = put(QStringLiteral("IT1_9.xml.p7m"), QByteArray("\x30\x82\x01\x00 rotta", 10));
    const QString good = put(QStringLiteral("IT1_10.xml.p7m"), fe::sign(fe::xml(fe::File{})).toBase64());
    const std::vector<Document> docs = Loader().load({bad, good});
    ASSERT_EQ(docs.size(), 2u);
    EXPECT_EQ(docs[0].kind, Document::Kind::Error);
    // The reason names the file first, then says the signature envelope is at fault.
    EXPECT_TRUE(docs[0].reason().startsWith(QStringLiteral("IT1_9.xml.p7m: busta di firma"))) << docs[0].reason().toStdString();
    EXPECT_EQ(docs[1].kind, Document::Kind::Invoice);
    EXPECT_EQ(docs[1].signature, Signature::Valid);
}
