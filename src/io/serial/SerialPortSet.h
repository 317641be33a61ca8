#pragma once
// RS-232 ports 1..8 on terminal devices. Each port number maps to a device path (settings;
// /dev/ttyS0 .. /dev/ttyS7 by default) and is opened with its stored speed and format codes.
//
// Writes never block the engine cycle: the device is non-blocking, and what it does not take
// at once waits in a bounded queue per port that the next write or the main tick's Service
// hands on. What does not fit the queue is dropped (a device that stopped reading loses its
// newest commands, the show goes on).
//
// Opening, closing, draining and Service run on the main thread; writes and line signals on
// the engine thread. A small lock per port keeps them apart; it is held for single
// non-blocking system calls only (closing a device, which may wait, happens outside it).
#include <unistd.h>

#include <array>
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <mutex>
#include <string>
#include <vector>

#include "engine/Devices.h"

namespace qzt {

constexpr std::size_t kSerialQueueCapacity = 8192;

std::string DefaultSerialDevicePath(int port);  // port 1..8

class SerialPortSet final : public SerialPorts {
 public:
  // closeDevice closes a port's descriptor (tests put a device that is slow to close here).
  explicit SerialPortSet(std::function<void(int fd)> closeDevice = [](int fd) { ::close(fd); });
  ~SerialPortSet() override;
  SerialPortSet(const SerialPortSet&) = delete;
  SerialPortSet& operator=(const SerialPortSet&) = delete;

  // Takes effect at the next ReopenSerialPorts; an empty path leaves the port without a
  // device.
  void SetDevicePath(int port, std::string path);
  const std::string& DevicePath(int port) const { return ports_[Index(port)].Path; }

  // Probes every port, then opens the enabled ones with their codes (8 entries each).
  void ReopenSerialPorts(const int16_t paramA[kSerialPorts], const int16_t paramB[kSerialPorts]);
  void CloseSerialPorts();
  // Reads and discards what the device sent.
  void DrainSerialInput(int port);
  // The main tick: hands queued bytes on and, with clearRx, drains every open port.
  void Service(bool clearRx);

  int OpenPortCount() const { return openCount_; }
  int LastOpenPort() const { return lastOpen_; }
  bool PortExists(int port) const { return ports_[Index(port)].Exists; }
  // Why the port's last open failed ("" when it did not fail or was disabled).
  const std::string& LastError(int port) const { return ports_[Index(port)].Error; }
  // Failures not yet reported, one line each ("COM3: /dev/ttyS2: ..."): each port is
  // reported once per run.
  std::vector<std::string> TakeNewFailures();

  // Bytes the device sent that wait to be read.
  std::size_t WaitingInput(int port);
  std::size_t QueuedBytes(int port);
  uint64_t DroppedBytes(int port) const { return ports_[Index(port)].Dropped.load(); }

  // SerialPorts (engine thread)
  bool IsOpen(int port) const override;
  void Write(int port, const uint8_t* bytes, std::size_t length) override;
  void WriteByte(int port, uint8_t byte) override { Write(port, &byte, 1); }
  int ModemStatus(int port) override;
  void SetControlLines(int port, int value) override;

 private:
  struct Port {
    std::string Path;
    std::mutex Mutex;
    int Fd = -1;
    std::atomic<bool> Open{false};
    bool Exists = false;
    bool Reported = false;
    std::string Error;
    std::vector<uint8_t> Queue;  // reserved once: appending never allocates
    std::atomic<uint64_t> Dropped{0};
  };

  static int Index(int port) { return (port >= 1 && port <= kSerialPorts) ? port - 1 : 0; }
  static bool Valid(int port) { return port >= 1 && port <= kSerialPorts; }
  bool OpenSerialPort(Port& p, int paramA, int paramB);
  void ClosePort(Port& p);
  static void FlushQueue(Port& p);

  std::function<void(int fd)> closeDevice_;
  std::array<Port, kSerialPorts> ports_;
  int openCount_ = 0;
  int lastOpen_ = 0;
};

}  // namespace qzt
