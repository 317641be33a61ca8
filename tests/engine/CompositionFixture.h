#pragma once
// A composition over a fresh show (through patch, Crossfade everywhere, no limits) with
// helpers to write scenes and chases into it.
#include <gtest/gtest.h>

#include <cstring>
#include <deque>
#include <initializer_list>
#include <memory>
#include <utility>

#include "engine/Composition.h"
#include "engine/EngineSteps.h"
#include "showdata/ShowData.h"

namespace qzt::testkit {

// Hands out the numbers a test scripted, in order; counts how many were drawn.
class ScriptedRandom : public ChaseRandomSource {
 public:
  ScriptedRandom(std::initializer_list<uint32_t> values) : values_(values) {}
  uint32_t NextRandom() override {
    ++drawn;
    if (values_.empty()) return 0;
    const uint32_t v = values_.front();
    values_.pop_front();
    return v;
  }
  int drawn = 0;

 private:
  std::deque<uint32_t> values_;
};

// Plays a fixed frame and records what the composition handed it.
class FakeRecorder : public Recorder {
 public:
  void RecorderStep(int frames, uint8_t* out) override {
    ++steps;
    lastFrames = frames;
    std::memcpy(out, playback, kChannels);
  }
  void FeedRecorderInput(const uint8_t* levels) override {
    ++feeds;
    std::memcpy(lastInput, levels, kChannels);
  }
  uint8_t playback[kChannels] = {};
  uint8_t lastInput[kChannels] = {};
  int steps = 0;
  int lastFrames = 0;
  int feeds = 0;
};

class CompositionTest : public ::testing::Test {
 protected:
  // channel index -> level; every other channel 0.
  void SetScene(int slot, std::initializer_list<std::pair<int, int>> levels) {
    SceneRecord& s = data->Scenes.Slots[slot];
    s.Number = static_cast<int16_t>(slot + 1);
    std::memset(s.Levels, 0, sizeof(s.Levels));
    for (auto [ch, level] : levels) s.Levels[ch] = static_cast<uint8_t>(level);
  }
  void SetChase(int chase, std::initializer_list<int> steps) {
    ChaseRecord& c = data->Chases.Records[chase];
    c.StepCount = static_cast<uint8_t>(steps.size());
    int i = 0;
    for (int slot : steps) c.Steps[i++] = static_cast<int16_t>(slot);
  }
  // One composed frame over `ticks` elapsed ticks.
  void Frame(int ticks = 1) { ASSERT_TRUE(comp.ComposeFrame(out, ticks)); }
  void Frames(int count) {
    for (int i = 0; i < count; ++i) Frame();
  }

  std::unique_ptr<ShowData> data = std::make_unique<ShowData>();
  Composition comp{*data, 5};
  uint8_t out[kChannels] = {};
};

}  // namespace qzt::testkit
