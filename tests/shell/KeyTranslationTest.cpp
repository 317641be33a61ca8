/*
 * Checks the two translations that turn Qt input into the codes the screens work with: a key with
 * its modifiers becomes one virtual key, and modifiers with mouse buttons become a set of shift
 * flags. The key test walks a table, while the flag test compares single combinations.
 */
#include "shell/KeyTranslation.h"

#include <gtest/gtest.h>

namespace qzt::shell {
namespace {

// One row of the table: the key and modifiers as Qt reports them, and the code expected for them,
// with 0 for a key that has none.
struct KeyCase {
  int qtKey;
  Qt::KeyboardModifiers modifiers;
  int expected;
};

// The keypad modifier decides between keys that share a Qt code: minus is vk::Subtract with it and
// 189 without it. Arrows and Enter give the same code either way. Qt reports shifted keys under
// other names, so Backtab must come back as Tab and the exclamation mark as the digit 1.
TEST(KeyTranslation, QtKeysBecomeTheVirtualKeysOfTheScreens) {
  const KeyCase cases[] = {
      {Qt::Key_F1, Qt::NoModifier, vk::F1},
      {Qt::Key_F10, Qt::AltModifier, vk::F10},
      {Qt::Key_F12, Qt::ShiftModifier, vk::F12},
      {Qt::Key_Return, Qt::NoModifier, vk::Return},
      {Qt::Key_Enter, Qt::KeypadModifier, vk::Return},
      {Qt::Key_Escape, Qt::NoModifier, vk::Escape},
      {Qt::Key_Tab, Qt::NoModifier, vk::Tab},
      {Qt::Key_Backtab, Qt::ShiftModifier, vk::Tab},
      {Qt::Key_Left, Qt::NoModifier, vk::Left},
      {Qt::Key_Up, Qt::NoModifier, vk::Up},
      {Qt::Key_Right, Qt::NoModifier, vk::Right},
      {Qt::Key_Down, Qt::NoModifier, vk::Down},
      {Qt::Key_PageUp, Qt::NoModifier, vk::Prior},
      {Qt::Key_PageDown, Qt::NoModifier, vk::Next},
      {Qt::Key_Home, Qt::NoModifier, vk::Home},
      {Qt::Key_End, Qt::NoModifier, vk::End},
      {Qt::Key_Delete, Qt::NoModifier, vk::Delete},
      {Qt::Key_Backspace, Qt::NoModifier, vk::Back},
      {Qt::Key_Space, Qt::NoModifier, vk::Space},
      {Qt::Key_Shift, Qt::ShiftModifier, vk::Shift},
      {Qt::Key_Control, Qt::ControlModifier, vk::Control},
      {Qt::Key_Alt, Qt::AltModifier, vk::Menu},
      // Letters and digits of the main keyboard keep their codes; Ctrl does not change them.
      {Qt::Key_A, Qt::NoModifier, 'A'},
      {Qt::Key_X, Qt::ControlModifier, 'X'},
      {Qt::Key_7, Qt::NoModifier, '7'},
      // The keypad: digits and operators have codes of their own.
      {Qt::Key_0, Qt::KeypadModifier, vk::Numpad0},
      {Qt::Key_9, Qt::KeypadModifier, vk::Numpad9},
      {Qt::Key_Plus, Qt::KeypadModifier, vk::Add},
      {Qt::Key_Minus, Qt::KeypadModifier, vk::Subtract},
      {Qt::Key_Asterisk, Qt::KeypadModifier, vk::Multiply},
      {Qt::Key_Slash, Qt::KeypadModifier, vk::Divide},
      {Qt::Key_Period, Qt::KeypadModifier, vk::Decimal},
      {Qt::Key_Up, Qt::KeypadModifier, vk::Up},
      // The same symbols on the main keyboard are the punctuation keys.
      {Qt::Key_Minus, Qt::NoModifier, 189},
      {Qt::Key_Period, Qt::NoModifier, 190},
      {Qt::Key_Plus, Qt::ShiftModifier, 187},
      {Qt::Key_Exclam, Qt::ShiftModifier, '1'},
      // Keys the screens have no code for.
      {Qt::Key_Meta, Qt::MetaModifier, 0},
      {Qt::Key_F13, Qt::NoModifier, 0},
  };
  // The Qt key is printed in hexadecimal on failure, since many rows share one assertion.
  for (const KeyCase& c : cases)
    EXPECT_EQ(VirtualKeyOf(c.qtKey, c.modifiers), c.expected) << "Qt key 0x" << std::hex << c.qtKey;
}

TEST(KeyTranslation, ModifiersAndButtonsBecomeTheShiftState) {
  EXPECT_EQ(ShiftStateOf(Qt::NoModifier), shift::None);
  EXPECT_EQ(ShiftStateOf(Qt::ShiftModifier | Qt::ControlModifier), shift::Shift | shift::Ctrl);
  // The keypad flag only matters for choosing the key; it adds nothing to the shift state.
  EXPECT_EQ(ShiftStateOf(Qt::AltModifier | Qt::KeypadModifier), shift::Alt);
  // Buttons are an optional second argument and are combined with the modifiers in one value.
  EXPECT_EQ(ShiftStateOf(Qt::NoModifier, Qt::LeftButton | Qt::RightButton),
            shift::LeftButton | shift::RightButton);
  EXPECT_EQ(ShiftStateOf(Qt::ShiftModifier, Qt::MiddleButton), shift::Shift | shift::MiddleButton);
}

}  // namespace
}  // namespace qzt::shell
