/*
 * Checks the step from screen cells to pixels without opening a window. A row of cells is split
 * into paint items, each with a kind, a column and a span, and separate geometry functions turn
 * glyph bytes, pictogram numbers and attribute bits into rectangles, lines and edges. Expected
 * coordinates are written out for fixed cell positions, mostly at size 20.
 */
#include "ui/CellPainting.h"

#include <gtest/gtest.h>

namespace qzt {
namespace {

TEST(CellPainting, RowSplitsIntoCharactersGlyphsPictogramsAndBars) {
  ChScreen screen;
  screen.Locate(0, 4);
  screen.Print("Aあ");
  screen.PrintLevel(255, color::HeaderG);
  screen.PrintSjis("\x03");
  screen.SetAttr(cellattr::RaisedBar);
  screen.Print("漢");
  const auto items = PaintItemsOfRow(screen, 4, 92);
  ASSERT_GE(items.size(), 6u);
  struct Expect {
    PaintKind kind;
    int column, span;
  };
  // The raised-bar attribute wins over the text: 漢 in columns 6 and 7 becomes a bar. Column 8 is
  // an untouched cell and still yields an item.
  const Expect expected[] = {{PaintKind::Char, 0, 1},       {PaintKind::DoubleChar, 1, 2},
                             {PaintKind::LevelGlyph, 3, 2}, {PaintKind::Pictogram, 5, 1},
                             {PaintKind::RaisedBar, 6, 2},  {PaintKind::Char, 8, 1}};
  for (std::size_t i = 0; i < std::size(expected); ++i) {
    EXPECT_EQ(items[i].kind, expected[i].kind) << i;
    EXPECT_EQ(items[i].column, expected[i].column) << i;
    EXPECT_EQ(items[i].span, expected[i].span) << i;
  }
  // Level 255 selects the full bar, second byte 0x4F.
  EXPECT_EQ(items[2].bytes[1], 0x4F);
  EXPECT_EQ(items.size(), 92u - 3u) << "three of the items are two cells wide";
}

TEST(CellPainting, ABoxedDoubleByteCharacterHasAllFourEdges) {
  ChScreen screen;
  screen.SetAttr(cellattr::Button);
  screen.Locate(0, 0);
  screen.Print("漢");
  // Both cells form one item, so the box closes around the pair and not between its halves.
  EXPECT_EQ(InnerEdges(PaintItemsOfRow(screen, 0, 92)[0].attr),
            (EdgeSides{true, true, true, true}));
}

TEST(CellPainting, ALeadByteInTheLastVisibleColumnIsDrawnAlone) {
  ChScreen screen;
  screen.Locate(90, 0);
  screen.Print("あ");  // columns 90 and 91; only 91 columns visible
  // Columns 0 to 90 are visible. A span of 2 at column 90 would paint beyond the edge.
  const auto items = PaintItemsOfRow(screen, 0, 91);
  EXPECT_EQ(items.back().column, 90);
  EXPECT_EQ(items.back().span, 1);
}

TEST(CellPainting, LevelGlyphHasSixteenHeights) {
  // Tops of the bar for the second bytes 0x40 (lowest) .. 0x4F (full), cells starting at y 48.
  constexpr int kTops20[16] = {66, 64, 63, 62, 61, 60, 58, 57, 56, 55, 54, 52, 51, 50, 49, 48};
  // The bottom stays at 61 and only the top moves. There are 13 tops for 16 bytes, so some
  // neighbours share one: 0x42 and 0x43 both start at 58.
  constexpr int kTops14[16] = {60, 59, 58, 58, 57, 56, 55, 54, 53, 53, 52, 51, 50, 49, 48, 48};
  for (int i = 0; i < 16; ++i) {
    const auto b = static_cast<unsigned char>(0x40 + i);
    EXPECT_EQ(LevelGlyphBar(100, 48, b, 20), (PixelRect{100, kTops20[i], 113, 67})) << i;
    EXPECT_EQ(LevelGlyphBar(100, 48, b, 14), (PixelRect{100, kTops14[i], 109, 61})) << i;
  }
  // The cell from 24 to 48 loses 6 pixels above and below, which leaves 30 to 42.
  EXPECT_EQ(RaisedBarRect({0, 24, 20, 48}, 20), (PixelRect{0, 30, 20, 42}));
}

TEST(CellPainting, PictogramsFollowTheCellSize) {
  EXPECT_TRUE(PictogramOf(2, 0, 0, 20).fillCell);
  const Pictogram line = PictogramOf(1, 10, 24, 20);
  ASSERT_EQ(line.lines.size(), 1u);
  // The line runs down the whole cell, 5 pixels right of its left edge at 10.
  EXPECT_EQ(line.lines[0].first, (PixelPoint{15, 24}));
  EXPECT_EQ(line.lines[0].second, (PixelPoint{15, 48}));
  const Pictogram hourglass = PictogramOf(3, 0, 0, 20);
  ASSERT_EQ(hourglass.polygon.size(), 8u);
  EXPECT_EQ(hourglass.polygon[2], (PixelPoint{10, 6}));
  EXPECT_EQ(hourglass.polygon[3], (PixelPoint{0, 18}));
  const Pictogram down = PictogramOf(5, 0, 0, 20);
  EXPECT_EQ(down.polygon[3], (PixelPoint{5, 16}));
  EXPECT_EQ(down.lines[0].first, (PixelPoint{5, 16}));
  // A number without a pictogram gives an empty polygon.
  EXPECT_TRUE(PictogramOf(6, 0, 0, 20).polygon.empty());
}

TEST(CellPainting, EdgeSidesOfAttributes) {
  EXPECT_EQ(InnerEdges(176), (EdgeSides{true, true, false, true}));
  EXPECT_EQ(OuterEdges(176), EdgeSides{});
  // 1040 is 16 + 1024: the bit for the left edge is drawn outside as soon as an outer bit joins
  // it.
  EXPECT_EQ(OuterEdges(1040), (EdgeSides{true, false, true, false}));  // left + outer right
  EXPECT_EQ(OuterEdges(1024), EdgeSides{}) << "outer bits alone are ignored";
}

}  // namespace
}  // namespace qzt
