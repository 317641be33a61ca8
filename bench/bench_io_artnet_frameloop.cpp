// Timing of the Art-Net frame loop on a real socket, started as the program starts it (the
// frame grid on the engine's tick 0, the real engine cycle in OnFrame): the interval between
// ArtDmx frames when the output changes every frame, their mean and their drift from the
// 20 ms grid over the whole phase, the frames that carried other than one engine tick, and
// the CPU the node's thread uses while the output is idle.
// It sends Art-Net broadcasts, so it always runs in a network namespace of its own: started
// anywhere else it re-executes itself under `unshare -n` (needs root or user namespaces).
//
// Three phases: changing output at normal and at real-time scheduling, then idle output.
// Usage: bench_io_artnet_frameloop [seconds per phase, default 60]
#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "PrivateNetwork.h"
#include "engine/Engine.h"
#include "io/ArtnetThread.h"
#include "showdata/ShowData.h"

namespace qzt {
namespace {

using Clock = std::chrono::steady_clock;

// The real socket, noting when each ArtDmx left.
class TimedSocket final : public ArtnetSocket {
 public:
  explicit TimedSocket(size_t capacity) { sendTimes_.reserve(capacity); }
  ArtnetSocketError Open(uint32_t bindIp, uint16_t port) override {
    return real_.Open(bindIp, port);
  }
  void Close() override { real_.Close(); }
  int SendTo(const uint8_t* data, size_t size, uint32_t ip, uint16_t port) override {
    if (size == kArtDmxSize) {
      std::lock_guard<std::mutex> lock(mutex_);
      if (sendTimes_.size() < sendTimes_.capacity()) sendTimes_.push_back(Clock::now());
    }
    return real_.SendTo(data, size, ip, port);
  }
  bool WaitReadable(std::chrono::nanoseconds timeout) override {
    return real_.WaitReadable(timeout);
  }
  int Receive(uint8_t* buffer, size_t capacity, uint32_t& senderIp) override {
    return real_.Receive(buffer, capacity, senderIp);
  }
  std::vector<Clock::time_point> SendTimes() {
    std::lock_guard<std::mutex> lock(mutex_);
    return sendTimes_;
  }

 private:
  UdpArtnetSocket real_;
  std::mutex mutex_;
  std::vector<Clock::time_point> sendTimes_;
};

double ThreadCpuSeconds() {
  rusage usage{};
  ::getrusage(RUSAGE_THREAD, &usage);
  return usage.ru_utime.tv_sec + usage.ru_stime.tv_sec +
         (usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
}

long ThreadWakeups() {
  rusage usage{};
  ::getrusage(RUSAGE_THREAD, &usage);
  return usage.ru_nvcsw + usage.ru_nivcsw;
}

// CPU of the node's own thread, read inside OnFrame (which runs on it).
struct ThreadUsage {
  std::atomic<bool> start{false}, stop{false};
  double cpuStart = 0, cpuStop = 0;
  long wakeStart = 0, wakeStop = 0;
  Clock::time_point wallStart, wallStop;
  std::atomic<bool> done{false};

  void Sample() {
    if (start.exchange(false)) {
      cpuStart = ThreadCpuSeconds();
      wakeStart = ThreadWakeups();
      wallStart = Clock::now();
    }
    if (stop.exchange(false)) {
      cpuStop = ThreadCpuSeconds();
      wakeStop = ThreadWakeups();
      wallStop = Clock::now();
      done = true;
    }
  }
  double Seconds() const { return std::chrono::duration<double>(wallStop - wallStart).count(); }
  double CpuPercent() const { return 100.0 * (cpuStop - cpuStart) / Seconds(); }
  double WakeupsPerSecond() const { return (wakeStop - wakeStart) / Seconds(); }
};

void Measure(ThreadUsage& usage, int seconds) {
  std::this_thread::sleep_for(std::chrono::milliseconds(500));  // past the start
  usage.start = true;
  std::this_thread::sleep_for(std::chrono::seconds(seconds));
  usage.stop = true;
  while (!usage.done) std::this_thread::sleep_for(std::chrono::milliseconds(5));
}

std::string ReadWholeLine(const char* path) {
  std::ifstream in(path);
  std::string line;
  std::getline(in, line);
  return line;
}

double Percentile(std::vector<double> values, double p) {
  std::sort(values.begin(), values.end());
  size_t index = static_cast<size_t>(p / 100.0 * (values.size() - 1) + 0.5);
  return values[std::min(index, values.size() - 1)];
}

std::string LoadAverage() {
  std::string text = ReadWholeLine("/proc/loadavg");
  return text.substr(0, text.find(' ', text.find(' ', text.find(' ') + 1) + 1));
}

// A program that always runs: notes when each frame ran and the engine ticks it carried.
class TickCounter final : public RunnerStepper {
 public:
  explicit TickCounter(size_t capacity) {
    perFrame_.reserve(capacity);
    times_.reserve(capacity);
  }
  void RunnerStep(const EngineCycle&) override {}
  bool ProgramRunning() const override { return true; }
  void AddElapsedTicks(int ticks) override {
    if (!counting_ || perFrame_.size() == perFrame_.capacity()) return;
    perFrame_.push_back(ticks);
    times_.push_back(Clock::now());
  }
  void StartCounting() { counting_ = true; }
  // After the node ended.
  const std::vector<int>& PerFrame() const { return perFrame_; }
  const std::vector<Clock::time_point>& Times() const { return times_; }

 private:
  std::atomic<bool> counting_{false};
  std::vector<int> perFrame_;
  std::vector<Clock::time_point> times_;
};

int ChangingPhase(int seconds, int realtimePriority) {
  const size_t capacity = static_cast<size_t>(seconds) * 60 + 200;
  TimedSocket socket(capacity);
  SteadyArtnetClock clock;
  auto data = std::make_unique<ShowData>();
  EngineMailbox mailbox;
  SystemEngineClock engineClock;
  Engine engine(*data, mailbox, engineClock, 5);
  TickCounter ticks(capacity);
  EngineStepSet steps;
  steps.Runner = &ticks;
  engine.SetSteps(steps);

  ArtnetSettings settings;
  settings.RealtimePriority = realtimePriority;
  TArtnetThread node(settings, socket, clock, ReadHostAddresses());
  node.SetOutEnabled(0, true);
  node.SetInEnabled(0, true);
  ThreadUsage usage;
  uint8_t frameNumber = 0;
  node.SetOnFrame([&](uint8_t* out) {
    engine.EngineFrame(out);
    out[511] = ++frameNumber;  // a change in every frame, so every frame is sent
    usage.Sample();
  });
  // As the program starts it: the frames begin on the engine's tick 0.
  const Clock::time_point tickZero(std::chrono::milliseconds(engine.StartTicks()));
  if (!node.Start(tickZero)) {
    std::fprintf(stderr, "socket not ready\n");
    return 1;
  }
  const int realtimeError = node.RealtimeError();
  std::this_thread::sleep_for(std::chrono::milliseconds(100));
  ticks.StartCounting();
  Measure(usage, seconds);
  node.Terminate();

  std::vector<Clock::time_point> times = socket.SendTimes();
  if (times.size() < 3) return 1;
  std::vector<double> intervals;
  for (size_t i = 2; i < times.size(); ++i)  // from the second frame on
    intervals.push_back(std::chrono::duration<double, std::milli>(times[i] - times[i - 1]).count());
  const double span = std::chrono::duration<double, std::milli>(times.back() - times[1]).count();
  const double mean = span / static_cast<double>(intervals.size());
  const double drift = span - 20.0 * static_cast<double>(intervals.size());
  const std::vector<int>& perFrame = ticks.PerFrame();
  const long doubleTicks = std::count_if(perFrame.begin(), perFrame.end(), [](int t) { return t >= 2; });
  const long noTicks = std::count(perFrame.begin(), perFrame.end(), 0);
  // Where the frames ran on the engine's tick grid: grid point and how far after it.
  auto gridPoint = [&](Clock::time_point t) {
    return std::chrono::duration_cast<std::chrono::milliseconds>(t - tickZero).count() / 20;
  };
  auto offsetMs = [&](Clock::time_point t) {
    return std::chrono::duration<double, std::milli>(t - tickZero).count() - 20.0 * gridPoint(t);
  };
  const std::vector<Clock::time_point>& frameTimes = ticks.Times();
  const long periods = gridPoint(frameTimes.back()) - gridPoint(frameTimes.front());
  const long dropped = periods - static_cast<long>(frameTimes.size() - 1);
  const double gridSpan =
      std::chrono::duration<double, std::milli>(frameTimes.back() - frameTimes.front()).count();
  const double p99 = Percentile(intervals, 99);

  std::string scheduling = "normal (nice -5)";
  if (realtimePriority > 0)
    scheduling = realtimeError == 0 ? "real-time (SCHED_FIFO " + std::to_string(realtimePriority) + ")"
                                    : "real-time refused (errno " + std::to_string(realtimeError) +
                                          "), normal";
  std::printf("changing output, %d s, %s scheduling, %zu ArtDmx frames, load average %s\n",
              seconds, scheduling.c_str(), times.size(), LoadAverage().c_str());
  std::printf("  interval ms: mean %.4f  min %.3f  p50 %.3f  p99 %.3f  p99.9 %.3f  max %.3f\n", mean,
              Percentile(intervals, 0), Percentile(intervals, 50), p99, Percentile(intervals, 99.9),
              Percentile(intervals, 100));
  std::printf("  drift from the 20 ms grid over %.1f s: %+.3f ms (sent frames x 20 ms vs time)\n",
              span / 1000.0, drift);
  std::printf("  engine frames: %zu over %ld grid periods (%ld dropped after stalls), mean period "
              "%.4f ms\n", frameTimes.size(), periods, dropped, gridSpan / static_cast<double>(periods));
  std::printf("  offset after the tick grid point: first frame %.3f ms, last %.3f ms\n",
              offsetMs(frameTimes.front()), offsetMs(frameTimes.back()));
  std::printf("  frames carrying two or more engine ticks: %ld, none: %ld (of %zu)\n", doubleTicks,
              noTicks, perFrame.size());
  std::printf("  p99 within 0.5 ms of 20 ms: %s\n", std::abs(p99 - 20.0) <= 0.5 ? "yes" : "NO");
  std::printf("  node thread CPU: %.3f %% of a core, %.1f context switches/s\n", usage.CpuPercent(),
              usage.WakeupsPerSecond());
  return 0;
}

int IdlePhase(int seconds) {
  UdpArtnetSocket socket;
  SteadyArtnetClock clock;
  TArtnetThread node(ArtnetSettings{}, socket, clock, ReadHostAddresses());
  node.SetOutEnabled(0, true);
  node.SetInEnabled(0, true);
  ThreadUsage usage;
  node.SetOnFrame([&](uint8_t*) { usage.Sample(); });  // nothing changes
  node.Start();
  Measure(usage, seconds);
  node.Terminate();
  std::printf("idle output, %d s, normal scheduling, load average %s\n", seconds,
              LoadAverage().c_str());
  std::printf("  node thread CPU: %.3f %% of a core (target under 1 %%): %s\n", usage.CpuPercent(),
              usage.CpuPercent() < 1.0 ? "yes" : "NO");
  std::printf("  context switches/s: %.1f\n", usage.WakeupsPerSecond());
  return 0;
}

}  // namespace
}  // namespace qzt

int main(int argc, char** argv) {
  using namespace qzt;
  return RunOnPrivateNetwork(argc, argv, [&](const TestVeth& veth) {
    const int seconds = argc > 1 ? std::max(1, std::atoi(argv[1])) : 60;
    std::printf("Art-Net frame loop on %s (2.0.0.1/8), broadcast to 2.255.255.255\n",
                veth.name().c_str());
    int rc = ChangingPhase(seconds, 0);
    rc |= ChangingPhase(seconds, 10);
    rc |= IdlePhase(seconds);
    return rc;
  });
}
