// Scene names and scene dump reports.
#include <algorithm>
#include <vector>

#include "showdata/ReportText.h"
#include "showdata/Reports.h"
#include "util/TextFormat.h"

namespace qzt {
namespace {

constexpr std::size_t kSceneRule = 74;
constexpr int kLevelsPerLine = 20;
const std::string kLevelIndent = "    ";

// Used slots ordered by scene number.
std::vector<int> SlotsByNumber(const SceneTable& scenes) {
  std::vector<int> slots;
  for (int slot = 0; slot < kSceneSlots; ++slot) {
    if (scenes.Slots[slot].Number != -1) slots.push_back(slot);
  }
  std::stable_sort(slots.begin(), slots.end(), [&](int a, int b) {
    return scenes.Slots[a].Number < scenes.Slots[b].Number;
  });
  return slots;
}

// "    " + 20 levels per line, two blanks after the 10th; the last line holds the rest.
void AddLevelLines(ReportText& report, const uint8_t (&levels)[kChannels]) {
  std::string line = kLevelIndent;
  for (int channel = 0; channel < kChannels; ++channel) {
    int column = channel % kLevelsPerLine;
    line += LevelPercentText(levels[channel]);
    line += (column == 9) ? "  " : " ";
    if (column == kLevelsPerLine - 1) {
      report.Line(line);
      line = kLevelIndent;
    }
  }
  if (line != kLevelIndent) report.Line(line);
}

std::string SceneReport(const SceneTable& scenes, bool withLevels) {
  ReportText report;
  report.Utf8Line(withLevels ? "シーンデータのダンプ" : "シーン名一覧");
  report.Utf8Line("  No.  名前");
  report.Rule(kSceneRule);
  for (int slot : SlotsByNumber(scenes)) {
    const SceneRecord& scene = scenes.Slots[slot];
    report.Line(StrPrintf("%4d : ", scene.Number) + FieldBytes(scene.Name, kNameWidth));
    if (withLevels) {
      AddLevelLines(report, scene.Levels);
      report.EmptyLine();
    }
  }
  report.Rule(kSceneRule);
  return report.Take();
}

}  // namespace

std::string SceneNamesReport(const SceneTable& scenes) { return SceneReport(scenes, false); }

std::string SceneDumpReport(const SceneTable& scenes) { return SceneReport(scenes, true); }

}  // namespace qzt
