// The type field and the fields of each line Type: function keys, typed values, the scene
// and chase references and the scene and chase search.
#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstring>

#include "screens/editors/cue/CueEditor.h"
#include "screens/editors/cue/CueEditorTexts.h"
#include "screens/editors/cue/CueProgramEdits.h"
#include "showdata/DataSetFiles.h"
#include "util/ShiftJis.h"
#include "util/TextFormat.h"

namespace qzt {
namespace {

// Indexed by the function key, F1 to F5, for the part curve and the step curve alike; Param stores
// the letter itself.
constexpr char kCurves[5] = {'N', 'A', 'C', 'S', 'O'};
// MIDI status bytes for F1 to F4: note on, note off, control change, program change. The channel
// nibble stays zero because the channel has its own byte, Param[1].
constexpr uint8_t kMidiStatus[4] = {0x90, 0x80, 0xB0, 0xC0};

bool IsDigitKey(int key) { return key >= vk::Key0 && key <= vk::Key9; }
bool IsLetterKey(int key) { return key >= vk::KeyA && key <= vk::KeyZ; }

// Text of a fixed field that is not NUL-terminated (XV-S1100 operation and parameter).
std::string FixedField(const uint8_t* p, int width) {
  std::string text;
  // Stops at the first zero or at the full width, so a field filled to its last byte is read
  // without running past it.
  for (int i = 0; i < width && p[i] != 0; ++i) text += static_cast<char>(p[i]);
  return text;
}

void WriteFixedField(uint8_t* p, int width, const std::string& ascii) {
  // Clearing first removes the tail of a longer earlier value: "AB" over "XYZ" leaves 'A', 'B', 0.
  std::memset(p, 0, static_cast<size_t>(width));
  // Longer text is cut, and text that fills the field gets no terminator. The cast matters because
  // toupper is undefined for negative char values.
  for (int i = 0; i < width && i < static_cast<int>(ascii.size()); ++i)
    p[i] = static_cast<uint8_t>(std::toupper(static_cast<unsigned char>(ascii[i])));
}

}  // namespace

// ---------------------------------------------------------------- the type field

bool CueEditor::TypeFieldKey(int key) {
  // True means the key was used here, even if the menu could not be opened. F3 changes no line
  // yet: it leaves pending_ and the line number to say what the menu choice is for.
  switch (key) {
    case vk::F1: ApplyType(CueTypeScene); return true;
    case vk::F2: ApplyType(CueTypeChaseFade); return true;
    case vk::F3: {
      if (!menu_.OpenMenu(&window_, kCueOtherTypesTitle, window_.x1 + 24, window_.y1)) return true;
      const int choices = static_cast<int>(std::size(kCueOtherTypes)) - (CursorLine() == 0 ? 0 : 1);
      for (int k = 0; k < choices; ++k) menu_.AddMenuItem(kCueOtherTypes[k].text);
      pending_ = Pending::TypeMenu;
      pendingLine_ = CursorLine();
      return true;
    }
    case vk::F4: ApplyType(CueTypeComment); return true;
    case vk::F5: StartTest(); return true;
    case vk::F8: ApplyType(CueTypeTriggerSeparator); return true;
    case vk::Delete: ApplyType(CueTypeBlank); return true;
    default: return false;
  }
}

void CueEditor::ApplyType(int16_t type) {
  const int i = CursorLine();
  Edit([&] {
    CueLine& line = Line(i);
    // A line appended at the end starts where the line before it starts.
    if (line.Type == CueTypeEmpty) line.StartTime = i > 0 ? Line(i - 1).StartTime : 0;
    // Has to follow the test above, which needs the old Type to recognise an appended line.
    SetCueType(line, type);
  });
  undo_.code = static_cast<int>(CueUndoCode::LineEdited);
  NextField();
}

// ---------------------------------------------------------------- the fields of each Type

bool CueEditor::KindFieldKey(int key, ShiftState) {
  // What a column means depends on the line's Type, so CueFieldAt first turns the two into a field
  // and an item. The key then goes to the first branch that fits, and the order of the branches
  // matters.
  const int i = CursorLine();
  const CueFieldPlace place = CueFieldAt(Line(i).Type, list_.col);
  bool changed = false;
  if (key == vk::Delete) {
    switch (place.kind) {
      case CueField::Scene:
        // Slot -1 is stored as 0xFFFF, the mark of an empty scene place, which ParamI16 gives back
        // as -1.
        changed = SetScene(i, place.item, -1);
        break;
      case CueField::Chase:
        Edit([&] {
          // Removing the chase also returns the line to CueTypeChaseFade; SetChase makes it
          // CueTypeChase again. The two writes belong together, because the chase search looks
          // only at CueTypeChase lines.
          SetParamU16(Line(i).Param + 6, 0xFFFF);
          Line(i).Type = CueTypeChaseFade;
        });
        changed = true;
        break;
      case CueField::ContactOut:
      case CueField::ContactIn:
        Edit([&] { Line(i).Param[place.item] = 0; });
        changed = true;
        break;
      case CueField::InputNumber:
        // Inputs are stored from 0, so 0 would mean input 1; 0xFFFF stands for none.
        Edit([&] { SetParamU16(Line(i).Param, 0xFFFF); });
        changed = true;
        break;
      default: break;
    }
  } else if (key == vk::F5 && CueFieldStartsTest(Line(i).Type, list_.col)) {
    // Tested ahead of the other function keys because F5 is also a choice on some fields, such as
    // the curves.
    StartTest();
  } else if (vk::IsFunctionKey(key)) {
    changed = FunctionOnField(place, key);
  } else if (place.kind == CueField::Part && key >= 'A' && key <= 'E') {
    // The letter becomes the matching function key, so both share one range check: 'C' becomes F3,
    // which stores 'C' if the line has at least three parts.
    changed = FunctionOnField(place, vk::F1 + key - 'A');
  } else if (place.kind == CueField::PlayMode && (key == 'L' || key == 'S' || key == 'K')) {
    changed = FunctionOnField(place, key == 'L' ? vk::F1 : key == 'S' ? vk::F2 : vk::F3);
  } else if (place.kind == CueField::XvParameter && (IsDigitKey(key) || IsLetterKey(key))) {
    // Digits belong to this text too, so this branch must stand before the digit branch;
    // DigitOnField has no case for the field.
    changed = TextOnField(place);
  } else if (IsDigitKey(key)) {
    changed = DigitOnField(place, key);
  }
  // Opening a menu, list or search changes nothing yet, so the cursor then stays on the field and
  // the undo code is left alone.
  if (changed) {
    undo_.code = static_cast<int>(CueUndoCode::LineEdited);
    NextField();
  }
  return changed;
}

bool CueEditor::FunctionOnField(const CueFieldPlace& place, int key) {
  // F1 gives 1, so each case checks its own range and indexes its table with f - 1. A case that
  // leaves by break has changed nothing and ends in false.
  const int f = key - vk::F1 + 1;
  const int i = CursorLine();
  // The changes write through this pointer inside Edit, so the line must not move before they have
  // run.
  uint8_t* p = Line(i).Param;
  auto set = [&](auto&& change) {
    Edit(change);
    return true;
  };
  switch (place.kind) {
    case CueField::Part: {
      const bool chaseLine = Line(i).Type != CueTypeScene;
      // Scene lines have kParts parts; for chase lines the environment gives the number. A key
      // beyond it is turned down, so no letter is stored without a part behind it.
      const int parts = chaseLine ? ctx_.env.ChasePartCount() : kParts;
      if (f < 1 || f > parts) return false;
      return set([&] { p[0] = static_cast<uint8_t>('A' + f - 1); });
    }
    case CueField::PartCurve:
      if (f < 1 || f > 5) break;
      return set([&] { p[5] = static_cast<uint8_t>(kCurves[f - 1]); });
    case CueField::StepCurve:
      if (f < 1 || f > 5) break;
      return set([&] { p[12] = static_cast<uint8_t>(kCurves[f - 1]); });
    case CueField::Direction:
      if (f < 1 || f > 3) break;
      return set([&] {
        // Param[13] holds two settings, the direction in the low nibble and the play mode in the
        // high one, and each case must keep the other's half: from 0x21, F3 gives 0x20 | 0x04 =
        // 0x24.
        static constexpr uint8_t kLow[3] = {0x00, 0x01, 0x04};
        p[13] = static_cast<uint8_t>((p[13] & 0xF0) | kLow[f - 1]);
      });
    case CueField::PlayMode:
      if (f < 1 || f > 3) break;
      return set([&] {
        static constexpr uint8_t kHigh[3] = {0x00, 0x10, 0x20};
        // The other half of the same byte: from 0x24, F2 gives 0x04 | 0x10 = 0x14 and the
        // direction stays.
        p[13] = static_cast<uint8_t>((p[13] & 0x0F) | kHigh[f - 1]);
      });
    case CueField::ContactOut:
      if (f < 1 || f > 3) break;
      return set([&] { p[place.item] = static_cast<uint8_t>(f == 3 ? 4 : f); });
    case CueField::ContactIn:
      if (f < 1 || f > 2) break;
      return set([&] { p[place.item] = static_cast<uint8_t>(f); });
    case CueField::MidiStatus:
      if (f < 1 || f > 4) break;
      return set([&] { p[0] = kMidiStatus[f - 1]; });
    case CueField::Address:
      if (f != 1) break;
      // 255 cannot be mistaken for a typed number, since DigitOnField stores at most 7 in this
      // byte.
      return set([&] { p[0] = 255; });
    case CueField::RecordingRepeat:
      if (f != 1 && f != 2) break;
      // 100 lies just above the 1 to 99 that can be typed, so it stays distinct from a typed
      // count; F2 is a short way to 1.
      return set([&] { p[16] = f == 1 ? 100 : 1; });
    case CueField::CommentText:
    case CueField::SerialText:
    case CueField::SerialBytes:
    case CueField::XvOperation:
      return f == 1 && TextOnField(place);
    case CueField::SoundFile:
    case CueField::RecordingFile:
      // The file is chosen later in the menu, so the line is still unchanged and the cursor must
      // not move on.
      if (f == 1) OpenFileMenu(place.kind == CueField::RecordingFile);
      return false;
    case CueField::Scene:
    case CueField::Chase: {
      const bool scene = place.kind == CueField::Scene;
      if (f == 3 && links_) {
        // Kind, line and item are noted before the list opens, so that the choice can go to the
        // place it was asked for.
        pending_ = scene ? Pending::SceneList : Pending::ChaseList;
        pendingLine_ = i;
        pendingItem_ = place.item;
        if (scene)
          links_->OpenSceneList(&window_);
        else
          links_->OpenChaseList(&window_);
      } else if (f == 4) {
        StartSearch(scene ? Search::Scene : Search::Chase);
      } else if (f == 8 && links_) {
        pending_ = Pending::Editor;
        if (scene) {
          // An empty place reads as -1, and a value outside the slots is passed on as -1 too, so
          // the link gets no index beyond kSceneSlots.
          const int slot = ParamI16(p + 6 + 2 * place.item);
          links_->OpenSceneEditor(&window_, slot >= 0 && slot < kSceneSlots ? slot : -1);
        } else {
          // A line without a chase opens the editor with none chosen, never on chase 1.
          const int chase = ParamI16(p + 6);
          links_->OpenChaseEditor(&window_, chase >= 0 && chase < kChases ? chase : -1);
        }
      }
      break;
    }
    default: break;
  }
  return false;
}

// Asks for a whole number at the field itself, with the pressed key as its first character. value
// is written only on acceptance, so a caller must not store anything after false.
bool CueEditor::IntegerInput(const CueFieldPlace& place, int key, int low, int high, int& value) {
  LineInputRequest request;
  request.column = FieldColumn(list_.col);
  request.row = CursorRow();
  request.maxLength = std::max(place.width, 1);
  request.text = std::string(1, static_cast<char>(key));
  request.intMin = low;
  request.intMax = high;
  const LineInputResult result = ctx_.services.Ask().AskLine(request);
  if (!result.Accepted()) return false;
  value = result.intValue;
  return true;
}

bool CueEditor::RealInput(const CueFieldPlace&, int key, double high, int maxLength, double& value) {
  LineInputRequest request;
  request.column = FieldColumn(list_.col);
  request.row = CursorRow();
  request.maxLength = maxLength;
  request.mode = inputmode::Real;
  request.realMin = 0.0;
  request.realMax = high;
  request.text = std::string(1, static_cast<char>(key));
  const LineInputResult result = ctx_.services.Ask().AskLine(request);
  // The lower bound is checked again because the callers convert to unsigned, which is undefined
  // for a negative real. The upper bound rests on realMax.
  if (!result.Accepted() || result.realValue < 0.0) return false;
  value = result.realValue;
  return true;
}

bool CueEditor::DigitOnField(const CueFieldPlace& place, int key) {
  const int i = CursorLine();
  uint8_t* p = Line(i).Param;
  int v = 0;
  double s = 0.0;
  // minus is the distance between the number shown and the byte stored: MIDI channel 16 is stored
  // as 15, an hour as typed. No caller passes a high above 255, so the result fits the byte.
  auto byteAt = [&](int offset, int low, int high, int minus) {
    if (!IntegerInput(place, key, low, high, v)) return false;
    Edit([&] { p[offset] = static_cast<uint8_t>(v - minus); });
    return true;
  };
  switch (place.kind) {
    case CueField::FadeTime:
      // Times are kept in ticks of 1/50 second: 2.5 s becomes 125, and the limit of 999.9 s
      // becomes 49995, where AdjustFade stops as well.
      if (!RealInput(place, key, 999.9, 5, s)) return false;
      Edit([&] { SetParamU32(p + 1, static_cast<uint32_t>(RoundHalfUp(s * 50.0))); });
      return true;
    case CueField::StepTime:
      if (!RealInput(place, key, 99.99, 5, s)) return false;
      // Two decimals can give half ticks, which are rounded down: 0.07 s is 3.5 ticks, 3.55 with
      // the allowance, stored as 3. The 0.05 keeps a product just below a whole tick from losing
      // one.
      Edit([&] { SetParamU16(p + 8, static_cast<uint16_t>(std::floor(s * 50.0 + 0.05))); });
      return true;
    case CueField::CrossTime:
      if (!RealInput(place, key, 99.9, 4, s)) return false;
      Edit([&] { SetParamU16(p + 10, static_cast<uint16_t>(RoundHalfUp(s * 50.0))); });
      return true;
    case CueField::Scene: return SceneEntry(place, key);
    case CueField::Chase: return ChaseEntry(key);
    case CueField::InputNumber:
      // Stored from 0, so input 8 becomes 7, and the 0xFFFF for none cannot be typed.
      if (!IntegerInput(place, key, 1, ctx_.env.Env.ExtInputs ? 128 : 8, v)) return false;
      Edit([&] { SetParamU16(p, static_cast<uint16_t>(v - 1)); });
      return true;
    case CueField::Port:
    case CueField::Address: {
      // Without the callback the count is 0 and the range 1 to 0 holds no number; more than 8
      // ports count as 8.
      const int ports = lastOpenPort_ ? lastOpenPort_() : 0;
      return byteAt(0, 1, std::clamp(ports, 0, 8), 1);
    }
    case CueField::MmcId: return byteAt(0, 0, 255, 0);
    case CueField::MmcHours: return byteAt(1, 0, 23, 0);
    case CueField::MmcMinutes: return byteAt(2, 0, 59, 0);
    case CueField::MmcSeconds: return byteAt(3, 0, 59, 0);
    case CueField::MmcFrames: return byteAt(4, 0, 29, 0);
    case CueField::MidiChannel: return byteAt(1, 1, 16, 1);
    case CueField::MidiData1: return byteAt(2, 0, 127, 0);
    case CueField::MidiData2: return byteAt(3, 0, 127, 0);
    case CueField::RecordingRepeat: return byteAt(16, 1, 99, 0);
    case CueField::PlayerFrame:
      if (!IntegerInput(place, key, 0, 9999999, v)) return false;
      Edit([&] { SetParamU32(p + 1, static_cast<uint32_t>(v)); });
      return true;
    default: return false;
  }
}

bool CueEditor::TextOnField(const CueFieldPlace& place) {
  const int i = CursorLine();
  uint8_t* p = Line(i).Param;
  LineInputRequest request;
  request.column = FieldColumn(list_.col);
  request.row = CursorRow();
  request.mode = inputmode::FreeText;
  // The field is switched on twice: here for the limit and the text shown in the prompt, below for
  // writing what was accepted. A field added to one switch needs its case in the other.
  switch (place.kind) {
    case CueField::CommentText:
      request.maxLength = 16;
      request.text = ReadSjisField(reinterpret_cast<const char*>(p), kCueParamWidth);
      break;
    case CueField::SerialText:
      request.maxLength = 15;
      request.text = ReadSjisField(reinterpret_cast<const char*>(p + 1), 16);
      break;
    // No text is set, so the prompt opens empty and the bytes are typed anew.
    case CueField::SerialBytes: request.maxLength = 23; break;
    case CueField::XvOperation:
      request.maxLength = 3;
      request.text = FixedField(p + 1, 3);
      break;
    case CueField::XvParameter:
      request.maxLength = 6;
      request.text = FixedField(p + 4, 6);
      break;
    default: return false;
  }
  const LineInputResult result = ctx_.services.Ask().AskLine(request);
  if (!result.Accepted()) return false;
  // Applies the limit once more, so the writes below do not depend on the prompt alone to keep it.
  const std::string text = LeadingPartWithin(result.text, request.maxLength);
  switch (place.kind) {
    case CueField::CommentText:
      Edit([&] { WriteSjisField(reinterpret_cast<char*>(p), kCueParamWidth, text); });
      return true;
    case CueField::SerialText:
      Edit([&] { WriteSjisField(reinterpret_cast<char*>(p + 1), 16, text); });
      return true;
    case CueField::SerialBytes: {
      std::vector<uint8_t> bytes;
      // Parsed before the Edit, so a bad entry leaves the stored bytes as they were.
      if (!ParseCueHexBytes(text, bytes)) {
        Refuse(kCueBadFormat);
        return false;
      }
      Edit([&] {
        // Clearing must come first, as it covers the count and data too. For the bytes 1B 40,
        // Param[1] becomes 2, Param[2] 0x1B, Param[3] 0x40 and the rest zero. Param[0] is kept.
        std::memset(p + 1, 0, kCueParamWidth - 1);
        p[1] = static_cast<uint8_t>(bytes.size());
        std::copy(bytes.begin(), bytes.end(), p + 2);
      });
      return true;
    }
    case CueField::XvOperation:
      // The operation fills Param[1] to Param[3] and the parameter Param[4] to Param[9], side by
      // side without terminators, so each write must keep to its own width.
      Edit([&] { WriteFixedField(p + 1, 3, text); });
      return true;
    case CueField::XvParameter:
      Edit([&] { WriteFixedField(p + 4, 6, text); });
      return true;
    default: return false;
  }
}

// ---------------------------------------------------------------- scenes and chases

bool CueEditor::SetScene(int line, int item, int slot) {
  // item picks one of three 16-bit places, at Param[6], Param[8] and Param[10]. slot is an index
  // into the scene slots, not the scene's number; -1 empties the place.
  if (item < 0 || item > 2) return false;
  Edit([&] {
    CueLine& l = Line(line);
    if (l.Type == CueTypeScene) SetParamU16(l.Param + 6 + 2 * item, static_cast<uint16_t>(slot));
  });
  undo_.code = static_cast<int>(CueUndoCode::LineEdited);
  return true;
}

bool CueEditor::SetChase(int line, int chase) {
  // Counted from 0. Clearing with -1 is refused here; Delete in KindFieldKey does that and resets
  // the Type as well.
  if (chase < 0 || chase >= kChases) return false;
  Edit([&] {
    CueLine& l = Line(line);
    if (l.Type != CueTypeChase && l.Type != CueTypeChaseFade) return;
    SetParamU16(l.Param + 6, static_cast<uint16_t>(chase));
    l.Type = CueTypeChase;
  });
  undo_.code = static_cast<int>(CueUndoCode::LineEdited);
  return true;
}

bool CueEditor::SceneEntry(const CueFieldPlace& place, int key) {
  LineInputRequest request;
  request.column = FieldColumn(list_.col);
  request.row = CursorRow();
  request.maxLength = 4;
  request.mode = inputmode::SceneReference;
  request.intMin = 1;
  request.intMax = kSceneNumberMax;
  request.text = std::string(1, static_cast<char>(key));
  const LineInputResult result = ctx_.services.Ask().AskLine(request);
  // The list was asked for instead of a number. The choice comes later by way of pending_, so this
  // entry ends without a change.
  if (result.IsReferenceRequest()) {
    if (links_) {
      pending_ = Pending::SceneList;
      pendingLine_ = CursorLine();
      pendingItem_ = place.item;
      links_->OpenSceneList(&window_);
    }
    return false;
  }
  if (!result.Accepted()) return false;
  const int number = result.intValue;
  // Lines store the slot, not the number typed, so the number is looked up first and a missing
  // scene is created only after a yes.
  int slot = ctx_.data.FindScene(number);
  if (slot < 0) {
    if (!Confirm(kCueAskNewScene)) return false;
    // Creating and marking share one hold of the engine lock, so no other holder meets the slot
    // half prepared. The file is written after the lock is released.
    ctx_.engine.WithLock([&](Composition&) {
      slot = ctx_.data.FindOrCreateScene(number);
      // The mark of a scene made here and never edited.
      if (slot >= 0) {
        std::memset(ctx_.data.Scenes.Slots[slot].Name, 0, kNameWidth);
        ctx_.data.Scenes.Slots[slot].Name[0] = kUneditedSceneMark;
      }
    });
    if (slot < 0) {
      Refuse(kCueNoFreeScene);
      return false;
    }
    // A failed save is reported, but the scene stays in memory and the line still gets its slot.
    if (!SaveSceneSlot(ctx_.env.DataFolder, ctx_.data, slot)) Refuse(kCueSaveFailedMessage);
  }
  return SetScene(CursorLine(), place.item, slot);
}

bool CueEditor::ChaseEntry(int key) {
  LineInputRequest request;
  request.column = FieldColumn(list_.col);
  request.row = CursorRow();
  request.maxLength = 3;
  request.mode = inputmode::ChaseReference;
  request.intMin = 1;
  request.intMax = kChases;
  request.text = std::string(1, static_cast<char>(key));
  const LineInputResult result = ctx_.services.Ask().AskLine(request);
  if (result.IsReferenceRequest()) {
    if (links_) {
      pending_ = Pending::ChaseList;
      pendingLine_ = CursorLine();
      links_->OpenChaseList(&window_);
    }
    return false;
  }
  if (!result.Accepted()) return false;
  // Shown from 1, indexed from 0; the prompt's limits therefore also keep the index inside
  // Records.
  const int chase = result.intValue - 1;
  if (ctx_.data.Chases.Records[chase].StepCount == 0) {
    Refuse(kCueEmptyChase);
    return false;
  }
  return SetChase(CursorLine(), chase);
}

void CueEditor::OpenFileMenu(bool recording) {
  if (!menu_.OpenMenu(&window_, recording ? kCueRecordingMenuTitle : kCueSoundMenuTitle,
                      window_.x1 + 36, window_.y1))
    return;
  // The first name the menu does not take ends the filling, and later names are not offered.
  for (const std::string& name : recording ? ctx_.env.DmxHdrList : ctx_.env.SoundList)
    if (menu_.AddMenuItem(name) < 0) break;
  pending_ = Pending::FileMenu;
  pendingLine_ = CursorLine();
}

// Shift with '/' or '`' on a fade, step or cross time: five ticks more or less.
bool CueEditor::AdjustFade(int key) {
  const int i = CursorLine();
  const CueFieldPlace place = CueFieldAt(Line(i).Type, list_.col);
  const bool up = key == kKeyFadeUp;
  uint8_t* p = Line(i).Param;
  bool changed = false;
  Edit([&] {
    if (place.kind == CueField::FadeTime) {
      const uint32_t v = ParamU32(p + 1);
      // Five ticks are 0.1 s. A step past a limit is left out, not shortened: 49990 rises to
      // 49995, but 49991 stays. Going down, 3 stays 3, since the unsigned subtraction would wrap
      // round.
      if (up && v + 5 <= 49995) SetParamU32(p + 1, v + 5), changed = true;
      if (!up && v >= 5) SetParamU32(p + 1, v - 5), changed = true;
    } else if (place.kind == CueField::StepTime || place.kind == CueField::CrossTime) {
      uint8_t* at = p + (place.kind == CueField::StepTime ? 8 : 10);
      const uint16_t v = ParamU16(at);
      if (up && v + 5 <= 4995) SetParamU16(at, static_cast<uint16_t>(v + 5)), changed = true;
      if (!up && v >= 5) SetParamU16(at, static_cast<uint16_t>(v - 5)), changed = true;
    }
  });
  if (changed) undo_.code = static_cast<int>(CueUndoCode::LineEdited);
  return changed;
}

// ---------------------------------------------------------------- search

void CueEditor::StartSearch(Search kind) {
  // Only prepares the search; SearchKey does the looking once a direction key follows. A cancelled
  // prompt leaves an earlier search as it was.
  const bool scene = kind == Search::Scene;
  LineInputRequest request;
  request.prompt = scene ? kCuePromptSearchScene : kCuePromptSearchChase;
  request.column = window_.x1 + 2;
  request.row = InputRow();
  request.maxLength = scene ? 4 : 3;
  request.intMin = 1;
  request.intMax = scene ? kSceneNumberMax : kChases;
  const LineInputResult result = ctx_.services.Ask().AskLine(request);
  if (!result.Accepted()) return;
  search_ = kind;
  searchNumber_ = result.intValue;
  // Converted once to what the lines store: chase 12 becomes 11, a scene number its slot, negative
  // if there is none. searchNumber_ keeps the typed number for the messages.
  searchTarget_ = scene ? ctx_.data.FindScene(result.intValue) : result.intValue - 1;
  ctx_.screen.ShowStatus(kCueSearchDirection);
}

bool CueEditor::SearchKey(int key) {
  if (key == vk::Escape) {
    // A hit or a miss leaves search_ set, so F1 and F2 can go on from the cursor; Escape is what
    // ends the search here.
    search_ = Search::None;
    ctx_.screen.ShowStatus("");
    return true;
  }
  if (key != vk::F1 && key != vk::F2) return false;
  const bool forward = key == vk::F1;
  // Taken before the cursor moves, so that a miss can put the list back as it was.
  const CueListState before = ListState();
  // Stepping one line first keeps a repeated search from stopping at the line it has just found.
  CursorKey(forward ? vk::Down : vk::Up, shift::None);
  const bool scene = search_ == Search::Scene;
  if (scene && searchTarget_ < 0) return true;  // no such scene: the cursor only moves
  const int size = Size();
  int foundLine = -1, foundField = 0;
  // Runs from the cursor to the last or first line and does not wrap round.
  for (int k = CursorLine(); k >= 0 && k < size && foundLine < 0; k += forward ? 1 : -1) {
    const CueLine& line = Line(k);
    if (scene && line.Type == CueTypeScene) {
      for (int item = 0; item < 3; ++item)
        if (ParamI16(line.Param + 6 + 2 * item) == searchTarget_) {
          foundLine = k;
          // Columns 9 to 11 are the three scene places, so the cursor lands on the matching one;
          // the first match in a line wins.
          foundField = 9 + item;
          break;
        }
    } else if (!scene && line.Type == CueTypeChase && ParamI16(line.Param + 6) == searchTarget_) {
      foundLine = k;
      foundField = 9;
    }
  }
  const std::string what = scene ? std::string("検索シーン No.=") + StrPrintf("%4d", searchNumber_)
                                 : std::string("検索チェイス No.=") + StrPrintf("%3d", searchNumber_);
  if (foundLine >= 0) {
    MoveCursor(foundLine, foundField);
    ctx_.screen.ShowStatus(what + kCueFound);
  } else {
    RestoreListState(before);
    ctx_.screen.ShowStatusBeep(what + kCueNotFound);
  }
  return true;
}

}  // namespace qzt
