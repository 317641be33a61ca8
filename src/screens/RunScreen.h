#pragma once
// The cue program run screen: shows one run of the cue runner (state, program time, the last
// and next cues, the 512 levels) and takes the operator's keys for it. The runner does the
// work; every call into it is made with the engine mutex held, and what the screen shows is
// copied out under the lock first and drawn after it is released.
#include <optional>
#include <string>

#include "engine/Composition.h"
#include "engine/CueRunner.h"
#include "screens/RunPlaybackSource.h"
#include "screens/RunScreenClock.h"
#include "screens/ScreenContext.h"
#include "ui/ChWindow.h"

namespace qzt {

// Fields the cursor can stand on before the start.
enum class RunField { Program = 0, TopCue = 1, EndCue = 2 };

inline constexpr const char* kTopAfterEndMessage = "トップ・エンドキューの指定が不正です";
inline constexpr const char* kBadCueNoMessage = "不正なキューNo.です";
inline constexpr const char* kBlackoutQuestion = "暗転してもいいですか ?";
inline constexpr const char* kStopQuestion = "停止していいですか ?";

// Where things are on the run screen (offsets inside the window).
namespace runlayout {
constexpr int Right = 103;  // the window spans columns 0..103 and rows 0..28
constexpr int Bottom = 28;
constexpr int StatusRow = 1;
constexpr int ProgramRow = 2;
constexpr int ModeRow = 3;
constexpr int TopRow = 4;
constexpr int EndRow = 5;
constexpr int LastCueRow = 6;
constexpr int NextCueRow = 7;
constexpr int FollowingCues = 2;  // rows after the next cue
constexpr int LevelHeadingRow = 10;
constexpr int LevelNumberRow = 11;
constexpr int LevelFirstRow = 12;  // 16 rows of 32 levels
constexpr int LevelsPerRow = 32;
constexpr int LevelRowLabelX = 2;
constexpr int LevelFirstX = 6;
constexpr int LevelCellWidth = 3;
constexpr int ValueX = 13;  // values of the program, mode, top and end fields
constexpr int ClockX = 11;
constexpr int WallClockX = 74;
constexpr int CueLineX = 10;
// The sound and the DMX recording playing beside the run, right of the top and end cue.
constexpr int PlaybackX = 64;
constexpr int SoundRow = TopRow;
constexpr int DmxPlayRow = EndRow;
}  // namespace runlayout

class RunScreen {
 public:
  RunScreen(ScreenContext& context, WallClockFn wallClock);
  // Where the sound and DMX play rows come from; without one they show their empty pattern.
  void SetPlaybackSource(const RunPlaybackSource* source) { playback_ = source; }
  RunScreen(const RunScreen&) = delete;
  RunScreen& operator=(const RunScreen&) = delete;

  // Opens the run in the runner and the window over `parent`. 1 when opened, 0 when a run
  // screen (or a run) is open already.
  int Open(ChWindow* parent, int clock, int kind);
  // Closes the run and the window; 1 when one was open.
  int Close();
  bool IsOpen() const { return open_; }
  ChWindow* Window() { return open_ ? &window_ : nullptr; }

  bool TriggerRunActive() const;
  // The Enter key of a trigger run.
  void StepTriggerRun();

  RunField Cursor() const { return cursor_; }

  // The window's handlers.
  int Key(int key, ShiftState shift);
  int Mouse(int column, int row, MouseButton button, ShiftState shift);
  int Refresh();

 private:
  // What one drawing shows, copied out under the engine mutex.
  struct View {
    CueRunnerState run;
    bool over = false;
    bool generating = false;
    bool codeValid = false;
    bool hold = false;
    int following[runlayout::FollowingCues] = {-1, -1};
    LevelFrame levels{};
    WallTime now;
    PlaybackShown sound;
    PlaybackShown dmxPlay;
  };

  View TakeView();
  void DrawAll();
  void Draw(const View& v);
  void DrawStatusRow(const View& v);
  void DrawFields(const View& v);
  void DrawCues(const View& v);
  void DrawLevels(const View& v);
  void DrawPlayback(const View& v);
  // One cue line of `program`, or the empty pattern for index -1.
  void DrawCueRow(int dy, int index, int program);
  void Put(int dx, int dy, const std::string& utf8, int fg, int bg);

  int StartKey();
  int StopKey();
  void FieldInput(int key);
  void ModeKey(int fkey);
  // The cue number of a line of the program, "  --- " past its end.
  std::string CueFieldText(int program, int index, int cueCount) const;

  ScreenContext& ctx_;
  WallClockFn wallClock_;
  const RunPlaybackSource* playback_ = nullptr;
  ChWindow window_;
  bool open_ = false;
  int clock_ = 0;
  RunField cursor_ = RunField::Program;
  RunField drawnCursor_ = RunField::Program;
  std::optional<View> shown_;  // what is on the screen; empty: draw everything
};

}  // namespace qzt
