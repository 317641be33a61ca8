#pragma once
// Rewrites of a chase's step array done by the chase editor. Callers run them with the
// engine mutex held: the engine cycle may be playing the same chase.
#include "showdata/Records.h"

namespace qzt {

// The steps from k up to index 198 move up by one (the step at index 199 drops out), step k
// becomes `slot`, and StepCount grows by one up to 200. k beyond StepCount appends.
void InsertChaseStep(ChaseRecord& chase, int k, int slot);
// The order of the StepCount steps reversed.
void ReverseChaseSteps(ChaseRecord& chase);
// No steps: StepCount 0, every entry -1.
void ClearChaseSteps(ChaseRecord& chase);
// StepCount and all 200 entries of `from`; the name of `to` stays.
void CopyChaseSteps(const ChaseRecord& from, ChaseRecord& to);

}  // namespace qzt
