#include "io/sntp/SntpClient.h"

#include <arpa/inet.h>
#include <netdb.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <ctime>

#include "io/sntp/SntpPacket.h"
#include "util/FileIo.h"
#include "util/ShiftJis.h"

namespace qzt {
namespace {

std::tm LocalTm(int64_t unixMs) {
  std::time_t t = static_cast<std::time_t>(unixMs / 1000);
  std::tm local{};
  ::localtime_r(&t, &local);
  return local;
}

int64_t NowMs() {
  return std::chrono::duration_cast<std::chrono::milliseconds>(
             std::chrono::system_clock::now().time_since_epoch())
      .count();
}

// Closes the socket on every path.
struct Socket {
  int fd = -1;
  ~Socket() {
    if (fd >= 0) ::close(fd);
  }
};

bool ResolveIpv4(const std::string& name, in_addr& address) {
  if (::inet_pton(AF_INET, name.c_str(), &address) == 1) return true;
  addrinfo hints{};
  hints.ai_family = AF_INET;
  hints.ai_socktype = SOCK_DGRAM;
  addrinfo* found = nullptr;
  if (::getaddrinfo(name.c_str(), nullptr, &hints, &found) != 0 || !found) return false;
  address = reinterpret_cast<const sockaddr_in*>(found->ai_addr)->sin_addr;
  ::freeaddrinfo(found);
  return true;
}

}  // namespace

int SntpClient::AddSntpServer(const std::string& name, int position) {
  std::lock_guard<std::mutex> lock(mutex_);
  return qzt::AddSntpServer(servers_, name, position);
}

std::vector<std::string> SntpClient::Servers() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return servers_;
}

void SntpClient::SetServers(const std::vector<std::string>& servers) {
  std::lock_guard<std::mutex> lock(mutex_);
  servers_.clear();
  for (const std::string& name : servers) qzt::AddSntpServer(servers_, name, -1);
}

std::vector<std::string> SntpClient::Log() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return log_;
}

void SntpClient::ClearLog() {
  std::lock_guard<std::mutex> lock(mutex_);
  log_.clear();
}

bool SntpClient::LoadLog(const std::string& path) {
  std::optional<std::string> bytes = ReadWholeFile(path);
  if (!bytes) return false;
  std::vector<std::string> lines;
  std::size_t start = 0;
  const std::string text = SjisToUtf8(*bytes);
  while (start < text.size()) {
    std::size_t end = text.find('\n', start);
    if (end == std::string::npos) end = text.size();
    std::string line = text.substr(start, end - start);
    if (!line.empty() && line.back() == '\r') line.pop_back();
    lines.push_back(line);
    start = end + 1;
  }
  std::lock_guard<std::mutex> lock(mutex_);
  log_ = std::move(lines);
  return true;
}

bool SntpClient::SaveLog(const std::string& path) const {
  std::string text;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    for (const std::string& line : log_) text += line + "\r\n";
  }
  return WriteFileAtomic(path, Utf8ToSjis(text));
}

std::string SntpClient::LastError() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return lastError_;
}

std::string SntpClient::LastResult() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return lastResult_;
}

bool SntpClient::Query(const std::string& server, std::string& message, std::string& result) {
  if (server.empty()) {
    message = sntp_text::NoServer;
    return false;
  }
  Socket s;
  s.fd = ::socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
  if (s.fd < 0) {
    message = sntp_text::SocketFailed;
    return false;
  }
  sockaddr_in local{};
  local.sin_family = AF_INET;
  local.sin_port = htons(localPort_);
  local.sin_addr.s_addr = htonl(INADDR_ANY);
  if (::bind(s.fd, reinterpret_cast<const sockaddr*>(&local), sizeof local) != 0) {
    message = sntp_text::BindFailed;
    return false;
  }
  sockaddr_in to{};
  to.sin_family = AF_INET;
  to.sin_port = htons(serverPort_);
  if (!ResolveIpv4(server, to.sin_addr)) {
    message = sntp_text::HostFailed;
    return false;
  }
  const auto request = MakeSntpRequest();
  if (::sendto(s.fd, request.data(), request.size(), 0, reinterpret_cast<const sockaddr*>(&to),
               sizeof to) != static_cast<ssize_t>(request.size())) {
    message = sntp_text::SendFailed;
    return false;
  }
  // Answers from anyone but the server asked are passed over until the time is up.
  const auto deadline = std::chrono::steady_clock::now() + timeout_;
  uint8_t answer[kSntpPacketSize];
  ssize_t n = -1;
  for (;;) {
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
        deadline - std::chrono::steady_clock::now());
    pollfd p{s.fd, POLLIN, 0};
    int ready = left.count() > 0 ? ::poll(&p, 1, static_cast<int>(left.count())) : 0;
    if (ready < 0 && errno == EINTR) continue;
    if (ready == 0) {
      message = sntp_text::Timeout;
      return false;
    }
    if (ready < 0 || !(p.revents & POLLIN)) {
      message = sntp_text::ReceiveFailed;
      return false;
    }
    sockaddr_in from{};
    socklen_t fromLength = sizeof from;
    n = ::recvfrom(s.fd, answer, sizeof answer, 0, reinterpret_cast<sockaddr*>(&from), &fromLength);
    if (n < 0) {
      message = sntp_text::ReceiveFailed;
      return false;
    }
    if (from.sin_addr.s_addr == to.sin_addr.s_addr && from.sin_port == to.sin_port) break;
  }
  const int64_t beforeMs = NowMs();
  int64_t afterMs = 0;
  if (!SntpTransmitTime(answer, static_cast<std::size_t>(n), afterMs)) {
    message = sntp_text::ReceiveFailed;  // too short to hold a time
    return false;
  }
  if (!clock_.SetSystemTime(std::chrono::system_clock::time_point(
          std::chrono::milliseconds(afterMs)))) {
    // Said, not left blank: the log then tells why the clock stayed.
    message = clock_.LastError().empty() ? std::string("clock setting refused") : clock_.LastError();
    return false;
  }
  result = SntpResultText(LocalTm(beforeMs), LocalTm(afterMs), afterMs - beforeMs);
  return true;
}

bool SntpClient::SntpQuery(const std::string& server) {
  {
    std::lock_guard<std::mutex> lock(mutex_);
    lastError_.clear();
  }
  std::string message, result;
  const bool ok = Query(server, message, result);
  std::lock_guard<std::mutex> lock(mutex_);
  if (ok)
    lastResult_ = result;
  else
    lastError_ = SntpErrorText(LocalTm(NowMs()), message);
  return ok;
}

std::string SntpClient::SntpTest(const std::string& server) {
  const bool ok = SntpQuery(server);
  std::lock_guard<std::mutex> lock(mutex_);
  std::string line = (ok ? lastResult_ : lastError_) + "  " + server;
  log_.push_back(line);
  return line;
}

std::string SntpClient::SntpAdjust() {
  const std::vector<std::string> servers = Servers();
  if (servers.empty()) return SntpErrorText(LocalTm(NowMs()), sntp_text::NoServer);
  std::string text;
  for (const std::string& server : servers) {
    const bool ok = SntpQuery(server);
    std::lock_guard<std::mutex> lock(mutex_);
    text = (ok ? lastResult_ : lastError_) + "  " + server;
    log_.push_back(text);
    if (ok) break;
  }
  std::lock_guard<std::mutex> lock(mutex_);
  TrimSntpLog(log_);
  return text;
}

}  // namespace qzt
