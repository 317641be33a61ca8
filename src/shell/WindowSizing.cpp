/*
 * Works out the smallest client size of the main form from the font size, the columns that open
 * windows need and the room on the desktop.
 */
#include "shell/WindowSizing.h"

#include <algorithm>

#include "ui/ChWindow.h"

namespace qzt::shell {

int ColumnsOfOpenWindows(const ChWindowManager& windows) {
  int columns = 0;
  // Follows the parent links from the active window; x2 is the last column used, so a window
  // ending at column 99 needs 100.
  for (const ChWindow* w = windows.Active(); w; w = w->parent)
    if (!w->IsBare()) columns = std::max(columns, w->x2 + 1);
  return columns;
}

PixelSize LeastClientSize(int fontSize, int minClientHeight, int columns, PixelSize desktop) {
  PixelSize least = AllowedClientSize({0, 0}, fontSize, minClientHeight);
  const int cw = CellWidth(fontSize);
  int width = std::max(least.width, columns * cw);
  // With font size 20 a width of 1010 grows by 10 to 1020; the outer remainder keeps 1020 from
  // growing by another 20.
  width += (fontSize - width % fontSize) % fontSize;  // whole full-width characters
  // The desktop is cut down, not up: 1366 pixels at size 20 allow 1360. A desktop size of 0 sets
  // no limit.
  if (desktop.width > 0) width = std::min(width, desktop.width - desktop.width % fontSize);
  if (desktop.height > 0) least.height = std::min(least.height, desktop.height);
  least.width = width;
  return least;
}

}  // namespace qzt::shell
