#include "io/serial/SerialPortSet.h"

#include <fcntl.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <fstream>

#include "io/serial/SerialLineSettings.h"

namespace qzt {
namespace {

// A machine that logs to a serial line (/proc/consoles) keeps that line: a show that sets
// its speed and writes cues into it would garble the console and the console the cues.
bool IsSystemConsole(const std::string& path) {
  struct stat device {};
  if (::stat(path.c_str(), &device) != 0 || !S_ISCHR(device.st_mode)) return false;
  std::ifstream consoles("/proc/consoles");
  std::string line;
  while (std::getline(consoles, line)) {
    const std::string name = line.substr(0, line.find(' '));
    struct stat console {};
    if (!name.empty() && ::stat(("/dev/" + name).c_str(), &console) == 0 &&
        console.st_rdev == device.st_rdev)
      return true;
  }
  return false;
}

int OpenDevice(const std::string& path, std::string& error) {
  if (path.empty()) {
    error = "no device set";
    return -1;
  }
  if (IsSystemConsole(path)) {
    error = path + ": the system console, not used as a port";
    return -1;
  }
  int fd = ::open(path.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) {
    error = path + ": " + std::strerror(errno);
    return -1;
  }
  termios t{};
  if (::tcgetattr(fd, &t) != 0) {
    error = path + ": " + std::strerror(errno);
    ::close(fd);
    return -1;
  }
  return fd;
}

}  // namespace

std::string DefaultSerialDevicePath(int port) { return "/dev/ttyS" + std::to_string(port - 1); }

SerialPortSet::SerialPortSet(std::function<void(int fd)> closeDevice)
    : closeDevice_(std::move(closeDevice)) {
  for (int i = 0; i < kSerialPorts; ++i) {
    ports_[i].Path = DefaultSerialDevicePath(i + 1);
    ports_[i].Queue.reserve(kSerialQueueCapacity);
  }
}

SerialPortSet::~SerialPortSet() { CloseSerialPorts(); }

void SerialPortSet::SetDevicePath(int port, std::string path) {
  if (Valid(port)) ports_[Index(port)].Path = std::move(path);
}

bool SerialPortSet::OpenSerialPort(Port& p, int paramA, int paramB) {
  p.Error.clear();
  if (paramA < 0) return false;
  std::string error;
  int fd = OpenDevice(p.Path, error);
  if (fd < 0) {
    p.Error = error;
    return false;
  }
  termios t{};
  if (!MakeLineSettings(paramA, paramB, t)) {
    p.Error = p.Path + ": speed " + std::to_string(paramA) + " / format " +
              std::to_string(paramB) + " not supported";
    ::close(fd);
    return false;
  }
  // The port belongs to this program alone while it is open; what the device sent before
  // is thrown away.
  termios taken{};
  const char* step = nullptr;
  if (::tcsetattr(fd, TCSANOW, &t) != 0)
    step = "line settings";
  else if (::tcgetattr(fd, &taken) != 0)
    step = "reading the line settings back";
  if (!step) {
    // tcsetattr succeeds when the driver took any part of the settings; a device that runs
    // at another speed or format than the equipment would garble every command.
    if (const std::string missed = UntakenLineSetting(t, taken); !missed.empty()) {
      p.Error = p.Path + ": the device does not take " + missed;
      ::close(fd);
      return false;
    }
    if (::ioctl(fd, TIOCEXCL) != 0)
      step = "exclusive use";
    else if (::tcflush(fd, TCIOFLUSH) != 0)
      step = "flush";
  }
  if (step) {
    p.Error = p.Path + ": " + step + ": " + std::strerror(errno);
    ::close(fd);
    return false;
  }
  std::lock_guard<std::mutex> lock(p.Mutex);
  p.Fd = fd;
  p.Queue.clear();
  p.Open.store(true, std::memory_order_release);
  return true;
}

void SerialPortSet::ClosePort(Port& p) {
  int fd = -1;
  {
    std::lock_guard<std::mutex> lock(p.Mutex);
    p.Open.store(false, std::memory_order_release);
    fd = p.Fd;
    p.Fd = -1;
    p.Queue.clear();
  }
  // Outside the lock: closing a terminal waits for its output to drain, which a stalled
  // device can make last many seconds, and the engine's writes must not wait with it.
  if (fd >= 0) {
    ::ioctl(fd, TIOCNXCL);  // the exclusive mark outlives the descriptor otherwise
    closeDevice_(fd);
  }
}

void SerialPortSet::ReopenSerialPorts(const int16_t paramA[kSerialPorts],
                                      const int16_t paramB[kSerialPorts]) {
  for (Port& p : ports_) {
    if (p.Open.load()) {
      ClosePort(p);
      p.Exists = true;
    } else {
      std::string error;
      int fd = OpenDevice(p.Path, error);
      p.Exists = fd >= 0;
      if (fd >= 0) ::close(fd);
    }
  }
  lastOpen_ = 0;
  openCount_ = 0;
  for (int i = 0; i < kSerialPorts; ++i) {
    if (OpenSerialPort(ports_[i], paramA[i], paramB[i])) {
      lastOpen_ = i + 1;
      ++openCount_;
    }
  }
}

void SerialPortSet::CloseSerialPorts() {
  for (Port& p : ports_)
    if (p.Open.load()) ClosePort(p);
  openCount_ = 0;
}

std::vector<std::string> SerialPortSet::TakeNewFailures() {
  std::vector<std::string> lines;
  for (int i = 0; i < kSerialPorts; ++i) {
    Port& p = ports_[i];
    if (p.Error.empty() || p.Reported) continue;
    p.Reported = true;
    lines.push_back("COM" + std::to_string(i + 1) + ": " + p.Error);
  }
  return lines;
}

bool SerialPortSet::IsOpen(int port) const {
  return Valid(port) && ports_[Index(port)].Open.load(std::memory_order_acquire);
}

void SerialPortSet::FlushQueue(Port& p) {
  std::size_t done = 0;
  while (done < p.Queue.size()) {
    ssize_t n = ::write(p.Fd, p.Queue.data() + done, p.Queue.size() - done);
    if (n > 0) {
      done += static_cast<std::size_t>(n);
    } else if (n < 0 && errno == EINTR) {
      continue;
    } else {
      break;  // the device takes nothing more now
    }
  }
  p.Queue.erase(p.Queue.begin(), p.Queue.begin() + static_cast<std::ptrdiff_t>(done));
}

void SerialPortSet::Write(int port, const uint8_t* bytes, std::size_t length) {
  if (!Valid(port) || length == 0) return;
  Port& p = ports_[Index(port)];
  std::lock_guard<std::mutex> lock(p.Mutex);
  if (p.Fd < 0) return;
  if (!p.Queue.empty()) FlushQueue(p);
  std::size_t done = 0;
  // Bytes keep their order: nothing is written past a queue that still waits.
  while (p.Queue.empty() && done < length) {
    ssize_t n = ::write(p.Fd, bytes + done, length - done);
    if (n > 0) {
      done += static_cast<std::size_t>(n);
    } else if (n < 0 && errno == EINTR) {
      continue;
    } else {
      break;
    }
  }
  const std::size_t rest = length - done;
  const std::size_t room = kSerialQueueCapacity - p.Queue.size();
  const std::size_t keep = rest < room ? rest : room;
  p.Queue.insert(p.Queue.end(), bytes + done, bytes + done + keep);
  if (keep < rest) p.Dropped.fetch_add(rest - keep, std::memory_order_relaxed);
}

std::size_t SerialPortSet::QueuedBytes(int port) {
  if (!Valid(port)) return 0;
  Port& p = ports_[Index(port)];
  std::lock_guard<std::mutex> lock(p.Mutex);
  return p.Queue.size();
}

std::size_t SerialPortSet::WaitingInput(int port) {
  if (!Valid(port)) return 0;
  Port& p = ports_[Index(port)];
  std::lock_guard<std::mutex> lock(p.Mutex);
  int n = 0;
  if (p.Fd < 0 || ::ioctl(p.Fd, FIONREAD, &n) != 0 || n < 0) return 0;
  return static_cast<std::size_t>(n);
}

int SerialPortSet::ModemStatus(int port) {
  if (!Valid(port)) return 0;
  Port& p = ports_[Index(port)];
  std::lock_guard<std::mutex> lock(p.Mutex);
  int bits = 0;
  if (p.Fd < 0 || ::ioctl(p.Fd, TIOCMGET, &bits) != 0) return 0;
  return LineStatusFromModemBits(bits);
}

void SerialPortSet::SetControlLines(int port, int value) {
  if (!Valid(port)) return;
  Port& p = ports_[Index(port)];
  std::lock_guard<std::mutex> lock(p.Mutex);
  int bits = 0;
  if (p.Fd < 0 || ::ioctl(p.Fd, TIOCMGET, &bits) != 0) return;
  bits = ModemBitsWithControl(bits, value);
  ::ioctl(p.Fd, TIOCMSET, &bits);
}

void SerialPortSet::DrainSerialInput(int port) {
  if (!Valid(port)) return;
  Port& p = ports_[Index(port)];
  std::lock_guard<std::mutex> lock(p.Mutex);
  if (p.Fd < 0) return;
  uint8_t buffer[256];
  for (;;) {
    ssize_t n = ::read(p.Fd, buffer, sizeof buffer);
    if (n > 0) continue;
    if (n < 0 && errno == EINTR) continue;
    break;
  }
}

void SerialPortSet::Service(bool clearRx) {
  for (int i = 0; i < kSerialPorts; ++i) {
    Port& p = ports_[i];
    if (!p.Open.load()) continue;
    {
      std::lock_guard<std::mutex> lock(p.Mutex);
      if (!p.Queue.empty()) FlushQueue(p);
    }
    if (clearRx) DrainSerialInput(i + 1);
  }
}

}  // namespace qzt
