#pragma once
// The show records exactly as they lie in the data-set files: packed, little-endian,
// texts Shift-JIS and NUL-terminated inside their fixed width. These layouts are shared
// with the DOS version of the system and must never change.
#include <array>
#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>

static_assert(std::endian::native == std::endian::little,
              "records are stored in memory exactly as in the little-endian files");

namespace qzt {

constexpr int kSceneSlots = 2000;
constexpr int kSceneNumberMax = 9999;
constexpr int kChases = 200;
constexpr int kChaseStepsMax = 200;
constexpr int kCuePrograms = 8;
constexpr int kCueLineArrays = 9;  // programs 1..8 and the cue editor's clipboard
constexpr int kCueLinesMax = 9999;
constexpr int kCueLinesCompatible = 2000;
constexpr int kTimeTables = 32;
constexpr int kTimeTableEntries = 128;
constexpr int kAnnualEntries = 256;
constexpr int kAnnualDates = 50;
constexpr int kChannels = 512;
constexpr int kEventEntries = 130;
constexpr int kParts = 5;  // scene parts A..E; chase parts A..C, or A..E when extended

constexpr int kNameWidth = 21;         // scene, chase, data-set title, version text
constexpr int kLongNameWidth = 41;     // cue program and time-table names
constexpr int kCueParamWidth = 17;
// A scene whose name is this single byte was made by the cue editor and never named.
constexpr char kUneditedSceneMark = 0x01;

#pragma pack(push, 1)

struct SceneRecord {
  int16_t Number;  // 1..9999, -1 = free slot
  char Name[kNameWidth];
  uint8_t Levels[kChannels];
};

struct ChaseRecord {
  char Name[kNameWidth];
  uint8_t StepCount;  // 0..200, 0 = empty chase
  int16_t Steps[kChaseStepsMax];  // SceneSlot of each step, -1 after StepCount
};

struct CueLine {
  int16_t Type;      // CueType, 0 = end of program
  uint32_t CueNo;    // in tenths
  uint32_t StartTime;  // centiseconds on the program's time line
  uint16_t PartMask;   // bits 0..4 scene parts, bits 8..12 chase parts in use
  uint8_t Param[kCueParamWidth];
};

struct TimeTableEntry {
  int16_t Kind;
  int32_t Time;
  int16_t State;
  int16_t Program;
  int16_t ClockSource;
  int16_t TopLine;
  int16_t EndLine;
  int16_t RunMode;
  uint8_t Contacts[8];
};

struct TimeTable {
  char Name[kLongNameWidth];
  TimeTableEntry Entries[kTimeTableEntries];
};

struct AnnualTimerEntry {
  int32_t FirstDate;  // PackedDate, -1 = empty entry
  int32_t LastDate;
  int16_t WeekMask;
  int16_t DayMask;
  int32_t IncludeDates[kAnnualDates];
  int32_t ExcludeDates[kAnnualDates];
  int16_t TimeTableNo;
};

struct EventEntry {
  int16_t Accept;
  int16_t State;
  int16_t Program;
  int16_t ClockSource;
  int16_t TopLine;
  int16_t EndLine;
  int16_t RunMode;
  uint8_t Contacts[8];
};

struct LastRunParams {
  int16_t Program;
  int16_t TopLine;
  int16_t EndLine;
  int16_t RunMode;
};

// The AreaNo setting's default: 東京 in the sunrise area table.
inline constexpr int kDefaultAreaNo = 13;

struct EnvRecord {
  char VersionText[kNameWidth];
  int16_t AreaNoCopy;
  int16_t Buzzer;
  uint8_t Reserved25[2];
  int16_t AutoStart;
  char DataTitle[kNameWidth];
  uint8_t GenLevel;
  LastRunParams LastRun;
  int16_t ComParamA[8];
  int16_t ComParamB[8];
  int16_t ExtInputs;
  int16_t InputWidth;
  int16_t SceneDisplayMode;
  int16_t TimeUnit;
  uint8_t Reserved99[128];
};

#pragma pack(pop)

static_assert(sizeof(SceneRecord) == 535);
static_assert(sizeof(ChaseRecord) == 422);
static_assert(sizeof(CueLine) == 29);
static_assert(sizeof(TimeTable) == 3369);
static_assert(sizeof(TimeTableEntry) == 26);
static_assert(sizeof(AnnualTimerEntry) == 414);
static_assert(sizeof(EventEntry) == 22);
static_assert(sizeof(EnvRecord) == 227);
static_assert(offsetof(EnvRecord, AutoStart) == 27);
static_assert(offsetof(EnvRecord, DataTitle) == 29);
static_assert(offsetof(EnvRecord, GenLevel) == 50);
static_assert(offsetof(EnvRecord, ComParamA) == 59);
static_assert(offsetof(EnvRecord, ExtInputs) == 91);
static_assert(offsetof(EnvRecord, TimeUnit) == 97);
static_assert(offsetof(EnvRecord, Reserved99) == 99);

// Cue line types (Type field of CueLine).
enum CueType : int16_t {
  CueTypeEmpty = 0,
  CueTypeBlank = 1,
  CueTypeComment = 2,
  CueTypeTriggerSeparator = 5,
  CueTypeScene = 10,
  CueTypeChase = 20,
  CueTypeChaseFade = 21,
  CueTypeContactOut = 50,
  CueTypeContactEnable = 90,
  CueTypeContactAction = 95,
  CueTypeSerialText = 100,
  CueTypeSerialBinary = 101,
  CueTypePlayerStop = 110,
  CueTypePlayerPlay = 111,
  CueTypePlayerSearch = 112,
  CueTypeMidi = 200,
  CueTypeMmcStop = 210,
  CueTypeMmcDeferredPlay = 211,
  CueTypeMmcLocate = 212,
  CueTypeMmcPlay = 213,
  CueTypeProjectorOn = 300,
  CueTypeProjectorOff = 301,
  CueTypeV730On = 500,
  CueTypeV730Off = 501,
  CueTypeXvs1100 = 600,
  CueTypeSound = 1000,
  CueTypeSyncSound = 1100,
  CueTypeDmxPlay = 2000,
};

// Time-table entry kinds other than a fixed time of day.
constexpr int16_t kEntryEnd = 0;
constexpr int16_t kEntryStartUp = 10;
constexpr int16_t kEntryNoTime = 20;
constexpr int16_t kEntrySunrise = 50;
constexpr int16_t kEntrySunset = 51;

// Special programs of an EventEntry.
constexpr int16_t EventNextCue = -100;
constexpr int16_t EventTimeCorrection = -101;

// PackedDate: year << 16 | month << 8 | day; bit 30 = recurs every year.
constexpr int32_t kEveryYearBit = 0x40000000;
constexpr int32_t PackDate(int year, int month, int day) {
  return (year << 16) | (month << 8) | day;
}
constexpr int PackedYear(int32_t d) { return (d >> 16) & 0x3FFF; }
constexpr int PackedMonth(int32_t d) { return (d >> 8) & 0xFF; }
constexpr int PackedDay(int32_t d) { return d & 0xFF; }

// Part letter 'A'..'E' to part index 0..4; any other byte is part A.
constexpr int PartIndex(uint8_t letter) {
  return (letter >= 'B' && letter <= 'E') ? letter - 'A' : 0;
}

// Packed records put their fields at any address: a reference or pointer to an int16 or
// int32 field inside one may be misaligned, and using it is undefined behaviour. Fields are
// read and written by value; whatever takes its arguments by reference (std::min,
// std::max, test assertions) is given a copy: PackedCopy(line.CueNo).
template <typename T>
constexpr T PackedCopy(T value) {
  return value;
}

// An array field of a packed record, copied out of it:
// CopyOfArray(entry, &AnnualTimerEntry::IncludeDates).
template <typename Record, typename T, std::size_t N>
std::array<T, N> CopyOfArray(const Record& record, T (Record::*field)[N]) {
  std::array<T, N> copy;
  std::memcpy(copy.data(), &(record.*field), sizeof(copy));
  return copy;
}

using DateList = std::array<int32_t, kAnnualDates>;  // IncludeDates or ExcludeDates

// Little-endian access to the unaligned values inside CueLine::Param.
inline uint16_t ParamU16(const uint8_t* p) { return static_cast<uint16_t>(p[0] | (p[1] << 8)); }
inline int16_t ParamI16(const uint8_t* p) { return static_cast<int16_t>(ParamU16(p)); }
inline uint32_t ParamU32(const uint8_t* p) {
  return static_cast<uint32_t>(p[0]) | (static_cast<uint32_t>(p[1]) << 8) |
         (static_cast<uint32_t>(p[2]) << 16) | (static_cast<uint32_t>(p[3]) << 24);
}
inline void SetParamU16(uint8_t* p, uint16_t v) {
  p[0] = static_cast<uint8_t>(v);
  p[1] = static_cast<uint8_t>(v >> 8);
}
inline void SetParamU32(uint8_t* p, uint32_t v) {
  for (int i = 0; i < 4; ++i) p[i] = static_cast<uint8_t>(v >> (8 * i));
}

}  // namespace qzt
