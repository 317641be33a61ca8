#pragma once
// A window on the character screen: a rectangle of cells with a title bar and a frame, and
// the handlers through which it receives keys, mouse clicks and the timer tick. Windows form
// a stack: each one remembers the window that was active when it opened (its parent), and
// closing it makes the parent active again.
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "ui/ScreenGeometry.h"
#include "ui/VirtualKeys.h"

namespace qzt {

class ChScreen;
class ChWindowManager;

namespace winstyle {
constexpr std::uint32_t Framed = 1;   // title bar, frame in FrameAct / FrameNeg
constexpr std::uint32_t Panel = 2;    // title bar, thin edges on WinBg
constexpr std::uint32_t Bare = 16;    // no title, no frame, blank on ScreenBg
constexpr std::uint32_t SeparatorBar = 0x1000;  // with Framed or Panel: raised bar on row y2-2
}  // namespace winstyle

// Cell attributes of window frames and title bars.
namespace frameattr {
constexpr std::uint32_t TitleStartFramed = 48, TitleStartPanel = 176;
constexpr std::uint32_t TitleText = 4256;
constexpr std::uint32_t TitleEndFramed = 96, TitleEndPanel = 224;
constexpr std::uint32_t FramedLeft = 1040, FramedRight = 320;
constexpr std::uint32_t FramedBottomLeft = 144, FramedBottom = 640, FramedBottomRight = 192;
constexpr std::uint32_t PanelLeft = 16, PanelRight = 64;
constexpr std::uint32_t PanelBottomLeft = 144, PanelBottom = 128, PanelBottomRight = 192;
}  // namespace frameattr

using KeyHandler = std::function<int(int key, ShiftState shift)>;
// Returns a key code to process as a key-down, or 0.
using MouseHandler = std::function<int(int column, int row, MouseButton button, ShiftState shift)>;
using DoubleClickHandler = std::function<int()>;
// Returns -1 to have the window redrawn as active.
using RefreshHandler = std::function<int()>;
// The program ends with the window open: it stores what it holds, as its own close would.
using ProgramEndHandler = std::function<void()>;

// A handler may close its own window (and return -10 or -20), but the ChWindow object must
// outlive the call: its owner frees it afterwards, never from inside one of its handlers.
class ChWindow {
 public:
  explicit ChWindow(ChWindowManager& manager) : manager_(&manager) {}
  ChWindow(const ChWindow&) = delete;
  ChWindow& operator=(const ChWindow&) = delete;

  // Fills the record (corners limited to the grid), clears the handlers, not active; a window
  // that is not Bare raises the minimum client height to show its bottom row and the bars.
  void Init(ChWindow* parent, std::string title, std::uint32_t style, int x1, int y1, int x2,
            int y2);
  // Deactivates the parent, draws this window as active and makes it the active window.
  void Open();
  void Deactivate();
  void DrawTitle(std::string_view text);
  // Shows or hides the separator bar of an open window (row y2-2; hidden, it is blank WinBg).
  void SetSeparatorBar(bool shown);
  // Blanks the rectangle and makes the parent the active window.
  void Close();
  // Blanks the whole rectangle in WinFg on ScreenBg.
  void Clear();
  // Output position (x1 + dx, y1 + dy); a coordinate outside the grid is left as it was.
  void WinLocate(int dx, int dy);
  // Blanks from the output column up to (not including) column x2.
  void ClearToEol();
  PixelRect WindowPixelRect() const;
  CellRect Cells() const { return {x1, y1, width, height}; }

  bool IsBare() const { return (style & 0xFF) == winstyle::Bare; }
  bool IsFramed() const { return (style & 0xFF) == winstyle::Framed; }
  bool IsPanel() const { return (style & 0xFF) == winstyle::Panel; }

  ChScreen& Screen() const;
  ChWindowManager& Manager() const { return *manager_; }

  ChWindow* parent = nullptr;
  std::uint32_t style = 0;
  int x1 = 0, y1 = 0, x2 = 0, y2 = 0;
  int width = 0, height = 0;
  bool active = false;
  std::string title;
  KeyHandler keyHandler;
  MouseHandler mouseHandler;
  DoubleClickHandler doubleClickHandler;
  RefreshHandler refreshHandler;
  ProgramEndHandler programEndHandler;

 private:
  void DrawFrame(int frameColor);
  void DrawSeparatorBar();
  void BlankRows(int fgCode, int bgCode);

  ChWindowManager* manager_;
};

// The state shared by all windows: which one is active, the code a closing window leaves for
// the next, and the client height the open windows need.
class ChWindowManager {
 public:
  explicit ChWindowManager(ChScreen& screen) : screen_(screen) {}

  ChScreen& Screen() const { return screen_; }
  ChWindow* Active() const { return active_; }
  void SetActive(ChWindow* window) { active_ = window; }

  // Left by a closing facility for the window that becomes active: 100 after a pop-up menu.
  int ClosingCode() const { return closingCode_; }
  void SetClosingCode(int code) { closingCode_ = code; }

  int MinClientHeight() const { return minClientHeight_; }
  void SetMinClientHeight(int pixels) { minClientHeight_ = pixels; }

  // The windows whose cells show through the background: the active window and the one below
  // it, each only when it is not the main window. Everything else is covered.
  std::vector<CellRect> ShownWindows() const;

  // The program ends: every open window, from the active one down its parents, runs its
  // program-end handler, so that no edit is lost whichever way the program was ended.
  void EndProgram();

  // One pop-up menu at a time.
  bool MenuOpen() const { return menuOpen_; }
  void SetMenuOpen(bool open) { menuOpen_ = open; }

 private:
  ChScreen& screen_;
  ChWindow* active_ = nullptr;
  int closingCode_ = 0;
  int minClientHeight_ = 0;
  bool menuOpen_ = false;
};

}  // namespace qzt
