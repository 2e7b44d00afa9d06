#pragma once
#include <QByteArray>
#include <QString>

namespace clb::einvoice {

enum class Signature {
    None,      // a plain XML file
    Valid,     // signed, and the signature matches the content (the signer's certificate is not checked)
    Broken,    // signed, but the signature does not match the content
};

struct Unwrapped {
    bool ok = false;
    QString error;           // Italian, when !ok
    QByteArray content;      // the signed document
    Signature signature = Signature::None;
};

// True when the bytes look like a signed envelope rather than XML: DER,
// PEM or base64 text.
bool looksSigned(const QByteArray& bytes);

// The document inside a CMS signed-data envelope (DER, PEM or base64 of the
// DER), also when it was signed more than once. The signature is checked
// against the content with the certificates the envelope carries; whether
// those are trusted is not decided here.
Unwrapped unwrapSigned(const QByteArray& bytes, qint64 maxBytes);

} // namespace clb::einvoice
