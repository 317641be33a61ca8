/*
 * Shows the chases in a framed window and hands the chosen index back to the opener. Open wires
 * the window's key, mouse and refresh events to this object and resets the list; the handlers move
 * the cursor in list_ and redraw. Enter and Esc go through CloseWith, after which the opener reads
 * Choice.
 */
#include "screens/lists/ChaseList.h"

#include <algorithm>

#include "screens/ScreenLinks.h"
#include "screens/lists/ListDrawing.h"
#include "ui/ByteFormat.h"
#include "ui/HandlerResult.h"
#include "util/TextFormat.h"

namespace qzt {
namespace {
constexpr int kChaseHeadRow = 1;
constexpr int kChaseFirstRow = 2;
}  // namespace

ChaseList::ChaseList(ScreenContext& context) : ctx_(context), window_(context.windows) {}

void ChaseList::Open(ChWindow* parent) {
  if (open_) return;
  open_ = true;
  choice_ = -1;
  const int bottom = ctx_.screen.VisibleRows() - 5;
  window_.Init(parent, kChaseListTitle, winstyle::Framed, 55, 2, 87, bottom);
  window_.keyHandler = [this](int key, ShiftState shift) { return Key(key, shift); };
  window_.mouseHandler = [this](int column, int row, MouseButton button, ShiftState shift) {
    return Mouse(column, row, button, shift);
  };
  window_.refreshHandler = [this] { return Refresh(); };
  list_ = ChList{};
  list_.window = &window_;
  // With y1 at 2 and y2 at 30 this gives 26 rows, 4 to 29; the floor of 1 keeps a page on a very
  // low screen.
  list_.pageRows = std::max(1, window_.y2 - window_.y1 - 2);  // down to the bottom frame
  list_.count = list_.totalRows = kChases;
  window_.Open();
  Draw();
}

int ChaseList::CloseWith(int choice) {
  // The choice, the cleared flag and the closing code are in place before Close, so whatever Close
  // triggers already sees them.
  choice_ = choice;
  open_ = false;
  ctx_.windows.SetClosingCode(kClosingChaseList);
  window_.Close();
  return handler::Closed;
}

int ChaseList::Key(int key, ShiftState shift) {
  if (key == handler::ReactivateKey) {
    Draw();
    return handler::None;
  }
  if (list_.HandleKey(key, shift)) {
    Draw();
    return handler::None;
  }
  if (key == vk::Return) return CloseWith(list_.Index());
  if (key == vk::Escape) return CloseWith(-1);
  if (key >= vk::Key0 && key <= vk::Key9) GoToChase(key);
  Draw();
  return handler::None;
}

// The digit that was typed starts the input, as the key codes of 0 to 9 equal their characters. An
// input of 12 sets row 11; a cancelled or bad one leaves the cursor.
void ChaseList::GoToChase(int key) {
  LineInputRequest request;
  request.column = window_.x1 + 3;
  request.row = window_.y1 + kChaseFirstRow + list_.row;
  request.maxLength = 3;
  request.text = std::string(1, static_cast<char>(key));
  const LineInputResult result = ctx_.services.Ask().AskLine(request);
  if (!result.Accepted()) return;
  if (result.intValue < 1 || result.intValue > kChases) {
    ctx_.screen.ShowStatusBeep(kBadChaseNumber);
    return;
  }
  list_.SetRow(result.intValue - 1);
}

int ChaseList::Mouse(int column, int row, MouseButton button, ShiftState) {
  if (button != MouseButton::Left || column < window_.x1 + 1 || column > window_.x2 - 2) return 0;
  const int r = ClickedListRow(list_, window_.y1 + kChaseFirstRow, row);
  if (r < 0) return 0;
  // A click moves the cursor but does not choose.
  list_.SetRow(r);
  Draw();
  return 0;
}

int ChaseList::Refresh() {
  if (open_) Draw();
  return 0;
}

void ChaseList::Draw() {
  ChScreen& s = ctx_.screen;
  ShowKeyBar(s, "");
  DrawListHeads(window_, 1, kChaseHeadRow, "  No. ", " 名前               ｽﾃｯﾌﾟ");
  for (int r = 0; r < list_.pageRows; ++r) {
    const int chase = list_.top + r;
    s.SetNormal();
    list_.IsCursorCell(r, 0);
    window_.WinLocate(1, kChaseFirstRow + r);
    // Rows past the last chase are blanked before a record is read.
    if (chase >= kChases) {
      s.PrintSpaces(InnerWidth());
      continue;
    }
    const ChaseRecord& c = ctx_.data.Chases.Records[chase];
    s.Print(StrPrintf("  %3d ", chase + 1));
    s.PrintSjis(FitSjis(FieldBytes(c.Name, kNameWidth), 20));
    s.Print(c.StepCount == 0 ? std::string(4, ' ') : StrPrintf(" %3d", c.StepCount));
    // The number takes 6 cells, the name 20 and the steps 4.
    s.PrintSpaces(InnerWidth() - 30);
  }
  s.SetNormal();
}

}  // namespace qzt
