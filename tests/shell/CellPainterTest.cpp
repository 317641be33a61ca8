// The cell grid painted into an image and read back at chosen pixels.
#include "shell/CellPainter.h"

#include <QImage>
#include <QPainter>
#include <gtest/gtest.h>

#include "shell/PaintTools.h"
#include "ui/ChScreen.h"
#include "ui/VirtualKeys.h"

namespace qzt::shell {
namespace {

constexpr int kFont = 20;  // cells of 10 x 24 pixels

class PaintedScreen : public ::testing::Test {
 protected:
  PaintedScreen() { screen.Resize(128 * kFont / 2, 64 * RowHeight(kFont)); }

  QImage Paint() {
    QImage image(128 * CellWidth(kFont), 64 * RowHeight(kFont), QImage::Format_RGB32);
    image.fill(Qt::magenta);
    QPainter painter(&image);
    CellPainter cells(kFont);
    cells.PaintRows(painter, screen);
    return image;
  }
  // A pixel of cell (column, row), dx and dy pixels from its top-left corner.
  static QColor At(const QImage& image, int column, int row, int dx, int dy) {
    return image.pixelColor(column * CellWidth(kFont) + dx, row * RowHeight(kFont) + dy);
  }
  // Pixels of a cell's middle band drawn in `colour`.
  static int Inked(const QImage& image, int column, int row, QColor colour) {
    int n = 0;
    for (int dy = 4; dy < RowHeight(kFont) - 4; ++dy)
      for (int dx = 0; dx < CellWidth(kFont); ++dx) n += At(image, column, row, dx, dy) == colour;
    return n;
  }

  ChScreen screen;
};

TEST_F(PaintedScreen, KeyBarButtonsHaveTheButtonFaceAndTheGapsTheScreenColour) {
  screen.SetFuncKeys("A|B");
  const QImage image = Paint();
  const int bar = screen.KeyBarRow();
  ASSERT_EQ(bar, 62);
  const QColor face = ToQColor(screen.ColorOf(color::Button));  // F1 covers columns 2..7
  EXPECT_EQ(At(image, 5, bar, 5, 12), face);
  EXPECT_EQ(At(image, 7, bar, 5, 12), face);
  EXPECT_EQ(At(image, 8, bar, 5, 12), ToQColor(screen.ColorOf(color::ScreenBg)));  // between F1 and F2
  EXPECT_EQ(At(image, 12, bar, 5, 12), face);                                      // F2
  // F3 has no label: an empty key on the window background.
  EXPECT_EQ(At(image, 18, bar, 5, 12), ToQColor(screen.ColorOf(color::WinBg)));
  // The button's top edge is a light line.
  EXPECT_NE(At(image, 5, bar, 5, 0), face);
}

TEST_F(PaintedScreen, AFullWidthCharacterIsOneGlyphOverTwoCells) {
  screen.SetFgValue(0xFFFFFF);
  screen.SetBgValue(0x000000);
  screen.Locate(10, 5);
  screen.Print("■");  // one double-byte character
  screen.Print("  ");
  ASSERT_EQ(screen.Column(), 14);
  const QImage image = Paint();
  EXPECT_GT(Inked(image, 10, 5, Qt::white), 40);
  EXPECT_GT(Inked(image, 11, 5, Qt::white), 40);
  EXPECT_EQ(Inked(image, 12, 5, Qt::white), 0);
}

TEST_F(PaintedScreen, HalfWidthCharactersSitInTheirOwnCells) {
  screen.SetFgValue(0xFFFFFF);
  screen.SetBgValue(0x000000);
  screen.Locate(20, 7);
  screen.Print("I I");
  const QImage image = Paint();
  EXPECT_GT(Inked(image, 20, 7, Qt::white), 4);
  EXPECT_EQ(Inked(image, 21, 7, Qt::white), 0);
  EXPECT_GT(Inked(image, 22, 7, Qt::white), 4);
}

TEST_F(PaintedScreen, ARaisedBarFillsItsMiddleWithTheForegroundAndHasNoCharacter) {
  screen.SetFgValue(0x0000FF);  // red
  screen.SetBgValue(0xFF0000);  // blue
  screen.SetAttr(cellattr::RaisedBar);
  screen.Locate(30, 10);
  screen.Print("W");
  const QImage image = Paint();
  const int third = kFont / 3;
  EXPECT_EQ(At(image, 30, 10, 5, 1), QColor(Qt::blue));                // above the bar
  EXPECT_EQ(At(image, 30, 10, 5, RowHeight(kFont) - 2), QColor(Qt::blue));  // below it
  EXPECT_EQ(At(image, 30, 10, 5, 12), QColor(Qt::red));                // its middle, no glyph
  EXPECT_EQ(At(image, 30, 10, 2, 12), QColor(Qt::red));
  // Its top is a raised edge: lighter than the bar.
  EXPECT_GT(At(image, 30, 10, 5, third).lightness(), QColor(Qt::red).lightness());
}

TEST_F(PaintedScreen, LevelGlyphsGrowWithTheLevel) {
  screen.SetBgValue(0x000000);
  screen.Locate(40, 12);
  screen.PrintLevel(255, color::PureYellow);
  screen.Locate(44, 12);
  screen.PrintLevel(20, color::PureYellow);
  const QImage image = Paint();
  const QColor yellow = ToQColor(screen.ColorOf(color::PureYellow));
  EXPECT_EQ(At(image, 40, 12, 2, 3), yellow);  // a full bar reaches the top
  EXPECT_EQ(At(image, 44, 12, 2, 3), Qt::black);
  EXPECT_EQ(At(image, 44, 12, 2, 17), yellow);  // a low one only the bottom
}

TEST_F(PaintedScreen, AFlashedKeyIsOutlined) {
  screen.SetFuncKeys("A|B");
  screen.FlashFuncKey(qzt::vk::F2);
  const QImage image = Paint();
  const QColor outline = ToQColor(screen.ColorOf(color::WinNgFg));
  EXPECT_EQ(At(image, 9, screen.KeyBarRow(), 0, 12), outline);
  EXPECT_NE(At(image, 2, screen.KeyBarRow(), 0, 12), outline);  // F1 is not
}

}  // namespace
}  // namespace qzt::shell
