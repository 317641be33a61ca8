/*
 * Checks how windows draw themselves into the screen's cells and how the manager follows which one
 * is active. A window gets its place, style and parent from Init, is drawn and made active by
 * Open, and hands the active role back to its parent on Close. The fixture keeps a bare main
 * window open as the root of each chain. Further tests cover the windows that show through, the
 * smallest client height, and the limits on corners, titles and positions.
 */
#include "ui/ChWindow.h"

#include <gtest/gtest.h>

#include <algorithm>

#include "ui/ChScreen.h"

namespace qzt {
namespace {

class ChWindowTest : public ::testing::Test {
 protected:
  ChWindowTest() {
    main.Init(nullptr, "Morvath/QZT", winstyle::Bare, 0, 0, 127, 63);
    main.Open();
  }
  // Gives the colour the screen holds for a code, so the expectations follow the colour set and
  // repeat no values.
  ColorValue Color(int code) const { return screen.ColorOf(code); }

  ChScreen screen;
  ChWindowManager manager{screen};
  ChWindow main{manager};
};

TEST_F(ChWindowTest, FramedWindowHasTitleBarAndFrame) {
  ChWindow w(manager);
  w.Init(&main, "設定", winstyle::Framed, 10, 5, 30, 12);
  w.Open();
  EXPECT_EQ(manager.Active(), &w);
  EXPECT_TRUE(w.active);
  // Both corners belong to the window, so the width is 30 - 10 + 1 = 21 and the height 12 - 5 + 1
  // = 8.
  EXPECT_EQ(w.width, 21);
  EXPECT_EQ(w.height, 8);

  EXPECT_EQ(screen.Text(11, 5, 4), "設定");
  EXPECT_EQ(screen.Cell(10, 5).attr, frameattr::TitleStartFramed);
  EXPECT_EQ(screen.Cell(11, 5).attr, frameattr::TitleText);
  EXPECT_EQ(screen.Cell(29, 5).attr, frameattr::TitleText);
  EXPECT_EQ(screen.Cell(30, 5).attr, frameattr::TitleEndFramed);
  EXPECT_EQ(screen.Cell(20, 5).fg, Color(color::TitleFg));
  EXPECT_EQ(screen.Cell(20, 5).bg, Color(color::TitleAct));

  EXPECT_EQ(screen.Cell(10, 8).attr, frameattr::FramedLeft);
  EXPECT_EQ(screen.Cell(30, 8).attr, frameattr::FramedRight);
  EXPECT_EQ(screen.Cell(10, 8).bg, Color(color::FrameAct));
  EXPECT_EQ(screen.Cell(10, 12).attr, frameattr::FramedBottomLeft);
  EXPECT_EQ(screen.Cell(20, 12).attr, frameattr::FramedBottom);
  EXPECT_EQ(screen.Cell(30, 12).attr, frameattr::FramedBottomRight);

  // The inside runs from one cell within the frame, columns 11 to 29 and rows 6 to 11; these two
  // cells are its opposite corners.
  EXPECT_EQ(screen.Cell(11, 6), (ChCell{' ', Color(color::WinFg), Color(color::WinBg), 0}));
  EXPECT_EQ(screen.Cell(29, 11), (ChCell{' ', Color(color::WinFg), Color(color::WinBg), 0}));
}

TEST_F(ChWindowTest, PanelWindowHasThinEdgesAndSeparatorBar) {
  ChWindow w(manager);
  w.Init(&main, "T", winstyle::Panel | winstyle::SeparatorBar, 0, 0, 20, 8);
  w.Open();
  EXPECT_EQ(screen.Cell(0, 0).attr, frameattr::TitleStartPanel);
  EXPECT_EQ(screen.Cell(20, 0).attr, frameattr::TitleEndPanel);
  EXPECT_EQ(screen.Cell(0, 3).attr, frameattr::PanelLeft);
  EXPECT_EQ(screen.Cell(20, 3).attr, frameattr::PanelRight);
  // A panel's edges use the normal window background, where a framed window has a frame colour of
  // its own.
  EXPECT_EQ(screen.Cell(0, 3).bg, Color(color::WinBg));
  EXPECT_EQ(screen.Cell(0, 8).attr, frameattr::PanelBottomLeft);
  EXPECT_EQ(screen.Cell(5, 8).attr, frameattr::PanelBottom);
  EXPECT_EQ(screen.Cell(20, 8).attr, frameattr::PanelBottomRight);
  // The separator bar on row y2 - 2.
  EXPECT_EQ(screen.Cell(1, 6).attr, cellattr::RaisedBar);
  EXPECT_EQ(screen.Cell(1, 6).fg, Color(color::WinHiBg));
  EXPECT_EQ(screen.Cell(19, 6).attr, cellattr::RaisedBar);
  EXPECT_EQ(screen.Cell(1, 5).attr, 0u);
}

TEST_F(ChWindowTest, ChildDeactivatesItsParentAndClosingReturnsToIt) {
  ChWindow parent(manager), child(manager);
  parent.Init(&main, "親", winstyle::Framed, 0, 0, 60, 20);
  parent.Open();
  child.Init(&parent, "子", winstyle::Framed, 10, 5, 40, 10);
  child.Open();

  // Opening the child also draws the parent's title and frame again in the inactive colours; the
  // edge attributes stay the same.
  EXPECT_FALSE(parent.active);
  EXPECT_EQ(screen.Cell(5, 0).bg, Color(color::TitleNeg));
  EXPECT_EQ(screen.Cell(0, 3).bg, Color(color::FrameNeg));
  EXPECT_EQ(screen.Cell(0, 3).attr, frameattr::FramedLeft);
  EXPECT_EQ(manager.Active(), &child);

  // Emptied first, so the rectangle found below can only come from Close. It is the child's area:
  // 40 - 10 + 1 = 31 columns and 10 - 5 + 1 = 6 rows.
  screen.ClearInvalid();
  child.Close();
  EXPECT_EQ(manager.Active(), &parent);
  EXPECT_TRUE(child.title.empty());
  // This cell lies inside the parent as well, yet it is left in the screen background: Close
  // blanks the child's area and does not restore the parent's contents.
  EXPECT_EQ(screen.Cell(20, 7), (ChCell{' ', Color(color::WinFg), Color(color::ScreenBg), 0}));
  EXPECT_NE(std::find(screen.InvalidCells().begin(), screen.InvalidCells().end(),
                      (CellRect{10, 5, 31, 6})),
            screen.InvalidCells().end());
}

TEST_F(ChWindowTest, OnlyTheActiveWindowAndTheOneBelowShowThrough) {
  EXPECT_TRUE(manager.ShownWindows().empty()) << "the main window alone";
  ChWindow a(manager), b(manager), c(manager);
  a.Init(&main, "A", winstyle::Framed, 0, 0, 50, 20);
  a.Open();
  EXPECT_EQ(manager.ShownWindows(), std::vector<CellRect>{a.Cells()});
  b.Init(&a, "B", winstyle::Framed, 5, 5, 30, 10);
  b.Open();
  c.Init(&b, "C", winstyle::Panel, 8, 8, 20, 12);
  c.Open();
  // The active window comes first, then the one below it. The window at the bottom of the chain
  // drops out, and a bare main window is not listed either.
  EXPECT_EQ(manager.ShownWindows(), (std::vector<CellRect>{c.Cells(), b.Cells()}));
}

TEST_F(ChWindowTest, OpenWindowsSetTheMinimumClientHeight) {
  // FontSize 20: rows of 24 pixels; a window needs its rows plus three more.
  ChWindow a(manager), b(manager), bare(manager);
  bare.Init(&main, "", winstyle::Bare, 0, 0, 127, 63);
  EXPECT_EQ(manager.MinClientHeight(), 0);
  a.Init(&main, "A", winstyle::Framed, 0, 0, 50, 40);
  // Rows 0 to 40 make 41, so the height is 44 rows of 24 pixels, 1056. Init sets it before the
  // window is opened.
  EXPECT_EQ(manager.MinClientHeight(), 41 * 24 + 3 * 24);
  b.Init(&a, "B", winstyle::Framed, 0, 0, 20, 10);
  EXPECT_EQ(manager.MinClientHeight(), 41 * 24 + 3 * 24) << "only ever raised by Init";
  a.Open();
  b.Open();
  b.Close();
  // Closing lets the height drop again, but only to what the window returned to needs: still 1056
  // for the first, 0 once the bare main window is active.
  EXPECT_EQ(manager.MinClientHeight(), 41 * 24 + 3 * 24);
  a.Close();
  EXPECT_EQ(manager.MinClientHeight(), 0) << "the main window is bare";
}

TEST_F(ChWindowTest, CornersStayInsideTheGridAndLongTitlesAreCut) {
  ChWindow w(manager);
  w.Init(&main, "ABCDEFGHIJ", winstyle::Framed, 120, 60, 140, 70);
  EXPECT_EQ(w.x2, 127);
  EXPECT_EQ(w.y2, 63);
  w.Open();
  // With the corners at 120 and 127, columns 121 to 126 are left for the title, which is room for
  // six of its ten letters.
  EXPECT_EQ(screen.Text(121, 60, 6), "ABCDEF");
  EXPECT_EQ(screen.Cell(127, 60).attr, frameattr::TitleEndFramed);
}

TEST_F(ChWindowTest, WinLocateAndClearToEolStayInTheWindow) {
  ChWindow w(manager);
  w.Init(&main, "W", winstyle::Framed, 10, 5, 30, 12);
  w.Open();
  // Window coordinates count from the top left corner, frame included: (2, 3) is column 10 + 2 and
  // row 5 + 3.
  w.WinLocate(2, 3);
  EXPECT_EQ(screen.Column(), 12);
  EXPECT_EQ(screen.Row(), 8);
  w.WinLocate(200, 1);  // outside the grid: the column is kept
  EXPECT_EQ(screen.Column(), 12);
  EXPECT_EQ(screen.Row(), 6);

  w.WinLocate(1, 2);
  screen.Print("XXXXXXXXXXXXXXXXXXX");  // to x2 - 1
  w.WinLocate(5, 2);
  screen.SetNormal();
  w.ClearToEol();
  // Clearing starts at column 10 + 5 = 15, so the four letters in columns 11 to 14 stay. The text
  // read covers 20 cells and ends on the frame, whose character is a blank.
  EXPECT_EQ(screen.Text(11, 7, 20), "XXXX                ");
  EXPECT_EQ(screen.Cell(30, 7).attr, frameattr::FramedRight) << "the frame is kept";
  // Cells are 10 by 24 pixels, and the right and bottom edges are one past the window: 31 * 10 =
  // 310 and 13 * 24 = 312.
  EXPECT_EQ(w.WindowPixelRect(), (PixelRect{100, 120, 310, 312}));
}

}  // namespace
}  // namespace qzt
