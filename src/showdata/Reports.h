#pragma once
// Plain-text listings of the show data for printing and archiving. Every report is Shift-JIS
// text, lines ended by CR LF, no byte-order mark; the columns are laid out for a monospaced
// font in which a half-width character takes one column and a full-width character two.
// Reports only read the tables.
#include <optional>
#include <string>
#include <string_view>

#include "showdata/EnvironmentData.h"
#include "showdata/ShowData.h"

namespace qzt {

// Shown after a report has been written.
inline constexpr const char* kReportWrittenMessage = "レポートファイルを出力しました";

enum class ReportKind { SceneNames, SceneDump, Chases, CueProgram, TimeTables, AnnualTimer, Patch };

struct ReportRequest {
  ReportKind kind;
  int program = 0;  // 0..7, for CueProgram
};

// "scenes", "dump", "chases", "cue1".."cue8", "timetables", "annual", "patch".
std::optional<ReportRequest> ParseReportKind(std::string_view word);

// Builds the report's bytes with the settings that shape it: the time unit of the ENV record
// and whether chase parts D and E exist (columns of the cue report). A CueProgram request with
// a program outside 0..7 gives an empty string.
std::string BuildReport(const ReportRequest& request, const ShowData& data,
                        const EnvironmentData& settings);

// Builds the report and writes it in one piece (atomic replace). False, with a one-line
// error text for the operator, when the file cannot be written or the request is invalid.
bool WriteReport(const ReportRequest& request, const ShowData& data,
                 const EnvironmentData& settings, const std::string& outPath, std::string& error);

// ---- one builder per report ----

// Every used scene slot ordered by Number: names only.
std::string SceneNamesReport(const SceneTable& scenes);
// As the names report, each scene followed by its 512 levels in percent.
std::string SceneDumpReport(const SceneTable& scenes);
// Chases 1..200 that have steps, with the scene number of every step.
std::string ChaseReport(const ChaseTable& chases, const SceneTable& scenes);
// Cue program `program` (0..7) line by line; "" for a program outside 0..7.
std::string CueProgramReport(const CueStore& cues, const SceneTable& scenes, int program,
                             int timeUnit, bool exChasePart);
// Every time table that has entries.
std::string TimeTableReport(const TimeTableSet& tables, const CueStore& cues);
// The annual timer entries before the first empty one.
std::string AnnualTimerReport(const AnnualTimer& annual, const TimeTableSet& tables);
// The stored patch of output channels 1..512.
std::string PatchReport(const PatchTable& patch);

}  // namespace qzt
