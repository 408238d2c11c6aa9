// The tenant's name and address block of the New York letters: the tenant's lines beside the
// landlord's, three printer lines.
#pragma once

#include <array>
#include <string>
#include <string_view>

#include "data/layouts.h"
#include "newyork/dates.h"
#include "printer/printer.h"
#include "run/building.h"
#include "run/open_files.h"

namespace renewals::newyork {

/// The tenant's lines under the name: NAME2 first when the tenant has a second name
/// (NAME2-FLAG is not "N"; record ACCT of the second per-building file is read for it), then
/// ADDR-LINE1, followed by " APT:" and the apartment unless the address is the mailing one
/// (ADDR-CODE-NUM 9), then ADDR-LINE2. Each line is its pieces, printed one after the other,
/// in place in the address lines and the record read for NAME2: nothing is copied, so the
/// address lines must outlive it.
class TenantLines {
 public:
  TenantLines(const AddressLines& address, const run::SelectedTenant& tenant, const run::SecondFile& second);
  TenantLines(const TenantLines&) = delete;
  TenantLines& operator=(const TenantLines&) = delete;

  std::size_t size() const { return count_; }
  /// Prints line i, its pieces one after the other.
  void print(printer::Printer& out, std::size_t i) const;

 private:
  data::TenantFileRecord second_{};  // the second per-building record, for NAME2
  std::array<std::array<std::string_view, 3>, 3> lines_{};
  std::size_t count_ = 0;
};

/// Prints one of the building's texts (run::BuildingValues): unlooked-at when the building's
/// texts were found free of control bytes as it was opened, through Printer::text otherwise.
inline void building_text(printer::Printer& out, const run::BuildingValues& building, std::string_view text) {
  if (building.free_of_controls) {
    out.text_free_of_controls(text);
  } else {
    out.text(text);
  }
}

/// Three printer lines side by side: line i holds left line i from left_column when there is
/// such a line, and right[i] from right_column when it is not empty; each line is ended. The
/// right lines are the building's texts (building_text).
void print_beside(printer::Printer& out, int left_column, const TenantLines& left, int right_column,
                  const std::array<std::string_view, 3>& right, const run::BuildingValues& building);

}  // namespace renewals::newyork
