#include "showdata/DemoShow.h"

#include <cstdio>
#include <cstring>

#include "util/ShiftJis.h"

namespace qzt {
namespace {

constexpr uint32_t kTicksPerSecond = 50;    // fade, step and cross times count 20 ms ticks
constexpr uint32_t kSceneInterval = 300;    // centiseconds between the scene cues
constexpr uint8_t kNormalCurve = 'N';

CueLine NewLine(int16_t type, uint32_t startTime) {
  CueLine line{};
  line.Type = type;
  line.StartTime = startTime;
  return line;
}

// Fades scene part A to the scene in `slot` (-1: to nothing).
CueLine SceneCue(uint32_t startTime, int slot, uint32_t fadeTicks) {
  CueLine line = NewLine(CueTypeScene, startTime);
  line.Param[0] = 'A';
  SetParamU32(line.Param + 1, fadeTicks);
  line.Param[5] = kNormalCurve;
  SetParamU16(line.Param + 6, static_cast<uint16_t>(slot));
  SetParamU16(line.Param + 8, static_cast<uint16_t>(-1));
  SetParamU16(line.Param + 10, static_cast<uint16_t>(-1));
  return line;
}

// Starts chase `chase` on chase part A (-1: stops the part).
CueLine ChaseCue(uint32_t startTime, int chase, uint32_t fadeTicks) {
  CueLine line = NewLine(CueTypeChase, startTime);
  line.Param[0] = 'A';
  SetParamU32(line.Param + 1, fadeTicks);
  line.Param[5] = kNormalCurve;
  SetParamU16(line.Param + 6, static_cast<uint16_t>(chase));
  SetParamU16(line.Param + 8, static_cast<uint16_t>(kTicksPerSecond / 2));   // step 0.5 s
  SetParamU16(line.Param + 10, static_cast<uint16_t>(kTicksPerSecond / 5));  // cross 0.2 s
  line.Param[12] = kNormalCurve;
  line.Param[13] = 0;  // forwards, looping
  return line;
}

TimeTableEntry ProgramRow(int16_t kind, int lastLine) {
  TimeTableEntry row{};
  row.Kind = kind;
  row.Time = 0;  // for the sunset row: no offset
  row.State = 0;
  row.Program = kDemoProgram;
  row.ClockSource = 1;  // internal clock
  row.TopLine = 0;
  row.EndLine = static_cast<int16_t>(lastLine);
  row.RunMode = 1;  // repeat
  std::memset(row.Contacts, 0, sizeof row.Contacts);
  return row;
}

}  // namespace

uint8_t DemoSceneLevel(int scene, int channel) {
  if (channel < 8) {
    const int distance = (channel - (scene - 1) + 8) % 8;
    if (distance == 0) return 255;
    if (distance == 1 || distance == 7) return 64;
    return 0;
  }
  if (channel < 16) return static_cast<uint8_t>(scene * 31);
  return 0;
}

void FillDemoShow(ShowData& data, EnvRecord& env) {
  int slots[kDemoScenes];
  for (int scene = 1; scene <= kDemoScenes; ++scene) {
    const int slot = data.FindOrCreateScene(scene);
    SceneRecord& record = data.Scenes.Slots[slot];
    char name[kNameWidth];
    std::snprintf(name, sizeof name, "Demo %d", scene);
    WriteSjisField(record.Name, kNameWidth, name);
    for (int ch = 0; ch < kChannels; ++ch) record.Levels[ch] = DemoSceneLevel(scene, ch);
    slots[scene - 1] = slot;
  }

  ChaseRecord& chase = data.Chases.Records[kDemoChase];
  WriteSjisField(chase.Name, kNameWidth, "Demo chase");
  chase.StepCount = kDemoScenes;
  for (int step = 0; step < kDemoScenes; ++step) chase.Steps[step] = static_cast<int16_t>(slots[step]);

  // The time line: the eight scenes 3 s apart, then the chase over a dark part A for 12 s,
  // then everything fades out and the program starts again from the top.
  int n = 0;
  auto add = [&](CueLine line) {
    line.CueNo = static_cast<uint32_t>(n + 1) * 10;  // cues 1, 2, 3, ...
    data.Cues.Lines[kDemoProgram][n++] = line;
  };
  for (int scene = 0; scene < kDemoScenes; ++scene)
    add(SceneCue(kSceneInterval * scene, slots[scene], kTicksPerSecond));
  const uint32_t chaseStart = kSceneInterval * kDemoScenes;
  add(ChaseCue(chaseStart, kDemoChase, kTicksPerSecond));
  add(SceneCue(chaseStart, -1, kTicksPerSecond));
  add(ChaseCue(chaseStart + 1200, -1, 2 * kTicksPerSecond));
  WriteSjisField(data.Cues.CueProgramName[kDemoProgram], kLongNameWidth, "Demo show");
  data.ComputePartMask(kDemoProgram);
  const int lastLine = n - 1;

  TimeTable& table = data.TimeTables.Tables[kDemoTable];
  WriteSjisField(table.Name, kLongNameWidth, "Demo: now and at sunset");
  table.Entries[0] = ProgramRow(kEntryNoTime, lastLine);
  table.Entries[1] = ProgramRow(kEntrySunset, lastLine);

  AnnualTimerEntry& every = data.Annual.Entries[0];
  every.FirstDate = kEveryYearBit | PackDate(0, 1, 1);
  every.LastDate = kEveryYearBit | PackDate(0, 12, 31);
  every.WeekMask = 0x1F;  // weeks 1..5
  every.DayMask = 0x7F;   // Sunday .. Saturday
  every.TimeTableNo = kDemoTable;

  WriteSjisField(env.DataTitle, kNameWidth, "Demo show");
  env.AutoStart = 1;
}

}  // namespace qzt
