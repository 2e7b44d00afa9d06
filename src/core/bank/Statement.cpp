/*
 * Helpers shared by the statement readers and the importer: the folded form texts are compared in,
 * IBAN compaction, the keys that stop a line being imported twice, and decoding of bank files that
 * are UTF-8 or Windows-1252.
 */
#include "core/bank/Statement.h"
#include <QCryptographicHash>
#include <QHash>
#include <QStringDecoder>

namespace clb::bank {

QString foldText(const QString& text)
{
    // Form D splits accented letters into a base letter plus a combining mark, which the loop
    // drops: "  Caffè  Bar " becomes "CAFFE BAR".
    const QString d = text.normalized(QString::NormalizationForm_D);
    QString out;
    out.reserve(d.size());
    bool space = false;
    for (QChar c : d) {
        if (c.category() == QChar::Mark_NonSpacing)
            continue;
        if (c.isSpace()) {
            // A run of blanks becomes one pending space, written only before the next character,
            // so leading and trailing blanks vanish.
            space = !out.isEmpty();
            continue;
        }
        if (space) {
            out += QLatin1Char(' ');
            space = false;
        }
        out += c.toUpper();
    }
    return out;
}

QString compactIban(const QString& text)
{
    QString out;
    for (QChar c : text)
        if (c.isLetterOrNumber())
            out += c.toUpper();
    return out;
}

void assignKeys(Statement& s)
{
    QHash<QString, int> seen;
    for (StatementLine& l : s.lines) {
        // The "R:" key uses the trimmed reference.
        if (!l.riferimento.trimmed().isEmpty()) {
            l.chiave = QStringLiteral("R:") + l.riferimento.trimmed();
            continue;
        }
        // The digest is the first 16 hex characters of SHA-1 over the folded description and
        // counterparty.
        const QByteArray digest = QCryptographicHash::hash(
            foldText(l.descrizione + QLatin1Char(' ') + l.controparte).toUtf8(), QCryptographicHash::Sha1).toHex().left(16);
        const QString base = QStringLiteral("K:%1|%2|%3").arg(l.data.toString(Qt::ISODate)).arg(l.importo.units())
                                 .arg(QString::fromLatin1(digest));
        // The counter starts at 1 for each base: two identical lines get "#1" and "#2", so the
        // keys depend on the order of lines in the file.
        const int n = ++seen[base];
        l.chiave = base + QLatin1Char('#') + QString::number(n);
    }
}

namespace {

// The code points of 0x80..0x9F in Windows-1252 (the rest is Latin-1); the
// five holes keep the C1 control.
const char16_t kCp1252[32] = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0x008D, 0x017D, 0x008F,
    0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178,
};

} // namespace

QString decodeWindows1252(const QByteArray& bytes)
{
    QString out;
    // One byte gives one UTF-16 unit, so the text is exactly as long as the input.
    out.resize(bytes.size());
    QChar* p = out.data();
    for (char ch : bytes) {
        const auto b = static_cast<unsigned char>(ch);
        *p++ = (b >= 0x80 && b < 0xA0) ? QChar(kCp1252[b - 0x80]) : QChar(char16_t(b));
    }
    return out;
}

QString decodeText(const QByteArray& bytes, bool* wasUtf8)
{
    QByteArrayView view(bytes);
    // A UTF-8 byte order mark is skipped before decoding.
    if (view.startsWith("\xEF\xBB\xBF"))
        view = view.sliced(3);
    QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    QString text = utf8.decode(view);
    // The decoder is stateless, so hasError covers the whole input, including a sequence cut at
    // the end.
    if (!utf8.hasError()) {
        if (wasUtf8)
            *wasUtf8 = true;
        return text;
    }
    if (wasUtf8)
        *wasUtf8 = false;
    return decodeWindows1252(bytes);
}

} // namespace clb::bank
