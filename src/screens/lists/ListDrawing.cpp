/*
 * Draws the column heads and key bar of the lists and maps a clicked screen row to a list entry.
 */
#include "screens/lists/ListDrawing.h"

#include <algorithm>

#include "ui/ChScreen.h"

namespace qzt {

void DrawListHeads(ChWindow& window, int dx, int dy, std::string_view head1, std::string_view head2) {
  ChScreen& s = window.Screen();
  s.SetColors(color::WinNgFg, color::WinHiBg);
  s.SetAttr(cellattr::Button);
  window.WinLocate(dx, dy);
  s.Print(head1);
  s.Print(head2);
  s.SetAttr(0);
}

void ShowKeyBar(ChScreen& screen, std::string_view labels) {
  if (screen.FuncKeyText() != labels) screen.SetFuncKeys(labels);
}

int ClickedListRow(const ChList& list, int firstRow, int row) {
  const int pageRow = row - firstRow;
  if (pageRow < 0 || pageRow >= list.pageRows || list.totalRows <= 0) return -1;
  // With top 10, page row 5 and 13 entries, 15 is cut to 12.
  return std::min(list.top + pageRow, list.totalRows - 1);
}

}  // namespace qzt
