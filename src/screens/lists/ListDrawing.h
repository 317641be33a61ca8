#pragma once
// Drawing pieces shared by the two reference lists.
#include <string>
#include <string_view>

#include "ui/ChList.h"
#include "ui/ChWindow.h"

namespace qzt {

// Raised column heads (boxed as buttons) in WinNgFg on WinHiBg at (dx, dy) of the window.
void DrawListHeads(ChWindow& window, int dx, int dy, std::string_view head1, std::string_view head2);
// Sets the key bar only when it changes, so that a refresh every tick keeps the bar's
// previous labels meaningful.
void ShowKeyBar(ChScreen& screen, std::string_view labels);
// The list row a click at `row` hits (rows firstRow.. of the page), clamped to the last
// entry; -1 when the click is outside the page or the list is empty.
int ClickedListRow(const ChList& list, int firstRow, int row);

}  // namespace qzt
