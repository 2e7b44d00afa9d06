#pragma once
#include <QList>
#include <QString>
#include "core/masterdata/Accounts.h"
#include "core/masterdata/Contacts.h"
#include "core/reports/DataSet.h"
#include "core/reports/Layout.h"

namespace clb::store {
class AppPaths;
}
namespace clb::masterdata {

// The contacts printout: the data set "DsRepAnagrafiche" holds every field of
// the listed contacts under its column name, plus "indirizzo_completo" (the
// address line) and "den_cod" (name, two blanks, the code in brackets).
inline constexpr const char* kContactsDataSet = "DsRepAnagrafiche";
inline constexpr const char* kContactsCustomLayout = "rep_an_pers.fr3";
// The maker's site printed at the foot of every contacts page.
inline constexpr const char* kMakerSite = "www.contalibro.it";

reports::Layout contactsLayout();
// The custom layout beside the program when present and readable, else the
// built-in one (a reason for falling back goes to *warning).
reports::Layout contactsReportLayout(const store::AppPaths& paths, QString* warning = nullptr);
reports::ReportData contactsReportData(const QList<Contact>& contacts);

// The account list printout: two heading lines (the firm's name and town),
// "Lista Conti:", the column headings and one line per account.
inline constexpr const char* kAccountsDataSet = "DsRepConti";
reports::Layout accountsLayout();
reports::ReportData accountsReportData(const QList<Account>& accounts, const QString& firmName,
                                       const QString& firmTown);

} // namespace clb::masterdata
