#pragma once
// The numbered pop-up menu: a Panel window with one item per row, each with a hotkey
// ('1'..'9', '0', 'A'..'Z'), opened over the active window. Only one menu is open at a time.
// When it closes it leaves closing code 100 and returns -20, so its opener is reactivated
// with key 0 and reads MenuResult().
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "ui/ChList.h"
#include "ui/ChWindow.h"

namespace qzt {

struct MenuItem {
  std::string text;    // UTF-8; exactly "-" is a separator line
  std::string second;  // the part after a TAB, if any
  char hotkey = 0;     // 0 = none
};

constexpr int kMenuClosingCode = 100;

class ChPopupMenu {
 public:
  static constexpr int kMaxItems = 59;

  explicit ChPopupMenu(ChWindowManager& manager);

  // Opens an empty menu at (column, row) over `parent` and makes it the active window; false
  // while a menu is open.
  bool OpenMenu(ChWindow* parent, std::string title, int column, int row);
  // Adds an item (text, optionally a TAB and a second field); the window grows to fit.
  // Returns the new item's index, or -1 beyond the 59th item or when no menu is open.
  int AddMenuItem(std::string_view text);
  // The index chosen, or -1 (cancelled, or still open).
  int MenuResult() const { return result_; }

  bool IsOpen() const { return open_; }
  const std::vector<MenuItem>& Items() const { return items_; }
  ChWindow& Window() { return window_; }
  const ChList& List() const { return list_; }

  // The short pause before and after a hotkey choice, so the operator sees the cursor jump.
  // The shell supplies it; without one there is no pause.
  void SetPause(std::function<void(int milliseconds)> pause) { pause_ = std::move(pause); }

  // The menu window's handlers.
  int HandleKey(int key, ShiftState shift);
  int HandleMouse(int column, int row, MouseButton button, ShiftState shift);
  int Refresh();

 private:
  bool IsSeparator(int index) const;
  int Close(int result);
  void Step(int way);

  ChWindowManager& manager_;
  ChWindow window_;
  ChList list_;
  std::vector<MenuItem> items_;
  int hotkeysUsed_ = 0;
  int result_ = -1;
  bool open_ = false;
  std::function<void(int)> pause_;
};

}  // namespace qzt
