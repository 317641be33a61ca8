#include "tools/ReadOnlyLoad.h"

#include <algorithm>
#include <cstring>

#include "util/FileIo.h"

namespace qzt {
namespace {

// Why a file of the data set did not load, as well as it can be told from outside.
std::string Reason(const std::string& path, DataFile file) {
  auto size = FileSize(path);
  if (!size) return FileExists(path) || IsDirectory(path) ? "is not a regular file" : "is missing";
  std::uintmax_t needed = 0;
  if (file == DataFile::Scn) needed = kScnFileSize;
  if (file == DataFile::Cue) needed = CueFileSize(CueLinesForFileSize(*size));
  if (needed > *size) {
    return "is too short (" + std::to_string(*size) + " bytes, " + std::to_string(needed) +
           " needed)";
  }
  return "cannot be read";
}

void ReadEnvIfPresent(const std::string& folder, EnvRecord& env) {
  auto bytes = ReadWholeFile(DataFilePath(folder, DataFile::Env));
  if (!bytes) return;
  std::memcpy(&env, bytes->data(), std::min(bytes->size(), sizeof(env)));
}

}  // namespace

bool LoadDataSetReadOnly(const std::string& folder, ShowData& data, EnvRecord& env,
                         LoadFailure& failure) {
  ReadEnvIfPresent(folder, env);
  DataFile file = DataFile::Env;
  if (LoadTables(folder, data, file)) return true;
  failure.path = DataFilePath(folder, file);
  failure.reason = Reason(failure.path, file);
  return false;
}

}  // namespace qzt
