#include "util/ShiftJis.h"

#include <gtest/gtest.h>

#include <cstring>

namespace qzt {
namespace {

TEST(ShiftJis, RoundTripsJapaneseAndHalfWidthKana) {
  const std::string text = "データの初期化 ﾄﾘｶﾞｰ no name";
  std::string sjis = Utf8ToSjis(text);
  // "デ" is 0x83 0x66 in CP932; half-width katakana are single bytes.
  EXPECT_EQ(static_cast<unsigned char>(sjis[0]), 0x83);
  EXPECT_EQ(static_cast<unsigned char>(sjis[1]), 0x66);
  EXPECT_EQ(SjisToUtf8(sjis), text);
}

TEST(ShiftJis, UnconvertibleCharactersBecomeQuestionMarks) {
  EXPECT_EQ(Utf8ToSjis("a\xF0\x9F\x98\x80" "b"), "a?b");  // an emoji has no CP932 form
  EXPECT_EQ(SjisToUtf8("\x81"), "\xEF\xBF\xBD");              // a lone lead byte
}

TEST(ShiftJis, FieldsAreCutWithoutSplittingADoubleByteCharacter) {
  char field[6];
  std::memset(field, 'x', sizeof field);
  WriteSjisField(field, sizeof field, "abあい");  // 2 + 2 + 2 bytes; room for 5
  EXPECT_EQ(std::string(field, 4), "ab\x82\xA0");
  EXPECT_EQ(field[4], '\0');
  EXPECT_EQ(field[5], '\0');
  EXPECT_EQ(ReadSjisField(field, sizeof field), "abあ");

  char full[3] = {'a', 'b', 'c'};  // no NUL inside the width
  EXPECT_EQ(ReadSjisField(full, sizeof full), "abc");
}

}  // namespace
}  // namespace qzt
