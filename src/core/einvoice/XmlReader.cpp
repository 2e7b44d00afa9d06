/*
 * Streams one XML document with QXmlStreamReader and turns it into an XmlOutcome holding the
 * header's two parties and one Invoice per body. Parser keeps the open element names in stack_ and
 * the same names slash-joined in path_. Each ending element is matched by its path below whichever
 * party or body element is open, tracked by partyDepth_ and bodyDepth_. Starting elements create
 * the Line, VatSummary, Payment or Attachment that later field ends fill in through last(). Only
 * the first failure is kept, in error_, and it stops the loop; run then checks each body's
 * required fields and copies the header data into every invoice.
 */
#include "core/einvoice/XmlReader.h"
#include <QStringList>
#include <QXmlStreamReader>
#include "core/store/XmlGuard.h"

namespace clb::einvoice {

namespace {

using Kind = XmlOutcome::Kind;

// The root elements of the exchange system's receipts, notices and metadata.
const char* const kNotices[] = {
    "RicevutaConsegna", "NotificaMancataConsegna", "NotificaScarto", "NotificaEsito", "NotificaEsitoCommittente",
    "NotificaDecorrenzaTermini", "AttestazioneTrasmissioneFattura", "RicevutaImpossibilitaRecapito",
    "ScartoEsitoCommittente", "FileMetadati", "MetadatiInvioFile", "RicevutaScarto",
};

class Parser {
public:
    Parser(const QByteArray& bytes, qint64 maxAttachment) : xml_(bytes), maxAttachment_(maxAttachment) {}
    XmlOutcome run();

private:
    // Keeps the first message only, so the original cause is reported; returning false lets a
    // caller write return fail(...).
    bool fail(const QString& message)
    {
        if (error_.isEmpty())
            error_ = message;
        return false;
    }
    bool root();
    bool endElement();
    bool partyField(Party& p, const QStringView rel);
    bool bodyField(Invoice& inv, const QStringView rel);
    bool amount(store::Money& out, QStringView element);
    bool date(QDate& out, QStringView element);
    // The path of the open elements below `from` ("Sede/Comune"), a view
    // into one text kept as elements open and close.
    QStringView relPath(int from) const;
    void push(QStringView name);
    void pop();

    QXmlStreamReader xml_;
    qint64 maxAttachment_;
    QString error_;
    XmlOutcome out_;
    // Names of the open elements; stack_[0] is the root, so stack_.size() is the depth of the
    // innermost open element.
    QList<QString> stack_;
    QString path_;
    QList<qsizetype> starts_;   // path_'s length before each open element
    // Character data gathered since the last start element, which is the only place it is cleared.
    QString text_;
    // Filled once from the header and copied into every invoice at the end of run.
    Party cedente_, cessionario_;
    QString codiceDestinatario_, pecDestinatario_;
    int partyDepth_ = -1;        // stack size at the party element, -1 outside
    // Points at cedente_ or cessionario_ while that element is open, null otherwise.
    Party* party_ = nullptr;
    // Stack size at the open FatturaElettronicaBody, -1 outside a body.
    int bodyDepth_ = -1;
    // Number of payments that existed when the current DatiPagamento opened, so that block's
    // CondizioniPagamento reaches only its own payments.
    int paymentsAtBlock_ = 0;
    QString condizioni_;
};

// starts_[from] marks where the element at depth from ends inside path_, and the extra character
// skips its slash: with path_
// "FatturaElettronica/FatturaElettronicaHeader/CedentePrestatore/Sede/Comune", relPath(3) gives
// "Sede/Comune". With nothing open below depth from, the view is empty.
QStringView Parser::relPath(int from) const
{
    if (from >= starts_.size())
        return QStringView();
    const qsizetype at = starts_[from];
    return QStringView(path_).mid(at == 0 ? 0 : at + 1);
}

void Parser::push(QStringView name)
{
    starts_.append(path_.size());
    if (!path_.isEmpty())
        path_ += QLatin1Char('/');
    path_ += name;
    stack_.append(name.toString());
}

// Truncating to the saved length restores path_ exactly as it was before the matching push.
void Parser::pop()
{
    path_.truncate(starts_.takeLast());
    stack_.removeLast();
}

bool Parser::amount(store::Money& out, QStringView element)
{
    const auto m = parseAmount(text_);
    if (!m)
        return fail(QStringLiteral("importo non valido in %1: \"%2\"").arg(element, text_.left(40)));
    out = *m;
    return true;
}

bool Parser::date(QDate& out, QStringView element)
{
    QString t = text_.trimmed();
    // xs:date may carry a zone; the day is what counts
    if (t.size() > 10 && (t[10] == QLatin1Char('Z') || t[10] == QLatin1Char('+') || t[10] == QLatin1Char('-')))
        t.truncate(10);
    // A value that has no zone keeps all its text, so any trailing text that is not a zone makes
    // the date invalid and fails.
    out = QDate::fromString(t, QStringLiteral("yyyy-MM-dd"));
    if (!out.isValid())
        return fail(QStringLiteral("data non valida in %1: \"%2\"").arg(element, text_.left(40)));
    return true;
}

bool Parser::root()
{
    const QStringView name = xml_.name();
    if (name == QLatin1String("FatturaElettronica")) {
        const QStringView ns = xml_.namespaceUri();
        // A document with no namespace is accepted; any other namespace is refused before the
        // version is read.
        if (!ns.isEmpty() && ns != QLatin1String(kNamespace))
            return fail(QStringLiteral("formato non gestito (spazio dei nomi %1): si leggono le fatture ordinarie "
                                       "FPA12 e FPR12").arg(ns));
        out_.versione = xml_.attributes().value(QLatin1String("versione")).toString().trimmed();
        if (out_.versione != QLatin1String("FPA12") && out_.versione != QLatin1String("FPR12"))
            return fail(QStringLiteral("versione \"%1\" non gestita: si leggono le fatture ordinarie FPA12 e FPR12")
                            .arg(out_.versione));
        return true;
    }
    // A notice root sets NotInvoice without calling fail, so error_ stays empty and run returns
    // out_ at once.
    for (const char* n : kNotices)
        if (name == QLatin1String(n)) {
            out_.kind = Kind::NotInvoice;
            out_.message = QStringLiteral("non è una fattura: ricevuta o metadati del Sistema di Interscambio (%1)").arg(name);
            return false;
        }
    out_.kind = Kind::NotInvoice;
    out_.message = QStringLiteral("non è una fattura elettronica (elemento principale \"%1\")").arg(name.left(60));
    return false;
}

bool Parser::partyField(Party& p, const QStringView rel)
{
    // Fields are matched on their whole path below the party element; other paths are ignored, so
    // this always succeeds. Country and province codes and the fiscal code are uppercased.
    const QString t = text_.trimmed();
    if (rel == QLatin1String("DatiAnagrafici/IdFiscaleIVA/IdPaese")) p.paese = t.toUpper();
    else if (rel == QLatin1String("DatiAnagrafici/IdFiscaleIVA/IdCodice")) p.partitaIva = t;
    else if (rel == QLatin1String("DatiAnagrafici/CodiceFiscale")) p.codiceFiscale = t.toUpper();
    else if (rel == QLatin1String("DatiAnagrafici/Anagrafica/Denominazione")) p.denominazione = t;
    else if (rel == QLatin1String("DatiAnagrafici/Anagrafica/Nome")) p.nome = t;
    else if (rel == QLatin1String("DatiAnagrafici/Anagrafica/Cognome")) p.cognome = t;
    else if (rel == QLatin1String("Sede/Indirizzo")) p.indirizzo = t;
    else if (rel == QLatin1String("Sede/NumeroCivico")) p.numeroCivico = t;
    else if (rel == QLatin1String("Sede/CAP")) p.cap = t;
    else if (rel == QLatin1String("Sede/Comune")) p.comune = t;
    else if (rel == QLatin1String("Sede/Provincia")) p.provincia = t.toUpper();
    else if (rel == QLatin1String("Sede/Nazione")) p.nazione = t.toUpper();
    else if (rel == QLatin1String("Contatti/Telefono")) p.telefono = t;
    else if (rel == QLatin1String("Contatti/Fax")) p.fax = t;
    else if (rel == QLatin1String("Contatti/Email")) p.email = t;
    return true;
}

bool Parser::bodyField(Invoice& inv, const QStringView rel)
{
    static const QLatin1String doc("DatiGenerali/DatiGeneraliDocumento/");
    static const QLatin1String line("DatiBeniServizi/DettaglioLinee/");
    static const QLatin1String sum("DatiBeniServizi/DatiRiepilogo/");
    static const QLatin1String pay("DatiPagamento/DettaglioPagamento/");
    static const QLatin1String att("Allegati/");
    const QString t = text_.trimmed();
    if (rel.startsWith(doc)) {
        // The field name is whatever follows the matched prefix.
        const QStringView f = rel.mid(doc.size());
        if (f == QLatin1String("TipoDocumento")) inv.tipoDocumento = t.toUpper();
        else if (f == QLatin1String("Divisa")) inv.divisa = t.toUpper();
        else if (f == QLatin1String("Data")) return date(inv.data, f);
        else if (f == QLatin1String("Numero")) inv.numero = t;
        else if (f == QLatin1String("ImportoTotaleDocumento")) {
            store::Money m;
            if (!amount(m, f))
                return false;
            inv.importoTotale = m;
        } else if (f == QLatin1String("Causale")) inv.causale += (inv.causale.isEmpty() ? QString() : QStringLiteral(" ")) + t;
        else if (f == QLatin1String("DatiRitenuta/ImportoRitenuta")) {
            store::Money m;
            if (!amount(m, QStringLiteral("ImportoRitenuta")))
                return false;
            // Withholding amounts from several DatiRitenuta blocks are summed.
            inv.ritenuta += m;
        }
    } else if (rel.startsWith(line) && !inv.linee.isEmpty()) {
        // Fields go to the most recent line, created when its DettaglioLinee opened; the emptiness
        // test keeps last() off an empty list.
        Line& l = inv.linee.last();
        const QStringView f = rel.mid(line.size());
        // Non-numeric text gives 0 here.
        if (f == QLatin1String("NumeroLinea")) l.numero = t.toInt();
        else if (f == QLatin1String("Descrizione")) l.descrizione = t;
        else if (f == QLatin1String("Quantita")) l.quantita = t;
        else if (f == QLatin1String("UnitaMisura")) l.unitaMisura = t;
        else if (f == QLatin1String("PrezzoUnitario")) {
            // Checked as an amount but stored as the trimmed text.
            if (!parseAmount(t))
                return fail(QStringLiteral("importo non valido in PrezzoUnitario: \"%1\"").arg(t.left(40)));
            l.prezzoUnitario = t;
        } else if (f == QLatin1String("PrezzoTotale")) return amount(l.prezzoTotale, f);
        else if (f == QLatin1String("AliquotaIVA")) l.aliquota = t;
        else if (f == QLatin1String("Natura")) l.natura = t;
    } else if (rel.startsWith(sum) && !inv.riepilogo.isEmpty()) {
        VatSummary& s = inv.riepilogo.last();
        const QStringView f = rel.mid(sum.size());
        if (f == QLatin1String("AliquotaIVA")) s.aliquota = t;
        else if (f == QLatin1String("Natura")) s.natura = t;
        else if (f == QLatin1String("ImponibileImporto")) return amount(s.imponibile, f);
        else if (f == QLatin1String("Imposta")) return amount(s.imposta, f);
        else if (f == QLatin1String("EsigibilitaIVA")) s.esigibilita = t;
    } else if (rel == QLatin1String("DatiPagamento/CondizioniPagamento")) {
        // Held until DatiPagamento ends, when endElement copies it into that block's payments.
        condizioni_ = t;
    } else if (rel.startsWith(pay) && !inv.pagamenti.isEmpty()) {
        Payment& p = inv.pagamenti.last();
        const QStringView f = rel.mid(pay.size());
        if (f == QLatin1String("ModalitaPagamento")) p.modalita = t;
        else if (f == QLatin1String("DataRiferimentoTerminiPagamento")) return date(p.dataRiferimento, f);
        else if (f == QLatin1String("GiorniTerminiPagamento")) {
            bool ok = false;
            const int g = t.toInt(&ok);
            if (!ok || g < 0 || g > 999)
                return fail(QStringLiteral("giorni non validi in GiorniTerminiPagamento: \"%1\"").arg(t.left(40)));
            p.giorni = g;
        } else if (f == QLatin1String("DataScadenzaPagamento")) return date(p.dataScadenza, f);
        else if (f == QLatin1String("ImportoPagamento")) return amount(p.importo, f);
        else if (f == QLatin1String("IBAN")) p.iban = t;
        else if (f == QLatin1String("Beneficiario")) p.beneficiario = t;
        else if (f == QLatin1String("IstitutoFinanziario")) p.istituto = t;
    } else if (rel.startsWith(att) && !inv.allegati.isEmpty()) {
        Attachment& a = inv.allegati.last();
        const QStringView f = rel.mid(att.size());
        if (f == QLatin1String("NomeAttachment")) a.nome = t;
        else if (f == QLatin1String("FormatoAttachment")) a.formato = t.toUpper();
        else if (f == QLatin1String("AlgoritmoCompressione")) a.compressione = t.toUpper();
        else if (f == QLatin1String("DescrizioneAttachment")) a.descrizione = t;
        else if (f == QLatin1String("Attachment")) {
            // Whitespace is dropped and any character above 127 refused before decoding.
            QByteArray b64;
            b64.reserve(text_.size());
            for (QChar c : text_)
                if (!c.isSpace()) {
                    if (c.unicode() > 127)
                        return fail(QStringLiteral("allegato \"%1\" non codificato in base64").arg(a.nome.left(60)));
                    b64.append(char(c.unicode()));
                }
            // Four base64 characters decode to at most three bytes: with maxAttachment_ 300, 400
            // characters (300 bytes) pass and 404 (303 bytes) are refused before decoding.
            if (b64.size() / 4 * 3 > maxAttachment_)
                return fail(QStringLiteral("allegato \"%1\" troppo grande").arg(a.nome.left(60)));
            auto decoded = QByteArray::fromBase64Encoding(b64, QByteArray::AbortOnBase64DecodingErrors);
            if (!decoded)
                return fail(QStringLiteral("allegato \"%1\" non codificato in base64").arg(a.nome.left(60)));
            a.data = std::move(decoded.decoded);
        }
    }
    return true;
}

bool Parser::endElement()
{
    const qsizetype depth = stack_.size();   // the ending element is still on the stack
    const QString& name = stack_.last();
    // Descendants of an open party go to partyField, descendants of an open body to bodyField; the
    // element that opened either state is not a field of its own.
    if (party_ && depth > partyDepth_) {
        if (!partyField(*party_, relPath(partyDepth_)))
            return false;
    } else if (bodyDepth_ >= 0 && depth > bodyDepth_) {
        Invoice& inv = out_.invoices.back();
        if (!bodyField(inv, relPath(bodyDepth_)))
            return false;
        // Payments added since this DatiPagamento opened get its conditions, wherever
        // CondizioniPagamento stood within the block.
        if (depth == bodyDepth_ + 1 && name == QLatin1String("DatiPagamento")) {
            for (qsizetype i = paymentsAtBlock_; i < inv.pagamenti.size(); ++i)
                inv.pagamenti[i].condizioni = condizioni_;
        }
    } else if (depth == 3 && stack_[1] == QLatin1String("FatturaElettronicaHeader")) {
        // the ending element is a header part
    } else if (depth == 4 && stack_[2] == QLatin1String("DatiTrasmissione")) {
        if (name == QLatin1String("CodiceDestinatario"))
            codiceDestinatario_ = text_.trimmed().toUpper();
        else if (name == QLatin1String("PECDestinatario"))
            pecDestinatario_ = text_.trimmed();
    }
    // The party and body states close only when their own element ends, after the field handling
    // above.
    if (party_ && depth == partyDepth_) {
        party_ = nullptr;
        partyDepth_ = -1;
    }
    if (depth == bodyDepth_) {
        bodyDepth_ = -1;
    }
    // Popping comes last, so relPath above still includes the ending element.
    pop();
    return true;
}

XmlOutcome Parser::run()
{
    // A document type declaration is refused when it is met, before any of
    // its entities is used.
    bool rootSeen = false;
    while (!xml_.atEnd()) {
        const auto token = xml_.readNext();
        if (QString refused; store::refusedXmlToken(token, &refused)) {
            fail(refused);
            break;
        }
        switch (token) {
        case QXmlStreamReader::StartElement: {
            // More than 64 open elements is refused.
            if (stack_.size() >= 64) {
                fail(QStringLiteral("struttura XML troppo profonda"));
                break;
            }
            if (!rootSeen) {
                rootSeen = true;
                // The root is checked on the first start element, before it is pushed; a root
                // error leaves error_ set, which stops the loop below.
                if (!root()) {
                    if (out_.kind == Kind::NotInvoice)
                        return std::move(out_);
                    break;
                }
            }
            push(xml_.name());
            text_.clear();
            const qsizetype depth = stack_.size();
            const QString& name = stack_.last();
            if (depth == 3 && stack_[1] == QLatin1String("FatturaElettronicaHeader")) {
                if (name == QLatin1String("CedentePrestatore")) {
                    party_ = &cedente_;
                    partyDepth_ = int(depth);
                } else if (name == QLatin1String("CessionarioCommittente")) {
                    party_ = &cessionario_;
                    partyDepth_ = int(depth);
                }
            } else if (depth == 2 && name == QLatin1String("FatturaElettronicaBody")) {
                // Each body start appends the invoice that the rest of the body fills through
                // back(); more than 100000 bodies is refused.
                if (out_.invoices.size() >= 100000) {
                    fail(QStringLiteral("troppi documenti nello stesso file"));
                    break;
                }
                out_.invoices.emplace_back();
                bodyDepth_ = int(depth);
            } else if (bodyDepth_ >= 0 && depth == bodyDepth_ + 2) {
                Invoice& inv = out_.invoices.back();
                if (name == QLatin1String("DettaglioLinee") && stack_[bodyDepth_] == QLatin1String("DatiBeniServizi"))
                    inv.linee.append(Line());
                else if (name == QLatin1String("DatiRiepilogo") && stack_[bodyDepth_] == QLatin1String("DatiBeniServizi"))
                    inv.riepilogo.append(VatSummary());
                else if (name == QLatin1String("DettaglioPagamento") && stack_[bodyDepth_] == QLatin1String("DatiPagamento"))
                    inv.pagamenti.append(Payment());
            } else if (bodyDepth_ >= 0 && depth == bodyDepth_ + 1) {
                Invoice& inv = out_.invoices.back();
                if (name == QLatin1String("Allegati"))
                    inv.allegati.append(Attachment());
                else if (name == QLatin1String("DatiPagamento")) {
                    condizioni_.clear();
                    paymentsAtBlock_ = int(inv.pagamenti.size());
                }
            }
            break;
        }
        case QXmlStreamReader::Characters:
            if (!stack_.isEmpty()) {
                // The text of one element is capped at twice maxAttachment_ characters, 67108864
                // with the default limit.
                if (text_.size() + xml_.text().size() > maxAttachment_ * 2)
                    fail(QStringLiteral("testo troppo lungo nell'elemento %1").arg(stack_.last()));
                else
                    text_ += xml_.text();
            }
            break;
        case QXmlStreamReader::EndElement:
            // endElement's result is not used here; its failures surface through error_, checked
            // below.
            if (!stack_.isEmpty())
                endElement();
            break;
        default:
            break;
        }
        if (!error_.isEmpty())
            break;
    }
    // A failure already recorded wins over the stream's own error.
    if (error_.isEmpty() && xml_.hasError()) {
        if (xml_.error() == QXmlStreamReader::NotWellFormedError || xml_.error() == QXmlStreamReader::PrematureEndOfDocumentError)
            error_ = QStringLiteral("XML non valido alla riga %1, colonna %2 (%3)")
                         .arg(xml_.lineNumber()).arg(xml_.columnNumber()).arg(xml_.errorString());
        else
            error_ = QStringLiteral("XML non leggibile: %1").arg(xml_.errorString());
    }
    if (error_.isEmpty() && !rootSeen)
        error_ = QStringLiteral("file vuoto o senza elementi XML");
    if (error_.isEmpty() && out_.invoices.empty())
        error_ = QStringLiteral("la fattura non ha alcun corpo (FatturaElettronicaBody)");
    if (error_.isEmpty()) {
        int n = 0;
        for (Invoice& inv : out_.invoices) {
            ++n;
            // With several bodies the message names the failing one, e.g. " (documento 2)".
            const QString where = out_.invoices.size() > 1 ? QStringLiteral(" (documento %1)").arg(n) : QString();
            if (inv.tipoDocumento.isEmpty())
                error_ = QStringLiteral("manca il tipo di documento") + where;
            else if (inv.numero.isEmpty())
                error_ = QStringLiteral("manca il numero del documento") + where;
            else if (!inv.data.isValid())
                error_ = QStringLiteral("manca la data del documento") + where;
            if (!error_.isEmpty())
                break;
            inv.formato = out_.versione;
            inv.cedente = cedente_;
            inv.cessionario = cessionario_;
            inv.cessionario.codiceDestinatario = codiceDestinatario_;
            inv.cessionario.pec = pecDestinatario_;
        }
    }
    if (!error_.isEmpty()) {
        // A fresh outcome is returned, so partly read invoices never leave the parser with an
        // error.
        XmlOutcome bad;
        bad.kind = Kind::Error;
        bad.message = error_;
        return bad;
    }
    out_.kind = Kind::Invoice;
    return std::move(out_);
}

} // namespace

XmlOutcome readInvoiceXml(const QByteArray& bytes, qint64 maxAttachmentBytes)
{
    // Whitespace-only input never reaches the parser; the outcome keeps its default kind, Error.
    if (bytes.trimmed().isEmpty()) {
        XmlOutcome empty;
        empty.message = QStringLiteral("file vuoto");
        return empty;
    }
    Parser p(bytes, maxAttachmentBytes);
    return p.run();
}

} // namespace clb::einvoice
