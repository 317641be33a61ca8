#pragma once
// A scene cue as the cue editor writes it: one scene on a part, no fade, straight curve.
#include <cstdint>

#include "showdata/Records.h"

namespace qzt {

// `startTime` in 1/100 s; the cue number and the start time are also what the run screen shows.
inline void SetSceneCue(CueLine& line, char part, int slot, uint32_t cueNo = 0,
                        uint32_t startTime = 0) {
  line.Type = CueTypeScene;
  line.CueNo = cueNo;
  line.StartTime = startTime;
  line.Param[0] = static_cast<uint8_t>(part);
  SetParamU32(line.Param + 1, 0);  // no fade
  line.Param[5] = 'N';
  SetParamU16(line.Param + 6, static_cast<uint16_t>(slot));
  SetParamU16(line.Param + 8, 0xFFFF);  // no second and third scene
  SetParamU16(line.Param + 10, 0xFFFF);
}

}  // namespace qzt
