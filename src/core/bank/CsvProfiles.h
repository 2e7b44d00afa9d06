#pragma once
#include <QList>
#include <QString>
#include <optional>
#include "core/bank/CsvProfile.h"

namespace clb::store {
class AppPaths;
}
namespace clb::bank {

// The named CSV profiles the user saved, in one file of the program folder
// (they describe banks' files, not an archive's data).
class CsvProfiles {
public:
    explicit CsvProfiles(QString file) : file_(std::move(file)) {}
    // Where the program folder keeps them.
    static QString fileIn(const store::AppPaths& paths);

    QList<CsvProfile> list() const;
    std::optional<CsvProfile> byName(const QString& name) const;
    // The profile last saved for files of that shape.
    std::optional<CsvProfile> forShape(const QString& forma) const;
    // Stores the profile under its name (replacing one of the same name);
    // false with the reason when the file cannot be written.
    bool save(const CsvProfile& p, QString* error = nullptr) const;
    bool remove(const QString& name, QString* error = nullptr) const;

private:
    bool write(const QList<CsvProfile>& all, QString* error) const;
    QString file_;
};

} // namespace clb::bank
