/*
 * Lists the scene slots in use by number, with the place of use of the scene under the cursor, and
 * lets the user pick, jump to or delete one. Build fills the parallel vectors numbers_ and slots_,
 * through which drawing, choosing and deleting get from a list row to a slot, so it has to run
 * before the first Draw and again after a deletion. CloseWith ends the list and leaves a slot, not
 * a row, for the opener.
 */
#include "screens/lists/SceneList.h"

#include <algorithm>
#include <cstring>
#include <numeric>

#include "screens/ScreenLinks.h"
#include "screens/lists/ListDrawing.h"
#include "screens/lists/SceneUsage.h"
#include "showdata/DataSetFiles.h"
#include "ui/ByteFormat.h"
#include "ui/HandlerResult.h"
#include "util/ShiftJis.h"
#include "util/TextFormat.h"

namespace qzt {
namespace {
constexpr int kSceneHeadRow = 1;
constexpr int kSceneFirstRow = 2;
}  // namespace

SceneList::SceneList(ScreenContext& context) : ctx_(context), window_(context.windows) {}

void SceneList::Open(ChWindow* parent) {
  if (open_) return;
  open_ = true;
  choice_ = -1;
  const int bottom = ctx_.screen.VisibleRows() - 5;
  window_.Init(parent, kSceneListTitle, winstyle::Framed | winstyle::SeparatorBar, 55, 2, 84,
               bottom);
  window_.keyHandler = [this](int key, ShiftState shift) { return Key(key, shift); };
  window_.mouseHandler = [this](int column, int row, MouseButton button, ShiftState shift) {
    return Mouse(column, row, button, shift);
  };
  window_.refreshHandler = [this] { return Refresh(); };
  list_ = ChList{};
  list_.window = &window_;
  // Between the heads and the separator bar; the usage line lies below the bar.
  list_.pageRows = std::max(1, window_.y2 - window_.y1 - 4);
  Build();
  window_.Open();
  Draw();
}

// Sorting pairs orders equal numbers by slot. Only the vectors and the counts are renewed; the
// cursor is left to the caller.
void SceneList::Build() {
  std::vector<std::pair<int, int>> used;  // number, slot
  for (int slot = 0; slot < kSceneSlots; ++slot) {
    const int number = ctx_.data.Scenes.Slots[slot].Number;
    if (number != -1) used.emplace_back(number, slot);
  }
  std::sort(used.begin(), used.end());
  numbers_.clear();
  slots_.clear();
  for (const auto& [number, slot] : used) {
    numbers_.push_back(number);
    slots_.push_back(slot);
  }
  list_.count = list_.totalRows = EntryCount();
}

int SceneList::CloseWith(int choice) {
  choice_ = choice;
  open_ = false;
  ctx_.windows.SetClosingCode(kClosingSceneList);
  window_.Close();
  return handler::Closed;
}

int SceneList::Key(int key, ShiftState shift) {
  if (key == handler::ReactivateKey) {
    Draw();
    return handler::None;
  }
  if (list_.HandleKey(key, shift)) {
    Draw();
    return handler::None;
  }
  switch (key) {
    case vk::Return:
      // An empty list has no slot to look up, so Enter then closes like Esc.
      return CloseWith(EntryCount() > 0 ? slots_[list_.Index()] : -1);
    case vk::Escape:
      return CloseWith(-1);
    case vk::F5:
      if (!(shift & shift::Shift)) DeleteUnderCursor();
      break;
    default:
      if (key >= vk::Key0 && key <= vk::Key9) GoToNumber(key);
      break;
  }
  // F5 and digits can run a prompt first, so the list is drawn only if it is still open
  // afterwards.
  if (open_) Draw();
  return handler::None;
}

// Refuses a used slot, asks, frees the slot under the engine lock, saves it and rebuilds the rows.
// The save runs outside the lock; when it fails the scene stays deleted in memory and only a
// message with a beep appears.
void SceneList::DeleteUnderCursor() {
  if (EntryCount() == 0) return;
  const int slot = slots_[list_.Index()];
  if (FindSceneUsage(ctx_.data, slot).Used()) {
    ctx_.screen.ShowStatusBeep(kSceneInUse);
    return;
  }
  if (!ctx_.services.Ask().Confirm(kAskDeleteScene)) return;
  ctx_.engine.Blackout();
  // A chase the engine plays may reach this slot; it must see the slot whole or freed.
  ctx_.engine.WithLock([&](Composition&) {
    SceneRecord& s = ctx_.data.Scenes.Slots[slot];
    s.Number = -1;
    std::memset(s.Name, 0, sizeof s.Name);
    std::memset(s.Levels, 0, sizeof s.Levels);
  });
  if (!SaveSceneSlot(ctx_.env.DataFolder, ctx_.data, slot))
    ctx_.screen.ShowStatusBeep(kSceneSaveFailed);
  Build();
  // Deleting the last of 10 entries leaves index 9 with only 9 entries.
  if (list_.Index() >= EntryCount()) {
    list_.End();
    return;
  }
  // The shorter list scrolls back so that its page stays full; the cursor keeps its entry.
  const int lastTop = std::max(0, EntryCount() - list_.pageRows);
  // With 30 entries left and 24 rows, lastTop is 6: top 7 and row 3 become top 6 and row 4, still
  // entry 10.
  if (list_.top > lastTop) {
    list_.row += list_.top - lastTop;
    list_.top = lastTop;
  }
}

void SceneList::GoToNumber(int key) {
  LineInputRequest request;
  request.column = window_.x1 + 2;
  request.row = window_.y1 + kSceneFirstRow + list_.row;
  request.maxLength = 4;
  request.text = std::string(1, static_cast<char>(key));
  request.intMax = kSceneNumberMax;
  const LineInputResult result = ctx_.services.Ask().AskLine(request);
  if (!result.Accepted()) return;
  // Needs an exact match. The position in numbers_ is also the list row, and of equal numbers the
  // one in the lowest slot is found.
  const auto it = std::find(numbers_.begin(), numbers_.end(), result.intValue);
  if (it == numbers_.end()) {
    ctx_.screen.ShowStatusBeep(kSceneNotFound);
    return;
  }
  list_.SetRow(static_cast<int>(it - numbers_.begin()));
}

int SceneList::Mouse(int column, int row, MouseButton button, ShiftState) {
  if (button != MouseButton::Left || column < window_.x1 + 1 || column > window_.x2 - 2) return 0;
  const int r = ClickedListRow(list_, window_.y1 + kSceneFirstRow, row);
  if (r < 0) return 0;
  list_.SetRow(r);
  Draw();
  return 0;
}

int SceneList::Refresh() {
  if (open_) Draw();
  return 0;
}

void SceneList::Draw() {
  ChScreen& s = ctx_.screen;
  ShowKeyBar(s, kSceneListKeys);
  DrawListHeads(window_, 1, kSceneHeadRow, "  No. ", " 名前                 ");
  for (int r = 0; r < list_.pageRows; ++r) DrawEntry(r);

  // The whole search runs on each draw, refreshes included; with no entries there is no slot to
  // search for and the line stays blank.
  const std::string usage =
      EntryCount() > 0 ? SceneUsageText(ctx_.data, FindSceneUsage(ctx_.data, slots_[list_.Index()]))
                       : std::string();
  s.SetColors(color::WinHiFg, color::WinBg);
  window_.WinLocate(1, window_.y2 - window_.y1 - 1);
  s.PrintSjis(FitSjis(Utf8ToSjis(" " + usage), InnerWidth()));
  s.SetNormal();
}

void SceneList::DrawEntry(int pageRow) {
  ChScreen& s = ctx_.screen;
  const int entry = list_.top + pageRow;
  s.SetNormal();
  list_.IsCursorCell(pageRow, 0);
  window_.WinLocate(1, kSceneFirstRow + pageRow);
  if (entry >= EntryCount()) {
    s.PrintSpaces(InnerWidth());
    return;
  }
  const SceneRecord& scene = ctx_.data.Scenes.Slots[slots_[entry]];
  s.Print(StrPrintf(" %4d ", numbers_[entry]));
  // The first name byte can be a mark instead of text, in which case a fixed label replaces the
  // name.
  if (scene.Name[0] == kUneditedSceneMark) {
    s.SetFg(color::HeaderR);
    s.PrintSjis(FitSjis(Utf8ToSjis("< 未編集データ >"), 20));
    s.SetFg(color::WinFg);
  } else {
    s.PrintSjis(FitSjis(FieldBytes(scene.Name, kNameWidth), 20));
  }
  s.PrintSpaces(InnerWidth() - 26);
}

}  // namespace qzt
