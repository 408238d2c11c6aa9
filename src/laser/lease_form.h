// The renewal lease form: one page per copy on the laser printer, three copies per tenant,
// in the apartment variant (mode 4) and the garage variant (mode 5).
#pragma once

#include <string_view>

#include "laser/garage_only.h"
#include "laser/market_rent.h"
#include "printer/printer.h"
#include "run/building.h"
#include "run/offer.h"
#include "run/open_files.h"
#include "run/parameters.h"

namespace renewals::laser {

/// The labels of the three copies, printed at column 27 at the foot of each page.
inline constexpr std::string_view copy_labels[3] = {"ORIGINAL", "  COPY", " OFFICE"};

/// The line the tenants and the owner sign on: 47 underscores.
inline constexpr std::string_view signature_line = "_______________________________________________";

/// The apartment variant for the selected tenant (CUR-APT-RENT and CUR-SEC-AMT loaded), in
/// three copies, each sent to the printer when it is complete. On the first copy, unless
/// MKT-PCT-1YR is 99, NEW-RENT-1YR (and with two years NEW-RENT-2YR) = CUR-APT-RENT times
/// (percentage + 100) / 100, the factor in single precision, not rounded; the second and third
/// copies print the same rents. Reads the tenant record, record ACCT of the second
/// per-building file (once per copy), the building values, BLDG, LETTER-DATE, EXPIRE-DATE and
/// COMMENCE-DATE; sets NEW-RENT-1YR and NEW-RENT-2YR. The rents and additional securities of
/// the terms go into offer as printed.
void apartment_lease_copies(printer::Printer& out, const run::RunParameters& run, const run::BuildingValues& building,
                            const run::SelectedTenant& tenant, const run::SecondFile& second, Mode4State& state,
                            run::Offer* offer = nullptr);

/// The garage variant for the selected garage tenant, in three copies: GARAGE-RENT plus
/// GARAGE-TAX and their sum, and phone, the office telephone number, in the tax sentence.
/// Reads what the apartment variant reads except the current amounts, and PARK-SPOT. The
/// garage rent and its tax go into offer as printed, as the one-year term's.
void garage_lease_copies(printer::Printer& out, const run::RunParameters& run, const run::BuildingValues& building,
                         const run::SelectedTenant& tenant, const run::SecondFile& second, const Mode5State& state,
                         std::string_view phone, run::Offer* offer = nullptr);

}  // namespace renewals::laser
