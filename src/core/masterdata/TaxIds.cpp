/*
 * Checks Italian and foreign tax identifiers and IBANs by shape and check character, returning an
 * Italian message or an empty string. Each public check first normalizes the value (trimmed and
 * upper-cased, or stripped of blanks for IBANs) and accepts an empty value as it is. It then tests
 * length and character set with allDigits or allAlnum before any check-digit arithmetic, so that
 * arithmetic only ever meets ASCII digits and capital letters. elevenDigitsOk serves both
 * eleven-digit VAT numbers and firms' fiscal codes.
 */
#include "core/masterdata/TaxIds.h"

namespace clb::masterdata {

namespace {

bool allDigits(const QString& s)
{
    // Only ASCII 0-9 pass, and an empty string passes, so every caller also tests the length.
    for (QChar c : s)
        if (c < QLatin1Char('0') || c > QLatin1Char('9'))
            return false;
    return true;
}

bool allAlnum(const QString& s)
{
    // Only ASCII digits and capital letters pass, which is why callers upper-case first.
    for (QChar c : s)
        if (!((c >= QLatin1Char('0') && c <= QLatin1Char('9')) || (c >= QLatin1Char('A') && c <= QLatin1Char('Z'))))
            return false;
    return true;
}

// The check digit of eleven-digit numbers: digits in odd places as they are,
// in even places doubled (less 9 past 9).
bool elevenDigitsOk(const QString& n)
{
    int sum = 0;
    // Example: 1234567890 sums 1+4+3+8+5+3+7+7+9+0 = 47, so the check digit must be (10-7)%10 = 3,
    // and 12345678903 passes.
    for (int i = 0; i < 10; ++i) {
        int d = n[i].unicode() - '0';
        if (i % 2 == 1) {
            d *= 2;
            if (d > 9)
                d -= 9;
        }
        sum += d;
    }
    return (10 - sum % 10) % 10 == n[10].unicode() - '0';
}

} // namespace

QString checkVatNumber(const QString& country, const QString& number)
{
    const QString n = number.trimmed().toUpper();
    if (n.isEmpty())
        return QString();
    const QString c = country.trimmed().toUpper();
    // A missing country counts as Italian.
    if (c.isEmpty() || c == QLatin1String("IT")) {
        if (n.size() != 11 || !allDigits(n))
            return QStringLiteral("La partita IVA italiana deve avere 11 cifre.");
        if (!elevenDigitsOk(n))
            return QStringLiteral("La partita IVA %1 non è valida: la cifra di controllo non corrisponde.").arg(n);
        return QString();
    }
    // The letter tests together with allAlnum restrict the country to two ASCII capitals.
    if (c.size() != 2 || !c[0].isLetter() || !c[1].isLetter() || !allAlnum(c))
        return QStringLiteral("Il paese della partita IVA deve essere un codice di due lettere (IT, DE, FR...).");
    if (n.size() < 2 || n.size() > 28 || !allAlnum(n))
        return QStringLiteral("La partita IVA estera deve avere da 2 a 28 lettere o cifre.");
    return QString();
}

QString checkFiscalCode(const QString& code)
{
    const QString n = code.trimmed().toUpper();
    if (n.isEmpty())
        return QString();
    // An eleven-digit code is a firm's and is checked like a VAT number; anything else must have
    // 16 letters or digits.
    if (n.size() == 11 && allDigits(n))
        return elevenDigitsOk(n) ? QString()
                                 : QStringLiteral("Il codice fiscale %1 non è valido: la cifra di controllo non corrisponde.").arg(n);
    if (n.size() != 16 || !allAlnum(n))
        return QStringLiteral("Il codice fiscale deve avere 16 caratteri (o 11 cifre per una società).");
    // Values of the characters in odd places (1st, 3rd, ...), digits and letters alike.
    static const int odd[26] = {1, 0, 5, 7, 9, 13, 15, 17, 19, 21, 2, 4, 18, 20, 11, 3, 6, 8, 12, 14, 16, 10, 22, 25, 24, 23};
    int sum = 0;
    // Only the first fifteen characters are summed. Those at even indexes (1st, 3rd...) go through
    // the odd table, indexed by the digit value or the letter's distance from A. The others add
    // that value directly. The sum modulo 26, read as a letter from A, must equal the sixteenth
    // character.
    for (int i = 0; i < 15; ++i) {
        const QChar ch = n[i];
        const int v = ch.isDigit() ? ch.unicode() - '0' : ch.unicode() - 'A';
        sum += (i % 2 == 0) ? odd[v] : v;
    }
    if (QChar(QLatin1Char(char('A' + sum % 26))) != n[15])
        return QStringLiteral("Il codice fiscale %1 non è valido: il carattere di controllo non corrisponde.").arg(n);
    return QString();
}

QString compactIban(const QString& iban)
{
    QString out;
    for (QChar c : iban)
        if (!c.isSpace())
            out += c.toUpper();
    return out;
}

QString checkIban(const QString& iban)
{
    const QString n = compactIban(iban);
    if (n.isEmpty())
        return QString();
    if (n.size() < 15 || n.size() > 34 || !allAlnum(n) || !n[0].isLetter() || !n[1].isLetter() || !n[2].isDigit()
        || !n[3].isDigit())
        return QStringLiteral("L'IBAN deve avere le due lettere del paese, due cifre di controllo e il conto "
                              "(da 15 a 34 caratteri).");
    if (n.startsWith(QLatin1String("IT")) && n.size() != 27)
        return QStringLiteral("Un IBAN italiano ha 27 caratteri.");
    // The first four characters moved to the end, letters as 10..35, mod 97 digit by digit.
    const QString r = n.mid(4) + n.left(4);
    int mod = 0;
    for (QChar c : r) {
        const int v = c.isDigit() ? c.unicode() - '0' : c.unicode() - 'A' + 10;
        mod = v >= 10 ? (mod * 100 + v) % 97 : (mod * 10 + v) % 97;
    }
    if (mod != 1)
        return QStringLiteral("L'IBAN %1 non è valido: le cifre di controllo non corrispondono.").arg(n);
    return QString();
}

} // namespace clb::masterdata
