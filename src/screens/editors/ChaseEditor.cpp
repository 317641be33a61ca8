/*
 * Turns keys and clicks into changes of one chase's step list and of the live output. Key is the
 * main path: test mode hands a key to TestKey, otherwise the step list gets it first and EditKey
 * takes what is left, then Preview and Draw bring output and window up to date. Step edits go
 * through Rewrite, which holds the engine lock and then lets StepsChanged refit the list. The
 * scene and chase lists answer later: child_ remembers which window was opened, and Reactivated
 * collects its result when the editor's window becomes active again.
 */
#include "screens/editors/ChaseEditor.h"

#include <algorithm>
#include <cmath>

#include "screens/ScreenLinks.h"
#include "screens/editors/ChaseStepEdits.h"
#include "showdata/DataSetFiles.h"
#include "ui/HandlerResult.h"
#include "ui/MessageBox.h"
#include "util/ShiftJis.h"
#include "util/TextFormat.h"

namespace qzt {

namespace {
// Indexed by function key in TestKey, so the order must match the F1 to F5 labels of
// kChaseCurveKeys.
constexpr char kCurves[5] = {'N', 'A', 'C', 'S', 'O'};
bool IsModifierKey(int key) { return key == vk::Shift || key == vk::Control || key == vk::Menu; }
bool IsDigitKey(int key) { return key >= vk::Key0 && key <= vk::Key9; }
}  // namespace

ChaseEditor::ChaseEditor(ScreenContext& context, ScreenLinks* links)
    : ctx_(context), links_(links), window_(context.windows) {}

// Sets up every piece of per-session state again, since the object outlives its window. An index
// outside the chase range opens the editor with no chase chosen.
void ChaseEditor::Open(ChWindow* parent, int chase) {
  if (open_) return;
  open_ = true;
  window_.Init(parent, kChaseEditorTitle, winstyle::Framed | winstyle::SeparatorBar, 3, 1, 79,
               ctx_.screen.VisibleRows() - 5);
  // The handlers capture this, so the editor must outlive any use of its window's handlers.
  window_.keyHandler = [this](int key, ShiftState shift) { return Key(key, shift); };
  window_.mouseHandler = [this](int column, int row, MouseButton button, ShiftState shift) {
    return Mouse(column, row, button, shift);
  };
  window_.refreshHandler = [this] { return Refresh(); };
  window_.programEndHandler = [this] { Close(); };
  // The steps end above the separator bar; the row below it takes the editor's questions.
  const int pageRows = std::max(1, window_.y2 - window_.y1 - 5);
  // Fresh lists drop the scroll and cursor position of the previous session.
  list_ = ChList{};
  list_.window = &window_;
  list_.pageRows = pageRows;
  monitor_ = ChList{};
  monitor_.window = &window_;
  monitor_.columns = 10;
  monitor_.pageRows = pageRows;
  monitor_.totalRows = chaselayout::MonitorRows;
  monitor_.count = kChannels;

  // A block copied before the editor was last closed can no longer be pasted, because pasting
  // needs state 2.
  blockState_ = 0;
  stepTicks_ = ctx_.env.TestStepTime;
  crossTicks_ = ctx_.env.TestXfdTime;
  curve_ = 'N';
  testMode_ = curveChoice_ = shiftHeld_ = false;
  child_ = Child::None;
  // The output starts dark. Open itself starts no preview; that comes with the first key that
  // reaches Preview.
  ctx_.engine.Blackout();
  chase_ = -1;
  SetCurrentChase(chase >= 0 && chase < kChases ? chase : -1);
  window_.Open();
  Draw();
}

// Also runs as the program-end handler, and a second call does nothing because open_ is already
// false. The save result is kept until the window is closed, and only then is a failure reported;
// the editor closes either way.
int ChaseEditor::Close() {
  if (!open_) return handler::None;
  ctx_.engine.Blackout();
  ctx_.env.TestStepTime = stepTicks_;
  ctx_.env.TestXfdTime = crossTicks_;
  const bool saved = SaveChases(ctx_.env.DataFolder, ctx_.data);
  open_ = false;
  testMode_ = curveChoice_ = false;
  // The codes of this editor's own lists mean nothing to the window below.
  ctx_.windows.SetClosingCode(0);
  window_.Close();
  if (!saved) ctx_.screen.ShowStatusBeep(kChaseSaveFailed);
  return handler::Closed;
}

// ---------------------------------------------------------------- the chase

ChaseRecord* ChaseEditor::Current() {
  // Null while no chase is chosen, so callers test it or rely on a test made before them.
  return chase_ >= 0 && chase_ < kChases ? &ctx_.data.Chases.Records[chase_] : nullptr;
}

// The stored count is capped at the array size, so a too large count in a record cannot lead the
// editor past the last step.
int ChaseEditor::StepCount() const {
  return chase_ >= 0 ? std::min<int>(ctx_.data.Chases.Records[chase_].StepCount, kChaseStepsMax)
                     : 0;
}

void ChaseEditor::SetCurrentChase(int chase) {
  // A selection belongs to the chase it was made in: with another chase on screen, a cut
  // would take steps from a chase the operator no longer sees. A copied block stays.
  if (blockState_ == 1) blockState_ = 0;
  // StepsChanged reads chase_, so the index is set first. With -1 the list becomes empty.
  chase_ = chase;
  StepsChanged();
  list_.Home();
}

// The list has a row for each step and one to append, 200 at most.
void ChaseEditor::StepsChanged() {
  // 12 steps give 13 rows, the last one for appending; a full chase of 200 steps gives 200 rows
  // and no append row.
  const int rows = chase_ >= 0 ? std::min(StepCount() + 1, kChaseStepsMax) : 0;
  list_.totalRows = list_.count = rows;
  if (rows == 0) {
    list_.Home();
    return;
  }
  // After a removal the cursor may lie past the end, so it is pulled back to the last row before
  // the scroll position is corrected.
  if (list_.Index() >= rows) list_.SetRow(rows - 1);
  // A shorter list scrolls back so that its page stays full; the cursor keeps its step.
  const int lastTop = std::max(0, rows - list_.pageRows);
  // With 18 rows, a page of 15, top 5 and row 9, lastTop is 3: top becomes 3 and row 11, and the
  // cursor is still at index 14.
  if (list_.top > lastTop) {
    list_.row += list_.top - lastTop;
    list_.top = lastTop;
  }
}

// Moving down afterwards lets scenes entered one after another line up in the order of entry.
void ChaseEditor::InsertAtCursor(int slot) {
  const int at = CursorStep();
  Rewrite([&](ChaseRecord& c) { InsertChaseStep(c, at, slot); });
  list_.Down();
}

// Shows the cursor's scene, or darkness on the append row and without a chase. A scene already
// shown is not started again unless force is set, so redundant keys do not disturb the output.
void ChaseEditor::Preview(bool force) {
  if (chase_ < 0 || CursorStep() >= StepCount()) {
    ctx_.engine.Blackout();
    return;
  }
  const int slot = ctx_.data.Chases.Records[chase_].Steps[CursorStep()];
  // The composition is shared with the engine, so even this single read takes the lock.
  const int shown = ctx_.engine.WithLock([](Composition& c) { return c.SceneState(0).Scene1; });
  if (force || shown != slot) ctx_.engine.StartScene('A', slot, -1, -1, 0, 'N');
}

// The append row is not a step, so moving onto it leaves the block's end on the last step visited.
void ChaseEditor::FollowBlockEnd() {
  if (blockState_ == 1 && blockChase_ == chase_ && CursorStep() < StepCount())
    blockEnd_ = CursorStep();
}

// ---------------------------------------------------------------- questions

LineInputResult ChaseEditor::AskLine(const LineInputRequest& request) {
  // A count rather than a flag: if a second question came up during the first, the end of the
  // inner one would not mark the outer one as finished.
  ++asking_;
  LineInputResult result = ctx_.services.Ask().AskLine(request);
  --asking_;
  return result;
}

// The OK form of the box: Enter or Space goes ahead, Esc cancels.
bool ChaseEditor::ConfirmOk(std::string_view question) {
  ++asking_;
  const int answer = ctx_.services.Ask().MessageBox(MessageBoxKind::Ok, question);
  --asking_;
  return answer == kMessageBoxOk;
}

// ---------------------------------------------------------------- keys

int ChaseEditor::Key(int key, ShiftState shift) {
  if (!open_) return handler::None;
  if (IsModifierKey(key)) {
    // Pressing or releasing Shift switches the key bar.
    shiftHeld_ = (shift & shift::Shift) != 0;
    Draw();
    return handler::None;
  }
  if (key == handler::ReactivateKey) {
    Reactivated();
    if (open_) Draw();
    return handler::None;
  }
  // Taken from ordinary keys too, so the key bar corrects itself if a Shift release never reached
  // this window.
  shiftHeld_ = (shift & shift::Shift) != 0;
  if (testMode_) return TestKey(key, shift);

  // Cleared before the key is handled, so a message raised by this key stays visible until the
  // next one.
  ctx_.screen.ShowStatus("");
  if (list_.HandleKey(key, shift)) {
    FollowBlockEnd();
  } else {
    const int result = EditKey(key, shift);
    // After closing, the result goes straight back; previewing or drawing would act on a closed
    // window.
    if (!open_) return result;
  }
  // A key that opened a window over the editor leaves the output to that window.
  if (!testMode_ && ctx_.windows.Active() == &window_) Preview();
  Draw();
  return handler::None;
}

// Acts on the closing code only if it fits the window recorded in child_, so a code left by some
// other window changes nothing. Code and child are both cleared first and cannot be used twice.
void ChaseEditor::Reactivated() {
  const int code = ctx_.windows.ClosingCode();
  ctx_.windows.SetClosingCode(0);
  const Child child = child_;
  child_ = Child::None;
  if (child == Child::SceneList && code == kClosingSceneList && links_ && Current()) {
    const int slot = links_->SceneListChoice();
    if (slot >= 0 && slot < kSceneSlots) InsertAtCursor(slot);
  } else if (child == Child::ChaseList && code == kClosingChaseList && links_) {
    const int chase = links_->ChaseListChoice();
    if (chase >= 0 && chase < kChases) SetCurrentChase(chase);
  }
  // The scene editor may have changed the contents of the very scene being shown. Its slot number
  // is the same, so without force Preview would skip it.
  if (!testMode_) Preview(child == Child::SceneEditor);
}

// Returns handler::None except when the key closed the editor. Shifted keys all go to the block
// commands.
int ChaseEditor::EditKey(int key, ShiftState shift) {
  if (shift & shift::Shift) return BlockKey(key);
  const bool hasChase = Current() != nullptr;
  const bool onStep = hasChase && CursorStep() < StepCount();
  switch (key) {
    case vk::F1:
      AskChaseNumber();
      break;
    case vk::F2:
      if (hasChase) AskName();
      break;
    case vk::F3:
      OpenChaseList();
      break;
    case vk::F4:
      if (hasChase) OpenSceneList();
      break;
    case vk::F5:
      // With fewer than two steps there is no order to reverse, so the question is not asked.
      if (hasChase && StepCount() >= 2 && ConfirmOk(kAskReverseSteps))
        Rewrite([](ChaseRecord& c) { ReverseChaseSteps(c); });
      break;
    case vk::F6:
      if (hasChase && ConfirmOk(kAskClearSteps)) {
        Rewrite([](ChaseRecord& c) { ClearChaseSteps(c); });
        list_.Home();
      }
      break;
    case vk::F7:
      if (hasChase) AskCopySource();
      break;
    case vk::F8:
      // The append row has no scene to edit. child_ is set before the window opens so that
      // Reactivated can recognise its return.
      if (onStep && links_) {
        child_ = Child::SceneEditor;
        links_->OpenSceneEditor(&window_, Current()->Steps[CursorStep()]);
      }
      break;
    case vk::F9:
      if (hasChase) {
        // Test mode starts from a dark output; while it lasts, cursor moves do not call Preview
        // and so leave a running chase alone.
        ctx_.engine.Blackout();
        testMode_ = true;
        curveChoice_ = false;
      }
      break;
    case vk::F10:
      if (hasChase && CursorStep() < kChaseStepsMax) AskSceneSeries();
      break;
    case vk::F11:
      ctx_.services.OpenHelp(kChaseEditorHelp);
      break;
    case vk::F12:
      return Close();
    case vk::Escape:
      // The first Esc only drops a selection in progress; the next one closes the editor.
      if (blockState_ == 1) {
        blockState_ = 0;
        ctx_.screen.ShowStatus("");
        break;
      }
      return Close();
    case vk::Delete:
      if (onStep) {
        const int at = CursorStep();
        const int chase = chase_;
        // The record argument is unused because the deletion goes by chase index; Rewrite is still
        // needed for the lock and the list refresh.
        Rewrite([&](ChaseRecord&) { ctx_.data.DeleteChaseStep(chase, at); });
      }
      break;
    default:
      if (hasChase && IsDigitKey(key)) AskSceneNumber(key);
      break;
  }
  return handler::None;
}

void ChaseEditor::AskChaseNumber() {
  LineInputRequest request;
  request.column = window_.x1 + 6;
  request.row = window_.y1 + chaselayout::HeaderRow;
  request.maxLength = 3;
  request.mode = inputmode::ChaseReference;
  request.intMin = 1;
  request.intMax = kChases;
  const LineInputResult result = AskLine(request);
  // The reference key in the input line leads to the chase list, whose choice arrives later
  // through Reactivated.
  if (result.IsReferenceRequest()) {
    OpenChaseList();
  } else if (result.Accepted()) {
    // Chases are numbered from 1 but indexed from 0: entering 12 selects record 11.
    SetCurrentChase(result.intValue - 1);
  }
}

// Needs a current chase, which EditKey checks before calling; the pointer is not tested here.
void ChaseEditor::AskName() {
  ChaseRecord* chase = Current();
  LineInputRequest request;
  request.column = window_.x1 + 17;
  request.row = window_.y1 + chaselayout::HeaderRow;
  request.maxLength = kNameWidth - 1;
  request.mode = inputmode::FreeText;
  request.text = ReadSjisField(chase->Name, kNameWidth);
  const LineInputResult result = AskLine(request);
  if (result.Accepted()) WriteSjisField(chase->Name, kNameWidth, result.text);
}

void ChaseEditor::AskCopySource() {
  LineInputRequest request;
  request.prompt = kCopyChasePrompt;
  request.column = window_.x1 + 2;
  request.row = window_.y2 - 1;
  request.maxLength = 3;
  request.intMin = 1;
  request.intMax = kChases;
  const LineInputResult result = AskLine(request);
  if (!result.Accepted()) return;
  // Copied by value, so choosing the current chase as its own source does not read from the array
  // being rewritten.
  const ChaseRecord source = ctx_.data.Chases.Records[result.intValue - 1];
  Rewrite([&](ChaseRecord& c) { CopyChaseSteps(source, c); });
  list_.Home();
}

// Scenes number, number + 1, ... from the cursor on, up to the first number without a scene.
void ChaseEditor::AskSceneSeries() {
  LineInputRequest request;
  request.prompt = kFirstScenePrompt;
  request.column = window_.x1 + 2;
  request.row = window_.y2 - 1;
  request.maxLength = 4;
  request.intMax = kSceneNumberMax;
  const LineInputResult first = AskLine(request);
  if (!first.Accepted()) return;
  request.prompt = StrPrintf("%u ステップ数=", static_cast<unsigned>(first.intValue));
  request.maxLength = 3;
  request.intMin = 1;
  request.intMax = kChaseStepsMax;
  const LineInputResult count = AskLine(request);
  if (!count.Accepted()) return;

  const int at = CursorStep();
  int inserted = 0;
  // All insertions share one lock, so the engine sees either none or all of them. With scenes 10,
  // 11 and 12 but no 13, first number 10 and count 5 insert three steps.
  Rewrite([&](ChaseRecord& c) {
    for (int i = 0; i < count.intValue; ++i) {
      const int slot = ctx_.data.FindScene(first.intValue + i);
      if (slot < 0) break;
      // Near the end of the array the position is held at the last index, so it never runs past
      // the steps.
      InsertChaseStep(c, std::min(at + i, kChaseStepsMax - 1), slot);
      ++inserted;
    }
  });
  // Done after Rewrite, when the list already has its new rows; the cursor moves on by the number
  // of scenes inserted.
  for (int i = 0; i < inserted; ++i) list_.Down();
}

void ChaseEditor::AskSceneNumber(int digit) {
  LineInputRequest request;
  request.column = window_.x1 + 9;
  request.row = window_.y1 + chaselayout::FirstStepRow + list_.row;
  request.maxLength = 4;
  // The key codes of the digit row equal the ASCII digits, so the key that raised the question
  // becomes the first character of the answer.
  request.text = std::string(1, static_cast<char>(digit));
  request.intMax = kSceneNumberMax;
  const LineInputResult result = AskLine(request);
  if (!result.Accepted()) return;
  // Steps hold scene slots, not the scene numbers the operator types; a negative slot means that
  // no scene has that number.
  const int slot = ctx_.data.FindScene(result.intValue);
  if (slot < 0) {
    ctx_.screen.ShowStatusBeep(kBadSceneNumber);
    return;
  }
  InsertAtCursor(slot);
}

// Returns at once without a choice; Reactivated inserts the chosen scene at the cursor later.
void ChaseEditor::OpenSceneList() {
  if (!links_) return;
  child_ = Child::SceneList;
  links_->OpenSceneList(&window_);
}

void ChaseEditor::OpenChaseList() {
  if (!links_) return;
  child_ = Child::ChaseList;
  links_->OpenChaseList(&window_);
}

// ---------------------------------------------------------------- test mode

int ChaseEditor::TestKey(int key, ShiftState shift) {
  // While a curve is being chosen, all keys end here: F4 picks kCurves[3], 'S', Esc keeps the old
  // curve, and F12 does not close the editor.
  if (curveChoice_) {
    if (key >= vk::F1 && key <= vk::F5) {
      curve_ = kCurves[key - vk::F1];
      curveChoice_ = false;
    } else if (key == vk::Escape) {
      curveChoice_ = false;
    }
    Draw();
    return handler::None;
  }
  // The channel monitor gets its scrolling keys before the Shift test, so shifted ones can still
  // reach it.
  if (monitor_.HandleKey(key, shift)) {
    Draw();
    return handler::None;
  }
  if (shift & shift::Shift) return handler::None;
  switch (key) {
    case vk::F1:
      AskStepTime();
      break;
    case vk::F2:
      AskCrossTime();
      break;
    case vk::F3:
      curveChoice_ = true;
      break;
    case vk::F5:
      // chase_ is valid here, since test mode is entered only with a chase chosen. Changed times
      // or curves take effect at the next start.
      ctx_.engine.StartChase('A', chase_, 0, 'N', stepTicks_, crossTicks_, curve_, 0);
      break;
    case vk::F6:
      ctx_.engine.Blackout();
      break;
    case vk::F11:
      ctx_.services.OpenHelp(kChaseEditorHelp);
      break;
    case vk::F12:
      return Close();
    case vk::Escape:
      ctx_.engine.Blackout();
      testMode_ = false;
      break;
    default:
      break;
  }
  Draw();
  return handler::None;
}

// A negative answer (the line input lets -1 through its range) keeps the time.
void ChaseEditor::AskStepTime() {
  LineInputRequest request;
  request.column = window_.x1 + chaselayout::TestColumn + 7;
  request.row = window_.y1 + chaselayout::HeaderRow;
  request.maxLength = 5;
  request.mode = inputmode::Real;
  request.realMax = 99.99;
  const LineInputResult result = AskLine(request);
  if (result.Accepted() && result.realValue >= 0.0)
    stepTicks_ = static_cast<int>(std::floor(result.realValue * 50.0 + 0.05));
}

void ChaseEditor::AskCrossTime() {
  LineInputRequest request;
  request.column = window_.x1 + chaselayout::TestColumn + 19;
  request.row = window_.y1 + chaselayout::HeaderRow;
  request.maxLength = 4;
  request.mode = inputmode::Real;
  request.realMax = 99.9;
  const LineInputResult result = AskLine(request);
  if (result.Accepted() && result.realValue >= 0.0)
    crossTicks_ = RoundHalfUp(result.realValue * 50.0);
}

// ---------------------------------------------------------------- mouse

int ChaseEditor::Mouse(int column, int row, MouseButton button, ShiftState) {
  // Only clicks on the step part of the window count; the rule, the monitor and the frame are
  // ignored.
  if (button != MouseButton::Left || !Current()) return 0;
  if (column < window_.x1 + 1 || column > window_.x1 + 37) return 0;
  // These bounds span exactly the page height set in Open: with y1 = 1 and y2 = 20, rows 4 to 17
  // are the 14 rows of 20 - 1 - 5.
  if (row < window_.y1 + chaselayout::FirstStepRow || row > window_.y2 - 3) return 0;
  const int pageRow = row - (window_.y1 + chaselayout::FirstStepRow);
  if (pageRow >= list_.pageRows || list_.totalRows <= 0) return 0;
  // A click below the last row selects the last row.
  list_.SetRow(std::min(list_.top + pageRow, list_.totalRows - 1));
  FollowBlockEnd();
  if (!testMode_) Preview();
  Draw();
  return 0;
}

int ChaseEditor::Refresh() {
  Draw();
  return 0;
}

}  // namespace qzt
