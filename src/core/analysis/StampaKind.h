#pragma once

namespace clb::analysis {

// The six printouts of the period summary, in the order of their kinds. Each
// one is printed and (as a worksheet) exported, so the ribbon's print and
// export menus, the summary page and the layouts share this one list.
enum class StampaKind { Completo = 0, Conti = 1, CategorieSintetica = 2, Anagrafiche = 3, SaldoGiornaliero = 4,
                        CategorieDettagliata = 5 };

// Every kind, in the order above.
inline constexpr StampaKind kStampaKinds[] = {StampaKind::Completo,           StampaKind::Conti,
                                              StampaKind::CategorieSintetica, StampaKind::Anagrafiche,
                                              StampaKind::SaldoGiornaliero,   StampaKind::CategorieDettagliata};

} // namespace clb::analysis
