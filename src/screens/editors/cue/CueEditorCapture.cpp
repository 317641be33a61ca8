// Time capture: the operator plays the show's sound or time code and presses Enter on each
// line at the moment it should fire. The internal clock is the runner's program time,
// started at a typed time with the sound resynchronised to it (while the synchronised sound
// plays, its position is that time); time code is read while the editor is open.
#include <algorithm>

#include "screens/editors/cue/CueEditor.h"
#include "screens/editors/cue/CueEditorTexts.h"

namespace qzt {
namespace {

constexpr int kHoursField = 1;

}  // namespace

void CueEditor::StartInternalCapture() {
  uint32_t start = 0;
  if (!AskTime(kCuePromptCaptureStart, start)) return;
  const auto offset = static_cast<int32_t>(start);  // the time input keeps it within a day
  ctx_.engine.WithLock([&](Composition&) { ctx_.runner.StartCaptureClock(offset); });
  if (live_) live_->ResyncSounds(offset);
  capture_ = CaptureSource::InternalClock;
  list_.col = kHoursField;
}

void CueEditor::StartTimecodeCapture() {
  capture_ = CaptureSource::Timecode;
  list_.col = kHoursField;
}

int32_t CueEditor::CaptureTime() const {
  switch (capture_) {
    case CaptureSource::InternalClock: {
      bool paused = false;
      const int32_t clock = ctx_.engine.WithLock([&](Composition&) {
        paused = ctx_.runner.CaptureClockPaused();
        return ctx_.runner.CaptureTime();
      });
      // The synchronised sound that plays is the program's clock, as it is in a run: the
      // stamps are its position, however far the sound device and the engine clock drift
      // apart. Paused, the held time stands.
      const int32_t sound = live_ && !paused ? live_->SyncSoundPosition() : -1;
      return sound >= 0 ? sound : clock;
    }
    case CaptureSource::Timecode:
      return live_ ? static_cast<int32_t>(live_->TimecodeTime()) : 0;
    default: return 0;
  }
}

bool CueEditor::CaptureKey(int key, ShiftState shift) {
  const bool internal = capture_ == CaptureSource::InternalClock;
  switch (key) {
    case vk::Return: StampCursorLine(); return true;
    case vk::F7:
      if (internal && !ctx_.engine.WithLock([&](Composition&) { return ctx_.runner.CaptureClockPaused(); })) {
        // A synchronised sound that plays holds its own position: resuming goes on from there.
        const int32_t sync = live_ ? live_->SyncSoundPosition() : -1;
        const int32_t held = sync >= 0 ? sync : CaptureTime();
        ctx_.engine.WithLock([&](Composition&) { ctx_.runner.HoldCaptureClock(held); });
        if (live_) live_->PauseSounds();
      }
      return true;
    case vk::F8:
      if (internal && ctx_.engine.WithLock([&](Composition&) { return ctx_.runner.CaptureClockPaused(); })) {
        ctx_.engine.WithLock([&](Composition&) { ctx_.runner.ResumeCaptureClock(); });
        if (live_) live_->ResumeSounds();
      }
      return true;
    case vk::F10: ctx_.engine.Blackout(); return true;
    case vk::F12:
    case vk::Escape: EndCapture(); return true;
    default: break;
  }
  if (CursorKey(key, shift)) {
    list_.col = std::min(kHoursField, list_.columns - 1);
    return true;
  }
  return false;
}

void CueEditor::StampCursorLine() {
  const int i = CursorLine();
  const int16_t type = Line(i).Type;
  // The synchronised sound's line keeps its time: the sound is the clock.
  if (type == CueTypeSyncSound) return;
  const auto now = static_cast<uint32_t>(std::max(CaptureTime(), 0));
  Edit([&] {
    CueLine& line = Line(i);
    line.StartTime = now;
    if (type == CueTypeEmpty) line.Type = CueTypeBlank;
  });
  undo_.code = static_cast<int>(CueUndoCode::LineEdited);
  if (type != CueTypeEmpty) ctx_.engine.FireCue(program_, i);
  UpdateRows();
  CursorKey(vk::Down, shift::None);
  list_.col = std::min(kHoursField, list_.columns - 1);
}

void CueEditor::EndCapture() {
  if (capture_ == CaptureSource::None) return;
  if (capture_ == CaptureSource::InternalClock)
    ctx_.engine.WithLock([&](Composition&) { ctx_.runner.StopCaptureClock(); });
  capture_ = CaptureSource::None;
  if (live_) live_->StopAllSounds();
}

}  // namespace qzt
