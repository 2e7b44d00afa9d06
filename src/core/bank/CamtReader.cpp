/*
 * Reads an ISO 20022 camt.053 bank statement into statement lines with a streaming XML reader.
 * Parser::run walks the tokens, keeping the stack of open element names and the text of the
 * current one. The depths of the open Stmt, Ntry and TxDtls decide, in endElement, whether a
 * closing leaf fills the statement, the entry or its last detail. When an Ntry closes, finishEntry
 * checks it and turns it into one line or into one line per detail. The first recorded error stops
 * the loop.
 */
#include "core/bank/CamtReader.h"
#include <QXmlStreamReader>
#include "core/store/Decimal.h"
#include "core/store/XmlGuard.h"

namespace clb::bank {

using store::Money;

namespace {

// The version is the text after this prefix; run accepts 02 to 08.
const char* const kNsPrefix = "urn:iso:std:iso:20022:tech:xsd:camt.053.001.";

// One transaction detail of an entry.
struct Detail {
    // Amounts stay unsigned until finishEntry applies CdtDbtInd; a detail with an empty indicator
    // takes the entry's.
    std::optional<Money> amount;   // unsigned, as written
    QString cdtDbt;
    QString ref;
    QString debtor, creditor, debtorIban, creditorIban;
    QStringList remittance;
    QString additional;
};

struct Entry {
    // number counts entries from 1 in file order and is used in error messages; line is the source
    // line of the Ntry tag and becomes each line's riga.
    int number = 0;
    int line = 0;
    std::optional<Money> amount;
    QString cdtDbt;
    bool reversal = false;
    QString status;
    QDate booking, value;
    QString acctSvcrRef, ntryRef;
    QString additional;
    std::vector<Detail> details;
};

class Parser {
public:
    Parser(const QByteArray& bytes, const Limits& limits) : xml_(bytes), limits_(limits) {}
    Reading run();

private:
    // Only the first message is kept, together with the reader's position; returning false lets
    // callers write return fail(...).
    bool fail(const QString& m)
    {
        if (error_.isEmpty())
            error_ = QStringLiteral("riga %1, colonna %2: %3").arg(xml_.lineNumber()).arg(xml_.columnNumber()).arg(m);
        return false;
    }
    void endElement();
    bool finishEntry();
    QDate date(const QString& t);
    // The path of the open elements from the index given, "NtryDtls/TxDtls/Refs".
    QString pathFrom(int from) const { return QStringList(stack_.mid(from)).join(QLatin1Char('/')); }

    QXmlStreamReader xml_;
    Limits limits_;
    QString error_;
    QStringList stack_;
    QString text_;
    Statement st_;
    // Each is the stack_ index of the open Stmt, Ntry or TxDtls, or -1 when none is open.
    int stmtDepth_ = -1, entryDepth_ = -1, detailDepth_ = -1;
    int entries_ = 0;
    QString version_;
    std::optional<Entry> entry_;
};

QDate Parser::date(const QString& t)
{
    // A date-time is cut to its first ten characters, the yyyy-MM-dd part; an invalid one records
    // an error and returns an invalid QDate.
    const QString s = t.trimmed().left(10);   // a date-time counts by its day
    const QDate d = QDate::fromString(s, QStringLiteral("yyyy-MM-dd"));
    if (!d.isValid())
        fail(QStringLiteral("data non valida \"%1\"").arg(t.left(40)));
    return d;
}

void Parser::endElement()
{
    // This runs before the closing name is popped, so depth is the index of the element being
    // closed.
    const int depth = int(stack_.size()) - 1;
    const QString name = stack_.last();
    const QString value = text_.trimmed();
    // Leaves are matched by their path below the open scope, the innermost scope first: inside a
    // detail, then inside an entry, then statement fields outside any entry.
    if (entry_ && detailDepth_ >= 0 && depth > detailDepth_) {
        Detail& d = entry_->details.back();
        const QString rel = pathFrom(detailDepth_ + 1);
        if (rel == QLatin1String("Amt") || rel == QLatin1String("AmtDtls/TxAmt/Amt")) {
            // A direct Amt always wins, and AmtDtls/TxAmt/Amt is taken only while no amount is
            // set; whichever order they come in, Amt is kept when both exist.
            if (!d.amount || rel == QLatin1String("Amt")) {
                d.amount = store::parseDecimal(value);
                if (!d.amount)
                    fail(QStringLiteral("importo non valido \"%1\"").arg(value.left(40)));
            }
        } else if (rel == QLatin1String("CdtDbtInd")) {
            d.cdtDbt = value;
        } else if (rel == QLatin1String("Refs/AcctSvcrRef")) {
            d.ref = value;
        } else if (rel == QLatin1String("RltdPties/Dbtr/Nm") || rel == QLatin1String("RltdPties/Dbtr/Pty/Nm")) {
            d.debtor = value;
        } else if (rel == QLatin1String("RltdPties/Cdtr/Nm") || rel == QLatin1String("RltdPties/Cdtr/Pty/Nm")) {
            d.creditor = value;
        } else if (rel == QLatin1String("RltdPties/DbtrAcct/Id/IBAN")) {
            d.debtorIban = value;
        } else if (rel == QLatin1String("RltdPties/CdtrAcct/Id/IBAN")) {
            d.creditorIban = value;
        } else if (rel == QLatin1String("RmtInf/Ustrd") || rel == QLatin1String("RmtInf/Strd/CdtrRefInf/Ref")) {
            d.remittance << value;
        } else if (rel == QLatin1String("AddtlTxInf")) {
            d.additional = value;
        }
    } else if (entry_ && depth > entryDepth_) {
        const QString rel = pathFrom(entryDepth_ + 1);
        if (rel == QLatin1String("Amt")) {
            entry_->amount = store::parseDecimal(value);
            if (!entry_->amount)
                fail(QStringLiteral("importo non valido \"%1\"").arg(value.left(40)));
        } else if (rel == QLatin1String("CdtDbtInd")) {
            entry_->cdtDbt = value;
        } else if (rel == QLatin1String("RvslInd")) {
            entry_->reversal = value == QLatin1String("true") || value == QLatin1String("1");
        } else if ((rel == QLatin1String("Sts") || rel == QLatin1String("Sts/Cd")) && !value.isEmpty()) {
            // Only a nonempty status is stored, so an empty element keeps a status read earlier.
            entry_->status = value;
        } else if (rel == QLatin1String("BookgDt/Dt") || rel == QLatin1String("BookgDt/DtTm")) {
            entry_->booking = date(value);
        } else if (rel == QLatin1String("ValDt/Dt") || rel == QLatin1String("ValDt/DtTm")) {
            entry_->value = date(value);
        } else if (rel == QLatin1String("AcctSvcrRef")) {
            entry_->acctSvcrRef = value;
        } else if (rel == QLatin1String("NtryRef")) {
            entry_->ntryRef = value;
        } else if (rel == QLatin1String("AddtlNtryInf")) {
            entry_->additional = value;
        }
    } else if (stmtDepth_ >= 0 && depth > stmtDepth_ && !entry_) {
        const QString rel = pathFrom(stmtDepth_ + 1);
        // The first IBAN fixes the account, and later ones must match it in compactIban form. Only
        // the first currency is kept.
        if (rel == QLatin1String("Acct/Id/IBAN")) {
            // several statements of one account may follow each other; of different accounts, no
            if (st_.iban.isEmpty())
                st_.iban = compactIban(value);
            else if (st_.iban != compactIban(value))
                fail(QStringLiteral("il file contiene estratti di più conti (%1, %2): importarli uno per volta")
                         .arg(st_.iban, compactIban(value)));
        }
        else if (rel == QLatin1String("Acct/Ccy") && st_.valuta.isEmpty())
            st_.valuta = value;
    }
    // Scopes close after their own leaf is handled. Closing an Ntry runs finishEntry, whose
    // failure has already set error_ and so ends run's loop.
    if (depth == detailDepth_)
        detailDepth_ = -1;
    if (entry_ && depth == entryDepth_) {
        finishEntry();
        entry_.reset();
        entryDepth_ = -1;
    }
    if (depth == stmtDepth_)
        stmtDepth_ = -1;
    // The pop comes last so that pathFrom still sees the closed element during the matching above.
    stack_.removeLast();
    text_.clear();
}

bool Parser::finishEntry()
{
    Entry& e = *entry_;
    // These checks come before the status test, so even a skipped pending entry must have an
    // amount and a CRDT or DBIT sign.
    if (!e.amount)
        return fail(QStringLiteral("movimento %1 senza importo").arg(e.number));
    if (e.cdtDbt != QLatin1String("CRDT") && e.cdtDbt != QLatin1String("DBIT"))
        return fail(QStringLiteral("movimento %1: segno \"%2\" non riconosciuto (CRDT o DBIT)").arg(e.number).arg(e.cdtDbt));
    // only what the bank booked; pending and information entries come again booked
    if (!e.status.isEmpty() && e.status != QLatin1String("BOOK"))
        return true;
    // The line date is the booking date, or the value date when the booking date is missing; only
    // an entry with neither is refused.
    if (!e.booking.isValid() && !e.value.isValid())
        return fail(QStringLiteral("movimento %1 senza data").arg(e.number));
    auto signedOf = [](Money m, const QString& ind) { return ind == QLatin1String("DBIT") ? -m : m; };
    const Money total = signedOf(*e.amount, e.cdtDbt);
    const QString entryRef = !e.acctSvcrRef.isEmpty() ? e.acctSvcrRef : e.ntryRef;

    // Details become lines of their own when each has an amount and they add up.
    bool split = e.details.size() > 1;
    // For example, a DBIT entry of 100,00 with details of 60,00 and 40,00 and no indicator of
    // their own: both take DBIT, the sum of -100,00 equals the total, and two lines result. A
    // single detail, or any detail without an amount, keeps one line.
    Money sum;
    for (const Detail& d : e.details) {
        if (!d.amount) {
            split = false;
            break;
        }
        sum += signedOf(*d.amount, d.cdtDbt.isEmpty() ? e.cdtDbt : d.cdtDbt);
    }
    split = split && sum == total;

    auto lineOf = [&](const Detail* d, Money amount, const QString& ref) {
        StatementLine l;
        l.riga = e.line;
        l.data = e.booking.isValid() ? e.booking : e.value;
        l.valuta = e.value;
        l.importo = amount;
        l.storno = e.reversal;
        l.riferimento = ref.left(limits_.maxFieldChars);
        QStringList text;
        if (d) {
            // money in comes from the debtor, money out goes to the creditor
            const bool in = amount >= Money();
            l.controparte = (in ? d->debtor : d->creditor).left(limits_.maxFieldChars);
            l.iban = compactIban(in ? d->debtorIban : d->creditorIban);
            text << d->remittance;
            if (!d->additional.isEmpty())
                text << d->additional;
        }
        if (text.isEmpty() && !e.additional.isEmpty())
            text << e.additional;
        // A reversal's description starts with "Storno:" even when there is no other text.
        if (e.reversal)
            text.prepend(QStringLiteral("Storno:"));
        l.descrizione = text.join(QLatin1Char(' ')).simplified().left(limits_.maxFieldChars);
        st_.lines.push_back(std::move(l));
    };
    if (split) {
        int n = 0;
        for (const Detail& d : e.details) {
            ++n;
            // The reference is the detail's own, else the entry's with a suffix counted from 1
            // (for example "ABC/2" for the second detail), else none.
            const QString ref = !d.ref.isEmpty() ? d.ref
                              : entryRef.isEmpty() ? QString() : entryRef + QLatin1Char('/') + QString::number(n);
            lineOf(&d, signedOf(*d.amount, d.cdtDbt.isEmpty() ? e.cdtDbt : d.cdtDbt), ref);
        }
    } else {
        // With several details that did not split, no party is taken; a single detail gives its
        // parties and text to the entry's one line.
        lineOf(e.details.size() == 1 ? &e.details.front() : nullptr, total, entryRef);
    }
    // The count is checked after pushing, so the lines may exceed maxLines by one entry's lines
    // before this fails.
    if (int(st_.lines.size()) > limits_.maxLines)
        return fail(QStringLiteral("il file ha più di %1 movimenti").arg(limits_.maxLines));
    return true;
}

Reading Parser::run()
{
    bool rootSeen = false;
    while (!xml_.atEnd() && error_.isEmpty()) {
        const auto token = xml_.readNext();
        // A refused token ends the loop at once.
        if (store::refusedXmlToken(token, &error_))
            break;
        switch (token) {
        case QXmlStreamReader::StartElement: {
            // Caps nesting at 64 open elements; break leaves only the switch, and the error now
            // set ends the loop.
            if (stack_.size() >= 64) {
                fail(QStringLiteral("struttura XML troppo profonda"));
                break;
            }
            const QString name = xml_.name().toString();
            // Only the first element is checked: it must be Document in a camt.053.001 namespace.
            if (!rootSeen) {
                rootSeen = true;
                const QString ns = xml_.namespaceUri().toString();
                if (name != QLatin1String("Document") || !ns.startsWith(QLatin1String(kNsPrefix))) {
                    error_ = QStringLiteral("non è un estratto conto camt.053 (elemento %1, spazio dei nomi \"%2\")")
                                 .arg(name, ns.left(80));
                    break;
                }
                // For example, a namespace ending in "08" gives version "08", read as 8 for the
                // range check and kept as text for formato.
                version_ = ns.mid(qsizetype(strlen(kNsPrefix)));
                bool ok = false;
                const int v = version_.toInt(&ok);
                if (!ok || v < 2 || v > 8) {
                    error_ = QStringLiteral("versione camt.053.001.%1 non gestita: si leggono le versioni da 02 a 08")
                                 .arg(version_.left(8));
                    break;
                }
            }
            stack_ << name;
            text_.clear();
            const int depth = int(stack_.size()) - 1;
            // Only the outermost Stmt is tracked, and once it closes the next Stmt is tracked in
            // turn. An Ntry counts only as a direct child of it.
            if (name == QLatin1String("Stmt") && stmtDepth_ < 0) {
                stmtDepth_ = depth;
            } else if (stmtDepth_ >= 0 && depth == stmtDepth_ + 1 && name == QLatin1String("Ntry")) {
                entry_ = Entry();
                entry_->number = ++entries_;
                entry_->line = int(xml_.lineNumber());
                entryDepth_ = depth;
            } else if (entry_ && detailDepth_ < 0 && name == QLatin1String("TxDtls")
                       && stack_.size() >= 2 && stack_[depth - 1] == QLatin1String("NtryDtls")) {
                // A TxDtls counts only directly under NtryDtls and only while no detail is open;
                // each one appends an empty Detail that endElement fills.
                entry_->details.emplace_back();
                detailDepth_ = depth;
            }
            break;
        }
        case QXmlStreamReader::Characters:
            // One element's text may reach four times maxFieldChars before it is refused; fields
            // are cut to maxFieldChars later.
            if (text_.size() + xml_.text().size() > limits_.maxFieldChars * 4)
                fail(QStringLiteral("testo troppo lungo nell'elemento %1").arg(stack_.isEmpty() ? QString() : stack_.last()));
            else
                text_ += xml_.text();
            break;
        case QXmlStreamReader::EndElement:
            if (!stack_.isEmpty())
                endElement();
            break;
        default:
            break;
        }
    }
    if (error_.isEmpty() && xml_.hasError())
        error_ = QStringLiteral("XML non valido alla riga %1, colonna %2 (%3)")
                     .arg(xml_.lineNumber()).arg(xml_.columnNumber()).arg(xml_.errorString());
    if (error_.isEmpty() && !rootSeen)
        error_ = QStringLiteral("file vuoto o senza elementi XML");
    if (!error_.isEmpty())
        return Reading::failed(error_);
    // A file holding only pending or informational entries fails here.
    if (st_.lines.empty())
        return Reading::failed(QStringLiteral("l'estratto conto non ha movimenti contabilizzati"));
    Reading out;
    st_.formato = QStringLiteral("CAMT.053.001.") + version_;
    out.statement = std::move(st_);
    assignKeys(out.statement);
    return out;
}

} // namespace

bool CamtReader::looksLikeCamt(const QByteArray& head)
{
    // A byte search on the file's head with no parsing: either the namespace prefix or the element
    // name BkToCstmrStmt is enough.
    return head.contains(kNsPrefix) || head.contains("BkToCstmrStmt");
}

Reading CamtReader::read(const QByteArray& bytes) const
{
    // The size limit is checked before any parsing; the message gives it in whole MB, rounded
    // down.
    if (bytes.size() > limits_.maxFileBytes)
        return Reading::failed(QStringLiteral("file troppo grande (oltre %1 MB)").arg(limits_.maxFileBytes / (1024 * 1024)));
    // Input that is only whitespace is refused here instead of being reported as an XML error.
    if (bytes.trimmed().isEmpty())
        return Reading::failed(QStringLiteral("file vuoto"));
    Parser p(bytes, limits_);
    return p.run();
}

} // namespace clb::bank
