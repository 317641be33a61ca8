#include "tools/ReadOnlyLoad.h"

#include <algorithm>
#include <cstring>

#include "util/FileIo.h"

namespace qzt {
namespace {

// Why a file of the data set did not load, as well as it can be told from outside.
std::string Reason(const std::string& path, DataFile file) {
  FileProblem problem = ReadProblemOf(path);
  if (problem.Any()) return problem.Describe();
  auto size = FileSize(path);
  std::uintmax_t needed = 0;
  if (file == DataFile::Scn) needed = kScnFileSize;
  if (file == DataFile::Cue && size) needed = CueFileSize(CueLinesForFileSize(*size));
  if (size && needed > *size) {
    return "is too short (" + std::to_string(*size) + " bytes, " + std::to_string(needed) +
           " needed)";
  }
  return "cannot be read";
}

// A missing ENV file leaves `env` as it is; one that is there but unreadable fails the load.
bool ReadEnvIfPresent(const std::string& folder, EnvRecord& env, LoadFailure& failure) {
  const std::string path = DataFilePath(folder, DataFile::Env);
  FileProblem problem;
  auto bytes = ReadWholeFile(path, &problem);
  if (!bytes) {
    if (problem.IsMissing()) return true;
    failure.path = path;
    failure.reason = problem.Describe();
    return false;
  }
  std::memcpy(&env, bytes->data(), std::min(bytes->size(), sizeof(env)));
  return true;
}

}  // namespace

bool LoadDataSetReadOnly(const std::string& folder, ShowData& data, EnvRecord& env,
                         LoadFailure& failure) {
  if (!ReadEnvIfPresent(folder, env, failure)) return false;
  DataFile file = DataFile::Env;
  if (LoadTables(folder, data, file)) return true;
  failure.path = DataFilePath(folder, file);
  failure.reason = Reason(failure.path, file);
  return false;
}

}  // namespace qzt
