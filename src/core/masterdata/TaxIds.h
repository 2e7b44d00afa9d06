#pragma once
#include <QString>

namespace clb::masterdata {

// The checks of tax identifiers and bank accounts. Each returns an Italian
// sentence telling what is wrong, or an empty text when the value is well
// formed or empty. They say nothing of whether the number exists.

// An Italian VAT number (country "IT" or none): eleven digits whose last is
// the check digit. Another country's: letters and digits, 2 to 28 of them.
QString checkVatNumber(const QString& country, const QString& number);
// Sixteen characters with the check letter last, or eleven digits (a firm's).
QString checkFiscalCode(const QString& code);
// Country, two check digits and the account: the whole read as a number
// leaves 1 when divided by 97 (blanks between groups are allowed).
QString checkIban(const QString& iban);
// The IBAN without blanks, in capitals.
QString compactIban(const QString& iban);

} // namespace clb::masterdata
