/*
 * Checks how a list's cursor and visible page react to direct moves, to keys and to scrolling
 * without a cursor. MakeList puts a ChList into a given state by writing its fields, a move or key
 * changes it, and the result is compared as a Cursor. The parameterised cases pin down the moves
 * with worked positions; the key test builds on them, since it only asks that a key does the same
 * as the matching method. The last test adds a window, which connects the list to the status bar
 * and the screen colours.
 */
#include "ui/ChList.h"

#include <gtest/gtest.h>

#include <functional>

#include "RecordingStatusBar.h"
#include "ui/ChScreen.h"
#include "ui/ChWindow.h"

namespace qzt {
namespace {

// A position in the list: row counts from the top of the page and top is the first list row shown,
// so the item index is (top + row) * columns + col. With 4 columns, {0, 1, 1} is item 8.
struct Cursor {
  int col, row, top;
  bool operator==(const Cursor&) const = default;
};

ChList MakeList(int columns, int pageRows, int count, Cursor at) {
  ChList l;
  l.columns = columns;
  l.pageRows = pageRows;
  l.count = count;
  // Rounds up so that a partly filled last row counts: 10 items in 4 columns give (10 + 3) / 4 = 3
  // rows. columns must not be 0.
  l.totalRows = (count + columns - 1) / columns;
  l.col = at.col;
  l.row = at.row;
  l.top = at.top;
  return l;
}

struct MoveCase {
  const char* name;
  int columns, pageRows, count;
  Cursor from;
  // Holds both a plain member pointer such as &ChList::Next and a lambda, which SetRow needs
  // because of its argument.
  std::function<void(ChList&)> move;
  Cursor to;
  int direction;  // after the move; 0: left as it was
};
// GoogleTest finds this by argument-dependent lookup and prints the case name instead of the raw
// bytes of the struct.
void PrintTo(const MoveCase& c, std::ostream* os) { *os << c.name; }

class ListMoves : public ::testing::TestWithParam<MoveCase> {};

TEST_P(ListMoves, MoveTheCursorWithinTheItems) {
  const MoveCase& c = GetParam();
  ChList l = MakeList(c.columns, c.pageRows, c.count, c.from);
  // Cleared first so that a 0 afterwards shows the move did not touch it, as with SetRow. A move
  // stopped at either end still sets it, and End leaves -1 while Home leaves 1, against the way
  // they move the cursor.
  l.direction = 0;
  c.move(l);
  EXPECT_EQ((Cursor{l.col, l.row, l.top}), c.to)
      << "col " << l.col << " row " << l.row << " top " << l.top;
  EXPECT_EQ(l.direction, c.direction);
}

// Four columns of ten items: rows 0-3, 4-7, 8-9.
INSTANTIATE_TEST_SUITE_P(
    Cases, ListMoves,
    ::testing::Values(
        MoveCase{"NextInARow", 4, 2, 10, {1, 0, 0}, &ChList::Next, {2, 0, 0}, 1},
        MoveCase{"NextWrapsToTheNextRow", 4, 2, 10, {3, 0, 0}, &ChList::Next, {0, 1, 0}, 1},
        MoveCase{"NextScrollsOnTheLastPageRow", 4, 2, 10, {3, 1, 0}, &ChList::Next, {0, 1, 1}, 1},
        MoveCase{"NextStopsAtTheLastItem", 4, 2, 10, {1, 1, 1}, &ChList::Next, {1, 1, 1}, 1},
        MoveCase{"PrevWrapsAndScrollsUp", 4, 2, 10, {0, 0, 1}, &ChList::Prev, {3, 0, 0}, -1},
        MoveCase{"PrevStopsAtTheFirstItem", 4, 2, 10, {0, 0, 0}, &ChList::Prev, {0, 0, 0}, -1},
        MoveCase{"UpScrollsAtTheTopRow", 1, 5, 20, {0, 0, 3}, &ChList::Up, {0, 0, 2}, -1},
        MoveCase{"UpStopsAtTheStart", 1, 5, 20, {0, 0, 0}, &ChList::Up, {0, 0, 0}, -1},
        MoveCase{"DownOntoAPartlyFilledRowKeepsColInside", 4, 3, 10, {3, 1, 0}, &ChList::Down,
                 {1, 2, 0}, 1},
        MoveCase{"DownStopsOnTheLastRow", 4, 3, 10, {0, 2, 0}, &ChList::Down, {0, 2, 0}, 1},
        MoveCase{"PageDownScrollsByAPage", 1, 10, 50, {0, 0, 0}, &ChList::PageDown, {0, 9, 1}, 1},
        MoveCase{"PageDownStopsAtTheEnd", 1, 10, 12, {0, 5, 0}, &ChList::PageDown, {0, 9, 2}, 1},
        MoveCase{"PageUpScrollsByAPage", 1, 10, 50, {0, 9, 1}, &ChList::PageUp, {0, 0, 0}, -1},
        MoveCase{"EndOfAPlainList", 1, 10, 50, {0, 3, 0}, &ChList::End, {0, 1, 48}, -1},
        MoveCase{"EndOfAColumnListGoesToTheLastItem", 4, 3, 10, {0, 0, 0}, &ChList::End,
                 {1, 2, 0}, -1},
        MoveCase{"EndOfAOneRowList", 4, 3, 3, {0, 0, 0}, &ChList::End, {0, 0, 0}, -1},
        MoveCase{"Home", 4, 2, 10, {1, 1, 1}, &ChList::Home, {0, 0, 0}, 1},
        MoveCase{"SetRowOnThePage", 1, 10, 50, {0, 0, 5}, [](ChList& l) { l.SetRow(8); },
                 {0, 3, 5}, 0},
        MoveCase{"SetRowOffThePageScrolls", 1, 10, 50, {0, 0, 5}, [](ChList& l) { l.SetRow(30); },
                 {0, 0, 30}, 0},
        MoveCase{"SetRowOutsideTheListIsIgnored", 1, 10, 50, {0, 2, 5},
                 [](ChList& l) { l.SetRow(50); }, {0, 2, 5}, 0},
        MoveCase{"SetRowOntoAPartlyFilledRow", 4, 3, 10, {3, 0, 0}, [](ChList& l) { l.SetRow(2); },
                 {1, 2, 0}, 0}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(ListKeys, CursorKeysAndControlLettersMoveTheCursor) {
  struct KeyCase {
    int key;
    ShiftState shift;
    std::function<void(ChList&)> same;
  };
  const std::vector<KeyCase> cases = {
      {vk::Prior, 0, &ChList::PageUp},        {vk::Next, 0, &ChList::PageDown},
      {vk::End, 0, &ChList::End},             {vk::Home, 0, &ChList::Home},
      {vk::Left, 0, &ChList::Prev},           {vk::Up, 0, &ChList::Up},
      {vk::Right, 0, &ChList::Next},          {vk::Down, 0, &ChList::Down},
      {'C', shift::Ctrl, &ChList::PageDown},  {'D', shift::Ctrl, &ChList::Next},
      {'E', shift::Ctrl, &ChList::Up},        {'R', shift::Ctrl, &ChList::PageUp},
      {'S', shift::Ctrl, &ChList::Prev},      {'X', shift::Ctrl, &ChList::Down},
  };
  for (const KeyCase& c : cases) {
    // Starts on item (5 + 2) * 3 + 1 = 22 of 40, with room on both sides, so a key that did
    // nothing would not match the direct call.
    ChList byKey = MakeList(3, 4, 40, {1, 2, 5});
    ChList direct = byKey;
    EXPECT_TRUE(byKey.HandleKey(c.key, c.shift)) << c.key;
    c.same(direct);
    EXPECT_EQ((Cursor{byKey.col, byKey.row, byKey.top}),
              (Cursor{direct.col, direct.row, direct.top}))
        << "key " << c.key;
  }
}

TEST(ListKeys, WithoutACursorTheKeysMoveThePageWithinTheList) {
  struct ScrollCase {
    int key;
    ShiftState shift;
    int totalRows, fromTop, toTop;
  };
  // The top row stays between 0 and totalRows - pageRows, here 20 - 5 = 15, and a page step is 5
  // rows: from 12, Next would reach 17 and stops at 15. With 4 rows the upper limit would be -1,
  // so top stays 0.
  const ScrollCase cases[] = {
      {vk::Down, 0, 20, 3, 4},         {vk::Right, 0, 20, 3, 4},
      {'X', shift::Ctrl, 20, 3, 4},    {vk::Up, 0, 20, 3, 2},
      {'E', shift::Ctrl, 20, 3, 2},    {vk::Up, 0, 20, 0, 0},
      {vk::Down, 0, 20, 15, 15},       {vk::Next, 0, 20, 3, 8},
      {vk::Next, 0, 20, 12, 15},       {'C', shift::Ctrl, 20, 3, 8},
      {vk::Prior, 0, 20, 3, 0},        {'R', shift::Ctrl, 20, 9, 4},
      {vk::End, 0, 20, 3, 15},         {vk::Home, 0, 20, 9, 0},
      {vk::Down, 0, 4, 0, 0},          {vk::End, 0, 4, 0, 0},  // fewer rows than the page
  };
  for (const ScrollCase& c : cases) {
    SCOPED_TRACE(testing::Message() << "key " << c.key << " from " << c.fromTop);
    ChList l = MakeList(1, 5, c.totalRows, {0, 0, c.fromTop});
    EXPECT_TRUE(l.HandleScrollKey(c.key, c.shift));
    EXPECT_EQ(l.top, c.toTop);
  }
  ChList l = MakeList(1, 5, 20, {0, 0, 15});
  EXPECT_FALSE(l.HandleScrollKey(vk::Down, shift::Shift));
  EXPECT_FALSE(l.HandleScrollKey(vk::Return, 0));
  l.totalRows = 7;  // the list shrank
  // The shorter list leaves top at 15, past its end; this pulls it back to 7 - 5 = 2, the last
  // full page.
  l.KeepPageInList();
  EXPECT_EQ(l.top, 2);
}

TEST(ListKeys, ShiftAltAndOtherKeysAreNotHandled) {
  ChList l = MakeList(1, 5, 20, {0, 2, 3});
  EXPECT_FALSE(l.HandleKey(vk::Down, shift::Shift));
  EXPECT_FALSE(l.HandleKey(vk::Down, shift::Alt));
  EXPECT_FALSE(l.HandleKey(vk::Down, shift::Ctrl | shift::Shift));
  EXPECT_FALSE(l.HandleKey('C', 0));             // a plain letter
  EXPECT_FALSE(l.HandleKey(vk::Next, shift::Ctrl));  // Ctrl takes letters only
  EXPECT_FALSE(l.HandleKey(vk::Return, 0));
  EXPECT_EQ((Cursor{l.col, l.row, l.top}), (Cursor{0, 2, 3}));
}

TEST(ListKeys, AHandledKeyClearsTheStatusMessageAndTheCursorCellIsMarked) {
  ChScreen screen;
  RecordingStatusBar bar;
  screen.AttachStatusBar(&bar);
  ChWindowManager manager(screen);
  ChWindow window(manager);
  ChList l = MakeList(1, 5, 20, {0, 2, 3});
  // MakeList sets no window, so the link is made here: the handled key reaches the status bar
  // through the window and its screen.
  l.window = &window;
  screen.ShowStatus("範囲を超えています");
  EXPECT_TRUE(l.HandleKey(vk::Down, 0));
  EXPECT_EQ(bar.messages.back(), "");
  EXPECT_FALSE(l.HandleKey('Q', 0));
  // The two messages are the shown text and the empty one from the Down key; a refused key must
  // not clear the status.
  EXPECT_EQ(bar.messages.size(), 2u);

  // IsCursorCell also sets the background when it answers true, so a known colour is set first to
  // show that a false answer leaves it alone. Down has moved the cursor from row 2 to row 3 of the
  // page.
  screen.SetBg(color::WinBg);
  EXPECT_FALSE(l.IsCursorCell(2, 0));
  EXPECT_EQ(screen.Bg(), screen.ColorOf(color::WinBg));
  EXPECT_TRUE(l.IsCursorCell(3, 0));
  EXPECT_EQ(screen.Bg(), screen.ColorOf(color::Cursor));
}

}  // namespace
}  // namespace qzt
