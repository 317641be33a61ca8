#pragma once
// Where the run screens read the local date and time: the engine's wall clock in the
// program, a fixed time in tests.
#include <functional>

#include "engine/EngineSteps.h"

namespace qzt {

using WallClockFn = std::function<WallTime()>;

}  // namespace qzt
