/*
 * Reads an OFX statement, SGML or XML flavour, into a Statement by walking its tags by hand rather
 * than through an XML parser. read checks size and emptiness, decodes the bytes, finds the first
 * <OFX> element and refuses any DOCTYPE or ENTITY declaration. A loop then keeps a stack of open
 * aggregates and collects the leaf values of the open STMTTRN into a hash; finishTrn turns that
 * hash into a StatementLine when the transaction closes or the text ends. Outside transactions
 * only the account's ACCTID and the currency are kept. The first error stops the loop and becomes
 * the Reading's message; on success assignKeys gives each line its key.
 */
#include "core/bank/OfxReader.h"
#include <QHash>
#include "core/store/Decimal.h"

namespace clb::bank {

using store::Money;

namespace {

// Turns the five XML entities and &nbsp; back into characters, returning at once when there is no
// ampersand. "&amp;" is replaced last so that "&amp;lt;" ends as the text "&lt;" and not as "<".
QString unescape(QString s)
{
    if (!s.contains(QLatin1Char('&')))
        return s;
    s.replace(QLatin1String("&lt;"), QLatin1String("<"));
    s.replace(QLatin1String("&gt;"), QLatin1String(">"));
    s.replace(QLatin1String("&quot;"), QLatin1String("\""));
    s.replace(QLatin1String("&apos;"), QLatin1String("'"));
    s.replace(QLatin1String("&nbsp;"), QLatin1String(" "));
    s.replace(QLatin1String("&amp;"), QLatin1String("&"));
    return s;
}

// True when the compacted text is 15 to 34 characters long and starts with two letters and two
// digits: "it60 x054..." compacts to "IT60X054..." and passes. The length test comes first, so the
// four index reads never run on a short string.
bool looksLikeIban(const QString& s)
{
    const QString c = compactIban(s);
    return c.size() >= 15 && c.size() <= 34 && c[0].isLetter() && c[1].isLetter() && c[2].isDigit() && c[3].isDigit();
}

} // namespace

// Matches an SGML header key or the root element in all upper or all lower case; a mixed-case
// "<Ofx>" is not matched here, although read looks for the root case-insensitively.
bool OfxReader::looksLikeOfx(const QByteArray& head)
{
    return head.contains("OFXHEADER") || head.contains("<OFX>") || head.contains("<ofx>");
}

Reading OfxReader::read(const QByteArray& bytes) const
{
    // The size limit is tested here as well, so read can be called on bytes that did not come
    // through StatementFile.
    if (bytes.size() > limits_.maxFileBytes)
        return Reading::failed(QStringLiteral("file troppo grande (oltre %1 MB)").arg(limits_.maxFileBytes / (1024 * 1024)));
    if (bytes.trimmed().isEmpty())
        return Reading::failed(QStringLiteral("file vuoto"));
    const QString text = decodeText(bytes);
    // Everything before <OFX> is header: SGML KEY:VALUE lines or XML processing instructions.
    const qsizetype start = text.indexOf(QLatin1String("<OFX>"), 0, Qt::CaseInsensitive);
    if (start < 0)
        return Reading::failed(QStringLiteral("non è un file OFX: manca l'elemento <OFX>"));
    // The flavour comes only from a processing instruction in the header.
    const bool xml = text.left(start).contains(QLatin1String("<?xml"), Qt::CaseInsensitive)
                  || text.left(start).contains(QLatin1String("<?OFX"), Qt::CaseInsensitive);
    // Declarations are searched in the whole text before any parsing, so none is ever reached by
    // the loop.
    if (text.contains(QLatin1String("<!DOCTYPE"), Qt::CaseInsensitive) || text.contains(QLatin1String("<!ENTITY"), Qt::CaseInsensitive))
        return Reading::failed(QStringLiteral("il file contiene una dichiarazione DTD, non ammessa"));

    Reading out;
    Statement& st = out.statement;
    st.formato = xml ? QStringLiteral("OFX 2") : QStringLiteral("OFX 1");
    // Line numbers count from the start of the file: 1 plus the newlines in the header, so
    // messages point at file lines.
    int line = 1 + int(text.left(start).count(QLatin1Char('\n')));
    QStringList stack;
    QHash<QString, QString> trn;        // leaves of the open STMTTRN
    int trnLine = 0;
    bool inTrn = false;
    QString error;
    // Only the first message is kept; the loop condition also stops on it.
    auto fail = [&](int at, const QString& m) {
        if (error.isEmpty())
            error = QStringLiteral("riga %1: %2").arg(at).arg(m);
    };
    // Builds one line from the collected leaves. A bad date, bad amount or the line limit sets the
    // error through fail and drops this transaction.
    auto finishTrn = [&]() {
        StatementLine l;
        l.riga = trnLine;
        const QString posted = trn.value(QStringLiteral("DTPOSTED"));
        // Only the first eight characters are read, so a value with a time and a zone after the
        // day still gives just the day.
        l.data = QDate::fromString(posted.left(8), QStringLiteral("yyyyMMdd"));
        if (!l.data.isValid())
            return fail(trnLine, QStringLiteral("data non valida \"%1\"").arg(posted.left(40)));
        const QString user = trn.value(QStringLiteral("DTUSER"));
        if (!user.isEmpty())
            l.valuta = QDate::fromString(user.left(8), QStringLiteral("yyyyMMdd"));
        QString amount = trn.value(QStringLiteral("TRNAMT"));
        // some banks write a decimal comma
        if (!amount.contains(QLatin1Char('.')))
            amount.replace(QLatin1Char(','), QLatin1Char('.'));
        // parseDecimal gives an empty result for invalid or too large input, which fails the whole
        // file.
        const auto m = store::parseDecimal(amount);
        if (!m)
            return fail(trnLine, QStringLiteral("importo non valido o troppo grande \"%1\"").arg(amount.left(40)));
        l.importo = *m;
        l.riferimento = trn.value(QStringLiteral("FITID")).left(limits_.maxFieldChars);
        l.controparte = trn.value(QStringLiteral("NAME")).simplified().left(limits_.maxFieldChars);
        const QString memo = trn.value(QStringLiteral("MEMO")).simplified();
        // The description falls back to the payee name when MEMO is empty.
        l.descrizione = (memo.isEmpty() ? l.controparte : memo).left(limits_.maxFieldChars);
        // Inside a transaction ACCTID belongs to the counterparty's account; it is kept only when
        // it looks like an IBAN.
        const QString to = trn.value(QStringLiteral("ACCTID"));
        if (looksLikeIban(to))
            l.iban = compactIban(to);
        // Tested before the push, so the statement holds at most maxLines lines.
        if (int(st.lines.size()) >= limits_.maxLines)
            return fail(trnLine, QStringLiteral("il file ha più di %1 movimenti").arg(limits_.maxLines));
        st.lines.push_back(std::move(l));
    };

    qsizetype i = start;
    const qsizetype n = text.size();
    while (i < n && error.isEmpty()) {
        const qsizetype lt = text.indexOf(QLatin1Char('<'), i);
        if (lt < 0)
            break;
        // Advances the line count by the newlines between the previous position and this tag.
        line += int(QStringView(text).mid(i, lt - i).count(QLatin1Char('\n')));
        const qsizetype gt = text.indexOf(QLatin1Char('>'), lt);
        // A tag with no '>' or longer than 256 characters is an error, which bounds each tag's
        // scan.
        if (gt < 0 || gt - lt > 256) {
            fail(line, QStringLiteral("elemento non chiuso"));
            break;
        }
        // Tag names are upper-cased, so every comparison below ignores case.
        const QString tag = text.mid(lt + 1, gt - lt - 1).trimmed().toUpper();
        i = gt + 1;
        // Processing instructions and comments are skipped.
        if (tag.startsWith(QLatin1Char('?')) || tag.startsWith(QLatin1Char('!')))
            continue;
        if (tag.startsWith(QLatin1Char('/'))) {
            const QString name = tag.mid(1);
            // The nearest open aggregate of that name; leaves are never pushed, so their closes
            // are not found.
            const qsizetype at = stack.lastIndexOf(name);
            if (at < 0)
                continue;   // the close of a leaf
            if (name == QLatin1String("STMTTRN") && inTrn) {
                finishTrn();
                inTrn = false;
            }
            // Pops the aggregate and any aggregate left open inside it.
            stack.resize(at);
            continue;
        }
        // the text up to the next tag: a leaf's value, or nothing for an aggregate
        qsizetype next = text.indexOf(QLatin1Char('<'), i);
        if (next < 0)
            next = n;
        // Bounds the text read as one value.
        if (next - i > limits_.maxLineChars) {
            fail(line, QStringLiteral("valore troppo lungo nell'elemento %1").arg(tag.left(40)));
            break;
        }
        const QString value = unescape(text.mid(i, next - i).trimmed());
        // An element followed directly by another tag is treated as an aggregate; an empty XML
        // leaf such as <MEMO></MEMO> is pushed and then popped by its own close.
        if (value.isEmpty()) {
            // At most 64 aggregates may be open at once.
            if (stack.size() >= 64) {
                fail(line, QStringLiteral("struttura troppo profonda"));
                break;
            }
            stack << tag;
            if (tag == QLatin1String("STMTTRN")) {
                // A STMTTRN opened inside another is refused rather than merged.
                if (inTrn) {
                    fail(line, QStringLiteral("movimento dentro un altro movimento"));
                    break;
                }
                inTrn = true;
                trn.clear();
                trnLine = line;
            }
            continue;
        }
        if (inTrn) {
            // PAYEE's and BANKACCTTO's own NAME and ACCTID serve as well
            if (!trn.contains(tag))
                trn.insert(tag, value);
        } else if (tag == QLatin1String("ACCTID") && st.iban.isEmpty()
                   && (stack.contains(QStringLiteral("BANKACCTFROM")) || stack.contains(QStringLiteral("CCACCTFROM")))) {
            // The account comes from the first ACCTID under a statement's FROM aggregate; a value
            // that is not IBAN-like, such as a card number, is kept as written.
            st.iban = looksLikeIban(value) ? compactIban(value) : value;
        } else if (tag == QLatin1String("CURDEF") && st.valuta.isEmpty()) {
            // The first CURDEF wins.
            st.valuta = value;
        }
    }
    // SGML may leave the last aggregates open at the end
    if (error.isEmpty() && inTrn)
        finishTrn();
    if (!error.isEmpty())
        return Reading::failed(error);
    // A file with no transaction is an error, not an empty statement.
    if (st.lines.empty())
        return Reading::failed(QStringLiteral("il file OFX non ha movimenti (STMTTRN)"));
    // Keys are assigned after all lines exist, since their counters depend on the order of lines
    // in the file.
    assignKeys(st);
    return out;
}

} // namespace clb::bank
