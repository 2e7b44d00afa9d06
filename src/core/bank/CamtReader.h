#pragma once
#include <QByteArray>
#include "core/bank/Statement.h"

namespace clb::bank {

// ISO 20022 bank-to-customer statements (camt.053.001.02 to .08, told by the
// namespace). Booked entries become lines; an entry whose transaction
// details carry amounts that add up to it becomes one line per detail.
// Any DTD or entity is refused.
class CamtReader {
public:
    explicit CamtReader(Limits limits = {}) : limits_(limits) {}
    Reading read(const QByteArray& bytes) const;
    static bool looksLikeCamt(const QByteArray& head);

private:
    Limits limits_;
};

} // namespace clb::bank
