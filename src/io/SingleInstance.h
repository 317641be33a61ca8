#pragma once
// Makes sure one program runs per program folder: the lock is held on a file in the folder
// for as long as the process lives, and the kernel drops it when the process ends, however
// it ends.
#include <string>

namespace qzt {

class SingleInstance {
 public:
  // Text written into the lock file, so an operator who finds it knows what it is.
  static constexpr const char* kLockName = "Morvath/QZT_is_running";

  explicit SingleInstance(const std::string& programFolder);
  ~SingleInstance();
  SingleInstance(const SingleInstance&) = delete;
  SingleInstance& operator=(const SingleInstance&) = delete;

  // False when another process holds the lock (or the lock file cannot be made).
  bool Acquired() const { return fd_ >= 0; }
  const std::string& LockPath() const { return path_; }

 private:
  std::string path_;
  int fd_ = -1;
};

}  // namespace qzt
