#include "app/CueEditorLive.h"

#include <chrono>

#include "engine/CueRunner.h"

namespace qzt {
namespace {

// The engine serves a request within a cycle or two; opening many sound files takes longer.
constexpr std::chrono::milliseconds kServeWait{2000};

}  // namespace

CueEditorLive::CueEditorLive(Engine& engine, SoundRequests& requests, const SoundPlayer& player,
                             TimecodeUnit& timecode, RunScreens& runScreens,
                             const RunPlaybackSource& playback, std::function<bool()> engineCycling)
    : engine_(engine),
      requests_(requests),
      player_(player),
      timecode_(timecode),
      runScreens_(runScreens),
      playback_(playback),
      engineCycling_(std::move(engineCycling)) {}

void CueEditorLive::WaitServed() {
  if (engineCycling_ && engineCycling_()) requests_.WaitServed(kServeWait);
}

void CueEditorLive::OpenProgramSounds(int program) {
  requests_.RequestOpenProgram(program);
  WaitServed();
}

void CueEditorLive::CloseAllSounds() {
  requests_.RequestCloseAll();
  WaitServed();
}

void CueEditorLive::StartTimecodeReading() {
  engine_.WithLock([&](Composition&) { timecode_.StartReading(); });
}

void CueEditorLive::StopTimecodeReading() {
  engine_.WithLock([&](Composition&) { timecode_.StopReading(); });
}

uint32_t CueEditorLive::TimecodeTime() const {
  return engine_.WithLock([&](Composition&) { return timecode_.Time(); });
}

int CueEditorLive::OpenRunScreen(ChWindow* parent, int clock) {
  return runScreens_.OpenRunScreen(parent, clock, RunKindManual);
}

}  // namespace qzt
