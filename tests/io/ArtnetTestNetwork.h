#pragma once
// A private network for tests and benchmarks that use real sockets: a veth pair carrying
// 2.0.0.1/8, created inside the caller's own network namespace and deleted afterwards, and
// child programs (ip, tshark) started with an argument vector.
#include <arpa/inet.h>
#include <fcntl.h>
#include <ifaddrs.h>
#include <netinet/in.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "../ChildExit.h"

namespace qzt {

// True when this process may be on a real network: it shares the network namespace of
// process 1, the namespace has a route through a gateway (a fresh one has none), or an
// interface other than our test veths carries a 2.x.x.x address.
inline bool OnRealNetwork() {
  char self[64] = {}, init[64] = {};
  if (::readlink("/proc/self/ns/net", self, sizeof self - 1) > 0 &&
      ::readlink("/proc/1/ns/net", init, sizeof init - 1) > 0 && std::string(self) == init)
    return true;

  std::ifstream routes("/proc/net/route");
  std::string line;
  std::getline(routes, line);  // column titles
  while (std::getline(routes, line)) {
    std::istringstream fields(line);
    std::string iface, destination, gateway;
    unsigned flags = 0;
    fields >> iface >> destination >> gateway >> std::hex >> flags;
    if (destination == "00000000" || (flags & 0x2)) return true;  // default or gateway route
  }

  ifaddrs* list = nullptr;
  if (::getifaddrs(&list) != 0) return true;
  bool artnetAddress = false;
  for (ifaddrs* a = list; a; a = a->ifa_next) {
    if (!a->ifa_addr || a->ifa_addr->sa_family != AF_INET) continue;
    uint32_t ip = ntohl(reinterpret_cast<const sockaddr_in*>(a->ifa_addr)->sin_addr.s_addr);
    if ((ip >> 24) == 2 && std::string(a->ifa_name).rfind("qzt", 0) != 0) artnetAddress = true;
  }
  ::freeifaddrs(list);
  return artnetAddress;
}

// Runs a program to its end; its exit status, or -1 when it could not run.
inline int RunProgram(const std::vector<std::string>& args) {
  pid_t pid = ::fork();
  if (pid < 0) return -1;
  if (pid == 0) {
    int null = ::open("/dev/null", O_RDWR);
    ::dup2(null, 1);
    ::dup2(null, 2);
    std::vector<char*> argv;
    for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    ::execvp(argv[0], argv.data());
    ::_exit(127);
  }
  int status = 0;
  ::waitpid(pid, &status, 0);
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

class TestVeth {
 public:
  TestVeth() : name_("qzt" + std::to_string(::getpid() % 1000000) + "a"), peer_(name_) {
    peer_.back() = 'b';
    ok_ = RunProgram({"ip", "link", "add", name_, "type", "veth", "peer", "name", peer_}) == 0 &&
          RunProgram({"ip", "addr", "add", "2.0.0.1/8", "dev", name_}) == 0 &&
          RunProgram({"ip", "link", "set", name_, "up"}) == 0 &&
          RunProgram({"ip", "link", "set", peer_, "up"}) == 0;
  }
  ~TestVeth() { RunProgram({"ip", "link", "del", name_}); }
  TestVeth(const TestVeth&) = delete;
  TestVeth& operator=(const TestVeth&) = delete;

  bool ok() const { return ok_; }
  const std::string& name() const { return name_; }

 private:
  std::string name_;
  std::string peer_;
  bool ok_ = false;
};

// A child program whose standard output and error are read line by line.
class ChildProgram {
 public:
  explicit ChildProgram(const std::vector<std::string>& args) {
    int out[2], err[2];
    if (::pipe2(out, O_CLOEXEC) != 0 || ::pipe2(err, O_CLOEXEC) != 0) return;
    pid_ = ::fork();
    if (pid_ == 0) {
      ::dup2(out[1], 1);
      ::dup2(err[1], 2);
      std::vector<char*> argv;
      for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
      argv.push_back(nullptr);
      ::execvp(argv[0], argv.data());
      ::_exit(127);
    }
    ::close(out[1]);
    ::close(err[1]);
    out_ = out[0];
    err_ = err[0];
  }
  ~ChildProgram() {
    if (pid_ > 0) {
      ::kill(pid_, SIGTERM);
      WaitForExitOrKill(pid_, std::chrono::seconds(10));
    }
    if (out_ >= 0) ::close(out_);
    if (err_ >= 0) ::close(err_);
  }
  ChildProgram(const ChildProgram&) = delete;
  ChildProgram& operator=(const ChildProgram&) = delete;

  // Asks the program to end (SIGTERM).
  void Terminate() { Signal(SIGTERM); }
  void Signal(int signo) {
    if (pid_ > 0) ::kill(pid_, signo);
  }
  // Stops the program (SIGSTOP) and returns once it is stopped: a signal only asks, and a
  // busy machine may let the program run on for a while after the call.
  bool Stop() {
    if (pid_ <= 0 || ::kill(pid_, SIGSTOP) != 0) return false;
    int status = 0;
    return ::waitpid(pid_, &status, WUNTRACED) == pid_ && WIFSTOPPED(status);
  }
  // Waits for the program to end; its exit code, or -1 when it did not exit normally.
  int Wait() {
    if (pid_ <= 0) return -1;
    int status = 0;
    ::waitpid(pid_, &status, 0);
    pid_ = -1;
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  }

  // Waits up to `timeout` for the program to end and kills it when it does not; its exit
  // code, or -1 when it did not exit normally by itself.
  int WaitOrKill(std::chrono::milliseconds timeout) {
    if (pid_ <= 0) return -1;
    int code = WaitForExitOrKill(pid_, timeout);
    pid_ = -1;
    return code;
  }

  // Next line of standard output (or error); false when none came within `timeout` or the
  // program ended.
  bool ReadLine(std::string& line, std::chrono::milliseconds timeout) {
    return ReadFrom(out_, outBuffer_, line, timeout);
  }
  bool ReadErrorLine(std::string& line, std::chrono::milliseconds timeout) {
    return ReadFrom(err_, errBuffer_, line, timeout);
  }
  // Reads standard error until a line contains `text`; everything read is kept in `seen`.
  bool WaitForError(const std::string& text, std::chrono::milliseconds timeout, std::string& seen) {
    auto end = std::chrono::steady_clock::now() + timeout;
    std::string line;
    while (ReadErrorLine(line, std::chrono::duration_cast<std::chrono::milliseconds>(
                                   end - std::chrono::steady_clock::now()))) {
      seen += line + "\n";
      if (line.find(text) != std::string::npos) return true;
    }
    return false;
  }

 private:
  static bool ReadFrom(int fd, std::string& buffer, std::string& line,
                       std::chrono::milliseconds timeout) {
    auto end = std::chrono::steady_clock::now() + timeout;
    for (;;) {
      size_t newline = buffer.find('\n');
      if (newline != std::string::npos) {
        line = buffer.substr(0, newline);
        buffer.erase(0, newline + 1);
        return true;
      }
      auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
          end - std::chrono::steady_clock::now());
      if (fd < 0 || left.count() <= 0) return false;
      pollfd entry{fd, POLLIN, 0};
      if (::poll(&entry, 1, static_cast<int>(left.count())) <= 0) return false;
      char chunk[4096];
      ssize_t n = ::read(fd, chunk, sizeof chunk);
      if (n <= 0) return false;
      buffer.append(chunk, static_cast<size_t>(n));
    }
  }

  pid_t pid_ = -1;
  int out_ = -1;
  int err_ = -1;
  std::string outBuffer_;
  std::string errBuffer_;
};

}  // namespace qzt
