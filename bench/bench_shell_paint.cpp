// Painting the character screen in the Qt shell: a full repaint of all 128 x 64 cells at
// FontSize 20 (target: under 8 ms), and a screen whose every row is written again unchanged,
// which must leave nothing to repaint (the invalid-cell count is reported as a counter).
#include <benchmark/benchmark.h>

#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <string>

#include "shell/CellPainter.h"
#include "ui/ChScreen.h"
#include "ui/ColorSet.h"

namespace {

using namespace qzt;

constexpr int kFont = 20;

// Every cell in use: text in half- and full-width characters, level glyphs, colours that
// change along the row, button edges and raised bars.
void WriteCells(ChScreen& screen) {
  for (int row = 0; row < kGridRows; ++row) {
    if (row == screen.KeyBarRow()) continue;  // the key bar's own row
    screen.Locate(0, row);
    for (int block = 0; block < 8; ++block) {
      screen.SetColors(block % 2 ? color::WinFg : color::HeaderY, block % 3 ? color::WinBg : color::Cursor);
      screen.SetAttr(block == 5 ? cellattr::Button : block == 7 && row % 8 == 0 ? cellattr::RaisedBar : 0);
      switch (block % 4) {
        case 0: screen.Print("Scene 0123"); break;
        case 1: screen.Print("照明シーン"); break;
        case 2: screen.PrintLevelPair(row * 4, 255 - row * 4); screen.PrintLevel(128, color::HeaderG); screen.PrintSpaces(4); break;
        default: screen.Print("ｼｰﾝ ﾃｽﾄ 12"); break;
      }
      screen.PrintSpaces(16 - (screen.Column() % 16 == 0 ? 16 : screen.Column() % 16));
    }
  }
  screen.SetAttr(0);
  screen.SetFuncKeys("シーン|チｪｲｽ|キュー|年ﾀｲﾏｰ|内ｸﾛｯｸ|時ｺｰﾄﾞ|ﾄﾘｶﾞｰ|年ﾀｲﾏｰ| 設定|その他|ヘルプ| 終了");
}

void FillScreen(ChScreen& screen) {
  screen.Resize(kGridColumns * CellWidth(kFont), kGridRows * RowHeight(kFont));
  WriteCells(screen);
}

void BM_FullRepaint128x64(benchmark::State& state) {
  ChScreen screen;
  FillScreen(screen);
  shell::CellPainter cells(kFont);
  QImage image(kGridColumns * CellWidth(kFont), kGridRows * RowHeight(kFont), QImage::Format_RGB32);
  {  // the glyph cache fills on the first paint, as it does in the program
    QPainter painter(&image);
    cells.PaintRows(painter, screen);
  }
  for (auto _ : state) {
    QPainter painter(&image);
    cells.PaintRows(painter, screen);
    painter.end();
    benchmark::DoNotOptimize(image.constBits());
  }
  state.counters["cells"] = kGridColumns * kGridRows;
}
BENCHMARK(BM_FullRepaint128x64)->Unit(benchmark::kMillisecond);

void BM_RedrawUnchangedScreen(benchmark::State& state) {
  ChScreen screen;
  FillScreen(screen);
  screen.ClearInvalid();
  std::size_t invalid = 0;
  for (auto _ : state) {
    WriteCells(screen);  // every cell and the key bar written again, unchanged
    invalid += screen.InvalidCells().size() + (screen.AllInvalid() ? 1 : 0);
  }
  state.counters["invalid_rects"] = double(invalid);
}
BENCHMARK(BM_RedrawUnchangedScreen)->Unit(benchmark::kMicrosecond);

}  // namespace

int main(int argc, char** argv) {
  if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  QGuiApplication app(argc, argv);
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
