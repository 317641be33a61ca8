// What the real headless program costs while it waits and while it plays a chase:
//   idle  - a data set loaded, nothing playing, no sound card, no MIDI;
//   chase - eight scenes of 512 channels chased on part A (a step every 2 s, 1 s fades),
//           started by an OSC datagram.
// For each, over a fixed window: CPU % (from the scheduler's nanoseconds) of the whole process, voluntary and involuntary
// context switches per second for the process and for each thread (by name), the thread
// count and the resident set size. The program runs from this benchmark's own build folder
// (bin/qzt, bin/qzt-data) on a fresh data set, and sends its Art-Net on a private veth
// pair: started on a real network, the benchmark re-executes itself under `unshare -n`.
// Beside each window it reports what an empty 50 Hz wait loop costs on the same machine.
// Usage: bench_app_idle [window seconds, default 30]
#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "../tests/ChildExit.h"
#include "PrivateNetwork.h"
#include "ProcessFigures.h"
#include "../tests/io/osc/OscDatagram.h"
#include "app/DeviceBundle.h"
#include "engine/Devices.h"
#include "showdata/DataSetFiles.h"
#include "showdata/EnvironmentData.h"
#include "showdata/ShowData.h"
#include "util/FileIo.h"
#include "util/IniFile.h"

namespace qzt {
namespace {

namespace fs = std::filesystem;

std::string ToolFolder() {
  char self[4096] = {};
  if (::readlink("/proc/self/exe", self, sizeof self - 1) <= 0) return "";
  return fs::path(self).parent_path().string();
}

// A fresh data set with the chase of the measurement and every device kept off real
// hardware: serial ports on a missing file, no contact card, no sound card to find.
bool PrepareShow(const std::string& tools, const std::string& folder) {
  if (RunProgram({tools + "/qzt-data", "init", folder}) != 0) return false;
  auto data = std::make_unique<ShowData>();
  EnvRecord env{};
  LoadAllResult loaded;
  if (!LoadAll(folder, *data, env, loaded)) return false;
  ChaseRecord& chase = data->Chases.Records[0];
  chase.StepCount = 8;
  for (int step = 0; step < 8; ++step) {
    const int slot = data->FindOrCreateScene(step + 1);
    if (slot < 0) return false;
    SceneRecord& scene = data->Scenes.Slots[slot];
    std::snprintf(scene.Name, sizeof scene.Name, "STEP %d", step + 1);
    for (int ch = 0; ch < kChannels; ++ch)
      scene.Levels[ch] = static_cast<uint8_t>((ch * 7 + step * 37) % 256);
    chase.Steps[step] = static_cast<int16_t>(slot);
  }
  if (!SaveScenes(folder, *data) || !SaveChases(folder, *data)) return false;

  IniFile ini(ProgramIniPath(folder));
  bool ok = true;
  for (int port = 1; port <= kSerialPorts; ++port)
    ok = ok && ini.WriteString(kComPortSection, kSerialDeviceKeyPrefix + std::to_string(port),
                               WithTrailingSeparator(folder) + "no-tty");
  return ok && ini.WriteString(kContactSection, "Card", "none");
}

pid_t StartProgram(const std::string& tools, const std::string& folder) {
  const std::string log = WithTrailingSeparator(folder) + "program.log";
  pid_t pid = ::fork();
  if (pid != 0) return pid;
  int out = ::open(log.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
  int null = ::open("/dev/null", O_RDONLY);
  ::dup2(null, 0);
  ::dup2(out, 1);
  ::dup2(out, 2);
  const std::string program = tools + "/qzt";
  ::execl(program.c_str(), program.c_str(), "--headless", "--folder", folder.c_str(),
          static_cast<char*>(nullptr));
  ::_exit(127);
}

// What the machine charges for waking up alone: a thread of this benchmark that does
// nothing but wait 20 ms at a time, as the frame loop does, over the same window. Much of
// the program's idle figure is this price times its wake-ups; on a virtual machine it is
// tens of microseconds per wake-up.
class EmptyWaitLoop {
 public:
  EmptyWaitLoop()
      : thread_([this] {
          const double start = ScheduledSeconds("/proc/thread-self/schedstat");
          while (!stop_.load()) {
            const timespec period{0, 20'000'000};
            ::ppoll(nullptr, 0, &period, nullptr);
            ++wakes_;
          }
          cpuSeconds_ = ScheduledSeconds("/proc/thread-self/schedstat") - start;
        }) {}
  void Report(double seconds) {
    stop_ = true;
    thread_.join();
    std::printf("  an empty 50 Hz wait loop beside it: CPU %.3f %%, %.1f us per wake-up\n",
                100.0 * cpuSeconds_ / seconds, wakes_ ? 1e6 * cpuSeconds_ / wakes_ : 0.0);
  }

 private:
  std::atomic<bool> stop_{false};
  long wakes_ = 0;
  double cpuSeconds_ = 0;
  std::thread thread_;
};

ProcessFigures Measure(pid_t pid, const char* label, int seconds) {
  ProcessFigures start = ReadProcessFigures(pid);
  auto t0 = std::chrono::steady_clock::now();
  EmptyWaitLoop reference;
  std::this_thread::sleep_for(std::chrono::seconds(seconds));
  ProcessFigures end = ReadProcessFigures(pid);
  const double elapsed =
      std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
  PrintProcessFigures(label, start, end, elapsed);
  reference.Report(elapsed);
  return end;
}

bool SendOsc(const OscDatagram& d) {
  int s = ::socket(AF_INET, SOCK_DGRAM, 0);
  if (s < 0) return false;
  sockaddr_in to{};
  to.sin_family = AF_INET;
  to.sin_port = htons(8000);  // the default LocalPort of a new data set
  to.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  const bool ok = ::sendto(s, d.bytes.data(), d.bytes.size(), 0,
                           reinterpret_cast<const sockaddr*>(&to), sizeof to) ==
                  static_cast<ssize_t>(d.bytes.size());
  ::close(s);
  return ok;
}

// The program's echo of the chase command, so that a refused command cannot pass as a
// cheap chase.
void PrintOscEcho(const std::string& folder) {
  std::ifstream log(WithTrailingSeparator(folder) + "program.log");
  std::string line;
  while (std::getline(log, line))
    if (line.find("OSC:") != std::string::npos) std::printf("  program: %s\n", line.c_str());
}

int Run(int window) {
  const std::string tools = ToolFolder();
  const std::string folder = (fs::temp_directory_path() / ("qzt-idle-" + std::to_string(::getpid()))).string();
  if (!PrepareShow(tools, folder)) {
    std::fprintf(stderr, "cannot prepare the data set in %s\n", folder.c_str());
    return 1;
  }
  const pid_t pid = StartProgram(tools, folder);
  // Start-up: devices probed, the start-up questions answered, the frame loop running.
  std::this_thread::sleep_for(std::chrono::seconds(5));
  int rc = 0;
  if (::kill(pid, 0) != 0) {
    std::fprintf(stderr, "the program ended during start-up; see %s/program.log\n", folder.c_str());
    rc = 1;
  } else {
    Measure(pid, "idle", window);
    // Part A, no fade in, chase 1, step 2 s, cross 1 s.
    if (!SendOsc(OscDatagram::Message("/morvath/chs/a", ",sifff", {1}, {0.0f, 2.0f, 1.0f}, {"N"}))) {
      std::fprintf(stderr, "cannot send the chase command\n");
      rc = 1;
    } else {
      std::this_thread::sleep_for(std::chrono::seconds(2));
      Measure(pid, "chase", window);
      PrintOscEcho(folder);
    }
  }
  ::kill(pid, SIGTERM);
  WaitForExitOrKill(pid, std::chrono::seconds(15));
  std::error_code ignored;
  fs::remove_all(folder, ignored);
  return rc;
}

}  // namespace
}  // namespace qzt

int main(int argc, char** argv) {
  return qzt::RunOnPrivateNetwork(argc, argv, [&](const qzt::TestVeth&) {
    return qzt::Run(argc > 1 ? std::max(1, std::atoi(argv[1])) : 30);
  });
}
