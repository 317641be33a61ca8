/*
 * Turns one cue line into positioned, coloured Shift-JIS pieces for the list. CueRowPieces puts
 * the cue number at column 0, the start time at 7 and, through AddKind, the type label with its
 * decoded Param bytes from 20 on. KnownType gates that path, so the two switches have to list the
 * same types. The remaining functions work on the display filter and the part strip, and nothing
 * here keeps state between calls.
 */
#include "screens/editors/cue/CueRowText.h"

#include "showdata/CueLineTexts.h"
#include "ui/ByteFormat.h"
#include "ui/ColorSet.h"
#include "util/ShiftJis.h"
#include "util/TextFormat.h"

namespace qzt {
namespace {

std::string S(std::string_view utf8) { return Utf8ToSjis(utf8); }

// PartIndex counts from 0 for A, so B and E share one colour, C has its own, and A and D fall to
// the default.
int PartColor(uint8_t letter) {
  switch (PartIndex(letter)) {
    case 1:
    case 4: return color::HeaderM;
    case 2: return color::HeaderG;
    default: return color::HeaderC;
  }
}

std::string PortText(const uint8_t* p) { return StrPrintf(" ADR:%1u", p[0] + 1u); }

std::string ContactsText(const uint8_t* p, const char* const names[5]) {
  std::string text;
  for (int i = 0; i < 8; ++i) {
    text += p[i] <= 4 && names[p[i]] ? names[p[i]] : "??? ";
    if (i == 3) text += ' ';
  }
  return text;
}

char DirectionLetter(uint8_t mode) {
  // Bit 0x04 wins over 0x01, so a mode of 0x05 gives R.
  if (mode & 0x04) return 'R';
  if (mode & 0x01) return '<';
  return '>';
}

char PlayModeLetter(uint8_t mode) {
  // 0x20 is tested before 0x10: 0x30 gives K, and neither bit gives L.
  if (mode & 0x20) return 'K';
  if (mode & 0x10) return 'S';
  return 'L';
}

// A text field of a cue line shown in `width` columns (0 bytes shown as blanks).
std::string FixedText(const uint8_t* p, int bytes, int width) {
  std::string text(reinterpret_cast<const char*>(p), static_cast<size_t>(bytes));
  for (char& c : text)
    if (c == '\0') c = ' ';
  return FitSjis(text, width);
}

void Add(std::vector<CueRowPiece>& pieces, int x, std::string sjis, int color = color::WinFg) {
  pieces.push_back({x, std::move(sjis), color});
}

void AddKind(std::vector<CueRowPiece>& out, const CueLine& line, const ShowData& data) {
  const uint8_t* p = line.Param;
  static const char* const kOutputs[5] = {"___ ", "ON  ", "OFF ", nullptr, "PLS "};
  static const char* const kInputs[5] = {"___ ", "INH ", "ACT ", nullptr, nullptr};
  switch (line.Type) {
    case CueTypeBlank: Add(out, 20, "_____"); break;
    case CueTypeComment:
      // The columns follow the text widths: 5 cells of label and blank plus five double-width
      // lines make 15, so the bracket starts at 35 and the 16-cell comment at 37.
      Add(out, 20, S("ｺﾒﾝﾄ ─────"));
      Add(out, 35, S("【"), color::PureYellow);
      Add(out, 37, FitSjis(FieldBytes(p, kCueParamWidth), 16));
      Add(out, 53, S("】"), color::PureYellow);
      Add(out, 55, S("─────   "));
      break;
    case CueTypeTriggerSeparator: Add(out, 20, S("< ﾄﾘｶﾞｰ 区切り >"), color::HeaderM); break;
    case CueTypeScene: {
      Add(out, 20, S("ｼｰﾝ   "));
      Add(out, 26, std::string(1, PrintableByte(p[0])), PartColor(p[0]));
      std::string rest = StrPrintf(" FT:%5.1f:", FadeSeconds(ParamU32(p + 1))) +
                         PrintableByte(p[5]) + " No.";
      for (int k = 0; k < 3; ++k) {
        if (k > 0) rest += ' ';
        rest += SceneNumberText(data.SceneNumber(ParamI16(p + 6 + 2 * k)));
      }
      Add(out, 27, rest);
      break;
    }
    case CueTypeChase:
    case CueTypeChaseFade: {
      Add(out, 20, S("ﾁｪｲｽ  "));
      Add(out, 26, std::string(1, PrintableByte(p[0])), PartColor(p[0]));
      const int chase = ParamI16(p + 6);
      std::string rest = StrPrintf(" FT:%5.1f:", FadeSeconds(ParamU32(p + 1))) +
                         PrintableByte(p[5]) + " No." + IndexText(chase);
      // Only a plain chase with a chase number shows step times, direction and play mode. Others
      // get 23 blanks, the width of that text: 18 for the times, 5 for the letters and separators.
      if (line.Type == CueTypeChase && chase != -1) {
        rest += StrPrintf(" ST:%5.2f XT:%4.1f:", FadeSeconds(ParamU16(p + 8)),
                          FadeSeconds(ParamU16(p + 10)));
        rest += PrintableByte(p[12]);
        rest += ' ';
        rest += DirectionLetter(p[13]);
        rest += ':';
        rest += PlayModeLetter(p[13]);
      } else {
        rest += std::string(23, ' ');
      }
      Add(out, 27, rest);
      break;
    }
    case CueTypeContactOut: Add(out, 20, S("接点出力 ") + ContactsText(p, kOutputs)); break;
    case CueTypeContactEnable: Add(out, 20, S("接点入力 ") + ContactsText(p, kInputs)); break;
    case CueTypeContactAction: {
      const int input = ParamI16(p);
      // -1 means that no input is set; input 0 prints as "  1".
      Add(out, 20, S("接点入力動作 No.:") +
                       (input == -1 ? std::string("___") : StrPrintf("%3u", input + 1u)));
      break;
    }
    case CueTypeSerialText: {
      const std::string message = FieldBytes(p + 1, 16);
      Add(out, 20, "RS232 SEND  " + PortText(p) + " MES:" +
                       (message.empty() ? FitSjis("NULL(00H)", 15) : FitSjis(message, 15)));
      break;
    }
    case CueTypeSerialBinary: {
      std::string bytes;
      // A stored count above 8 is cut so that only p[2] to p[9] are read; eight bytes take 16
      // digits and 7 blanks, 23 of the 26 cells.
      const int count = p[1] > 8 ? 8 : p[1];
      for (int i = 0; i < count; ++i) bytes += StrPrintf(i ? " %02X" : "%02X", p[2 + i]);
      Add(out, 20, "RS232 BIN   " + PortText(p) + " DT:" + FitSjis(bytes, 26));
      break;
    }
    case CueTypePlayerStop: Add(out, 20, "LD/DVD STOP " + PortText(p)); break;
    case CueTypePlayerPlay: Add(out, 20, "LD/DVD PLAY " + PortText(p)); break;
    case CueTypePlayerSearch:
      Add(out, 20, "LD/DVD SEA. " + PortText(p) +
                       StrPrintf(" FRM:%07lu", static_cast<unsigned long>(ParamU32(p + 1))));
      break;
    case CueTypeMidi: {
      std::string text = MidiCueText(p);
      text += MidiStatusName(p[0]) ? StrPrintf(" %3d", p[3]) : std::string(" ___");
      Add(out, 20, text);
      break;
    }
    case CueTypeMmcStop:
    case CueTypeMmcDeferredPlay:
    case CueTypeMmcLocate:
    case CueTypeMmcPlay: Add(out, 20, MmcCueText(line.Type, p)); break;
    case CueTypeProjectorOn: Add(out, 20, "PROJ. PON   " + PortText(p)); break;
    case CueTypeProjectorOff: Add(out, 20, "PROJ. POF   " + PortText(p)); break;
    case CueTypeV730On:
    case CueTypeV730Off: Add(out, 20, V730CueText(line.Type, p)); break;
    case CueTypeXvs1100:
      Add(out, 20, "XV-S1100    " + PortText(p) + " OP:" + FixedText(p + 1, 3, 3) + " PRM:" +
                       FixedText(p + 4, 6, 6));
      break;
    case CueTypeSound:
      Add(out, 20, S("サウンド再生 File:") + FitSjis(FieldBytes(p, kCueParamWidth), 16));
      break;
    case CueTypeSyncSound:
      Add(out, 20, S("同期サウンド File:") + FitSjis(FieldBytes(p, kCueParamWidth), 16));
      break;
    case CueTypeDmxPlay:
      // Byte 16 follows the name and holds the repeat count; 100 shows as LP.
      Add(out, 20, S("DMXHDR再生   File:") + FitSjis(FieldBytes(p, 16), 15) + " RPT:" +
                       (p[16] == 100 ? std::string("LP") : StrPrintf("%2u", p[16])));
      break;
    default: break;
  }
}

// A type missing here is drawn as illegal data even if AddKind has a case for it; one listed only
// here gets a row without a label.
bool KnownType(int16_t type) {
  switch (type) {
    case CueTypeBlank: case CueTypeComment: case CueTypeTriggerSeparator: case CueTypeScene:
    case CueTypeChase: case CueTypeChaseFade: case CueTypeContactOut: case CueTypeContactEnable:
    case CueTypeContactAction: case CueTypeSerialText: case CueTypeSerialBinary:
    case CueTypePlayerStop: case CueTypePlayerPlay: case CueTypePlayerSearch: case CueTypeMidi:
    case CueTypeMmcStop: case CueTypeMmcDeferredPlay: case CueTypeMmcLocate: case CueTypeMmcPlay:
    case CueTypeProjectorOn: case CueTypeProjectorOff: case CueTypeV730On: case CueTypeV730Off:
    case CueTypeXvs1100: case CueTypeSound: case CueTypeSyncSound: case CueTypeDmxPlay:
      return true;
    default: return false;
  }
}

}  // namespace

std::vector<CueRowPiece> CueRowPieces(const CueLine& line, const CueLine* previous,
                                      const ShowData& data, int timeUnit) {
  std::vector<CueRowPiece> out;
  Add(out, 0, CueNoText(line.CueNo) + ' ', color::PureYellow);
  if (!KnownType(line.Type)) {
    Add(out, 7, "??:??:??:?  <<Illegal Data>>", color::PureRed);
    return out;
  }
  int timeColor = line.Type == CueTypeSyncSound ? color::HeaderC : color::WinFg;
  if (previous && line.StartTime < previous->StartTime) timeColor = color::PureRed;
  Add(out, 7, TimeValueScreenText(line.StartTime, timeUnit) + "  ", timeColor);
  AddKind(out, line, data);
  return out;
}

std::vector<CueRowPiece> CueEndRowPieces() {
  return {{0, "...... ", color::WinFg}, {7, ".. .. .. .   ....", color::WinFg}};
}

const char* CueFilterName(int filter) {
  static const char* const kNames[kCueFilterCount] = {
      "全表示", "ｼｰﾝ A", "ｼｰﾝ B", "ｼｰﾝ C", "ｼｰﾝ D", "ｼｰﾝ E",
      "ﾁｪｲｽ A", "ﾁｪｲｽ B", "ﾁｪｲｽ C", "ﾁｪｲｽ D", "ﾁｪｲｽ E", "その他"};
  // An index out of range falls back to name 0. The names stay in UTF-8, unlike the row pieces.
  return filter >= 0 && filter < kCueFilterCount ? kNames[filter] : kNames[0];
}

// Param[0] is read as a part letter for each type but counts only where the type test passes.
// Filter 8 matches chase lines of part 2, which is C; 0 and values out of range match everything.
bool CueLineMatchesFilter(const CueLine& line, int filter) {
  const int part = PartIndex(line.Param[0]);
  const bool chase = line.Type == CueTypeChase || line.Type == CueTypeChaseFade;
  if (filter >= 1 && filter <= 5) return line.Type == CueTypeScene && part == filter - 1;
  if (filter >= 6 && filter <= 10) return chase && part == filter - 6;
  if (filter == 11) return line.Type != CueTypeScene && !chase;
  return true;
}

int NextCueFilter(int filter, bool exChasePart) {
  int next = (filter + 1) % kCueFilterCount;
  // Without the extended parts 8 steps to 11; after 11 the remainder wraps to 0.
  if (!exChasePart && (next == 9 || next == 10)) next = 11;
  return next;
}

// Compares the bit before and after the line: 1 is unused, 4 begins, 5 ends, and a bit set in both
// gives 3 or 2. A scene line with letter C gives 3 on bit 2, while a scene line of another part
// that keeps the bit gives 2.
unsigned char CuePartGlyph(const CueLine& line, uint16_t before, int bit) {
  const bool was = (before >> bit) & 1;
  const bool is = (line.PartMask >> bit) & 1;
  if (!was) return is ? 4 : 1;
  if (!is) return 5;
  const bool chaseBit = bit >= 8;
  const int part = chaseBit ? bit - 8 : bit;
  const bool ownLine = chaseBit ? line.Type == CueTypeChase : line.Type == CueTypeScene;
  return ownLine && PartIndex(line.Param[0]) == part ? 3 : 2;
}

}  // namespace qzt
