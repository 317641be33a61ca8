/*
 * Drives a popup menu through the event router, from opening and filling it to choosing or
 * cancelling. The fixture opens a main window as the menu's opener; the menu takes the keys and
 * clicks while it is open, and when it closes the router sends key 0 to the main window. At that
 * moment the main window's handler reads the closing code and the menu result, which is how a
 * choice gets back to the opener. Other tests look at the hotkeys, the growth of the window and
 * the drawn cells.
 */
#include "ui/ChPopupMenu.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ui/ChScreen.h"
#include "ui/EventRouter.h"
#include "ui/HandlerResult.h"

namespace qzt {
namespace {

class ChPopupMenuTest : public ::testing::Test {
 protected:
  ChPopupMenuTest() {
    screen.Resize(1280, 24 * 40);
    main.Init(nullptr, "main", winstyle::Bare, 0, 0, 127, 63);
    main.keyHandler = [this](int key, ShiftState) {
      mainKeys.push_back(key);
      // Key 0 is the router's sign that the window is active again. The code and the result are
      // copied here, at the moment an opener would read them.
      if (key == 0) seen = {manager.ClosingCode(), menu.MenuResult()};
      return 0;
    };
    main.Open();
  }
  void OpenWith(const std::vector<std::string>& items) {
    // A failed ASSERT leaves only this helper, not the calling test, which would go on with a menu
    // that is not open.
    ASSERT_TRUE(menu.OpenMenu(&main, "メニュー", 10, 2));
    for (const auto& item : items) menu.AddMenuItem(item);
    menu.Refresh();
  }
  std::vector<char> Hotkeys() const {
    std::vector<char> keys;
    for (const auto& item : menu.Items()) keys.push_back(item.hotkey);
    return keys;
  }

  // The order of declaration matters: the manager is built on the screen, and the router, the
  // window and the menu on the manager, so each needs the ones above it.
  ChScreen screen;
  ChWindowManager manager{screen};
  RouterHooks hooks;
  EventRouter router{manager, hooks};
  ChWindow main{manager};
  ChPopupMenu menu{manager};
  std::vector<int> mainKeys;
  // The starting -2 differs from the cancel result -1, so a missing key 0 cannot pass for a
  // cancelled menu.
  std::pair<int, int> seen{-1, -2};  // closing code and menu result read on key 0
};

TEST_F(ChPopupMenuTest, SeparatorsAndDashItemsTakeNoHotkey) {
  // Hotkeys are counted apart from the item index: the fourth item gets '2' because the two before
  // it take none. A tab splits an item into its text and a second part.
  OpenWith({"保存", "-", "-使用不可", "読込\tF5"});
  EXPECT_EQ(Hotkeys(), (std::vector<char>{'1', 0, 0, '2'}));
  EXPECT_EQ(menu.Items()[3].text, "読込");
  EXPECT_EQ(menu.Items()[3].second, "F5");
}

TEST_F(ChPopupMenuTest, HotkeysRunOutAfterZAndA60thItemIsIgnored) {
  ASSERT_TRUE(menu.OpenMenu(&main, "M", 0, 0));
  for (int i = 0; i < 59; ++i) EXPECT_EQ(menu.AddMenuItem("x"), i);
  EXPECT_EQ(menu.AddMenuItem("x"), -1);
  EXPECT_EQ(menu.Items().size(), 59u);
  // The hotkeys run 1 to 9, 0, then A to Z, 36 in all, so the items from index 36 on are still
  // added but have hotkey 0.
  const auto keys = Hotkeys();
  EXPECT_EQ(keys[0], '1');
  EXPECT_EQ(keys[9], '0');
  EXPECT_EQ(keys[10], 'A');
  EXPECT_EQ(keys[35], 'Z');
  EXPECT_EQ(keys[36], 0);
  EXPECT_EQ(menu.List().count, 59);
  EXPECT_EQ(menu.List().totalRows, 59);
}

TEST_F(ChPopupMenuTest, WindowGrowsWithItemsUpToRow22) {
  ASSERT_TRUE(menu.OpenMenu(&main, "M", 10, 2));
  ChWindow& w = menu.Window();
  EXPECT_EQ((CellRect{w.x1, w.y1, w.width, w.height}), (CellRect{10, 2, 36, 4}));
  menu.AddMenuItem("a");
  EXPECT_EQ(w.y2, 5);
  EXPECT_EQ(menu.List().pageRows, 2);
  menu.AddMenuItem("b");
  menu.AddMenuItem("c");
  // A row per item and one blank row, between the title and the bottom edge.
  EXPECT_EQ(w.y2, 7);
  EXPECT_EQ(menu.List().pageRows, 4);
  // 33 items would ask for y2 = 2 + 33 + 2 = 37; the limit of 22 leaves 22 - 2 - 1 = 19 rows
  // between the title and the bottom edge.
  for (int i = 0; i < 30; ++i) menu.AddMenuItem("more");
  EXPECT_EQ(w.y2, 22);
  EXPECT_EQ(menu.List().pageRows, 19);

  const std::string wide(40, 'W');  // 40 bytes: x2 = x1 + 46
  menu.AddMenuItem(wide);
  EXPECT_EQ(w.x2, 56);
  EXPECT_EQ(w.width, 47);
  menu.AddMenuItem(std::string(41, 'W'));  // fits: x2 - x1 is not below 41 + 5
  EXPECT_EQ(w.x2, 56);
  menu.AddMenuItem(std::string(43, 'W'));  // x1 + 49 is odd: one more
  EXPECT_EQ(w.x2, 60);
}

TEST_F(ChPopupMenuTest, OnlyOneMenuAtATime) {
  OpenWith({"a"});
  ChPopupMenu other(manager);
  EXPECT_FALSE(other.OpenMenu(&main, "M", 0, 0));
  router.KeyDown(vk::Escape, 0);
  EXPECT_TRUE(other.OpenMenu(&main, "M", 0, 0));
}

TEST_F(ChPopupMenuTest, RefreshDrawsHotkeysSeparatorAndCursor) {
  // Set beforehand so that the empty text at the end shows the menu has cleared the function key
  // labels.
  screen.SetFuncKeys("AB|CD");
  OpenWith({"保存", "-", "読込"});
  // The first column inside the frame, x1 + 1. The hotkey label takes four cells, so the item text
  // starts at x + 4.
  const int x = 11;
  EXPECT_EQ(screen.Text(x, 3, 6), "[1] 保");
  EXPECT_EQ(screen.Cell(x + 1, 3).fg, screen.ColorOf(color::HeaderC));
  EXPECT_EQ(screen.Cell(x + 4, 3).fg, screen.ColorOf(color::WinNgFg));  // cursor row
  EXPECT_EQ(screen.Cell(x + 4, 3).bg, screen.ColorOf(color::Cursor));
  EXPECT_EQ(screen.Text(x, 4, 4), "──");
  EXPECT_EQ(screen.Text(x, 5, 6), "[2] 読");
  EXPECT_EQ(screen.Cell(x + 4, 5).fg, screen.ColorOf(color::WinFg));
  EXPECT_EQ(screen.Cell(x + 4, 5).bg, screen.ColorOf(color::WinBg));
  EXPECT_EQ(screen.FuncKeyText(), "");
}

TEST_F(ChPopupMenuTest, CursorNeverRestsOnASeparator) {
  OpenWith({"a", "-", "b", "-"});
  router.KeyDown(vk::Down, 0);
  // The separator at index 1 is stepped over in the direction of the move, yet it still counts in
  // the index.
  EXPECT_EQ(menu.List().Index(), 2);
  router.KeyDown(vk::Up, 0);
  EXPECT_EQ(menu.List().Index(), 0);
  router.KeyDown(vk::End, 0);  // the last item is a separator: back to "b"
  EXPECT_EQ(menu.List().Index(), 2);
}

TEST_F(ChPopupMenuTest, EnterClosesWithTheIndexAndReactivatesTheOpener) {
  OpenWith({"a", "b", "c"});
  router.KeyDown(vk::Down, 0);
  router.KeyDown(vk::Return, 0);
  EXPECT_FALSE(menu.IsOpen());
  EXPECT_EQ(manager.Active(), &main);
  // Down and Return went to the menu alone; the opener gets just the key 0.
  EXPECT_EQ(mainKeys, std::vector<int>{0});
  EXPECT_EQ(seen, (std::pair<int, int>{kMenuClosingCode, 1}));
}

TEST_F(ChPopupMenuTest, EscapeAndF12Cancel) {
  for (int key : {vk::Escape, vk::F12}) {
    OpenWith({"a", "b"});
    router.KeyDown(key, 0);
    EXPECT_EQ(seen, (std::pair<int, int>{kMenuClosingCode, -1})) << key;
  }
}

TEST_F(ChPopupMenuTest, HotkeyChoosesItsItemAfterShowingTheCursorOnIt) {
  std::vector<int> pauses;
  // Replaces the real waiting, so the test runs at once and can check that two pauses of 100 ms
  // were asked for.
  menu.SetPause([&](int ms) { pauses.push_back(ms); });
  OpenWith({"a", "-", "b", "c"});
  router.KeyDown('A', 0);  // no such hotkey: ignored
  EXPECT_TRUE(menu.IsOpen());
  // The router turns the numpad key into the digit '3'. The result is index 3, not 2, because the
  // separator counts in the index but not in the hotkeys.
  router.KeyDown(vk::Numpad0 + 3, 0);  // "c" has hotkey '3'
  EXPECT_EQ(seen, (std::pair<int, int>{kMenuClosingCode, 3}));
  EXPECT_EQ(pauses, (std::vector<int>{100, 100}));
}

TEST_F(ChPopupMenuTest, ClickMovesTheCursorWithoutChoosing) {
  OpenWith({"a", "b", "c"});
  // Rows are 24 pixels high, so 4 * 24 + 5 = 101 falls in row 4. The title is on row 2 and the
  // first item on row 3, which makes this index 1.
  const int y = 4 * 24 + 5;  // row 4: the second item
  router.MouseDown(20 * 10, y, MouseButton::Left, 0);
  EXPECT_EQ(menu.List().Index(), 1);
  EXPECT_TRUE(menu.IsOpen());
  router.MouseDown(20 * 10, 5 * 24, MouseButton::Left, 0);  // the last item
  EXPECT_EQ(menu.List().Index(), 2);
  router.MouseDown(20 * 10, 2 * 24, MouseButton::Left, 0);  // the title row
  router.MouseDown(45 * 10, y, MouseButton::Left, 0);       // beyond column x1 + 33
  EXPECT_EQ(menu.List().Index(), 2);
}

}  // namespace
}  // namespace qzt
