#include "io/SingleInstance.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cstring>

namespace qzt {

SingleInstance::SingleInstance(const std::string& programFolder)
    : path_(programFolder + "QZT.LOCK") {
  int fd = ::open(path_.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
  if (fd < 0) return;
  if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
    ::close(fd);
    return;
  }
  if (::ftruncate(fd, 0) == 0) {
    ssize_t ignored = ::write(fd, kLockName, std::strlen(kLockName));
    (void)ignored;
  }
  fd_ = fd;
}

SingleInstance::~SingleInstance() {
  if (fd_ >= 0) ::close(fd_);
}

}  // namespace qzt
