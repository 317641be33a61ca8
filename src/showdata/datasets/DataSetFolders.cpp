#include "showdata/datasets/DataSetFolders.h"

#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstddef>
#include <ctime>
#include <filesystem>
#include <optional>
#include <utility>
#include <vector>

#include "showdata/DataSetFiles.h"
#include "showdata/Records.h"
#include "util/FileIo.h"
#include "util/ShiftJis.h"
#include "util/StagedFiles.h"

namespace qzt {
namespace {

constexpr DataFile kFamily[kDataFileCount] = {
    DataFile::Env, DataFile::Scn, DataFile::Chs, DataFile::Cue, DataFile::Tpr, DataFile::Shd,
    DataFile::Evt, DataFile::Pat, DataFile::Atr, DataFile::Lmt, DataFile::Ini};

std::string LocalTimeText(std::time_t t) {
  std::tm tm{};
  if (!::localtime_r(&t, &tm)) return {};
  char text[32];
  std::strftime(text, sizeof text, "%Y/%m/%d %H:%M:%S", &tm);
  return text;
}

using FamilyFiles = std::vector<std::pair<DataFile, std::string>>;

// The bytes of every file of the family that `include` lets through, from `from`; nothing
// when any of them could not be read.
template <typename Include>
std::optional<FamilyFiles> ReadFamily(const std::string& from, Include include) {
  const std::string source = WithTrailingSeparator(from);
  FamilyFiles files;
  for (DataFile file : kFamily) {
    if (!include(file)) continue;
    std::optional<std::string> bytes = ReadWholeFile(DataFilePath(source, file));
    if (!bytes) return std::nullopt;
    files.emplace_back(file, std::move(*bytes));
  }
  return files;
}

// Stages the files in `to` and puts them in place together. The number of files, 0 when
// any step failed.
int CommitFamily(const std::string& to, const FamilyFiles& files) {
  const std::string target = WithTrailingSeparator(to);
  // What an earlier copy that was killed half-way left in the target folder.
  RemoveLeftoverTempFiles(target);
  StagedFiles staged;
  for (const auto& [file, bytes] : files)
    if (!staged.Add(DataFilePath(target, file), bytes)) return 0;
  return staged.Commit() ? static_cast<int>(files.size()) : 0;
}

template <typename Include>
int CopyFamily(const std::string& from, const std::string& to, Include include) {
  const std::optional<FamilyFiles> files = ReadFamily(from, include);
  return files ? CommitFamily(to, *files) : 0;
}

bool HasIniFile(const std::string& folder) {
  // Anything under the INI name counts (and fails the copy when it is no file).
  return !ReadProblemOf(DataFilePath(WithTrailingSeparator(folder), DataFile::Ini)).IsMissing();
}

// A folder of this process's own under the system's temporary folder, removed with its
// files when it goes.
class PrivateFolder {
 public:
  PrivateFolder() {
    std::error_code ec;
    std::string pattern = (std::filesystem::temp_directory_path(ec) / "qzt-load-XXXXXX").string();
    if (!ec && ::mkdtemp(pattern.data())) path_ = pattern + "/";
  }
  ~PrivateFolder() {
    std::error_code ec;
    if (!path_.empty()) std::filesystem::remove_all(path_, ec);
  }
  PrivateFolder(const PrivateFolder&) = delete;
  PrivateFolder& operator=(const PrivateFolder&) = delete;
  const std::string& path() const { return path_; }  // empty when it could not be made

 private:
  std::string path_;
};

bool SameFolder(const struct stat& a, const struct stat& b) {
  return a.st_dev == b.st_dev && a.st_ino == b.st_ino;
}

}  // namespace

std::string DefaultDataSetBase(const std::string& programFolder) {
  return WithTrailingSeparator(programFolder) + kDataSetBaseName + "/";
}

bool IsPlainFolderName(std::string_view name) {
  if (name.empty() || name == "." || name == "..") return false;
  for (char c : name) {
    const auto byte = static_cast<unsigned char>(c);
    if (c == '/' || c == '\\' || byte < 0x20 || byte == 0x7F) return false;
  }
  return true;
}

std::vector<std::string> ListDataSetFolders(const std::string& base) {
  std::vector<std::string> names;
  std::error_code ec;
  std::filesystem::directory_iterator it(base, ec);
  if (ec) return names;
  for (const auto& entry : it) {
    // A link is not listed: the folder it names may lie anywhere.
    if (!entry.is_directory(ec) || entry.is_symlink(ec)) continue;
    std::string name = entry.path().filename().string();
    if (name != "." && name != "..") names.push_back(std::move(name));
  }
  return names;
}

bool ReadDataSetTitle(const std::string& folder, std::string& title) {
  std::optional<std::string> bytes = ReadWholeFile(DataFilePath(folder, DataFile::Env));
  constexpr std::size_t kEnd = offsetof(EnvRecord, DataTitle) + kNameWidth;
  if (!bytes || bytes->size() < kEnd) return false;
  title = ReadSjisField(bytes->data() + offsetof(EnvRecord, DataTitle), kNameWidth);
  return true;
}

DataSetSummary ReadDataSetSummary(const std::string& folder) {
  DataSetSummary summary;
  const std::string env = DataFilePath(folder, DataFile::Env);
  struct stat st {};
  if (::stat(env.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) return summary;
  summary.HasEnv = true;
  ReadDataSetTitle(folder, summary.Title);
  summary.Modified = LocalTimeText(st.st_mtime);
  return summary;
}

bool DeleteDataSetFolder(const std::string& folder) {
  std::error_code ec;
  const std::filesystem::path path(folder);
  // A link in place of the folder is never followed into.
  if (std::filesystem::is_symlink(path.has_filename() ? path : path.parent_path(), ec)) return false;
  for (const auto& entry : std::filesystem::directory_iterator(path, ec)) {
    std::error_code entryEc;
    if (entry.is_directory(entryEc) && !entry.is_symlink(entryEc)) continue;
    ::unlink(entry.path().c_str());
  }
  return ::rmdir(path.c_str()) == 0;
}

int CopyDataSetTo(const std::string& programFolder, const std::string& folder) {
  return CopyFamily(programFolder, folder, [](DataFile) { return true; });
}

int CopyDataSetFrom(const std::string& folder, const std::string& programFolder) {
  const bool hasIni = HasIniFile(folder);
  return CopyFamily(folder, programFolder,
                    [hasIni](DataFile file) { return file != DataFile::Ini || hasIni; });
}

int LoadDataSetFrom(const std::string& folder, const std::string& programFolder, ShowData& data,
                    EnvRecord& env, LoadAllResult& result) {
  result = LoadAllResult{};
  const bool hasIni = HasIniFile(folder);
  std::optional<FamilyFiles> files =
      ReadFamily(folder, [hasIni](DataFile file) { return file != DataFile::Ini || hasIni; });
  if (!files) return 0;
  // The tables are read from a private copy of the very bytes that will be put in place.
  const PrivateFolder scratch;
  if (scratch.path().empty()) return 0;
  for (const auto& [file, bytes] : *files)
    if (!WriteFileAtomic(DataFilePath(scratch.path(), file), bytes)) return 0;
  if (!LoadAll(scratch.path(), data, env, result) || result.Env.Unreadable.Any()) return 0;
  // Reading may have brought the ENV record's version up to date; that is the record kept.
  if (result.Env.VersionUpdated) {
    std::optional<std::string> envBytes = ReadWholeFile(DataFilePath(scratch.path(), DataFile::Env));
    if (!envBytes) return 0;
    for (auto& [file, bytes] : *files)
      if (file == DataFile::Env) bytes = std::move(*envBytes);
  }
  return CommitFamily(programFolder, *files);
}

bool HoldsRunningDataSet(const std::string& folder, const std::string& programFolder) {
  struct stat target {};
  // A folder that cannot be examined cannot be deleted either.
  if (::stat(folder.c_str(), &target) != 0) return false;
  std::error_code ec;
  // The real chain of folders the program folder lies in, links resolved.
  std::filesystem::path p = std::filesystem::canonical(programFolder, ec);
  if (ec) return true;
  for (;;) {
    struct stat st {};
    if (::stat(p.c_str(), &st) != 0) return true;
    if (SameFolder(st, target)) return true;
    if (!p.has_relative_path()) return false;  // the root
    p = p.parent_path();
  }
}

std::string SavedDataSetFile(const std::string& folder, DataFile file) {
  std::string dir = folder;
  while (dir.size() > 1 && dir.back() == '/') dir.pop_back();
  if (!IsPlainFolderName(std::filesystem::path(dir).filename().string())) return {};
  struct stat st {};
  if (::lstat(dir.c_str(), &st) != 0 || !S_ISDIR(st.st_mode)) return {};
  std::string path = DataFilePath(WithTrailingSeparator(dir), file);
  if (::lstat(path.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) return {};
  return path;
}

}  // namespace qzt
