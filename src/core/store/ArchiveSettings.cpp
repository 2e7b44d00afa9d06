/*
 * Reads and writes the single `impostazioni` row with ID 1 through the shared Database. Each
 * setter tries an UPDATE first and inserts the row only when that changed nothing. Password checks
 * and hashing are handed to the cipher functions.
 */
#include "core/store/ArchiveSettings.h"
#include "core/store/Cipher.h"
#include "core/store/Database.h"

namespace clb::store {

bool ArchiveSettings::analisiPeriodo()
{
    return db_.scalar(QStringLiteral("SELECT analisi_periodo FROM impostazioni WHERE ID = 1")).toLongLong() != 0;
}

void ArchiveSettings::setAnalisiPeriodo(bool on)
{
    // Zero changed rows means the row is gone, so it is recreated with the value.
    if (db_.exec(QStringLiteral("UPDATE impostazioni SET analisi_periodo = ? WHERE ID = 1"), {on ? 1 : 0}) == 0)
        db_.exec(QStringLiteral("INSERT INTO impostazioni (ID, analisi_periodo) VALUES (1, ?)"), {on ? 1 : 0});
}

QString ArchiveSettings::storedPassword()
{
    return db_.scalar(QStringLiteral("SELECT \"password\" FROM impostazioni WHERE ID = 1")).toString();
}

// A stored value of only spaces counts as no password.
bool ArchiveSettings::hasPassword() { return !storedPassword().trimmed().isEmpty(); }

bool ArchiveSettings::checkPassword(const QString& typed, const QString& cipherKey)
{
    return cipher::verifyPassword(typed, storedPassword(), cipherKey);
}

void ArchiveSettings::setPassword(const QString& plain)
{
    const QVariant v = plain.isEmpty() ? QVariant(QString::fromLatin1("")) : QVariant(cipher::hashPassword(plain));
    // A recreated row starts with competence analysis off.
    if (db_.exec(QStringLiteral("UPDATE impostazioni SET \"password\" = ? WHERE ID = 1"), {v}) == 0)
        db_.exec(QStringLiteral("INSERT INTO impostazioni (ID, analisi_periodo, \"password\") VALUES (1, 0, ?)"), {v});
}

} // namespace clb::store
