// The chase editor's block keys: select steps, copy them into the clipboard chase, cut them,
// and paste them at the cursor.
#include <algorithm>

#include "screens/editors/ChaseEditor.h"
#include "ui/HandlerResult.h"

namespace qzt {

// The cursor may move up from where the selection began: first 7 and end 3 still give the block 3
// to 7.
int ChaseEditor::BlockLow() const { return std::min(blockFirst_, blockEnd_); }
int ChaseEditor::BlockHigh() const { return std::max(blockFirst_, blockEnd_); }

// Selecting sets state 1, and copying or cutting turns it into 2. Pasting leaves state 2, so the
// same block can be pasted repeatedly.
int ChaseEditor::BlockKey(int key) {
  if (!Current()) return handler::None;
  switch (key) {
    case vk::F5:  // 選択
      if (CursorStep() < StepCount()) {
        blockState_ = 1;
        blockChase_ = chase_;
        blockFirst_ = blockEnd_ = CursorStep();
      }
      break;
    case vk::F6:  // 確定
      if (blockState_ == 1)
        CopyBlock();
      else
        ctx_.screen.ShowStatusBeep(kNoBlock);
      break;
    case vk::F7:  // 切取り
      if (blockState_ != 1)
        ctx_.screen.ShowStatusBeep(kNoBlock);
      else if (ConfirmOk(kAskCutBlock))
        CutBlock();
      break;
    case vk::F8:  // 貼付
      if (blockState_ == 2)
        PasteBlock();
      else
        ctx_.screen.ShowStatusBeep(kNoBlock);
      break;
    default:
      break;
  }
  return handler::None;
}

// Each step of the block goes to the same index of the clipboard's step array.
void ChaseEditor::CopyBlock() {
  const ChaseRecord& source = ctx_.data.Chases.Records[blockChase_];
  const int used = std::min<int>(source.StepCount, kChaseStepsMax);
  const int low = BlockLow();
  // Steps may have been deleted since the selection. With 5 steps left, a block 3 to 7 shrinks to
  // 3 and 4, and one starting at 6 gives a count of 0.
  const int high = std::min(BlockHigh(), used - 1);
  ChaseRecord& clip = ctx_.data.Chases.Clipboard;
  for (int i = low; i <= high; ++i) clip.Steps[i] = source.Steps[i];
  copyFirst_ = low;
  copyCount_ = std::max(0, high - low + 1);
  blockState_ = 2;
  ctx_.screen.ShowStatus("");
}

// Copies first, so the removed steps can be pasted. Rewrite is not used because it works on the
// current chase, while the block names its own.
void ChaseEditor::CutBlock() {
  CopyBlock();
  const int chase = blockChase_;
  const int low = copyFirst_;
  const int count = copyCount_;
  ctx_.engine.WithLock([&](Composition&) {
    // Each deletion moves the following steps up, so the next one to remove is again at low.
    for (int i = 0; i < count; ++i) ctx_.data.DeleteChaseStep(chase, low);
  });
  StepsChanged();
  if (chase == chase_ && list_.totalRows > 0) list_.SetRow(std::min(low, list_.totalRows - 1));
}

void ChaseEditor::PasteBlock() {
  // The total must stay below the maximum: 149 steps plus 50 are accepted, 150 plus 50 are
  // refused.
  if (copyCount_ + StepCount() >= kChaseStepsMax) {
    ctx_.screen.ShowStatusBeep(kTooManySteps);
    return;
  }
  const ChaseRecord& clip = ctx_.data.Chases.Clipboard;
  const int chase = chase_;
  const int at = CursorStep();
  Rewrite([&](ChaseRecord& c) {
    for (int i = 0; i < copyCount_; ++i) {
      // Opening a gap for each step keeps the block's order: steps 3 and 4 pasted at 10 land at 10
      // and 11.
      ctx_.data.OpenChaseGap(chase, at + i);
      c.Steps[at + i] = clip.Steps[copyFirst_ + i];
    }
  });
  for (int i = 0; i < copyCount_; ++i) list_.Down();
}

}  // namespace qzt
