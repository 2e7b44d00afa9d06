/*
 * Encodes and checks the archive password in two stored forms. The older form turns the text into
 * UTF-16LE bytes, XORs them with an RC4 keystream keyed by the SHA-1 of the passphrase, and writes
 * the result as Base64; the same rc4 call reverses it. The current form salts with 16 random bytes
 * and derives 32 bytes by PBKDF2-HMAC-SHA256 at the iteration count in g_iterations.
 * verifyPassword tells the forms apart by the "pbkdf2-sha256$" prefix.
 */
#include "core/store/Cipher.h"
#include <QByteArray>
#include <QCryptographicHash>
#include <QMessageAuthenticationCode>
#include <QRandomGenerator>
#include <QStringList>
#include <array>

namespace clb::store::cipher {

namespace {

// Each UTF-16 code unit is written low byte first: "A" (U+0041) gives 0x41 0x00, and a character
// outside the basic plane is already two QChars, so it gives four bytes.
QByteArray utf16le(const QString& s)
{
    QByteArray b;
    b.reserve(s.size() * 2);
    for (QChar c : s) {
        const char16_t u = c.unicode();
        b.append(char(u & 0xFF));
        b.append(char(u >> 8));
    }
    return b;
}

QByteArray rc4(const QByteArray& data, const QString& passphrase)
{
    const QByteArray key = QCryptographicHash::hash(utf16le(passphrase), QCryptographicHash::Sha1);
    std::array<unsigned char, 256> S{};
    for (int i = 0; i < 256; ++i)
        S[i] = static_cast<unsigned char>(i);
    int j = 0;
    for (int i = 0; i < 256; ++i) {
        // The key is always the 20-byte SHA-1 digest, so the modulo repeats it over the 256
        // entries and never divides by zero, even for an empty passphrase.
        j = (j + S[i] + static_cast<unsigned char>(key[i % key.size()])) & 0xFF;
        std::swap(S[i], S[j]);
    }
    QByteArray out(data.size(), Qt::Uninitialized);
    int a = 0, b = 0;
    for (int k = 0; k < data.size(); ++k) {
        a = (a + 1) & 0xFF;
        b = (b + S[a]) & 0xFF;
        std::swap(S[a], S[b]);
        out[k] = char(static_cast<unsigned char>(data[k]) ^ S[(S[a] + S[b]) & 0xFF]);
    }
    return out;
}

// Used by every later hashPassword call; verifying reads the count stored in the hash instead.
int g_iterations = kDefaultHashIterations;

// PBKDF2 with HMAC-SHA256 (RFC 8018), kept in core so it needs only QtCore.
QByteArray pbkdf2(const QByteArray& password, const QByteArray& salt, int iterations, int length)
{
    QByteArray out;
    QMessageAuthenticationCode mac(QCryptographicHash::Sha256, password);
    // Blocks are numbered from 1 in big-endian; each gives 32 bytes, so length 32 needs one block
    // and length 40 needs two, cut to 40 by left().
    for (quint32 block = 1; out.size() < length; ++block) {
        QByteArray be(4, 0);
        be[0] = char(block >> 24); be[1] = char(block >> 16); be[2] = char(block >> 8); be[3] = char(block);
        mac.reset();
        mac.addData(salt);
        mac.addData(be);
        QByteArray u = mac.result();
        QByteArray t = u;
        // The first value is the MAC of salt and block number, each later one the MAC of the one
        // before, and t keeps their XOR; with iterations 1 only the first is kept.
        for (int i = 1; i < iterations; ++i) {
            mac.reset();
            mac.addData(u);
            u = mac.result();
            for (int k = 0; k < t.size(); ++k)
                t[k] = char(t[k] ^ u[k]);
        }
        out += t;
    }
    return out.left(length);
}

// All bytes are compared whatever the first difference, so the time depends only on the length.
bool constantTimeEqual(const QByteArray& a, const QByteArray& b)
{
    if (a.size() != b.size())
        return false;
    unsigned char d = 0;
    for (int i = 0; i < a.size(); ++i)
        d |= static_cast<unsigned char>(a[i] ^ b[i]);
    return d == 0;
}

} // namespace

QString encryptStr(const QString& text, const QString& passphrase)
{
    if (text.isEmpty())
        return {};
    return QString::fromLatin1(rc4(utf16le(text), passphrase).toBase64());
}

QString decryptStr(const QString& text, const QString& passphrase)
{
    if (text.isEmpty())
        return {};
    // Only whole groups of four characters are decoded.
    const QByteArray b64 = text.toLatin1().left(text.size() / 4 * 4);
    // For example, 10 characters keep 8, which decode to 6 bytes; the keystream starts from its
    // beginning, as in encryptStr.
    const QByteArray plain = rc4(QByteArray::fromBase64(b64), passphrase);
    QString out;
    // Bytes pair back low byte first, undoing utf16le; a trailing odd byte is dropped.
    for (int i = 0; i + 1 < plain.size(); i += 2)
        out.append(QChar(char16_t(static_cast<unsigned char>(plain[i]) | (static_cast<unsigned char>(plain[i + 1]) << 8))));
    return out;
}

void setHashIterations(int iterations)
{
    // Zero or a negative count brings back kDefaultHashIterations.
    g_iterations = iterations > 0 ? iterations : kDefaultHashIterations;
}

QString hashPassword(const QString& password)
{
    QByteArray salt(16, Qt::Uninitialized);
    // The 16 bytes are filled as four 32-bit words, so the salt size must stay a multiple of 4.
    QRandomGenerator::system()->fillRange(reinterpret_cast<quint32*>(salt.data()), salt.size() / 4);
    const QByteArray dk = pbkdf2(password.toUtf8(), salt, g_iterations, 32);
    return QStringLiteral("pbkdf2-sha256$%1$%2$%3")
        .arg(g_iterations)
        .arg(QString::fromLatin1(salt.toBase64()), QString::fromLatin1(dk.toBase64()));
}

bool isHash(const QString& stored)
{
    return stored.trimmed().startsWith(QLatin1String("pbkdf2-sha256$"));
}

bool verifyPassword(const QString& typed, const QString& stored, const QString& passphrase)
{
    const QString s = stored.trimmed();
    if (s.isEmpty())
        return false;
    if (isHash(s)) {
        const QStringList parts = s.split(QLatin1Char('$'));
        // Base64 has no '$', so a well-formed value splits into exactly four parts.
        if (parts.size() != 4)
            return false;
        bool ok = false;
        const int iterations = parts[1].toInt(&ok);
        if (!ok || iterations <= 0)
            return false;
        const QByteArray salt = QByteArray::fromBase64(parts[2].toLatin1());
        const QByteArray expected = QByteArray::fromBase64(parts[3].toLatin1());
        // The derived length follows the stored hash, so a 32-byte hash is matched against 32
        // derived bytes.
        const QByteArray dk = pbkdf2(typed.toUtf8(), salt, iterations, int(expected.size()));
        return constantTimeEqual(dk, expected);
    }
    return decryptStr(s, passphrase) == typed;
}

} // namespace clb::store::cipher
