// How large the main form must be for the screens open on it.
#include "shell/WindowSizing.h"

#include <gtest/gtest.h>

#include "ui/ChScreen.h"
#include "ui/ChWindow.h"

namespace qzt::shell {
namespace {

TEST(WindowSizing, TheFormHoldsTheLeastGridAndTheOpenScreensWithinTheDesktop) {
  struct Case {
    int fontSize, minClientHeight, columns;
    PixelSize desktop, expected;
  };
  const Case cases[] = {
      {20, 0, 0, {1920, 1080}, {920, 722}},        // 92 columns, 30 rows and the gap below
      {20, 768, 104, {1920, 1080}, {1040, 768}},   // a screen of 104 columns and 29 rows
      {20, 768, 105, {1920, 1080}, {1060, 768}},   // whole full-width characters
      {20, 768, 104, {1010, 700}, {1000, 700}},    // a small desktop
      {20, 768, 104, {0, 0}, {1040, 768}},         // desktop unknown
      {14, 0, 0, {800, 600}, {644, 542}},
      {14, 576, 104, {800, 600}, {728, 576}},
  };
  for (const Case& c : cases)
    EXPECT_EQ(LeastClientSize(c.fontSize, c.minClientHeight, c.columns, c.desktop), c.expected)
        << c.fontSize << " " << c.columns << " " << c.desktop.width;
}

TEST(WindowSizing, TheWidestWindowOfTheStackCounts) {
  ChScreen screen;
  screen.Resize(1280, 24 * 40);
  ChWindowManager windows(screen);
  ChWindow main(windows), wide(windows), narrow(windows);
  main.Init(nullptr, "main", winstyle::Bare, 0, 0, 127, 63);
  main.Open();
  EXPECT_EQ(ColumnsOfOpenWindows(windows), 0) << "the main window fits any grid";
  wide.Init(&main, "wide", winstyle::Framed, 0, 0, 103, 28);
  wide.Open();
  narrow.Init(&wide, "narrow", winstyle::Panel, 10, 10, 45, 13);
  narrow.Open();
  EXPECT_EQ(ColumnsOfOpenWindows(windows), 104);
  narrow.Close();
  wide.Close();
  EXPECT_EQ(ColumnsOfOpenWindows(windows), 0);
}

}  // namespace
}  // namespace qzt::shell
