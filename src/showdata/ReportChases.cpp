// Chase list report.
#include <algorithm>

#include "showdata/ReportText.h"
#include "showdata/Reports.h"
#include "util/TextFormat.h"

namespace qzt {
namespace {

constexpr std::size_t kChaseRule = 76;
constexpr int kStepsPerLine = 10;
const std::string kStepIndent(9, ' ');

// "%5d" of the step's scene number; " ????" when the slot lies outside the scene table.
std::string StepText(const SceneTable& scenes, int16_t slot) {
  if (slot < 0 || slot >= kSceneSlots) return " ????";
  return StrPrintf("%5d", scenes.Slots[slot].Number);
}

}  // namespace

std::string ChaseReport(const ChaseTable& chases, const SceneTable& scenes) {
  ReportText report;
  report.Utf8Line("チェイス・データ一覧");
  report.Utf8Line("No.  ｻｲｽﾞ 名前");
  report.Rule(kChaseRule);
  for (int chase = 0; chase < kChases; ++chase) {
    const ChaseRecord& record = chases.Records[chase];
    if (record.StepCount == 0) continue;
    std::string name = PadColumns(FieldBytes(record.Name, kNameWidth), 20);
    report.Line(StrPrintf("%3d :%3d  ", chase + 1, record.StepCount) + name + "  ");
    // A damaged count above 200 must not read past the step array.
    int steps = std::min<int>(record.StepCount, kChaseStepsMax);
    std::string line = kStepIndent;
    for (int step = 0; step < steps; ++step) {
      line += StepText(scenes, record.Steps[step]);
      if (step % kStepsPerLine == kStepsPerLine - 1) {
        report.Line(line);
        line = kStepIndent;
      }
    }
    if (line != kStepIndent) report.Line(line);
    report.EmptyLine();
  }
  report.Rule(kChaseRule);
  return report.Take();
}

}  // namespace qzt
