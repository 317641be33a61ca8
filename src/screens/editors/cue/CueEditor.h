#pragma once
// The cue program editor " キュー・プログラムの編集": a cursor over the lines of one cue
// program and over the fields of each line. Fields are set with the function keys shown for
// them or by typing; lines are inserted and deleted either as contents (cue numbers stay with
// their positions) or as whole numbered lines; blocks are cut and pasted through the spare
// line array; one step can be undone. The CUE file is written when the editor closes.
//
// Other screens (scene and chase editors, reference lists, data-set selector) are opened
// through ScreenLinks; without links those keys do nothing.
//
// The editor is also where lines are tried on the live system: test mode executes single
// lines and steps through them, time capture stamps start times from the running program
// clock or from the time code being read, and Shift+F5 and Shift+F6 run the program from
// here. While the editor is open the program's sounds are open and time code is read
// (CueLiveLinks), so that tests and captures behave as a real run does.
#include <algorithm>
#include <cstdint>
#include <functional>
#include <string>

#include "screens/ScreenContext.h"
#include "screens/ScreenLinks.h"
#include "screens/editors/cue/CueColumnLayout.h"
#include "screens/editors/cue/CueLevelMonitor.h"
#include "screens/editors/cue/CueLiveLinks.h"
#include "screens/panels/PartsStatusPanel.h"
#include "ui/ChList.h"
#include "ui/ChPopupMenu.h"
#include "ui/ChWindow.h"

namespace qzt {

inline constexpr const char* kCueEditorTitle = " キュー・プログラムの編集";
inline constexpr int kCueEditorHelp = 1017;

// Virtual keys of the fade adjustments with Shift: '/' adds 5 ticks, '`' takes 5 away.
inline constexpr int kKeyFadeUp = 0xBF;
inline constexpr int kKeyFadeDown = 0xC0;

// A block of lines being selected (1) or copied into the spare line array (2).
struct CueBlock {
  int state = 0;
  int program = 0;
  int first = 0;
  int end = 0;
  int Low() const { return first < end ? first : end; }
  int High() const { return first < end ? end : first; }
  int Lines() const { return High() - Low() + 1; }
};

// The source of a time capture: the program clock started at a typed time, or time code.
enum class CaptureSource { None = 0, InternalClock = 1, Timecode = 2 };

struct CueListState {
  int top = 0, row = 0, col = 0;
};

// What one step back needs: the line a key worked on, as it was before the key, and how
// the list stood. The code says what the key did (0: nothing to undo).
struct CueUndoRecord {
  int program = 0;
  int line = 0;
  CueLine bytes{};
  CueListState list;
  int code = 0;
};

enum class CueUndoCode {
  None = 0,
  CursorJump = 1,
  LineEdited = 2,
  LineDeleted = 3,
  LineInserted = 4,
  ContentsDeleted = 5,
  ContentsInserted = 6,
  NumberedDeleted = 7,
  NumberedInserted = 8,
};

class CueEditor {
 public:
  CueEditor(ScreenContext& context, ScreenLinks* links);
  CueEditor(const CueEditor&) = delete;
  CueEditor& operator=(const CueEditor&) = delete;

  void SetLinks(ScreenLinks* links) { links_ = links; }
  // The highest serial port opened (1..8, 0 for none): the port fields accept 1 to it.
  void SetLastOpenPort(std::function<int()> lastOpenPort) { lastOpenPort_ = std::move(lastOpenPort); }
  // The sounds, the time code and the run screen; without them (nullptr) the editor tests
  // lines on the engine only, and the runs from the editor are not offered.
  void SetLiveLinks(CueLiveLinks* live) { live_ = live; }

  // Refused while open.
  void Open(ChWindow* parent);
  bool IsOpen() const { return open_; }
  ChWindow* Window() { return open_ ? &window_ : nullptr; }

  int Program() const { return program_; }
  int CursorLine() const { return list_.top + list_.row; }
  int CursorField() const { return list_.col; }
  const ChList& List() const { return list_; }
  // Puts the cursor on a line and field (clicks and tests); out-of-range values are limited.
  void MoveCursor(int line, int field);
  int DisplayFilter() const { return filter_; }
  const CueBlock& Block() const { return block_; }
  const CueUndoRecord& UndoRecord() const { return undo_; }
  bool Searching() const { return search_ != Search::None; }
  bool Testing() const { return testing_; }
  // The line test mode executed last, -1 when none.
  int LastExecutedLine() const { return lastExecuted_; }
  CaptureSource Capturing() const { return capture_; }
  // The time a capture stamps now (1/100 s).
  int32_t CaptureTime() const;
  const CueLevelMonitor& LevelMonitor() const { return monitor_; }

  int Key(int key, ShiftState shift);
  int Mouse(int column, int row, MouseButton button, ShiftState shift);
  int Refresh();

 private:
  enum class Search { None, Scene, Chase };
  // What a child window that closes brings back.
  enum class Pending { None, SceneList, ChaseList, Editor, DataSet, TypeMenu, FileMenu, RunScreen };

  // --- CueEditor.cpp: life, cursor, undo ---
  int Close();
  void SwitchProgram(int program);
  void RestoreCursor();
  void SaveCursor();
  void UpdateRows();
  void SetColumnsOfLine(int line);
  bool CursorKey(int key, ShiftState shift);
  void NextField();
  void TakeUndoRecord();
  void PerformUndo();
  CueListState ListState() const;
  void RestoreListState(const CueListState& state);
  void Reactivated();
  // The engine reads the program it plays: every change is made with its mutex held.
  template <class F>
  void Edit(F&& f) {
    ctx_.engine.WithLock([&](Composition&) { f(); });
  }
  CueLine& Line(int index);
  const CueLine& Line(int index) const;
  int Size() const;
  int MaxCues() const;
  void Refuse(const char* message);
  // The cell where a line input for this field of the cursor row starts.
  int FieldColumn(int field) const;
  int CursorRow() const;
  int InputRow() const { return window_.y2 - 1; }
  // The list's rows while editing: from below the captions to above the separator bar.
  int EditingRows() const { return std::max(window_.height - 6, 1); }

  // --- CueEditorLineKeys.cpp: cue-number field, Shift keys, block, insert and delete ---
  bool NumberFieldKey(int key);
  bool ShiftKey(int key);
  bool LineKey(int key);
  void ChooseProgram();
  void EditProgramName();
  void CopyProgram();
  void CopyBlock();
  void CutBlock();
  void PasteBlock();
  void CueNumberEntry(int key);
  bool InsertNumberedAt(int line, uint32_t cueNo);
  void NumberedInsertKey();
  void StartDiskRead();
  void FinishDiskRead();
  bool Confirm(const char* question);

  // --- CueEditorTimeKeys.cpp: start-time fields and the time import ---
  bool TimeFieldKey(int key);
  void TimeShift(bool later);
  // A time typed after the prompt `lead` + "x) = " (or "xx) = " for frames); false when cancelled.
  bool AskTime(const std::string& lead, uint32_t& value);
  void TimeEntry(int key);
  void ImportTimes();
  std::uint32_t TimeInputMode() const;

  // --- CueEditorFieldKeys.cpp: the type field and the fields of each Type ---
  bool TypeFieldKey(int key);
  void ApplyType(int16_t type);
  bool KindFieldKey(int key, ShiftState shift);
  bool FunctionOnField(const CueFieldPlace& place, int key);
  bool DigitOnField(const CueFieldPlace& place, int key);
  bool TextOnField(const CueFieldPlace& place);
  bool SceneEntry(const CueFieldPlace& place, int key);
  bool ChaseEntry(int key);
  bool SetScene(int line, int item, int slot);
  bool SetChase(int line, int chase);
  void OpenFileMenu(bool recording);
  void StartSearch(Search kind);
  bool SearchKey(int key);
  bool AdjustFade(int key);
  bool IntegerInput(const CueFieldPlace& place, int key, int low, int high, int& value);
  bool RealInput(const CueFieldPlace& place, int key, double high, int maxLength, double& value);

  // --- CueEditorTest.cpp: test mode and the runs from the editor ---
  void StartTest();
  bool TestKey(int key, ShiftState shift);
  void StepTest(int direction);
  void ExecuteTestLine(int line);
  void EndTest();
  void RunFromEditor(int clock);
  void RunScreenClosed();
  // Makes this program the one the run screen plays.
  void MakeRunnerProgram();
  // The rows below the list (level monitor and panel) blanked, the separator bar left alone.
  void ClearBelowList();
  void DrawTestPanels(bool all);

  // --- CueEditorCapture.cpp: time capture ---
  void StartInternalCapture();
  void StartTimecodeCapture();
  bool CaptureKey(int key, ShiftState shift);
  void StampCursorLine();
  void EndCapture();

  // --- CueEditorDraw.cpp ---
  void DrawAll();
  void DrawHeader();
  void DrawRows();
  void DrawRow(int line, int pageRow);
  void DrawStrip(int line, int dy, bool dim);
  void DrawKeyBar();
  void DrawStatus();
  std::string ModeHeaderText() const;

  ScreenContext& ctx_;
  ScreenLinks* links_;
  std::function<int()> lastOpenPort_;
  CueLiveLinks* live_ = nullptr;
  ChWindow window_;
  ChPopupMenu menu_;
  ChList list_;
  bool open_ = false;

  int program_ = 0;
  CueListState saved_[kCuePrograms];  // the cursor of each program
  int filter_ = 0;
  CueBlock block_;
  CueUndoRecord undo_;
  int reversalLine_ = -1;
  bool shiftBar_ = false;

  Search search_ = Search::None;
  int searchNumber_ = 0;  // scene number or chase number shown
  int searchTarget_ = -1;  // scene slot or chase index; -1: no such scene

  bool testing_ = false;
  int lastExecuted_ = -1;
  CueLevelMonitor monitor_;
  PartsStatusView panelShown_;
  bool panelValid_ = false;  // panelShown_ is on the screen

  CaptureSource capture_ = CaptureSource::None;
  std::string headerShown_;  // the mode text last drawn in the header

  Pending pending_ = Pending::None;
  int pendingLine_ = 0;
  int pendingItem_ = 0;
  std::string diskFolder_;
};

}  // namespace qzt
