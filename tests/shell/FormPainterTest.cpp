/*
 * Checks the form's painting in two ways: the geometry helpers are compared with worked
 * rectangles, and PaintForm is run on an off-screen image whose pixels are then searched for known
 * colours. The paint lambdas read the shared FormLook by reference, so a test changes one field
 * and paints again to see its effect. The window test needs a real window manager, because the
 * background region follows from which windows are shown.
 */
#include "shell/FormPainter.h"

#include <QImage>
#include <QPainter>
#include <gtest/gtest.h>
#include <utility>

#include "shell/CellPainter.h"
#include "shell/PaintTools.h"
#include "ui/ChWindow.h"

namespace qzt::shell {
namespace {

// In each case the picture is centred across the form, and a third of the free height stays above
// it. For the 500 x 300 picture that gives x = (800 - 500) / 2 = 150 and y = (600 - 300) / 3 =
// 100.
TEST(FormPainter, TheTitlePictureKeepsItsSizeNearTwoThirdsOfTheFormElseIsScaledToThem) {
  struct Case {
    QSize form, picture;
    QRect expected;
  };
  const Case cases[] = {
      {{800, 600}, {500, 300}, {150, 100, 500, 300}},  // |528 - 500| < 100: own size
      {{800, 600}, {200, 100}, {136, 112, 528, 264}},  // wider than the form: 0.66 of its width
      {{800, 600}, {100, 200}, {301, 68, 198, 396}},   // taller: 0.66 of its height
  };
  for (const Case& c : cases) EXPECT_EQ(TitlePictureRect(c.form, c.picture), c.expected) << c.picture.width();
}

// The count runs downwards, and 50 minus the count is the number of sixteenths shown: 49 gives 320
// / 16 = 20, 40 gives 200, and 34 gives the full 320. Lower counts stay at full width. The line
// grows about x 400, so x is 400 less half the width.
TEST(FormPainter, TheVersionLineUnfoldsFromTheCentreInSixteenSteps) {
  EXPECT_EQ(StartupLineAt(800, 320, 49).width, 20);
  EXPECT_EQ(StartupLineAt(800, 320, 49).x, 390);
  EXPECT_EQ(StartupLineAt(800, 320, 40).width, 200);
  EXPECT_EQ(StartupLineAt(800, 320, 34).width, 320);
  EXPECT_EQ(StartupLineAt(800, 320, 34).x, 240);
  EXPECT_EQ(StartupLineAt(800, 320, 20).width, 320);
}

TEST(FormPainter, OnlyTheActiveWindowAndTheOneBelowShowThroughTheBackground) {
  constexpr int f = 20, rh = 24;
  ChScreen screen;
  const QSize form(1280, 40 * rh);
  screen.Resize(form.width(), form.height());
  ChWindowManager windows(screen);
  ChWindow main(windows), first(windows), second(windows), third(windows);
  main.Init(nullptr, "main", winstyle::Bare, 0, 0, 127, 63);
  main.Open();
  // The framed windows take separate column ranges, so the centre of one never lies within another
  // and each check below concerns a single window.
  first.Init(&main, "1", winstyle::Framed, 2, 2, 30, 10);
  first.Open();
  second.Init(&first, "2", winstyle::Framed, 40, 2, 60, 10);
  second.Open();
  third.Init(&second, "3", winstyle::Framed, 70, 2, 90, 10);
  third.Open();

  const QRegion background = BackgroundRegion(screen, windows.ShownWindows(), form);
  // A cell is half the font size wide, so a column is multiplied by f and then halved; a row is rh
  // pixels high.
  auto centre = [&](const ChWindow& w) {
    return QPoint((w.x1 + w.x2) / 2 * f / 2, (w.y1 + w.y2) / 2 * rh);
  };
  EXPECT_TRUE(background.contains(centre(first)));  // covered
  EXPECT_FALSE(background.contains(centre(second)));
  EXPECT_FALSE(background.contains(centre(third)));
  // The information line, the key bar and the status row are never covered.
  EXPECT_TRUE(background.contains(QPoint(5, (screen.KeyBarRow() - 2) * rh + 5)));
  EXPECT_FALSE(background.contains(QPoint(5, (screen.KeyBarRow() - 1) * rh + 5)));
}

TEST(FormPainter, TheClosingNoticeReplacesTheVersionLine) {
  ChScreen screen;
  const QSize form(1280, 40 * 24);
  screen.Resize(form.width(), form.height());
  CellPainter cells(screen.FontSize());
  FormLook look;
  look.versionLine = "V1.0.0";
  auto paint = [&] {
    QImage image(form, QImage::Format_RGB32);
    QPainter painter(&image);
    PaintForm(painter, cells, screen, {}, look, form, QRect(QPoint(0, 0), form));
    return image;
  };
  // Only pixels of exactly this colour count as ink, so blended glyph edges are left out.
  const QColor text = ToQColor(screen.ColorOf(color::WinHiFg));
  auto inkInBand = [&](const QImage& image, int top, int height) {
    int n = 0;
    for (int y = top; y < top + height; ++y)
      for (int x = 0; x < form.width(); ++x) n += image.pixelColor(x, y) == text;
    return n;
  };
  // For the height of 960 the version line starts at 480 and the notice at 384. The bands end
  // before 504 and 412, so ink of one is not counted for the other.
  const int lineTop = form.height() / 8 * 4, noticeTop = 2 * form.height() / 5;
  QImage shown = paint();
  EXPECT_GT(inkInBand(shown, lineTop, 24), 0);
  EXPECT_EQ(inkInBand(shown, noticeTop, 24), 0);
  look.closing = true;
  QImage closing = paint();
  EXPECT_EQ(inkInBand(closing, lineTop, 24), 0);
  EXPECT_GT(inkInBand(closing, noticeTop, 28), 0);
}

}  // namespace
}  // namespace qzt::shell

namespace qzt::shell {
namespace {

// Columns of the version line's row painted in `colour`: first and last, or -1.
std::pair<int, int> SpanOf(const QImage& image, int y, const QColor& colour) {
  // Gaps between the two ends are not noticed, so glyphs drawn over a box do not shorten its span.
  int first = -1, last = -1;
  for (int x = 0; x < image.width(); ++x) {
    if (image.pixelColor(x, y) != colour) continue;
    if (first < 0) first = x;
    last = x;
  }
  return {first, last};
}

TEST(FormPainter, TheStartUpDisplayUnfoldsTheVersionLineOnTheTitleColourThenShowsItPlain) {
  ChScreen screen;
  const QSize form(1280, 40 * 24);
  screen.Resize(form.width(), form.height());
  CellPainter cells(screen.FontSize());
  FormLook look;
  look.versionLine = " Copyright (C) Morvath/QZT  V1.0.0 ";
  look.autoCount = 40;
  const QRect line = VersionLineRect(cells, look.versionLine, form);
  auto paintAt = [&](int count) {
    look.startupLineCount = count;
    QImage image(form, QImage::Format_RGB32);
    QPainter painter(&image);
    PaintForm(painter, cells, screen, {}, look, form, QRect(QPoint(0, 0), form));
    return image;
  };
  // 35 half-width characters of 10 pixels: 350 pixels, centred from x 465; the line's top is
  // at a half of the form's height, 480.
  ASSERT_EQ(line, QRect(465, 480, 350, line.height()));
  const QColor box(0x66, 0x66, 0x66);      // the inactive title bar's grey
  const QColor screenBg(0x00, 0x22, 0x00);  // the screen's dark green
  const int y = 481;

  // 350 * 8 / 16 = 175 pixels about x 640 run from 552 to 726; pixel 551, just outside, must still
  // show the screen.
  const auto [first, last] = SpanOf(paintAt(42), y, box);  // 8 of 16 sixteenths: 175 pixels
  EXPECT_EQ(first, 552);
  EXPECT_EQ(last, 726);
  EXPECT_EQ(paintAt(42).pixelColor(551, y), screenBg);

  // Count 30 is past the sixteenth step, so the span is the whole line: 465 to 465 + 350 - 1 =
  // 814.
  const auto [allFirst, allLast] = SpanOf(paintAt(30), y, box);  // unfolded, still boxed
  EXPECT_EQ(allFirst, 465);
  EXPECT_EQ(allLast, 814);

  const QImage plain = paintAt(16);  // drawn once more in the colours of the main screen
  // A first column of -1 means that the row holds no pixel of the box colour at all.
  EXPECT_EQ(SpanOf(plain, y, box).first, -1);
  EXPECT_EQ(plain.pixelColor(466, y), screenBg);
}

}  // namespace
}  // namespace qzt::shell
