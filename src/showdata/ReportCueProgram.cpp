// Cue program list report.
#include <algorithm>
#include <vector>

#include "showdata/CueLineTexts.h"
#include "showdata/ReportText.h"
#include "showdata/Reports.h"
#include "util/TextFormat.h"

namespace qzt {
namespace {

constexpr std::size_t kCueRule = 82;
constexpr std::size_t kTypeColumns = 48;

std::string Blanks(std::size_t n) { return std::string(n, ' '); }

int ProgramSize(const CueStore& cues, int program) {
  int limit = std::clamp<int>(cues.MaxCues, 0, kCueLinesMax);
  const CueLine* lines = cues.Lines[program];
  int size = 0;
  while (size < limit && lines[size].Type != CueTypeEmpty) ++size;
  return size;
}

// The part usage after each line, carried from line to line (0 before the first line).
std::vector<uint16_t> PartMasks(const CueLine* lines, int size) {
  std::vector<uint16_t> masks(static_cast<std::size_t>(size));
  uint16_t mask = 0;
  for (int i = 0; i < size; ++i) {
    const CueLine& line = lines[i];
    const uint8_t* p = line.Param;
    int part = PartIndex(p[0]);
    if (line.Type == CueTypeScene) {
      bool any = ParamI16(p + 6) != -1 || ParamI16(p + 8) != -1 || ParamI16(p + 10) != -1;
      mask = any ? (mask | (1u << part)) : (mask & ~(1u << part));
    } else if (line.Type == CueTypeChase || line.Type == CueTypeChaseFade) {
      bool running = ParamI16(p + 6) != -1;
      mask = running ? (mask | (1u << (8 + part))) : (mask & ~(1u << (8 + part)));
    }
    masks[static_cast<std::size_t>(i)] = mask;
  }
  return masks;
}

// Scene number of a slot in a scene cue; "____" when the slot holds no scene.
std::string CueSceneText(const SceneTable& scenes, int16_t slot) {
  if (slot < 0 || slot >= kSceneSlots) return SceneNumberText(-1);
  return SceneNumberText(scenes.Slots[slot].Number);
}

std::string SceneColumn(const uint8_t* p, const SceneTable& scenes) {
  std::string text = Sjis("ｼｰﾝ   ");
  text += PrintableByte(p[0]);
  text += ' ' + FadeTimeText("XT", ParamU32(p + 1), 5, 1) + ':' + PrintableByte(p[5]);
  text += " No.";
  text += CueSceneText(scenes, ParamI16(p + 6)) + ' ';
  text += CueSceneText(scenes, ParamI16(p + 8)) + ' ';
  text += CueSceneText(scenes, ParamI16(p + 10));
  return text + Blanks(12);
}

std::string ChaseColumn(const uint8_t* p) {
  std::string text = Sjis("ﾁｪｲｽ  ");
  text += PrintableByte(p[0]);
  text += ' ' + FadeTimeText("FT", ParamU32(p + 1), 5, 1) + ':' + PrintableByte(p[5]);
  text += " No.";
  int chase = ParamI16(p + 6);
  if (chase == -1) return text + "___" + Blanks(23);
  text += StrPrintf("%3d ", chase + 1);
  text += FadeTimeText("ST", ParamU16(p + 8), 5, 2);
  text += FadeTimeText("XT", ParamU16(p + 10), 4, 1);
  text += ':';
  text += PrintableByte(p[12]);
  return text + Blanks(5);
}

std::string ContactOutColumn(const uint8_t* p) {
  std::string text = Sjis("接点出力 ");
  for (int i = 0; i < 8; ++i) {
    switch (p[i]) {
      case 0: text += "___ "; break;
      case 1: text += "ON  "; break;
      case 2: text += "OFF "; break;
      case 4: text += "PLS "; break;
      default: break;
    }
  }
  return text + Blanks(7);
}

std::string ContactEnableColumn(const uint8_t* p) {
  std::string text = Sjis("接点入力 ");
  for (int i = 0; i < 8; ++i) {
    switch (p[i]) {
      case 0: text += "___ "; break;
      case 1: text += "INH "; break;
      case 2: text += "ACT "; break;
      default: break;
    }
  }
  return text + Blanks(7);
}

std::string ContactActionColumn(const uint8_t* p) {
  int input = ParamI16(p);
  std::string number = input == -1 ? "___" : StrPrintf("%3u", static_cast<unsigned>(input + 1));
  return Sjis("接点入力動作 No.:") + number + Blanks(28);
}

std::string SerialTextColumn(const uint8_t* p) {
  std::string message = FieldBytes(p + 1, 16);
  if (message.empty()) message = "NULL(00H)";
  return StrPrintf("RS232 SEND   ADR:%1u MES:%-15s", p[0] + 1u, message.c_str()) + Blanks(10);
}

std::string SerialBinaryColumn(const uint8_t* p) {
  std::string text = StrPrintf("RS232 BIN    ADR:%1u DT:", p[0] + 1u);
  for (int i = 0; i < 9; ++i) {
    if (i > 0) text += ' ';
    text += i < p[1] ? StrPrintf("%02X", p[2 + i]) : "  ";
  }
  return text;
}

// The MIDI text, the second data byte (not with a program change or without a status).
std::string MidiColumn(const uint8_t* p) {
  bool hasData2 = MidiStatusName(p[0]) && p[0] != 0xC0;
  return MidiCueText(p) + (hasData2 ? StrPrintf(":%3d", p[3]) : Blanks(4)) + Blanks(15);
}

std::string XvColumn(const uint8_t* p) {
  std::string text = "XV-S1100    " + StrPrintf(" ADR:%1u:", p[0] + 1u) + " OP:";
  for (int i = 1; i <= 3; ++i) text += PrintableByte(p[i]);
  text += " PRM:";
  for (int i = 4; i <= 9; ++i) text += PrintableByte(p[i]);
  return text + Blanks(11);
}

std::string SoundColumn(const char* labelUtf8, const uint8_t* p) {
  return Sjis(labelUtf8) + PadColumns(FieldBytes(p, kCueParamWidth), 16) + Blanks(14);
}

std::string DmxPlayColumn(const uint8_t* p) {
  std::string text = Sjis("DMXHDR再生   File:") + PadColumns(FieldBytes(p, 16), 15) + " RPT:";
  text += p[16] == 100 ? std::string("LP") : StrPrintf("%2u", p[16]);
  return text + Blanks(8);
}

// The 48 columns that describe what a line does.
std::string TypeColumn(const CueLine& line, const SceneTable& scenes) {
  const uint8_t* p = line.Param;
  switch (line.Type) {
    case CueTypeBlank: return PadColumns("_____", kTypeColumns);
    case CueTypeComment:
      return Sjis("コメント ────【") + PadColumns(FieldBytes(p, kCueParamWidth), 16) +
             Sjis("】───── ");
    case CueTypeTriggerSeparator: return PadColumns(Sjis("< ﾄﾘｶﾞｰ 区切り >"), kTypeColumns);
    case CueTypeScene: return SceneColumn(p, scenes);
    case CueTypeChase:
    case CueTypeChaseFade: return ChaseColumn(p);
    case CueTypeContactOut: return ContactOutColumn(p);
    case CueTypeContactEnable: return ContactEnableColumn(p);
    case CueTypeContactAction: return ContactActionColumn(p);
    case CueTypeSerialText: return SerialTextColumn(p);
    case CueTypeSerialBinary: return SerialBinaryColumn(p);
    case CueTypePlayerStop: return StrPrintf("LD/DVD STOP  ADR:%1u%30s", p[0] + 1u, "");
    case CueTypePlayerPlay: return StrPrintf("LD/DVD PLAY  ADR:%1u%30s", p[0] + 1u, "");
    case CueTypePlayerSearch:
      return StrPrintf("LD/DVD SEA.  ADR:%1u FRM:%07lu%18s", p[0] + 1u,
                       static_cast<unsigned long>(ParamU32(p + 1)), "");
    case CueTypeMidi: return MidiColumn(p);
    case CueTypeMmcStop:
    case CueTypeMmcPlay: return MmcCueText(line.Type, p) + Blanks(29);
    case CueTypeMmcDeferredPlay:
    case CueTypeMmcLocate: return MmcCueText(line.Type, p) + Blanks(14);
    case CueTypeProjectorOn: return "PROJ. PON    ADR:" + StrPrintf("%1u%30s", p[0] + 1u, "");
    case CueTypeProjectorOff: return "PROJ. POF    ADR:" + StrPrintf("%1u%30s", p[0] + 1u, "");
    case CueTypeV730On:
    case CueTypeV730Off: return V730CueText(line.Type, p) + Blanks(p[0] == 255 ? 28 : 30);
    case CueTypeXvs1100: return XvColumn(p);
    case CueTypeSound: return SoundColumn("サウンド再生 File:", p);
    case CueTypeSyncSound: return SoundColumn("同期サウンド File:", p);
    case CueTypeDmxPlay: return DmxPlayColumn(p);
    default: return PadColumns("<<Illegal Data>>", kTypeColumns);
  }
}

// "*" for a part in use after the line, "|" otherwise; scene parts A..E, then chase parts.
std::string PartMarks(uint16_t mask, bool exChasePart) {
  auto mark = [mask](int bit) { return (mask & (1u << bit)) ? '*' : '|'; };
  std::string text = "  ";
  for (int bit = 0; bit <= 4; ++bit) text += mark(bit);
  text += "  ";
  int lastChaseBit = exChasePart ? 12 : 10;
  for (int bit = 8; bit <= lastChaseBit; ++bit) text += mark(bit);
  return text;
}

}  // namespace

std::string CueProgramReport(const CueStore& cues, const SceneTable& scenes, int program,
                             int timeUnit, bool exChasePart) {
  if (program < 0 || program >= kCuePrograms) return {};
  const CueLine* lines = cues.Lines[program];
  int size = ProgramSize(cues, program);
  std::vector<uint16_t> masks = PartMasks(lines, size);

  ReportText report;
  report.Utf8Line(StrPrintf("キュー・プログラム リスト  プログラムNo.:%d  サイズ:%d", program + 1, size));
  report.Utf8Line("  No.  開始時間    タイプ 設定内容" + Blanks(35) +
                  (exChasePart ? "sABCDE cABCDE" : "sABCDE cABC"));
  report.Rule(kCueRule);
  for (int i = 0; i < size; ++i) {
    const CueLine& line = lines[i];
    std::string text = CueNoText(line.CueNo) + ' ' + TimeValueText(line.StartTime, timeUnit) + "  ";
    text += TypeColumn(line, scenes);
    text += PartMarks(masks[static_cast<std::size_t>(i)], exChasePart);
    report.Line(text);
  }
  report.Rule(kCueRule);
  return report.Take();
}

}  // namespace qzt
