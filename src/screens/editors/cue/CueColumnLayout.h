#pragma once
// Where each field of a cue line lies on its row, how wide it is and which key bar the cue
// editor shows while the cursor is on it. Fields 0..5 (cue number, the four parts of the
// start time, the type) are common to every line; the rest depend on the line's Type.
#include <cstdint>
#include <string>

namespace qzt {

enum class CueField : uint8_t {
  CueNo,
  Hours,
  Minutes,
  Seconds,
  Fraction,
  Type,
  Part,          // scene part (Type 10) or chase part (20, 21)
  FadeTime,      // part fade time (10, 20, 21)
  PartCurve,     // scene curve (10) or chase part curve (20, 21)
  Scene,         // item 0..2: scenes 1..3
  Chase,
  StepTime,
  CrossTime,
  StepCurve,
  Direction,
  PlayMode,
  ContactOut,    // item 0..7
  ContactIn,     // item 0..7
  InputNumber,
  Port,          // serial port of a device line
  Address,       // V730 address
  MmcId,
  MmcHours,
  MmcMinutes,
  MmcSeconds,
  MmcFrames,
  MidiStatus,
  MidiChannel,
  MidiData1,
  MidiData2,
  PlayerFrame,
  CommentText,
  SerialText,
  SerialBytes,
  XvOperation,
  XvParameter,
  SoundFile,
  RecordingFile,
  RecordingRepeat,
};

struct CueFieldPlace {
  CueField kind = CueField::CueNo;
  int x = 0;      // offset from the list's left edge
  int width = 0;  // cells the cursor covers
  int item = 0;   // which scene (0..2) or which contact (0..7)
};

// Field count of a line of this Type; a Type that names no line kind counts as Type 0.
int CueFieldCount(int16_t type);
// Field `field` of a line of this Type (field 0 for an index out of range).
CueFieldPlace CueFieldAt(int16_t type, int field);
// The key bar of that field; with `exChasePart` the chase part field offers D and E.
std::string CueFieldKeyBar(int16_t type, int field, bool exChasePart);
// F5 starts the test mode on this field: the type field, fields 7, 9, 10 and 11 of every
// line, every contact of a contact line, and the other fields whose key bar offers テスト
// (chase direction and play mode, MIDI status, V730 address).
bool CueFieldStartsTest(int16_t type, int field);
// The last field whose offset lies left of `x` (list columns); field 0 when there is none.
int CueFieldAtColumn(int16_t type, int x);

// The key bars while Shift is held: on the cue number and time fields, and on the others.
inline constexpr const char* kCueShiftBarNumbers =
    "ｱﾝﾄﾞｩ-|$$DISK読|内ｸﾛｯｸ|時ｺｰﾄﾞ|$ ReNo.| .挿入| .削除";
inline constexpr const char* kCueShiftBarContents =
    "ｱﾝﾄﾞｩ-|$$DISK読|内ｸﾛｯｸ|時ｺｰﾄﾞ|$$内容入|内容除";
inline constexpr const char* kCueSearchBar = "次検索|前検索";

}  // namespace qzt
