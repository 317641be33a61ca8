#pragma once
// A contact card without hardware: another program sets its inputs and reads its outputs
// through a UNIX socket in the program folder ("QZT-CONTACTS.SOCK", owner only; see
// VirtualCardCommands.h and the qzt-contacts tool). For dry runs and tests.
//
// The socket is served by the main tick; the engine reads and writes atomics only.
#include <atomic>
#include <string>

#include "io/IpcChannel.h"
#include "io/contact/ContactBackend.h"

namespace qzt {

class VirtualContactCard final : public ContactBackend {
 public:
  bool Open(const std::string& programFolder);
  const std::string& LastError() const { return server_.LastError(); }
  const std::string& SocketPath() const { return path_; }

  const char* ShortName() const override { return "VIRT"; }
  bool ReadPort(uint32_t& value) override {
    value = inputs_.load(std::memory_order_acquire);
    return true;
  }
  void WritePort(uint32_t value) override { outputs_.store(value, std::memory_order_release); }
  void Service() override;

 private:
  IpcServer server_;
  std::string path_;
  std::atomic<uint32_t> inputs_{0};
  std::atomic<uint32_t> outputs_{0};
};

}  // namespace qzt
