/*
 * Builds bank statement files in memory for import tests: camt.053 XML in a chosen schema version,
 * OFX in SGML or XML form, and an Italian-style semicolon CSV. Tests fill CamtEntry and OfxTrn
 * lists and get back UTF-8 bytes. Values are pasted into the markup without escaping, so texts
 * must not contain XML specials. Header fields, dates and balances are fixed.
 */
#pragma once
#include <QByteArray>
#include <QString>
#include <QStringList>

// Small statements written from the published formats: ISO 20022 camt.053
// (versions 02 and 08 differ in where the status and the parties' names
// sit) and OFX 1 (SGML) / OFX 2 (XML).
namespace clb::test::bankfile {

// Default account for both camt and OFX. The CSV preamble repeats the same number.
inline const char* const kIban = "IT60X0542811101000000123456";

// One camt.053 entry. Details empty: a single movement without details.
struct CamtDetail {
    // Written only when not empty. Schema 02 wraps it in AmtDtls/TxAmt, later versions use a bare
    // Amt.
    QString amount;          // empty: the detail gives none
    // Written as Dbtr when the entry is a credit and as Cdtr when it is a debit, that is, always
    // the other side of the movement.
    QString name;            // the other party
    // Written as that party's account IBAN only when not empty.
    QString iban;
    // Written as unstructured remittance text (RmtInf/Ustrd) only when not empty.
    QString text;
    // Detail-level AcctSvcrRef, left out when empty.
    QString ref;
};
// One booked entry. Its amount is written as given, unsigned, and the sign comes from `credit`.
struct CamtEntry {
    QString amount;
    bool credit = true;
    QString date;
    QString ref;             // AcctSvcrRef
    // Goes into Sts as text before schema 06 and inside Sts/Cd from 06 on.
    QString status = QStringLiteral("BOOK");
    // When set, adds RvslInd true right after the credit/debit indicator.
    bool reversal = false;
    QString info;            // AddtlNtryInf
    QList<CamtDetail> details;
};

// The version number appears in the namespace zero-padded to two digits, so 2 gives
// "camt.053.001.02" and 8 gives "...08".
inline QByteArray camt(int version, const QList<CamtEntry>& entries, const QString& iban = QString::fromLatin1(kIban))
{
    const bool v8 = version >= 6;   // from 06 the status is a code, from 08 parties sit in Pty
    QString x = QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
                               "<Document xmlns=\"urn:iso:std:iso:20022:tech:xsd:camt.053.001.%1\">\n"
                               "<BkToCstmrStmt><GrpHdr><MsgId>MSG1</MsgId><CreDtTm>2026-02-01T08:00:00</CreDtTm></GrpHdr>\n"
                               "<Stmt><Id>ST1</Id><CreDtTm>2026-02-01T08:00:00</CreDtTm>\n"
                               "<Acct><Id><IBAN>%2</IBAN></Id><Ccy>EUR</Ccy></Acct>\n")
                    .arg(version, 2, 10, QLatin1Char('0')).arg(iban);
    for (const CamtEntry& e : entries) {
        x += QStringLiteral("<Ntry><Amt Ccy=\"EUR\">%1</Amt><CdtDbtInd>%2</CdtDbtInd>")
                 .arg(e.amount, e.credit ? QStringLiteral("CRDT") : QStringLiteral("DBIT"));
        if (e.reversal)
            x += QStringLiteral("<RvslInd>true</RvslInd>");
        // For example, status "PDNG" gives <Sts>PDNG</Sts> for version 2 and
        // <Sts><Cd>PDNG</Cd></Sts> for version 8.
        x += v8 ? QStringLiteral("<Sts><Cd>%1</Cd></Sts>").arg(e.status) : QStringLiteral("<Sts>%1</Sts>").arg(e.status);
        // Booking and value date are the same day.
        x += QStringLiteral("<BookgDt><Dt>%1</Dt></BookgDt><ValDt><Dt>%1</Dt></ValDt>").arg(e.date);
        if (!e.ref.isEmpty())
            x += QStringLiteral("<AcctSvcrRef>%1</AcctSvcrRef>").arg(e.ref);
        // Every entry carries the same proprietary transaction code.
        x += QStringLiteral("<BkTxCd><Prtry><Cd>48</Cd></Prtry></BkTxCd>");
        // NtryDtls is written only when details were given. An entry without details stands as a
        // single movement.
        if (!e.details.isEmpty()) {
            x += QStringLiteral("<NtryDtls>");
            for (const CamtDetail& d : e.details) {
                x += QStringLiteral("<TxDtls><Refs>");
                if (!d.ref.isEmpty())
                    x += QStringLiteral("<AcctSvcrRef>%1</AcctSvcrRef>").arg(d.ref);
                x += QStringLiteral("<EndToEndId>NOTPROVIDED</EndToEndId></Refs>");
                // The detail amount moved out of AmtDtls/TxAmt after schema 02.
                if (!d.amount.isEmpty())
                    x += version >= 3 ? QStringLiteral("<Amt Ccy=\"EUR\">%1</Amt>").arg(d.amount)
                                      : QStringLiteral("<AmtDtls><TxAmt><Amt Ccy=\"EUR\">%1</Amt></TxAmt></AmtDtls>").arg(d.amount);
                const QString role = e.credit ? QStringLiteral("Dbtr") : QStringLiteral("Cdtr");
                x += QStringLiteral("<RltdPties>");
                // From schema 08 the party's name sits one level deeper, inside Pty.
                x += version >= 8 ? QStringLiteral("<%1><Pty><Nm>%2</Nm></Pty></%1>").arg(role, d.name)
                                  : QStringLiteral("<%1><Nm>%2</Nm></%1>").arg(role, d.name);
                if (!d.iban.isEmpty())
                    x += QStringLiteral("<%1Acct><Id><IBAN>%2</IBAN></Id></%1Acct>").arg(role, d.iban);
                x += QStringLiteral("</RltdPties>");
                if (!d.text.isEmpty())
                    x += QStringLiteral("<RmtInf><Ustrd>%1</Ustrd></RmtInf>").arg(d.text);
                x += QStringLiteral("</TxDtls>");
            }
            x += QStringLiteral("</NtryDtls>");
        }
        if (!e.info.isEmpty())
            x += QStringLiteral("<AddtlNtryInf>%1</AddtlNtryInf>").arg(e.info);
        x += QStringLiteral("</Ntry>\n");
    }
    x += QStringLiteral("</Stmt></BkToCstmrStmt></Document>\n");
    // Encoded as UTF-8 to match the declaration on the first line.
    return x.toUtf8();
}

// One OFX transaction.
struct OfxTrn {
    // Eight digits. A fixed noon time and zone are appended to it on output.
    QString date;            // yyyymmdd
    QString amount;
    QString name;
    QString memo;
    QString fitid;           // empty: none
};

// xml chooses OFX 2 (XML declaration, closed leaf tags) or OFX 1 (colon header, SGML leaves
// without end tags). The statement period and ledger balance are fixed and do not depend on the
// transactions.
inline QByteArray ofx(bool xml, const QList<OfxTrn>& trns, const QString& acct = QString::fromLatin1(kIban))
{
    QString x;
    if (xml)
        x = QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
                           "<?OFX OFXHEADER=\"200\" VERSION=\"211\" SECURITY=\"NONE\" OLDFILEUID=\"NONE\" NEWFILEUID=\"NONE\"?>\n");
    else
        x = QStringLiteral("OFXHEADER:100\nDATA:OFXSGML\nVERSION:102\nSECURITY:NONE\nENCODING:USASCII\nCHARSET:1252\n"
                           "COMPRESSION:NONE\nOLDFILEUID:NONE\nNEWFILEUID:NONE\n\n");
    // Writes one value element: closed in XML, open in SGML, where the newline ends the value.
    auto leaf = [&](const char* tag, const QString& v) {
        return xml ? QStringLiteral("<%1>%2</%1>\n").arg(QLatin1String(tag), v)
                   : QStringLiteral("<%1>%2\n").arg(QLatin1String(tag), v);
    };
    x += QStringLiteral("<OFX>\n<SIGNONMSGSRSV1><SONRS>\n<STATUS>\n") + leaf("CODE", QStringLiteral("0"))
       + leaf("SEVERITY", QStringLiteral("INFO")) + QStringLiteral("</STATUS>\n") + leaf("DTSERVER", QStringLiteral("20260201"))
       + leaf("LANGUAGE", QStringLiteral("ITA")) + QStringLiteral("</SONRS></SIGNONMSGSRSV1>\n<BANKMSGSRSV1><STMTTRNRS>\n")
       + leaf("TRNUID", QStringLiteral("1")) + QStringLiteral("<STMTRS>\n") + leaf("CURDEF", QStringLiteral("EUR"))
       + QStringLiteral("<BANKACCTFROM>\n") + leaf("BANKID", QStringLiteral("05428")) + leaf("ACCTID", acct)
       + leaf("ACCTTYPE", QStringLiteral("CHECKING")) + QStringLiteral("</BANKACCTFROM>\n<BANKTRANLIST>\n")
       + leaf("DTSTART", QStringLiteral("20260101")) + leaf("DTEND", QStringLiteral("20260131"));
    for (const OfxTrn& t : trns) {
        // TRNTYPE is DEBIT when the amount text starts with '-', else CREDIT. The amount itself is
        // written unchanged.
        x += QStringLiteral("<STMTTRN>\n") + leaf("TRNTYPE", t.amount.startsWith(QLatin1Char('-')) ? QStringLiteral("DEBIT") : QStringLiteral("CREDIT"))
           + leaf("DTPOSTED", t.date + QStringLiteral("120000.000[+1:CET]")) + leaf("TRNAMT", t.amount);
        if (!t.fitid.isEmpty())
            x += leaf("FITID", t.fitid);
        x += leaf("NAME", t.name);
        if (!t.memo.isEmpty())
            x += leaf("MEMO", t.memo);
        x += QStringLiteral("</STMTTRN>\n");
    }
    // The ledger balance is always 100.00, whatever the transactions add up to.
    x += QStringLiteral("</BANKTRANLIST>\n<LEDGERBAL>\n") + leaf("BALAMT", QStringLiteral("100.00"))
       + leaf("DTASOF", QStringLiteral("20260131")) + QStringLiteral("</LEDGERBAL>\n</STMTRS>\n</STMTTRNRS></BANKMSGSRSV1>\n</OFX>\n");
    return x.toUtf8();
}

// A home-banking CSV export the Italian way: two lines of preamble, a header,
// "Data;Valuta;Descrizione;Importo" with decimal comma, UTF-8 with BOM.
inline QByteArray italianCsv(const QStringList& rows)
{
    // The UTF-8 byte-order mark comes first, before the two preamble lines and the header.
    QByteArray out("\xEF\xBB\xBF");
    out += "Estratto conto;;;\r\nConto;IT60X0542811101000000123456;;\r\n";
    out += "Data contabile;Data valuta;Descrizione operazione;Importo\r\n";
    // Each row goes in as given and must already be semicolon-separated with a decimal comma.
    // Lines end in CRLF.
    for (const QString& r : rows)
        out += r.toUtf8() + "\r\n";
    return out;
}

} // namespace clb::test::bankfile
