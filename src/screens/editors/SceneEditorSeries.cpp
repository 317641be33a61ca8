// Scenes derived from the one being edited (next and previous number, a copy from another
// scene, a copy onto the next number, the shifted series), scaling and the block clipboard.
#include <algorithm>
#include <cstring>

#include "screens/editors/SceneEditor.h"
#include "screens/editors/SceneLevels.h"

namespace qzt {

void SceneEditor::NextNumber(int delta) {
  if (!SceneChosen()) return;
  const int number = working_.Number + delta;
  if (number < 1 || number > kSceneNumberMax) return;
  StoreScene();
  GoToNumber(number, scenemsg::NoMoreNumbers);
}

void SceneEditor::CopyFrom() {
  LineInputRequest request;
  request.prompt = "コピー シーン番号=";
  request.column = window_.x1 + 2;
  request.row = InputRow();
  request.maxLength = 4;
  request.intMin = 0;
  request.intMax = kSceneNumberMax;
  const LineInputResult result = AskLine(request);
  if (!result.Accepted()) return;
  // Only an existing scene is copied: asking for a missing number must not leave an empty
  // scene of that number behind in the table.
  const int source = ctx_.data.FindScene(result.intValue);
  SceneRecord record;
  if (source < 0 || !ctx_.data.CopyScene(source, record)) {
    Refuse(scenemsg::NoSuchScene);
    return;
  }
  std::copy(std::begin(record.Name), std::end(record.Name), working_.Name);
  std::copy(std::begin(record.Levels), std::end(record.Levels), working_.Levels);
}

bool SceneEditor::MayOverwriteNext(int number) {
  if (ctx_.data.FindScene(number + 1) < 0) return true;
  return ctx_.services.Ask().Confirm(scenemsg::AskOverwriteNext);
}

void SceneEditor::CopyToNext() {
  if (!SceneChosen() || working_.Number > kSceneNumberMax - 1) return;
  StoreScene();
  const int number = working_.Number;
  if (!MayOverwriteNext(number)) return;
  const int slot = ctx_.engine.WithLock([&](Composition&) { return ctx_.data.FindOrCreateScene(number + 1); });
  if (slot < 0) {
    Refuse(scenemsg::NoMoreNumbers);
    return;
  }
  working_.Number = static_cast<int16_t>(number + 1);
  slot_ = slot;
  PutSlot(slot_, working_);
}

void SceneEditor::ShiftedSeries() {
  if (working_.Number > kSceneNumberMax - 1) return;
  LineInputRequest request;
  request.column = window_.x1 + 2;
  request.row = InputRow();
  request.maxLength = 3;
  request.intMin = 1;
  request.intMax = kChannels;
  int answers[3] = {};
  const char* prompts[3] = {"先頭ch.=", "  末尾ch.=", "  シフト数="};
  std::string prompt;
  for (int i = 0; i < 3; ++i) {
    if (i > 0) prompt += std::to_string(answers[i - 1]);
    prompt += prompts[i];
    request.prompt = prompt;
    const LineInputResult result = AskLine(request);
    if (!result.Accepted()) return;
    answers[i] = result.intValue;
  }
  const int first = answers[0], last = answers[1], shift = answers[2];
  StoreScene();
  const std::string firstName(working_.Name, strnlen(working_.Name, kNameWidth));
  const int n = (last - first + 1) / shift;
  for (int k = 2; k <= n; ++k) {
    const int number = working_.Number;
    if (number >= kSceneNumberMax) break;
    if (!MayOverwriteNext(number)) return;
    const int slot = ctx_.engine.WithLock([&](Composition&) { return ctx_.data.FindOrCreateScene(number + 1); });
    if (slot < 0) {
      Refuse(scenemsg::TableFull);
      continue;
    }
    RotateLevelsRight(working_.Levels, first - 1, last - 1, shift);
    working_.Number = static_cast<int16_t>(number + 1);
    const std::string name = SeriesSceneName(firstName, static_cast<unsigned>(k));
    std::fill(std::begin(working_.Name), std::end(working_.Name), '\0');
    std::copy_n(name.data(), std::min<std::size_t>(name.size(), kNameWidth - 1), working_.Name);
    slot_ = slot;
    PutSlot(slot_, working_);
  }
  Message(scenemsg::Done);
}

void SceneEditor::ScaleLevels() {
  LineInputRequest request;
  request.prompt = "倍率(0～400%)=";
  request.column = window_.x1 + 2;
  request.row = InputRow();
  request.maxLength = 4;
  request.intMin = 0;
  request.intMax = 400;
  const LineInputResult result = AskLine(request);
  if (!result.Accepted()) return;
  const int first = block_.active ? block_.first : 0;
  const int last = block_.active ? block_.last : kChannels - 1;
  for (int i = first; i <= last; ++i)
    working_.Levels[i] = static_cast<uint8_t>(ScaleLevel(working_.Levels[i], result.intValue));
}

void SceneEditor::CopyBlock() {
  if (!block_.active || block_.Count() < 1) {
    Refuse(scenemsg::NoRange);
    return;
  }
  clipboard_.count = block_.Count();
  std::copy(working_.Levels + block_.first, working_.Levels + block_.last + 1, clipboard_.levels.begin());
  block_ = LevelBlock{};
}

void SceneEditor::PasteClipboard() {
  if (block_.active || clipboard_.count == 0) {
    Refuse(scenemsg::NoRange);
    return;
  }
  for (int i = 0; i < clipboard_.count; ++i) {
    const int index = list_.Index();
    working_.Levels[index] = clipboard_.levels[i];
    if (index >= kChannels - 1) break;
    list_.Next();
  }
}

}  // namespace qzt
