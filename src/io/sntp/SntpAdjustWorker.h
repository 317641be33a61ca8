#pragma once
// Runs clock adjustments away from the main thread: a query can wait five seconds per
// server, the main tick never. Start returns at once; the tick collects the result text.
#include <atomic>
#include <functional>
#include <mutex>
#include <string>
#include <thread>

#include "io/sntp/SntpClient.h"

namespace qzt {

class SntpAdjustWorker {
 public:
  explicit SntpAdjustWorker(SntpClient& client) : client_(client) {}
  ~SntpAdjustWorker() { Join(); }
  SntpAdjustWorker(const SntpAdjustWorker&) = delete;
  SntpAdjustWorker& operator=(const SntpAdjustWorker&) = delete;

  // Starts an adjustment; false (nothing started) while one (or a test) still runs.
  bool Start();
  // Starts the settings dialog's test of one server, the same way.
  bool StartTest(const std::string& server);
  bool Busy() const { return busy_.load(std::memory_order_acquire); }
  // The text of a finished adjustment, once.
  bool TakeResult(std::string& text);
  // Waits for a running adjustment (at the close).
  void Join();

 private:
  bool Run(std::function<std::string()> job);

  SntpClient& client_;
  std::thread thread_;
  std::atomic<bool> busy_{false};
  std::mutex mutex_;
  bool hasResult_ = false;
  std::string result_;
};

}  // namespace qzt
