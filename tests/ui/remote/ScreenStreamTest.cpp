#include "ui/remote/ScreenStream.h"

#include <gtest/gtest.h>

#include <random>

#include "ui/ColorSet.h"

namespace qzt::seam {
namespace {

// What a viewer keeps: the grid as the stream told it, colours as sent (0xRRGGBB).
struct ViewerGrid {
  struct Cell {
    unsigned char ch = 0;
    std::uint32_t fg = 0, bg = 0, attr = 0;
    bool operator==(const Cell&) const = default;
  };
  Cell cells[kGridRows][kGridColumns];

  void Apply(const Cells& message) {
    for (const CellRun& run : message.runs)
      for (std::size_t k = 0; k < run.bytes.size(); ++k)
        cells[run.row][run.column + k] = {static_cast<unsigned char>(run.bytes[k]), run.fg,
                                          run.bg, run.attr};
  }
  // The first visible cell that differs from the screen, as "column,row", or "".
  std::string FirstDifference(const ChScreen& screen) const {
    for (int r = 0; r < screen.VisibleRows(); ++r)
      for (int c = 0; c < screen.VisibleColumns(); ++c) {
        const ChCell& s = screen.Cell(c, r);
        if (!(cells[r][c] == Cell{s.ch, SeamColor(s.fg), SeamColor(s.bg), s.attr}))
          return std::to_string(c) + "," + std::to_string(r);
      }
    return "";
  }
};

// The whole grid visible: FontSize 20 gives 128 columns at 1280 pixels, 64 rows at 1536.
void ShowWholeGrid(ChScreen& screen) { screen.Resize(128 * 10, 64 * 24); }

// A busy screen as the run screens draw it: a title line, labelled rows of channel levels in
// several colours, Japanese names, a framed button row and the key bar.
void DrawTypicalScreen(ChScreen& screen) {
  screen.SetFuncKeys("実行|停止|-|編集|$|保存|読込|-|終了");
  screen.Locate(0, 0);
  screen.SetColors(color::TitleFg, color::TitleAct);
  screen.Print(" シーン実行  Scene 12  照明 ステージ前 ");
  for (int row = 1; row < screen.KeyBarRow() - 1; ++row) {
    screen.Locate(0, row);
    screen.SetNormal();
    screen.PrintInt("%3lld ", row);
    screen.SetColors(color::WinHiFg, color::WinHiBg);
    screen.Print(row % 3 == 0 ? "客席照明" : "Spot L  ");
    for (int ch = 0; ch < 24; ++ch) {
      screen.SetNormal();
      screen.Print(" ");
      screen.PrintLevel((row * 37 + ch * 11) % 256, color::HeaderG + ch % 4);
      screen.PrintLevel((row * 13 + ch * 7) % 256, color::HeaderY);
    }
  }
  screen.Locate(2, screen.KeyBarRow() - 1);
  screen.SetAttr(cellattr::Button);
  screen.SetColors(color::WinFg, color::Button);
  screen.Print(" ＯＫ ");
  screen.SetAttr(0);
}

TEST(ScreenStream, AFullRepaintOfABusyScreenStaysUnder64KiB) {
  ChScreen screen;
  ShowWholeGrid(screen);
  DrawTypicalScreen(screen);
  ScreenStream stream;
  stream.Reset();
  const Cells changes = stream.Changes(screen);
  const Cells frame = stream.Frame();
  EXPECT_EQ(changes, frame) << "after Reset every visible cell is a change";

  const std::string bytes = Encode(ServerMessage{frame});
  EXPECT_LT(bytes.size(), 64u * 1024) << bytes.size();
  ViewerGrid viewer;
  const auto decoded = DecodeServerMessage(std::string_view(bytes).substr(kLengthPrefixSize));
  ASSERT_TRUE(decoded.message) << DecodeErrorName(decoded.error);
  viewer.Apply(std::get<Cells>(*decoded.message));
  EXPECT_EQ(viewer.FirstDifference(screen), "");
  RecordProperty("FullFrameBytes", static_cast<int>(bytes.size()));
}

TEST(ScreenStream, OneChangedCellIsOneSmallRunWithColoursInRgbOrder) {
  ChScreen screen;
  ShowWholeGrid(screen);
  DrawTypicalScreen(screen);
  ScreenStream stream;
  stream.Changes(screen);
  EXPECT_TRUE(stream.Changes(screen).runs.empty()) << "nothing changed";

  screen.Locate(40, 20);
  screen.SetFgValue(0x0000FF);  // red, held as 0x00BBGGRR
  screen.SetBgValue(0x00FF00);  // green
  screen.Print("X");
  const Cells changes = stream.Changes(screen);
  ASSERT_EQ(changes.runs.size(), 1u);
  EXPECT_EQ(changes.runs[0], (CellRun{20, 40, 0xFF0000, 0x00FF00, 0, "X"}));
  EXPECT_LE(Encode(ServerMessage{changes}).size(), 24u);
}

TEST(ScreenStream, ATwoByteCharacterGoesOutWholeWhenOnlyItsTrailByteChanged) {
  ChScreen screen;
  ShowWholeGrid(screen);
  screen.Locate(10, 3);
  screen.Print("あ");  // 82 A0
  ScreenStream stream;
  stream.Changes(screen);
  screen.Locate(10, 3);
  screen.Print("い");  // 82 A2: the lead byte stays
  const Cells changes = stream.Changes(screen);
  ASSERT_EQ(changes.runs.size(), 1u);
  EXPECT_EQ(changes.runs[0].column, 10);
  EXPECT_EQ(changes.runs[0].bytes, "\x82\xA2");
}

TEST(ScreenStream, ChangesCloseTogetherShareARunAndFarApartDoNot) {
  ChScreen screen;
  ShowWholeGrid(screen);
  ScreenStream stream;
  stream.Changes(screen);
  screen.Locate(0, 5);
  screen.Print("A");
  screen.Locate(5, 5);
  screen.Print("B");  // four blanks between: cheaper inside one run
  screen.Locate(60, 5);
  screen.Print("C");  // far away: a run of its own
  const Cells changes = stream.Changes(screen);
  ASSERT_EQ(changes.runs.size(), 2u);
  EXPECT_EQ(changes.runs[0].bytes, "A    B");
  EXPECT_EQ(changes.runs[1].bytes, "C");
}

TEST(ScreenStream, ANewVisibleAreaOrAResetSendsEveryVisibleCellAgain) {
  ChScreen screen;
  screen.Resize(100 * 10, 40 * 24);  // 100 x 40
  ScreenStream stream;
  stream.Changes(screen);
  auto cellCount = [](const Cells& cells) {
    std::size_t n = 0;
    for (const CellRun& run : cells.runs) n += run.bytes.size();
    return n;
  };
  ShowWholeGrid(screen);
  EXPECT_EQ(cellCount(stream.Changes(screen)), 128u * 64);
  EXPECT_TRUE(stream.Changes(screen).runs.empty());
  stream.Reset();
  EXPECT_EQ(cellCount(stream.Changes(screen)), 128u * 64);
}

// Many random edits, each tick's changes applied to a viewer's grid: the viewer always holds
// exactly what the screen shows.
TEST(ScreenStream, AViewerFollowingTheChangesAlwaysMatchesTheScreen) {
  ChScreen screen;
  ShowWholeGrid(screen);
  DrawTypicalScreen(screen);
  ScreenStream stream;
  ViewerGrid viewer;
  viewer.Apply(stream.Changes(screen));
  std::mt19937 random(7);
  const std::vector<std::string> texts = {"A", "あい", "ｼｰﾝ", "  ", "全角と半角 mixed", "■"};
  for (int tick = 0; tick < 300; ++tick) {
    for (int edit = random() % 4; edit >= 0; --edit) {
      screen.Locate(random() % 128, random() % 64);
      screen.SetFgValue(random() % 3 == 0 ? 0x123456 : 0xFFFFFF);
      screen.SetBgValue(random() % 2 ? 0x002200 : 0x333322);
      screen.SetAttr(random() % 5 == 0 ? cellattr::RaisedBar : 0);
      if (random() % 3 == 0)
        screen.PrintLevel(random() % 256, color::HeaderR);
      else
        screen.Print(texts[random() % texts.size()]);
    }
    viewer.Apply(stream.Changes(screen));
    ASSERT_EQ(viewer.FirstDifference(screen), "") << "tick " << tick;
  }
}

}  // namespace
}  // namespace qzt::seam
