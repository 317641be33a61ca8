#pragma once
// The time-code generator screen " タイムコード・ジェネレート": sets the generator's start
// time and level, starts and stops the generator (LTC on the audio output or MTC on the MIDI
// output), and tests the reader, showing the time it receives and the input level.
#include "engine/timecode/TimecodeUnit.h"
#include "screens/ScreenContext.h"
#include "ui/ChWindow.h"

namespace qzt {

inline constexpr const char* kTimecodeGeneratorTitle = " タイムコード・ジェネレート";
inline constexpr const char* kTimecodeGeneratorKeys = "$$$$ 開始| 停止|$ 読ﾃｽﾄ|$$ヘルプ|メﾆｭｰ";
inline constexpr const char* kGeneratingStatus = "タイムコード・ジエネレート中...";
inline constexpr const char* kReadTestStatus = "タイムコード・読み込みテスト中...";
inline constexpr const char* kNoTimecodeOutput = "タイムコードを出力できません";
inline constexpr int kTimecodeGeneratorHelp = 1028;

namespace tcglayout {
constexpr int Width = 40;   // the window's columns, frame included
constexpr int Height = 9;   // rows, frame included
constexpr int HeadRow = 2;
constexpr int FieldRow = 3;
constexpr int ReceivedRow = 5;
constexpr int LevelRow = 6;
constexpr int FieldX[5] = {3, 6, 9, 12, 16};  // hours, minutes, seconds, frames, level
constexpr int FieldWidth[5] = {2, 2, 2, 2, 3};
constexpr int LevelBarCells = 32;
}  // namespace tcglayout

enum TimecodeGeneratorField { FieldHours, FieldMinutes, FieldSeconds, FieldFrames, FieldLevel };

class TimecodeGeneratorScreen {
 public:
  TimecodeGeneratorScreen(ScreenContext& context, TimecodeUnit& timecode);
  TimecodeGeneratorScreen(const TimecodeGeneratorScreen&) = delete;
  TimecodeGeneratorScreen& operator=(const TimecodeGeneratorScreen&) = delete;

  // Does nothing while the screen is open.
  void Open(ChWindow* parent);
  bool IsOpen() const { return open_; }
  ChWindow* Window() { return open_ ? &window_ : nullptr; }
  int Field() const { return field_; }

  int Key(int key, ShiftState shift);
  int Mouse(int column, int row, MouseButton button, ShiftState shift);
  int Refresh();

 private:
  void FieldInput(int key);
  void StopAll();
  TimecodeView View();
  void DrawAll();
  void DrawFields(const TimecodeView& v);
  void DrawReceived(const TimecodeView& v);
  void Put(int dx, int dy, const std::string& utf8, int fg, int bg);

  ScreenContext& ctx_;
  TimecodeUnit& timecode_;
  ChWindow window_;
  bool open_ = false;
  int field_ = FieldHours;
};

}  // namespace qzt
