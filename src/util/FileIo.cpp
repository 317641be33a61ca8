#include "util/FileIo.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <filesystem>
#include <mutex>
#include <set>
#include <system_error>

#include "util/StagedFiles.h"

namespace qzt {
namespace {

bool WriteAll(int fd, std::string_view data) {
  const char* p = data.data();
  std::size_t left = data.size();
  while (left > 0) {
    ssize_t n = ::write(fd, p, left);
    if (n < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    p += n;
    left -= static_cast<std::size_t>(n);
  }
  return true;
}

std::string FolderOf(const std::string& path) {
  auto slash = path.rfind('/');
  if (slash == std::string::npos) return ".";
  if (slash == 0) return "/";
  return path.substr(0, slash);
}

// Files this process found but could not read; see OpenRegularFile.
class UnreadableFiles {
 public:
  void Add(const std::string& path) {
    std::lock_guard lock(mutex_);
    paths_.insert(Key(path));
  }
  bool Contains(const std::string& path) const {
    std::lock_guard lock(mutex_);
    return paths_.count(Key(path)) != 0;
  }

 private:
  // One spelling per file: "dir//A" and "dir/./A" are the same file as "dir/A".
  static std::string Key(const std::string& path) {
    std::error_code ec;
    std::filesystem::path absolute = std::filesystem::absolute(path, ec);
    return (ec ? std::filesystem::path(path) : absolute).lexically_normal().string();
  }

  mutable std::mutex mutex_;
  std::set<std::string> paths_;
};

UnreadableFiles& Unreadable() {
  static UnreadableFiles files;
  return files;
}

void SetProblem(FileProblem* problem, FileProblem::Kind kind, int error = 0) {
  if (problem) *problem = FileProblem{kind, error};
}

}  // namespace

std::string FileProblem::Reason() const {
  switch (kind) {
    case Kind::None: return {};
    case Kind::Missing: return "missing";
    case Kind::NotRegularFile: return "not a regular file";
    case Kind::CannotRead: break;
  }
  return std::generic_category().message(error);
}

std::string FileProblem::Describe() const {
  if (kind == Kind::None) return {};
  if (kind == Kind::Missing) return "is missing";
  return "cannot be read (" + Reason() + ")";
}

int OpenRegularFile(const std::string& path, int flags, FileProblem* problem) {
  SetProblem(problem, FileProblem::Kind::None);
  if ((flags & O_ACCMODE) != O_RDONLY && Unreadable().Contains(path)) {
    SetProblem(problem, FileProblem::Kind::CannotRead, EACCES);
    return -1;
  }
  // Non-blocking, so that a FIFO or a device cannot hold the caller in open().
  int fd = ::open(path.c_str(), flags | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
  if (fd < 0) {
    const int error = errno;
    if (error == ENOENT) {
      SetProblem(problem, FileProblem::Kind::Missing);
    } else {
      SetProblem(problem, FileProblem::Kind::CannotRead, error);
      Unreadable().Add(path);
    }
    return -1;
  }
  struct stat st {};
  if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
    ::close(fd);
    SetProblem(problem, FileProblem::Kind::NotRegularFile);
    Unreadable().Add(path);
    return -1;
  }
  // Reads and writes of a regular file then behave as usual.
  ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK);
  return fd;
}

FileProblem ReadProblemOf(const std::string& path) {
  FileProblem problem;
  int fd = OpenRegularFile(path, O_RDONLY, &problem);
  if (fd >= 0) ::close(fd);
  return problem;
}

bool WriteFileAtomic(const std::string& path, std::string_view data) {
  if (Unreadable().Contains(path)) return false;
  std::string tmp = TempFileNameFor(path);
  int fd = ::open(tmp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
  if (fd < 0) return false;
  // Keep the permissions of the file being replaced.
  struct stat old {};
  if (::stat(path.c_str(), &old) == 0) ::fchmod(fd, old.st_mode & 07777);
  bool ok = WriteAll(fd, data) && ::fsync(fd) == 0;
  ok = (::close(fd) == 0) && ok;
  if (ok) ok = ::rename(tmp.c_str(), path.c_str()) == 0;
  if (!ok) {
    ::unlink(tmp.c_str());
    return false;
  }
  int dir = ::open(FolderOf(path).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (dir >= 0) {
    ::fsync(dir);
    ::close(dir);
  }
  return true;
}

bool AppendFileSynced(const std::string& path, std::string_view data) {
  if (Unreadable().Contains(path)) return false;
  const bool existed = FileExists(path);
  // Non-blocking open: a FIFO put in the file's place cannot hold the caller.
  int fd = ::open(path.c_str(), O_WRONLY | O_APPEND | O_CREAT | O_NONBLOCK | O_NOCTTY | O_CLOEXEC,
                  0644);
  if (fd < 0) return false;
  struct stat st {};
  bool ok = ::fstat(fd, &st) == 0 && S_ISREG(st.st_mode);
  if (ok) {
    ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK);
    ok = WriteAll(fd, data) && ::fsync(fd) == 0;
  }
  ok = (::close(fd) == 0) && ok;
  if (ok && !existed) {  // the new file's name must survive too
    int dir = ::open(FolderOf(path).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dir >= 0) {
      ::fsync(dir);
      ::close(dir);
    }
  }
  return ok;
}

std::optional<std::string> ReadWholeFile(const std::string& path, FileProblem* problem) {
  int fd = OpenRegularFile(path, O_RDONLY, problem);
  if (fd < 0) return std::nullopt;
  std::string data;
  char buffer[65536];
  for (;;) {
    ssize_t n = ::read(fd, buffer, sizeof buffer);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) {
      const int error = errno;
      ::close(fd);
      SetProblem(problem, FileProblem::Kind::CannotRead, error);
      Unreadable().Add(path);
      return std::nullopt;
    }
    if (n == 0) break;
    data.append(buffer, static_cast<std::size_t>(n));
  }
  ::close(fd);
  return data;
}

std::optional<std::uintmax_t> FileSize(const std::string& path) {
  struct stat st {};
  if (::stat(path.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) return std::nullopt;
  return static_cast<std::uintmax_t>(st.st_size);
}

bool FileExists(const std::string& path) {
  struct stat st {};
  return ::stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

bool IsDirectory(const std::string& path) {
  struct stat st {};
  return ::stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

std::string WithTrailingSeparator(std::string folder) {
  if (folder.empty() || folder.back() != '/') folder.push_back('/');
  return folder;
}

}  // namespace qzt
