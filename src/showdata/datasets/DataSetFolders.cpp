#include "showdata/datasets/DataSetFolders.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cstddef>
#include <ctime>
#include <filesystem>
#include <optional>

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

// Stages every file of the family that `include` lets through from `from` into `to`, and
// puts them in place together. The number of files, 0 when any step failed.
template <typename Include>
int CopyFamily(const std::string& from, const std::string& to, Include include) {
  const std::string source = WithTrailingSeparator(from);
  const std::string target = WithTrailingSeparator(to);
  // What an earlier copy that was killed half-way left in the target folder.
  RemoveLeftoverTempFiles(target);
  StagedFiles staged;
  int count = 0;
  for (DataFile file : kFamily) {
    if (!include(file)) continue;
    std::optional<std::string> bytes = ReadWholeFile(DataFilePath(source, file));
    if (!bytes || !staged.Add(DataFilePath(target, file), *bytes)) return 0;
    ++count;
  }
  return staged.Commit() ? count : 0;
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
  // Anything under the INI name is copied (and fails the copy when it is no file).
  const bool hasIni =
      !ReadProblemOf(DataFilePath(WithTrailingSeparator(folder), DataFile::Ini)).IsMissing();
  return CopyFamily(folder, programFolder,
                    [hasIni](DataFile file) { return file != DataFile::Ini || hasIni; });
}

}  // namespace qzt
