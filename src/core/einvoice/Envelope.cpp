/*
 * Takes the document out of CMS signed-data envelopes around e-invoice files, using OpenSSL.
 * looksSigned guesses from the first bytes whether input is an envelope rather than XML.
 * unwrapSigned peels envelopes in a loop: derOf brings each level to DER, OpenSSL parses it, the
 * code requires signed-data with embedded content and checks the signature, and the inner bytes
 * become the next level. Structural problems end the call with ok false and an Italian message. A
 * failed signature check only turns the final result to Broken. The smart-pointer deleters free
 * OpenSSL objects on every return path.
 */
#include "core/einvoice/Envelope.h"
#include <openssl/bio.h>
#include <openssl/cms.h>
#include <openssl/err.h>
#include <openssl/objects.h>
#include <openssl/pem.h>
#include <memory>

namespace clb::einvoice {

namespace {

// Deleters for unique_ptr, so each early return in unwrapSigned frees the BIO and the CMS
// structure.
struct BioFree { void operator()(BIO* b) const { BIO_free(b); } };
struct CmsFree { void operator()(CMS_ContentInfo* c) const { CMS_ContentInfo_free(c); } };
using BioPtr = std::unique_ptr<BIO, BioFree>;
using CmsPtr = std::unique_ptr<CMS_ContentInfo, CmsFree>;

// Whitespace and '=' padding are accepted alongside the base64 alphabet, because base64 text is
// often wrapped into lines.
bool isBase64Char(char c)
{
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '+' || c == '/'
           || c == '=' || c == '\r' || c == '\n' || c == ' ' || c == '\t';
}

// The DER bytes of the envelope, from DER, PEM or bare base64.
QByteArray derOf(const QByteArray& bytes)
{
    // A first byte of 0x30, the DER tag of a SEQUENCE, is taken as DER already and returned
    // unchanged.
    if (!bytes.isEmpty() && static_cast<unsigned char>(bytes[0]) == 0x30)
        return bytes;
    QByteArray text = bytes.trimmed();
    if (text.startsWith("-----BEGIN")) {
        // For PEM, only the body between the end of the BEGIN line and the END marker is kept. A
        // missing newline, or an END marker before it, gives an empty result.
        const qsizetype start = text.indexOf('\n');
        const qsizetype end = text.indexOf("-----END");
        if (start < 0 || end < start)
            return QByteArray();
        text = text.mid(start + 1, end - start - 1);
    }
    QByteArray b64;
    b64.reserve(text.size());
    // One character outside the set rejects the whole input, so XML or binary data is never half
    // decoded. Whitespace is dropped first because strict decoding would fail on it.
    for (char c : text) {
        if (!isBase64Char(c))
            return QByteArray();
        if (c != '\r' && c != '\n' && c != ' ' && c != '\t')
            b64.append(c);
    }
    auto decoded = QByteArray::fromBase64Encoding(b64, QByteArray::AbortOnBase64DecodingErrors);
    // A decoding error also yields empty bytes, which unwrapSigned reports as unreadable.
    return decoded ? decoded.decoded : QByteArray();
}

} // namespace

bool looksSigned(const QByteArray& bytes)
{
    if (bytes.isEmpty())
        return false;
    if (static_cast<unsigned char>(bytes[0]) == 0x30)
        return true;
    // Only the first 64 bytes, trimmed, are inspected.
    const QByteArray head = bytes.left(64).trimmed();
    if (head.startsWith("-----BEGIN"))
        return true;
    // base64 of a DER sequence starts with "M"
    return head.startsWith('M') && isBase64Char(head.size() > 1 ? head[1] : 'A');
}

Unwrapped unwrapSigned(const QByteArray& bytes, qint64 maxBytes)
{
    Unwrapped out;
    QByteArray current = bytes;
    bool allValid = true;
    // A file signed twice holds an envelope inside an envelope.
    for (int level = 0; level < 4; ++level) {
        // The size is checked at every level before parsing. The INT_MAX bound is needed because
        // BIO_new_mem_buf takes an int length.
        if (current.size() > maxBytes || current.size() > INT_MAX) {
            out.error = QStringLiteral("busta di firma troppo grande");
            return out;
        }
        const QByteArray der = derOf(current);
        if (der.isEmpty()) {
            out.error = QStringLiteral("busta di firma non leggibile (né DER né base64)");
            return out;
        }
        // The OpenSSL error queue is emptied around each parse and verify, so errors left by one
        // level do not stay queued.
        ERR_clear_error();
        BioPtr in(BIO_new_mem_buf(der.constData(), int(der.size())));
        CmsPtr cms(in ? d2i_CMS_bio(in.get(), nullptr) : nullptr);
        if (!cms) {
            ERR_clear_error();
            out.error = QStringLiteral("busta di firma non valida (struttura CMS non leggibile)");
            return out;
        }
        // Only signed-data is accepted; any other CMS content type is refused.
        if (OBJ_obj2nid(CMS_get0_type(cms.get())) != NID_pkcs7_signed) {
            out.error = QStringLiteral("la busta non contiene dati firmati");
            return out;
        }
        ASN1_OCTET_STRING** pos = CMS_get0_content(cms.get());
        // A detached signature carries no embedded content, so there is nothing to unwrap.
        if (!pos || !*pos) {
            out.error = QStringLiteral("firma staccata: la busta non contiene il documento");
            return out;
        }
        const ASN1_OCTET_STRING* content = *pos;
        if (ASN1_STRING_length(content) > maxBytes) {
            out.error = QStringLiteral("documento firmato troppo grande");
            return out;
        }
        QByteArray inner(reinterpret_cast<const char*>(ASN1_STRING_get0_data(content)), ASN1_STRING_length(content));
        // The digest of the content against the signed attributes and the
        // signature against the certificate the envelope carries.
        BioPtr sink(BIO_new(BIO_s_null()));
        // Verification output goes to a null sink because the content was already copied.
        // CMS_NO_SIGNER_CERT_VERIFY skips the certificate chain check, and CMS_BINARY keeps the
        // content from line-ending translation. A failure does not stop unwrapping.
        const int verified = CMS_verify(cms.get(), nullptr, nullptr, nullptr, sink.get(),
                                        CMS_NO_SIGNER_CERT_VERIFY | CMS_BINARY);
        ERR_clear_error();
        allValid = allValid && verified == 1;
        current = std::move(inner);
        // Unwrapping stops once the inner bytes no longer look like an envelope or start like XML.
        if (!looksSigned(current) || current.trimmed().startsWith('<'))
            break;
    }
    // Reached after four levels with a further envelope still inside, since the loop can also end
    // by running out of levels.
    if (looksSigned(current) && !current.trimmed().startsWith('<')) {
        out.error = QStringLiteral("troppe buste di firma una dentro l'altra");
        return out;
    }
    out.ok = true;
    out.content = std::move(current);
    // One failed level makes the whole result Broken; this path never returns None.
    out.signature = allValid ? Signature::Valid : Signature::Broken;
    return out;
}

} // namespace clb::einvoice
