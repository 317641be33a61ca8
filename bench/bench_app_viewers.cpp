// The viewer seam over the real socket, against the core running headless on a thread of
// its own (as the program's main thread) on a fresh data set:
//   KeyRoundTrip  - a Key written by a viewer until the Cells it changed are read back (the
//                   main menu's page turns, F9 and Esc in turn); counters: the bytes of
//                   those Cells messages;
//   EditorOpenClose - the same for the scene editor opening and closing (F1, F12);
//   Repaint       - connecting until the full first frame is read; counters: its bytes
//                   (Hello to Keyboard) and the Cells bytes per second of the idle main menu.
#include <benchmark/benchmark.h>
#include <poll.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <sstream>
#include <thread>

#include "../tests/TempFolder.h"
#include "../tests/app/viewers/SeamViewer.h"
#include "app/Application.h"
#include "app/DeviceBundle.h"
#include "engine/Devices.h"
#include "showdata/EnvironmentData.h"
#include "util/FileIo.h"
#include "util/IniFile.h"
#include "app/HeadlessHost.h"
#include "app/HeadlessLoop.h"
#include "app/viewers/ViewerHub.h"
#include "app/viewers/ViewerSocketServer.h"
#include "io/IpcChannel.h"
#include "ui/VirtualKeys.h"

namespace qzt {
namespace {

using Clock = std::chrono::steady_clock;

// Every serial port on a name in the folder that nothing creates: no real port is opened.
void KeepOffRealSerialPorts(const std::string& folder) {
  IniFile ini(ProgramIniPath(folder));
  for (int port = 1; port <= kSerialPorts; ++port)
    ini.WriteString(kComPortSection, kSerialDeviceKeyPrefix + std::to_string(port),
                    WithTrailingSeparator(folder) + "no-tty");
}

// The headless core with its hub and viewer socket, its loop on a thread of its own.
class Program {
 public:
  Program() {
    KeepOffRealSerialPorts(dir_.path());
    path_ = IpcSocketPath(dir_.path(), kViewerSocketName);
    thread_ = std::thread([this] { Run(); });
    while (!ready_) std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  ~Program() {
    stop_ = true;
    thread_.join();
  }
  const std::string& Path() const { return path_; }

 private:
  void Run() {
    std::ostringstream out;
    HeadlessHost host(out);
    ViewerHub hub(host);
    AppOptions options;
    options.ProgramFolder = dir_.path();
    options.InitIfMissing = true;
    options.StartArtnet = false;
    options.DryRunClock = true;
    Application app(options, hub);
    app.FormCreate();
    hub.Attach(app.Screen(), app.Router());
    ViewerSocketServer server(hub);
    server.Open(path_);
    HeadlessLoop loop(app, host);
    loop.ServeViewers(&hub);
    host.SetLoop([&] { return loop.Step(); });
    app.FormShow();
    ready_ = true;
    while (!stop_) loop.Step();
    host.SetLoop(nullptr);
    app.FormClose();
    server.Close();
  }

  TempFolder dir_;
  std::string path_;
  std::thread thread_;
  std::atomic<bool> ready_{false}, stop_{false};
};

// A bare viewer on the benchmark's thread: writes keys, reads messages as they come.
class Viewer {
 public:
  explicit Viewer(const std::string& path) : fd_(ConnectUnix(path)) {
    WriteAll(fd_, seam::Encode(seam::ViewerMessage{seam::ViewerHello{1, "bench", true}}));
  }
  ~Viewer() { ::close(fd_); }
  void Key(int key) { WriteAll(fd_, seam::Encode(seam::ViewerMessage{seam::Key{static_cast<std::uint16_t>(key), 0}})); }
  // Reads until a message of type M arrives (or the deadline passes); the bytes read.
  template <typename M>
  std::size_t ReadUntil(std::chrono::milliseconds timeout, std::size_t* typeBytes = nullptr) {
    const auto end = Clock::now() + timeout;
    std::size_t total = 0;
    std::string body;
    for (;;) {
      while (splitter_.Next(body) == seam::FrameSplitter::Status::Message) {
        total += body.size() + seam::kLengthPrefixSize;
        const auto decoded = seam::DecodeServerMessage(body);
        if (decoded.message && std::holds_alternative<M>(*decoded.message)) {
          if (typeBytes) *typeBytes += body.size() + seam::kLengthPrefixSize;
          return total;
        }
      }
      const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(end - Clock::now());
      if (left.count() <= 0) return total;
      pollfd p{fd_, POLLIN, 0};
      if (::poll(&p, 1, static_cast<int>(left.count())) <= 0) return total;
      char buffer[65536];
      const ssize_t n = ::read(fd_, buffer, sizeof buffer);
      if (n <= 0) return total;
      splitter_.Append(std::string_view(buffer, static_cast<std::size_t>(n)));
    }
  }
  // Every Cells byte that arrives within `window`.
  std::size_t CellsBytesWithin(std::chrono::milliseconds window) {
    const auto end = Clock::now() + window;
    std::size_t cells = 0;
    while (Clock::now() < end)
      ReadUntil<seam::Cells>(std::chrono::duration_cast<std::chrono::milliseconds>(end - Clock::now()), &cells);
    return cells;
  }

 private:
  int fd_;
  seam::FrameSplitter splitter_{seam::kMaxServerMessage};
};

// Keys `there` and `back` in turn, each until the Cells it changed are read.
void RoundTrips(benchmark::State& state, int there, int back) {
  Program program;
  Viewer viewer(program.Path());
  viewer.ReadUntil<seam::Keyboard>(std::chrono::seconds(5));
  viewer.CellsBytesWithin(std::chrono::milliseconds(300));  // the start-up settles
  std::size_t cellsBytes = 0, turns = 0;
  bool away = false;
  for (auto _ : state) {
    viewer.Key(away ? back : there);
    away = !away;
    viewer.ReadUntil<seam::Cells>(std::chrono::seconds(5), &cellsBytes);
    ++turns;
  }
  state.counters["cells_bytes_per_key"] = static_cast<double>(cellsBytes) / static_cast<double>(turns);
}

// The main menu's pages: a change of the information line and the key bar.
void KeyRoundTrip(benchmark::State& state) { RoundTrips(state, vk::F9, vk::Escape); }
BENCHMARK(KeyRoundTrip)->Unit(benchmark::kMicrosecond)->UseRealTime();

// The scene editor opening over the main menu and closing again: most of the screen.
void EditorOpenClose(benchmark::State& state) { RoundTrips(state, vk::F1, vk::F12); }
BENCHMARK(EditorOpenClose)->Unit(benchmark::kMicrosecond)->UseRealTime();

void Repaint(benchmark::State& state) {
  Program program;
  std::size_t frameBytes = 0, frames = 0;
  for (auto _ : state) {
    Viewer viewer(program.Path());
    frameBytes += viewer.ReadUntil<seam::Keyboard>(std::chrono::seconds(5));
    ++frames;
  }
  Viewer idle(program.Path());
  idle.ReadUntil<seam::Keyboard>(std::chrono::seconds(5));
  const std::size_t idleBytes = idle.CellsBytesWithin(std::chrono::seconds(2));
  state.counters["full_frame_bytes"] = static_cast<double>(frameBytes) / static_cast<double>(frames);
  state.counters["idle_cells_bytes_per_s"] = static_cast<double>(idleBytes) / 2.0;
}
BENCHMARK(Repaint)->Unit(benchmark::kMicrosecond)->UseRealTime()->Iterations(20);

}  // namespace
}  // namespace qzt

BENCHMARK_MAIN();
