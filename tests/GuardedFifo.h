#pragma once
// A FIFO for tests of code that must never wait on one. Should the code wait in open() or
// read() all the same, a guard thread ends the wait once `deadline` has passed, by opening
// the FIFO for writing and closing it again: the test then fails instead of hanging.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <string>
#include <thread>
#include <utility>

namespace qzt {

class GuardedFifo {
 public:
  GuardedFifo(std::string path, std::chrono::seconds deadline)
      : path_(std::move(path)), ok_(::mkfifo(path_.c_str(), 0644) == 0) {
    if (ok_) guard_ = std::thread([this, deadline] { Guard(deadline); });
  }
  ~GuardedFifo() {
    {
      std::lock_guard lock(mutex_);
      done_ = true;
    }
    wake_.notify_all();
    if (guard_.joinable()) guard_.join();
  }
  GuardedFifo(const GuardedFifo&) = delete;
  GuardedFifo& operator=(const GuardedFifo&) = delete;

  bool ok() const { return ok_; }
  const std::string& path() const { return path_; }

 private:
  void Guard(std::chrono::seconds deadline) {
    std::unique_lock lock(mutex_);
    if (wake_.wait_for(lock, deadline, [this] { return done_; })) return;
    while (!done_) {
      lock.unlock();
      // Succeeds only while a reader waits in open(); that reader then reads the end.
      int fd = ::open(path_.c_str(), O_WRONLY | O_NONBLOCK | O_CLOEXEC);
      if (fd >= 0) ::close(fd);
      lock.lock();
      wake_.wait_for(lock, std::chrono::milliseconds(10), [this] { return done_; });
    }
  }

  std::string path_;
  bool ok_;
  std::mutex mutex_;
  std::condition_variable wake_;
  bool done_ = false;
  std::thread guard_;
};

}  // namespace qzt
