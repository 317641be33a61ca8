// The scene editor's colour tools on the desktop: what they report to the editor while shown
// and once when closed.
#include <QSpinBox>
#include <QTabWidget>
#include <gtest/gtest.h>

#include "shell/dialogs/GradationDialog.h"
#include "shell/dialogs/PaletteDialog.h"

namespace qzt::shell {
namespace {

// A closing is an event that Poll hands out once: the first Poll after reject or accept gives
// ClosedCancel or ClosedOk, the next gives Hidden. HideQuietly goes straight to Hidden, so no
// closing is reported after it.
TEST(PaletteDialog, ReportsTheOutputColourWhileShownAndItsClosingOnce) {
  PaletteDialog dialog;
  PaletteToolSettings settings;
  settings.bit16 = true;
  settings.interval = 3;  // below the 16-bit minimum
  settings.first = 9;
  settings.last = 20;
  ASSERT_TRUE(dialog.ShowWith(settings));
  EXPECT_FALSE(dialog.ShowWith(settings));  // already shown

  dialog.SetPicked({200, 100, 0});
  // A brightness of -51 leaves 204/255 = 0.8 of a channel, so the picked 200, 100, 0 comes out as
  // 160, 80, 0.
  dialog.SetBrightness(-51);
  PaletteToolState state = dialog.Poll();
  EXPECT_EQ(state.phase, ColorToolPhase::Shown);
  EXPECT_EQ(state.output, (RgbColor{160, 80, 0}));
  EXPECT_TRUE(state.settings.bit16);
  // The interval of 3 has been raised to 6, while the range 9..20 comes back unchanged.
  EXPECT_EQ(state.settings.interval, 6);
  EXPECT_EQ(state.settings.first, 9);
  EXPECT_EQ(state.settings.last, 20);
  EXPECT_FALSE(state.imageChanged);

  dialog.reject();
  EXPECT_EQ(dialog.Poll().phase, ColorToolPhase::ClosedCancel);
  EXPECT_EQ(dialog.Poll().phase, ColorToolPhase::Hidden);

  ASSERT_TRUE(dialog.ShowWith(settings));
  dialog.accept();
  EXPECT_EQ(dialog.Poll().phase, ColorToolPhase::ClosedOk);
  // A closing that has been polled leaves the dialog ready to be shown again.
  ASSERT_TRUE(dialog.ShowWith(settings));
  dialog.HideQuietly();
  EXPECT_EQ(dialog.Poll().phase, ColorToolPhase::Hidden);
  EXPECT_FALSE(dialog.LoadPicture("/nonexistent/palette.bmp"));
}

TEST(GradationDialog, ReportsItsColoursModeAndRange) {
  GradationDialog dialog;
  GradationToolSettings settings;
  settings.mode = 3;
  settings.first = 0;
  settings.last = 29;
  ASSERT_TRUE(dialog.ShowWith(settings));
  // SetColor writes to the selected panel, so the selection must come first; panel 2 is the right
  // colour.
  dialog.SelectPanel(2);
  dialog.SetColor({1, 2, 3});
  dialog.SetWhite(10);
  const GradationToolState state = dialog.Poll();
  EXPECT_EQ(state.phase, ColorToolPhase::Shown);
  EXPECT_EQ(state.colors.mode, 3);
  EXPECT_EQ(state.colors.right, (RgbColor{1, 2, 3}));
  EXPECT_EQ(state.colors.white, 10);
  EXPECT_EQ(state.settings.last, 29);
  EXPECT_GT(state.stripWidth, 1);
  EXPECT_TRUE(state.settings.placement.Sizeable);
  EXPECT_GT(state.settings.placement.Width, 0);

  dialog.SetMode(0);  // one colour: the right panel cannot stay selected
  // The selection has left panel 2, so the same call now changes the left colour.
  dialog.SetColor({9, 9, 9});
  EXPECT_EQ(dialog.Poll().colors.left, (RgbColor{9, 9, 9}));
  dialog.accept();
  EXPECT_EQ(dialog.Poll().phase, ColorToolPhase::ClosedOk);
  EXPECT_EQ(dialog.Poll().phase, ColorToolPhase::Hidden);
}

TEST(ColorToolDialogs, StandWhereTheSettingsPutThem) {
  PaletteDialog dialog;
  PaletteToolSettings settings;
  settings.placed = true;
  // The first four numbers are Left, Top, Width and Height, which Poll must give back unchanged.
  settings.placement = {40, 30, 500, 520, true};
  settings.displaySize = 400;
  dialog.ShowWith(settings);
  const DialogPlacement placed = dialog.Poll().settings.placement;
  EXPECT_EQ(placed.Left, 40);
  EXPECT_EQ(placed.Top, 30);
  EXPECT_EQ(placed.Width, 500);
  EXPECT_EQ(placed.Height, 520);
  for (const QTabWidget* tabs : dialog.findChildren<QTabWidget*>())
    EXPECT_GE(tabs->currentWidget()->minimumWidth(), 400);  // the palette area's size setting
  dialog.HideQuietly();
}

TEST(ColorToolDialogs, NarrowRangesAreMarked) {
  PaletteDialog dialog;
  PaletteToolSettings settings;
  settings.first = 0;
  settings.last = 4;  // channels 1..5: too narrow
  dialog.ShowWith(settings);
  const auto boxes = dialog.findChildren<QSpinBox*>();
  int marked = 0;
  // A marked box is recognised by its style sheet, which is empty on the others. The range 0..4
  // spans five channels and marks exactly two boxes.
  for (const QSpinBox* box : boxes) marked += box->styleSheet().isEmpty() ? 0 : 1;
  EXPECT_EQ(marked, 2);
  dialog.HideQuietly();
}

}  // namespace
}  // namespace qzt::shell
