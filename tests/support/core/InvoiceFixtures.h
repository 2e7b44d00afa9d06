#pragma once
// Invoice files, zips and signed envelopes written in the tests from the
// published format: nothing here is copied from elsewhere.
#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>
#include <zlib.h>
#include <openssl/cms.h>
#include <openssl/evp.h>
#include <openssl/x509.h>
#include <utility>
#include <vector>

// The fixtures name only the fields a case is about.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmissing-field-initializers"

namespace clb::test::fe {

// Address fields default to a Milan address; the country is IT.
struct Party {
    QString paese = QStringLiteral("IT");
    QString piva;                 // empty: none
    QString cf;
    // When not empty it is written instead of Nome and Cognome.
    QString denominazione;        // else nome + cognome
    QString nome, cognome;
    QString indirizzo = QStringLiteral("Via Roma");
    QString civico = QStringLiteral("1");
    QString cap = QStringLiteral("20100");
    QString comune = QStringLiteral("Milano");
    QString provincia = QStringLiteral("MI");
    QString nazione = QStringLiteral("IT");
    QString email;
};

struct Pay {
    QString importo;
    QString scadenza;             // DataScadenzaPagamento
    QString riferimento;          // DataRiferimentoTerminiPagamento
    QString giorni;               // GiorniTerminiPagamento
    QString iban;
};

struct Summary {
    QString aliquota = QStringLiteral("22.00");
    QString imponibile;
    QString imposta;
};

struct Body {
    QString tipo = QStringLiteral("TD01");
    QString numero = QStringLiteral("1");
    QString data = QStringLiteral("2026-03-10");
    QString totale;               // empty: no ImportoTotaleDocumento
    // By default, one summary line of 100.00 taxable at 22.00% with 22.00 tax.
    QList<Summary> riepilogo = {Summary{QStringLiteral("22.00"), QStringLiteral("100.00"), QStringLiteral("22.00")}};
    QList<Pay> pagamenti;
    QString condizioni = QStringLiteral("TP02");
    // Written into Attachment as given, so it must already be base64 text.
    QString allegatoBase64;       // an Allegati block when not empty
    QString descrizione = QStringLiteral("Consulenza");
};

// The invoicing firm, with only a VAT number and a name; the rest are Party defaults. It is built
// once on first use and shared by reference.
inline const Party& firm()
{
    static const Party p{QStringLiteral("IT"), QStringLiteral("01234567897"), QString(), QStringLiteral("Ditta Prova Srl")};
    return p;
}
inline const Party& supplier()
{
    // Positional initialisers follow Party's field order, from paese to provincia.
    static const Party p{QStringLiteral("IT"), QStringLiteral("12345678903"), QString(), QStringLiteral("Fornitore Alfa Spa"),
                         QString(), QString(), QStringLiteral("Via Dante"), QStringLiteral("7"), QStringLiteral("10121"),
                         QStringLiteral("Torino"), QStringLiteral("TO")};
    return p;
}
inline const Party& customer()
{
    static const Party p{QStringLiteral("IT"), QStringLiteral("09876543217"), QString(), QStringLiteral("Cliente Beta Snc"),
                         QString(), QString(), QStringLiteral("Corso Italia"), QStringLiteral("3"), QStringLiteral("00184"),
                         QStringLiteral("Roma"), QStringLiteral("RM")};
    return p;
}

// Defaults give supplier() as seller, firm() as buyer and one default Body.
struct File {
    QString versione = QStringLiteral("FPR12");
    // Copied from the shared instance, so tests can change it freely.
    Party cedente = supplier();
    Party cessionario = firm();
    QList<Body> bodies = {Body{}};
    // "p": elements written as <p:FatturaElettronica xmlns:p=...>; "": default namespace on the
    // root; "-": no namespace at all.
    QString prefix = QStringLiteral("p");
    QString encoding = QStringLiteral("UTF-8");
    QString codiceDestinatario = QStringLiteral("ABC1234");
};

// Replaces only '&' and '<', which is enough for element text. Quotes are left unchanged.
inline QString esc(const QString& s)
{
    QString o = s;
    o.replace(QLatin1Char('&'), QStringLiteral("&amp;")).replace(QLatin1Char('<'), QStringLiteral("&lt;"));
    return o;
}

// VAT ID, CodiceFiscale, NumeroCivico, Provincia and Contatti are written only when their field is
// not empty. CAP, Comune and Nazione are always written.
inline QString partyXml(const Party& p)
{
    QString s = QStringLiteral("<DatiAnagrafici>");
    if (!p.piva.isEmpty())
        s += QStringLiteral("<IdFiscaleIVA><IdPaese>%1</IdPaese><IdCodice>%2</IdCodice></IdFiscaleIVA>").arg(p.paese, p.piva);
    if (!p.cf.isEmpty())
        s += QStringLiteral("<CodiceFiscale>%1</CodiceFiscale>").arg(p.cf);
    s += QStringLiteral("<Anagrafica>");
    if (!p.denominazione.isEmpty())
        s += QStringLiteral("<Denominazione>%1</Denominazione>").arg(esc(p.denominazione));
    else
        s += QStringLiteral("<Nome>%1</Nome><Cognome>%2</Cognome>").arg(esc(p.nome), esc(p.cognome));
    s += QStringLiteral("</Anagrafica></DatiAnagrafici>");
    s += QStringLiteral("<Sede><Indirizzo>%1</Indirizzo>").arg(esc(p.indirizzo));
    if (!p.civico.isEmpty())
        s += QStringLiteral("<NumeroCivico>%1</NumeroCivico>").arg(p.civico);
    s += QStringLiteral("<CAP>%1</CAP><Comune>%2</Comune>").arg(p.cap, esc(p.comune));
    if (!p.provincia.isEmpty())
        s += QStringLiteral("<Provincia>%1</Provincia>").arg(p.provincia);
    s += QStringLiteral("<Nazione>%1</Nazione></Sede>").arg(p.nazione);
    if (!p.email.isEmpty())
        s += QStringLiteral("<Contatti><Email>%1</Email></Contatti>").arg(p.email);
    return s;
}

// Only numero and descrizione pass through esc(). Amounts, dates and codes are written as given.
inline QString bodyXml(const Body& b)
{
    QString s = QStringLiteral("<FatturaElettronicaBody><DatiGenerali><DatiGeneraliDocumento>"
                               "<TipoDocumento>%1</TipoDocumento><Divisa>EUR</Divisa><Data>%2</Data><Numero>%3</Numero>")
                    .arg(b.tipo, b.data, esc(b.numero));
    if (!b.totale.isEmpty())
        s += QStringLiteral("<ImportoTotaleDocumento>%1</ImportoTotaleDocumento>").arg(b.totale);
    s += QStringLiteral("</DatiGeneraliDocumento></DatiGenerali><DatiBeniServizi>");
    int n = 0;
    // One detail line per summary line, numbered from 1. Quantity is 1.00, and both unit and total
    // price equal the summary's taxable amount.
    for (const Summary& r : b.riepilogo)
        s += QStringLiteral("<DettaglioLinee><NumeroLinea>%1</NumeroLinea><Descrizione>%2</Descrizione>"
                            "<Quantita>1.00</Quantita><PrezzoUnitario>%3</PrezzoUnitario><PrezzoTotale>%3</PrezzoTotale>"
                            "<AliquotaIVA>%4</AliquotaIVA></DettaglioLinee>")
                 .arg(++n).arg(esc(b.descrizione), r.imponibile, r.aliquota);
    for (const Summary& r : b.riepilogo)
        s += QStringLiteral("<DatiRiepilogo><AliquotaIVA>%1</AliquotaIVA><ImponibileImporto>%2</ImponibileImporto>"
                            "<Imposta>%3</Imposta><EsigibilitaIVA>I</EsigibilitaIVA></DatiRiepilogo>")
                 .arg(r.aliquota, r.imponibile, r.imposta);
    s += QStringLiteral("</DatiBeniServizi>");
    // DatiPagamento, with its CondizioniPagamento, appears only when there is at least one
    // payment.
    if (!b.pagamenti.isEmpty()) {
        s += QStringLiteral("<DatiPagamento><CondizioniPagamento>%1</CondizioniPagamento>").arg(b.condizioni);
        for (const Pay& p : b.pagamenti) {
            // Every payment uses the same payment method code.
            s += QStringLiteral("<DettaglioPagamento><ModalitaPagamento>MP05</ModalitaPagamento>");
            if (!p.riferimento.isEmpty())
                s += QStringLiteral("<DataRiferimentoTerminiPagamento>%1</DataRiferimentoTerminiPagamento>").arg(p.riferimento);
            if (!p.giorni.isEmpty())
                s += QStringLiteral("<GiorniTerminiPagamento>%1</GiorniTerminiPagamento>").arg(p.giorni);
            if (!p.scadenza.isEmpty())
                s += QStringLiteral("<DataScadenzaPagamento>%1</DataScadenzaPagamento>").arg(p.scadenza);
            s += QStringLiteral("<ImportoPagamento>%1</ImportoPagamento>").arg(p.importo);
            if (!p.iban.isEmpty())
                s += QStringLiteral("<IBAN>%1</IBAN>").arg(p.iban);
            s += QStringLiteral("</DettaglioPagamento>");
        }
        s += QStringLiteral("</DatiPagamento>");
    }
    // The attachment's name is fixed and begins with two parent-folder steps.
    if (!b.allegatoBase64.isEmpty())
        s += QStringLiteral("<Allegati><NomeAttachment>../../copia.pdf</NomeAttachment><FormatoAttachment>PDF</FormatoAttachment>"
                            "<Attachment>%1</Attachment></Allegati>").arg(b.allegatoBase64);
    s += QStringLiteral("</FatturaElettronicaBody>");
    return s;
}

// Three root forms, chosen by prefix: "-" gives no namespace, "" a default namespace, and anything
// else a prefixed root with its closing tag to match.
inline QByteArray xml(const File& f)
{
    const QString ns = QStringLiteral("http://ivaservizi.agenziaentrate.gov.it/docs/xsd/fatture/v1.2");
    QString root;
    if (f.prefix == QLatin1String("-"))
        root = QStringLiteral("<FatturaElettronica versione=\"%1\">").arg(f.versione);
    else if (f.prefix.isEmpty())
        root = QStringLiteral("<FatturaElettronica xmlns=\"%1\" versione=\"%2\">").arg(ns, f.versione);
    else
        root = QStringLiteral("<%1:FatturaElettronica xmlns:%1=\"%2\" versione=\"%3\">").arg(f.prefix, ns, f.versione);
    QString s = QStringLiteral("<?xml version=\"1.0\" encoding=\"%1\"?>\n").arg(f.encoding) + root;
    // IdCodice falls back to firm()'s VAT number when the seller has none. FormatoTrasmissione
    // repeats `versione`.
    s += QStringLiteral("<FatturaElettronicaHeader><DatiTrasmissione><IdTrasmittente><IdPaese>IT</IdPaese>"
                        "<IdCodice>%1</IdCodice></IdTrasmittente><ProgressivoInvio>00001</ProgressivoInvio>"
                        "<FormatoTrasmissione>%2</FormatoTrasmissione><CodiceDestinatario>%3</CodiceDestinatario>"
                        "</DatiTrasmissione>")
             .arg(f.cedente.piva.isEmpty() ? QStringLiteral("01234567897") : f.cedente.piva, f.versione, f.codiceDestinatario);
    s += QStringLiteral("<CedentePrestatore>") + partyXml(f.cedente)
         + QStringLiteral("</CedentePrestatore><CessionarioCommittente>") + partyXml(f.cessionario)
         + QStringLiteral("</CessionarioCommittente></FatturaElettronicaHeader>");
    for (const Body& b : f.bodies)
        s += bodyXml(b);
    if (f.prefix == QLatin1String("-") || f.prefix.isEmpty())
        s += QStringLiteral("</FatturaElettronica>");
    else
        s += QStringLiteral("</%1:FatturaElettronica>").arg(f.prefix);
    // ISO-8859-1 (in any case) is encoded as Latin-1 to match the declaration. Every other name is
    // encoded as UTF-8, whatever the declaration says.
    if (f.encoding.compare(QLatin1String("ISO-8859-1"), Qt::CaseInsensitive) == 0)
        return s.toLatin1();
    return s.toUtf8();
}

// A zip of the given entries (name, bytes), deflated unless `stored`.
inline QByteArray zip(const std::vector<std::pair<QByteArray, QByteArray>>& entries, bool stored = false)
{
    // Local headers and data go into `out`, and central directory records into `central`. The
    // directory is appended once every entry is written.
    QByteArray out, central;
    // Zip numbers are little-endian: low byte first.
    auto u16 = [](QByteArray& b, quint16 v) { b.append(char(v & 0xff)).append(char(v >> 8)); };
    auto u32 = [&](QByteArray& b, quint32 v) { u16(b, quint16(v & 0xffff)); u16(b, quint16(v >> 16)); };
    for (const auto& [name, data] : entries) {
        QByteArray body = data;
        quint16 method = 0;
        if (!stored) {
            z_stream zs{};
            // Negative window bits give raw deflate with no zlib wrapper, which is the form zip's
            // method 8 holds.
            deflateInit2(&zs, Z_BEST_COMPRESSION, Z_DEFLATED, -MAX_WBITS, 8, Z_DEFAULT_STRATEGY);
            // deflateBound sizes the buffer so that the single Z_FINISH call below finishes the
            // whole stream.
            body.resize(qsizetype(deflateBound(&zs, uLong(data.size()))));
            zs.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(data.constData()));
            zs.avail_in = uInt(data.size());
            zs.next_out = reinterpret_cast<Bytef*>(body.data());
            zs.avail_out = uInt(body.size());
            // The buffer is then cut down to what was actually written.
            deflate(&zs, Z_FINISH);
            body.resize(qsizetype(zs.total_out));
            deflateEnd(&zs);
            method = 8;
        }
        // The CRC and the uncompressed size are always taken from the original bytes, even when
        // the body is deflated.
        const quint32 crc = quint32(crc32(0, reinterpret_cast<const Bytef*>(data.constData()), uInt(data.size())));
        const quint32 offset = quint32(out.size());
        // Local header: signature, version 20, flag 0x800 (UTF-8 names), method, zero time and
        // date. CRC and both sizes follow, then the name.
        u32(out, 0x04034b50); u16(out, 20); u16(out, 0x800); u16(out, method); u16(out, 0); u16(out, 0);
        u32(out, crc); u32(out, quint32(body.size())); u32(out, quint32(data.size()));
        u16(out, quint16(name.size())); u16(out, 0);
        out += name;
        out += body;
        // The matching central record repeats the fields and adds the local header's offset, so
        // readers can find each entry from the directory.
        u32(central, 0x02014b50); u16(central, 20); u16(central, 20); u16(central, 0x800); u16(central, method);
        u16(central, 0); u16(central, 0); u32(central, crc); u32(central, quint32(body.size()));
        u32(central, quint32(data.size())); u16(central, quint16(name.size())); u16(central, 0); u16(central, 0);
        u16(central, 0); u16(central, 0); u32(central, 0); u32(central, offset);
        central += name;
    }
    const quint32 cdOffset = quint32(out.size());
    out += central;
    // End record: the entry count for this disk and in total, the directory's size and its offset.
    // Sizes and counts are 16- and 32-bit fields with no ZIP64 records.
    u32(out, 0x06054b50); u16(out, 0); u16(out, 0); u16(out, quint16(entries.size())); u16(out, quint16(entries.size()));
    u32(out, quint32(central.size())); u32(out, cdOffset); u16(out, 0);
    return out;
}

// The content signed with a throw-away key and self-made certificate, as a
// DER CMS envelope with the content inside.
inline QByteArray sign(const QByteArray& content)
{
    // A new P-256 key on each call, so no two envelopes share a signer.
    EVP_PKEY* key = EVP_EC_gen("P-256");
    X509* cert = X509_new();
    X509_set_version(cert, 2);
    ASN1_INTEGER_set(X509_get_serialNumber(cert), 1);
    // Valid from now for one hour.
    X509_gmtime_adj(X509_getm_notBefore(cert), 0);
    X509_gmtime_adj(X509_getm_notAfter(cert), 3600);
    X509_set_pubkey(cert, key);
    X509_NAME* name = X509_get_subject_name(cert);
    X509_NAME_add_entry_by_txt(name, "CN", MBSTRING_ASC, reinterpret_cast<const unsigned char*>("Firma di prova"), -1, -1, 0);
    // Self-signed: the issuer is the subject itself, and the key signs its own certificate.
    X509_set_issuer_name(cert, name);
    X509_sign(cert, key, EVP_sha256());
    BIO* in = BIO_new_mem_buf(content.constData(), int(content.size()));
    // CMS_BINARY keeps the content byte for byte with no line-end change. Without CMS_DETACHED the
    // content stays inside the envelope.
    CMS_ContentInfo* cms = CMS_sign(cert, key, nullptr, in, CMS_BINARY);
    BIO* out = BIO_new(BIO_s_mem());
    // Written as DER into a memory BIO, then copied into a QByteArray before the BIO is freed.
    i2d_CMS_bio(out, cms);
    char* data = nullptr;
    const long len = BIO_get_mem_data(out, &data);
    QByteArray der(data, int(len));
    // Frees every OpenSSL object made above; only the copied bytes are returned.
    BIO_free(out);
    BIO_free(in);
    CMS_ContentInfo_free(cms);
    X509_free(cert);
    EVP_PKEY_free(key);
    return der;
}

} // namespace clb::test::fe

#pragma GCC diagnostic pop
