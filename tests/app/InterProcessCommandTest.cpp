#include "app/InterProcessCommand.h"

#include <gtest/gtest.h>

namespace qzt {
namespace {

using Kind = InterProcessCommand::Kind;

TEST(InterProcessCommand, RecognisesTheThreeTexts) {
  struct Case {
    const char* text;
    Kind kind;
    int index;
  } cases[] = {
      {"EXSIM3", Kind::SimulateInput, 3},
      {"exsim3", Kind::SimulateInput, 3},
      {"EXSIM127", Kind::SimulateInput, 127},
      {"EXSIM", Kind::Ignored, -1},
      {"EXSIMa", Kind::Ignored, -1},
      {"EXSIM3x", Kind::Ignored, -1},
      {"BLKOUT", Kind::Blackout, -1},
      {"blkout", Kind::Ignored, -1},
      {"BLKOUT ", Kind::Ignored, -1},
      {"DEBUG_TIME", Kind::DebugTimeOff, -1},
      {"debug_time   ", Kind::DebugTimeOff, -1},
      {"DEBUG_TIME tomorrow", Kind::DebugTimeOff, -1},
      {"DEBUG_TIME 2026/12/24 18:29:55", Kind::DebugTimeSet, -1},
      {"", Kind::Ignored, -1},
      {"HELLO", Kind::Ignored, -1},
  };
  for (const auto& c : cases) {
    InterProcessCommand cmd = ParseInterProcessCommand(c.text);
    EXPECT_EQ(cmd.kind, c.kind) << c.text;
    EXPECT_EQ(cmd.inputIndex, c.index) << c.text;
  }
}

TEST(InterProcessCommand, DebugTimeIsLocalTime) {
  std::tm tm{};
  tm.tm_year = 2026 - 1900;
  tm.tm_mon = 11;
  tm.tm_mday = 24;
  tm.tm_hour = 18;
  tm.tm_min = 29;
  tm.tm_sec = 55;
  tm.tm_isdst = -1;
  std::time_t expected = std::mktime(&tm);
  EXPECT_EQ(ParseLocalDateTime("2026/12/24 18:29:55"), expected);
  EXPECT_EQ(ParseLocalDateTime("2026-12-24 18:29:55"), expected);
  EXPECT_EQ(ParseLocalDateTime("2026/12/24 18:29"), expected - 55);
  EXPECT_EQ(ParseLocalDateTime("2026/12/24"), expected - (18 * 3600 + 29 * 60 + 55));
  EXPECT_FALSE(ParseLocalDateTime("2026/04/31 10:00"));
  EXPECT_FALSE(ParseLocalDateTime("2026/12/24 24:00"));
  EXPECT_FALSE(ParseLocalDateTime("2026/12-24"));
}

}  // namespace
}  // namespace qzt
