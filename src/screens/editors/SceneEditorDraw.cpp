// Drawing the scene editor: the number and name line, the column header, the channel grid
// and the key bar. Called on every tick, so the grid is built from plain bytes; writing the
// same cells again repaints nothing.
#include <cstdio>
#include <cstring>

#include "screens/editors/SceneEditor.h"
#include "screens/editors/SceneLevels.h"
#include "ui/ByteFormat.h"

namespace qzt {
namespace {

constexpr const char* kCaptureKeys = "$$$$$$$ 記録|$$$ 中断";
constexpr const char* kShiftKeys = "$$$No.-１| 選択| 確定|$ 貼付|ﾊﾟﾚｯﾄ|×倍率|ｼﾌﾄｼｰﾝ|グラデ";
constexpr const char* kSceneKeys = "ｼｰﾝNo.|ｼｰﾝ名 | 一覧|No.+１|外入力|外修正| 複写|+1複写|表示換|$ヘルプ|メﾆｭｰ";
constexpr const char* kNoSceneKeys = "ｼｰﾝNo.|$ 一覧|$$$$$表示換|$ヘルプ|メﾆｭｰ";

// Shown value of a level: ".." / "..." for 0, "FF" for 100 %.
void LevelText(int level, bool percent, char* out) {
  if (percent) {
    const int p = LevelToPercent(level);
    if (p == 0)
      std::snprintf(out, 4, "..");
    else if (p == 100)
      std::snprintf(out, 4, "FF");
    else
      std::snprintf(out, 4, "%02d", p);
  } else if (level == 0) {
    std::snprintf(out, 4, "...");
  } else {
    std::snprintf(out, 4, "%3d", level);
  }
}

}  // namespace

void SceneEditor::DrawAll() {
  DrawHeader();
  DrawColumnHeader();
  DrawGrid();
  DrawKeyBar();
}

void SceneEditor::DrawHeader() {
  ChScreen& s = ctx_.screen;
  s.SetColors(color::HeaderC, color::WinBg);
  window_.WinLocate(2, 1);
  s.PrintSjis("No.");
  window_.WinLocate(12, 1);
  s.Print("名前");
  s.SetNormal();
  window_.WinLocate(6, 1);
  if (SceneChosen())
    s.PrintInt("%4d", working_.Number);
  else
    s.PrintSjis("___ ");
  window_.WinLocate(17, 1);
  s.PrintSjis(FitSjis(std::string_view(working_.Name, strnlen(working_.Name, kNameWidth)), 20));
  s.SetColors(color::WinHiFg, color::WinBg);
  window_.WinLocate(40, 1);
  s.Print("出力 ch.: ");
  s.PrintInt("%3d", CursorChannel());
  s.SetNormal();
}

void SceneEditor::DrawColumnHeader() {
  ChScreen& s = ctx_.screen;
  const bool percent = PercentMode();
  window_.WinLocate(1, 2);
  s.SetColors(color::WinNgFg, color::HeaderB);
  s.PrintSpaces(5);
  s.SetColors(color::WinNgFg, color::WinHiBg);
  s.SetAttr(cellattr::Button);
  s.PrintSjis(" +1 ");
  s.SetAttr(0);
  std::string text;
  char cell[8];
  for (int c = 2; c <= list_.columns; ++c) {
    std::snprintf(cell, sizeof cell, percent ? "%2d " : "%3d ", c);
    text += cell;
  }
  text += ' ';
  s.PrintSjis(text);
  s.SetNormal();
}

void SceneEditor::DrawGrid() {
  ChScreen& s = ctx_.screen;
  const bool percent = PercentMode();
  const int width = CellWidth();
  const int fullShown = percent ? 100 : 255;
  char text[8];
  for (int r = 0; r < list_.pageRows; ++r) {
    const int listRow = list_.top + r;
    window_.WinLocate(1, 3 + r);
    s.SetColors(color::WinNgFg, color::HeaderB);
    std::snprintf(text, sizeof text, " %3d ", listRow * list_.columns);
    s.PrintSjis(text);
    s.SetNormal();
    s.PrintSjis(" ");
    for (int c = 0; c < list_.columns; ++c) {
      const int index = listRow * list_.columns + c;
      if (index >= kChannels) {
        s.SetNormal();
        s.PrintSpaces(width);
        continue;
      }
      const int level = working_.Levels[index];
      const int shown = percent ? LevelToPercent(level) : level;
      const int fg = shown == 0 ? color::WinNgFg : shown == fullShown ? color::HeaderY : color::WinFg;
      int bg = color::WinBg;
      if (r == list_.row && c == list_.col)
        bg = color::Cursor;
      else if (block_.active && index >= block_.first && index <= block_.last)
        bg = color::HeaderM;
      s.SetColors(fg, bg);
      LevelText(level, percent, text);
      s.PrintSjis(text);
      s.SetNormal();
      s.PrintSjis(" ");
    }
    if (percent) s.PrintSjis(" ");  // the last blank under the header's; raw rows end at the frame
  }
  s.SetNormal();
}

void SceneEditor::DrawKeyBar() {
  if (asking_ || !open_ || ctx_.windows.Active() != &window_) return;
  const char* keys = capture_ != CaptureMode::Off ? kCaptureKeys
                     : !SceneChosen()             ? kNoSceneKeys
                     : shiftHeld_                 ? kShiftKeys
                                                  : kSceneKeys;
  if (ctx_.screen.FuncKeyText() != keys) ctx_.screen.SetFuncKeys(keys);
}

}  // namespace qzt
