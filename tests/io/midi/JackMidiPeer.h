#pragma once
// The other end of a MIDI cable in tests: a JACK client with one MIDI input port ("in",
// records every message the system sends, in order) and one MIDI output port ("out", sends
// the messages the test queues, one per JACK cycle). Needs a running JACK server (JackServer).
#include <jack/jack.h>
#include <jack/midiport.h>

#include <atomic>
#include <chrono>
#include <cstdint>
#include <deque>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "JackServer.h"

namespace qzt {

class JackMidiPeer {
 public:
  JackMidiPeer() {
    client_ = jack_client_open("qzt-peer", JackNoStartServer, nullptr);
    if (!client_) return;
    in_ = jack_port_register(client_, "in", JACK_DEFAULT_MIDI_TYPE, JackPortIsInput, 0);
    out_ = jack_port_register(client_, "out", JACK_DEFAULT_MIDI_TYPE, JackPortIsOutput, 0);
    jack_set_process_callback(client_, &JackMidiPeer::Process, this);
    ok_ = in_ && out_ && jack_activate(client_) == 0;
  }
  ~JackMidiPeer() {
    if (client_) {
      jack_deactivate(client_);
      jack_client_close(client_);
    }
  }
  JackMidiPeer(const JackMidiPeer&) = delete;
  JackMidiPeer& operator=(const JackMidiPeer&) = delete;

  bool ok() const { return ok_; }
  std::string InPortName() const { return jack_port_name(in_); }
  std::string OutPortName() const { return jack_port_name(out_); }

  void Send(std::vector<uint8_t> message) {
    std::lock_guard<std::mutex> lock(mutex_);
    outgoing_.push_back(std::move(message));
  }
  bool AllSent() {
    std::lock_guard<std::mutex> lock(mutex_);
    return outgoing_.empty();
  }
  // The messages that have gone out of the port so far.
  uint64_t SentCount() const { return sent_.load(); }
  std::vector<std::vector<uint8_t>> Received() {
    std::lock_guard<std::mutex> lock(mutex_);
    return received_;
  }
  // Waits until the system has connected to the port and the graph has run a few cycles
  // with the connection (a connection takes effect from a later cycle on).
  bool WaitConnected(bool inPort) {
    jack_port_t* port = inPort ? in_ : out_;
    auto end = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (jack_port_connected(port) == 0) {
      if (std::chrono::steady_clock::now() > end) return false;
      std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    const uint64_t from = cycles_.load();
    while (cycles_.load() < from + 3) {
      if (std::chrono::steady_clock::now() > end) return false;
      std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    return true;
  }

  // Waits until at least `count` messages arrived (at most 10 s).
  bool WaitReceived(std::size_t count) {
    auto end = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (Received().size() < count) {
      if (std::chrono::steady_clock::now() > end) return false;
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return true;
  }

 private:
  static int Process(jack_nframes_t frames, void* arg) {
    auto* self = static_cast<JackMidiPeer*>(arg);
    void* inBuffer = jack_port_get_buffer(self->in_, frames);
    void* outBuffer = jack_port_get_buffer(self->out_, frames);
    jack_midi_clear_buffer(outBuffer);
    // A test peer: a short lock in the process callback is fine here.
    std::lock_guard<std::mutex> lock(self->mutex_);
    const jack_nframes_t count = jack_midi_get_event_count(inBuffer);
    for (jack_nframes_t i = 0; i < count; ++i) {
      jack_midi_event_t e;
      if (jack_midi_event_get(&e, inBuffer, i) == 0)
        self->received_.emplace_back(e.buffer, e.buffer + e.size);
    }
    if (!self->outgoing_.empty()) {
      const std::vector<uint8_t>& m = self->outgoing_.front();
      if (jack_midi_event_write(outBuffer, 0, m.data(), m.size()) == 0) {
        self->outgoing_.pop_front();
        self->sent_.fetch_add(1);
      }
    }
    self->cycles_.fetch_add(1);
    return 0;
  }

  jack_client_t* client_ = nullptr;
  jack_port_t* in_ = nullptr;
  jack_port_t* out_ = nullptr;
  bool ok_ = false;
  std::atomic<uint64_t> cycles_{0};
  std::atomic<uint64_t> sent_{0};
  std::mutex mutex_;
  std::deque<std::vector<uint8_t>> outgoing_;
  std::vector<std::vector<uint8_t>> received_;
};

// The position of the line naming `port` in a device list ("1: name"), or -1.
inline int DeviceIndex(const std::vector<std::string>& list, const std::string& port) {
  for (std::size_t i = 0; i < list.size(); ++i)
    if (list[i].find(port) != std::string::npos) return static_cast<int>(i);
  return -1;
}

}  // namespace qzt
