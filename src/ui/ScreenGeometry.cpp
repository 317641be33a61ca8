/*
 * Converts between font height, pixels and grid cells with integer division, so the order of
 * operations decides the rounding. The functions keep no state and share CellWidth and RowHeight;
 * VisibleColumnsFor and AllowedClientSize divide by the font size, which must not be zero.
 */
#include "ui/ScreenGeometry.h"

#include <algorithm>

namespace qzt {

PixelRect CellsToPixels(const CellRect& cells, int fontSize) {
  const int w = CellWidth(fontSize), h = RowHeight(fontSize);
  return {cells.col * w, cells.row * h, (cells.col + cells.cols) * w, (cells.row + cells.rows) * h};
}

int MaxFontSize(int desktopWidth) { return desktopWidth / 106 * 2; }

// The minimum is applied after the maximum, so it wins on a narrow desktop. Making an odd size
// even cannot undershoot it: 13 becomes 12.
int ClampFontSize(int fontSize, int desktopWidth) {
  fontSize = std::min(fontSize, MaxFontSize(desktopWidth));
  fontSize = std::max(fontSize, kMinFontSize);
  if (fontSize % 2 != 0) --fontSize;
  return fontSize;
}

int LargerFontSize(int fontSize, int desktopWidth) {
  return fontSize <= MaxFontSize(desktopWidth) - 2 ? fontSize + 2 : fontSize;
}

int SmallerFontSize(int fontSize) { return fontSize > 13 ? fontSize - 2 : fontSize; }

int VisibleColumnsFor(int clientWidth, int fontSize) {
  // Dividing first keeps the count even: 1010 / 20 * 2 is 100, not 101.
  int columns = clientWidth / fontSize * 2;
  if (columns < 91) columns = kMinVisibleColumns;
  return std::min(columns, kGridColumns);
}

int VisibleRowsFor(int clientHeight, int fontSize) {
  return std::clamp(clientHeight / RowHeight(fontSize), kMinVisibleRows, kGridRows);
}

PixelSize AllowedClientSize(PixelSize wanted, int fontSize, int minClientHeight) {
  const int rows = VisibleRowsFor(wanted.height, fontSize);
  PixelSize size = wanted;
  size.height = std::max({size.height, rows * RowHeight(fontSize) + 2, minClientHeight});
  size.width = std::max(size.width, kMinVisibleColumns * CellWidth(fontSize));
  // At an even font size the minimum width is 46 * fontSize, so this rounding stays at or above
  // it: at 20, 935 becomes 920.
  size.width -= size.width % fontSize;
  return size;
}

StatusBarMetrics StatusBarMetricsFor(int fontSize) {
  return {fontSize + 4, fontSize, 22 * fontSize, 16 * fontSize};
}

}  // namespace qzt
