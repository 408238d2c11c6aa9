// The fuzz targets' check of the office's files after a session (see support/office_rules.h).
#pragma once

#include <string>
#include <vector>

#include "fuzz_input.h"
#include "support/office_rules.h"

namespace renewals::fuzz {

/// Stops the fuzzer when a file (name after the data path prefix) changed where nothing writes.
inline void check_file(const std::string& name, const std::vector<std::uint8_t>& before,
                       const std::vector<std::uint8_t>& after) {
  const std::string change = testing::unexpected_change(name, before, after);
  if (!change.empty()) {
    std::fprintf(stderr, "unexpected change: %s\n", change.c_str());
    violated("no byte changes that no run writes");
  }
}

}  // namespace renewals::fuzz
