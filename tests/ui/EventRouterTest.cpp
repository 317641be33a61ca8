/*
 * Checks how the router turns keys, clicks, wheel steps and ticks into calls on the active
 * window's handlers, and what it does with their results. A result can ask for a redraw, a menu
 * page or the end of the program, or say that a window has closed; after a closing the parent is
 * activated and gets key 0, which may close it in turn. RecordingHooks counts what reaches the
 * program around the windows, and the key logs show which window got what. Up to three windows are
 * stacked, each the parent of the next.
 */
#include "ui/EventRouter.h"

#include <gtest/gtest.h>

#include <utility>
#include <vector>

#include "RecordingStatusBar.h"
#include "ui/ChScreen.h"
#include "ui/ChWindow.h"
#include "ui/HandlerResult.h"

namespace qzt {
namespace {

class RecordingHooks : public RouterHooks {
 public:
  void Quit() override { ++quits; }
  void ShowMainMenuPage(int page) override { pages.push_back(page); }
  void MainWindowRedrawn() override { ++mainRedrawn; }
  void ToggleHold() override { ++holdToggles; }
  // Answers true once and resets the flag, so only the first event after the idle display reports
  // that it ended.
  bool EndIdleDisplay() override { return std::exchange(idle, false); }

  int quits = 0, mainRedrawn = 0, holdToggles = 0;
  std::vector<int> pages;
  bool idle = false;
};

using KeyLog = std::vector<std::pair<int, ShiftState>>;

// The main window with a child and a grandchild over it, each logging its keys.
class EventRouterTest : public ::testing::Test {
 protected:
  EventRouterTest() {
    screen.AttachStatusBar(&bar);
    screen.Resize(1280, 24 * 40);  // key bar on row 38
    main.Init(nullptr, "main", winstyle::Bare, 0, 0, 127, 63);
    main.keyHandler = Logger(mainKeys, mainAnswer);
    main.Open();
  }
  // Captures references to the log and the answer, so a test can change mainAnswer or childAnswer
  // after the handler is installed and the next key returns the new value.
  KeyHandler Logger(KeyLog& log, int& answer) {
    return [&log, &answer](int key, ShiftState shift) {
      log.emplace_back(key, shift);
      return answer;
    };
  }
  void OpenChild() {
    child.Init(&main, "child", winstyle::Framed, 5, 5, 40, 20);
    child.keyHandler = Logger(childKeys, childAnswer);
    child.Open();
  }

  // A panel over the child that closes itself on any key.
  void OpenGrandchildThatClosesOnAKey() {
    grandchild.Init(&child, "gc", winstyle::Panel, 10, 10, 30, 15);
    grandchild.keyHandler = [&](int, ShiftState) {
      // The window closes first and the result then tells the router about it, so the router finds
      // the child active already when it sends key 0.
      grandchild.Close();
      return handler::ClosedChild;
    };
    grandchild.Open();
  }

  ChScreen screen;
  RecordingStatusBar bar;
  ChWindowManager manager{screen};
  RecordingHooks hooks;
  EventRouter router{manager, hooks};
  ChWindow main{manager}, child{manager}, grandchild{manager};
  KeyLog mainKeys, childKeys, grandchildKeys;
  int mainAnswer = 0, childAnswer = 0, grandchildAnswer = 0;
};

TEST_F(EventRouterTest, KeysGoToTheActiveWindowWithNumpadDigits) {
  OpenChild();
  // Numpad digits arrive as the plain characters, so a handler needs to know only '7'.
  router.KeyDown(vk::Numpad0 + 7, shift::None);
  router.KeyDown(vk::Down, shift::Ctrl);
  EXPECT_EQ(childKeys, (KeyLog{{'7', shift::None}, {vk::Down, shift::Ctrl}}));
  EXPECT_TRUE(mainKeys.empty());

  // While the form is not active the key is dropped, and the log stays at two entries.
  router.KeyDown('A', shift::None, /*formActive=*/false);
  EXPECT_EQ(childKeys.size(), 2u);
}

TEST_F(EventRouterTest, AClosedChildReactivatesItsParentWithKeyZero) {
  OpenChild();
  child.keyHandler = [&](int key, ShiftState shift) {
    childKeys.emplace_back(key, shift);
    child.Close();
    // Set before the handler returns, because the router calls the parent right after that and the
    // parent reads the code during key 0.
    manager.SetClosingCode(500);
    return handler::Closed;
  };
  int closingCodeSeen = -1;
  main.keyHandler = [&](int key, ShiftState shift) {
    mainKeys.emplace_back(key, shift);
    closingCodeSeen = manager.ClosingCode();
    return 0;
  };
  router.KeyDown(vk::Escape, shift::Shift);
  EXPECT_EQ(manager.Active(), &main);
  EXPECT_TRUE(main.active);
  // Escape itself does not reach the main window; it gets key 0 with the shift state of the key
  // that closed the child.
  EXPECT_EQ(mainKeys, (KeyLog{{0, shift::Shift}}));
  EXPECT_EQ(closingCodeSeen, 500);
  EXPECT_EQ(hooks.mainRedrawn, 1) << "the main window accepts inputs again";
}

TEST_F(EventRouterTest, ReactivationFollowsAChainOfClosingWindows) {
  OpenChild();
  OpenGrandchildThatClosesOnAKey();
  // Installed after OpenChild, which sets a logging handler that would keep the child open. This
  // one closes on the key 0 it gets from the grandchild, so the main window is activated in the
  // same KeyDown.
  child.keyHandler = [&](int key, ShiftState shift) {
    childKeys.emplace_back(key, shift);
    child.Close();
    return handler::Closed;
  };
  router.KeyDown(vk::Return, shift::None);
  EXPECT_EQ(childKeys, (KeyLog{{0, shift::None}}));
  EXPECT_EQ(mainKeys, (KeyLog{{0, shift::None}}));
  EXPECT_EQ(manager.Active(), &main);
  // Two windows closed, but the hook is called once, when the main window is reached.
  EXPECT_EQ(hooks.mainRedrawn, 1);
}

TEST_F(EventRouterTest, AWindowClosingOverAnotherScreenLeavesTheMainWindowsFlags) {
  OpenChild();
  OpenGrandchildThatClosesOnAKey();
  // The child's logger answers 0, so the chain ends there and the main window is not involved.
  router.KeyDown(vk::Return, shift::None);
  EXPECT_EQ(manager.Active(), &child);
  EXPECT_EQ(hooks.mainRedrawn, 0);
}

TEST_F(EventRouterTest, ResultsReachTheHooks) {
  struct Case {
    int result;
    int quits, mainRedrawn;
    std::vector<int> pages;
  };
  // Results below -100 choose a menu page: -101 gives page 1 and -103 page 3, while -104 is past
  // the last page and does nothing. A positive result such as 5 is ignored.
  for (const Case& c : {Case{handler::Quit, 1, 0, {}}, Case{handler::Redraw, 0, 1, {}},
                        Case{-101, 0, 0, {1}}, Case{-103, 0, 0, {3}}, Case{-104, 0, 0, {}},
                        Case{5, 0, 0, {}}}) {
    // Assigned in place, so the router keeps using the same object with its counts back at zero.
    hooks = RecordingHooks{};
    mainAnswer = c.result;
    router.KeyDown('A', shift::None);
    EXPECT_EQ(hooks.quits, c.quits) << c.result;
    EXPECT_EQ(hooks.mainRedrawn, c.mainRedrawn) << c.result;
    EXPECT_EQ(hooks.pages, c.pages) << c.result;
  }
}

TEST_F(EventRouterTest, RedrawOfAChildDoesNotTouchTheMainWindowsFlags) {
  OpenChild();
  childAnswer = handler::Redraw;
  // The title starts at column 6, so "child" ends at column 10 and the first X overwrites its "d".
  // Only a new drawing brings it back.
  screen.Locate(10, 5);
  screen.Print("XXXX");  // over the title bar
  router.KeyDown('A', shift::None);
  EXPECT_EQ(hooks.mainRedrawn, 0);
  EXPECT_EQ(screen.Text(6, 5, 5), "child") << "the window was drawn again";
}

TEST_F(EventRouterTest, AltKeysOnlyToggleTheHoldSwitch) {
  screen.SetBeep(true);
  router.KeyDown('X', shift::Alt);
  router.KeyDown(vk::F9, shift::Alt);
  EXPECT_EQ(hooks.holdToggles, 0);
  router.KeyDown(vk::F10, shift::Alt);
  EXPECT_EQ(hooks.holdToggles, 1);
  // Three Alt keys give a single beep in total, and none of them reaches the window's key handler.
  EXPECT_EQ(bar.beeps, std::vector<BeepSound>{BeepSound::Exclamation});
  EXPECT_TRUE(mainKeys.empty());
}

TEST_F(EventRouterTest, FunctionKeysFlashUntilReleasedAndOnlyModifierReleasesArePassedOn) {
  router.KeyDown(vk::F2, shift::None);
  ASSERT_TRUE(screen.FlashedKey());
  EXPECT_EQ(screen.FlashedKey()->col, 9);
  // Releasing a function key only ends the flash. F2 is in the log once, from its key-down, while
  // the modifier releases are passed on as keys.
  router.KeyUp(vk::F2, shift::None);
  EXPECT_FALSE(screen.FlashedKey());
  router.KeyUp(vk::Shift, shift::None);
  router.KeyUp(vk::Control, shift::None);
  router.KeyUp(vk::Menu, shift::None);
  EXPECT_EQ(mainKeys, (KeyLog{{vk::F2, 0}, {vk::Shift, 0}, {vk::Control, 0}, {vk::Menu, 0}}));
}

TEST_F(EventRouterTest, ClicksOnTheKeyBarAreFunctionKeys) {
  // Row 38 is the key bar, and 38 * 24 + 3 lies three pixels into it. Column 8 is the gap before
  // F2, which starts at column 9, so a click there does nothing.
  const int y = 38 * 24 + 3;
  router.MouseDown(8 * 10, y, MouseButton::Left, shift::None);  // between F1 and F2
  EXPECT_TRUE(mainKeys.empty());
  router.MouseDown(86 * 10 + 9, y, MouseButton::Left, shift::Shift);
  EXPECT_EQ(mainKeys, (KeyLog{{vk::F12, shift::Shift}}));
}

TEST_F(EventRouterTest, OtherClicksGoToTheMouseHandlerAsCells) {
  std::vector<std::pair<int, int>> cells;
  main.mouseHandler = [&](int col, int row, MouseButton, ShiftState) {
    cells.emplace_back(col, row);
    // The returned value is treated as a key, so the click shows up in the key log too.
    return vk::Return;  // processed as a key-down
  };
  hooks.idle = true;
  // Pixel (25, 50) is cell 25 / 10 = 2, 50 / 24 = 2. The click that ends the idle display makes
  // the whole screen invalid and still reaches the handler; the second click finds the flag reset
  // and returns false.
  EXPECT_TRUE(router.MouseDown(25, 50, MouseButton::Left, shift::None));
  EXPECT_TRUE(screen.AllInvalid());
  EXPECT_EQ(cells, (std::vector<std::pair<int, int>>{{2, 2}}));
  EXPECT_EQ(mainKeys, (KeyLog{{vk::Return, 0}}));
  EXPECT_FALSE(router.MouseDown(25, 50, MouseButton::Left, shift::None));
}

TEST_F(EventRouterTest, WheelStepsAreUpAndDownKeys) {
  mainAnswer = handler::Quit;  // wheel results are not acted on
  router.Wheel(true, shift::None);
  router.Wheel(false, shift::Shift);
  // The Up step is followed by a key 0 with the same shift state; the Down step sends none.
  EXPECT_EQ(mainKeys, (KeyLog{{vk::Down, 0}, {vk::Up, shift::Shift}, {0, shift::Shift}}));
  EXPECT_EQ(hooks.quits, 0);
}

TEST_F(EventRouterTest, TickRefreshesTheActiveWindow) {
  OpenChild();
  int refreshes = 0;
  child.refreshHandler = [&] {
    ++refreshes;
    // Only the second tick asks for a redraw, which restores the title letters overwritten between
    // the two ticks.
    return refreshes == 2 ? handler::Redraw : 0;
  };
  router.Tick();
  screen.Locate(6, 5);
  screen.Print("XXXX");
  router.Tick();
  EXPECT_EQ(refreshes, 2);
  EXPECT_EQ(screen.Text(6, 5, 5), "child");
}

TEST_F(EventRouterTest, DoubleClickClosingAWindowReactivatesItsParent) {
  OpenChild();
  child.doubleClickHandler = [&] {
    child.Close();
    return handler::Closed;
  };
  router.DoubleClick();
  EXPECT_EQ(manager.Active(), &main);
  // A double click carries no shift state, so the parent gets key 0 with 0, by the same path as
  // after a key.
  EXPECT_EQ(mainKeys, (KeyLog{{0, 0}}));
  EXPECT_EQ(hooks.mainRedrawn, 1);
}

}  // namespace
}  // namespace qzt
