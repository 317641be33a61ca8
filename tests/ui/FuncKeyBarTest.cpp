/*
 * Checks the function key bar from its label string down to the drawn cells. The parsing tests
 * give bar-separated text to ParseFuncKeyLabels and read back a state and a six-byte label per
 * key, and the column test maps keys to screen columns and back. The drawing tests go through a
 * ChScreen, where SetFuncKeys only stores the text until Resize has given the screen a key-bar
 * row, so the order of those calls decides what can be read from the cells.
 */
#include "ui/FuncKeyBar.h"

#include <gtest/gtest.h>

#include "ui/ChScreen.h"
#include "ui/VirtualKeys.h"
#include "util/ShiftJis.h"

namespace qzt {
namespace {

// Labels are held as Shift-JIS, one byte per screen cell, and have to be converted before they can
// be compared with the UTF-8 literals here.
std::string Label(const FuncKeyLabel& key) { return SjisToUtf8(key.sjis); }

TEST(FuncKeyLabels, DollarSignsAreEmptyKeysWithoutSeparators) {
  const FuncKeyLabels keys = ParseFuncKeyLabels("次送り|時修正|$$$$$$$$ヘルプ|メﾆｭｰ");
  EXPECT_EQ(keys[0].state, FuncKeyState::Enabled);
  EXPECT_EQ(Label(keys[0]), "次送り");
  EXPECT_EQ(Label(keys[1]), "時修正");
  // The eight dollar signs use up F3 to F10 without a bar between them, so the text right after
  // them lands on F11.
  for (int i = 2; i < 10; ++i) EXPECT_EQ(keys[i].state, FuncKeyState::Empty) << "F" << i + 1;
  EXPECT_EQ(Label(keys[10]), "ヘルプ");
  EXPECT_EQ(Label(keys[11]), "メﾆｭｰ ");  // five bytes, padded
}

// A leading minus disables a key and is not part of its label. Each dollar sign uses up one key,
// so ABC in "$$$ABC" is key 3, and the empty field in "A||C" uses up key 1.
TEST(FuncKeyLabels, FieldsAreCutPaddedOrDisabled) {
  struct Case {
    const char* text;
    int key;
    FuncKeyState state;
    const char* label;
  };
  for (const Case& c : {
           Case{"$$$", 2, FuncKeyState::Empty, "      "},
           Case{"$$$ABC", 3, FuncKeyState::Enabled, "ABC   "},
           Case{"-解除|B", 0, FuncKeyState::Disabled, "解除  "},
           Case{"-解除|B", 1, FuncKeyState::Enabled, "B     "},
           Case{"ABCDEFG|H", 0, FuncKeyState::Enabled, "ABCDEF"},  // the seventh byte is lost
           Case{"ABCDEFG|H", 1, FuncKeyState::Enabled, "H     "},
           Case{"ABCDEあ|H", 0, FuncKeyState::Enabled, "ABCDE "},  // no half characters
           Case{"A||C", 1, FuncKeyState::Empty, "      "},
           Case{"A||C", 2, FuncKeyState::Enabled, "C     "},
           Case{"", 11, FuncKeyState::Empty, "      "},
       }) {
    const FuncKeyLabels keys = ParseFuncKeyLabels(c.text);
    EXPECT_EQ(keys[c.key].state, c.state) << c.text << " F" << c.key + 1;
    EXPECT_EQ(Label(keys[c.key]), c.label) << c.text << " F" << c.key + 1;
  }
}

TEST(FuncKeyColumns, KeysSitInGroupsOfFour) {
  // A key takes six cells and a blank, and each group of four has one more cell for its digit: 2 +
  // 7 * i + i / 4. F5 (i = 4) starts at 2 + 28 + 1 = 31.
  const int first[kFuncKeyCount] = {2, 9, 16, 23, 31, 38, 45, 52, 60, 67, 74, 81};
  for (int i = 0; i < kFuncKeyCount; ++i) EXPECT_EQ(FuncKeyColumn(i), first[i]) << i;
  EXPECT_EQ(FuncKeyAtColumn(1), 0);
  EXPECT_EQ(FuncKeyAtColumn(2), vk::F1);
  EXPECT_EQ(FuncKeyAtColumn(7), vk::F1);
  EXPECT_EQ(FuncKeyAtColumn(8), 0);  // between F1 and F2
  EXPECT_EQ(FuncKeyAtColumn(30), 0);  // the group digit 5
  EXPECT_EQ(FuncKeyAtColumn(86), vk::F12);
  EXPECT_EQ(FuncKeyAtColumn(87), 0);
}

TEST(FuncKeyBarDrawing, DrawsGroupDigitsButtonsAndBlanksOnTheKeyBarRow) {
  ChScreen screen;
  screen.SetFuncKeys("AB|-CD|$");  // remembered, not drawn: no key-bar row yet
  EXPECT_TRUE(screen.InvalidCells().empty());
  screen.Locate(5, 5);
  screen.Resize(1280, 24 * 64);
  // The bar is on the second row from the bottom, so 64 rows put it on row 62.
  const int row = screen.KeyBarRow();
  ASSERT_EQ(row, 62);

  const std::string six(6, ' ');
  EXPECT_EQ(screen.Text(0, row, 31), " 1" "AB    " " " "CD    " " " + six + " " + six + " " "5");
  EXPECT_EQ(screen.Cell(1, row).fg, 0x008000u);
  EXPECT_EQ(screen.Cell(1, row).bg, screen.ColorOf(color::WinNgFg));
  const ChCell& enabled = screen.Cell(2, row);
  EXPECT_EQ(enabled.bg, screen.ColorOf(color::Button));
  EXPECT_EQ(enabled.attr, 160u);
  const ChCell& disabled = screen.Cell(9, row);
  EXPECT_EQ(disabled.bg, screen.ColorOf(color::WinBg));
  EXPECT_EQ(disabled.attr, 160u);
  const ChCell& empty = screen.Cell(16, row);
  EXPECT_EQ(empty.bg, screen.ColorOf(color::WinBg));
  EXPECT_EQ(empty.attr, 0u);
  EXPECT_EQ(screen.Cell(8, row).bg, screen.ColorOf(color::ScreenBg));  // blank after a key
  EXPECT_EQ(screen.Text(59, row, 1), "9");
  // The caller's output position is kept.
  EXPECT_EQ(screen.Column(), 5);
  EXPECT_EQ(screen.Row(), 5);

  screen.SetFuncKeys("X");
  EXPECT_EQ(screen.FuncKeyText(), "X");
  EXPECT_EQ(screen.PreviousFuncKeyText(), "AB|-CD|$");
}

TEST(FuncKeyBarDrawing, FlashOutlinesOnlyFunctionKeysOnTheBar) {
  ChScreen screen;
  screen.FlashFuncKey(vk::F3);
  EXPECT_FALSE(screen.FlashedKey()) << "no key bar yet";
  screen.Resize(1280, 24 * 40);
  screen.FlashFuncKey('A');
  EXPECT_FALSE(screen.FlashedKey());
  screen.ClearInvalid();
  screen.FlashFuncKey(vk::F5);
  ASSERT_TRUE(screen.FlashedKey());
  EXPECT_EQ(*screen.FlashedKey(), (CellRect{31, 38, 6, 1}));
  // Emptied again so that the single rectangle found below can only come from ClearFlash, which
  // must have the outlined cells repainted.
  screen.ClearInvalid();
  screen.ClearFlash();
  EXPECT_FALSE(screen.FlashedKey());
  ASSERT_EQ(screen.InvalidCells().size(), 1u);
  EXPECT_EQ(screen.InvalidCells()[0], (CellRect{31, 38, 6, 1}));
}

// After the second Resize row 62 is no longer visible, but its cells can still be read, which is
// how the test sees that the old bar was wiped.
TEST(FuncKeyBarDrawing, ResizeMovesTheBarAndBlanksTheOldRows) {
  ChScreen screen;
  screen.SetFuncKeys("AB");
  screen.Resize(1280, 24 * 64);
  screen.Resize(1280, 24 * 40);
  EXPECT_EQ(screen.KeyBarRow(), 38);
  EXPECT_EQ(screen.Text(0, 62, 8), "        ");
  EXPECT_EQ(screen.Text(0, 38, 8), " 1AB    ");
  EXPECT_TRUE(screen.AllInvalid());
}

}  // namespace
}  // namespace qzt
