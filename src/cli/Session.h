#pragma once
#include <QString>
#include <QStringList>
#include <functional>
#include <memory>
#include <optional>
#include "core/store/Clock.h"
#include "core/store/TDM.h"

namespace clb::cli {

// One archive opened read-only with the program folder's settings (currency
// symbol, cipher passphrase) and the chosen clock.
class Session {
public:
    // `arguments` may hold "--home DIR"; the program folder is resolved as
    // the program does it.
    Session(const QStringList& arguments, const QString& executableDir, store::ClockPtr clock);

    // Opens the archive (a path, or a name in the archive folder) read-only.
    // A protected archive asks `password` for its password. Throws RunError
    // with the Italian message for a missing, damaged or non-archive file, an
    // archive that needs the schema upgrade, or a wrong password.
    void open(const QString& archive, const std::function<std::optional<QString>()>& password);

    // What the user should know about the opening (told on standard error):
    // another program that has the archive open for writing.
    const QStringList& notes() const { return notes_; }

    store::TDM& dm() { return *dm_; }
    store::Database& db() { return dm_->ConnessioneDB(); }

    // An account, category or contact by ID or by name (case-insensitive);
    // throws RunError when none or several match.
    qint64 account(const QString& text);
    qint64 category(const QString& text, bool* isMain = nullptr);
    qint64 contact(const QString& text);

private:
    std::unique_ptr<store::TDM> dm_;
    QStringList notes_;
};

} // namespace clb::cli
