#pragma once
// The response screen " 外部要因に対する動作設定": edits what the appearance and loss of time
// code and each contact input start (event table). Every change is written to the EVT file
// at once; a write that failed is tried again when the screen closes or the program ends.
#include <string>

#include "screens/EventResponseTexts.h"
#include "screens/ScreenContext.h"
#include "ui/ChList.h"
#include "ui/ChWindow.h"

namespace qzt {

inline constexpr const char* kEventResponseTitle = " 外部要因に対する動作設定";
inline constexpr int kEventResponseHelp = 1012;
inline constexpr const char* kSaveFailedMessage = "保存に失敗しました";

namespace evtlayout {
constexpr int Right = 91;
constexpr int Bottom = 28;
constexpr int HeadingRow1 = 1;
constexpr int HeadingRow2 = 2;
constexpr int FirstRow = 3;
constexpr int PageRows = Bottom - FirstRow;
constexpr int LabelX = 2;
constexpr int RowX = 9;  // first cell after the label
}  // namespace evtlayout

class EventResponseScreen {
 public:
  explicit EventResponseScreen(ScreenContext& context);
  EventResponseScreen(const EventResponseScreen&) = delete;
  EventResponseScreen& operator=(const EventResponseScreen&) = delete;

  // Does nothing while the screen is open.
  void Open(ChWindow* parent);
  bool IsOpen() const { return open_; }
  ChWindow* Window() { return open_ ? &window_ : nullptr; }

  // The entry (0..129) and column under the cursor.
  int CursorEntry() const { return list_.row + list_.top; }
  int CursorColumn() const { return list_.col; }
  // Puts the cursor on an entry and column (tests and clicks).
  void MoveCursor(int entry, int column);

  int Key(int key, ShiftState shift);
  int Mouse(int column, int row, MouseButton button, ShiftState shift);

 private:
  void DrawAll();
  void DrawRows();
  void DrawRow(int entry, int pageRow);
  void Put(int dx, int dy, const std::string& utf8, int fg, int bg);

  // Each returns true when the entry changed.
  bool FunctionKey(int key, EventEntry& e, int entry);
  bool DigitKey(int key, int entry);
  bool CueInput(int key, int entry, bool top);
  void Changed();
  void SaveTable();
  // F12, or the program ending over the screen.
  void Close();

  ScreenContext& ctx_;
  ChWindow window_;
  ChList list_;
  bool open_ = false;
  bool unsaved_ = false;  // the last save failed
};

}  // namespace qzt
