#include "io/midi/MidiDevices.h"

#include <jack/jack.h>
#include <pthread.h>
#include <rtmidi/RtMidi.h>
#include <stdlib.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cctype>
#include <utility>

#include "io/midi/MidiPortNames.h"
#include "io/midi/MidiWire.h"

namespace qzt {
namespace {

constexpr std::size_t kMaxQueued = 4096;  // messages waiting for the device, or for the main thread
constexpr int kOpenFailed = 2;  // the input did not open (no such device, no service)
constexpr std::chrono::milliseconds kJackFlushTime(100);  // many JACK cycles at any usual period

RtMidi::Api RtApi(MidiApi api) {
  switch (api) {
    case MidiApi::Alsa: return RtMidi::LINUX_ALSA;
    case MidiApi::Jack: return RtMidi::UNIX_JACK;
    case MidiApi::Auto: break;
  }
  return ::access("/dev/snd/seq", F_OK) == 0 ? RtMidi::LINUX_ALSA : RtMidi::UNIX_JACK;
}

void OnLibraryError(RtMidiError::Type, const std::string& text, void* self) {
  static_cast<MidiDevices*>(self)->NoteError(text);
}

void Silent(const char*) {}

void OnInput(double, std::vector<unsigned char>* message, void* self) {
  if (message) static_cast<MidiDevices*>(self)->Received(*message);
}

// The ports a device index counts over: every port of the service but the program's own.
struct OfferedPorts {
  std::vector<unsigned> numbers;  // the library's port numbers
  std::vector<std::string> names;
};

template <class Port>
OfferedPorts PortsOf(Port& port) {
  OfferedPorts offered;
  const unsigned count = port.getPortCount();
  for (unsigned i = 0; i < count; ++i) {
    std::string name = port.getPortName(i);
    if (IsOwnMidiPort(name)) continue;
    offered.numbers.push_back(i);
    offered.names.push_back(std::move(name));
  }
  return offered;
}

template <class Port>
std::vector<std::string> PortList(Port& port) {
  const OfferedPorts offered = PortsOf(port);
  std::vector<std::string> lines;
  for (std::size_t i = 0; i < offered.names.size(); ++i) {
    const std::string& name = offered.names[i];
    lines.push_back(std::to_string(i + 1) + ": " + (name.empty() ? std::string("<none>") : name));
  }
  return lines;
}

// The library's port number of the device a stored name or an index chooses, or -1.
long ChoosePort(const OfferedPorts& offered, int index, const std::string& name) {
  int at = FindMidiDevice(offered.names, name);
  if (at < 0) at = index;
  if (at < 0 || static_cast<std::size_t>(at) >= offered.numbers.size()) return -1;
  return offered.numbers[static_cast<std::size_t>(at)];
}

}  // namespace

MidiApi MidiApiFromSetting(const std::string& text) {
  std::string t;
  for (char c : text) t.push_back(static_cast<char>(std::tolower(static_cast<unsigned char>(c))));
  if (t == "alsa") return MidiApi::Alsa;
  if (t == "jack") return MidiApi::Jack;
  return MidiApi::Auto;
}

MidiDevices::MidiDevices(MidiApi api) : api_(api) {
  // Looking for JACK ports must never start a JACK server of its own.
  ::setenv("JACK_NO_START_SERVER", "1", 0);
  // Without a JACK server the JACK library would print its attempts to standard error at
  // every look; whether ports exist is what counts here.
  jack_set_error_function(&Silent);
  jack_set_info_function(&Silent);
}

MidiDevices::~MidiDevices() {
  CloseMidiOut();
  CloseMidiIn();
}

void MidiDevices::NoteError(const std::string& text) {
  std::lock_guard<std::mutex> lock(errorMutex_);
  openError_ = "MIDI: " + text;
}

std::string MidiDevices::TakeOpenError() {
  std::lock_guard<std::mutex> lock(errorMutex_);
  return std::exchange(openError_, std::string());
}

// ---------------------------------------------------------------- output

void MidiDevices::OpenMidiOut(int index, const std::string& name) {
  CloseMidiOut();
  try {
    auto out = std::make_unique<RtMidiOut>(RtApi(api_), kMidiOutClient);
    out->setErrorCallback(&OnLibraryError, this);
    const OfferedPorts offered = PortsOf(*out);
    if (offered.numbers.empty()) {
      TakeOpenError();  // no MIDI here at all (no service, no device): the flags say so
      return;
    }
    const long port = ChoosePort(offered, index, name);
    if (port < 0) {
      NoteError("出力デバイス " + std::to_string(index + 1) + " がありません");
      return;
    }
    out->openPort(static_cast<unsigned>(port), "out");
    if (!out->isPortOpen()) return;  // the library said why
    out_ = std::move(out);
  } catch (const RtMidiError& e) {
    NoteError(e.getMessage());
    return;
  }
  {
    std::lock_guard<std::mutex> lock(sendMutex_);
    sendStop_ = false;
  }
  sender_ = std::thread([this] { SendLoop(); });
  outputOpen_.store(true, std::memory_order_release);
}

void MidiDevices::CloseMidiOut() {
  {
    std::lock_guard<std::mutex> lock(sendMutex_);
    if (!outputOpen_.load(std::memory_order_acquire)) return;
    // Whatever still sounds is ended; these go after everything already queued.
    for (int channel = 0; channel < 16; ++channel) {
      const auto off = AllNotesOff(channel);
      sendQueue_.emplace_back(off.begin(), off.end());
    }
    outputOpen_.store(false, std::memory_order_release);
  }
  StopSender();
  // JACK takes what was sent on its next cycles; a port closed at once would lose the last
  // messages (the All Notes Off above). The ALSA sequencer has them already.
  if (out_->getCurrentApi() == RtMidi::UNIX_JACK) std::this_thread::sleep_for(kJackFlushTime);
  try {
    out_->closePort();
  } catch (const RtMidiError&) {
  }
  out_.reset();
}

void MidiDevices::StopSender() {
  {
    std::lock_guard<std::mutex> lock(sendMutex_);
    sendStop_ = true;
  }
  sendWake_.notify_all();
  if (sender_.joinable()) sender_.join();
}

// The device is called without the queue's lock: a send that waits for the MIDI service
// holds up only this thread.
void MidiDevices::SendLoop() {
  ::pthread_setname_np(::pthread_self(), "qzt-midi-out");
  std::unique_lock<std::mutex> lock(sendMutex_);
  for (;;) {
    sendWake_.wait(lock, [&] { return sendStop_ || !sendQueue_.empty(); });
    if (sendQueue_.empty()) return;  // stopped, and everything went out
    std::vector<uint8_t> message = std::move(sendQueue_.front());
    sendQueue_.pop_front();
    lock.unlock();
    try {
      out_->sendMessage(message.data(), message.size());
    } catch (const RtMidiError&) {
    }
    lock.lock();
  }
}

int MidiDevices::Queue(const uint8_t* bytes, std::size_t length, std::size_t count, std::size_t stride) {
  {
    std::lock_guard<std::mutex> lock(sendMutex_);
    if (!outputOpen_.load(std::memory_order_acquire)) return kMidiNotOpen;
    if (sendQueue_.size() + count > kMaxQueued) return kMidiQueueFull;
    for (std::size_t i = 0; i < count; ++i)
      sendQueue_.emplace_back(bytes + i * stride, bytes + i * stride + length);
  }
  sendWake_.notify_one();
  return kMidiOk;
}

int MidiDevices::MidiShortMsg(uint8_t status, uint8_t data1, uint8_t data2) {
  const uint8_t bytes[3] = {status, data1, data2};
  return Queue(bytes, ShortMessageLength(status));
}

int MidiDevices::MidiLongMsg(const uint8_t* bytes, std::size_t length) {
  if (length == 0) return kMidiOk;
  return Queue(bytes, std::min(length, kMidiBufferSize));
}

void MidiDevices::SendSysEx(const uint8_t* bytes, std::size_t length) {
  if (length > 0 && length % 2 == 0 && bytes[0] == kMidiQuarterFrame) {
    Queue(bytes, 2, length / 2, 2);
    return;
  }
  MidiLongMsg(bytes, length);
}

int MidiDevices::MidiSendQuarterFrames(int hours, int minutes, int seconds, int frames) {
  // Eight messages of two bytes, queued together so that nothing comes between them.
  const auto bytes = QuarterFrameMessages(hours, minutes, seconds, frames);
  return Queue(bytes.data(), 2, 8, 2);
}

std::vector<std::string> MidiDevices::ListMidiOutDevices() {
  try {
    RtMidiOut out(RtApi(api_), kMidiListClient);
    out.setErrorCallback(&OnLibraryError, this);
    return PortList(out);
  } catch (const RtMidiError&) {
    return {};
  }
}

// ---------------------------------------------------------------- input

int MidiDevices::OpenMidiIn(int index, const std::string& name) {
  CloseMidiIn();
  {
    std::lock_guard<std::mutex> lock(quarterMutex_);
    quarterFrames_.clear();
    receiveStop_ = false;
  }
  receiver_ = std::thread([this] { ReceiveLoop(); });
  try {
    auto in = std::make_unique<RtMidiIn>(RtApi(api_), kMidiInClient);
    in->setErrorCallback(&OnLibraryError, this);
    const OfferedPorts offered = PortsOf(*in);
    long port = -1;
    if (offered.numbers.empty()) {
      TakeOpenError();  // no MIDI here at all (no service, no device): the flags say so
    } else if ((port = ChoosePort(offered, index, name)) < 0) {
      NoteError("入力デバイス " + std::to_string(index + 1) + " がありません");
    } else {
      // System exclusive (show control) and time code are wanted; active sensing is not.
      in->ignoreTypes(false, false, true);
      in->setCallback(&OnInput, this);
      in->openPort(static_cast<unsigned>(port), "in");
      if (in->isPortOpen()) in_ = std::move(in);
    }
  } catch (const RtMidiError& e) {
    NoteError(e.getMessage());
  }
  if (!in_) {
    StopReceiver();
    return kOpenFailed;
  }
  inputOpen_.store(true, std::memory_order_release);
  return kMidiOk;
}

void MidiDevices::CloseMidiIn() {
  if (in_) {
    // The callback stays set: the library reads it on its own thread (the JACK cycle, the
    // ALSA reader) without a lock, and clearing it while a message arrives makes that thread
    // call a null function. Closing the port and then the client ends that thread's
    // deliveries; this object, which the callback names, outlives both.
    try {
      in_->closePort();
    } catch (const RtMidiError&) {
    }
    in_.reset();
    inputOpen_.store(false, std::memory_order_release);
  }
  StopReceiver();
}

void MidiDevices::SetQuarterFrameSink(MtcQuarterFrameSink* sink) {
  std::lock_guard<std::mutex> lock(sinkMutex_);
  sink_ = sink;
}

void MidiDevices::StopReceiver() {
  {
    std::lock_guard<std::mutex> lock(quarterMutex_);
    receiveStop_ = true;
  }
  quarterWake_.notify_all();
  if (receiver_.joinable()) receiver_.join();
}

// The library's thread only queues (under JACK it is the audio cycle's thread, which must not
// wait for the engine); this thread hands the bytes on, the sink taking its own locks.
void MidiDevices::ReceiveLoop() {
  ::pthread_setname_np(::pthread_self(), "qzt-midi-in");
  std::vector<uint8_t> bytes;
  std::unique_lock<std::mutex> lock(quarterMutex_);
  for (;;) {
    quarterWake_.wait(lock, [&] { return receiveStop_ || !quarterFrames_.empty(); });
    if (receiveStop_) return;
    bytes.swap(quarterFrames_);
    lock.unlock();
    {
      std::lock_guard<std::mutex> sinkLock(sinkMutex_);
      if (sink_ != nullptr)
        for (uint8_t q : bytes) sink_->QuarterFrame(q);
    }
    bytes.clear();
    lock.lock();
  }
}

void MidiDevices::Received(const std::vector<unsigned char>& message) {
  if (message.empty()) return;
  if (message[0] == kMidiQuarterFrame) {
    if (message.size() < 2) return;
    {
      std::lock_guard<std::mutex> lock(quarterMutex_);
      if (quarterFrames_.size() >= kMaxQueued) return;  // the reader is behind: the rest is lost
      quarterFrames_.push_back(message[1]);
    }
    quarterWake_.notify_one();
    return;
  }
  bool first = false;
  {
    std::lock_guard<std::mutex> lock(inputMutex_);
    if (input_.size() >= kMaxQueued) return;  // the main thread is behind: the rest is lost
    const std::size_t n = std::min(message.size(), kMidiBufferSize);
    first = input_.empty();
    input_.push_back(MidiInputMessage{std::vector<uint8_t>(message.begin(), message.begin() + n)});
  }
  if (first && inputWake_) inputWake_();
}

void MidiDevices::TakeInput(std::vector<MidiInputMessage>& out) {
  out.clear();
  std::lock_guard<std::mutex> lock(inputMutex_);
  out.swap(input_);
}

std::vector<std::string> MidiDevices::ListMidiInDevices() {
  try {
    RtMidiIn in(RtApi(api_), kMidiListClient);
    in.setErrorCallback(&OnLibraryError, this);
    return PortList(in);
  } catch (const RtMidiError&) {
    return {};
  }
}

}  // namespace qzt
