/*
 * Shows a popup menu in a window of its own and reports the chosen item's index, or -1 when
 * cancelled. OpenMenu comes first, as AddMenuItem refuses items while the menu is closed; each
 * added item may enlarge the window. The window passes keys, mouse and redraws to the handlers
 * here, which move list_ and repaint through Refresh. Choosing and cancelling both end in Close,
 * and the manager's menu-open mark keeps a second menu from opening meanwhile.
 */
#include "ui/ChPopupMenu.h"

#include "ui/ByteFormat.h"
#include "ui/ChScreen.h"
#include "ui/HandlerResult.h"
#include "util/ShiftJis.h"

namespace qzt {
namespace {
constexpr char kHotkeys[] = "1234567890ABCDEFGHIJKLMNOPQRSTUVWXYZ";
// Leaves out the terminating NUL. Items after the 36th hotkey are still added, but without a key.
constexpr int kHotkeyCount = sizeof kHotkeys - 1;
// The bottom row grows while it is at most 21, so growth ends at row 22.
constexpr int kMaxBottomRowToGrow = 21;
constexpr int kSeparatorLength = 17;
}  // namespace

ChPopupMenu::ChPopupMenu(ChWindowManager& manager) : manager_(manager), window_(manager) {}

bool ChPopupMenu::OpenMenu(ChWindow* parent, std::string title, int column, int row) {
  if (manager_.MenuOpen()) return false;
  // Starting size, both corners included: 36 columns by 4 rows. AddMenuItem enlarges it from
  // there.
  window_.Init(parent, std::move(title), winstyle::Panel, column, row, column + 35, row + 3);
  window_.keyHandler = [this](int key, ShiftState shift) { return HandleKey(key, shift); };
  window_.mouseHandler = [this](int c, int r, MouseButton b, ShiftState s) {
    return HandleMouse(c, r, b, s);
  };
  window_.refreshHandler = [this] { return Refresh(); };
  // A fresh list also puts pageRows back to 0, from where AddMenuItem counts it up to the window's
  // height.
  list_ = ChList{};
  list_.window = &window_;
  list_.columns = 1;
  items_.clear();
  hotkeysUsed_ = 0;
  result_ = -1;
  open_ = true;
  manager_.SetMenuOpen(true);
  window_.Open();
  return true;
}

int ChPopupMenu::AddMenuItem(std::string_view text) {
  if (!open_ || static_cast<int>(items_.size()) >= kMaxItems) return -1;
  MenuItem item;
  const auto tab = text.find('\t');
  item.text = std::string(text.substr(0, tab));
  if (tab != std::string_view::npos) item.second = std::string(text.substr(tab + 1));
  // Text that starts with '-' uses up no hotkey, so the numbering runs on across separators.
  if (!item.text.starts_with('-') && hotkeysUsed_ < kHotkeyCount)
    item.hotkey = kHotkeys[hotkeysUsed_++];
  // Counted in Shift-JIS bytes because each byte fills one cell; the UTF-8 length would be too
  // large for Japanese text.
  const int length = static_cast<int>(Utf8ToSjis(item.text).size());
  items_.push_back(std::move(item));
  const int n = static_cast<int>(items_.size());
  list_.count = list_.totalRows = n;

  ChWindow& w = window_;
  if (w.x2 - w.x1 < length + 5) {
    // The 6 matches the text width in Refresh, x2 - x1 - 6. A text of 40 cells in a window at
    // column 3 gives x2 = 49, made even as 50.
    w.x2 = w.x1 + length + 6;
    if (w.x2 % 2 != 0) ++w.x2;
    if (w.x2 >= kGridColumns) w.x2 = kGridColumns - 1;
  }
  while (w.y2 <= kMaxBottomRowToGrow && w.y2 - w.y1 < n + 2) ++w.y2;
  while (list_.pageRows + 1 < w.y2 - w.y1) ++list_.pageRows;
  // Both corners belong to the window, hence the + 1. These must be worked out again after the
  // corners have moved.
  w.width = w.x2 - w.x1 + 1;
  w.height = w.y2 - w.y1 + 1;
  return n - 1;
}

bool ChPopupMenu::IsSeparator(int index) const {
  return index >= 0 && index < static_cast<int>(items_.size()) && items_[index].text == "-";
}

int ChPopupMenu::Refresh() {
  ChScreen& s = window_.Screen();
  const int interior = window_.x2 - window_.x1 - 1;
  s.SetAttr(0);
  for (int r = 0; r < list_.pageRows; ++r) {
    const int index = list_.top + r;
    s.Locate(window_.x1 + 1, window_.y1 + 1 + r);
    // Page rows below the last item are painted blank, which also keeps the index within items_
    // for the branches below.
    if (index >= static_cast<int>(items_.size())) {
      s.SetColors(color::WinFg, color::WinBg);
      s.PrintSpaces(interior);
    } else if (IsSeparator(index)) {
      std::string line;
      // The line character takes two cells, so 17 of them fill the 34 inside cells of a menu at
      // its starting width; FitSjis cuts or pads for other widths.
      for (int i = 0; i < kSeparatorLength; ++i) line += "─";
      s.SetColors(color::WinNgFg, color::WinBg);
      s.PrintSjis(FitSjis(Utf8ToSjis(line), interior));
    } else {
      const MenuItem& item = items_[index];
      s.SetColors(color::HeaderC, color::WinBg);
      if (item.hotkey) {
        const char prefix[] = {'[', item.hotkey, ']', ' '};
        s.PrintSjis(std::string_view(prefix, 4));
      } else {
        s.PrintSpaces(4);
      }
      if (r == list_.row)
        s.SetInverse(color::Cursor);
      else
        s.SetColors(color::WinFg, color::WinBg);
      s.PrintSjis(FitSjis(Utf8ToSjis(item.text), window_.x2 - window_.x1 - 6));
    }
  }
  s.SetNormal();
  s.SetFuncKeys("");
  return 0;
}

int ChPopupMenu::Close(int result) {
  // The result and the closing code are set before the window closes, so code run by the closing
  // can already read them. The menu-open mark is cleared last.
  result_ = result;
  manager_.SetClosingCode(kMenuClosingCode);
  window_.Close();
  open_ = false;
  manager_.SetMenuOpen(false);
  return handler::ClosedChild;
}

void ChPopupMenu::Step(int way) {
  if (way > 0)
    list_.Down();
  else
    list_.Up();
}

int ChPopupMenu::HandleKey(int key, ShiftState shift) {
  if (key == handler::ReactivateKey) return Refresh();
  if (list_.HandleKey(key, shift)) {
    // The cursor never rests on a separator line: one more step the same way, or back the
    // other way when there is none (a separator first or last).
    if (IsSeparator(list_.Index())) {
      const int way = list_.direction;
      const int before = list_.Index();
      Step(way);
      // No movement means the separator is first or last in the list, so the cursor goes back to
      // the item it came from.
      if (list_.Index() == before) Step(-way);
    }
    Refresh();
    return 0;
  }
  if (key == vk::Return) return Close(list_.Index());
  if (key == vk::Escape || key == vk::F12) return Close(-1);
  // Shift is let through here, so a hotkey works with or without it.
  if (shift & (shift::Ctrl | shift::Alt)) return 0;
  for (int i = 0; i < static_cast<int>(items_.size()); ++i) {
    // Key codes of digits and letters equal their ASCII capitals, so they compare directly with
    // the hotkey. The test for 0 passes over items without one.
    if (items_[i].hotkey == 0 || items_[i].hotkey != key) continue;
    // Pausing before and after the repaint leaves the chosen item highlighted for a moment before
    // the menu closes; without pause_ it closes at once.
    if (pause_) pause_(100);
    list_.SetRow(i);
    Refresh();
    if (pause_) pause_(100);
    return Close(i);
  }
  return 0;
}

int ChPopupMenu::HandleMouse(int column, int row, MouseButton button, ShiftState) {
  if (button != MouseButton::Left) return 0;
  if (row <= window_.y1 || row >= window_.y2) return 0;
  if (column < window_.x1 + 1 || column > window_.x1 + 33) return 0;
  // A click moves the cursor and does not choose. With top 5 and the window's top border at row 3,
  // a click on row 6 means list row 7.
  const int listRow = list_.top + (row - window_.y1 - 1);
  // Clicks on the blank rows below the items also land on the last item.
  if (listRow >= list_.count - 1)
    list_.End();
  else
    list_.SetRow(listRow);
  Refresh();
  return 0;
}

}  // namespace qzt
