#include "screens/editors/ChaseStepEdits.h"

#include <algorithm>
#include <cstring>

namespace qzt {
namespace {
int UsedSteps(const ChaseRecord& c) { return std::min<int>(c.StepCount, kChaseStepsMax); }
}  // namespace

void InsertChaseStep(ChaseRecord& chase, int k, int slot) {
  const int used = UsedSteps(chase);
  k = std::clamp(k, 0, std::min(used, kChaseStepsMax - 1));
  for (int i = kChaseStepsMax - 1; i > k; --i) chase.Steps[i] = chase.Steps[i - 1];
  chase.Steps[k] = static_cast<int16_t>(slot);
  chase.StepCount = static_cast<uint8_t>(std::min(used + 1, kChaseStepsMax));
}

void ReverseChaseSteps(ChaseRecord& chase) {
  const int used = UsedSteps(chase);
  for (int i = 0, j = used - 1; i < j; ++i, --j) {
    const int16_t t = chase.Steps[i];
    chase.Steps[i] = chase.Steps[j];
    chase.Steps[j] = t;
  }
}

void ClearChaseSteps(ChaseRecord& chase) {
  chase.StepCount = 0;
  std::memset(chase.Steps, 0xFF, sizeof chase.Steps);
}

void CopyChaseSteps(const ChaseRecord& from, ChaseRecord& to) {
  to.StepCount = from.StepCount;
  std::memcpy(to.Steps, from.Steps, sizeof to.Steps);
}

}  // namespace qzt
