#pragma once
#include <QString>

namespace clb::store {

class Database;

// The open archive's own settings: the one row of `impostazioni` (ID 1),
// written back as a new row when the table lost it.
class ArchiveSettings {
public:
    explicit ArchiveSettings(Database& db) : db_(db) {}

    // Competence analysis (analisi_periodo).
    bool analisiPeriodo();
    void setAnalisiPeriodo(bool on);

    // The archive password as stored: a salted hash, or an older form
    // enciphered with the settings' cipher key.
    QString storedPassword();
    bool hasPassword();
    bool checkPassword(const QString& typed, const QString& cipherKey);
    // Stores the salted hash of a new password; an empty text removes it.
    void setPassword(const QString& plain);

private:
    Database& db_;
};

} // namespace clb::store
