#pragma once
// The cursor of a list shown in a window. Items are laid out row by row, `columns` to a row;
// `pageRows` rows are visible from list row `top`, and the cursor sits at (col, row) of that
// page. Every list screen moves its cursor through these operations.
#include "ui/VirtualKeys.h"

namespace qzt {

class ChWindow;

struct ChList {
  ChWindow* window = nullptr;
  int columns = 1;
  int pageRows = 0;
  int totalRows = 0;
  int count = 0;
  int col = 0;
  int row = 0;
  int top = 0;
  int direction = 1;  // +1 after a forward move, -1 after a backward one
  int param1 = 0;     // two display parameters of the screen that owns the list
  int param2 = 0;
  int flag = 1;

  int Index() const { return (row + top) * columns + col; }

  void Next();
  void Prev();
  void Up();
  void Down();
  void PageUp();
  void PageDown();
  void End();
  void Home();
  void Reset() { Home(); }
  // Moves the cursor to list row r (0..totalRows-1), scrolling when it is not on the page.
  void SetRow(int r);

  // Cursor keys, and the Ctrl letters of DOS editors (C page down, D next, E up, R page up,
  // S previous, X down). False for any other key and with Shift or Alt held. A handled key
  // clears the status message.
  bool HandleKey(int key, ShiftState shift);

  // For a list shown without a cursor: the same keys move the page instead (a row, a page,
  // or to either end), never past the last full page. False as HandleKey.
  bool HandleScrollKey(int key, ShiftState shift);
  // Keeps the page within the list after totalRows changed (the last full page at most).
  void KeepPageInList();

  // True (and the current background becomes the Cursor colour) when (pageRow, column) is
  // the cursor's cell.
  bool IsCursorCell(int pageRow, int column) const;

 private:
  void RowDown();
  void ClampCol();
};

}  // namespace qzt
