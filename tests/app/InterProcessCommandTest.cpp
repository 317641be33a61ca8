/*
 * Checks two parsers by tables: ParseInterProcessCommand turns a command text into a kind and an
 * input index, and ParseLocalDateTime turns a date text into calendar fields or an empty result.
 * The first test takes both command fields for each text, the second fixes the time zone for the
 * whole process, compares the fields and then puts the zone back.
 */
#include "app/InterProcessCommand.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <ctime>
#include <string>

namespace qzt {
namespace {

using Kind = InterProcessCommand::Kind;

TEST(InterProcessCommand, RecognisesTheThreeTexts) {
  // The index is -1 for every kind but SimulateInput. Letter case is ignored for EXSIM, STATUS and
  // DEBUG_TIME, while BLKOUT must match exactly: "blkout" and "BLKOUT " with its trailing space
  // are both ignored. DEBUG_TIME followed by nothing but spaces switches off; an unreadable date
  // gives DebugTimeInvalid rather than Ignored.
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
      {"STATUS", Kind::Status, -1},
      {"status", Kind::Status, -1},
      {"STATUS now", Kind::Ignored, -1},
      {"STATU", Kind::Ignored, -1},
      {"DEBUG_TIME", Kind::DebugTimeOff, -1},
      {"debug_time   ", Kind::DebugTimeOff, -1},
      {"DEBUG_TIME tomorrow", Kind::DebugTimeInvalid, -1},
      {"DEBUG_TIME 2026/02/29", Kind::DebugTimeInvalid, -1},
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

// The moment is the wall time the engine will show, field by field, whatever the zone: also
// an hour that a daylight-saving change skips (02:30 on 2026/03/29 in central Europe).
TEST(InterProcessCommand, DebugTimeIsTheLocalTimeAsWritten) {
  const char* oldZone = std::getenv("TZ");
  // Copied before setenv, which may overwrite or free the text getenv pointed to; afterwards
  // oldZone only tells whether TZ was set at all.
  const std::string saved = oldZone ? oldZone : "";
  ::setenv("TZ", "CET-1CEST,M3.5.0,M10.5.0/3", 1);
  ::tzset();
  // Weekday counts from Sunday as 0, so Thursday 2026/12/24 gives 4. Parts of the time left out
  // become 0. On 2026/10/25 the hour from 02:00 occurs twice in this zone, and 02:30 still comes
  // back as written.
  struct Case {
    const char* text;
    int year, month, day, hour, minute, second, weekday;
  } cases[] = {
      {"2026/12/24 18:29:55", 2026, 12, 24, 18, 29, 55, 4},
      {"2026-12-24 18:29", 2026, 12, 24, 18, 29, 0, 4},
      {"2026/12/24", 2026, 12, 24, 0, 0, 0, 4},
      {"2026/03/29 02:30:00", 2026, 3, 29, 2, 30, 0, 0},
      {"2026/10/25 02:30:00", 2026, 10, 25, 2, 30, 0, 0},
      {"2024/02/29 23:59:59", 2024, 2, 29, 23, 59, 59, 4},
  };
  for (const Case& c : cases) {
    auto t = ParseLocalDateTime(c.text);
    ASSERT_TRUE(t) << c.text;
    EXPECT_EQ(t->Year, c.year) << c.text;
    EXPECT_EQ(t->Month, c.month) << c.text;
    EXPECT_EQ(t->Day, c.day) << c.text;
    EXPECT_EQ(t->Hour, c.hour) << c.text;
    EXPECT_EQ(t->Minute, c.minute) << c.text;
    EXPECT_EQ(t->Second, c.second) << c.text;
    EXPECT_EQ(t->Weekday, c.weekday) << c.text;
  }
  // In order: a day April lacks, 29 February outside a leap year, hour 24, mixed separators, a
  // colon without seconds, and a trailing letter.
  for (const char* bad : {"2026/04/31 10:00", "2026/02/29", "2026/12/24 24:00", "2026/12-24",
                          "2026/12/24 18:29:", "2026/12/24x"})
    EXPECT_FALSE(ParseLocalDateTime(bad)) << bad;
  // An unset TZ is removed again, not set to empty, since the C library treats the two
  // differently; tzset then takes up the restored zone.
  if (oldZone)
    ::setenv("TZ", saved.c_str(), 1);
  else
    ::unsetenv("TZ");
  ::tzset();
}

}  // namespace
}  // namespace qzt
