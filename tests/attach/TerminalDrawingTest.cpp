// The screen's cells on a terminal: Shift-JIS pairs as one double-width character, level
// glyphs and raised bars as block elements, colours in 24 bits or the nearest of 256, and
// after the first frame only the cells that changed.
#include <gtest/gtest.h>

#include "attach/ScreenComposer.h"
#include "attach/TerminalPainter.h"
#include "ui/ChScreen.h"
#include "util/ShiftJis.h"

namespace qzt::attach {
namespace {

TEST(TerminalDrawing, GridCellsBecomeTerminalCharacters) {
  RemoteScreen screen;
  screen.PutCells(0, 0, "A" + Utf8ToSjis("客席") + "\xF0\x40\xF0\x4F\xF0\x47" + "\xB1" "\x01", 0xFF0000, 0x000080, 0);
  screen.PutCells(0, 14, "  ", 0x00FF00, 0x000000, cellattr::RaisedBar);
  TerminalFrame frame(20, 1);
  ComposeGridRow(screen, 0, 0, 20, frame, 0);
  EXPECT_EQ(frame.Text(0, 0, 16), "A客席▁ █ ▄ ｱ│ ██");
  EXPECT_EQ(frame.At(1, 0).span, 2);  // 客 over two cells
  EXPECT_EQ(frame.At(2, 0).span, 0);
  EXPECT_EQ(frame.At(0, 0).fg, 0xFF0000u);  // colours as the stream sends them: 0xRRGGBB
  EXPECT_EQ(frame.At(0, 0).bg, 0x000080u);
  EXPECT_EQ(frame.At(14, 0).fg, 0x00FF00u);

  // A view that starts or ends inside a double-width character shows the half in it blank.
  TerminalFrame cut(4, 1);
  ComposeGridRow(screen, 0, 2, 6, cut, 0);
  EXPECT_EQ(cut.Text(0, 0, 4), " 席▁");
}

TEST(TerminalDrawing, PaletteColoursAreTheNearest) {
  const struct {
    std::uint32_t rgb;
    int index;
  } cases[] = {
      {0x000000, 16}, {0xFFFFFF, 231}, {0xFF0000, 196}, {0x00FF00, 46}, {0x0000FF, 21},
      {0x808080, 244},  // grey ramp: 8 + 10 * 12 = 128
      {0x002200, 232},  // the screen's dark green: nearer the darkest grey than the cube
      {0x5F87AF, 16 + 36 * 1 + 6 * 2 + 3},
  };
  for (const auto& c : cases) EXPECT_EQ(NearestPaletteColor(c.rgb), c.index) << std::hex << c.rgb;
  EXPECT_EQ(ChooseColorMode("truecolor", false), ColorMode::TrueColor);
  EXPECT_EQ(ChooseColorMode("24bit", false), ColorMode::TrueColor);
  EXPECT_EQ(ChooseColorMode(nullptr, true), ColorMode::TrueColor);
  EXPECT_EQ(ChooseColorMode("", false), ColorMode::Palette256);
}

TEST(TerminalDrawing, OnlyChangedCellsAreSentAgain) {
  TerminalFrame frame(10, 3);
  frame.PutText(0, 0, "ABCDEFGHIJ", 0xFFFFFF, 0x000000);
  frame.PutText(0, 1, "客席", 0xFFFFFF, 0x000000);
  TerminalPainter painter(ColorMode::TrueColor);
  const std::string first = painter.Paint(frame);
  EXPECT_NE(first.find("\x1b[2J"), std::string::npos);
  EXPECT_NE(first.find("38;2;255;255;255;48;2;0;0;0m"), std::string::npos);
  EXPECT_NE(first.find("ABCDEFGHIJ"), std::string::npos);
  EXPECT_EQ(painter.Paint(frame), "\x1b[?25l");  // nothing changed: nothing drawn

  frame.Put(4, 0, {"x", 0xFF8000, 0x000000});
  EXPECT_EQ(painter.Paint(frame), "\x1b[?25l\x1b[1;5H\x1b[38;2;255;128;0mx");

  // Half of a double-width character overwritten: the other half is drawn again as blank.
  frame.Put(1, 1, {"y", 0xFFFFFF, 0x000000});
  const std::string half = painter.Paint(frame);
  EXPECT_EQ(half, "\x1b[?25l\x1b[2;1H\x1b[38;2;255;255;255m y");

  // The palette form; the cursor where a line input wants it.
  TerminalPainter palette(ColorMode::Palette256);
  frame.cursorVisible = true;
  frame.cursorX = 3;
  frame.cursorY = 2;
  const std::string p = palette.Paint(frame);
  EXPECT_NE(p.find("38;5;231;48;5;16m"), std::string::npos);
  EXPECT_EQ(p.substr(p.size() - 12), "\x1b[3;4H\x1b[?25h");
}

TEST(TerminalDrawing, AmbiguousWidthCharactersAreDrawnSafely) {
  // ─ is one cell wide on most terminals and two on some: both cells are blanked first.
  TerminalFrame frame(4, 2);
  frame.PutPair(0, 0, "─", 0xFFFFFF, 0);
  TerminalPainter painter(ColorMode::TrueColor);
  const std::string out = painter.Paint(frame);
  EXPECT_NE(out.find("  \x1b[1;1H─"), std::string::npos) << out;
  // The bottom-right cell is never written: some terminals would scroll.
  frame.Put(3, 1, {"z", 0xFFFFFF, 0});
  EXPECT_EQ(painter.Paint(frame).find('z'), std::string::npos);
}

}  // namespace
}  // namespace qzt::attach
