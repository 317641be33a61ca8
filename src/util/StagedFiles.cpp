/*
 * Replaces a set of files by writing each new version beside its target and renaming them in one
 * go at the end. The process number in the temporary name links the two halves: a set cleans up
 * its own leftovers on destruction, while RemoveStaleTempFiles reads the number back from names
 * that a dead process left behind. Add must succeed for every file before Commit is called, since
 * Commit renames whatever has been staged.
 */
#include "util/StagedFiles.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <charconv>
#include <filesystem>

#include "util/FileIo.h"

namespace qzt {
namespace {

constexpr std::string_view kTempMark = ".tmp.";

// The writing process of a temporary file name, 0 when the name is not one.
pid_t WriterOf(std::string_view name) {
  // The last mark counts, so "a.tmp.12.tmp.12" gives 12. Text after the digits, a missing number
  // or one too large for pid_t gives 0, and the file is then kept.
  auto mark = name.rfind(kTempMark);
  if (mark == std::string_view::npos) return 0;
  std::string_view digits = name.substr(mark + kTempMark.size());
  pid_t pid = 0;
  auto [end, ec] = std::from_chars(digits.data(), digits.data() + digits.size(), pid);
  if (ec != std::errc() || end != digits.data() + digits.size() || pid <= 0) return 0;
  return pid;
}

// Signal 0 delivers nothing and only checks the process. A failure other than ESRCH, such as EPERM
// for another user's process, means that it exists, so its file stays.
bool ProcessGone(pid_t pid) { return ::kill(pid, 0) != 0 && errno == ESRCH; }

void SyncFolderOf(const std::string& path) {
  std::string folder = std::filesystem::path(path).parent_path().string();
  int dir = ::open(folder.empty() ? "." : folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (dir < 0) return;
  ::fsync(dir);
  ::close(dir);
}

}  // namespace

std::string TempFileNameFor(const std::string& path) {
  return path + std::string(kTempMark) + std::to_string(::getpid());
}

int RemoveStaleTempFiles(const std::string& folder, std::string_view prefix) {
  std::error_code ec;
  std::filesystem::directory_iterator it(folder, ec);
  if (ec) return 0;
  int removed = 0;
  for (const auto& entry : it) {
    const std::string name = entry.path().filename().string();
    if (!name.starts_with(prefix) || !entry.is_regular_file(ec)) continue;
    pid_t writer = WriterOf(name);
    if (writer == 0 || !ProcessGone(writer)) continue;
    if (::unlink(entry.path().c_str()) == 0) ++removed;
  }
  return removed;
}

StagedFiles::~StagedFiles() {
  for (const Staged& s : staged_) ::unlink(s.temp.c_str());
}

// Add each path once per set: a second Add would reuse the same temporary name, and its rename
// would find the file already moved.
bool StagedFiles::Add(const std::string& path, std::string_view data) {
  // The staged file is itself written crash-safe, so that a staged name only ever holds a
  // complete file.
  Staged s{path, TempFileNameFor(path)};
  if (!WriteFileAtomic(s.temp, data)) return false;
  staged_.push_back(std::move(s));
  return true;
}

// With three files and a failing second rename, i ends at 1: the first file stays replaced,
// failedIndex gets 1 and the other two stay staged until the destructor unlinks them.
bool StagedFiles::Commit(std::size_t* failedIndex) {
  bool ok = true;
  std::size_t i = 0;
  for (; i < staged_.size(); ++i) {
    if (::rename(staged_[i].temp.c_str(), staged_[i].path.c_str()) != 0) {
      ok = false;
      if (failedIndex) *failedIndex = i;
      break;
    }
  }
  // A rename is a change to the folder, which needs its own fsync to outlast a power cut. This has
  // to come before the erase, which drops entry 0.
  if (i > 0) SyncFolderOf(staged_[0].path);
  // Renamed files are no longer temporary; those after a failed rename are removed.
  staged_.erase(staged_.begin(), staged_.begin() + static_cast<std::ptrdiff_t>(i));
  return ok;
}

}  // namespace qzt
