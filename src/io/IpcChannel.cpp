#include "io/IpcChannel.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <functional>

namespace qzt {
namespace {

// A socket path must fit sun_path; long program folders use the runtime folder instead,
// named after a hash of the folder so that each folder keeps its own channel.
constexpr std::size_t kMaxSocketPath = sizeof(sockaddr_un::sun_path) - 1;

bool MakeAddress(const std::string& path, sockaddr_un& addr) {
  if (path.size() > kMaxSocketPath) return false;
  std::memset(&addr, 0, sizeof addr);
  addr.sun_family = AF_UNIX;
  std::memcpy(addr.sun_path, path.data(), path.size());
  return true;
}

// Reads until EOF or the limit, waiting at most `timeoutMs` for each piece.
bool ReadText(int fd, std::string& text, int timeoutMs) {
  char buffer[512];
  while (text.size() < IpcServer::kMaxCommandBytes) {
    pollfd p{fd, POLLIN, 0};
    int r = ::poll(&p, 1, timeoutMs);
    if (r < 0 && errno == EINTR) continue;
    if (r <= 0) return false;
    ssize_t n = ::read(fd, buffer, sizeof buffer);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return false;
    if (n == 0) return true;
    text.append(buffer, static_cast<std::size_t>(n));
  }
  text.resize(IpcServer::kMaxCommandBytes);
  return true;
}

}  // namespace

std::string IpcSocketPath(const std::string& programFolder) {
  std::string path = programFolder + "QZT.SOCK";
  if (path.size() <= kMaxSocketPath) return path;
  const char* runtime = ::getenv("XDG_RUNTIME_DIR");
  std::string base = (runtime && *runtime) ? runtime : "/tmp";
  return base + "/qzt-" + std::to_string(::getuid()) + "-" +
         std::to_string(std::hash<std::string>{}(programFolder)) + ".sock";
}

IpcServer::~IpcServer() { Close(); }

bool IpcServer::Open(const std::string& socketPath) {
  Close();
  sockaddr_un addr;
  if (!MakeAddress(socketPath, addr)) {
    error_ = "socket path too long: " + socketPath;
    return false;
  }
  int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
  if (fd < 0) {
    error_ = std::strerror(errno);
    return false;
  }
  // Only the single running instance gets here, so a socket file still present is stale.
  struct stat st {};
  if (::lstat(socketPath.c_str(), &st) == 0 && S_ISSOCK(st.st_mode)) ::unlink(socketPath.c_str());
  mode_t old = ::umask(0177);
  int rc = ::bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr);
  ::umask(old);
  if (rc != 0 || ::chmod(socketPath.c_str(), 0600) != 0 || ::listen(fd, 8) != 0) {
    error_ = std::strerror(errno);
    ::close(fd);
    return false;
  }
  fd_ = fd;
  path_ = socketPath;
  error_.clear();
  return true;
}

void IpcServer::Close() {
  if (fd_ < 0) return;
  ::close(fd_);
  ::unlink(path_.c_str());
  fd_ = -1;
  path_.clear();
}

int IpcServer::Serve(const std::function<void(std::string_view)>& onCommand) {
  int delivered = 0;
  while (fd_ >= 0) {
    int client = ::accept4(fd_, nullptr, nullptr, SOCK_CLOEXEC);
    if (client < 0) {
      if (errno == EINTR) continue;
      break;  // EAGAIN: nothing more waiting
    }
    ucred cred{};
    socklen_t len = sizeof cred;
    bool sameUser = ::getsockopt(client, SOL_SOCKET, SO_PEERCRED, &cred, &len) == 0 &&
                    cred.uid == ::getuid();
    std::string text;
    // A sender that connects and then says nothing must not stall the user interface.
    if (sameUser && ReadText(client, text, 200)) {
      while (!text.empty() && (text.back() == '\n' || text.back() == '\r' || text.back() == '\0'))
        text.pop_back();
      if (!text.empty()) {
        onCommand(text);
        ++delivered;
      }
    }
    ::close(client);
  }
  return delivered;
}

bool IpcSend(const std::string& socketPath, std::string_view text, std::string& error) {
  sockaddr_un addr;
  if (!MakeAddress(socketPath, addr)) {
    error = "socket path too long";
    return false;
  }
  int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (fd < 0) {
    error = std::strerror(errno);
    return false;
  }
  if (::connect(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0) {
    error = "no running program at " + socketPath;
    ::close(fd);
    return false;
  }
  std::string_view rest = text.substr(0, IpcServer::kMaxCommandBytes);
  while (!rest.empty()) {
    ssize_t n = ::send(fd, rest.data(), rest.size(), MSG_NOSIGNAL);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) {
      error = std::strerror(errno);
      ::close(fd);
      return false;
    }
    rest.remove_prefix(static_cast<std::size_t>(n));
  }
  ::shutdown(fd, SHUT_WR);
  // Wait until the program has read the text and closed its side, so that a script that
  // sends two commands in a row has them performed in that order.
  char byte;
  pollfd p{fd, POLLIN, 0};
  if (::poll(&p, 1, 2000) > 0) {
    ssize_t ignored = ::read(fd, &byte, 1);
    (void)ignored;
  }
  ::close(fd);
  return true;
}

}  // namespace qzt
