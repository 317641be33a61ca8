#pragma once
// Records the DMX input universe into DMXHDR files and plays them back into the output, one
// frame per frame of the engine: the engine tells each step how many of its frames it covers
// (one, also for a frame the frame loop makes up after a stall; more only when the loop
// dropped frames), so a recording and its playback keep step with the output on the wire
// and never with a clock of their own. A recording writes whole frames straight to the file;
// its header gets the frame count when it closes, and a recording cut short (power lost,
// crash) still plays up to its last whole frame.
//
// The step and the input run on the engine thread; opening and closing on the main thread
// and from cue actions. A lock held for each operation and each step keeps them apart (the
// cue actions hold the engine mutex when they call in; the recorder never calls out).
#include <array>
#include <atomic>
#include <cstdint>
#include <mutex>
#include <string>

#include "engine/Devices.h"
#include "engine/Engine.h"
#include "engine/EngineSteps.h"
#include "io/recorder/DmxHdrFormat.h"

namespace qzt {

constexpr int kRepeatEndless = 100;

class DmxRecorder final : public Recorder, public DmxRecorderControl {
 public:
  // Frames last one engine tick, and a recording says so in its header.
  static constexpr int kPeriodMs = kEngineTickMs;

  DmxRecorder() = default;
  ~DmxRecorder() override;
  DmxRecorder(const DmxRecorder&) = delete;
  DmxRecorder& operator=(const DmxRecorder&) = delete;

  // An empty path opens the file opened last again. False when no file was opened.
  bool StartRecording(const std::string& path);
  bool StartPlayback(const std::string& path);
  void CloseRecorder();
  void ClearRecorderFrame();
  void SetWaitingForData(bool waiting);

  // Reads the header of a file; false (with the reason in `why`) when it is no DMXHDR file.
  static bool CheckDmxHdrFile(const std::string& path, DmxHdrHeader* header, std::string* why);

  // --- state for the screens (any thread) ---
  bool Playing() const { return playing_.load(); }
  bool Recording() const { return recording_.load(); }
  bool WaitingForData() const { return waiting_.load(); }
  bool Saved() const { return saved_.load(); }
  bool FileOpen() const { return fileOpen_.load(); }
  int32_t CurrentFrame() const { return currentFrame_.load(); }
  int PeriodMs() const { return kPeriodMs; }
  int RepeatCount() const { return repeatCount_.load(); }
  std::string FileName() const;
  std::string Comment() const;
  void SetComment(const std::string& ansi);
  // Why the last open failed ("" when it did not).
  std::string LastError() const;
  // The frame the monitor shows: the playback frame while playing, else the input frame.
  void CopyMonitorFrame(uint8_t out[512]) const;

  // Recorder (engine cycle)
  void RecorderStep(int frames, uint8_t* out) override;
  void FeedRecorderInput(const uint8_t* levels) override;

  // DmxRecorderControl (cue actions)
  bool Exists() const override { return true; }
  bool IsPlaying() const override { return Playing(); }
  void SetRepeatCount(int count) override { repeatCount_.store(count); }
  void StartPlayback(std::string_view path) override { StartPlayback(std::string(path)); }
  // Blackout: closes whatever is open and clears the frame played last.
  void StopPlayback() override;

 private:
  bool Open(const std::string& path, bool forRecording);
  void CloseLocked();
  void RecordFrames(int frames, uint8_t* out);
  void PlayFrames(int frames);

  mutable std::mutex mutex_;
  int fd_ = -1;
  std::string fileName_;
  std::string comment_;
  std::string error_;
  int32_t frameSize_ = 512;
  int32_t playsDone_ = 0;
  std::atomic<int32_t> currentFrame_{0};
  std::atomic<int> repeatCount_{1};
  std::atomic<bool> recording_{false};
  std::atomic<bool> playing_{false};
  std::atomic<bool> waiting_{false};
  std::atomic<bool> saved_{false};
  std::atomic<bool> fileOpen_{false};
  std::array<uint8_t, kDmxHdrMaxFrameSize> input_{};
  std::array<uint8_t, kDmxHdrMaxFrameSize> playback_{};
};

}  // namespace qzt
