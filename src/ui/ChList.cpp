/*
 * Moves a list cursor and its page. The cursor's list row is row + top, so a move changes row
 * while it stays on the page and top once it reaches the page's edge. HandleKey maps keys to the
 * cursor moves, HandleScrollKey to changes of top alone. Moves also record their direction, even
 * when the cursor could not move, which lets a caller step on over an item.
 */
#include "ui/ChList.h"

#include <algorithm>

#include "ui/ChScreen.h"
#include "ui/ChWindow.h"

namespace qzt {

// Does not check for the end of the list; Next and Down test that a further row exists before
// calling it.
void ChList::RowDown() {
  if (row < pageRows - 1)
    ++row;
  else
    ++top;
}

// On a partly filled last row the cursor stays on the last item.
void ChList::ClampCol() {
  // With 10 items in 4 columns, column 3 of the last row would be index 11; (10 - 1) % 4 puts the
  // cursor in column 1, on item 9.
  if (Index() >= count && columns > 0) {
    col = count > 0 ? (count - 1) % columns : 0;
  }
}

void ChList::Next() {
  if (Index() < count - 1) {
    if (col < columns - 1) {
      ++col;
    } else if (row + top < totalRows - 1) {
      col = 0;
      RowDown();
    }
  }
  direction = 1;
}

// At column 0 an index above 0 means that row or top is above 0, so top cannot fall below 0 here.
void ChList::Prev() {
  if (Index() > 0) {
    if (col > 0) {
      --col;
    } else {
      col = columns - 1;
      if (row > 0)
        --row;
      else
        --top;
    }
  }
  direction = -1;
}

void ChList::Up() {
  if (row > 0)
    --row;
  else if (top > 0)
    --top;
  direction = -1;
}

void ChList::Down() {
  if ((row + top + 1) * columns < count && row + top < totalRows - 1) {
    RowDown();
    ClampCol();
  }
  direction = 1;
}

void ChList::PageUp() {
  // Repeats single steps, so the cursor first climbs to the page's top row and the list scrolls
  // for the steps left over.
  for (int i = 0; i < pageRows; ++i) Up();
  direction = -1;
}

void ChList::PageDown() {
  for (int i = 0; i < pageRows; ++i) Down();
  direction = 1;
}

void ChList::End() {
  if (totalRows >= 2) {
    // Goes to the last row but one, lets Down do any scrolling, then walks right to the last item.
    SetRow(totalRows - 2);
    Down();
    while (col < columns - 1 && Index() < count - 1) ++col;
  } else {
    top = 0;
    row = 0;
  }
  direction = -1;
}

void ChList::Home() {
  col = row = top = 0;
  direction = 1;
}

void ChList::SetRow(int r) {
  if (r < 0 || r >= totalRows) return;
  // A row outside the page becomes the page's top row: with top 0 and 10 page rows, row 12 gives
  // top 12, row 0.
  if (r < top || r >= top + pageRows) top = r;
  row = r - top;
  ClampCol();
}

bool ChList::HandleKey(int key, ShiftState shift) {
  if (shift & (shift::Shift | shift::Alt)) return false;
  if (shift & shift::Ctrl) {
    switch (key) {
      case 'C': PageDown(); break;
      case 'D': Next(); break;
      case 'E': Up(); break;
      case 'R': PageUp(); break;
      case 'S': Prev(); break;
      case 'X': Down(); break;
      default: return false;
    }
  } else {
    switch (key) {
      case vk::Prior: PageUp(); break;
      case vk::Next: PageDown(); break;
      case vk::End: End(); break;
      case vk::Home: Home(); break;
      case vk::Left: Prev(); break;
      case vk::Up: Up(); break;
      case vk::Right: Next(); break;
      case vk::Down: Down(); break;
      default: return false;
    }
  }
  if (window) window->Screen().ShowStatus("");
  return true;
}

bool ChList::HandleScrollKey(int key, ShiftState shift) {
  if (shift & (shift::Shift | shift::Alt)) return false;
  int to = top;
  if (shift & shift::Ctrl) {
    switch (key) {
      case 'C': to += pageRows; break;
      case 'D': case 'X': ++to; break;
      case 'E': case 'S': --to; break;
      case 'R': to -= pageRows; break;
      default: return false;
    }
  } else {
    switch (key) {
      case vk::Prior: to -= pageRows; break;
      case vk::Next: to += pageRows; break;
      // Deliberately too far: KeepPageInList brings it back, with 25 rows and 10 to a page to top
      // 15.
      case vk::End: to = totalRows; break;
      case vk::Home: to = 0; break;
      case vk::Left: case vk::Up: --to; break;
      case vk::Right: case vk::Down: ++to; break;
      default: return false;
    }
  }
  top = to;
  KeepPageInList();
  if (window) window->Screen().ShowStatus("");
  return true;
}

// The inner max covers a list shorter than the page, where the upper bound would be negative and
// std::clamp must not be given it.
void ChList::KeepPageInList() { top = std::clamp(top, 0, std::max(0, totalRows - pageRows)); }

bool ChList::IsCursorCell(int pageRow, int column) const {
  if (pageRow != row || column != col) return false;
  if (window) window->Screen().SetBg(color::Cursor);
  return true;
}

}  // namespace qzt
