#include "attach/ViewerConnection.h"

#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace qzt::attach {

ViewerConnection::~ViewerConnection() {
  if (fd_ >= 0) ::close(fd_);
}

bool ViewerConnection::Connect(const std::string& socketPath) {
  sockaddr_un addr{};
  addr.sun_family = AF_UNIX;
  if (socketPath.size() >= sizeof addr.sun_path) {
    error_ = "socket path too long: " + socketPath;
    return false;
  }
  std::memcpy(addr.sun_path, socketPath.c_str(), socketPath.size() + 1);
  fd_ = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (fd_ < 0) {
    error_ = std::strerror(errno);
    return false;
  }
  if (::connect(fd_, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0) {
    switch (errno) {
      case ENOENT: case ECONNREFUSED: case ENOTDIR:
        error_ = "no program is running on this folder (nothing listens at " + socketPath + ")";
        break;
      case EACCES: case EPERM:
        error_ = "permission denied: " + socketPath;
        break;
      default:
        error_ = socketPath + ": " + std::strerror(errno);
    }
    return false;
  }
  // The screen and the keyboard of a show go to its own user only.
  ucred cred{};
  socklen_t len = sizeof cred;
  if (::getsockopt(fd_, SOL_SOCKET, SO_PEERCRED, &cred, &len) != 0) {
    error_ = std::string("cannot tell who serves ") + socketPath + ": " + std::strerror(errno);
    return false;
  }
  if (cred.uid != ::getuid() && cred.uid != 0) {
    error_ = socketPath + " is served by user " + std::to_string(cred.uid) + ", not by this user";
    return false;
  }
  // A program that stops reading must not freeze the terminal: a key that cannot be sent
  // within this time ends the viewer.
  timeval tv{5, 0};
  ::setsockopt(fd_, SOL_SOCKET, SO_SNDTIMEO, &tv, sizeof tv);
  return true;
}

bool ViewerConnection::Send(const seam::ViewerMessage& message) {
  const std::string bytes = seam::Encode(message);
  std::size_t sent = 0;
  while (sent < bytes.size()) {
    const ssize_t n = ::send(fd_, bytes.data() + sent, bytes.size() - sent, MSG_NOSIGNAL);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      error_ = std::string("the connection to the program broke: ") + std::strerror(errno);
      return false;
    }
    sent += static_cast<std::size_t>(n);
  }
  return true;
}

bool ViewerConnection::Receive(std::vector<seam::ServerMessage>& out) {
  char buffer[65536];
  ssize_t n;
  do n = ::read(fd_, buffer, sizeof buffer);
  while (n < 0 && errno == EINTR);
  if (n <= 0) {
    error_ = n == 0 ? "the program closed the connection" : std::string("the connection broke: ") + std::strerror(errno);
    return false;
  }
  splitter_.Append(std::string_view(buffer, static_cast<std::size_t>(n)));
  std::string body;
  for (;;) {
    switch (splitter_.Next(body)) {
      case seam::FrameSplitter::Status::NeedMore:
        return true;
      case seam::FrameSplitter::Status::Refused:
        error_ = "the program sent a message this viewer refuses (" + std::string(seam::DecodeErrorName(splitter_.Error())) + ")";
        return false;
      case seam::FrameSplitter::Status::Message: {
        seam::Decoded<seam::ServerMessage> decoded = seam::DecodeServerMessage(body);
        if (!decoded.message) {
          error_ = "the program sent a message this viewer refuses (" + std::string(seam::DecodeErrorName(decoded.error)) + ")";
          return false;
        }
        out.push_back(std::move(*decoded.message));
        break;
      }
    }
  }
}

}  // namespace qzt::attach
