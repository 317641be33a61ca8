#include "screens/editors/cue/CueProgramEdits.h"

#include <algorithm>
#include <cstring>

namespace qzt {
namespace {

CueLine* Lines(ShowData& data, int program) { return data.Cues.Lines[program]; }
int MaxCues(const ShowData& data) { return std::clamp<int>(data.Cues.MaxCues, 1, kCueLinesMax); }
bool ValidProgram(int program) { return program >= 0 && program < kCueLineArrays; }

void EndProgramAt(CueLine& line) {
  line.Type = CueTypeEmpty;
  line.StartTime = 0;
  line.PartMask = 0;
  std::memset(line.Param, 0, kCueParamWidth);
}

void MoveContentsDown(CueLine* lines, int from, int to, bool withTime) {
  for (int j = to; j > from; --j) MoveCueContents(lines[j], lines[j - 1], withTime);
}

void MoveContentsUp(CueLine* lines, int from, int to, bool withTime) {
  for (int j = from; j < to; ++j) MoveCueContents(lines[j], lines[j + 1], withTime);
}

bool InRange(int16_t type, int16_t low, int16_t high) { return type >= low && type <= high; }

}  // namespace

void MoveCueContents(CueLine& to, const CueLine& from, bool withTime) {
  to.Type = from.Type;
  to.PartMask = from.PartMask;
  std::memcpy(to.Param, from.Param, kCueParamWidth);
  if (withTime) to.StartTime = from.StartTime;
}

void InsertCueContents(ShowData& data, int program, int i) {
  if (!ValidProgram(program)) return;
  const int size = data.CueProgramSize(program);
  if (i < 0 || i >= size) return;
  MoveContentsDown(Lines(data, program), i, std::min(size, MaxCues(data) - 1), true);
}

void DeleteCueContents(ShowData& data, int program, int i) {
  if (!ValidProgram(program)) return;
  const int size = data.CueProgramSize(program);
  if (i < 0 || i >= size) return;
  CueLine* lines = Lines(data, program);
  MoveContentsUp(lines, i, size - 1, true);
  EndProgramAt(lines[size - 1]);
}

void InsertCueContentsKeepingTimes(ShowData& data, int program, int i) {
  if (!ValidProgram(program)) return;
  const int size = data.CueProgramSize(program);
  if (i < 0 || i >= size) return;
  CueLine* lines = Lines(data, program);
  const int max = MaxCues(data);
  if (size < max) MoveCueContents(lines[size], lines[size - 1], true);
  MoveContentsDown(lines, i, std::min(size, max - 1), false);
  lines[i].Type = CueTypeBlank;
}

void DeleteCueContentsKeepingTimes(ShowData& data, int program, int i) {
  if (!ValidProgram(program)) return;
  const int size = data.CueProgramSize(program);
  if (i < 0 || i >= size) return;
  CueLine* lines = Lines(data, program);
  MoveContentsUp(lines, i, size - 1, false);
  lines[size - 1].Type = CueTypeBlank;
}

void MoveCueContentsDownInProgram(ShowData& data, int program, int i) {
  if (!ValidProgram(program)) return;
  const int size = data.CueProgramSize(program);
  if (i < 0 || i >= size) return;
  MoveContentsDown(Lines(data, program), i, size - 1, false);
}

void RemoveCueContentsKeepingTimes(ShowData& data, int program, int i) {
  if (!ValidProgram(program)) return;
  const int size = data.CueProgramSize(program);
  if (i < 0 || i >= size) return;
  CueLine* lines = Lines(data, program);
  MoveContentsUp(lines, i, size - 1, false);
  EndProgramAt(lines[size - 1]);
}

void InsertNumberedCueLine(ShowData& data, int program, int i) {
  const int max = MaxCues(data);
  if (!ValidProgram(program) || i < 0 || i >= max) return;
  CueLine* lines = Lines(data, program);
  if (lines[i].Type == CueTypeEmpty) return;
  std::memmove(&lines[i + 1], &lines[i], sizeof(CueLine) * static_cast<size_t>(max - 1 - i));
}

void DeleteNumberedCueLine(ShowData& data, int program, int i) {
  const int max = MaxCues(data);
  if (!ValidProgram(program) || i < 0 || i >= max) return;
  CueLine* lines = Lines(data, program);
  if (lines[i].Type == CueTypeEmpty) return;
  std::memmove(&lines[i], &lines[i + 1], sizeof(CueLine) * static_cast<size_t>(max - 1 - i));
  CueLine& last = lines[max - 1];
  EndProgramAt(last);
  last.CueNo = max >= 2 ? lines[max - 2].CueNo + 10 : 10;
}

void SetCueType(CueLine& line, int16_t type) {
  const int16_t old = line.Type;
  uint8_t* p = line.Param;
  switch (type) {
    case CueTypeScene:
      std::memset(p, 0, kCueParamWidth);
      p[0] = 'A';
      p[5] = 'N';
      std::memset(p + 6, 0xFF, 6);  // three scenes -1
      break;
    case CueTypeChase:
    case CueTypeChaseFade:
      std::memset(p, 0, kCueParamWidth);
      p[0] = 'A';
      p[5] = 'N';
      SetParamU16(p + 6, 0xFFFF);  // chase -1
      SetParamU16(p + 8, 50);      // step time 1 s
      p[12] = 'N';
      break;
    case CueTypeContactOut:
    case CueTypeContactEnable: std::memset(p, 0, 8); break;
    case CueTypeContactAction: SetParamU16(p, 0xFFFF); break;
    case CueTypeSerialText:
    case CueTypeSerialBinary: std::memset(p, 0, kCueParamWidth); break;
    case CueTypePlayerStop:
    case CueTypePlayerPlay:
    case CueTypePlayerSearch:
      if (!InRange(old, CueTypePlayerStop, CueTypePlayerSearch)) p[0] = 0;
      SetParamU32(p + 1, 0);
      break;
    case CueTypeMmcStop:
    case CueTypeMmcDeferredPlay:
    case CueTypeMmcLocate:
    case CueTypeMmcPlay:
      if (!InRange(old, CueTypeMmcStop, CueTypeMmcPlay)) p[0] = 0;
      std::memset(p + 1, 0, 4);
      break;
    case CueTypeProjectorOn:
    case CueTypeProjectorOff:
      if (!InRange(old, CueTypeProjectorOn, CueTypeProjectorOff)) p[0] = 0;
      break;
    case CueTypeV730On:
    case CueTypeV730Off:
      if (!InRange(old, CueTypeV730On, CueTypeV730Off)) p[0] = 0;
      break;
    case CueTypeMidi: std::memset(p, 0, 4); break;
    case CueTypeXvs1100: std::memset(p, 0, 10); break;
    case CueTypeComment:
    case CueTypeSound:
    case CueTypeSyncSound: std::memset(p, 0, kCueParamWidth); break;
    case CueTypeDmxPlay:
      std::memset(p, 0, kCueParamWidth);
      p[16] = 1;
      break;
    case CueTypeBlank:
    case CueTypeTriggerSeparator: break;
    default: type = CueTypeBlank; break;
  }
  line.Type = type;
}

void RenumberCueLines(ShowData& data, int program, int from) {
  if (!ValidProgram(program)) return;
  CueLine* lines = Lines(data, program);
  for (int i = std::max(from, 0); i < MaxCues(data); ++i) lines[i].CueNo = 10u * static_cast<uint32_t>(i + 1);
}

int FindCueTimeReversal(const ShowData& data, int program) {
  if (!ValidProgram(program)) return -1;
  const int size = data.CueProgramSize(program);
  const CueLine* lines = data.Cues.Lines[program];
  for (int i = 1; i < size; ++i)
    if (lines[i].StartTime < lines[i - 1].StartTime) return i;
  return -1;
}

void CopyCueProgram(ShowData& data, int source, int target, int cursor) {
  if (!ValidProgram(source) || !ValidProgram(target) || cursor < 0) return;
  const int max = MaxCues(data);
  const int sourceSize = data.CueProgramSize(source);
  // A copy first: source and target may be the same program.
  std::vector<CueLine> copy(data.Cues.Lines[source], data.Cues.Lines[source] + max);
  CueLine* lines = Lines(data, target);
  if (cursor == 0 && sourceSize >= data.CueProgramSize(target)) {
    std::memcpy(lines, copy.data(), sizeof(CueLine) * static_cast<size_t>(max));
    return;
  }
  for (int k = 0; k < sourceSize && cursor + k < max; ++k) lines[cursor + k] = copy[k];
}

bool ShiftCueTimesLater(ShowData& data, int program, int from, uint32_t shift) {
  if (!ValidProgram(program)) return false;
  const int size = data.CueProgramSize(program);
  CueLine* lines = Lines(data, program);
  if (size == 0 || from < 0 || from >= size) return false;
  if (static_cast<uint64_t>(lines[size - 1].StartTime) + shift >= kCueDayLimit) return false;
  for (int i = from; i < size; ++i) lines[i].StartTime = lines[i].StartTime + shift;
  return true;
}

bool ShiftCueTimesEarlier(ShowData& data, int program, int from, uint32_t shift) {
  if (!ValidProgram(program)) return false;
  const int size = data.CueProgramSize(program);
  CueLine* lines = Lines(data, program);
  if (from < 0 || from >= size) return false;
  if (from == 0 && lines[0].StartTime < shift) return false;
  for (int i = from; i < size; ++i) {
    if (lines[i].StartTime < shift) break;
    lines[i].StartTime = lines[i].StartTime - shift;
  }
  return true;
}

namespace {

bool TwoDigits(std::string_view line, size_t at, int& value) {
  if (line.size() < at + 2) return false;
  const char a = line[at], b = line[at + 1];
  if (a < '0' || a > '9' || b < '0' || b > '9') return false;
  value = (a - '0') * 10 + (b - '0');
  return true;
}

}  // namespace

CueTimeImport ParseCueTimeList(std::string_view text, int maxLines) {
  CueTimeImport result;
  size_t pos = 0;
  while (pos < text.size() && static_cast<int>(result.times.size()) < maxLines) {
    size_t end = text.find('\n', pos);
    if (end == std::string_view::npos) end = text.size();
    std::string_view line = text.substr(pos, end - pos);
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    pos = end + 1;
    int h = 0, m = 0, s = 0, f = 0;
    if (!TwoDigits(line, 0, h) || !TwoDigits(line, 3, m) || !TwoDigits(line, 6, s) ||
        !TwoDigits(line, 9, f) || h >= 24 || m >= 60 || s >= 60 || f >= kCueImportFrameRate) {
      result.badLine = true;
      break;
    }
    result.times.push_back(static_cast<uint32_t>(h * 360000 + m * 6000 + s * 100 + f * 100 / kCueImportFrameRate));
  }
  return result;
}

void ApplyCueTimes(ShowData& data, int program, const std::vector<uint32_t>& times) {
  if (!ValidProgram(program)) return;
  CueLine* lines = Lines(data, program);
  const int n = std::min<int>(static_cast<int>(times.size()), MaxCues(data));
  for (int k = 0; k < n; ++k) {
    lines[k].StartTime = times[k];
    if (lines[k].Type == CueTypeEmpty) lines[k].Type = CueTypeBlank;
  }
}

bool ParseCueHexBytes(std::string_view text, std::vector<uint8_t>& bytes) {
  bytes.clear();
  size_t pos = 0;
  while (pos < text.size()) {
    if (text[pos] == ' ') {
      ++pos;
      continue;
    }
    size_t end = text.find(' ', pos);
    if (end == std::string_view::npos) end = text.size();
    const std::string_view piece = text.substr(pos, end - pos);
    if (piece.size() > 2 || bytes.size() >= 8) return false;
    unsigned value = 0;
    for (char c : piece) {
      int digit = c >= '0' && c <= '9' ? c - '0'
                  : c >= 'A' && c <= 'F' ? c - 'A' + 10
                  : c >= 'a' && c <= 'f' ? c - 'a' + 10
                                         : -1;
      if (digit < 0) return false;
      value = value * 16 + static_cast<unsigned>(digit);
    }
    bytes.push_back(static_cast<uint8_t>(value));
    pos = end;
  }
  return true;
}

}  // namespace qzt
