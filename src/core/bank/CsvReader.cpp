/*
 * Splits decoded CSV text into records, guesses a profile from them, and reads the records into
 * statement lines. guess decodes the bytes and tries four separators on the first 60 records. It
 * passes the most regular split to guessRows, which finds a header or the first data-like record,
 * assigns the columns, and infers the date order and decimal mark from the data below. read
 * decodes under the profile's encoding and splits the whole text. readRows then turns each record
 * after the skipped and header ones into a StatementLine, stopping at the first bad cell.
 * parseCsvDate and parseCsvAmount are the cell parsers both paths share.
 */
#include "core/bank/CsvReader.h"
#include <QHash>
#include "core/store/Decimal.h"
#include <QRegularExpression>
#include <algorithm>
#include <map>

namespace clb::bank {

using store::Money;
using DateOrder = CsvProfile::DateOrder;

// A character-by-character state machine. `quoted` means inside quotes; `wasQuoted` marks a cell
// that has already had its quoted part, so a later quote in it is kept as text. `line` advances on
// newlines inside quotes too, while r.line keeps the line the record started on. maxRecords lets
// guess stop early.
bool CsvReader::split(const QString& text, QChar sep, std::vector<Record>& out, QString* error, int maxRecords) const
{
    const QChar quote = QLatin1Char('"');
    int line = 1;
    qsizetype i = 0;
    const qsizetype n = text.size();
    while (i < n && (maxRecords < 0 || int(out.size()) < maxRecords)) {
        Record r;
        r.line = line;
        QString cell;
        qsizetype recordStart = i;
        bool quoted = false;
        bool wasQuoted = false;
        bool done = false;
        while (!done) {
            // Counted from the start of the record, quoted newlines included, so an unclosed quote
            // cannot swallow more than maxLineChars characters.
            if (i - recordStart > limits_.maxLineChars) {
                *error = QStringLiteral("riga %1: riga troppo lunga (oltre %2 caratteri)").arg(r.line).arg(limits_.maxLineChars);
                return false;
            }
            // The end of the text closes the last record even without a final newline; a quote
            // still open there is an error that names the column.
            if (i >= n) {
                if (quoted) {
                    *error = QStringLiteral("riga %1, colonna %2: virgolette aperte e mai chiuse").arg(r.line).arg(r.cells.size() + 1);
                    return false;
                }
                r.cells << cell;
                done = true;
                break;
            }
            const QChar c = text[i];
            if (quoted) {
                if (c == quote) {
                    // Inside quotes a doubled quote is a literal one: "a""b" gives a"b.
                    if (i + 1 < n && text[i + 1] == quote) {
                        cell += quote;
                        i += 2;
                        continue;
                    }
                    quoted = false;
                    ++i;
                    continue;
                }
                if (c == QLatin1Char('\n'))
                    ++line;
                cell += c;
                ++i;
                continue;
            }
            // A quote opens a quoted cell only when nothing but blanks precede it; those blanks
            // are dropped. A quote inside a cell, as in 5", stays literal text.
            if (c == quote && cell.trimmed().isEmpty() && !wasQuoted) {
                quoted = wasQuoted = true;
                cell.clear();
                ++i;
                continue;
            }
            if (c == sep) {
                r.cells << cell;
                cell.clear();
                wasQuoted = false;
                ++i;
                continue;
            }
            if (c == QLatin1Char('\r') || c == QLatin1Char('\n')) {
                r.cells << cell;
                // CRLF counts as a single break, and a lone CR also ends a record.
                if (c == QLatin1Char('\r') && i + 1 < n && text[i + 1] == QLatin1Char('\n'))
                    ++i;
                ++i;
                ++line;
                done = true;
                break;
            }
            cell += c;
            ++i;
        }
        // The check comes after a record is parsed but before it is stored, so the error fires
        // once maxLines records are held and yet another one follows.
        if (int(out.size()) >= limits_.maxLines) {
            *error = QStringLiteral("il file ha più di %1 righe").arg(limits_.maxLines);
            return false;
        }
        // a wholly blank line is no record
        if (!(r.cells.size() == 1 && r.cells[0].trimmed().isEmpty()))
            out.push_back(std::move(r));
    }
    return true;
}

QDate parseCsvDate(const QString& text, DateOrder order)
{
    // Only the text up to the first space is read: "05/03/2026 10:30" becomes "05/03/2026".
    const QString t = text.trimmed().section(QLatin1Char(' '), 0, 0);   // a time after it is dropped
    int a = 0, b = 0, c = 0;
    // The separators may be mixed, so "5.3-26" also matches.
    static const QRegularExpression parts(QStringLiteral("^(\\d{1,4})[/.\\-](\\d{1,2})[/.\\-](\\d{1,4})$"));
    static const QRegularExpression compact(QStringLiteral("^\\d{8}$"));
    int aLen = 0, cLen = 0;
    if (const auto m = parts.match(t); m.hasMatch()) {
        a = m.captured(1).toInt();
        b = m.captured(2).toInt();
        c = m.captured(3).toInt();
        aLen = int(m.captured(1).size());
        cLen = int(m.captured(3).size());
    } else if (compact.match(t).hasMatch()) {
        // run together: yyyymmdd when it starts like a year, else ddmmyyyy / mmddyyyy
        if (order == DateOrder::AnnoMeseGiorno || t.left(2) == QLatin1String("19") || t.left(2) == QLatin1String("20")) {
            // "20260305" gives 5 March 2026. Under AnnoMeseGiorno the result is returned even when
            // invalid. Otherwise "19032026" first reads as year 1903, month 20, which is invalid,
            // and falls through to the day-first split 19/03/2026.
            const QDate d(t.left(4).toInt(), t.mid(4, 2).toInt(), t.mid(6, 2).toInt());
            if (d.isValid() || order == DateOrder::AnnoMeseGiorno)
                return d;
        }
        // The run-together form is cut into two, two and four digits, and the order switch below
        // decides which part is the day.
        a = t.left(2).toInt();
        b = t.mid(2, 2).toInt();
        c = t.mid(4, 4).toInt();
        aLen = 2;
        cLen = 4;
    } else {
        return QDate();
    }
    // A year of one or two digits pivots at 70: "26" gives 2026, "85" gives 1985 and "5" gives
    // 2005.
    auto year = [](int y, int len) {
        if (len <= 2)
            return y < 70 ? 2000 + y : 1900 + y;
        return y;
    };
    // a year written first is read so whatever the order
    if (aLen == 4)
        return QDate(a, b, c);
    // A last part of one or three digits is refused: "5/3/202" and "5/3/6" both give an invalid
    // date.
    if (cLen != 4 && cLen != 2)
        return QDate();
    // QDate gives an invalid date for an out-of-range month or day. Under AnnoMeseGiorno a
    // two-digit first part is a year: "26-03-05" gives 5 March 2026.
    switch (order) {
    case DateOrder::MeseGiornoAnno:
        return QDate(year(c, cLen), a, b);
    case DateOrder::AnnoMeseGiorno:
        return QDate(year(a, aLen), b, c);
    case DateOrder::GiornoMeseAnno:
        break;
    }
    // Day first: "05/03/2026" gives 5 March 2026.
    return QDate(year(c, cLen), b, a);
}

std::optional<Money> parseCsvAmount(const QString& text, bool decimalComma, bool* tooLarge)
{
    if (tooLarge)
        *tooLarge = false;
    QString t;
    bool negative = false;
    bool sign = false;
    QString s = text.trimmed();
    // Parentheses make the amount negative and already count as its sign, so a further sign inside
    // is refused: "(12,00)" gives -12.00.
    if (s.startsWith(QLatin1Char('(')) && s.endsWith(QLatin1Char(')'))) {
        negative = true;
        sign = true;
        s = s.mid(1, s.size() - 2).trimmed();
    }
    // The currency code is removed wherever it appears and in any case.
    s.remove(QStringLiteral("EUR"), Qt::CaseInsensitive);
    for (qsizetype i = 0; i < s.size(); ++i) {
        const QChar c = s[i];
        // Blanks, the euro sign and apostrophes (straight or typographic, used to group thousands)
        // are skipped, so "1'234.50" reads as 1234.50.
        if (c.isSpace() || c == QChar(0x20AC) || c == QChar(0x2019) || c == QLatin1Char('\''))
            continue;
        if (c == QLatin1Char('-') || c == QLatin1Char('+') || c == QChar(0x2212)) {
            // a sign leads or trails, once
            if (sign || (!t.isEmpty() && i != s.size() - 1))
                return std::nullopt;
            // "1234.50-" is accepted because its minus is the last character, giving -1234.50;
            // "12-3" is refused.
            sign = true;
            negative = c != QLatin1Char('+');
            continue;
        }
        if (c == QLatin1Char('.') || c == QLatin1Char(',')) {
            // The mark that matches decimalComma becomes '.', and the other is dropped as a
            // thousands separator. With decimalComma, "1.234,50" becomes "1234.50", but ".5" is
            // refused because a grouping mark cannot come before any digit.
            const bool decimal = (c == QLatin1Char(',')) == decimalComma;
            if (decimal)
                t += QLatin1Char('.');
            else if (t.isEmpty())
                return std::nullopt;
            continue;
        }
        // Only ASCII digits pass; isDigit alone would also accept digits from other scripts.
        if (!c.isDigit() || c.unicode() >= 128)
            return std::nullopt;
        t += c;
    }
    if (t.isEmpty())
        return std::nullopt;
    const auto m = store::parseDecimal(t);
    if (!m) {
        // tooLarge is set only when the whole part has more than 12 digits and there is at most
        // one point. "1234567890123,00" is reported as too large, while "1.2.3" is just invalid.
        const qsizetype whole = t.indexOf(QLatin1Char('.')) < 0 ? t.size() : t.indexOf(QLatin1Char('.'));
        if (tooLarge && whole > 12 && t.count(QLatin1Char('.')) <= 1)
            *tooLarge = true;
        return std::nullopt;
    }
    return negative ? -*m : *m;
}

namespace {

enum class Field { None, Data, Valuta, Importo, Dare, Avere, Descrizione, Controparte, Iban, Riferimento };

// What a header cell names. The longer, more telling names come first.
Field fieldOf(const QString& header)
{
    // Dots and colons are removed after folding, so "Data:" and "Rif." are compared without them.
    const QString h = foldText(header).remove(QLatin1Char('.')).remove(QLatin1Char(':'));
    if (h.isEmpty())
        return Field::None;
    struct Name { const char* text; Field field; bool exact; };
    static const Name names[] = {
        {"DATA VALUTA", Field::Valuta, false}, {"VALUTA", Field::Valuta, true}, {"VALUE DATE", Field::Valuta, false},
        {"DATA", Field::Data, false}, {"DATE", Field::Data, false}, {"GIORNO", Field::Data, true},
        {"DARE", Field::Dare, false}, {"ADDEBIT", Field::Dare, false}, {"USCITE", Field::Dare, false}, {"DEBIT", Field::Dare, false},
        {"AVERE", Field::Avere, false}, {"ACCREDIT", Field::Avere, false}, {"ENTRATE", Field::Avere, false}, {"CREDIT", Field::Avere, false},
        {"IMPORTO", Field::Importo, false}, {"AMOUNT", Field::Importo, false}, {"MOVIMENTO", Field::Importo, true},
        {"IBAN", Field::Iban, false},
        {"BENEFICIARIO", Field::Controparte, false}, {"ORDINANTE", Field::Controparte, false},
        {"CONTROPARTE", Field::Controparte, false}, {"PAYEE", Field::Controparte, false}, {"COUNTERPARTY", Field::Controparte, false},
        {"DESCRIZIONE", Field::Descrizione, false}, {"CAUSALE", Field::Descrizione, false}, {"DETTAGLI", Field::Descrizione, false},
        {"DESCRIPTION", Field::Descrizione, false}, {"OPERAZIONE", Field::Descrizione, false}, {"MEMO", Field::Descrizione, false},
        {"RIFERIMENTO", Field::Riferimento, false}, {"REFERENCE", Field::Riferimento, false}, {"CRO", Field::Riferimento, true},
        {"ID TRANSAZIONE", Field::Riferimento, false},
    };
    // The first matching entry wins, so order matters. "DATA VALUTA" comes before "DATA" and sends
    // "Data valuta" to Valuta, and "DATA OPERAZIONE" maps to Data before "OPERAZIONE" is tried.
    // Exact entries match only the whole folded text.
    for (const Name& n : names) {
        const QString name = QString::fromLatin1(n.text);
        if (n.exact ? h == name : h.contains(name))
            return n.field;
    }
    return Field::None;
}

bool looksLikeDate(const QString& s)
{
    // A date-like shape with an optional trailing part after a blank; the calendar is not checked,
    // since this only guides the guess.
    static const QRegularExpression re(QStringLiteral("^\\s*(\\d{1,4}[/.\\-]\\d{1,2}[/.\\-]\\d{2,4}|\\d{8})(\\s.*)?$"));
    return re.match(s).hasMatch();
}

bool looksLikeAmount(const QString& s)
{
    static const QRegularExpression re(QStringLiteral("^\\s*[-+(]?\\s*(€\\s*)?[-+]?\\d[\\d.,' ]*\\)?-?\\s*(€|EUR)?\\s*$"));
    // Dates are excluded because "05.03.2026" would also fit the amount pattern.
    return !s.trimmed().isEmpty() && re.match(s).hasMatch() && !looksLikeDate(s);
}

// The number of cells most records have, and how many have it.
std::pair<int, int> modalWidth(const std::vector<CsvReader::Record>& recs)
{
    // Widths below 2 are ignored, since one cell means the separator never appeared, and ties go
    // to the wider width. Counts {1:10, 3:5, 4:5} give {4, 5}.
    std::map<int, int> counts;
    for (const auto& r : recs)
        ++counts[int(r.cells.size())];
    std::pair<int, int> best{0, 0};
    for (const auto& [w, c] : counts)
        if (w >= 2 && (c > best.second || (c == best.second && w > best.first)))
            best = {w, c};
    return best;
}

QString cell(const QStringList& cells, int col)
{
    // A column of -1 or one past the record's end reads as empty, so a short record behaves like
    // one with blank cells.
    return col >= 0 && col < cells.size() ? cells[col] : QString();
}

} // namespace

CsvProfile CsvReader::guess(const QByteArray& bytes) const
{
    CsvProfile p;
    bool utf8 = true;
    // Only the first maxFileBytes bytes are decoded, and the flag returned by decodeText picks the
    // encoding recorded in the profile.
    const QString text = decodeText(bytes.left(limits_.maxFileBytes), &utf8);
    p.codifica = utf8 ? CsvProfile::Encoding::Utf8 : CsvProfile::Encoding::Windows1252;

    // The separator that gives most records the same number of cells.
    std::vector<Record> best;
    int bestScore = -1;
    for (QChar sep : {QLatin1Char(';'), QLatin1Char(','), QLatin1Char('\t'), QLatin1Char('|')}) {
        std::vector<Record> recs;
        QString error;
        // A split error is ignored: the records gathered before it still count toward the score.
        split(text, sep, recs, &error, 60);
        const auto [width, count] = modalWidth(recs);
        // as many records as possible alike; among equals, the one cutting finer
        const int score = count * 100 + std::min(width, 99);
        // Record count dominates and width breaks ties: 50 records of 6 cells score 5006 and beat
        // 50 of 2 cells at 5002. With strict '>', an earlier separator keeps an exact tie, ';'
        // first.
        if (width >= 2 && score > bestScore) {
            bestScore = score;
            best = std::move(recs);
            p.separatore = sep;
        }
    }
    // When no separator gives two or more cells, only the encoding is set and the profile is not
    // usable().
    if (best.empty())
        return p;
    CsvProfile g = guessRows(best);
    g.separatore = p.separatore;
    g.codifica = p.codifica;
    // The separator leads the shape, so the same headers under different separators do not share a
    // saved profile.
    g.forma = QString(p.separatore) + QLatin1Char('|') + g.forma;
    return g;
}

CsvProfile CsvReader::guessRows(const std::vector<Record>& best) const
{
    CsvProfile p;
    // The header: the first record in which a date and an amount column are named.
    int header = -1;
    // Only the first 30 records are searched for a header.
    for (int i = 0; i < int(best.size()) && i < 30 && header < 0; ++i) {
        bool date = false, amount = false;
        for (const QString& c : best[size_t(i)].cells) {
            const Field f = fieldOf(c);
            date = date || f == Field::Data;
            amount = amount || f == Field::Importo || f == Field::Dare || f == Field::Avere;
        }
        if (date && amount)
            header = i;
    }
    std::vector<const Record*> data;
    if (header >= 0) {
        p.intestazione = true;
        p.righeDaSaltare = header;
        const QStringList& cells = best[size_t(header)].cells;
        for (int c = 0; c < cells.size(); ++c) {
            int* slot = nullptr;
            switch (fieldOf(cells[c])) {
            case Field::Data: slot = &p.colData; break;
            case Field::Valuta: slot = &p.colValuta; break;
            case Field::Importo: slot = &p.colImporto; break;
            case Field::Dare: slot = &p.colDare; break;
            case Field::Avere: slot = &p.colAvere; break;
            case Field::Descrizione: slot = &p.colDescrizione; break;
            case Field::Controparte: slot = &p.colControparte; break;
            case Field::Iban: slot = &p.colIban; break;
            case Field::Riferimento: slot = &p.colRiferimento; break;
            case Field::None: break;
            }
            // Only the first column naming a field is taken: with two "Data" columns the leftmost
            // wins.
            if (slot && *slot < 0)
                *slot = c;
        }
        if (p.colImporto >= 0 && (p.colDare >= 0 || p.colAvere >= 0)) {
            // "Importo" beside Dare/Avere is a total of them: the two columns win
            p.colImporto = -1;
        }
        // The shape is the folded header cells joined by '|', which is what forShape later
        // compares.
        QStringList shape;
        for (const QString& c : cells)
            shape << foldText(c);
        p.forma = shape.join(QLatin1Char('|'));
        for (size_t i = size_t(header) + 1; i < best.size(); ++i)
            data.push_back(&best[i]);
    } else {
        // No header: the first record with a date and an amount starts the movements.
        p.intestazione = false;
        const int width = modalWidth(best).first;
        // Records of any other width are skipped. In a candidate, the first date cell is Data and
        // the second Valuta, the first amount-like cell is Importo, and the longest remaining cell
        // is Descrizione. Dates are tested before amounts.
        for (int i = 0; i < int(best.size()); ++i) {
            const QStringList& cells = best[size_t(i)].cells;
            if (cells.size() != width)
                continue;
            int date = -1, valuta = -1, amount = -1, text = -1;
            for (int c = 0; c < cells.size(); ++c) {
                if (looksLikeDate(cells[c])) {
                    if (date < 0)
                        date = c;
                    else if (valuta < 0)
                        valuta = c;
                } else if (looksLikeAmount(cells[c])) {
                    if (amount < 0)
                        amount = c;
                } else if (text < 0 || cells[c].size() > cells[text].size()) {
                    text = c;
                }
            }
            // When no record has both a date and an amount, colData stays -1 and the profile is
            // not usable(), with no records skipped.
            if (date >= 0 && amount >= 0) {
                p.righeDaSaltare = i;
                p.colData = date;
                p.colValuta = valuta;
                p.colImporto = amount;
                p.colDescrizione = text;
                break;
            }
        }
        p.forma = QStringLiteral("%1 colonne").arg(width);
        for (size_t i = size_t(p.righeDaSaltare); i < best.size(); ++i)
            data.push_back(&best[i]);
    }

    // Date order: a first part past 12 is a day, a second part past 12 makes it month first.
    bool dayFirst = false, monthFirst = false, yearFirst = false;
    static const QRegularExpression parts(QStringLiteral("^\\s*(\\d{1,4})[/.\\-](\\d{1,2})[/.\\-](\\d{1,4})"));
    // Any four-digit first part makes the order year first, overriding the rest. Month first needs
    // a second part past 12 and no day past 12 anywhere: "03/25/2026" alone gives MeseGiornoAnno,
    // but mixed with "25/03/2026" it stays day first, as does an all-ambiguous column.
    for (const Record* r : data)
        for (int col : {p.colData, p.colValuta}) {
            const auto m = parts.match(cell(r->cells, col));
            if (!m.hasMatch())
                continue;
            if (m.captured(1).size() == 4)
                yearFirst = true;
            else if (m.captured(1).toInt() > 12)
                dayFirst = true;
            else if (m.captured(2).toInt() > 12)
                monthFirst = true;
        }
    p.ordineData = yearFirst ? DateOrder::AnnoMeseGiorno
                 : (monthFirst && !dayFirst) ? DateOrder::MeseGiornoAnno : DateOrder::GiornoMeseAnno;

    // Decimal mark: the last of "," or "." followed by one or two digits at the end.
    int comma = 0, point = 0;
    static const QRegularExpression tailComma(QStringLiteral(",\\d{1,2}\\s*\\)?-?\\s*(€|EUR)?\\s*$"));
    static const QRegularExpression tailPoint(QStringLiteral("\\.\\d{1,2}\\s*\\)?-?\\s*(€|EUR)?\\s*$"));
    // A tie, including no evidence at all, keeps the comma. "1,234.50" counts for the point, while
    // "1.234" matches neither because it ends in three digits.
    for (const Record* r : data)
        for (int col : {p.colImporto, p.colDare, p.colAvere}) {
            const QString v = cell(r->cells, col);
            if (tailComma.match(v).hasMatch())
                ++comma;
            else if (tailPoint.match(v).hasMatch())
                ++point;
        }
    p.virgolaDecimale = comma >= point;
    return p;
}

Reading CsvReader::read(const QByteArray& bytes, const CsvProfile& p) const
{
    // The size is checked before anything is decoded.
    if (bytes.size() > limits_.maxFileBytes)
        return Reading::failed(QStringLiteral("file troppo grande (oltre %1 MB)").arg(limits_.maxFileBytes / (1024 * 1024)));
    if (!p.usable())
        return Reading::failed(QStringLiteral("scegliere almeno la colonna della data e quella dell'importo (o Dare/Avere)"));
    QString text;
    // Under UTF-8 a file that does not decode cleanly is refused rather than read wrongly;
    // Windows-1252 decoding has no such check.
    if (p.codifica == CsvProfile::Encoding::Utf8) {
        bool utf8 = true;
        text = decodeText(bytes, &utf8);
        if (!utf8)
            return Reading::failed(QStringLiteral("il file non è in UTF-8: scegliere la codifica Windows-1252"));
    } else {
        text = decodeWindows1252(bytes);
    }
    std::vector<Record> recs;
    QString error;
    // No record cap here, so the whole file is held to maxLines and maxLineChars.
    if (!split(text, p.separatore, recs, &error))
        return Reading::failed(error);
    return readRows(recs, p);
}

Reading CsvReader::readRows(const std::vector<Record>& recs, const CsvProfile& p) const
{
    // Checked again because readRows is also called directly with worksheet rows.
    if (!p.usable())
        return Reading::failed(QStringLiteral("scegliere almeno la colonna della data e quella dell'importo (o Dare/Avere)"));
    Reading out;
    out.statement.formato = QStringLiteral("CSV");
    // righeDaSaltare counts records, not file lines, since split drops wholly blank lines.
    const size_t first = size_t(p.righeDaSaltare) + (p.intestazione ? 1 : 0);
    auto where = [](const Record& r, int col) {
        return QStringLiteral("riga %1, colonna %2").arg(r.line).arg(col + 1);
    };
    // A blank cell returns true and leaves the result empty, so callers can tell a missing amount
    // from an invalid one.
    auto amountAt = [&](const Record& r, int col, std::optional<Money>& out, QString& err) {
        const QString v = cell(r.cells, col);
        if (v.trimmed().isEmpty())
            return true;
        bool tooLarge = false;
        out = parseCsvAmount(v, p.virgolaDecimale, &tooLarge);
        if (!out)
            err = tooLarge ? QStringLiteral("%1: importo troppo grande \"%2\"").arg(where(r, col), v.left(40))
                           : QStringLiteral("%1: importo non valido \"%2\"").arg(where(r, col), v.left(40));
        return bool(out);
    };
    for (size_t i = first; i < recs.size(); ++i) {
        const Record& r = recs[i];
        const QString dateText = cell(r.cells, p.colData).trimmed();
        if (dateText.isEmpty())
            continue;   // totals and notes under the movements
        StatementLine l;
        l.riga = r.line;
        // One unreadable date fails the whole reading, naming its line, column and the date order
        // in use.
        l.data = parseCsvDate(dateText, p.ordineData);
        if (!l.data.isValid())
            return Reading::failed(QStringLiteral("%1: data non valida \"%2\" (ordine %3)")
                                       .arg(where(r, p.colData), dateText.left(40), dateOrderName(p.ordineData)));
        const QString valuta = cell(r.cells, p.colValuta).trimmed();
        if (!valuta.isEmpty()) {
            l.valuta = parseCsvDate(valuta, p.ordineData);
            if (!l.valuta.isValid())
                return Reading::failed(QStringLiteral("%1: data valuta non valida \"%2\" (ordine %3)")
                                           .arg(where(r, p.colValuta), valuta.left(40), dateOrderName(p.ordineData)));
        }
        QString err;
        // A single signed column, when set, is used instead of Dare and Avere.
        if (p.colImporto >= 0) {
            std::optional<Money> m;
            if (!amountAt(r, p.colImporto, m, err))
                return Reading::failed(err);
            if (!m)
                return Reading::failed(QStringLiteral("%1: manca l'importo").arg(where(r, p.colImporto)));
            l.importo = *m;
        } else {
            std::optional<Money> dare, avere;
            if (!amountAt(r, p.colDare, dare, err) || !amountAt(r, p.colAvere, avere, err))
                return Reading::failed(err);
            if (!dare && !avere)
                return Reading::failed(QStringLiteral("riga %1: manca l'importo in Dare e in Avere").arg(r.line));
            // either column may carry its own sign; Dare goes out, Avere comes in
            const Money out = dare ? (*dare < Money() ? -*dare : *dare) : Money();
            const Money in = avere ? (*avere < Money() ? -*avere : *avere) : Money();
            l.importo = in - out;
        }
        // Each text cell is trimmed and cut to maxFieldChars before any further cleaning.
        auto text = [&](int col) { return cell(r.cells, col).trimmed().left(limits_.maxFieldChars); };
        l.descrizione = text(p.colDescrizione).simplified();
        l.controparte = text(p.colControparte).simplified();
        l.iban = compactIban(text(p.colIban));
        l.riferimento = text(p.colRiferimento);
        out.statement.lines.push_back(std::move(l));
    }
    // Also reached when every record after the header had an empty date cell.
    if (out.statement.lines.empty())
        return Reading::failed(QStringLiteral("nessun movimento nel file con le colonne scelte"));
    assignKeys(out.statement);
    return out;
}

} // namespace clb::bank
