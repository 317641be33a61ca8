/*
 * Checks the message box logic without a window. MessageBoxModel takes keys and clicks and returns
 * a result once an answer is given, 1 for YES or OK and 2 for NO or Escape. LayoutMessageBox
 * computes the rectangles, and HandleClick needs that same layout to find the button that was hit.
 */
#include "ui/MessageBox.h"

#include <gtest/gtest.h>

#include <vector>

#include "ui/VirtualKeys.h"

namespace qzt {
namespace {

// Presses the keys in order; the result of the key that closed the box, or 0 if none did.
int Press(MessageBoxModel& box, const std::vector<int>& keys) {
  // Keys after the closing one are not sent. Returning 0 for "still open" works because the box
  // answers with 1 or 2.
  for (int key : keys)
    if (auto result = box.HandleKey(key)) return *result;
  return 0;
}

TEST(MessageBox, YesNoKeys) {
  struct Case {
    std::vector<int> keys;
    int result;
  };
  // Return and Space take the current selection, while Escape gives 2 even after Left has moved it
  // to YES. 'Y' and 'N' only move the selection and close nothing.
  for (const Case& c : {Case{{vk::Return}, 2},  // NO is preselected
                        Case{{vk::Space}, 2},
                        Case{{'Y', vk::Return}, 1},
                        Case{{vk::Left, vk::Space}, 1},
                        Case{{vk::Left, vk::Escape}, 2},
                        Case{{'Y', 'N', vk::Return}, 2},
                        Case{{vk::Left, vk::Right, vk::Return}, 2},
                        Case{{'A', vk::F1, vk::Down}, 0}}) {
    MessageBoxModel box(MessageBoxKind::YesNo, "本当に初期化していいですか?");
    EXPECT_FALSE(box.YesSelected());
    EXPECT_EQ(Press(box, c.keys), c.result) << ::testing::PrintToString(c.keys);
  }
}

TEST(MessageBox, OkBoxIgnoresTheChoiceKeys) {
  MessageBoxModel box(MessageBoxKind::Ok, "保存しました");
  EXPECT_EQ(Press(box, {'Y', 'N', vk::Left, vk::Right}), 0);
  EXPECT_FALSE(box.YesSelected());
  EXPECT_EQ(Press(box, {vk::Return}), 1);
  // The model keeps no closed state, so the same box can be asked again after it has answered.
  EXPECT_EQ(Press(box, {vk::Escape}), 2);
}

TEST(MessageBox, LayoutGrowsWithTheTextAndPlacesTheButtons) {
  // FontSize 20, buttons 80 x 20.
  MessageBoxLayout l = LayoutMessageBox(MessageBoxKind::YesNo, 20, 100, 0, 80, 20);
  // Two buttons of 80 and three gaps of 2 * FontSize: 160 + 120 = 280. The text needs only 100 +
  // 40, so the buttons set the width.
  EXPECT_EQ(l.width, 280);
  EXPECT_EQ(l.height, 196);
  EXPECT_EQ(l.yesButton, (PixelRect{40, 156, 120, 176}));
  EXPECT_EQ(l.noButton, (PixelRect{160, 156, 240, 176}));
  EXPECT_EQ(l.line1Y, 40);
  EXPECT_EQ(l.line2Y, 80);
  EXPECT_EQ(l.inner, (PixelRect{10, 10, 270, 186}));

  l = LayoutMessageBox(MessageBoxKind::Ok, 20, 300, 420, 80, 20);
  EXPECT_EQ(l.width, 460);  // the wider line + 2 * FontSize
  EXPECT_EQ(l.okButton.left, (460 - 80) / 2);
}

TEST(MessageBox, ClicksOnButtonsAnswer) {
  const MessageBoxLayout l = LayoutMessageBox(MessageBoxKind::YesNo, 20, 100, 0, 80, 20);
  MessageBoxModel box(MessageBoxKind::YesNo, "?");
  EXPECT_FALSE(box.HandleClick(10, 10, l));
  EXPECT_EQ(box.HandleClick(45, 160, l), 1);
  EXPECT_TRUE(box.YesSelected());
  // The last pixel inside the NO button, whose right and bottom edges are 240 and 176.
  EXPECT_EQ(box.HandleClick(239, 175, l), 2);
  EXPECT_FALSE(box.YesSelected());

  const MessageBoxLayout ok = LayoutMessageBox(MessageBoxKind::Ok, 20, 100, 0, 80, 20);
  MessageBoxModel okBox(MessageBoxKind::Ok, "!");
  EXPECT_FALSE(okBox.HandleClick(45, 160, ok));
  EXPECT_EQ(okBox.HandleClick(ok.okButton.left, ok.okButton.top, ok), 1);
}

TEST(MessageBox, RoundHalfUp) {
  // A half goes up, unlike rounding to the nearest even number, which would give 2.
  EXPECT_EQ(RoundHalfUp(2.5), 3);
  EXPECT_EQ(RoundHalfUp(2.4), 2);
  EXPECT_EQ(RoundHalfUp(0.0), 0);
}

}  // namespace
}  // namespace qzt
