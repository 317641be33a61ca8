// Choosing, building and writing a report.
#include "showdata/Reports.h"

#include "util/FileIo.h"

namespace qzt {

std::optional<ReportRequest> ParseReportKind(std::string_view word) {
  if (word == "scenes") return ReportRequest{ReportKind::SceneNames};
  if (word == "dump") return ReportRequest{ReportKind::SceneDump};
  if (word == "chases") return ReportRequest{ReportKind::Chases};
  if (word == "timetables") return ReportRequest{ReportKind::TimeTables};
  if (word == "annual") return ReportRequest{ReportKind::AnnualTimer};
  if (word == "patch") return ReportRequest{ReportKind::Patch};
  if (word.size() == 4 && word.substr(0, 3) == "cue" && word[3] >= '1' && word[3] <= '8') {
    return ReportRequest{ReportKind::CueProgram, word[3] - '1'};
  }
  return std::nullopt;
}

std::string BuildReport(const ReportRequest& request, const ShowData& data,
                        const EnvironmentData& settings) {
  switch (request.kind) {
    case ReportKind::SceneNames: return SceneNamesReport(data.Scenes);
    case ReportKind::SceneDump: return SceneDumpReport(data.Scenes);
    case ReportKind::Chases: return ChaseReport(data.Chases, data.Scenes);
    case ReportKind::CueProgram:
      return CueProgramReport(data.Cues, data.Scenes, request.program, settings.Env.TimeUnit,
                              settings.ExChasePart);
    case ReportKind::TimeTables: return TimeTableReport(data.TimeTables, data.Cues);
    case ReportKind::AnnualTimer: return AnnualTimerReport(data.Annual, data.TimeTables);
    case ReportKind::Patch: return PatchReport(data.Patch);
  }
  return {};
}

bool WriteReport(const ReportRequest& request, const ShowData& data,
                 const EnvironmentData& settings, const std::string& outPath, std::string& error) {
  if (request.kind == ReportKind::CueProgram &&
      (request.program < 0 || request.program >= kCuePrograms)) {
    error = "不正なプログラムNo.です";
    return false;
  }
  if (!WriteFileAtomic(outPath, BuildReport(request, data, settings))) {
    error = "レポートファイルの出力に失敗しました: " + outPath;
    return false;
  }
  error.clear();
  return true;
}

}  // namespace qzt
