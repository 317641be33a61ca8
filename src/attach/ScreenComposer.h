#pragma once
// Lays the viewer's copy of the screen out on a terminal of any size: the visible part of
// the cell grid (scrolled when the terminal is smaller), the program's status line, the
// viewer's own bottom line (who holds the keyboard, the keys, notices) and the open question
// as a terminal box.
#include <string>

#include "attach/DialogInput.h"
#include "attach/RemoteScreen.h"
#include "attach/TerminalFrame.h"

namespace qzt::attach {

// The top-left grid cell shown in the terminal's top-left corner.
struct View {
  int left = 0, top = 0;
};

// Terminal lines below the grid: the status line and the viewer's line.
constexpr int kLinesBelowGrid = 2;

// The terminal text of the grid cells of one row, from `first` to `end` (exclusive): level
// glyphs as block elements, Shift-JIS pairs as one character, raised bars as blocks.
// Exposed for tests: `frame` row `y` receives the cells at x - first.
void ComposeGridRow(const RemoteScreen& screen, int gridRow, int first, int end, TerminalFrame& frame, int y);

// The frame for a terminal of columns x rows. `view` is moved so that the line input or the
// visible output position stays in sight, and kept inside the screen.
TerminalFrame Compose(const RemoteScreen& screen, const DialogInput& input, View& view, int columns, int rows);

// Where the grid lands on a terminal of a given size. A terminal shorter than the screen
// keeps the key bar in sight: when its row is scrolled out, the view's last row shows it.
struct ViewLayout {
  int columns = 0, rows = 0;  // grid cells shown
  int keyBarRow = -1;
  bool keyBarPinned = false;
  // The grid row shown on terminal row y (< rows), and the terminal row of a grid row (-1
  // when it is not shown).
  int GridRow(const View& view, int y) const;
  int TerminalRow(const View& view, int gridRow) const;
};
ViewLayout LayoutFor(const RemoteScreen& screen, const View& view, int columns, int rows);

// The texts of the viewer's own bottom line.
std::string KeyboardText(const KeyboardHolder& holder);
inline constexpr const char* kKeysHelp = "Ctrl+T:鍵盤を取る  Ctrl+]:切断  Alt+矢印:表示移動";

}  // namespace qzt::attach
