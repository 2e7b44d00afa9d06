#pragma once
#include <QString>
#include <optional>
#include "core/bank/CsvProfile.h"
#include "core/bank/Statement.h"

namespace clb::bank {

class CsvProfiles;

// A statement file read whatever its format, told by its content (never by
// its name): camt.053, OFX, xlsx (read as a CSV of its first sheet), else CSV.
struct StatementFile {
    Reading reading;
    bool csv = false;
    CsvProfile profile;            // for CSV: the one used (given, saved for the shape, or guessed)
    bool profileGuessed = false;   // for CSV: nobody chose it

    // With a profile the CSV is read with it; without, a saved profile of the
    // same shape is used when `saved` has one, else the guess.
    static StatementFile read(const QString& path, const std::optional<CsvProfile>& profile = std::nullopt,
                              const CsvProfiles* saved = nullptr, const Limits& limits = {});
    static StatementFile fromBytes(const QByteArray& bytes, const std::optional<CsvProfile>& profile = std::nullopt,
                                   const CsvProfiles* saved = nullptr, const Limits& limits = {});
};

} // namespace clb::bank
