#include "io/sntp/SntpClient.h"

#include <arpa/inet.h>
#include <netdb.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/random.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <ctime>
#include <random>

#include "io/sntp/SntpLogFile.h"
#include "io/sntp/SntpPacket.h"

namespace qzt {
namespace {

std::tm LocalTm(int64_t unixMs) {
  std::time_t t = static_cast<std::time_t>(unixMs / 1000);
  std::tm local{};
  ::localtime_r(&t, &local);
  return local;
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

// Unguessable, so that only the server asked can answer; never 0, the originate timestamp
// of answers that copied nothing.
uint64_t RandomTransmitTimestamp() {
  uint64_t value = 0;
  while (value == 0) {
    if (::getrandom(&value, sizeof value, 0) != static_cast<ssize_t>(sizeof value)) {
      std::random_device device;
      value = (uint64_t{device()} << 32) | device();
    }
  }
  return value;
}

// Waits for the answer to the request with this transmit timestamp: true with the accepted
// answer, false with the failure's message. Packets from anyone but the server asked, and
// answers that do not answer this request, are passed over until the time is up.
bool ReceiveAnswer(int fd, const sockaddr_in& server, uint64_t transmit,
                   std::chrono::milliseconds timeout, SntpRejectCounts& rejects, SntpReply& reply,
                   std::string& message) {
  const auto deadline = std::chrono::steady_clock::now() + timeout;
  for (;;) {
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
        deadline - std::chrono::steady_clock::now());
    pollfd p{fd, POLLIN, 0};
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
    uint8_t answer[kSntpPacketSize];
    sockaddr_in from{};
    socklen_t fromLength = sizeof from;
    const ssize_t n =
        ::recvfrom(fd, answer, sizeof answer, 0, reinterpret_cast<sockaddr*>(&from), &fromLength);
    if (n < 0) {
      message = sntp_text::ReceiveFailed;
      return false;
    }
    if (from.sin_addr.s_addr != server.sin_addr.s_addr || from.sin_port != server.sin_port)
      continue;
    reply = CheckSntpReply(answer, static_cast<std::size_t>(n), transmit);
    if (reply.reject == SntpReject::None) return true;
    rejects[static_cast<std::size_t>(reply.reject)].fetch_add(1, std::memory_order_relaxed);
    if (SntpRejectIsForeign(reply.reject)) continue;
    message = SntpRejectText(reply);
    return false;
  }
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
  std::lock_guard<std::mutex> file(fileMutex_);
  std::string path;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    log_.clear();
    path = logPath_;
  }
  if (path.empty()) return;
  const bool ok = WriteSntpLogFile(path, {});
  std::lock_guard<std::mutex> lock(mutex_);
  rewriteLogFile_ = !ok;
}

void SntpClient::SetLogFile(const std::string& path) {
  std::lock_guard<std::mutex> file(fileMutex_);
  std::lock_guard<std::mutex> lock(mutex_);
  logPath_ = path;
}

bool SntpClient::LoadLog(const std::string& path) {
  bool complete = true;
  std::optional<std::vector<std::string>> lines = ReadSntpLogFile(path, &complete);
  if (!lines) return false;
  std::lock_guard<std::mutex> file(fileMutex_);
  std::lock_guard<std::mutex> lock(mutex_);
  log_ = std::move(*lines);
  rewriteLogFile_ = !complete;
  return true;
}

bool SntpClient::SaveLog(const std::string& path) const {
  std::lock_guard<std::mutex> file(fileMutex_);
  return WriteSntpLogFile(path, Log());
}

void SntpClient::AddLogLine(const std::string& line) {
  std::lock_guard<std::mutex> file(fileMutex_);
  std::string path;
  bool rewrite = false;
  std::vector<std::string> all;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    log_.push_back(line);
    path = logPath_;
    rewrite = rewriteLogFile_;
    if (rewrite) all = log_;
  }
  if (path.empty()) return;
  const bool ok = rewrite ? WriteSntpLogFile(path, all) : AppendSntpLogLine(path, line);
  std::lock_guard<std::mutex> lock(mutex_);
  rewriteLogFile_ = !ok;  // a line the file missed is put back with the next one
}

void SntpClient::TrimLog() {
  std::lock_guard<std::mutex> file(fileMutex_);
  std::string path;
  std::vector<std::string> all;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    if (log_.size() < static_cast<std::size_t>(kSntpLogLimit)) return;
    TrimSntpLog(log_);
    path = logPath_;
    all = log_;
  }
  if (path.empty()) return;
  const bool ok = WriteSntpLogFile(path, all);
  std::lock_guard<std::mutex> lock(mutex_);
  rewriteLogFile_ = !ok;
}

std::string SntpClient::LastError() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return lastError_;
}

std::string SntpClient::LastResult() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return lastResult_;
}

uint64_t SntpClient::RejectCount(SntpReject reject) const {
  return rejects_[static_cast<std::size_t>(reject)].load(std::memory_order_relaxed);
}

int64_t SntpClient::NowMs() const {
  const auto now = now_ ? now_() : std::chrono::system_clock::now();
  return std::chrono::duration_cast<std::chrono::milliseconds>(now.time_since_epoch()).count();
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
  const uint64_t transmit = RandomTransmitTimestamp();
  const auto request = MakeSntpRequest(transmit);
  if (::sendto(s.fd, request.data(), request.size(), 0, reinterpret_cast<const sockaddr*>(&to),
               sizeof to) != static_cast<ssize_t>(request.size())) {
    message = sntp_text::SendFailed;
    return false;
  }
  SntpReply reply;
  if (!ReceiveAnswer(s.fd, to, transmit, timeout_, rejects_, reply, message)) return false;
  const int64_t beforeMs = NowMs();
  const int64_t afterMs = reply.unixMs;
  const int64_t changeMs = afterMs - beforeMs;
  const int64_t maxStep = maxStepSeconds_.load();
  if ((changeMs < 0 ? -changeMs : changeMs) > maxStep * 1000) {
    message = SntpStepRefusedText(changeMs, maxStep);
    return false;
  }
  if (!dryRun_ && !clock_.SetSystemTime(std::chrono::system_clock::time_point(
                      std::chrono::milliseconds(afterMs)))) {
    // Said, not left blank: the log then tells why the clock stayed.
    message = clock_.LastError().empty() ? std::string("clock setting refused") : clock_.LastError();
    return false;
  }
  result = SntpResultText(LocalTm(beforeMs), LocalTm(afterMs), changeMs);
  return true;
}

bool SntpClient::SntpQuery(const std::string& server) {
  {
    std::lock_guard<std::mutex> lock(mutex_);
    lastError_.clear();
  }
  std::string message, result;
  const bool ok = Query(server, message, result);
  const int64_t nowMs = NowMs();
  std::lock_guard<std::mutex> lock(mutex_);
  if (ok)
    lastResult_ = result;
  else
    lastError_ = SntpErrorText(LocalTm(nowMs), message);
  return ok;
}

std::string SntpClient::LineOf(bool ok, const std::string& server) const {
  std::lock_guard<std::mutex> lock(mutex_);
  std::string line = (ok ? lastResult_ : lastError_) + "  " + server;
  if (ok && dryRun_) line += kSntpDryRunMark;
  return line;
}

std::string SntpClient::SntpTest(const std::string& server) {
  const std::string line = LineOf(SntpQuery(server), server);
  AddLogLine(line);
  return line;
}

std::string SntpClient::SntpAdjust() {
  const std::vector<std::string> servers = Servers();
  if (servers.empty()) return SntpErrorText(LocalTm(NowMs()), sntp_text::NoServer);
  std::string text;
  for (const std::string& server : servers) {
    const bool ok = SntpQuery(server);
    text = LineOf(ok, server);
    AddLogLine(text);
    if (ok) break;
  }
  TrimLog();
  return text;
}

}  // namespace qzt
