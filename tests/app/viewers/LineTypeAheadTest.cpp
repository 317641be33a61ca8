/*
 * Runs single key presses through ApplyTypeAhead() and compares the outcome it returns and the
 * text it leaves. Each table row stands alone, so rows can be added in any order.
 */
#include "app/viewers/LineTypeAhead.h"

#include <gtest/gtest.h>

#include "ui/VirtualKeys.h"
#include "ui/remote/SeamMessages.h"

namespace qzt {
namespace {

TEST(LineTypeAhead, KeysChangeTheTextAsTheEditFieldWould) {
  constexpr std::uint8_t kShift = seam::modifier::Shift, kCtrl = seam::modifier::Ctrl;
  struct Case {
    std::string before;
    int key;
    std::uint8_t modifiers;
    // Limits only what is added: at 3, "123" refuses another digit, while a deletion is still
    // possible.
    int maxLength;
    TypeAhead expected;
    std::string after;
  } cases[] = {
      {"1", '2', 0, 3, TypeAhead::Changed, "12"},
      {"1", vk::Numpad0 + 5, 0, 3, TypeAhead::Changed, "15"},
      {"12", vk::Decimal, 0, 5, TypeAhead::Changed, "12."},
      {"01", 186, kShift, 8, TypeAhead::Changed, "01:"},
      {"", 'A', 0, 8, TypeAhead::Changed, "a"},
      {"", 'A', kShift, 8, TypeAhead::Changed, "A"},
      {"123", '4', 0, 3, TypeAhead::Ignored, "123"},    // the field is full
      {"1", 'C', kCtrl, 3, TypeAhead::Ignored, "1"},    // a shortcut, not a character
      {"1", vk::F5, 0, 3, TypeAhead::Ignored, "1"},
      {"1", vk::Left, 0, 3, TypeAhead::Ignored, "1"},
      {"12", vk::Back, 0, 3, TypeAhead::Changed, "1"},
      {"", vk::Back, 0, 3, TypeAhead::Ignored, ""},
      {"a\xE3\x81\x82", vk::Back, 0, 8, TypeAhead::Changed, "a"},  // a whole Japanese character
      {"\xE3\x81\x82", vk::Back, 0, 8, TypeAhead::Changed, ""},
      {"42", vk::Return, 0, 3, TypeAhead::Enter, "42"},
      {"42", vk::Escape, 0, 3, TypeAhead::Escape, "42"},
  };
  for (const Case& c : cases) {
    // A copy for each row, because ApplyTypeAhead edits the text in place.
    std::string text = c.before;
    EXPECT_EQ(ApplyTypeAhead(text, c.key, c.modifiers, c.maxLength), c.expected)
        << c.before << " + key " << c.key;
    // Checked for ignored keys, Enter and Escape as well: these must leave the text as it was.
    EXPECT_EQ(text, c.after) << c.before << " + key " << c.key;
  }
}

}  // namespace
}  // namespace qzt
