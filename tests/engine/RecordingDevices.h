#pragma once
// Device doubles that record exactly what the cue actions hand to the equipment.
#include <cstdint>
#include <string>
#include <vector>

#include "engine/Devices.h"

namespace qzt::testkit {

using Bytes = std::vector<uint8_t>;

inline Bytes BytesOf(std::string_view text) { return Bytes(text.begin(), text.end()); }

class RecordingMidi final : public MidiOutput {
 public:
  bool open = true;
  std::vector<Bytes> shortMessages;
  std::vector<Bytes> sysEx;

  bool IsOpen() const override { return open; }
  void SendShort(uint8_t status, uint8_t data1, uint8_t data2) override {
    shortMessages.push_back({status, data1, data2});
  }
  void SendSysEx(const uint8_t* bytes, std::size_t length) override {
    sysEx.emplace_back(bytes, bytes + length);
  }
};

class RecordingSerial final : public SerialPorts {
 public:
  struct Port {
    bool open = false;
    int modemStatus = 0;
    Bytes written;                 // every byte that reached the port, in order
    std::vector<Bytes> writes;     // one entry per Write or WriteByte call
    std::vector<int> controlLines;  // values given to SetControlLines
  };
  Port ports[kSerialPorts + 1];  // index 1..8 as the port layer numbers them

  Port& operator[](int port) { return ports[port]; }

  bool IsOpen(int port) const override { return Valid(port) && ports[port].open; }
  void Write(int port, const uint8_t* bytes, std::size_t length) override {
    if (!Valid(port)) return;
    Bytes b(bytes, bytes + length);
    ports[port].written.insert(ports[port].written.end(), b.begin(), b.end());
    ports[port].writes.push_back(b);
  }
  void WriteByte(int port, uint8_t byte) override { Write(port, &byte, 1); }
  int ModemStatus(int port) override { return Valid(port) ? ports[port].modemStatus : 0; }
  void SetControlLines(int port, int value) override {
    if (Valid(port)) ports[port].controlLines.push_back(value);
  }

  // Every port layer call reports a port number outside 1..8 as a fault of the caller.
  std::vector<int> invalidPorts;

 private:
  bool Valid(int port) const {
    if (port >= 1 && port <= kSerialPorts) return true;
    const_cast<RecordingSerial*>(this)->invalidPorts.push_back(port);
    return false;
  }
};

class RecordingContactCard final : public ContactCard {
 public:
  bool present = true;
  Bytes outputs;  // one byte per write

  bool Present() const override { return present; }
  void WriteOutputs(uint8_t bits) override { outputs.push_back(bits); }
};

class RecordingRecorder final : public DmxRecorderControl {
 public:
  bool exists = true;
  bool playing = false;
  std::vector<int> repeatCounts;
  std::vector<std::string> started;
  int stops = 0;

  bool Exists() const override { return exists; }
  bool IsPlaying() const override { return playing; }
  void SetRepeatCount(int count) override { repeatCounts.push_back(count); }
  void StartPlayback(std::string_view path) override {
    started.emplace_back(path);
    playing = true;
  }
  void StopPlayback() override {
    ++stops;
    playing = false;
  }
};

class FakeRunner final : public RunnerHooks {
 public:
  bool generating = false;
  bool startedTriggerRun = false;
  int separators = 0;

  bool GeneratingTimecode() const override { return generating; }
  bool OnTriggerSeparator() override {
    ++separators;
    return startedTriggerRun;
  }
};

}  // namespace qzt::testkit
