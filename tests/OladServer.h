#pragma once
// A private OLA daemon for tests: `olad` with its own configuration folder in which every
// plugin is off except those the test names, its RPC port on loopback chosen free, no web
// server and no DNS-SD. olad refuses to run as root, so a root test starts it as nobody.
// It is ended by its process id; a test that crashes takes it along (PR_SET_PDEATHSIG, set
// after the change of user, which would clear it).
#include <arpa/inet.h>
#include <grp.h>
#include <netinet/in.h>
#include <pwd.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <thread>
#include <vector>

#include "ChildExit.h"

namespace qzt {

class OladServer {
 public:
  // `plugins`: plugin name (as in ola-NAME.conf) -> the lines of its configuration; each
  // named plugin is enabled, every other is off.
  explicit OladServer(std::map<std::string, std::string> plugins = {}) {
    char pattern[] = "/tmp/qzt-olad-XXXXXX";
    if (!::mkdtemp(pattern)) return;
    folder_ = pattern;
    ::chmod(folder_.c_str(), 0777);
    for (const char* name : kPlugins) {
      std::ofstream conf(folder_ + "/ola-" + name + ".conf");
      auto own = plugins.find(name);
      if (own == plugins.end()) {
        conf << "enabled = false\n";
      } else {
        conf << "enabled = true\n" << own->second;
      }
    }
    for (const auto& entry : std::filesystem::directory_iterator(folder_))
      ::chmod(entry.path().c_str(), 0666);
    port_ = FreePort();
  }
  ~OladServer() {
    Kill(SIGKILL);
    if (!folder_.empty()) std::filesystem::remove_all(folder_);
  }
  OladServer(const OladServer&) = delete;
  OladServer& operator=(const OladServer&) = delete;

  uint16_t port() const { return port_; }

  // Writes one more file of olad's configuration before Start(), e.g. "ola-port.conf" with
  // "11-1-O-0 = 1" (the E1.31 device's output port 0 patched to universe 1).
  void Configure(const std::string& file, const std::string& text) {
    const std::string path = folder_ + "/" + file;
    std::ofstream(path) << text;
    ::chmod(path.c_str(), 0666);
  }

  // Starts olad and waits until its RPC port takes connections.
  bool Start(std::chrono::seconds timeout = std::chrono::seconds(20)) {
    if (port_ == 0) return false;
    const std::vector<std::string> args = {
        "olad", "--config-dir", folder_, "--rpc-port", std::to_string(port_), "--no-http",
        "--no-register-with-dns-sd", "-l", "1"};
    uid_t uid = ::getuid();
    gid_t gid = ::getgid();
    if (uid == 0) {
      const passwd* nobody = ::getpwnam("nobody");
      if (!nobody) return false;
      uid = nobody->pw_uid;
      gid = nobody->pw_gid;
    }
    const pid_t parent = ::getpid();
    pid_ = ::fork();
    if (pid_ < 0) return false;
    if (pid_ == 0) {
      if (::getuid() == 0 && (::setgroups(0, nullptr) != 0 || ::setgid(gid) != 0 || ::setuid(uid) != 0))
        ::_exit(126);
      ::prctl(PR_SET_PDEATHSIG, SIGKILL);
      if (::getppid() != parent) ::_exit(127);
      ::freopen("/dev/null", "w", stdout);
      ::freopen("/dev/null", "w", stderr);
      std::vector<char*> argv;
      for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
      argv.push_back(nullptr);
      ::execvp(argv[0], argv.data());
      ::_exit(127);
    }
    const auto end = std::chrono::steady_clock::now() + timeout;
    while (std::chrono::steady_clock::now() < end) {
      if (Answers()) return true;
      std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    return false;
  }
  // Ends it with `signo` (SIGTERM, SIGKILL) and reaps it.
  void Kill(int signo) {
    if (pid_ <= 0) return;
    ::kill(pid_, SIGCONT);
    ::kill(pid_, signo);
    WaitForExitOrKill(pid_, std::chrono::seconds(10));
    pid_ = -1;
  }
  void Stop() {
    if (pid_ > 0) ::kill(pid_, SIGSTOP);
  }
  void Continue() {
    if (pid_ > 0) ::kill(pid_, SIGCONT);
  }
  bool Running() const { return pid_ > 0; }

 private:
  static constexpr const char* kPlugins[] = {
      "artnet", "dummy",  "e131",   "espnet", "ftdidmx",  "gpio",     "karate",
      "kinet",  "milinst", "opendmx", "openpixelcontrol", "osc", "pathport", "renard",
      "sandnet", "shownet", "spi",  "stageprofi", "uartdmx", "usbdmx", "usbserial"};

  // A port nobody listens on now (the kernel's choice for port 0).
  static uint16_t FreePort() {
    int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0) return 0;
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t size = sizeof address;
    uint16_t port = 0;
    if (::bind(fd, reinterpret_cast<sockaddr*>(&address), size) == 0 &&
        ::getsockname(fd, reinterpret_cast<sockaddr*>(&address), &size) == 0)
      port = ntohs(address.sin_port);
    ::close(fd);
    return port;
  }
  bool Answers() const {
    int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0) return false;
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    address.sin_port = htons(port_);
    const bool ok = ::connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0;
    ::close(fd);
    return ok;
  }

  std::string folder_;
  uint16_t port_ = 0;
  pid_t pid_ = -1;
};

}  // namespace qzt
