// Loading and saving a full data set with 9999 lines per cue program.
#include <benchmark/benchmark.h>
#include <stdlib.h>

#include <cstring>
#include <filesystem>
#include <memory>
#include <string>

#include "showdata/DataSetFiles.h"

namespace {

class TempDataSet {
 public:
  TempDataSet() {
    std::string pattern = (std::filesystem::temp_directory_path() / "qzt-bench-XXXXXX").string();
    if (::mkdtemp(pattern.data())) folder_ = pattern + "/";
  }
  ~TempDataSet() {
    std::error_code ec;
    if (!folder_.empty()) std::filesystem::remove_all(folder_, ec);
  }
  const std::string& folder() const { return folder_; }

 private:
  std::string folder_;
};

// Every table filled: all scenes, all chases, 8 programs of 9999 lines.
std::unique_ptr<qzt::ShowData> FullShow() {
  auto data = std::make_unique<qzt::ShowData>();
  data->Cues.MaxCues = qzt::kCueLinesMax;
  data->Cues.Extended = 1;
  for (int s = 0; s < qzt::kSceneSlots; ++s) {
    data->Scenes.Slots[s].Number = static_cast<int16_t>(s + 1);
    std::memset(data->Scenes.Slots[s].Levels, s & 0xFF, qzt::kChannels);
  }
  for (qzt::ChaseRecord& c : data->Chases.Records) c.StepCount = 200;
  for (int p = 0; p < qzt::kCuePrograms; ++p) {
    for (int i = 0; i < qzt::kCueLinesMax; ++i) {
      data->Cues.Lines[p][i].Type = qzt::CueTypeScene;
      data->Cues.Lines[p][i].StartTime = static_cast<uint32_t>(i * 100);
    }
  }
  return data;
}

void BM_LoadAll(benchmark::State& state) {
  TempDataSet dir;
  auto data = FullShow();
  qzt::EnvRecord env;
  qzt::SetEnvRecordDefaults(env);
  if (!qzt::SaveAllTables(dir.folder(), *data, env, qzt::EnvSaveInput{})) {
    state.SkipWithError("could not write the data set");
    return;
  }
  qzt::LoadAllResult result;
  qzt::LoadAll(dir.folder(), *data, env, result);  // writes the version once
  auto loaded = std::make_unique<qzt::ShowData>();
  for (auto _ : state) {
    bool ok = qzt::LoadAll(dir.folder(), *loaded, env, result);
    benchmark::DoNotOptimize(ok);
    if (!ok) state.SkipWithError("load failed");
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) *
                          static_cast<int64_t>(qzt::kCueFileSizeExtended + qzt::kScnFileSize));
}
BENCHMARK(BM_LoadAll)->Unit(benchmark::kMillisecond);

void BM_SaveAll(benchmark::State& state) {
  TempDataSet dir;
  auto data = FullShow();
  qzt::EnvRecord env;
  qzt::SetEnvRecordDefaults(env);
  for (auto _ : state) {
    bool ok = qzt::SaveAllTables(dir.folder(), *data, env, qzt::EnvSaveInput{});
    benchmark::DoNotOptimize(ok);
    if (!ok) state.SkipWithError("save failed");
  }
}
BENCHMARK(BM_SaveAll)->Unit(benchmark::kMillisecond);

void BM_SaveSceneSlot(benchmark::State& state) {
  TempDataSet dir;
  auto data = FullShow();
  qzt::SaveScenes(dir.folder(), *data);
  for (auto _ : state) benchmark::DoNotOptimize(qzt::SaveSceneSlot(dir.folder(), *data, 1999));
}
BENCHMARK(BM_SaveSceneSlot)->Unit(benchmark::kMillisecond);

void BM_SortCueProgramByTime(benchmark::State& state) {
  auto data = FullShow();
  for (auto _ : state) {
    state.PauseTiming();
    for (int i = 0; i < qzt::kCueLinesMax; ++i) {
      data->Cues.Lines[0][i].StartTime = static_cast<uint32_t>((qzt::kCueLinesMax - i) * 100);
    }
    state.ResumeTiming();
    data->SortCueProgramByTime(0);
  }
}
BENCHMARK(BM_SortCueProgramByTime)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
