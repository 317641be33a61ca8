#pragma once
// The one set of show tables an operator prepares, held in memory for the whole run.
// Records are plain data: they never save themselves (see DataSetFiles) and know nothing
// of screens or of what the engine is playing.
#include <cstdint>
#include <string>

#include "showdata/Records.h"

namespace qzt {

struct SceneTable {
  SceneRecord Slots[kSceneSlots];  // addressed by SceneSlot 0..1999
};

struct ChaseTable {
  ChaseRecord Records[kChases];  // chases 1..200
  ChaseRecord Clipboard;         // the chase editor's clipboard, never saved
};

struct CueStore {
  // Arrays 0..7 are cue programs 1..8, array 8 is the cue editor's clipboard (never saved).
  CueLine Lines[kCueLineArrays][kCueLinesMax];
  char CueProgramName[kCuePrograms][kLongNameWidth];
  uint8_t Extended = 0;  // 1 when MaxCues is 9999
  int32_t MaxCues = kCueLinesCompatible;
};

struct TimeTableSet {
  TimeTable Tables[kTimeTables];
};

struct AnnualTimer {
  AnnualTimerEntry Entries[kAnnualEntries];
};

struct PatchTable {
  int16_t Stored[kChannels];     // saved in the PAT file
  int16_t Effective[kChannels];  // what the composition reads
};

// Channel attributes followed in memory by the output limits (the ATR and LMT files).
struct AttrTable {
  uint8_t Attr[kChannels];
  uint8_t Limit[kChannels];
};

struct EventTable {
  EventEntry Entries[kEventEntries];
};

// Far too large for the stack: create it with std::make_unique<ShowData>().
// A new ShowData holds the initial contents of every table (as after "データの初期化").
class ShowData {
 public:
  ShowData();

  SceneTable Scenes;
  ChaseTable Chases;
  CueStore Cues;
  TimeTableSet TimeTables;
  AnnualTimer Annual;
  PatchTable Patch;
  AttrTable Attributes;
  EventTable Events;

  // --- scenes ---
  int FindScene(int number) const;    // SceneSlot or -1
  int FindOrCreateScene(int number);  // -1 for a number outside 1..9999 or a full table
  // Copy a slot out: a slot outside 0..1999 yields Number -1, empty name, zero levels, false.
  bool CopyScene(int slot, SceneRecord& out) const;
  int SceneNumber(int slot) const;
  std::string SceneName(int slot) const;  // UTF-8
  bool SceneLevels(int slot, uint8_t levels[kChannels]) const;

  // --- chases ---
  void DeleteChaseStep(int chase, int step);
  void OpenChaseGap(int chase, int step);

  // --- cue programs (index 0..7; 8 is the clipboard) ---
  int CueProgramSize(int program) const;
  void ClearCueProgram(int program);
  int FindCueLine(int program, uint32_t cueNo) const;
  int FindCueOrderFault(int program) const;
  void SortCueProgramByTime(int program);
  void ComputePartMask(int program);

  // --- time tables ---
  int TimeTableSize(int table) const;
  void ClearTimeTableEntry(int table, int entry);

  // --- annual timer ---
  int AnnualTimerSize() const;
  int IncludeDateCount(int entry) const;
  int ExcludeDateCount(int entry) const;
  void ClearAnnualEntry(int entry);
  void SortAnnualTimer();

  // --- initialisation in memory (DataSetFiles saves each table right after) ---
  void ResetScenes();
  void ResetChases();
  void ResetCuePrograms();  // all 8 programs and their names; MaxCues and Extended kept
  void ResetCueProgram(int program);
  void ResetTimeTables();
  void ResetAnnualTimer();
  void ResetPatch();
  void ResetAttributesAndLimits();
  void ResetEvents();
};

// EnvRecord defaults of a new data set.
void SetEnvRecordDefaults(EnvRecord& env);

}  // namespace qzt
