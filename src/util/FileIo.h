#pragma once
// Whole-file reads and crash-safe whole-file writes.
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace qzt {

// Why a file could not be opened for reading. Only a file that does not exist is missing;
// one that exists but cannot be read (no permission, a folder, a FIFO, a device) is not.
struct FileProblem {
  enum class Kind { None, Missing, NotRegularFile, CannotRead };
  Kind kind = Kind::None;
  int error = 0;  // errno of the failed open or read, for CannotRead

  bool Any() const { return kind != Kind::None; }
  bool IsMissing() const { return kind == Kind::Missing; }
  bool IsUnreadable() const { return kind == Kind::NotRegularFile || kind == Kind::CannotRead; }
  // "missing", "not a regular file", or the system's text for the error.
  std::string Reason() const;
  // "is missing" or "cannot be read (<reason>)".
  std::string Describe() const;
};

// Opens a regular file with `flags` (O_RDONLY or O_RDWR; O_CLOEXEC is added). Never waits
// on a FIFO or a device and never hands out a folder: anything but a regular file is
// refused. Returns the descriptor, or -1 with `problem` set.
//
// A file found there but unreadable is remembered for the rest of the process: it is never
// written over (WriteFileAtomic refuses it, and so does an open for writing here), because
// whatever replaced it would be defaults instead of contents nobody has seen.
int OpenRegularFile(const std::string& path, int flags, FileProblem* problem = nullptr);

// What keeps `path` from being read: Kind::None when it opens as a regular file.
FileProblem ReadProblemOf(const std::string& path);

// Writes `data` to a temporary file in the folder of `path`, flushes it to the disk and
// renames it over `path`. Either the new content is there in full, or the old file is
// untouched: a crash or a full disk never leaves a half-written file behind.
// False, with nothing written, for a file this process found unreadable (OpenRegularFile).
bool WriteFileAtomic(const std::string& path, std::string_view data);

// Appends `data` to the end of a regular file (made when missing) and flushes it to the disk
// before returning, so that a line logged survives a power cut a moment later. False, with
// nothing written, for anything but a regular file and for a file found unreadable.
bool AppendFileSynced(const std::string& path, std::string_view data);

// Reads the whole of a regular file; nullopt, with `problem` set when given, when it cannot
// be opened or read.
std::optional<std::string> ReadWholeFile(const std::string& path, FileProblem* problem = nullptr);

// Size of a regular file, nullopt when it does not exist.
std::optional<std::uintmax_t> FileSize(const std::string& path);

bool FileExists(const std::string& path);
bool IsDirectory(const std::string& path);

// Ensures a trailing '/' on a folder name.
std::string WithTrailingSeparator(std::string folder);

}  // namespace qzt
