// What the web server costs the real headless program, and what it cannot disturb:
//   idle      - CPU and wake-ups of the idle program with [Web] Enable=0, then Enable=1 and
//               no page open (the thread "qzt-web" should not wake at all);
//   round trip- a key (main menu page 2 and back) sent over the viewer WebSocket until the
//               changed cells come back;
//   flood     - the Art-Net frame intervals while a chase plays, first undisturbed, then
//               while 200 clients connect and talk at once and one viewer never reads.
// The program runs from this benchmark's build folder on a fresh data set and sends its
// Art-Net on a private veth pair (started elsewhere, the benchmark re-executes itself under
// `unshare -n`); the frames are taken off the veth's far end with a packet socket.
// Usage: bench_app_web [window seconds, default 20]
#include <arpa/inet.h>
#include <fcntl.h>
#include <linux/if_packet.h>
#include <net/ethernet.h>
#include <net/if.h>
#include <netinet/ip.h>
#include <netinet/udp.h>
#include <signal.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "../tests/ChildExit.h"
#include "../tests/io/osc/OscDatagram.h"
#include "../tests/web/RawClient.h"
#include "PrivateNetwork.h"
#include "ProcessFigures.h"
#include "app/DeviceBundle.h"
#include "showdata/DataSetFiles.h"
#include "showdata/EnvironmentData.h"
#include "showdata/ShowData.h"
#include "ui/VirtualKeys.h"
#include "ui/remote/SeamMessages.h"
#include "util/FileIo.h"
#include "util/IniFile.h"
#include "web/PasswordHash.h"

namespace qzt {
namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;
constexpr std::uint16_t kPort = 18080;

std::string ToolFolder() {
  char self[4096] = {};
  if (::readlink("/proc/self/exe", self, sizeof self - 1) <= 0) return "";
  return fs::path(self).parent_path().string();
}

// A fresh data set with a chase of eight full scenes, devices off real hardware, the web
// page on or off.
bool PrepareShow(const std::string& tools, const std::string& folder, bool web) {
  if (!IsDirectory(folder) && RunProgram({tools + "/qzt-data", "init", folder}) != 0) return false;
  auto data = std::make_unique<ShowData>();
  EnvRecord env{};
  LoadAllResult loaded;
  if (!LoadAll(folder, *data, env, loaded)) return false;
  ChaseRecord& chase = data->Chases.Records[0];
  chase.StepCount = 8;
  for (int step = 0; step < 8; ++step) {
    const int slot = data->FindOrCreateScene(step + 1);
    if (slot < 0) return false;
    for (int ch = 0; ch < kChannels; ++ch)
      data->Scenes.Slots[slot].Levels[ch] = static_cast<uint8_t>((ch * 7 + step * 37) % 256);
    chase.Steps[step] = static_cast<int16_t>(slot);
  }
  if (!SaveScenes(folder, *data) || !SaveChases(folder, *data)) return false;
  IniFile ini(ProgramIniPath(folder));
  bool ok = true;
  for (int port = 1; port <= kSerialPorts; ++port)
    ok = ok && ini.WriteString(kComPortSection, kSerialDeviceKeyPrefix + std::to_string(port),
                               WithTrailingSeparator(folder) + "no-tty");
  ok = ok && ini.WriteString(kContactSection, "Card", "none");
  ok = ok && ini.WriteInteger("Web", "Enable", web ? 1 : 0) && ini.WriteInteger("Web", "Port", kPort);
  if (web && !ini.ValueExists("Web", "PasswordHash"))
    ok = ok && ini.WriteString("Web", "PasswordHash", HashWebPassword("bench").value_or(""));
  return ok;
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
  ::execl(program.c_str(), program.c_str(), "--headless", "--folder", folder.c_str(), static_cast<char*>(nullptr));
  ::_exit(127);
}

void StopProgram(pid_t pid) {
  ::kill(pid, SIGTERM);
  WaitForExitOrKill(pid, std::chrono::seconds(15));
}

void MeasureIdle(pid_t pid, const char* label, int window) {
  const ProcessFigures p0 = ReadProcessFigures(pid);
  std::this_thread::sleep_for(std::chrono::seconds(window));
  const ProcessFigures p1 = ReadProcessFigures(pid);
  const ThreadFigures t0 = NamedThread(p0, "qzt-web"), t1 = NamedThread(p1, "qzt-web");
  std::printf("%s: process CPU %.3f %%, %.1f wake-ups/s; qzt-web CPU %.3f %%, %ld wake-ups in %d s\n", label,
              100.0 * (p1.cpuSeconds - p0.cpuSeconds) / window, double(p1.voluntary - p0.voluntary) / window,
              100.0 * (t1.cpuSeconds - t0.cpuSeconds) / window, t1.voluntary - t0.voluntary, window);
}

std::string Login() {
  RawClient client(kPort);
  client.Write("POST /login HTTP/1.1\r\nHost: 127.0.0.1:18080\r\nContent-Length: 14\r\n\r\npassword=bench");
  const std::string response = client.Response().value_or("");
  const std::size_t at = response.find("qzt_session=");
  if (at == std::string::npos) return {};
  return "Cookie: " + response.substr(at, response.find(';', at) - at) + "\r\n";
}

std::unique_ptr<RawClient> OpenViewer(const std::string& cookie, int receiveBuffer = 0) {
  auto ws = std::make_unique<RawClient>(kPort, receiveBuffer);
  ws->Write("GET /ws HTTP/1.1\r\nHost: 127.0.0.1:18080\r\n" + cookie +
            "Origin: http://127.0.0.1:18080\r\nUpgrade: websocket\r\nConnection: Upgrade\r\n"
            "Sec-WebSocket-Key: dGhlIHNhbXBsZSBub25jZQ==\r\nSec-WebSocket-Version: 13\r\n\r\n");
  if (!ws->ReadUntil([](const std::string& in) { return in.find("\r\n\r\n") != std::string::npos; })) return nullptr;
  ws->Received().erase(0, ws->Received().find("\r\n\r\n") + 4);
  ws->Write(ClientFrame(seam::Encode(seam::ViewerMessage{seam::ViewerHello{1, "bench", true}})));
  return ws;
}

// Reads messages until one of `type` came; false on a timeout.
bool ReadUntilType(RawClient& ws, std::uint8_t type) {
  while (auto frame = ReadMessage(ws, std::chrono::seconds(5)))
    if (frame->payload.size() > 4 && static_cast<std::uint8_t>(frame->payload[4]) == type) return true;
  return false;
}

void MeasureRoundTrip() {
  const std::string cookie = Login();
  auto ws = cookie.empty() ? nullptr : OpenViewer(cookie);
  if (!ws || !ReadUntilType(*ws, 3)) {
    std::printf("round trip: no viewer connection\n");
    return;
  }
  ws->Write(ClientFrame(seam::Encode(seam::ViewerMessage{seam::TakeKeyboard{}})));
  std::this_thread::sleep_for(std::chrono::milliseconds(300));
  while (ReadMessage(*ws, std::chrono::milliseconds(100))) {
  }
  std::vector<double> ms;
  for (int i = 0; i < 40; ++i) {
    // Page 2 of the main menu and back (F12 on page 2; never twice, where it would quit).
    const int key = i % 2 == 0 ? vk::F9 : vk::F12;
    const auto sent = Clock::now();
    ws->Write(ClientFrame(seam::Encode(seam::ViewerMessage{seam::Key{static_cast<std::uint16_t>(key), 0}})));
    if (!ReadUntilType(*ws, 3)) break;
    ms.push_back(std::chrono::duration<double, std::milli>(Clock::now() - sent).count());
    while (ReadMessage(*ws, std::chrono::milliseconds(50))) {
    }
  }
  if (ms.empty()) {
    std::printf("round trip: no cells came back after a key\n");
    return;
  }
  std::sort(ms.begin(), ms.end());
  std::printf("round trip key -> changed cells over the WebSocket: %zu keys, median %.2f ms, max %.2f ms\n",
              ms.size(), ms[ms.size() / 2], ms.back());
}

// ArtDmx arrival times on the veth's far end, for `seconds`.
std::vector<double> CaptureArtDmx(const std::string& interface, double seconds) {
  std::vector<double> at;
  const int fd = ::socket(AF_PACKET, SOCK_DGRAM, htons(ETH_P_IP));
  if (fd < 0) return at;
  sockaddr_ll address{};
  address.sll_family = AF_PACKET;
  address.sll_protocol = htons(ETH_P_IP);
  address.sll_ifindex = static_cast<int>(::if_nametoindex(interface.c_str()));
  ::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address);
  timeval timeout{0, 200000};
  ::setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &timeout, sizeof timeout);
  const auto start = Clock::now();
  unsigned char packet[2048];
  while (std::chrono::duration<double>(Clock::now() - start).count() < seconds) {
    const ssize_t n = ::recv(fd, packet, sizeof packet, 0);
    if (n < 28 + 10) continue;
    const iphdr* ip = reinterpret_cast<const iphdr*>(packet);
    if (ip->protocol != IPPROTO_UDP) continue;
    const std::size_t ipLength = ip->ihl * 4u;
    const udphdr* udp = reinterpret_cast<const udphdr*>(packet + ipLength);
    if (ntohs(udp->dest) != 6454) continue;
    const unsigned char* art = packet + ipLength + 8;
    if (std::string_view(reinterpret_cast<const char*>(art), 7) != "Art-Net" || art[8] != 0x00 || art[9] != 0x50) continue;
    at.push_back(std::chrono::duration<double, std::milli>(Clock::now() - start).count());
  }
  ::close(fd);
  return at;
}

void ReportIntervals(const char* label, const std::vector<double>& at) {
  if (at.size() < 2) {
    std::printf("%s: %zu ArtDmx frames captured\n", label, at.size());
    return;
  }
  std::vector<double> gaps;
  for (std::size_t i = 1; i < at.size(); ++i) gaps.push_back(at[i] - at[i - 1]);
  std::sort(gaps.begin(), gaps.end());
  std::printf("%s: %zu frames, interval median %.2f ms, 99th %.2f ms, max %.2f ms\n", label, at.size(),
              gaps[gaps.size() / 2], gaps[gaps.size() * 99 / 100], gaps.back());
}

void MeasureFlood(const std::string& interface, int window) {
  ReportIntervals("frames undisturbed", CaptureArtDmx(interface, window));
  std::atomic<bool> stop{false};
  const std::string cookie = Login();
  auto sleeper = OpenViewer(cookie, 4096);  // never reads
  std::vector<std::thread> flood;
  for (int t = 0; t < 4; ++t) {
    flood.emplace_back([&] {
      while (!stop) {
        std::vector<std::unique_ptr<RawClient>> clients;
        for (int i = 0; i < 50 && !stop; ++i) {
          clients.push_back(std::make_unique<RawClient>(kPort));
          clients.back()->Write("GET / HTTP/1.1\r\nHost: 127.0.0.1:18080\r\n\r\n");
        }
        for (auto& c : clients) c->Response(std::chrono::milliseconds(500));
      }
    });
  }
  ReportIntervals("frames during the flood", CaptureArtDmx(interface, window));
  stop = true;
  for (auto& t : flood) t.join();
}

int Run(const TestVeth& veth, int window) {
  const std::string tools = ToolFolder();
  const std::string folder = (fs::temp_directory_path() / ("qzt-web-" + std::to_string(::getpid()))).string();
  int rc = 0;
  for (bool web : {false, true}) {
    if (!PrepareShow(tools, folder, web)) {
      std::fprintf(stderr, "cannot prepare the data set in %s\n", folder.c_str());
      return 1;
    }
    const pid_t pid = StartProgram(tools, folder);
    std::this_thread::sleep_for(std::chrono::seconds(5));
    if (::kill(pid, 0) != 0) {
      std::fprintf(stderr, "the program ended during start-up; see %s/program.log\n", folder.c_str());
      rc = 1;
      break;
    }
    MeasureIdle(pid, web ? "idle, Enable=1, no page open" : "idle, Enable=0", window);
    if (web) {
      MeasureRoundTrip();
      const OscDatagram chase = OscDatagram::Message("/morvath/chs/a", ",sifff", {1}, {0.0f, 0.2f, 0.2f}, {"N"});
      const int s = ::socket(AF_INET, SOCK_DGRAM, 0);
      sockaddr_in to{};
      to.sin_family = AF_INET;
      to.sin_port = htons(8000);
      to.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
      ::sendto(s, chase.bytes.data(), chase.bytes.size(), 0, reinterpret_cast<const sockaddr*>(&to), sizeof to);
      ::close(s);
      std::this_thread::sleep_for(std::chrono::seconds(2));
      std::string peer = veth.name();
      peer.back() = 'b';
      MeasureFlood(peer, window);
    }
    StopProgram(pid);
  }
  std::error_code ignored;
  fs::remove_all(folder, ignored);
  return rc;
}

}  // namespace
}  // namespace qzt

int main(int argc, char** argv) {
  return qzt::RunOnPrivateNetwork(argc, argv, [&](const qzt::TestVeth& veth) {
    return qzt::Run(veth, argc > 1 ? std::max(1, std::atoi(argv[1])) : 20);
  });
}
