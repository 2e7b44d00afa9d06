#pragma once
#include <QDate>
#include <QString>
#include <cstdint>

namespace clb::bench {

// What a synthetic archive holds. The same options (seed included) always give
// the same archive.
struct GeneratorOptions {
    int accounts = 5;
    double firstAccountShare = 0;   // besides its even share, this share of the movements on account 1 (Cassa)
    int mainCategories = 8;         // besides the five of the template
    int subcategoriesPerMain = 3;
    int contacts = 200;
    int movements = 10000;
    double transferShare = 0.10;    // share of movements that are transfer legs
    double noDescriptionShare = 0.5;
    double vatShare = 0.3;          // movements with a VAT rate and amount
    double competenceShare = 0.2;   // movements with a competence period
    int dueDates = 1000;
    double paidShare = 0.5;
    int reminders = 50;
    QDate firstDay = QDate(2022, 1, 1);
    int days = 365 * 4;
    std::uint64_t seed = 42;
};

struct GeneratedCounts {
    int movements = 0;   // rows in contalibro (each transfer counts two)
    int transfers = 0;   // transfer pairs
    int dueDates = 0;
    int contacts = 0;
};

// Writes a new archive from the built-in template at `path` (which must not
// exist), brings it to the current schema and fills it. Throws DbError.
GeneratedCounts generateArchive(const QString& path, const GeneratorOptions& options);

} // namespace clb::bench
