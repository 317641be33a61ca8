/*
 * Finds the first cue line and the first chase that refer to a scene slot and words the result for
 * display. FindSceneUsage fills a SceneUsage, whose -1 fields mean no hit, and SceneUsageText
 * reads the cue number back from the same data.
 */
#include "screens/lists/SceneUsage.h"

#include <algorithm>
#include <cstring>

#include "util/TextFormat.h"

namespace qzt {
namespace {

// The three scene slots of a scene cue line sit at P[6], P[8] and P[10].
bool CueUsesSlot(const CueLine& line, int slot) {
  for (int offset : {6, 8, 10}) {
    int16_t s;
    std::memcpy(&s, line.Param + offset, sizeof s);
    if (s == slot) return true;
  }
  return false;
}

}  // namespace

SceneUsage FindSceneUsage(const ShowData& data, int slot) {
  SceneUsage usage;
  // Without this test a slot of -1 would match fields that hold -1.
  if (slot < 0 || slot >= kSceneSlots) return usage;
  const int maxCues = std::clamp<int>(data.Cues.MaxCues, 0, kCueLinesMax);
  for (int p = 0; p < kCuePrograms && !usage.InCue(); ++p) {
    for (int i = 0; i < maxCues; ++i) {
      const CueLine& line = data.Cues.Lines[p][i];
      if (line.Type == CueTypeEmpty) break;
      if (line.Type == CueTypeScene && CueUsesSlot(line, slot)) {
        usage.program = p;
        usage.line = i;
        // Leaves only the line loop; InCue in the outer condition ends the search over programs.
        break;
      }
    }
  }
  for (int c = 0; c < kChases && !usage.InChase(); ++c) {
    const ChaseRecord& chase = data.Chases.Records[c];
    const int steps = std::min<int>(chase.StepCount, kChaseStepsMax);
    for (int s = 0; s < steps; ++s) {
      if (chase.Steps[s] == slot) {
        usage.chase = c;
        break;
      }
    }
  }
  return usage;
}

std::string SceneUsageText(const ShowData& data, const SceneUsage& usage) {
  if (!usage.Used()) return "未使用";
  std::string text;
  if (usage.InCue()) {
    const uint32_t cueNo = data.Cues.Lines[usage.program][usage.line].CueNo;
    text += "ｷｭｰ[" + StrPrintf("%2d:", usage.program + 1);
    // Cue numbers are stored in tenths: 125 prints "  12.5]" and 120 prints "  12. ]", both
    // equally wide.
    text += cueNo % 10 == 0 ? StrPrintf("%4d. ]", static_cast<int>(cueNo / 10))
                            : StrPrintf("%4d.%1d]", static_cast<int>(cueNo / 10),
                                        static_cast<int>(cueNo % 10));
  }
  if (usage.InCue() && usage.InChase()) text += "/  ";
  if (usage.InChase()) text += "ﾁｪｲｽ[" + StrPrintf("%3d]", usage.chase + 1);
  return text;
}

}  // namespace qzt
