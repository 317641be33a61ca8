/*
 * Checks how long password checks are put off per address, using made-up time points, so nothing
 * here sleeps. Failed records a failure at a given time, Admit returns the earliest time at which
 * a check may run, and Succeeded clears the address. The tests that need a throttle build their
 * own, so they share no state.
 */
#include "web/LoginThrottle.h"

#include <gtest/gtest.h>

namespace qzt {
namespace {

using std::chrono::milliseconds;
using Clock = LoginThrottle::Clock;

TEST(LoginThrottle, DelayDoublesUpToTheCap) {
  // The delay is 500 ms doubled for each further failure: 3 failures give 2000 ms, and 7 would
  // give 32000 ms but stop at the 30000 ms cap. Counts of 40 and 1000 make sure that the doubling
  // can't overflow on its way to the cap.
  const std::pair<int, milliseconds> cases[] = {
      {0, milliseconds(0)},     {1, milliseconds(500)},  {2, milliseconds(1000)},
      {3, milliseconds(2000)},  {7, milliseconds(30000)}, {40, milliseconds(30000)},
      {1000, milliseconds(30000)},
  };
  for (auto [failures, delay] : cases) EXPECT_EQ(LoginThrottle::DelayAfter(failures), delay) << failures;
}

TEST(LoginThrottle, FailuresSlowOnlyTheirOwnAddress) {
  LoginThrottle throttle;
  const Clock::time_point t0{};
  EXPECT_EQ(throttle.Admit("192.0.2.7", t0), t0);
  throttle.Failed("192.0.2.7", t0);
  EXPECT_EQ(throttle.Admit("192.0.2.7", t0), t0 + milliseconds(500));
  EXPECT_EQ(throttle.Admit("192.0.2.8", t0), t0);
  throttle.Failed("192.0.2.7", t0 + milliseconds(500));
  // Two failures: the next check waits one second after the last one.
  EXPECT_EQ(throttle.Admit("192.0.2.7", t0 + milliseconds(600)), t0 + milliseconds(1500));
}

TEST(LoginThrottle, AttemptsArrivingTogetherAreCheckedOneAfterTheOther) {
  LoginThrottle throttle;
  const Clock::time_point t0{};
  throttle.Failed("a", t0);
  throttle.Failed("a", t0);  // two failures: 1 s apart
  // Admit is more than a query: each call books the time it returns. Three calls at the same t0
  // therefore give 1000, 2000 and 3000 ms.
  const auto first = throttle.Admit("a", t0);
  const auto second = throttle.Admit("a", t0);
  const auto third = throttle.Admit("a", t0);
  EXPECT_EQ(first, t0 + milliseconds(1000));
  EXPECT_EQ(second, first + milliseconds(1000));
  EXPECT_EQ(third, second + milliseconds(1000));
}

TEST(LoginThrottle, SuccessAndQuietForget) {
  LoginThrottle throttle;
  const Clock::time_point t0{};
  throttle.Failed("a", t0);
  throttle.Failed("b", t0);
  throttle.Succeeded("a");
  EXPECT_EQ(throttle.Admit("a", t0), t0);
  // The limit itself already counts as forgotten.
  const auto later = t0 + LoginThrottle::kForgetAfter;
  EXPECT_EQ(throttle.Admit("b", later), later);
  // Forgotten means starting afresh: one new failure waits the first delay again.
  throttle.Failed("b", later);
  EXPECT_EQ(throttle.Admit("b", later), later + LoginThrottle::kFirstDelay);
}

TEST(LoginThrottle, ManyAddressesStayBounded) {
  LoginThrottle throttle;
  Clock::time_point t{};
  for (std::size_t i = 0; i < LoginThrottle::kMaxAddresses + 10; ++i) {
    // Distinct, rising times make it clear which address is the oldest.
    t += milliseconds(1);
    throttle.Failed("10.0." + std::to_string(i), t);
  }
  // The first addresses were forgotten to make room; the latest is still slowed.
  EXPECT_EQ(throttle.Admit("10.0.0", t), t);
  EXPECT_GT(throttle.Admit("10.0." + std::to_string(LoginThrottle::kMaxAddresses + 9), t), t);
}

}  // namespace
}  // namespace qzt
