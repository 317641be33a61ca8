#pragma once
// Where a scene is used: the first scene cue line of the cue programs and the first chase
// that name its slot. A scene in use is never deleted from the scene list.
#include <string>

#include "showdata/ShowData.h"

namespace qzt {

struct SceneUsage {
  int program = -1;  // cue program 0..7 of the first scene cue using the slot, or -1
  int line = -1;     // its line
  int chase = -1;    // the first chase 0..199 with the slot among its steps, or -1

  bool InCue() const { return program >= 0; }
  bool InChase() const { return chase >= 0; }
  bool Used() const { return InCue() || InChase(); }
};

// Programs 1..8 in order, each up to its end line or MaxCues; then chases 1..200 in order,
// each over its StepCount steps.
SceneUsage FindSceneUsage(const ShowData& data, int slot);

// "未使用", or "ｷｭｰ[ p:  cue.t]" and / or "ﾁｪｲｽ[ n]" joined by "/  " (UTF-8).
std::string SceneUsageText(const ShowData& data, const SceneUsage& usage);

}  // namespace qzt
