#pragma once
// Whole-file reads and crash-safe whole-file writes.
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace qzt {

// Writes `data` to a temporary file in the folder of `path`, flushes it to the disk and
// renames it over `path`. Either the new content is there in full, or the old file is
// untouched: a crash or a full disk never leaves a half-written file behind.
bool WriteFileAtomic(const std::string& path, std::string_view data);

// Reads the whole file; nullopt when it cannot be opened or read.
std::optional<std::string> ReadWholeFile(const std::string& path);

// Size of a regular file, nullopt when it does not exist.
std::optional<std::uintmax_t> FileSize(const std::string& path);

bool FileExists(const std::string& path);
bool IsDirectory(const std::string& path);

// Ensures a trailing '/' on a folder name.
std::string WithTrailingSeparator(std::string folder);

}  // namespace qzt
