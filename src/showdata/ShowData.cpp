#include "showdata/ShowData.h"

#include <algorithm>
#include <cstring>
#include <numeric>
#include <vector>

#include "util/ShiftJis.h"

namespace qzt {
namespace {

bool ValidSlot(int slot) { return slot >= 0 && slot < kSceneSlots; }
bool ValidChase(int chase) { return chase >= 0 && chase < kChases; }
bool ValidLineArray(int program) { return program >= 0 && program < kCueLineArrays; }
bool ValidProgram(int program) { return program >= 0 && program < kCuePrograms; }
bool ValidTable(int table) { return table >= 0 && table < kTimeTables; }
bool ValidAnnual(int entry) { return entry >= 0 && entry < kAnnualEntries; }

// A StepCount read from a file may be anything a byte holds.
int UsedSteps(const ChaseRecord& c) { return std::min<int>(c.StepCount, kChaseStepsMax); }

int CountDates(const DateList& dates) {
  int n = 0;
  while (n < kAnnualDates && dates[n] != -1) ++n;
  return n;
}

}  // namespace

ShowData::ShowData() {
  // The clipboards start zero; every table starts as after "データの初期化".
  std::memset(&Chases.Clipboard, 0, sizeof(Chases.Clipboard));
  std::memset(Cues.Lines[kCuePrograms], 0, sizeof(Cues.Lines[kCuePrograms]));
  std::memset(Cues.CueProgramName, 0, sizeof(Cues.CueProgramName));
  Cues.Extended = 0;
  Cues.MaxCues = kCueLinesCompatible;
  ResetScenes();
  ResetChases();
  ResetCuePrograms();
  ResetTimeTables();
  ResetAnnualTimer();
  ResetPatch();
  ResetAttributesAndLimits();
  ResetEvents();
}

// --- scenes ---

int ShowData::FindScene(int number) const {
  if (number < 1 || number > kSceneNumberMax) return -1;
  for (int slot = 0; slot < kSceneSlots; ++slot) {
    if (Scenes.Slots[slot].Number == number) return slot;
  }
  return -1;
}

int ShowData::FindOrCreateScene(int number) {
  if (number < 1 || number > kSceneNumberMax) return -1;
  int slot = FindScene(number);
  if (slot >= 0) return slot;
  for (slot = 0; slot < kSceneSlots; ++slot) {
    SceneRecord& s = Scenes.Slots[slot];
    if (s.Number != -1) continue;
    s.Number = static_cast<int16_t>(number);
    std::memset(s.Name, 0, sizeof(s.Name));
    std::memset(s.Levels, 0, sizeof(s.Levels));
    return slot;
  }
  return -1;
}

bool ShowData::CopyScene(int slot, SceneRecord& out) const {
  if (!ValidSlot(slot)) {
    std::memset(&out, 0, sizeof(out));
    out.Number = -1;
    return false;
  }
  out = Scenes.Slots[slot];
  return true;
}

int ShowData::SceneNumber(int slot) const {
  return ValidSlot(slot) ? Scenes.Slots[slot].Number : -1;
}

std::string ShowData::SceneName(int slot) const {
  if (!ValidSlot(slot)) return {};
  return ReadSjisField(Scenes.Slots[slot].Name, kNameWidth);
}

bool ShowData::SceneLevels(int slot, uint8_t levels[kChannels]) const {
  if (!ValidSlot(slot)) {
    std::memset(levels, 0, kChannels);
    return false;
  }
  std::memcpy(levels, Scenes.Slots[slot].Levels, kChannels);
  return true;
}

// --- chases ---

void ShowData::DeleteChaseStep(int chase, int step) {
  if (!ValidChase(chase)) return;
  ChaseRecord& c = Chases.Records[chase];
  int used = UsedSteps(c);
  if (step < 0 || step >= used) return;
  for (int k = step; k < used - 1; ++k) c.Steps[k] = c.Steps[k + 1];
  c.Steps[used - 1] = -1;
  c.StepCount = static_cast<uint8_t>(used - 1);
}

void ShowData::OpenChaseGap(int chase, int step) {
  if (!ValidChase(chase)) return;
  ChaseRecord& c = Chases.Records[chase];
  int used = UsedSteps(c);
  if (step < 0 || step > used || used >= kChaseStepsMax) return;
  for (int k = used; k > step; --k) c.Steps[k] = c.Steps[k - 1];
  c.StepCount = static_cast<uint8_t>(used + 1);
}

// --- cue programs ---

int ShowData::CueProgramSize(int program) const {
  if (!ValidLineArray(program)) return 0;
  const CueLine* lines = Cues.Lines[program];
  int limit = std::clamp<int>(Cues.MaxCues, 0, kCueLinesMax);
  int n = 0;
  while (n < limit && lines[n].Type != CueTypeEmpty) ++n;
  return n;
}

void ShowData::ClearCueProgram(int program) {
  if (!ValidLineArray(program)) return;
  CueLine* lines = Cues.Lines[program];
  for (int i = 0; i < kCueLinesMax; ++i) {
    CueLine& l = lines[i];
    l.Type = CueTypeEmpty;
    l.CueNo = static_cast<uint32_t>(10 * (i + 1));
    l.StartTime = 0;
    l.PartMask = 0;
    std::memset(l.Param, 0, sizeof(l.Param));
  }
  lines[0].Type = CueTypeBlank;
}

int ShowData::FindCueLine(int program, uint32_t cueNo) const {
  if (!ValidLineArray(program)) return -1;
  int limit = std::clamp<int>(Cues.MaxCues, 0, kCueLinesMax);
  for (int i = 0; i < limit; ++i) {
    if (Cues.Lines[program][i].CueNo == cueNo) return i;
  }
  return -1;
}

int ShowData::FindCueOrderFault(int program) const {
  int n = CueProgramSize(program);
  const CueLine* lines = ValidLineArray(program) ? Cues.Lines[program] : nullptr;
  for (int i = 1; i < n; ++i) {
    if (lines[i].CueNo < lines[i - 1].CueNo) return i;
  }
  return -1;
}

void ShowData::SortCueProgramByTime(int program) {
  int n = CueProgramSize(program);
  if (n < 2) return;
  CueLine* lines = Cues.Lines[program];
  // The exchange sort over every pair (i, j) that swaps when line i is later, or equally
  // timed but originally below line j, orders by the strict key (StartTime, position):
  // its result is the stable order by StartTime, reached here in n log n.
  std::vector<int> order(static_cast<std::size_t>(n));
  std::iota(order.begin(), order.end(), 0);
  std::stable_sort(order.begin(), order.end(), [lines](int a, int b) {
    return lines[a].StartTime < lines[b].StartTime;
  });
  std::vector<CueLine> sorted(static_cast<std::size_t>(n));
  for (int i = 0; i < n; ++i) sorted[static_cast<std::size_t>(i)] = lines[order[static_cast<std::size_t>(i)]];
  for (int i = 0; i < n; ++i) {
    uint32_t cueNo = lines[i].CueNo;  // cue numbers stay at their positions
    lines[i] = sorted[static_cast<std::size_t>(i)];
    lines[i].CueNo = cueNo;
  }
}

void ShowData::ComputePartMask(int program) {
  if (!ValidLineArray(program)) return;
  int limit = std::clamp<int>(Cues.MaxCues, 0, kCueLinesMax);
  uint16_t mask = 0;
  for (int i = 0; i < limit; ++i) {
    CueLine& l = Cues.Lines[program][i];
    int part = PartIndex(l.Param[0]);
    switch (l.Type) {
      case CueTypeEmpty:
        mask = 0;
        break;
      case CueTypeScene: {
        bool any = ParamI16(l.Param + 6) != -1 || ParamI16(l.Param + 8) != -1 ||
                   ParamI16(l.Param + 10) != -1;
        uint16_t bit = static_cast<uint16_t>(1u << part);
        mask = any ? static_cast<uint16_t>(mask | bit) : static_cast<uint16_t>(mask & ~bit);
        break;
      }
      case CueTypeChase:
      case CueTypeChaseFade: {
        uint16_t bit = static_cast<uint16_t>(1u << (8 + part));
        bool running = ParamI16(l.Param + 6) != -1;
        mask = running ? static_cast<uint16_t>(mask | bit) : static_cast<uint16_t>(mask & ~bit);
        break;
      }
      default:
        break;
    }
    l.PartMask = mask;
  }
}

// --- time tables ---

int ShowData::TimeTableSize(int table) const {
  if (!ValidTable(table)) return 0;
  int n = 0;
  while (n < kTimeTableEntries && TimeTables.Tables[table].Entries[n].Kind != kEntryEnd) ++n;
  return n;
}

void ShowData::ClearTimeTableEntry(int table, int entry) {
  if (!ValidTable(table) || entry < 0 || entry >= kTimeTableEntries) return;
  TimeTableEntry& e = TimeTables.Tables[table].Entries[entry];
  e.Kind = kEntryEnd;
  e.Time = 0;
  e.State = 0;
  e.Program = -1;
  e.ClockSource = 1;
  e.TopLine = 0;
  e.EndLine = 0;
  e.RunMode = 0;
  std::memset(e.Contacts, 0, sizeof(e.Contacts));
}

// --- annual timer ---

int ShowData::AnnualTimerSize() const {
  int n = 0;
  while (n < kAnnualEntries && Annual.Entries[n].FirstDate != -1) ++n;
  return n;
}

int ShowData::IncludeDateCount(int entry) const {
  return ValidAnnual(entry) ? CountDates(CopyOfArray(Annual.Entries[entry], &AnnualTimerEntry::IncludeDates)) : 0;
}

int ShowData::ExcludeDateCount(int entry) const {
  return ValidAnnual(entry) ? CountDates(CopyOfArray(Annual.Entries[entry], &AnnualTimerEntry::ExcludeDates)) : 0;
}

void ShowData::ClearAnnualEntry(int entry) {
  if (!ValidAnnual(entry)) return;
  AnnualTimerEntry& e = Annual.Entries[entry];
  e.FirstDate = -1;
  e.LastDate = -1;
  e.WeekMask = 0;
  e.DayMask = 0;
  // The date lists and TimeTableNo: 402 bytes of 0xFF.
  std::memset(e.IncludeDates, 0xFF, sizeof(e.IncludeDates));
  std::memset(e.ExcludeDates, 0xFF, sizeof(e.ExcludeDates));
  e.TimeTableNo = -1;
}

void ShowData::SortAnnualTimer() {
  // A plain exchange sort: it is not stable, and entries with equal dates end up in the
  // order this very procedure gives them, as they always have.
  int n = AnnualTimerSize();
  for (int i = 0; i < n - 1; ++i) {
    for (int j = i + 1; j < n; ++j) {
      if (Annual.Entries[i].FirstDate > Annual.Entries[j].FirstDate) {
        std::swap(Annual.Entries[i], Annual.Entries[j]);
      }
    }
  }
}

// --- initialisation in memory ---

void ShowData::ResetScenes() {
  for (SceneRecord& s : Scenes.Slots) {
    s.Number = -1;
    std::memset(s.Name, 0, sizeof(s.Name));
    std::memset(s.Levels, 0, sizeof(s.Levels));
  }
}

void ShowData::ResetChases() {
  for (ChaseRecord& c : Chases.Records) {
    std::memset(c.Name, 0, sizeof(c.Name));
    c.StepCount = 0;
    std::memset(c.Steps, 0xFF, sizeof(c.Steps));
  }
}

void ShowData::ResetCuePrograms() {
  for (int p = 0; p < kCuePrograms; ++p) ResetCueProgram(p);
}

void ShowData::ResetCueProgram(int program) {
  if (!ValidProgram(program)) return;
  Cues.CueProgramName[program][0] = '\0';
  ClearCueProgram(program);
}

void ShowData::ResetTimeTables() {
  for (int t = 0; t < kTimeTables; ++t) {
    WriteSjisField(TimeTables.Tables[t].Name, kLongNameWidth, "no name");
    for (int e = 0; e < kTimeTableEntries; ++e) ClearTimeTableEntry(t, e);
  }
}

void ShowData::ResetAnnualTimer() {
  for (int e = 0; e < kAnnualEntries; ++e) ClearAnnualEntry(e);
}

void ShowData::ResetPatch() {
  for (int i = 0; i < kChannels; ++i) {
    Patch.Stored[i] = static_cast<int16_t>(i);
    Patch.Effective[i] = static_cast<int16_t>(i);
  }
}

void ShowData::ResetAttributesAndLimits() {
  std::memset(Attributes.Attr, 0, sizeof(Attributes.Attr));
  std::memset(Attributes.Limit, 255, sizeof(Attributes.Limit));
}

void ShowData::ResetEvents() {
  for (EventEntry& e : Events.Entries) {
    std::memset(&e, 0, sizeof(e));
    e.Accept = 1;
    e.State = 0;
    e.Program = -1;
    e.ClockSource = 1;
  }
  Events.Entries[0].Accept = 4;
  Events.Entries[1].Accept = 4;
}

void SetEnvRecordDefaults(EnvRecord& env) {
  std::memset(&env, 0, sizeof(env));
  env.AreaNoCopy = 13;
  env.Buzzer = 1;
  env.AutoStart = 0;
  WriteSjisField(env.DataTitle, kNameWidth, "no name");
  env.GenLevel = 50;
  env.LastRun = LastRunParams{0, 0, 0, 0};
  for (int i = 0; i < 8; ++i) {
    env.ComParamA[i] = 12;
    env.ComParamB[i] = 3;
  }
}

}  // namespace qzt
