#pragma once
// The whole program on a private JACK server, reading time code that another machine plays:
// LTC encoded by libltc and played by a JACK client into our audio input, or MTC quarter
// frames sent by a JACK MIDI client into our MIDI input. The test drives the engine cycle
// itself, every 20 ms of real time, because the code comes in real time.
#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <memory>
#include <thread>

#include "JackServer.h"
#include "SerialPortsOff.h"
#include "TempFolder.h"
#include "app/AppParts.h"
#include "app/Application.h"
#include "app/ScriptedHost.h"
#include "showdata/SceneCueLine.h"
#include "util/IniFile.h"

namespace qzt {

class TimecodePeerFixture : public ::testing::Test {
 protected:
  virtual int ServerRate() const { return 44100; }
  // How long the server's cycle of 256 frames takes; 0: as long as they play.
  virtual int ServerCycleUs() const { return 0; }
  void SetUp() override {
    QZT_SKIP_WITHOUT_JACK();
    jack_ = std::make_unique<JackServer>(ServerRate(), 256, ServerCycleUs());
    ASSERT_TRUE(jack_->ready());
  }
  void TearDown() override {
    if (app_ && !app_->Closing()) app_->FormClose();
  }

  // The program reading `codeType`, its MIDI on JACK, program 1 written by WriteProgram.
  void Start(int codeType) {
    // The device settings live in both INI files (the program's is copied into a data set's).
    for (const char* name : {"QZT.INI", "MRVQDAT.INI"})
      IniFile(dir_.Path(name)).WriteInteger("TimeCode", "CodeType", codeType);
    IniFile program(dir_.Path("QZT.INI"));
    program.WriteString(kMidiPortSection, kMidiApiKey, "jack");
    const AppOptions options = TestProgramOptions(dir_.path());  // the test cycles the engine
    app_ = std::make_unique<Application>(options, host_);
    app_->FormCreate();
    WriteProgram();
    app_->FormShow();
    for (int i = 0; i < 60; ++i) app_->Tick();  // past the start-up display
  }

  // Program 1: scenes on four parts at 1, 3, 5 and 7 s, each lighting one channel.
  virtual void WriteProgram() {
    ShowData& data = Parts(*app_).Data();
    const char parts[] = {'A', 'B', 'C', 'D'};
    for (int n = 0; n < 4; ++n) {
      const int slot = data.FindOrCreateScene(n + 1);
      data.Scenes.Slots[slot].Levels[n] = kLevels[n];
      SetSceneCue(data.Cues.Lines[0][n], parts[n], slot, static_cast<uint32_t>(10 * (n + 1)),
                  static_cast<uint32_t>(100 + 200 * n));
    }
  }

  // One engine cycle with a main tick and what `feed_` plays.
  void Cycle() {
    if (feed_) feed_();
    app_->Tick();
    Parts(*app_).EngineRef().EngineFrame(out_);
  }

  // Cycles every 20 ms of real time until `done` holds; at most `limit`.
  bool CycleUntil(const std::function<bool()>& done,
                  std::chrono::milliseconds limit = std::chrono::seconds(10)) {
    auto next = std::chrono::steady_clock::now();
    const auto end = next + limit;
    while (!done()) {
      if (next > end) return false;
      Cycle();
      next += std::chrono::milliseconds(20);
      std::this_thread::sleep_until(next);
    }
    return true;
  }
  // Cycles for `span` of real time.
  void CycleFor(std::chrono::milliseconds span) {
    const auto end = std::chrono::steady_clock::now() + span;
    CycleUntil([&] { return std::chrono::steady_clock::now() >= end; }, span + std::chrono::seconds(1));
  }

  template <class F>
  auto Locked(F&& f) {
    return Parts(*app_).EngineRef().WithLock([&](Composition&) { return f(); });
  }
  CueRunnerState Run() { return Locked([&] { return Parts(*app_).Context().runner.State(); }); }
  uint32_t HeardTime() { return Locked([&] { return Parts(*app_).Timecode().Time(); }); }
  bool Reading() { return Locked([&] { return Parts(*app_).Timecode().ReadingActive(); }); }
  bool ProgramOver() { return Locked([&] { return Parts(*app_).Context().runner.ProgramOver(); }); }

  static constexpr uint8_t kLevels[4] = {255, 128, 77, 51};
  std::unique_ptr<JackServer> jack_;
  TempFolder dir_;
  ScriptedHost host_;
  std::unique_ptr<Application> app_;
  std::function<void()> feed_;
  uint8_t out_[512] = {};
};

}  // namespace qzt
