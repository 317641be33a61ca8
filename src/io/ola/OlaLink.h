#pragma once
// The connection to the OLA daemon (olad), behind an interface so that tests can fail or
// stall it without a daemon. One link is one connection: the output and the input each hold
// their own, on their own thread.
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <span>
#include <string>

namespace qzt {

// olad's RPC port when nothing else is set.
inline constexpr uint16_t kOlaDefaultPort = 9010;

class OlaLink {
 public:
  using LevelsCallback = std::function<void(const uint8_t* levels, size_t count)>;

  virtual ~OlaLink() = default;
  // Connects to olad on the loopback address; false, with LastError(), when it is not there.
  virtual bool Connect(uint16_t port) = 0;
  virtual void Close() = 0;
  // Hands one frame to olad; false once the connection is lost.
  virtual bool SendDmx(unsigned universe, std::span<const uint8_t> levels) = 0;
  // Registers for `universe` and calls `onLevels` with each frame olad delivers, until the
  // connection ends or Interrupt() is called.
  virtual void ReceiveDmx(unsigned universe, const LevelsCallback& onLevels) = 0;
  // From any thread: a SendDmx or ReceiveDmx that waits on olad returns at once, and the
  // link stays unusable until the next Connect.
  virtual void Interrupt() = 0;
  // What failed last ("connect: Connection refused", "connection closed by olad").
  virtual std::string LastError() const = 0;
};

// The link through libola's callback client.
class LibolaLink final : public OlaLink {
 public:
  LibolaLink();
  ~LibolaLink() override;
  LibolaLink(const LibolaLink&) = delete;
  LibolaLink& operator=(const LibolaLink&) = delete;

  bool Connect(uint16_t port) override;
  void Close() override;
  bool SendDmx(unsigned universe, std::span<const uint8_t> levels) override;
  void ReceiveDmx(unsigned universe, const LevelsCallback& onLevels) override;
  void Interrupt() override;
  std::string LastError() const override;

 private:
  struct Session;
  void SetError(std::string text);

  std::unique_ptr<Session> session_;  // owned by the link's thread
  // Guards the session's existence against Interrupt() from another thread.
  mutable std::mutex mutex_;
  bool interrupted_ = false;
  std::string error_;
};

}  // namespace qzt
