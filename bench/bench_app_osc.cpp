// OSC remote control against the real frame loop, on real sockets:
//   1. latency from an "out" datagram sent to the listener until an ArtDmx frame carrying
//      its level leaves the node (p50, p99, max over 1000 datagrams, loopback);
//   2. the ArtDmx frame intervals with the OSC port quiet and while a flood of garbage
//      datagrams hits it: the flood must leave them as they were.
// It sends Art-Net broadcasts, so it always runs in a network namespace of its own: started
// anywhere else it re-executes itself under `unshare -n` (needs root or user namespaces).
// Usage: bench_app_osc [seconds per interval phase, default 10]
#include <arpa/inet.h>
#include <netinet/in.h>
#include <stdlib.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <mutex>
#include <random>
#include <thread>
#include <vector>

#include "PrivateNetwork.h"
#include "../tests/io/osc/OscDatagram.h"
#include "app/MainThreadQueue.h"
#include "app/osc/OscCommands.h"
#include "engine/CueRunner.h"
#include "engine/Engine.h"
#include "io/ArtnetPackets.h"
#include "io/ArtnetThread.h"
#include "io/osc/OscListener.h"
#include "showdata/EnvironmentData.h"

namespace qzt {
namespace {

using Clock = std::chrono::steady_clock;

// The real socket, noting when each ArtDmx left and its first level.
class TimedSocket final : public ArtnetSocket {
 public:
  struct Sent {
    Clock::time_point time;
    uint8_t level1;
  };
  ArtnetSocketError Open(uint32_t bindIp, uint16_t port) override { return real_.Open(bindIp, port); }
  void Close() override { real_.Close(); }
  int SendTo(const uint8_t* data, size_t size, uint32_t ip, uint16_t port) override {
    if (size == kArtDmxSize) {
      std::lock_guard<std::mutex> lock(mutex_);
      if (recording_) sent_.push_back(Sent{Clock::now(), data[kArtDmxHeaderSize]});
    }
    return real_.SendTo(data, size, ip, port);
  }
  bool WaitReadable(std::chrono::nanoseconds timeout) override { return real_.WaitReadable(timeout); }
  int Receive(uint8_t* buffer, size_t capacity, uint32_t& senderIp) override {
    return real_.Receive(buffer, capacity, senderIp);
  }
  void Record(bool on) {
    std::lock_guard<std::mutex> lock(mutex_);
    recording_ = on;
    if (on) sent_.clear();
  }
  std::vector<Sent> Taken() {
    std::lock_guard<std::mutex> lock(mutex_);
    return sent_;
  }
  // The first frame at or after `from` whose first level is `level`.
  bool FindFrame(Clock::time_point from, uint8_t level, Clock::time_point& at) {
    std::lock_guard<std::mutex> lock(mutex_);
    for (const Sent& s : sent_)
      if (s.time >= from && s.level1 == level) {
        at = s.time;
        return true;
      }
    return false;
  }

 private:
  UdpArtnetSocket real_;
  std::mutex mutex_;
  bool recording_ = false;
  std::vector<Sent> sent_;
};

class NoScreen final : public OscScreenSteps {
 public:
  void ShowEcho(const std::string&) override {}
  void CloseRunScreen() override {}
  void OpenTriggerRun(int, int, int) override {}
  void PressEnterOnRunScreen() override {}
};

double Percentile(std::vector<double> values, double p) {
  std::sort(values.begin(), values.end());
  size_t index = static_cast<size_t>(p / 100.0 * (values.size() - 1) + 0.5);
  return values[std::min(index, values.size() - 1)];
}

std::string LoadAverage() {
  std::FILE* f = std::fopen("/proc/loadavg", "r");
  char text[64] = {};
  if (f) {
    if (!std::fgets(text, sizeof text, f)) text[0] = 0;
    std::fclose(f);
  }
  std::string s = text;
  return s.substr(0, s.find('\n'));
}

void Print(const char* what, const std::vector<double>& ms) {
  std::printf("  %s: %zu, ms p50 %.3f  p99 %.3f  p99.9 %.3f  max %.3f\n", what, ms.size(),
              Percentile(ms, 50), Percentile(ms, 99), Percentile(ms, 99.9), Percentile(ms, 100));
}

class Sender {
 public:
  explicit Sender(int port) : fd_(::socket(AF_INET, SOCK_DGRAM, 0)) {
    to_.sin_family = AF_INET;
    to_.sin_port = htons(static_cast<uint16_t>(port));
    to_.sin_addr.s_addr = htonl(kLoopbackIp);
  }
  ~Sender() { ::close(fd_); }
  void Send(const uint8_t* bytes, size_t n) {
    ::sendto(fd_, bytes, n, 0, reinterpret_cast<const sockaddr*>(&to_), sizeof to_);
  }

 private:
  int fd_;
  sockaddr_in to_{};
};

std::vector<double> Intervals(TimedSocket& socket, int seconds) {
  socket.Record(true);
  std::this_thread::sleep_for(std::chrono::seconds(seconds));
  std::vector<TimedSocket::Sent> sent = socket.Taken();
  socket.Record(false);
  std::vector<double> ms;
  for (size_t i = 1; i < sent.size(); ++i)
    ms.push_back(std::chrono::duration<double, std::milli>(sent[i].time - sent[i - 1].time).count());
  return ms;
}

int Run(int seconds) {
  char folderTemplate[] = "/tmp/qzt-bench-osc-XXXXXX";
  if (!::mkdtemp(folderTemplate)) return 2;
  const std::string folder = folderTemplate;
  int rc = 0;
  {
    auto data = std::make_unique<ShowData>();
    EnvironmentData env(folder);
    EngineMailbox mailbox;
    SystemEngineClock engineClock;
    Engine engine(*data, mailbox, engineClock, 5);
    CueRunner runner(*data, engine.Parts(), mailbox);
    MainThreadQueue queue;
    NoScreen screen;
    OscCommands commands(OscCommandTargets{*data, engine, runner, mailbox, env}, queue, screen);
    OscListener listener([&](const uint8_t* b, size_t n) { return commands.OscServerUDPRead(b, n); });
    OscListenerSettings settings;
    settings.Port = 0;
    settings.BindAddress = "127.0.0.1";
    if (!listener.Start(settings, ReadHostAddresses())) {
      std::fprintf(stderr, "%s\n", listener.LastError().c_str());
      return 2;
    }

    TimedSocket socket;
    SteadyArtnetClock clock;
    TArtnetThread node(ArtnetSettings{}, socket, clock, ReadHostAddresses());
    node.SetOutEnabled(0, true);
    uint8_t frameNumber = 0;
    node.SetOnFrame([&](uint8_t* out) {
      engine.EngineFrame(out);
      out[511] = ++frameNumber;  // every frame is sent
    });
    node.Start(Clock::time_point(std::chrono::milliseconds(engine.StartTicks())));
    // The main thread's part: the echo lines are taken every tick.
    std::atomic<bool> stop{false};
    std::thread mainTick([&] {
      while (!stop) {
        queue.RunQueued();
        std::this_thread::sleep_for(std::chrono::milliseconds(60));
      }
    });
    std::this_thread::sleep_for(std::chrono::milliseconds(200));

    // 1. Latency.
    Sender sender(listener.BoundPort());
    std::mt19937 random(1);
    std::vector<double> latency;
    int lost = 0;
    socket.Record(true);
    for (int i = 0; i < 1000; ++i) {
      const uint8_t level = static_cast<uint8_t>(1 + i % 254);
      const OscDatagram d = OscDatagram::Message("/morvath/out", ",ii", {1, level});
      const auto sent = Clock::now();
      sender.Send(d.bytes.data(), d.bytes.size());
      Clock::time_point at;
      bool seen = false;
      while (!(seen = socket.FindFrame(sent, level, at)) && Clock::now() - sent < std::chrono::milliseconds(200))
        std::this_thread::sleep_for(std::chrono::microseconds(200));
      if (seen)
        latency.push_back(std::chrono::duration<double, std::milli>(at - sent).count());
      else
        ++lost;
      if (i % 100 == 99) socket.Record(true);  // keeps the record short
      std::this_thread::sleep_for(std::chrono::microseconds(random() % 20000));
    }
    socket.Record(false);
    std::printf("OSC \"out\" datagram to its level in an ArtDmx frame (loopback, 20 ms frames)\n");
    Print("datagrams", latency);
    std::printf("  never seen within 200 ms: %d\n", lost);
    rc |= lost != 0;

    // 2. Frame intervals, quiet and under a garbage flood.
    std::printf("ArtDmx frame intervals, %d s each\n", seconds);
    Print("quiet OSC port, frames", Intervals(socket, seconds));
    std::atomic<bool> flooding{true};
    std::atomic<long> floodCount{0};
    std::thread flood([&] {
      // The flood stands for another machine: on this one it must not take the CPU of the
      // threads under test.
      ::setpriority(PRIO_PROCESS, static_cast<int>(::gettid()), 19);
      Sender garbage(listener.BoundPort());
      std::mt19937 bytes(7);
      std::vector<uint8_t> buffer(1100);
      const auto end = Clock::now() + std::chrono::seconds(seconds + 5);
      while (flooding && Clock::now() < end) {
        const size_t n = bytes() % buffer.size();
        for (size_t k = 0; k < n; ++k) buffer[k] = static_cast<uint8_t>(bytes());
        if (n >= 9 && bytes() % 2) std::copy_n("/morvath/", 9, buffer.begin());
        garbage.Send(buffer.data(), n);
        ++floodCount;
      }
    });
    Print("garbage flood, frames", Intervals(socket, seconds));
    flooding = false;
    flood.join();
    std::printf("  load average %s\n", LoadAverage().c_str());
    std::printf("  garbage datagrams sent: %ld, taken by the listener: %llu\n", floodCount.load(),
                static_cast<unsigned long long>(listener.Received()));

    stop = true;
    mainTick.join();
    listener.Stop();
    node.Terminate();
  }
  std::filesystem::remove_all(folder);
  return rc;
}

}  // namespace
}  // namespace qzt

int main(int argc, char** argv) {
  return qzt::RunOnPrivateNetwork(argc, argv, [&](const qzt::TestVeth&) {
    return qzt::Run(argc > 1 ? std::max(1, std::atoi(argv[1])) : 10);
  });
}
