// Choosing, building and writing a report.
#include "showdata/Reports.h"

#include <cerrno>
#include <cstring>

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

std::string BuildReport(const ReportRequest& request, const ShowData& data, int timeUnit,
                        bool exChasePart) {
  switch (request.kind) {
    case ReportKind::SceneNames: return SceneNamesReport(data.Scenes);
    case ReportKind::SceneDump: return SceneDumpReport(data.Scenes);
    case ReportKind::Chases: return ChaseReport(data.Chases, data.Scenes);
    case ReportKind::CueProgram:
      return CueProgramReport(data.Cues, data.Scenes, request.program, timeUnit, exChasePart);
    case ReportKind::TimeTables: return TimeTableReport(data.TimeTables, data.Cues);
    case ReportKind::AnnualTimer: return AnnualTimerReport(data.Annual, data.TimeTables);
    case ReportKind::Patch: return PatchReport(data.Patch);
  }
  return {};
}

bool WriteReport(const ReportRequest& request, const ShowData& data, int timeUnit,
                 const std::string& outPath, std::string& error, bool exChasePart) {
  if (request.kind == ReportKind::CueProgram &&
      (request.program < 0 || request.program >= kCuePrograms)) {
    error = "invalid cue program number " + std::to_string(request.program + 1);
    return false;
  }
  std::string bytes = BuildReport(request, data, timeUnit, exChasePart);
  errno = 0;
  if (!WriteFileAtomic(outPath, bytes)) {
    int code = errno;
    error = "cannot write " + outPath + (code ? std::string(": ") + std::strerror(code) : "");
    return false;
  }
  error.clear();
  return true;
}

}  // namespace qzt
