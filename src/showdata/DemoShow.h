#pragma once
// A small complete show for a first start: eight scenes, a chase of them, cue program 1
// playing them on its time line (repeating), time table 1 starting that program at once and
// again at sunset, and an annual-timer entry that picks time table 1 on every day. Auto start
// is on, so the program runs it by itself and something moves on the output at once.
#include "showdata/ShowData.h"

namespace qzt {

inline constexpr int kDemoScenes = 8;
inline constexpr int kDemoProgram = 0;  // cue program 1
inline constexpr int kDemoTable = 0;    // time table 1
inline constexpr int kDemoChase = 0;    // chase 1

// Level of channel `channel` (0-based) in demo scene `scene` (1..8): a light running over
// channels 1..8 with soft neighbours, and a wash on channels 9..16 growing with the scene.
uint8_t DemoSceneLevel(int scene, int channel);

// Fills freshly reset tables (a new ShowData) and the ENV record with the demo show.
void FillDemoShow(ShowData& data, EnvRecord& env);

}  // namespace qzt
