#pragma once
// The schedule editors over the run screens' fixture (scripted dialogs, fixed wall clock
// 2024-06-21 13:05:09, a Friday), with helpers that read the saved SHD and TPR records.
#include <cstring>
#include <string>
#include <vector>

#include "../RunScreenFixture.h"
#include "screens/calendar/CalendarEditors.h"
#include "screens/calendar/CalendarEdits.h"
#include "showdata/DataSetFiles.h"
#include "util/FileIo.h"

namespace qzt {

// One step of a key script: a key (with shift state), or a line typed into the next input.
struct Step {
  int key = 0;
  const char* typed = nullptr;  // answered to the next line input, before the key is sent
  ShiftState shift = shift::None;
  bool cancel = false;  // the input the key opens is left with Esc
};
inline Step K(int key, ShiftState shift = shift::None) { return Step{key, nullptr, shift}; }
// The digit key `key` with `text` typed into the input it opens (text holds the whole value).
inline Step T(int key, const char* text) { return Step{key, text, shift::None}; }
inline Step C(int key) { return Step{key, nullptr, shift::None, true}; }

class CalendarEditorFixture : public RunScreenFixture {
 public:
  CalendarEditorFixture() : editors(context, [this] { return now; }) {}

  void Keys(const std::vector<Step>& steps) {
    for (const Step& s : steps) {
      if (s.typed) services.dialogs.TypeLine(s.typed);
      if (s.cancel) services.dialogs.CancelLine();
      Press(s.key, s.shift);
    }
  }

  // The bytes of a record as the file holds it; empty when the file is missing.
  template <typename Record>
  std::string SavedRecord(DataFile file, std::size_t index) {
    auto bytes = ReadWholeFile(DataFilePath(folder.path(), file));
    if (!bytes || bytes->size() < (index + 1) * sizeof(Record)) return {};
    return bytes->substr(index * sizeof(Record), sizeof(Record));
  }
  template <typename Record>
  static std::string BytesOf(const Record& r) {
    return std::string(reinterpret_cast<const char*>(&r), sizeof r);
  }

  // An annual timer record as a new entry starts (cleared), with these fields.
  static AnnualTimerEntry AnnualRecord(int32_t first, int32_t last, int weeks = 0, int days = 0,
                                       int table = -1) {
    AnnualTimerEntry e;
    std::memset(&e, 0xFF, sizeof e);
    e.FirstDate = first;
    e.LastDate = last;
    e.WeekMask = static_cast<int16_t>(weeks);
    e.DayMask = static_cast<int16_t>(days);
    e.TimeTableNo = static_cast<int16_t>(table);
    return e;
  }
  void PutAnnual(int index, const AnnualTimerEntry& e) { data->Annual.Entries[index] = e; }

  // A time-table row: a fixed time without a program unless changed after.
  TimeTableEntry& Row(int table, int row) { return data->TimeTables.Tables[table].Entries[row]; }
  TimeTableEntry& PutRow(int table, int row, int16_t kind, int32_t time) {
    data->ClearTimeTableEntry(table, row);
    Row(table, row).Kind = kind;
    Row(table, row).Time = time;
    return Row(table, row);
  }
  static int32_t Hms(int h, int m, int s) { return ((h * 60 + m) * 60 + s) * 100; }

  CalendarEditors editors;
};

}  // namespace qzt
