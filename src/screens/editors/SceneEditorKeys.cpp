// The scene editor's keys: capture, the plain keys and the keys with Shift held.
#include <algorithm>

#include "screens/editors/SceneEditor.h"
#include "screens/editors/SceneLevels.h"
#include "ui/HandlerResult.h"
#include "util/ShiftJis.h"

namespace qzt {

int SceneEditor::Key(int key, ShiftState shift) {
  if (!open_) return handler::None;
  shiftHeld_ = (shift & shift::Shift) != 0;
  if (key == handler::ReactivateKey) return Reactivated();
  if (key == vk::Shift || key == vk::Control || key == vk::Menu) {
    DrawKeyBar();  // Shift switches the key bar
    return handler::None;
  }
  ctx_.screen.ShowStatus("");
  int result = handler::None;
  if (capture_ != CaptureMode::Off) {
    result = CaptureKey(key);
  } else {
    const int old = list_.Index();
    if (list_.HandleKey(key, shift)) {
      CursorMoved(old);
    } else {
      result = shiftHeld_ ? ShiftedKey(key) : PlainKey(key);
    }
  }
  if (open_ && ctx_.windows.Active() == &window_) {
    DrawAll();
    Preview();
  }
  return result;
}

int SceneEditor::Reactivated() {
  const int code = ctx_.windows.ClosingCode();
  if (menuOpen_ && code == kDisplayMenuClosingCode) {
    menuOpen_ = false;
    const int choice = menu_.MenuResult();
    if (choice >= 0 && choice < kSceneDisplayModes) {
      ctx_.env.Env.SceneDisplayMode = static_cast<int16_t>(choice);
      window_.Clear();
      InitWindow(window_.parent);
      window_.Open();
    }
  } else if (listOpen_ && code == kClosingSceneList) {
    listOpen_ = false;
    const int slot = links_ ? links_->SceneListChoice() : -1;
    if (slot >= 0 && slot < kSceneSlots) {
      LoadSlot(slot);
    } else if (slot_ >= 0 && ctx_.data.Scenes.Slots[slot_].Number == -1) {
      // The list deleted the scene on the editor: the editor lets it go rather than
      // storing it back at the next change.
      ClearScene();
    }
  }
  menuOpen_ = listOpen_ = false;
  DrawAll();
  Preview();
  return handler::None;
}

int SceneEditor::CaptureKey(int key) {
  switch (key) {
    case vk::F8:
      StoreScene();
      capture_ = CaptureMode::Off;
      Message(scenemsg::Recorded);
      break;
    case vk::F12:
    case vk::Escape:
      ReloadWorking();
      capture_ = CaptureMode::Off;
      Message("");
      break;
    default:
      break;
  }
  return handler::None;
}

// While a block is being selected, the end the cursor was on follows it.
void SceneEditor::CursorMoved(int oldIndex) {
  if (!block_.active) return;
  const int now = list_.Index();
  if (oldIndex == block_.last)
    block_.last = now;
  else
    block_.first = now;
  if (block_.first > block_.last) std::swap(block_.first, block_.last);
}

void SceneEditor::SetLevel(int level, bool advance) {
  if (block_.active) {
    std::fill(working_.Levels + block_.first, working_.Levels + block_.last + 1, static_cast<uint8_t>(level));
    return;
  }
  working_.Levels[list_.Index()] = static_cast<uint8_t>(level);
  if (advance) list_.Next();
}

void SceneEditor::StepLevels(bool up) {
  const bool percent = PercentMode();
  const int first = block_.active ? block_.first : list_.Index();
  const int last = block_.active ? block_.last : list_.Index();
  for (int i = first; i <= last; ++i) {
    const int level = working_.Levels[i];
    working_.Levels[i] = static_cast<uint8_t>(up ? StepLevelUp(level, percent) : StepLevelDown(level, percent));
  }
}

void SceneEditor::TypeLevel(int digitKey) {
  const bool percent = PercentMode();
  LineInputRequest request;
  request.column = window_.x1 + 7 + CellWidth() * list_.col;
  request.row = window_.y1 + 3 + list_.row;
  request.maxLength = 3;
  request.text = std::string(1, static_cast<char>(digitKey));
  request.intMin = 0;
  request.intMax = percent ? 100 : 255;
  const LineInputResult result = AskLine(request);
  if (!result.Accepted()) return;
  SetLevel(percent ? PercentToLevel(result.intValue) : result.intValue, true);
}

void SceneEditor::AskSceneNumber() {
  StoreScene();
  LineInputRequest request;
  request.column = window_.x1 + 6;
  request.row = window_.y1 + 1;
  request.maxLength = 4;
  request.intMin = 1;
  request.intMax = kSceneNumberMax;
  request.mode = inputmode::SceneReference;
  const LineInputResult result = AskLine(request);
  if (result.IsReferenceRequest()) {
    OpenSceneList();
  } else if (result.Accepted()) {
    GoToNumber(result.intValue, scenemsg::TableFull);
  }
}

void SceneEditor::AskName() {
  LineInputRequest request;
  request.column = window_.x1 + 17;
  request.row = window_.y1 + 1;
  request.maxLength = kNameWidth - 1;
  request.mode = inputmode::FreeText;
  // The mark of a scene nobody named is no part of its name: a typed name replaces it, and
  // an empty answer leaves the scene unnamed.
  const bool unnamed = working_.Name[0] == kUneditedSceneMark;
  request.text = unnamed ? std::string() : ReadSjisField(working_.Name, kNameWidth);
  const LineInputResult result = AskLine(request);
  if (!result.Accepted() || (unnamed && result.text.empty())) return;
  WriteSjisField(working_.Name, kNameWidth, result.text);
}

void SceneEditor::OpenSceneList() {
  if (!links_) return;
  listOpen_ = true;
  links_->OpenSceneList(&window_);
  if (ctx_.windows.Active() == &window_) listOpen_ = false;  // the list did not open
}

void SceneEditor::OpenDisplayMenu() {
  if (!menu_.OpenMenu(&window_, "データ表示の設定", window_.x1 + 30, window_.y1 + 2)) return;
  for (int m = 0; m < kSceneDisplayModes; ++m) menu_.AddMenuItem(SceneDisplayLayoutOf(m).label);
  menuOpen_ = true;
  menu_.Refresh();
}

int SceneEditor::PlainKey(int key) {
  const bool chosen = SceneChosen();
  if (key >= vk::Key0 && key <= vk::Key9) {
    if (chosen) TypeLevel(key);
    return handler::None;
  }
  switch (key) {
    case vk::Space:
    case vk::Delete:
      if (chosen) SetLevel(0, true);
      break;
    case 'H':
      if (chosen) SetLevel(127, true);
      break;
    case 'F':
      if (chosen) SetLevel(255, true);
      break;
    case vk::Back:
      if (chosen) {
        working_.Levels[list_.Index()] = 0;
        list_.Prev();
      }
      break;
    case 'U':
    case 'D':
      if (chosen) StepLevels(key == 'U');
      break;
    case vk::F1:
      AskSceneNumber();
      break;
    case vk::F2:
      if (chosen) AskName();
      break;
    case vk::F3:
      StoreScene();
      OpenSceneList();
      break;
    case vk::F4:
      NextNumber(+1);
      break;
    case vk::F5:
      if (chosen) StartCapture(CaptureMode::Replace);
      break;
    case vk::F6:
      if (chosen) StartCapture(CaptureMode::PickUp);
      break;
    case vk::F7:
      if (chosen) CopyFrom();
      break;
    case vk::F8:
      CopyToNext();
      break;
    case vk::F9:
      OpenDisplayMenu();
      break;
    case vk::F11:
      ctx_.services.OpenHelp(kSceneEditorHelp);
      break;
    case vk::F12:
      Close();
      return handler::Closed;
    case vk::Escape:
      if (block_.active) {
        block_ = LevelBlock{};
        break;
      }
      Close();
      return handler::Closed;
    default:
      break;
  }
  return handler::None;
}

int SceneEditor::ShiftedKey(int key) {
  if (!SceneChosen()) return handler::None;
  switch (key) {
    case vk::Up:
    case vk::Down:
      StepLevels(key == vk::Up);
      break;
    case vk::F4:
      NextNumber(-1);
      break;
    case vk::F5:
      block_.active = true;
      block_.first = block_.last = list_.Index();
      break;
    case vk::F6:
      CopyBlock();
      break;
    case vk::F8:
      PasteClipboard();
      break;
    case vk::F9:
      OpenPalette();
      break;
    case vk::F10:
      ScaleLevels();
      break;
    case vk::F11:
      ShiftedSeries();
      break;
    case vk::F12:
      OpenGradation();
      break;
    default:
      break;
  }
  return handler::None;
}

int SceneEditor::Mouse(int column, int row, MouseButton button, ShiftState) {
  if (!open_ || button != MouseButton::Left) return 0;
  const int x = column - (window_.x1 + 6);
  if (x < 0 || row < window_.y1 + 3 || row > window_.y2 - 3) return 0;
  const int old = list_.Index();
  list_.col = std::min(x / CellWidth(), list_.columns - 1);
  list_.row = std::min(row - (window_.y1 + 3), list_.pageRows - 1);
  if (list_.Index() >= list_.count) list_.End();
  CursorMoved(old);
  DrawAll();
  return 0;
}

}  // namespace qzt
