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

TEST(OscMessage, RefusesWhatDoesNotReadAsAMessageWithOneReasonEach) {
  struct Case {
    const char* name;
    std::vector<uint8_t> bytes;
    const char* error;
  };
  const OscDatagram blackout = OscDatagram::Message("/morvath/blackout", ",");
  const std::vector<Case> cases = {
      {"empty datagram", {}, kOscEmpty},
      {"over 1024 bytes", OscDatagram::Message("/morvath/out", ",i", {1}).Raw(std::vector<uint8_t>(1020, 0)).bytes,
       kOscTooLarge},
      {"empty first string", {0, 0, 0, 0, ',', 0, 0, 0}, kOscNoMessage},
      {"bundle with nothing inside", OscDatagram().Str("#bundle").Word(0).Word(1).bytes, kOscNoMessage},
      {"bundle element larger than the datagram",
       OscDatagram().Str("#bundle").Word(0).Word(1).Int(static_cast<int32_t>(blackout.bytes.size() + 4))
           .Raw(blackout.bytes).bytes,
       kOscBadElement},
      {"address without its NUL", {'/', 'm', 'o', 'r'}, kOscUnterminated},
      {"string padded with other bytes than NUL", OscDatagram().Str("/morvath/out").Raw({',', 'i', 0, 'i'}).Int(1).bytes,
       kOscBadPadding},
      {"no type tags", OscDatagram().Str("/morvath/blackout").bytes, kOscNoTypeTags},
      {"tags without comma", OscDatagram().Str("/morvath/out").Str("ii").Int(1).Int(2).bytes, kOscBadTypeTags},
      {"tag of unknown size", OscDatagram().Str("/morvath/out").Str(",xii").Int(1).Int(2).bytes, kOscUnknownTag},
      {"integer cut short", OscDatagram().Str("/morvath/out").Str(",ii").Int(4).Raw({0, 1}).bytes, kOscShortArgument},
      {"blob longer than the datagram",
       OscDatagram().Str("/morvath/out").Str(",bii").Word(0x80000000u).Int(1).Int(2).bytes, kOscShortArgument},
      {"argument past the end of its bundle element",
       [] {
         OscDatagram inner = OscDatagram().Str("/morvath/out").Str(",i");
         OscDatagram d;
         d.Str("#bundle").Word(0).Word(1).Int(static_cast<int32_t>(inner.bytes.size())).Raw(inner.bytes);
         return d.Int(static_cast<int32_t>(4)).Int(7).bytes;  // the next element's size word and more
       }(),
       kOscShortArgument},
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

TEST(OscMessage, ArgumentsPastAFullListAreSteppedOver) {
  // 40 integers, then a float: the integers after the 32nd are not kept, yet the float is
  // read where it stands.
  std::vector<int32_t> ints;
  for (int i = 0; i < 40; ++i) ints.push_back(100 + i);
  OscMessage m;
  ASSERT_TRUE(Parse(m, OscDatagram::Message("/morvath/out", "," + std::string(40, 'i') + "f", ints, {9.5f})));
  ASSERT_EQ(m.IntCount(), 32);
  EXPECT_EQ(m.Int(31), 131);
  ASSERT_EQ(m.FloatCount(), 1);
  EXPECT_EQ(m.Float(0), 9.5f);
}

TEST(OscMessage, StringsAreReadToTheirNulWhateverTheirLength) {
  OscDatagram d;
  d.Str("/morvath/x").Str(",sTis");
  d.Str("abc");  // exactly four bytes with its NUL
  d.Int(-3);
  d.Str(std::string(200, 'z'));
  OscMessage m;
  ASSERT_TRUE(Parse(m, d));
  ASSERT_EQ(m.StringCount(), 2);
  EXPECT_EQ(m.String(0), "abc");
  EXPECT_EQ(m.Int(0), -3);
  EXPECT_EQ(m.String(1), std::string(200, 'z'));

  // Shift-JIS text arrives as UTF-8.
  OscDatagram sjis;
  sjis.Str("/morvath/x").Str(",s").Raw({0x83, 0x65, 0x83, 0x58, 0x83, 0x67, 0, 0});
  ASSERT_TRUE(Parse(m, sjis));
  EXPECT_EQ(m.String(0), "テスト");
}

}  // namespace
}  // namespace qzt
