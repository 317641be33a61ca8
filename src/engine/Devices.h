#pragma once
// The equipment around the light as the cue actions see it. Each device is a small interface
// that the io layer implements; the engine never opens a device itself. A device that is
// missing, closed or failing simply makes the action do nothing: no call here reports errors.
//
// Cue actions call these from whichever thread fires the cue (engine cycle, OSC listener,
// main thread), always with the engine mutex held. An implementation that is also used by
// another thread (the MIDI output by the MTC sender, for example) serialises that itself and
// never waits on the engine.
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <mutex>
#include <string_view>

namespace qzt {

class MidiOutput {
 public:
  virtual ~MidiOutput() = default;
  virtual bool IsOpen() const = 0;
  virtual void SendShort(uint8_t status, uint8_t data1, uint8_t data2) = 0;
  virtual void SendSysEx(const uint8_t* bytes, std::size_t length) = 0;
};

// RS-232 ports 1..8. Writes to a port that is not open are dropped by the port layer.
constexpr int kSerialPorts = 8;
constexpr int kModemStatusPower = 0x02;  // line status bit a V730 reports its power on
constexpr int kControlLinesV730 = 2;     // control line value that toggles a V730

class SerialPorts {
 public:
  virtual ~SerialPorts() = default;
  virtual bool IsOpen(int port) const = 0;
  virtual void Write(int port, const uint8_t* bytes, std::size_t length) = 0;
  virtual void WriteByte(int port, uint8_t byte) = 0;
  virtual int ModemStatus(int port) = 0;
  virtual void SetControlLines(int port, int value) = 0;
};

class ContactCard {
 public:
  virtual ~ContactCard() = default;
  virtual bool Present() const = 0;
  // Bit 0 = contact output 1 ... bit 7 = output 8.
  virtual void WriteOutputs(uint8_t bits) = 0;
};

class DmxRecorderControl {
 public:
  virtual ~DmxRecorderControl() = default;
  virtual bool Exists() const = 0;
  virtual bool IsPlaying() const = 0;
  virtual void SetRepeatCount(int count) = 0;
  // `path` is UTF-8: the program folder, "DMXHDR/" and a plain file name.
  virtual void StartPlayback(std::string_view path) = 0;
  virtual void StopPlayback() = 0;
};

// What the cue actions need from the cue program runner. The runner implements it; without a
// runner (nullptr) sound cues always play and trigger separators do nothing.
class RunnerHooks {
 public:
  virtual ~RunnerHooks() = default;
  // True while the runner drives the time-code generator (modes GenOnce, GenRepeat): sounds
  // are then left to the show's own playback.
  virtual bool GeneratingTimecode() const = 0;
  // A trigger separator was fired. A started trigger run freezes its clock there and answers
  // true (the cue actions then pause the sounds); any other run answers false.
  virtual bool OnTriggerSeparator() = 0;
};

// The requests the sound service takes on its next cycle. Anyone may post (engine cycle,
// main thread, remote commands); the sound service takes each request once, which clears it.
// A request posted again before it was taken replaces the earlier one. Aliases are UTF-8.
class SoundRequests {
 public:
  static constexpr std::size_t kAliasCapacity = 64;

  void RequestPlay(std::string_view alias) { PostAlias(play_, alias); }
  void RequestPlaySync(std::string_view alias) { PostAlias(playSync_, alias); }
  void RequestResync(int32_t programTime) {  // 1/100 s
    resyncTime_.store(programTime, std::memory_order_relaxed);
    resync_.store(true, std::memory_order_release);
  }
  void RequestPause() { pause_.store(true, std::memory_order_release); }
  void RequestResume() { resume_.store(true, std::memory_order_release); }
  void RequestStopAll() { stopAll_.store(true, std::memory_order_release); }
  void RequestOpenProgram(int program) {
    openProgram_.store(program, std::memory_order_relaxed);
    open_.store(true, std::memory_order_release);
  }
  void RequestCloseAll() { closeAll_.store(true, std::memory_order_release); }

  // Callers that wait for an open or close request watch these (never under the engine mutex).
  bool OpenPending() const { return open_.load(std::memory_order_acquire); }
  bool CloseAllPending() const { return closeAll_.load(std::memory_order_acquire); }

  // For the sound service. Each returns false when the request was not posted. Aliases are
  // copied into `out` (kAliasCapacity bytes, NUL-terminated).
  bool TakePlay(char* out) { return TakeAlias(play_, out); }
  bool TakePlaySync(char* out) { return TakeAlias(playSync_, out); }
  bool TakeResync(int32_t& programTime) {
    if (!resync_.exchange(false, std::memory_order_acquire)) return false;
    programTime = resyncTime_.load(std::memory_order_relaxed);
    return true;
  }
  bool TakePause() { return pause_.exchange(false, std::memory_order_acquire); }
  bool TakeResume() { return resume_.exchange(false, std::memory_order_acquire); }
  bool TakeStopAll() { return stopAll_.exchange(false, std::memory_order_acquire); }
  // Open and close stay pending until their Finish call, so that their callers wait until
  // the work is done.
  bool PeekOpen(int& program) const {
    if (!open_.load(std::memory_order_acquire)) return false;
    program = openProgram_.load(std::memory_order_relaxed);
    return true;
  }
  void FinishOpen() {
    open_.store(false, std::memory_order_release);
    NotifyServed();
  }
  void FinishCloseAll() {
    closeAll_.store(false, std::memory_order_release);
    NotifyServed();
  }
  // Waits until the open and close requests have been served, at most `timeout`; false when
  // one is still pending. Never with the engine mutex held: the engine serves them.
  bool WaitServed(std::chrono::milliseconds timeout) {
    std::unique_lock<std::mutex> lock(servedMutex_);
    return served_.wait_for(lock, timeout, [&] { return !OpenPending() && !CloseAllPending(); });
  }

 private:
  struct AliasRequest {
    std::atomic<bool> pending{false};
    char alias[kAliasCapacity] = {};
  };

  // The alias buffers are copied under a leaf lock held for a few bytes only.
  void PostAlias(AliasRequest& r, std::string_view alias) {
    std::lock_guard<std::mutex> lock(aliasMutex_);
    std::size_t n = alias.size() < kAliasCapacity - 1 ? alias.size() : kAliasCapacity - 1;
    alias.copy(r.alias, n);
    r.alias[n] = '\0';
    r.pending.store(true, std::memory_order_release);
  }
  bool TakeAlias(AliasRequest& r, char* out) {
    std::lock_guard<std::mutex> lock(aliasMutex_);
    if (!r.pending.exchange(false, std::memory_order_acquire)) return false;
    for (std::size_t i = 0; i < kAliasCapacity; ++i) out[i] = r.alias[i];
    return true;
  }

  void NotifyServed() {
    { std::lock_guard<std::mutex> lock(servedMutex_); }  // a waiter between test and wait sees it
    served_.notify_all();
  }

  std::mutex aliasMutex_;
  std::mutex servedMutex_;  // leaf lock of the served condition
  std::condition_variable served_;
  AliasRequest play_;
  AliasRequest playSync_;
  std::atomic<bool> resync_{false};
  std::atomic<int32_t> resyncTime_{0};
  std::atomic<bool> pause_{false};
  std::atomic<bool> resume_{false};
  std::atomic<bool> stopAll_{false};
  std::atomic<bool> open_{false};
  std::atomic<int> openProgram_{-1};
  std::atomic<bool> closeAll_{false};
};

// The devices the cue actions drive; any pointer may be null (the device does not exist).
struct CueDevices {
  MidiOutput* Midi = nullptr;
  SerialPorts* Serial = nullptr;
  ContactCard* Contacts = nullptr;
  SoundRequests* Sound = nullptr;
  DmxRecorderControl* Recorder = nullptr;
  RunnerHooks* Runner = nullptr;
};

}  // namespace qzt
