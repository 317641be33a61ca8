#pragma once
// The one MIDI output and the one MIDI input of the system, chosen by name or by index among
// the ports of the MIDI service in use (ALSA sequencer or JACK); the program's own ports are
// never among them. Sends never wait for the device: messages go into a queue under a short
// lock and a sender thread of this object passes them on, so the engine cycle and the time
// code sender never block here. Input arrives on the MIDI library's thread: time code quarter
// frames go on at once, through an input thread of this object, to the quarter-frame sink;
// everything else is kept until the main thread takes it.
//
// A device that does not open leaves that direction closed: sends return kMidiNotOpen, the
// status flags say so, and the reason is kept for the status line.
#include <atomic>
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "engine/Devices.h"
#include "engine/timecode/MtcQuarterFrameSink.h"

class RtMidiIn;
class RtMidiOut;

namespace qzt {

constexpr int kMidiOk = 0;
constexpr int kMidiNotOpen = 5;  // the system's "invalid handle"
constexpr int kMidiQueueFull = 7;

enum class MidiApi { Auto, Alsa, Jack };
// "alsa", "jack"; anything else (also empty) picks by the machine: the ALSA sequencer where
// /dev/snd/seq exists, else JACK.
MidiApi MidiApiFromSetting(const std::string& text);

struct MidiInputMessage {
  std::vector<uint8_t> bytes;  // one whole message; system exclusive from F0 to F7
};

class MidiDevices final : public MidiOutput {
 public:
  explicit MidiDevices(MidiApi api = MidiApi::Auto);
  ~MidiDevices() override;
  MidiDevices(const MidiDevices&) = delete;
  MidiDevices& operator=(const MidiDevices&) = delete;

  // --- main thread ---
  // The device called `name` when it is there (see FindMidiDevice), else the one at `index`.
  void OpenMidiOut(int index, const std::string& name = {});
  // All Notes Off on channels 1..16 (after what is still queued), then the device closes.
  void CloseMidiOut();
  // 0, or a non-zero code when a step failed (the device is then closed again completely).
  int OpenMidiIn(int index, const std::string& name = {});
  void CloseMidiIn();
  // "1: name" per device, in the order of the indexes (the program's own ports left out).
  std::vector<std::string> ListMidiOutDevices();
  std::vector<std::string> ListMidiInDevices();
  // The reason of the last failed open, once: the next call returns it empty.
  std::string TakeOpenError();
  // What arrived since the last call, in order; quarter frames go to the sink instead.
  void TakeInput(std::vector<MidiInputMessage>& out);
  // Called (on the library's thread) when a message arrives for TakeInput while none waited.
  // Set before the input opens.
  void SetInputWake(std::function<void()> wake) { inputWake_ = std::move(wake); }
  // Where quarter-frame data bytes go, in arrival order, on this object's input thread (null:
  // they are dropped). A change waits for a hand-over in progress, so it is never made with a
  // lock held that the sink takes (the engine mutex).
  void SetQuarterFrameSink(MtcQuarterFrameSink* sink);

  bool OutputOpen() const { return outputOpen_.load(std::memory_order_acquire); }
  bool InputOpen() const { return inputOpen_.load(std::memory_order_acquire); }

  // --- any thread; kMidiOk when queued ---
  int MidiShortMsg(uint8_t status, uint8_t data1, uint8_t data2);
  // Up to kMidiBufferSize bytes; a longer message is cut there.
  int MidiLongMsg(const uint8_t* bytes, std::size_t length);
  int MidiSendQuarterFrames(int hours, int minutes, int seconds, int frames);

  // MidiOutput
  bool IsOpen() const override { return OutputOpen(); }
  void SendShort(uint8_t status, uint8_t data1, uint8_t data2) override { MidiShortMsg(status, data1, data2); }
  // The MTC sender hands its eight quarter frames as one 16-byte block: they go out as eight
  // two-byte messages, as a receiver expects them.
  void SendSysEx(const uint8_t* bytes, std::size_t length) override;

  // Called by the MIDI library's input thread.
  void Received(const std::vector<unsigned char>& message);
  void NoteError(const std::string& text);

 private:
  int Queue(const uint8_t* bytes, std::size_t length, std::size_t count = 1, std::size_t stride = 0);
  void SendLoop();
  void StopSender();
  void ReceiveLoop();
  void StopReceiver();

  MidiApi api_;
  std::unique_ptr<RtMidiOut> out_;
  std::unique_ptr<RtMidiIn> in_;
  std::atomic<bool> outputOpen_{false};
  std::atomic<bool> inputOpen_{false};

  // Output: a queue of whole messages, taken by the sender thread.
  std::mutex sendMutex_;
  std::condition_variable sendWake_;
  std::deque<std::vector<uint8_t>> sendQueue_;
  bool sendStop_ = false;
  bool sending_ = false;  // the sender thread is handing a message to the device
  std::thread sender_;

  std::mutex inputMutex_;
  std::vector<MidiInputMessage> input_;
  std::function<void()> inputWake_;

  // Quarter frames, from the library's thread to the input thread.
  std::mutex quarterMutex_;
  std::condition_variable quarterWake_;
  std::vector<uint8_t> quarterFrames_;
  bool receiveStop_ = false;
  std::thread receiver_;
  std::mutex sinkMutex_;  // held while the input thread hands bytes to the sink
  MtcQuarterFrameSink* sink_ = nullptr;

  std::mutex errorMutex_;
  std::string openError_;
};

}  // namespace qzt
