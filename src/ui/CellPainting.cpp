/*
 * Turns the cells of a screen row into paint items and works out the pixel shapes those items
 * need. PaintItemsOfRow classifies the cells and joins double-byte pairs; the other functions
 * compute bars, pictograms and edges from a position, a byte or attribute bits. They keep no
 * state, and lengths are integer divisions of the font size, rounded down.
 */
#include "ui/CellPainting.h"

#include "util/ShiftJis.h"

namespace qzt {

std::vector<PaintItem> PaintItemsOfRow(const ChScreen& screen, int row, int visibleColumns) {
  std::vector<PaintItem> items;
  if (row < 0 || row >= kGridRows) return items;
  if (visibleColumns > kGridColumns) visibleColumns = kGridColumns;
  for (int c = 0; c < visibleColumns; ++c) {
    const ChCell& cell = screen.Cell(c, row);
    PaintItem item;
    item.column = c;
    item.bytes[0] = cell.ch;
    item.fg = cell.fg;
    item.bg = cell.bg;
    item.attr = cell.attr;
    // A lead byte in the last visible column has no visible partner and stays a one-cell item.
    const bool pair = IsSjisLeadByte(cell.ch) && c + 1 < visibleColumns;
    if (pair) {
      item.span = 2;
      // Both halves carry edges: a boxed label that ends in a double-byte character keeps the
      // right edge its second cell holds.
      item.bytes[1] = screen.Cell(c + 1, row).ch;
      item.attr |= screen.Cell(c + 1, row).attr;
    }
    // The raised bar is tested first and on the first cell's own attributes, so a bar bit merged
    // in from the second cell does not count. A bar over a pair still spans 2 cells.
    if (cell.attr & cellattr::RaisedBar) {
      item.kind = PaintKind::RaisedBar;
    } else if (pair) {
      item.kind = (cell.ch == kLevelGlyphLead && item.bytes[1] >= 0x40 && item.bytes[1] <= 0x4F)
                      ? PaintKind::LevelGlyph
                      : PaintKind::DoubleChar;
    } else if (cell.ch >= 1 && cell.ch <= 5) {
      item.kind = PaintKind::Pictogram;
    }
    items.push_back(item);
    // Skips the second half of a pair, which would otherwise be read as a character of its own.
    c += item.span - 1;
  }
  return items;
}

PixelRect RaisedBarRect(const PixelRect& rect, int fontSize) {
  // With font size 16 each end loses 5 pixels.
  return {rect.left, rect.top + fontSize / 3, rect.right, rect.bottom - fontSize / 3};
}

PixelRect LevelGlyphBar(int x, int y, unsigned char secondByte, int fontSize) {
  // Steps missing from a full bar. At font size 16, byte 0x4F gives 0 and the bar starts at y;
  // 0x40 gives 15 steps, 15 * 9 * 16 / 150 = 14, so it starts at y + 14 and, with its bottom at y
  // + 15, is still one pixel high.
  const int steps = 0x4F - secondByte;
  return {x, y + steps * 9 * fontSize / 150, x + 2 * fontSize / 3, y + 9 * fontSize / 10 + 1};
}

Pictogram PictogramOf(unsigned char byte, int x, int y, int fontSize) {
  const int w = fontSize / 2, q = fontSize / 4;
  const int h = fontSize + 4;
  // For font size 16: w 8, q 4, h 20, quarter 5, threeQuarters 15, third 6, twoThirds 13.
  const int quarter = (fontSize + 4) / 4, threeQuarters = (3 * fontSize + 12) / 4;
  const int third = (fontSize + 4) / 3, twoThirds = (2 * fontSize + 8) / 3;
  Pictogram p;
  switch (byte) {
    case 1:
      p.lines.push_back({{x + q, y}, {x + q, y + h}});
      break;
    case 2:
      p.fillCell = true;
      break;
    case 3:  // hourglass
      // The point order matters: the two slanted sides cross in the middle and form the waist.
      p.polygon = {{x, y},
                   {x + w, y},
                   {x + w, y + quarter},
                   {x, y + threeQuarters},
                   {x, y + h},
                   {x + w, y + h},
                   {x + w, y + threeQuarters},
                   {x, y + quarter}};
      break;
    case 4:  // a line down into a pentagon
      p.lines.push_back({{x + q, y}, {x + q, y + third}});
      p.polygon = {{x + q, y + third}, {x, y + twoThirds}, {x, y + h}, {x + w, y + h},
                   {x + w, y + twoThirds}};
      break;
    case 5:  // a pentagon with a line below
      p.polygon = {{x, y}, {x + w, y}, {x + w, y + third}, {x + q, y + twoThirds}, {x, y + third}};
      p.lines.push_back({{x + q, y + twoThirds}, {x + q, y + h}});
      break;
    default:
      break;
  }
  return p;
}

EdgeSides InnerEdges(std::uint32_t attr) {
  return {(attr & cellattr::EdgeLeft) != 0, (attr & cellattr::EdgeTop) != 0,
          (attr & cellattr::EdgeRight) != 0, (attr & cellattr::EdgeBottom) != 0};
}

EdgeSides OuterEdges(std::uint32_t attr) {
  const EdgeSides inner = InnerEdges(attr);
  constexpr std::uint32_t kOuterBits =
      cellattr::OuterLeft | cellattr::OuterTop | cellattr::OuterRight | cellattr::OuterBottom;
  // EdgeLeft with OuterTop gives an outer line on the left and the top; OuterTop alone gives none.
  if (!(inner.left || inner.top || inner.right || inner.bottom) || !(attr & kOuterBits)) return {};
  return {inner.left || (attr & cellattr::OuterLeft) != 0,
          inner.top || (attr & cellattr::OuterTop) != 0,
          inner.right || (attr & cellattr::OuterRight) != 0,
          inner.bottom || (attr & cellattr::OuterBottom) != 0};
}

}  // namespace qzt
