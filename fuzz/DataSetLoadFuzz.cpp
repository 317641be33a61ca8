// The data-set load with one file replaced by the input, the other nine freshly initialised;
// then everything that reads the loaded tables without further checks: the counts the data
// tool shows and every report. A failed load still leaves tables the program may run with,
// so they are read in any case.
//
// Input: byte 0 picks the file (ENV, SCN, CHS, CUE, TPR, SHD, EVT, PAT, ATR, LMT, modulo 10),
// the rest is that file's content.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <string>

#include "FuzzFolder.h"
#include "showdata/DataSetFiles.h"
#include "showdata/EnvironmentData.h"
#include "showdata/Reports.h"
#include "showdata/ShowData.h"
#include "util/FileIo.h"
#include "util/ShiftJis.h"

namespace qzt::fuzz {
namespace {

constexpr int kTableFiles = static_cast<int>(DataFile::Ini);

// A freshly initialised data set and the bytes of its files.
struct InitialisedSet {
  InitialisedSet() {
    auto data = std::make_unique<ShowData>();
    EnvRecord env;
    SetEnvRecordDefaults(env);
    if (!InitialiseAll(folder.path(), *data, env, EnvSaveInput{}, nullptr)) std::abort();
    for (int f = 0; f < kTableFiles; ++f) {
      auto bytes = ReadWholeFile(DataFilePath(folder.path(), static_cast<DataFile>(f)));
      if (!bytes) std::abort();
      files[f] = *bytes;
    }
  }
  FuzzFolder folder;
  std::string files[kTableFiles];
  // The settings the reports read (time unit, chase parts D and E); never written.
  EnvironmentData settings{folder.path(), SettingsAccess::ReadOnly};
};

InitialisedSet& Set() {
  static InitialisedSet set;
  return set;
}

volatile std::size_t g_sink;

void ReadEverything(const ShowData& data, const EnvRecord& env, EnvironmentData& settings) {
  std::size_t sink = 0;
  for (int p = 0; p < kCuePrograms; ++p) {
    sink += data.CueProgramSize(p);
    sink += ReadSjisField(data.Cues.CueProgramName[p], kLongNameWidth).size();
  }
  for (int t = 0; t < kTimeTables; ++t) sink += data.TimeTableSize(t);
  const int entries = data.AnnualTimerSize();
  for (int e = 0; e < entries; ++e) {
    sink += data.IncludeDateCount(e) + data.ExcludeDateCount(e);
  }
  sink += ReadSjisField(env.DataTitle, kNameWidth).size();
  sink += ReadSjisField(env.VersionText, kNameWidth).size();
  for (const char* kind : {"scenes", "chases", "cue1", "cue8", "timetables", "annual", "patch"}) {
    settings.Env.TimeUnit = env.TimeUnit;
    for (bool exChasePart : {false, true}) {
      settings.ExChasePart = exChasePart;
      sink += BuildReport(*ParseReportKind(kind), data, settings).size();
    }
  }
  // The level dump is left out: for 2000 used scenes it would take most of every run.
  g_sink = sink;
}

}  // namespace
}  // namespace qzt::fuzz

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* bytes, size_t size) {
  using namespace qzt;
  using namespace qzt::fuzz;
  if (size == 0) return 0;
  InitialisedSet& set = Set();
  const int file = bytes[0] % kTableFiles;
  const std::string path = DataFilePath(set.folder.path(), static_cast<DataFile>(file));
  PutFile(path, std::string_view(reinterpret_cast<const char*>(bytes) + 1, size - 1));

  auto data = std::make_unique<ShowData>();
  EnvRecord env;
  SetEnvRecordDefaults(env);
  LoadAllResult result;
  LoadAll(set.folder.path(), *data, env, result);
  ReadEverything(*data, env, set.settings);

  // The load may rewrite the ENV file: both go back to their initialised state.
  PutFile(path, set.files[file]);
  const int envFile = static_cast<int>(DataFile::Env);
  PutFile(DataFilePath(set.folder.path(), DataFile::Env), set.files[envFile]);
  return 0;
}
