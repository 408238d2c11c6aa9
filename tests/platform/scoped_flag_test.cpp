// The scoped flag: raised while its guard lives, given back its value after, nested guards and
// an exception included.
#include "platform/scoped_flag.h"

#include <gtest/gtest.h>

#include <stdexcept>

namespace renewals::platform {
namespace {

TEST(ScopedFlag, RaisedForTheScopeAndGivenBackItsValueNestedOrByAnException) {
  bool flag = false;
  {
    const ScopedFlag outer(flag);
    EXPECT_TRUE(flag);
    {
      const ScopedFlag inner(flag);
      EXPECT_TRUE(flag);
    }
    EXPECT_TRUE(flag) << "the inner guard lowered the outer one's flag";
  }
  EXPECT_FALSE(flag);
  EXPECT_THROW(
      {
        const ScopedFlag guard(flag);
        throw std::runtime_error("out");
      },
      std::runtime_error);
  EXPECT_FALSE(flag) << "an exception left the flag raised";
}

}  // namespace
}  // namespace renewals::platform
