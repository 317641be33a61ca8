#include "io/sntp/SntpAdjustWorker.h"

namespace qzt {

bool SntpAdjustWorker::Start() {
  if (busy_.load(std::memory_order_acquire)) return false;
  Join();  // the last one has ended: only its thread object is left
  busy_.store(true, std::memory_order_release);
  thread_ = std::thread([this] {
    std::string text = client_.SntpAdjust();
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
