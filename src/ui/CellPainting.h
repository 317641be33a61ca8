#pragma once
// How a row of cells turns into things to draw. The shell walks these items and draws each
// with its own painter; every position and size here is in client pixels.
#include <cstdint>
#include <utility>
#include <vector>

#include "ui/ChScreen.h"

namespace qzt {

enum class PaintKind {
  Char,        // one single-byte character over its cell background, 2 pixels below the top
  DoubleChar,  // a double-byte character over two cells
  LevelGlyph,  // a level bar over two cells (see LevelGlyphBar)
  Pictogram,   // bytes 1..5: line and shape pictograms (see PictogramOf)
  RaisedBar,   // attribute bit 0: a raised bar in the foreground colour, no character
};

struct PaintItem {
  PaintKind kind = PaintKind::Char;
  int column = 0;
  int span = 1;              // cells: 2 for double-byte characters, glyphs and their bars
  unsigned char bytes[2] = {0x20, 0};
  ColorValue fg = 0, bg = 0;
  std::uint32_t attr = 0;    // edge bits 4-11 are drawn around the item after its content
};

// The items of one row, left to right, up to the visible column count.
std::vector<PaintItem> PaintItemsOfRow(const ChScreen& screen, int row, int visibleColumns);

// The foreground rectangle of a raised bar in the cells at `rect`: shrunk by FontSize/3 at the
// top and the bottom; its top and bottom get a raised edge.
PixelRect RaisedBarRect(const PixelRect& rect, int fontSize);

// The foreground rectangle of a level glyph whose cells start at (x, y): 16 heights, from
// second byte 0x40 (lowest) to 0x4F (full).
PixelRect LevelGlyphBar(int x, int y, unsigned char secondByte, int fontSize);

struct PixelPoint {
  int x = 0, y = 0;
  bool operator==(const PixelPoint&) const = default;
};

// A pictogram of byte 1..5 in the cell at (x, y): a filled polygon, lines, or the whole cell.
struct Pictogram {
  bool fillCell = false;
  std::vector<PixelPoint> polygon;
  std::vector<std::pair<PixelPoint, PixelPoint>> lines;
};
Pictogram PictogramOf(unsigned char byte, int x, int y, int fontSize);

// Which sides of an item get edges: the raised edge of bits 4-7; and, when any of bits 8-11 is
// set, a second, outer line on those sides and on the sides of bits 4-7. Bits 8-11 count only
// together with one of bits 4-7.
struct EdgeSides {
  bool left = false, top = false, right = false, bottom = false;
  bool operator==(const EdgeSides&) const = default;
};
EdgeSides InnerEdges(std::uint32_t attr);
EdgeSides OuterEdges(std::uint32_t attr);

}  // namespace qzt
