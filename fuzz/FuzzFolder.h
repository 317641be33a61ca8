#pragma once
// A private folder for a fuzz target's files, in memory where the machine has /dev/shm:
// the targets write a file for every input. Removed when the process ends normally.
#include <stdlib.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <string_view>

namespace qzt::fuzz {

class FuzzFolder {
 public:
  FuzzFolder() {
    std::filesystem::path base = std::filesystem::is_directory("/dev/shm")
                                     ? std::filesystem::path("/dev/shm")
                                     : std::filesystem::temp_directory_path();
    std::string pattern = (base / "qzt-fuzz-XXXXXX").string();
    if (!::mkdtemp(pattern.data())) std::abort();
    path_ = pattern + "/";
  }
  ~FuzzFolder() {
    std::error_code ec;
    std::filesystem::remove_all(path_, ec);
  }
  const std::string& path() const { return path_; }
  std::string Path(std::string_view name) const { return path_ + std::string(name); }

 private:
  std::string path_;
};

// Replaces the file's content (no crash safety needed here, and no flush to the disk).
inline void PutFile(const std::string& path, std::string_view bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  if (!out) std::abort();
}

}  // namespace qzt::fuzz
