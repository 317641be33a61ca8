#include "io/sntp/SntpAdjustWorker.h"

namespace qzt {

bool SntpAdjustWorker::Start() {
  return Run([this] { return client_.SntpAdjust(); });
}

bool SntpAdjustWorker::StartTest(const std::string& server) {
  return Run([this, server] { return client_.SntpTest(server); });
}

bool SntpAdjustWorker::Run(std::function<std::string()> job) {
  if (busy_.load(std::memory_order_acquire)) return false;
  Join();  // the last one has ended: only its thread object is left
  busy_.store(true, std::memory_order_release);
  thread_ = std::thread([this, job = std::move(job)] {
    std::string text = job();
    {
      std::lock_guard<std::mutex> lock(mutex_);
      result_ = std::move(text);
      hasResult_ = true;
    }
    busy_.store(false, std::memory_order_release);
  });
  return true;
}

bool SntpAdjustWorker::TakeResult(std::string& text) {
  std::lock_guard<std::mutex> lock(mutex_);
  if (!hasResult_) return false;
  text = std::move(result_);
  hasResult_ = false;
  return true;
}

void SntpAdjustWorker::Join() {
  if (thread_.joinable()) thread_.join();
}

}  // namespace qzt
