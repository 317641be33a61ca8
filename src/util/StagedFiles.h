#pragma once
// Temporary files of the crash-safe writes, and sets of files that are replaced together.
//
// Every crash-safe write goes through a temporary file named after the target and the
// writing process: "<target>.tmp.<pid>". A process killed between writing and renaming
// leaves that file behind; nothing else ever removes it.
#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace qzt {

// The temporary name this process writes `path` under: path + ".tmp." + pid.
std::string TempFileNameFor(const std::string& path);

// Removes the temporary files in `folder` whose names start with `prefix` and whose writing
// process no longer runs. Files of a process that still runs (a save in progress) are
// kept. Returns how many were removed.
int RemoveStaleTempFiles(const std::string& folder, std::string_view prefix);

// Files that replace their old versions only together: Add writes each one in full (and to
// the disk) under its temporary name, Commit renames them all once every one is complete.
// A process that dies before Commit leaves every old file as it was. An uncommitted set
// removes its temporary files when it is destroyed.
class StagedFiles {
 public:
  StagedFiles() = default;
  ~StagedFiles();
  StagedFiles(const StagedFiles&) = delete;
  StagedFiles& operator=(const StagedFiles&) = delete;

  // False when the temporary file could not be written in full.
  bool Add(const std::string& path, std::string_view data);
  // Renames every added file into place, in the order they were added. False when a rename
  // failed; `failedIndex` (optional) then tells which file (0 = the first added).
  bool Commit(std::size_t* failedIndex = nullptr);

 private:
  struct Staged {
    std::string path;
    std::string temp;
  };
  std::vector<Staged> staged_;
};

}  // namespace qzt
