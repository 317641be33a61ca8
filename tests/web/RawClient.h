#pragma once
// A bare TCP client for the server tests: it writes exactly the bytes a test gives (broken
// requests and frames included) and reads with a deadline, never longer.
#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <cstdint>
#include <optional>
#include <string>

namespace qzt {

class RawClient {
 public:
  explicit RawClient(std::uint16_t port, int receiveBuffer = 0) {
    fd_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (receiveBuffer > 0) ::setsockopt(fd_, SOL_SOCKET, SO_RCVBUF, &receiveBuffer, sizeof receiveBuffer);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(port);
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    connected_ = ::connect(fd_, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0;
  }
  ~RawClient() {
    if (fd_ >= 0) ::close(fd_);
  }
  RawClient(const RawClient&) = delete;
  RawClient& operator=(const RawClient&) = delete;

  bool Connected() const { return connected_; }

  bool Write(const std::string& bytes) {
    std::size_t done = 0;
    while (done < bytes.size()) {
      const ssize_t n = ::send(fd_, bytes.data() + done, bytes.size() - done, MSG_NOSIGNAL);
      if (n <= 0) return false;
      done += static_cast<std::size_t>(n);
    }
    return true;
  }

  // Reads what arrives until `complete` says the bytes so far are whole, the peer closes or
  // the deadline passes. All that came is in Received().
  template <typename Complete>
  bool ReadUntil(Complete complete, std::chrono::milliseconds timeout = std::chrono::seconds(10)) {
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    while (!complete(in_)) {
      const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
          deadline - std::chrono::steady_clock::now());
      if (left.count() <= 0) return false;
      pollfd p{fd_, POLLIN, 0};
      if (::poll(&p, 1, static_cast<int>(left.count())) <= 0) return false;
      char buffer[16384];
      const ssize_t n = ::recv(fd_, buffer, sizeof buffer, 0);
      if (n <= 0) {
        closed_ = true;
        return complete(in_);
      }
      in_.append(buffer, static_cast<std::size_t>(n));
    }
    return true;
  }

  // True when the server closes the connection within the timeout (what came before is kept).
  bool WaitClosed(std::chrono::milliseconds timeout = std::chrono::seconds(10)) {
    ReadUntil([this](const std::string&) { return closed_; }, timeout);
    return closed_;
  }

  std::string& Received() { return in_; }

  // One whole HTTP response (head and a Content-Length body); nullopt when none came whole.
  std::optional<std::string> Response(std::chrono::milliseconds timeout = std::chrono::seconds(10)) {
    std::size_t size = 0;
    auto whole = [&size](const std::string& in) {
      const std::size_t end = in.find("\r\n\r\n");
      if (end == std::string::npos) return false;
      std::size_t length = 0;
      const std::size_t at = in.substr(0, end).find("Content-Length: ");
      if (at != std::string::npos) length = std::stoul(in.substr(at + 16));
      size = end + 4 + length;
      return in.size() >= size;
    };
    if (!ReadUntil(whole, timeout)) return std::nullopt;
    std::string response = in_.substr(0, size);
    in_.erase(0, size);
    return response;
  }

  // One WebSocket frame from the server (never masked): opcode and payload.
  struct Frame {
    int opcode = 0;
    std::string payload;
    bool final = true;
  };
  std::optional<Frame> ReadFrame(std::chrono::milliseconds timeout = std::chrono::seconds(10)) {
    std::size_t header = 0, length = 0;
    auto whole = [&](const std::string& in) {
      if (in.size() < 2) return false;
      length = static_cast<std::uint8_t>(in[1]) & 0x7f;
      header = 2;
      if (length == 126) {
        if (in.size() < 4) return false;
        length = (static_cast<std::uint8_t>(in[2]) << 8) | static_cast<std::uint8_t>(in[3]);
        header = 4;
      } else if (length == 127) {
        if (in.size() < 10) return false;
        length = 0;
        for (int i = 2; i < 10; ++i) length = (length << 8) | static_cast<std::uint8_t>(in[i]);
        header = 10;
      }
      return in.size() >= header + length;
    };
    if (!ReadUntil(whole, timeout)) return std::nullopt;
    Frame frame{static_cast<std::uint8_t>(in_[0]) & 0x0f, in_.substr(header, length),
                (static_cast<std::uint8_t>(in_[0]) & 0x80) != 0};
    in_.erase(0, header + length);
    return frame;
  }

 private:
  int fd_ = -1;
  bool connected_ = false;
  bool closed_ = false;
  std::string in_;
};

// One whole WebSocket message: a long one may come in several frames (continuations).
inline std::optional<RawClient::Frame> ReadMessage(RawClient& client,
                                                   std::chrono::milliseconds timeout = std::chrono::seconds(10)) {
  auto message = client.ReadFrame(timeout);
  while (message && !message->final) {
    const auto more = client.ReadFrame(timeout);
    if (!more || more->opcode != 0) return std::nullopt;
    message->payload += more->payload;
    message->final = more->final;
  }
  return message;
}

// A client's WebSocket frame: final, masked as a browser must.
inline std::string ClientFrame(const std::string& payload, int opcode = 2) {
  std::string frame;
  frame += static_cast<char>(0x80 | opcode);
  const std::size_t n = payload.size();
  if (n < 126) {
    frame += static_cast<char>(0x80 | n);
  } else if (n < 65536) {
    frame += static_cast<char>(0x80 | 126);
    frame += static_cast<char>(n >> 8);
    frame += static_cast<char>(n & 0xff);
  } else {
    frame += static_cast<char>(0x80 | 127);
    for (int i = 7; i >= 0; --i) frame += static_cast<char>((static_cast<std::uint64_t>(n) >> (8 * i)) & 0xff);
  }
  const char mask[4] = {0x12, 0x34, 0x56, 0x78};
  frame.append(mask, 4);
  for (std::size_t i = 0; i < n; ++i) frame += static_cast<char>(payload[i] ^ mask[i % 4]);
  return frame;
}

// A framed viewer message: u32 length (little-endian) + type + payload.
inline std::string Framed(std::uint8_t type, const std::string& payload) {
  const std::uint32_t length = static_cast<std::uint32_t>(payload.size() + 1);
  std::string bytes;
  for (int i = 0; i < 4; ++i) bytes += static_cast<char>((length >> (8 * i)) & 0xff);
  bytes += static_cast<char>(type);
  return bytes + payload;
}

}  // namespace qzt
