#include "io/ola/DmxInputHold.h"

#include <gtest/gtest.h>

#include <vector>

namespace qzt {
namespace {

std::vector<uint8_t> Merged(const DmxInputHold& hold, std::vector<uint8_t> base) {
  base.resize(DmxInputHold::kChannels);
  hold.MergeInto(base.data());
  return base;
}

TEST(DmxInputHold, HighestTakesChannelByChannel) {
  DmxInputHold hold;
  const uint8_t in[] = {10, 200, 0, 77};
  hold.Take(in, sizeof in);
  const std::vector<uint8_t> out = Merged(hold, {50, 100, 30, 77});
  EXPECT_EQ(std::vector<uint8_t>(out.begin(), out.begin() + 5),
            (std::vector<uint8_t>{50, 200, 30, 77, 0}));
}

TEST(DmxInputHold, ShortDataReplacesOnlyItsChannelsAndEmptyDataIsNoData) {
  DmxInputHold hold;
  std::vector<uint8_t> full(DmxInputHold::kChannels, 9);
  hold.Take(full.data(), full.size());
  const uint8_t two[] = {1, 2};
  hold.Take(two, sizeof two);
  EXPECT_EQ(hold.Levels()[0], 1);
  EXPECT_EQ(hold.Levels()[1], 2);
  EXPECT_EQ(hold.Levels()[2], 9);
  EXPECT_EQ(hold.Levels()[511], 9);

  DmxInputHold silent;
  silent.Take(two, 0);
  EXPECT_FALSE(silent.Alive());
  EXPECT_EQ(Merged(silent, {}), std::vector<uint8_t>(DmxInputHold::kChannels, 0));

  // A longer frame than a universe is cut at 512 channels.
  std::vector<uint8_t> longer(600, 4);
  DmxInputHold cut;
  cut.Take(longer.data(), longer.size());
  EXPECT_EQ(cut.Levels()[511], 4);
}

// The Art-Net input's rule: 300 frames after the last data the levels drop to zero, and new
// data restarts the count.
TEST(DmxInputHold, SilenceForTheTimeoutDropsTheLevels) {
  DmxInputHold hold;
  const uint8_t in[] = {255};
  hold.Take(in, 1);
  for (int i = 1; i < DmxInputHold::TimeoutFrames; ++i) hold.Tick();
  EXPECT_TRUE(hold.Alive());
  EXPECT_EQ(Merged(hold, {0})[0], 255);

  hold.Take(in, 1);  // data again just before the end
  for (int i = 1; i < DmxInputHold::TimeoutFrames; ++i) hold.Tick();
  EXPECT_TRUE(hold.Alive());
  hold.Tick();
  EXPECT_FALSE(hold.Alive());
  EXPECT_EQ(hold.Levels()[0], 0);
  EXPECT_EQ(Merged(hold, {3})[0], 3);
}

}  // namespace
}  // namespace qzt
