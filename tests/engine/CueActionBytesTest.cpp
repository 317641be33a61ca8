// The byte strings of the device commands, checked against hand-written expectations.
#include <gtest/gtest.h>

#include <string>

#include "engine/DeviceCommands.h"
#include "showdata/Records.h"

namespace qzt {
namespace {

using Bytes = std::vector<uint8_t>;

// The parameter's length is not passed on, so a caller must supply as many bytes as the command
// reads: five for a locate or deferred play, one for stop or play. A type without a template
// yields null, which becomes an empty string here.
Bytes Patched(MmcTemplates& t, int type, Bytes param) {
  std::size_t length = 0;
  const uint8_t* bytes = t.Patch(type, param.data(), length);
  return bytes ? Bytes(bytes, bytes + length) : Bytes{};
}

TEST(CueActionBytes, MidiStatusAddsChannelWithinOneByte) {
  EXPECT_EQ(MidiStatus(0x90, 9), 0x99);
  EXPECT_EQ(MidiStatus(0xC0, 15), 0xCF);
  // 0xF0 plus 0x20 is 0x110, of which one byte keeps 0x10.
  EXPECT_EQ(MidiStatus(0xF0, 0x20), 0x10);  // (P0 + P1) mod 256
}

TEST(CueActionBytes, MmcTemplatesPatchIdAndTime) {
  MmcTemplates t;
  // The first parameter byte is the ID and goes to index 2. The hour is added to 0x60, so 1
  // becomes 0x61 and, in the next command, 23 becomes 0x77; minutes, seconds and frames go in
  // unchanged.
  EXPECT_EQ(Patched(t, CueTypeMmcLocate, {0x7F, 1, 2, 3, 4}),
            (Bytes{0xF0, 0x7F, 0x7F, 0x06, 0x44, 0x06, 0x01, 0x61, 0x02, 0x03, 0x04, 0x00, 0xF7}));
  EXPECT_EQ(Patched(t, CueTypeMmcDeferredPlay, {0x10, 23, 59, 58, 29}),
            (Bytes{0xF0, 0x7F, 0x10, 0x06, 0x44, 0x06, 0x01, 0x77, 59, 58, 29, 0x00, 0x03,
                   0xF7}));
  EXPECT_EQ(Patched(t, CueTypeMmcStop, {0x05}), (Bytes{0xF0, 0x7F, 0x05, 0x06, 0x01, 0xF7}));
  EXPECT_EQ(Patched(t, CueTypeMmcPlay, {0x06}), (Bytes{0xF0, 0x7F, 0x06, 0x06, 0x02, 0xF7}));
  EXPECT_TRUE(Patched(t, CueTypeMidi, {0}).empty());
}

TEST(CueActionBytes, MmcTemplatesAreKeptPerKind) {
  MmcTemplates t;
  Patched(t, CueTypeMmcLocate, {0x01, 1, 2, 3, 4});
  // Another kind patches only its own template ...
  Patched(t, CueTypeMmcDeferredPlay, {0x02, 5, 6, 7, 8});
  // ... and each keeps its own last values: the next locate is patched again in full.
  EXPECT_EQ(Patched(t, CueTypeMmcLocate, {0x03, 0, 0, 0, 1})[7], 0x60);
  EXPECT_EQ(Patched(t, CueTypeMmcStop, {0x04})[2], 0x04);
}

TEST(CueActionBytes, PlayerSearchWritesSevenDigitFrame) {
  char out[kPlayerSearchCapacity];
  std::size_t n = FormatPlayerSearch(1234, out);
  EXPECT_EQ(std::string(out, n), "0VD SA FR0001234SE\r");
  // Nine characters before the number, seven digits and three after it.
  EXPECT_EQ(n, 19u);
  // Ten digits make 22 bytes, so the buffer capacity has to cover the widest 32-bit number and not
  // just the padded form.
  n = FormatPlayerSearch(4294967295u, out);  // wider than seven digits: never cut
  EXPECT_EQ(std::string(out, n), "0VD SA FR4294967295SE\r");
}

TEST(CueActionBytes, FixedCommandTexts) {
  EXPECT_EQ(kPlayerStopText, std::string_view("SA\r", 3));
  EXPECT_EQ(kPlayerPlayText, std::string_view("PL 1VD\r", 7));
  EXPECT_EQ(Bytes(kProjectorOnText.begin(), kProjectorOnText.end()),
            (Bytes{0x02, 'P', 'O', 'N', 0x03}));
  EXPECT_EQ(Bytes(kProjectorOffText.begin(), kProjectorOffText.end()),
            (Bytes{0x02, 'P', 'O', 'F', 0x03}));
}

TEST(CueActionBytes, Xvs1100FrameAndChecksum) {
  struct Case {
    const char* op;
    const char* parameter;
    const char* expected;  // between STX and ETX
  };
  // The last two characters are the low byte, in hex, of the sum of the 13 characters before them,
  // blanks included. The first case adds up to 0x2DC and gives DC. In the second the blanks that
  // replace 0 bytes count as 0x20 each, for 0x26B and 6B.
  const Case cases[] = {
      {"ABC", "123456", ">ABCc123456  DC"},
      // 0 bytes become blanks; the checksum is written in upper case.
      {"VC\0", "1\0\0\0\0\0", ">VC c1       6B"},
  };
  for (const Case& c : cases) {
    uint8_t out[kXvs1100Length];
    BuildXvs1100(reinterpret_cast<const uint8_t*>(c.op),
                 reinterpret_cast<const uint8_t*>(c.parameter), out);
    EXPECT_EQ(out[0], 0x02);
    EXPECT_EQ(std::string(reinterpret_cast<char*>(out + 1), 15), c.expected);
    EXPECT_EQ(out[16], 0x03);
  }
}

TEST(CueActionBytes, SerialTextEndsWithCrAndStopsAtFieldEnd) {
  // One byte more than the field, for the CR after a text that fills all 16.
  uint8_t out[17];
  const uint8_t hello[16] = {'P', 'W', 'R', ' ', 'O', 'N', 0, 'x'};
  std::size_t n = BuildSerialText(hello, 16, out);
  EXPECT_EQ(std::string(reinterpret_cast<char*>(out), n), "PWR ON\r");
  uint8_t full[16];
  for (uint8_t& b : full) b = 'Z';  // no NUL: the whole field is the text
  EXPECT_EQ(BuildSerialText(full, 16, out), 17u);
  EXPECT_EQ(out[16], '\r');
  const uint8_t empty[16] = {};
  // An empty field gives no bytes at all, not a lone CR.
  EXPECT_EQ(BuildSerialText(empty, 16, out), 0u);
}

TEST(CueActionBytes, SoundAliasDropsExtensionAndReplacesBlanks) {
  EXPECT_EQ(SoundAliasOf("My Song.mp3"), "My_Song");
  // Just the last dot starts the extension; earlier dots stay in the alias.
  EXPECT_EQ(SoundAliasOf("a.b c.wav"), "a.b_c");
  EXPECT_EQ(SoundAliasOf("noext"), "noext");
  EXPECT_EQ(SoundAliasOf("曲 一.wav"), "曲_一");
  char small[4];
  // Four bytes hold three characters and the terminator; the returned length leaves the terminator
  // out.
  EXPECT_EQ(SoundAliasOf("abcdef.wav", small, sizeof small), 3u);
  EXPECT_STREQ(small, "abc");
}

TEST(CueActionBytes, PlainFileNamesStayInTheirFolder) {
  // Dots are fine as part of a longer name. What is refused is an empty name, a slash anywhere,
  // and the two names that stand for a folder.
  for (const char* good : {"SHOW1.DAT", "a..b.DAT", "..DAT", "舞台.DAT"}) {
    EXPECT_TRUE(IsPlainFileName(good)) << good;
  }
  for (const char* bad : {"", ".", "..", "../x.DAT", "/etc/passwd", "sub/x.DAT", "x/.."}) {
    EXPECT_FALSE(IsPlainFileName(bad)) << bad;
  }
}

}  // namespace
}  // namespace qzt
