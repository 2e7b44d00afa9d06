#pragma once
#include <QString>

namespace clb::store::cipher {

// The older stored form of the archive password: RC4 keyed with the SHA-1 of
// the passphrase in UTF-16LE, over the text in UTF-16LE, then Base64.
QString encryptStr(const QString& text, const QString& passphrase);
QString decryptStr(const QString& text, const QString& passphrase);

inline constexpr int kDefaultHashIterations = 100000;
// Work factor of new hashes (stored with each hash, so verifying always uses
// the hash's own). The test programs lower it to keep the suite quick.
void setHashIterations(int iterations);

// The current stored form: "pbkdf2-sha256$<iterations>$<salt>$<hash>" (Base64).
QString hashPassword(const QString& password);
bool isHash(const QString& stored);
// True when the typed password matches the stored value, in either form.
// A blank stored value means "no password" and is never matched here.
bool verifyPassword(const QString& typed, const QString& stored, const QString& passphrase);

} // namespace clb::store::cipher