/*
 * Builds the single line of text that the run screen shows for a cue: its number, start time and a
 * description chosen by type from the parameter bytes. Everything is assembled in Shift-JIS, so
 * Japanese literals are converted first, while names from the show data are appended as stored.
 * The finished line is fitted to a fixed number of columns.
 */
#include "screens/RunScreenCueLine.h"

#include "showdata/CueLineTexts.h"
#include "ui/ByteFormat.h"
#include "util/ShiftJis.h"
#include "util/TextFormat.h"

namespace qzt {
namespace {

// Needed for the Japanese literals; plain ASCII text has the same bytes in both encodings and is
// appended directly.
std::string S(std::string_view utf8) { return Utf8ToSjis(utf8); }

std::string SceneNo(const ShowData& data, int16_t slot) {
  return SceneNumberText(data.SceneNumber(slot));
}

std::string ContactsText(const uint8_t* p, const char* const names[5]) {
  std::string text;
  for (int i = 0; i < 8; ++i) text += p[i] <= 4 && names[p[i]] ? names[p[i]] : "??? ";
  return text;
}

// What the line does: the type label and its main settings.
std::string Description(const CueLine& line, const ShowData& data) {
  static const char* const kOutputs[5] = {"___ ", "ON  ", "OFF ", nullptr, "PLS "};
  static const char* const kInputs[5] = {"___ ", "INH ", "ACT ", nullptr, nullptr};
  const uint8_t* p = line.Param;
  switch (line.Type) {
    case CueTypeBlank: return "_____";
    case CueTypeComment:
      return S("ｺﾒﾝﾄ ─────【") + FitSjis(FieldBytes(p, kCueParamWidth), 16) + S("】─────");
    case CueTypeTriggerSeparator: return S("< ﾄﾘｶﾞｰ 区切り >");
    // Bytes 1 to 4 hold the fade time and 6, 8 and 10 start three 16-bit scene slots. The time
    // begins at an odd offset, so it is read through ParamU32.
    case CueTypeScene:
      return S("ｼｰﾝ   ") + PrintableByte(p[0]) + ' ' + FadeTimeText("FT", ParamU32(p + 1), 5, 1) +
             ':' + PrintableByte(p[5]) + " No." + SceneNo(data, ParamI16(p + 6)) + ' ' +
             SceneNo(data, ParamI16(p + 8)) + ' ' + SceneNo(data, ParamI16(p + 10));
    case CueTypeChase:
    case CueTypeChaseFade: {
      // Stored from 0 with -1 for none: 0 shows as "  1", and "___" keeps the same three cells.
      const int chase = ParamI16(p + 6);
      return S("ﾁｪｲｽ  ") + PrintableByte(p[0]) + ' ' + FadeTimeText("FT", ParamU32(p + 1), 5, 1) +
             ':' + PrintableByte(p[5]) + " No." +
             (chase == -1 ? std::string("___") : StrPrintf("%3d", chase + 1));
    }
    case CueTypeContactOut: return S("接点出力 ") + ContactsText(p, kOutputs);
    case CueTypeContactEnable: return S("接点入力 ") + ContactsText(p, kInputs);
    case CueTypeContactAction: {
      const int input = ParamI16(p);
      return S("接点入力動作 No.:") +
             (input == -1 ? std::string("___") : StrPrintf("%3d", input + 1));
    }
    case CueTypeSerialText: {
      // Byte 0 is the address, stored from 0 and shown from 1; the message follows it.
      const std::string message = FieldBytes(p + 1, 16);
      return "RS232 SEND  " + StrPrintf(" ADR:%1u MES:", p[0] + 1u) +
             (message.empty() ? std::string("NULL(00H)") : FitSjis(message, 15));
    }
    case CueTypeSerialBinary: return "RS232 BIN   " + StrPrintf(" ADR:%1u", p[0] + 1u);
    case CueTypePlayerStop: return "LD/DVD STOP " + StrPrintf(" ADR:%1u", p[0] + 1u);
    case CueTypePlayerPlay: return "LD/DVD PLAY " + StrPrintf(" ADR:%1u", p[0] + 1u);
    case CueTypePlayerSearch:
      // The cast matches %lu where uint32_t is another type; frame 1234 shows as 0001234.
      return "LD/DVD SEA. " + StrPrintf(" ADR:%1u FRM:%07lu", p[0] + 1u,
                                        static_cast<unsigned long>(ParamU32(p + 1)));
    case CueTypeMidi: return MidiCueText(p);
    case CueTypeMmcStop:
    case CueTypeMmcDeferredPlay:
    case CueTypeMmcLocate:
    case CueTypeMmcPlay: return MmcCueText(line.Type, p);
    case CueTypeProjectorOn: return "PROJ. PON   " + StrPrintf(" ADR:%1u", p[0] + 1u);
    case CueTypeProjectorOff: return "PROJ. POF   " + StrPrintf(" ADR:%1u", p[0] + 1u);
    case CueTypeV730On:
    case CueTypeV730Off: return V730CueText(line.Type, p);
    case CueTypeXvs1100: return "XV-S1100    ";
    // The name is taken at full field width here; RunCueLineText fits the whole line afterwards.
    case CueTypeSound: return S("サウンド再生 File:") + FieldBytes(p, kCueParamWidth);
    case CueTypeSyncSound: return S("同期サウンド File:") + FieldBytes(p, kCueParamWidth);
    case CueTypeDmxPlay: return S("DMXHDR再生   File:") + FieldBytes(p, 16);
    // An unknown type still gives a visible line.
    default: return "<<Illegal Data>>";
  }
}

}  // namespace

std::string RunCueLineText(const CueLine& line, const ShowData& data, int timeUnit) {
  std::string text = CueNoText(line.CueNo) + ' ' + TimeValueScreenText(line.StartTime, timeUnit) +
                     "  " + Description(line, data);
  return FitSjis(text, kRunCueLineColumns);
}

// Fitted to the same columns as a real cue line, which it replaces on the screen.
std::string RunNoCueLineText() {
  return FitSjis("...... .. .. .. .", kRunCueLineColumns);
}

}  // namespace qzt
