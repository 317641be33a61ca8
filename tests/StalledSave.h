#pragma once
// Holds a whole-file save in the middle, to see what the saving thread holds meanwhile. A
// FIFO stands where WriteFileAtomic puts its temporary file, so the save waits in open()
// until someone reads. Once the saving thread is seen waiting there, `probe` (typically
// taking the engine lock) runs on a thread of its own; then the FIFO is read to its end,
// the save goes on (and fails: a FIFO cannot be flushed to the disk) and the probe, should
// it still wait, gets its turn. Used from the thread that saves, before it saves:
//
//   StalledSave stall(path, [&] { engine.WithLock([](Composition&) {}); });
//   ... the save ...
//   EXPECT_TRUE(stall.ProbeRanWhileSaveWaited());
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <chrono>
#include <condition_variable>
#include <fstream>
#include <functional>
#include <mutex>
#include <string>
#include <thread>

#include "util/StagedFiles.h"

namespace qzt {

class StalledSave {
 public:
  StalledSave(const std::string& path, std::function<void()> probe,
              std::chrono::seconds deadline = std::chrono::seconds(3))
      : fifo_(TempFileNameFor(path)),
        probe_(std::move(probe)),
        saver_(static_cast<pid_t>(::syscall(SYS_gettid))),
        ok_(::mkfifo(fifo_.c_str(), 0644) == 0) {
    if (ok_) watcher_ = std::thread([this, deadline] { Watch(deadline); });
  }
  ~StalledSave() {
    Finish();
    ::unlink(fifo_.c_str());
  }
  StalledSave(const StalledSave&) = delete;
  StalledSave& operator=(const StalledSave&) = delete;

  bool ok() const { return ok_; }
  // Waits for the watcher: call after the save returned.
  void Finish() {
    if (watcher_.joinable()) watcher_.join();
    if (prober_.joinable()) prober_.join();
  }
  // The save reached its temporary file and waited there.
  bool SaveWaited() {
    Finish();
    return saveWaited_;
  }
  // The probe came back while the save still waited in open().
  bool ProbeRanWhileSaveWaited() {
    Finish();
    return saveWaited_ && probeDone_;
  }

 private:
  // The saving thread is in open() of the FIFO, waiting for a reader.
  bool SaverWaitsInOpen() const {
    const std::string task = "/proc/self/task/" + std::to_string(saver_) + "/";
    std::ifstream syscallFile(task + "syscall");
    long number = -1;
    if (!(syscallFile >> number) || number != SYS_openat) return false;
    std::ifstream wchanFile(task + "wchan");
    std::string wchan;
    wchanFile >> wchan;
    // Kernels that hide wchan show "0"; then the system call alone tells.
    return wchan.empty() || wchan == "0" || wchan == "wait_for_partner";
  }

  void Watch(std::chrono::seconds deadline) {
    const auto end = std::chrono::steady_clock::now() + deadline * 3;
    while (!SaverWaitsInOpen()) {
      if (std::chrono::steady_clock::now() > end) {
        ::unlink(fifo_.c_str());  // the save never came: a late one must not wait forever
        return;
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    saveWaited_ = true;
    prober_ = std::thread([this] {
      probe_();
      std::lock_guard lock(mutex_);
      probed_ = true;
      done_.notify_all();
    });
    {
      std::unique_lock lock(mutex_);
      probeDone_ = done_.wait_for(lock, deadline, [this] { return probed_; });
    }
    // Lets the save go on: it writes into the FIFO until it closes it.
    int fd = ::open(fifo_.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return;
    char buffer[65536];
    while (::read(fd, buffer, sizeof buffer) > 0) {
    }
    ::close(fd);
  }

  std::string fifo_;
  std::function<void()> probe_;
  pid_t saver_;
  bool ok_;
  bool saveWaited_ = false;
  bool probeDone_ = false;
  std::mutex mutex_;
  std::condition_variable done_;
  bool probed_ = false;
  std::thread watcher_;
  std::thread prober_;
};

}  // namespace qzt
