#pragma once
// The viewer's copy of the program's screen: the cell grid and everything around it, as the
// server's messages left it. The terminal drawing reads it; nothing here knows a terminal.
#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "ui/ScreenGeometry.h"

namespace qzt::attach {

struct RemoteCell {
  unsigned char ch = 0x20;
  std::uint32_t fg = 0xFFFFFF;  // 0xRRGGBB, as the stream sends them
  std::uint32_t bg = 0x000000;
  std::uint16_t attr = 0;
  bool operator==(const RemoteCell&) const = default;
};

struct KeyboardHolder {
  int viewerId = 0;  // 0: the desktop window, or nobody
  std::string name;
  bool mine = false;
};

// A question the program put to this viewer, as it came.
struct RemoteDialog {
  std::uint32_t id = 0;
  int kind = 0;  // 1 message box, 2 line input, 3 text query, 4 message, 5 menu
  int messageBoxKind = 0;  // 0 OK, 4 YES/NO
  int severity = 0;        // message: 0 info, 1 warning, 2 error
  std::string caption, prompt, line1, line2;
  std::string text;  // line input and text query: the initial text; message: its text
  int column = 0, row = 0, maxLength = 0;  // line input: where and how long
  std::uint32_t mode = 0;                  // line input: inputmode bits
  struct MenuItem {
    std::int32_t id = 0;
    bool enabled = true;
    int depth = 0;
    std::string caption;
  };
  std::vector<MenuItem> items;
};

class RemoteScreen {
 public:
  // Writes `bytes` (Shift-JIS cell bytes) from (column, row) with the same colours; cells
  // beyond the grid are ignored.
  void PutCells(int row, int column, const std::string& bytes, std::uint32_t fg, std::uint32_t bg,
                std::uint16_t attr);
  const RemoteCell& Cell(int column, int row) const { return cells_[row][column]; }

  int visibleColumns = kGridColumns;
  int visibleRows = kGridRows;
  int keyBarRow = -1;
  int cursorColumn = 0, cursorRow = 0;
  bool cursorVisible = false;
  std::string caption;
  std::array<std::string, 3> status;  // 0 message line, 1 devices, 2 output flags
  KeyboardHolder keyboard;
  std::optional<CellRect> flash;
  std::vector<RemoteDialog> dialogs;  // open questions, the newest last
  std::string notice;                 // the last one-off text; cleared by the next key

  const RemoteDialog* TopDialog() const { return dialogs.empty() ? nullptr : &dialogs.back(); }
  void OpenDialog(RemoteDialog dialog);
  void CloseDialog(std::uint32_t id);

 private:
  std::array<std::array<RemoteCell, kGridColumns>, kGridRows> cells_{};
};

}  // namespace qzt::attach
