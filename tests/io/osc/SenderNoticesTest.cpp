// Which senders get a line in the log: once per address and hour, and a bounded number of
// addresses, so that a flood from many forged addresses cannot fill the log.
#include "io/osc/SenderNotices.h"

#include <gtest/gtest.h>

namespace qzt {
namespace {

using std::chrono::minutes;
using Clock = SenderNotices::Clock;

TEST(SenderNotices, OncePerAddressAndHour) {
  SenderNotices notices;
  const Clock::time_point t0{};
  EXPECT_TRUE(notices.Due(1, t0));
  EXPECT_FALSE(notices.Due(1, t0 + minutes(59)));
  EXPECT_TRUE(notices.Due(2, t0 + minutes(59))) << "each address has its own hour";
  EXPECT_TRUE(notices.Due(1, t0 + minutes(60)));
  EXPECT_FALSE(notices.Due(1, t0 + minutes(119)));
  EXPECT_TRUE(notices.Due(1, t0 + minutes(120)));
}

TEST(SenderNotices, AFullTableTakesNewAddressesOnlyAsOldOnesExpire) {
  SenderNotices notices;
  const Clock::time_point t0{};
  for (uint32_t a = 0; a < SenderNotices::kMaxAddresses; ++a) ASSERT_TRUE(notices.Due(a, t0 + minutes(a % 2)));
  EXPECT_FALSE(notices.Due(1000, t0 + minutes(30)));
  // The addresses logged at t0 have had their hour: half the table is free again.
  EXPECT_TRUE(notices.Due(1000, t0 + minutes(60)));
  EXPECT_FALSE(notices.Due(1000, t0 + minutes(61)));
  EXPECT_FALSE(notices.Due(1, t0 + minutes(60))) << "logged at minute 1";
}

}  // namespace
}  // namespace qzt
