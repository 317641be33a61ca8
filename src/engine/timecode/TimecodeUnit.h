#pragma once
// Time code as one unit: the reader (LTC from the audio input or MTC quarter frames from the
// MIDI input) and the generator (LTC on the audio output or MTC through the sender thread),
// switched by the time-code type (0 SMPTE, 1 MTC). The engine cycle drives its steps, the
// runner reads and drives it, the generator screen shows it.
//
// Every member except Initialise, Release and QuarterFrame expects the engine mutex held
// (the engine cycle, or Engine::WithLock). Initialise and Release open and close the audio
// streams and lock the engine themselves for the state they change; QuarterFrame locks it
// for each byte. Nothing here waits on the audio system while the engine mutex is held: the
// streams run from Initialise to Release and reading and generating only switch what flows.
#include <memory>
#include <string>

#include "engine/AudioStreams.h"
#include "engine/EngineSteps.h"
#include "engine/RunnerDevices.h"
#include "engine/timecode/LtcAudio.h"
#include "engine/timecode/LtcFrameWriter.h"
#include "engine/timecode/MtcQuarterFrameSink.h"
#include "engine/timecode/MtcThread.h"
#include "engine/timecode/TimecodeReader.h"

namespace qzt {

class Engine;

enum TimeCodeType : int { TimeCodeSmpte = 0, TimeCodeMtc = 1 };

// What the generator screen shows, read in one go.
struct TimecodeView {
  int Type = TimeCodeSmpte;
  bool Reading = false;
  bool Valid = false;
  bool Generating = false;
  TimecodeDigits Generator;  // the generator's position (MTC: the sender's)
  TimecodeDigits Received;   // the display fields of the reader
  int Level = 0;             // TcLevel, 0..255
  int GenLevel = 50;
  int MaxFrame = 29;
  TimeValue Time = 0;
};

class TimecodeUnit final : public TimecodeService,
                           public RunnerTimecode,
                           public MtcQuarterFrameSink {
 public:
  // `audio` (LTC) and `mtc` (the sender thread) may be null.
  TimecodeUnit(Engine& engine, AudioSystem* audio, TMtcThread* mtc);

  // --- main thread, engine mutex NOT held ---
  void Initialise(int timeCodeType);
  void Release();
  // MTC input: one quarter-frame data byte, taken while reading MTC.
  void QuarterFrame(uint8_t data) override;
  // Why the audio streams could not be opened (empty when they were).
  std::string AudioError() const { return audioError_; }

  // --- engine mutex held ---
  void ReceiveStep(const EngineCycle& cycle) override;
  void DisplayStep(const EngineCycle& cycle) override;
  void GeneratorStep(const EngineCycle& cycle) override;

  void StartReading() override;
  void StopReading() override;
  bool ReadingActive() const override { return reader_.State().TcReading; }
  bool TakeNewFrame() override { return reader_.TakeNewFrame(); }
  void MarkLost() override { reader_.MarkLost(); }
  bool Valid() const override { return reader_.State().TcValid; }
  uint32_t Time() const override;
  bool TakeJump() override { return reader_.TakeRelocate(); }
  bool MtcSelected() const override { return type_ == TimeCodeMtc; }
  void SetGeneratorTime(uint32_t centiseconds) override;
  void StartGenerator() override { BeginGenerator(); }
  void StopGenerator() override;
  bool GeneratorRunning() const override { return genRunning_; }
  uint32_t GeneratorTime() const override;

  // False when the output cannot play (the generator stays stopped).
  bool BeginGenerator();
  // The generator's position from the screen's fields (MTC: the sender's too).
  void SetGeneratorDigits(const TimecodeDigits& d);
  void SetGenLevel(int level);
  int GenLevel() const { return genLevel_; }
  // The display setting (TimeUnit 0..3), set again whenever it changes. Only the screens'
  // texts follow it: the generator always splits a time into its own 30 frames a second.
  void SetTimeUnit(int timeUnit) { timeUnit_ = timeUnit; }
  int TimeUnit() const { return timeUnit_; }
  int Type() const { return type_; }
  TimecodeView View() const;
  const TimecodeReader& Reader() const { return reader_; }

 private:
  Engine& engine_;
  AudioSystem* audio_;
  TMtcThread* mtc_;
  int type_ = TimeCodeSmpte;
  int timeUnit_ = 0;
  TimecodeReader reader_;

  // LTC audio. The ring and the buffers outlive the streams that call them.
  LtcCaptureRing capture_;
  LtcPlayback playback_;
  std::unique_ptr<AudioStream> input_;
  std::unique_ptr<AudioStream> output_;
  bool inputReady_ = false;
  bool outputReady_ = false;
  std::string audioError_;
  std::unique_ptr<uint8_t[]> block_;  // one copy buffer for the capture blocks

  // Generator.
  LtcFrameWriter writer_;
  TimecodeDigits genDigits_;
  bool genRunning_ = false;
  int genLevel_ = 50;
};

}  // namespace qzt
