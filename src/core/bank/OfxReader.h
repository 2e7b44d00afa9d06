#pragma once
#include <QByteArray>
#include "core/bank/Statement.h"

namespace clb::bank {

// OFX and QFX files, in both flavours: the SGML one of version 1 (leaf
// elements left open, a header of KEY:VALUE lines) and the XML one of
// version 2. A small reader of our own: it follows the transaction lists of
// bank and card statements and nothing else. Declarations and entities
// other than the five of XML are refused or left as text; nothing is fetched.
class OfxReader {
public:
    explicit OfxReader(Limits limits = {}) : limits_(limits) {}
    Reading read(const QByteArray& bytes) const;
    static bool looksLikeOfx(const QByteArray& head);

private:
    Limits limits_;
};

} // namespace clb::bank
