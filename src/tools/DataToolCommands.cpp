#include "tools/DataToolCommands.h"

#include <cstdio>
#include <filesystem>
#include <memory>

#include "showdata/DataSetFiles.h"
#include "showdata/DemoShow.h"
#include "showdata/EnvironmentData.h"
#include "showdata/Reports.h"
#include "showdata/ShowData.h"
#include "tools/ReadOnlyLoad.h"
#include "util/FileIo.h"
#include "util/ShiftJis.h"

namespace qzt {
namespace {

int Fail(const std::string& message) {
  std::fprintf(stderr, "qzt-data: %s\n", message.c_str());
  return 1;
}

bool CheckFolder(const std::string& dir) {
  if (IsDirectory(dir)) return true;
  Fail("no such folder: " + dir);
  return false;
}

// The first table file of a data set that `dir` holds; empty when it holds none.
std::string FirstDataSetFile(const std::string& dir) {
  for (int f = 0; f < static_cast<int>(DataFile::Ini); ++f) {
    std::string path = DataFilePath(dir, static_cast<DataFile>(f));
    if (std::filesystem::exists(path)) return path;
  }
  return {};
}

// Settings store absolute names made from the folder, as from the program's own folder.
std::string AbsoluteFolder(const std::string& dir) {
  std::error_code ec;
  std::filesystem::path absolute = std::filesystem::absolute(dir, ec);
  return ec ? dir : absolute.lexically_normal().string();
}

// The data set of `dir`, loaded without writing anything there.
struct LoadedDataSet {
  std::unique_ptr<EnvironmentData> env;
  std::unique_ptr<ShowData> data;
};

bool LoadForReading(const std::string& dir, LoadedDataSet& set) {
  set.env = std::make_unique<EnvironmentData>(AbsoluteFolder(dir), SettingsAccess::ReadOnly);
  set.data = std::make_unique<ShowData>();
  LoadFailure failure;
  if (LoadDataSetReadOnly(set.env->DataFolder, *set.data, set.env->Env, failure)) return true;
  Fail("the data set in " + dir + " does not load: " + failure.path + " " + failure.reason);
  return false;
}

// A new data set in `dir`: empty, or with the demo show. Every file is complete under a
// temporary name before any is put in place.
int MakeDataSet(const std::string& dir, bool force, bool demo) {
  std::error_code made;
  std::filesystem::create_directories(dir, made);
  if (made) return Fail("cannot make folder " + dir + ": " + made.message());
  if (!CheckFolder(dir)) return 1;
  RemoveLeftoverTempFiles(dir);
  if (!force) {
    if (std::string existing = FirstDataSetFile(dir); !existing.empty()) {
      return Fail(dir + " already holds a data set (" + existing + "); --force replaces it");
    }
  }
  EnvironmentData env(AbsoluteFolder(dir));
  const std::string& folder = env.DataFolder;
  // As in the program, the ENV record is loaded (or created) first and survives the
  // initialisation but for its title; so does the cue capacity.
  EnvLoadResult loaded;
  LoadEnv(folder, env.Env, loaded);
  auto data = std::make_unique<ShowData>();
  if (auto cueSize = FileSize(DataFilePath(folder, DataFile::Cue))) {
    data->Cues.MaxCues = CueLinesForFileSize(*cueSize);
    data->Cues.Extended = data->Cues.MaxCues == kCueLinesMax ? 1 : 0;
  }
  DataFile failed = DataFile::Env;
  auto saveSettings = [&env] { return env.SaveIniSettings(); };
  bool ok;
  if (demo) {
    FillDemoShow(*data, env.Env);
    ok = SaveAsOneSet(folder, *data, env.Env, env.EnvSaveInputFor(env.Env.LastRun), saveSettings,
                      &failed);
  } else {
    ok = InitialiseAll(folder, *data, env.Env, env.EnvSaveInputFor(env.Env.LastRun), saveSettings,
                       &failed);
  }
  if (!ok) {
    std::string path = failed == DataFile::Ini ? env.DataSetIni.Path() : DataFilePath(folder, failed);
    return Fail("cannot write " + path);
  }
  if (demo)
    std::printf("wrote the demo show in %s\n", folder.c_str());
  else
    std::printf("initialised the data set in %s\n", folder.c_str());
  return 0;
}

}  // namespace

int RunInit(const std::string& dir, bool force) { return MakeDataSet(dir, force, false); }

int RunDemo(const std::string& dir, bool force) { return MakeDataSet(dir, force, true); }

int RunInfo(const std::string& dir) {
  if (!CheckFolder(dir)) return 1;
  LoadedDataSet set;
  if (!LoadForReading(dir, set)) return 1;
  const ShowData& d = *set.data;
  const EnvRecord& e = set.env->Env;

  int scenes = 0;
  for (const SceneRecord& s : d.Scenes.Slots) scenes += s.Number != -1;
  int chases = 0;
  for (const ChaseRecord& c : d.Chases.Records) chases += c.StepCount > 0;
  int tables = 0;
  for (int t = 0; t < kTimeTables; ++t) tables += d.TimeTableSize(t) > 0;

  std::printf("title: %s\n", ReadSjisField(e.DataTitle, kNameWidth).c_str());
  std::printf("version: %s\n", ReadSjisField(e.VersionText, kNameWidth).c_str());
  std::printf("scenes: %d of %d\n", scenes, kSceneSlots);
  std::printf("chases: %d of %d\n", chases, kChases);
  std::printf("max cues: %d\n", d.Cues.MaxCues);
  for (int p = 0; p < kCuePrograms; ++p) {
    std::printf("cue program %d: %d lines  %s\n", p + 1, d.CueProgramSize(p),
                ReadSjisField(d.Cues.CueProgramName[p], kLongNameWidth).c_str());
  }
  std::printf("time tables: %d of %d\n", tables, kTimeTables);
  std::printf("annual timer entries: %d of %d\n", d.AnnualTimerSize(), kAnnualEntries);
  return 0;
}

int RunReport(const std::string& kind, const std::string& dir, const std::string& outPath) {
  auto request = ParseReportKind(kind);
  if (!request) {
    std::fprintf(stderr,
                 "qzt-data: unknown report %s (scenes, dump, chases, cue1..cue8, timetables, "
                 "annual, patch)\n",
                 kind.c_str());
    return 2;
  }
  if (!CheckFolder(dir)) return 1;
  LoadedDataSet set;
  if (!LoadForReading(dir, set)) return 1;
  std::string error;
  if (!WriteReport(*request, *set.data, *set.env, outPath, error)) {
    return Fail(error);
  }
  return 0;
}

}  // namespace qzt
