/*
 * Changes the viewer's copy of the screen: it writes runs of equally coloured cells and keeps the
 * list of open questions, which hold at most one entry per id.
 */
#include "attach/RemoteScreen.h"

#include <algorithm>

namespace qzt::attach {

void RemoteScreen::PutCells(int row, int column, const std::string& bytes, std::uint32_t fg,
                            std::uint32_t bg, std::uint16_t attr) {
  // A negative column drops the whole run, while a run past the right edge is only cut there.
  if (row < 0 || row >= kGridRows || column < 0) return;
  for (std::size_t i = 0; i < bytes.size() && column + static_cast<int>(i) < kGridColumns; ++i)
    cells_[row][column + i] = {static_cast<unsigned char>(bytes[i]), fg, bg, attr};
}

void RemoteScreen::OpenDialog(RemoteDialog dialog) {
  CloseDialog(dialog.id);  // the same question again replaces the old one
  dialogs.push_back(std::move(dialog));
}

void RemoteScreen::CloseDialog(std::uint32_t id) {
  std::erase_if(dialogs, [id](const RemoteDialog& d) { return d.id == id; });
}

}  // namespace qzt::attach
