#include "io/osc/OscMessage.h"

#include <gtest/gtest.h>

#include <cstring>

#include "io/osc/OscDatagram.h"

namespace qzt {
namespace {

bool Parse(OscMessage& m, const OscDatagram& d) { return m.OscParse(d.bytes.data(), d.bytes.size()); }

TEST(OscMessage, ArgumentsGoToTheirOwnListsInOrder) {
  OscMessage m;
  ASSERT_TRUE(Parse(m, OscDatagram::Message("/MORVATH/SCN/a", ",fsif", {12}, {1.5f, -2.25f}, {"c"})));
  EXPECT_EQ(m.Address(), "/MORVATH/SCN/a");
  EXPECT_EQ(m.TypeTags(), ",fsif");
  EXPECT_EQ(m.ElementSize(), 0);
  ASSERT_EQ(m.IntCount(), 1);
  ASSERT_EQ(m.FloatCount(), 2);
  ASSERT_EQ(m.StringCount(), 1);
  EXPECT_EQ(m.Int(0), 12);
  EXPECT_EQ(m.Float(0), 1.5f);
  EXPECT_EQ(m.Float(1), -2.25f);
  EXPECT_EQ(m.String(0), "c");

  // The counts start again with every datagram.
  ASSERT_TRUE(Parse(m, OscDatagram::Message("/morvath/blackout", ",")));
  EXPECT_EQ(m.IntCount() + m.FloatCount() + m.StringCount(), 0);
}

TEST(OscMessage, RejectsWhatIsNoMessage) {
  struct Case {
    const char* name;
    std::vector<uint8_t> bytes;
    const char* error;
  };
  const std::vector<Case> cases = {
      {"empty datagram", {}, ""},
      {"over 1024 bytes", OscDatagram::Message("/morvath/out", ",i", {1}).Raw(std::vector<uint8_t>(1020, 0)).bytes,
       kOscTooLarge},
      {"empty first string", {0, 0, 0, 0, ',', 0, 0, 0}, kOscNoMessage},
      {"no type tags", OscDatagram().Str("/morvath/blackout").bytes, kOscNoTypeTags},
      {"tags without comma", OscDatagram().Str("/morvath/out").Str("ii").Int(1).Int(2).bytes, kOscBadTypeTags},
      {"bundle with nothing inside", OscDatagram().Str("#bundle").Word(0).Word(1).bytes, kOscNoTypeTags},
  };
  for (const Case& c : cases) {
    OscMessage m;
    EXPECT_FALSE(m.OscParse(c.bytes.data(), c.bytes.size())) << c.name;
    EXPECT_EQ(m.ErrorText(), c.error) << c.name;
  }
  // Exactly 1024 bytes is still taken.
  OscDatagram big = OscDatagram::Message("/morvath/out", ",i", {7});
  big.Raw(std::vector<uint8_t>(1024 - big.bytes.size(), 0));
  OscMessage m;
  EXPECT_TRUE(Parse(m, big));
  EXPECT_EQ(m.Int(0), 7);
}

TEST(OscMessage, OnlyTheFirstElementOfABundleIsRead) {
  OscDatagram first = OscDatagram::Message("/morvath/cue", ",ii", {2, 5});
  OscDatagram second = OscDatagram::Message("/morvath/blackout", ",");
  OscDatagram bundle;
  bundle.Str("#bundle").Word(0).Word(1);
  bundle.Int(static_cast<int32_t>(first.bytes.size())).Raw(first.bytes);
  bundle.Int(static_cast<int32_t>(second.bytes.size())).Raw(second.bytes);
  OscMessage m;
  ASSERT_TRUE(Parse(m, bundle));
  EXPECT_EQ(m.Address(), "/morvath/cue");
  EXPECT_EQ(m.ElementSize(), static_cast<int32_t>(first.bytes.size()));
  ASSERT_EQ(m.IntCount(), 2);
  EXPECT_EQ(m.Int(1), 5);
}

TEST(OscMessage, FullListsLeaveTheirArgumentsUnread) {
  // 40 integers, then a float tag: the float is read where the 33rd integer stands.
  std::vector<int32_t> ints;
  for (int i = 0; i < 40; ++i) ints.push_back(100 + i);
  OscMessage m;
  ASSERT_TRUE(Parse(m, OscDatagram::Message("/morvath/out", "," + std::string(40, 'i') + "f", ints, {9.5f})));
  ASSERT_EQ(m.IntCount(), 32);
  EXPECT_EQ(m.Int(31), 131);
  ASSERT_EQ(m.FloatCount(), 1);
  EXPECT_EQ(m.Float(0), [] { float f; uint32_t w = 132; std::memcpy(&f, &w, 4); return f; }());
}

TEST(OscMessage, StringsAreReadInBlocksOfFour) {
  // "ab\0c" gives "ab" and goes on, as its fourth byte is no NUL; an unknown tag reads nothing.
  OscDatagram d;
  d.Str("/morvath/x").Str(",sTis");
  d.Raw({'a', 'b', 0, 'c', 'd', 'e', 0, 0});
  d.Int(-3);
  d.Str(std::string(200, 'z'));  // cut after 32 blocks; the rest is read as the next items
  OscMessage m;
  ASSERT_TRUE(Parse(m, d));
  ASSERT_EQ(m.StringCount(), 2);
  EXPECT_EQ(m.String(0), "abde");
  EXPECT_EQ(m.Int(0), -3);
  EXPECT_EQ(m.String(1), std::string(128, 'z'));

  // Shift-JIS text arrives as UTF-8.
  OscDatagram sjis;
  sjis.Str("/morvath/x").Str(",s").Raw({0x83, 0x65, 0x83, 0x58, 0x83, 0x67, 0, 0});
  ASSERT_TRUE(Parse(m, sjis));
  EXPECT_EQ(m.String(0), "テスト");
}

TEST(OscMessage, ArgumentsPastTheEndReadAsZeroAndEmpty) {
  OscDatagram d;
  d.Str("/morvath/out").Str(",iisfi").Int(4).Raw({0, 1});  // the second integer is cut short
  OscMessage m;
  ASSERT_TRUE(Parse(m, d));
  ASSERT_EQ(m.IntCount(), 3);
  EXPECT_EQ(m.Int(0), 4);
  EXPECT_EQ(m.Int(1), 0);
  EXPECT_EQ(m.Int(2), 0);
  EXPECT_EQ(m.String(0), "");
  EXPECT_EQ(m.Float(0), 0.0f);
}

}  // namespace
}  // namespace qzt
