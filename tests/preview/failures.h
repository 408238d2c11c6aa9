// The preview's calls that throw their failure, for the tests that ask whether one failed and
// with what message.
#pragma once

#include <string>

#include "preview/failure.h"

namespace renewals::preview::testing {

/// Runs call: true when it returned, false with the message of the PreviewError it threw (any
/// other exception goes on, and fails the test).
template <typename Call>
bool succeeds(Call&& call, std::string& error) {
  try {
    call();
    return true;
  } catch (const PreviewError& failure) {
    error = failure.what();
    return false;
  }
}

}  // namespace renewals::preview::testing
