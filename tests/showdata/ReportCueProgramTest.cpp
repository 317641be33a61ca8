#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>

#include "ReportTestSupport.h"
#include "showdata/Reports.h"

namespace qzt {
namespace {

// Both widths hold for time unit 0 without the extra chase parts. Other units print a two-digit
// fraction, and parts D and E add two mark columns, which would shift the slicing in TypeColumns.
constexpr std::size_t kPrefixBytes = 19;  // "   1.  00:00:00.0  " with tenths
constexpr std::size_t kMarksBytes = 12;   // "  |||||  |||"

class ReportCueProgram : public ::testing::Test {
 protected:
  // Slot 0 is the one numbered scene: it prints as 12, while free slots print as ____.
  void SetUp() override { show_->Scenes.Slots[0].Number = 12; }

  // Line `index` of program 1 with its type and parameter bytes.
  CueLine& SetLine(int index, int16_t type, std::initializer_list<uint8_t> param = {}) {
    CueLine& line = show_->Cues.Lines[0][index];
    line.Type = type;
    // Clears parameter bytes left by an earlier use of the line; CueNo and StartTime keep their
    // values. The new list must fit in Param.
    std::memset(line.Param, 0, sizeof line.Param);
    int i = 0;
    for (uint8_t byte : param) line.Param[i++] = byte;
    return line;
  }

  std::vector<std::string> Report(int timeUnit = 0, bool exChasePart = false) {
    return ReportLines(CueProgramReport(show_->Cues, show_->Scenes, 0, timeUnit, exChasePart));
  }

  std::unique_ptr<ShowData> show_ = NewShow();
};

TEST_F(ReportCueProgram, TitleHeaderRulesAndPartMarks) {
  // After "clear" line 0 is a blank line; cue numbers are 1.0, 2.0, ...
  CueLine& scene = SetLine(1, CueTypeScene, {'B', 75, 0, 0, 0, 'S', 0, 0, 0xFF, 0xFF, 0xFF, 0xFF});
  // Cue numbers are kept in tenths, so 15 prints as 1.5. Start times are in hundredths of a
  // second: 123456 is 1234.56 s, or 20 min 34.5 s with the last digit cut.
  scene.CueNo = 15;
  scene.StartTime = 123456;
  // In order: part letter, a time in fiftieths of a second, a mode letter, the zero-based chase
  // number with its low byte first, two more times and a letter. So 4 prints as 5, 51 as 1.02 and
  // 25 as 0.5.
  SetLine(2, CueTypeChase, {'C', 0, 0, 0, 0, 'N', 4, 0, 51, 0, 25, 0, 'C'});
  // The marks at the right carry over from line to line. Scene part B stays marked through the
  // chase line; this scene, with three slots of 0xFFFF (-1), clears B but leaves chase part C
  // marked.
  SetLine(3, CueTypeScene, {'B', 0, 0, 0, 0, 'N', 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF});
  EXPECT_EQ(Report(), (std::vector<std::string>{
                          "キュー・プログラム リスト  プログラムNo.:1  サイズ:4",
                          "  No.  開始時間    タイプ 設定内容" + Blanks(35) + "sABCDE cABC",
                          Dashes(82),
                          "   1.  00:00:00.0  _____" + Blanks(43) + "  |||||  |||",
                          "   1.5 00:20:34.5  ｼｰﾝ   B XT:  1.5:S No.  12 ____ ____" + Blanks(12) +
                              "  |*|||  |||",
                          "   3.  00:00:00.0  ﾁｪｲｽ  C FT:  0.0:N No.  5 ST: 1.02XT: 0.5:C     "
                          "  |*|||  ||*",
                          "   4.  00:00:00.0  ｼｰﾝ   B XT:  0.0:N No.____ ____ ____" + Blanks(12) +
                              "  |||||  ||*",
                          Dashes(82),
                      }));
}

TEST_F(ReportCueProgram, ChasePartsDAndEWhenEnabled) {
  SetLine(1, CueTypeChase, {'E', 0, 0, 0, 0, 'N', 0, 0, 50, 0, 0, 0, 'N'});
  std::vector<std::string> lines = Report(0, true);
  ASSERT_EQ(lines.size(), 6u);
  EXPECT_EQ(lines[1], "  No.  開始時間    タイプ 設定内容" + Blanks(35) + "sABCDE cABCDE");
  EXPECT_EQ(lines[3].substr(lines[3].size() - 14), "  |||||  |||||");
  EXPECT_EQ(lines[4].substr(lines[4].size() - 14), "  |||||  ||||*");
}

TEST_F(ReportCueProgram, StartTimesFollowTheTimeUnit) {
  show_->Cues.Lines[0][0].StartTime = 123456;  // 00:20:34 and 56 hundredths
  // The same 56 hundredths give .5 in unit 0, cut and not rounded, and two digits in units 1 to 3.
  // Each string runs on to the first underscore of the type column, so a surplus digit fails.
  const char* expected[] = {"   1.  00:20:34.5  _", "   1.  00:20:34.13  _",
                            "   1.  00:20:34.17  _", "   1.  00:20:34.14  _"};
  for (int unit = 0; unit <= 3; ++unit) {
    std::vector<std::string> lines = Report(unit);
    ASSERT_GE(lines.size(), 4u);
    EXPECT_EQ(lines[3].substr(0, std::strlen(expected[unit])), expected[unit]) << "unit " << unit;
  }
}

TEST_F(ReportCueProgram, EmptyProgramAndSizeLimitedByMaxCues) {
  show_->Cues.Lines[0][0].Type = CueTypeEmpty;
  EXPECT_EQ(Report(), (std::vector<std::string>{
                          "キュー・プログラム リスト  プログラムNo.:1  サイズ:0",
                          "  No.  開始時間    タイプ 設定内容" + Blanks(35) + "sABCDE cABC",
                          Dashes(82), Dashes(82)}));

  // With no empty line left, the listing stops at the 2000 lines a program holds. The other four
  // are title, header and two rules.
  for (CueLine& line : show_->Cues.Lines[0]) line.Type = CueTypeBlank;
  std::vector<std::string> lines = Report();
  EXPECT_EQ(lines.size(), 4u + 2000u);
  EXPECT_EQ(lines[0], "キュー・プログラム リスト  プログラムNo.:1  サイズ:2000");
  // Program index 8 is out of range and gives an empty string, without even a title.
  EXPECT_EQ(CueProgramReport(show_->Cues, show_->Scenes, 8, 0, false), "");
}

// The type column of every kind of line: 48 columns wide, exactly as listed.
TEST_F(ReportCueProgram, TypeColumns) {
  struct Case {
    int16_t type;
    std::vector<uint8_t> param;
    std::string column;
    // A full-width character counts as two. Contact output is the exception at 44: the unknown
    // action 3 drops its whole four-column cell, and 48 - 4 = 44.
    std::size_t width = 48;  // columns in Shift-JIS bytes
  };
  // Numbers are stored low byte first: 0xD0, 0x07 is slot 2000, which prints as ____, and 0x39,
  // 0x30 is 12345. Serial addresses print plus one, so 7 gives 8, but MMC IDs print as stored. In
  // the binary serial case the byte after the address is a count: 3 prints 0A FF 00 and leaves
  // 0x55 out.
  const std::vector<Case> cases = {
      {CueTypeComment, {'a', 'b', 'c'}, "コメント ────【abc" + Blanks(13) + "】───── "},
      {CueTypeTriggerSeparator, {}, "< ﾄﾘｶﾞｰ 区切り >" + Blanks(32)},
      {CueTypeChase, {'A', 0, 0, 0, 0, 'N', 0xFF, 0xFF}, "ﾁｪｲｽ  A FT:  0.0:N No.___" + Blanks(23)},
      {CueTypeChaseFade, {'B', 100, 0, 0, 0, 'A', 0xFF, 0xFF},
       "ﾁｪｲｽ  B FT:  2.0:A No.___" + Blanks(23)},
      {CueTypeScene, {0, 0, 0, 0, 0, 0, 0, 0, 1, 0, 0xD0, 0x07},  // no letters; slots 0, 1, 2000
       "ｼｰﾝ     XT:  0.0:  No.  12 ____ ____" + Blanks(12)},
      {CueTypeContactOut, {1, 2, 4, 0, 3, 0, 0, 0},
       "接点出力 ON  OFF PLS ___ ___ ___ ___ " + Blanks(7), 44},  // 3 is no action: left out
      {CueTypeContactEnable, {1, 2}, "接点入力 INH ACT ___ ___ ___ ___ ___ ___ " + Blanks(7)},
      {CueTypeContactAction, {0xFF, 0xFF}, "接点入力動作 No.:___" + Blanks(28)},
      {CueTypeContactAction, {4, 0}, "接点入力動作 No.:  5" + Blanks(28)},
      {CueTypeSerialText, {0}, "RS232 SEND   ADR:1 MES:NULL(00H)      " + Blanks(10)},
      {CueTypeSerialText, {7, 'P', 'L', 'A', 'Y'}, "RS232 SEND   ADR:8 MES:PLAY           " + Blanks(10)},
      {CueTypeSerialBinary, {1, 3, 0x0A, 0xFF, 0x00, 0x55},
       "RS232 BIN    ADR:2 DT:0A FF 00" + Blanks(18)},
      {CueTypePlayerStop, {2}, "LD/DVD STOP  ADR:3" + Blanks(30)},
      {CueTypePlayerPlay, {0}, "LD/DVD PLAY  ADR:1" + Blanks(30)},
      {CueTypePlayerSearch, {0, 0x39, 0x30, 0, 0}, "LD/DVD SEA.  ADR:1 FRM:0012345" + Blanks(18)},
      {CueTypeMidi, {0x90, 0, 60, 100}, "MIDI  NoteOn  Ch.:01 Data: 60:100" + Blanks(15)},
      {CueTypeMidi, {0x80, 15, 1, 0}, "MIDI  NoteOff Ch.:16 Data:  1:  0" + Blanks(15)},
      {CueTypeMidi, {0xB0, 2, 7, 127}, "MIDI  CtrlChg Ch.:03 Data:  7:127" + Blanks(15)},
      {CueTypeMidi, {0xC0, 9, 5, 99}, "MIDI  ProgChg Ch.:10 Data:  5    " + Blanks(15)},
      {CueTypeMidi, {0, 9, 5, 99}, "MIDI  _______ Ch.:__ Data:___    " + Blanks(15)},
      {CueTypeMmcStop, {1}, "MMC  STOP    ID:  1" + Blanks(29)},
      {CueTypeMmcDeferredPlay, {127, 1, 2, 3, 4}, "MMC  DF_PLAY ID:127 TC:01:02:03:04" + Blanks(14)},
      {CueTypeMmcLocate, {0, 23, 59, 59, 29}, "MMC  LOCATE  ID:  0 TC:23:59:59:29" + Blanks(14)},
      {CueTypeMmcPlay, {16}, "MMC  START   ID: 16" + Blanks(29)},
      {CueTypeProjectorOn, {0}, "PROJ. PON    ADR:1" + Blanks(30)},
      {CueTypeProjectorOff, {1}, "PROJ. POF    ADR:2" + Blanks(30)},
      {CueTypeV730On, {255}, "V730 Pow ON  ADR:All" + Blanks(28)},
      {CueTypeV730Off, {3}, "V730 Pow OFF ADR:4" + Blanks(30)},
      {CueTypeXvs1100, {0, 'P', 'L', 0, '1', '2'}, "XV-S1100     ADR:1: OP:PL  PRM:12    " + Blanks(11)},
      {CueTypeSound, {'o', 'p', 'e', 'n', '.', 'w', 'a', 'v'},
       "サウンド再生 File:open.wav" + Blanks(8) + Blanks(14)},
      {CueTypeSyncSound, {'s', '.', 'm', 'p', '3'}, "同期サウンド File:s.mp3" + Blanks(11) + Blanks(14)},
      {CueTypeDmxPlay, {'s', 'h', 'o', 'w', '1', 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 100},
       "DMXHDR再生   File:show1" + Blanks(10) + " RPT:LP" + Blanks(8)},
      {CueTypeDmxPlay, {'s', 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 3},
       "DMXHDR再生   File:s" + Blanks(14) + " RPT: 3" + Blanks(8)},
      {999, {}, "<<Illegal Data>>" + Blanks(32)},
  };
  for (const Case& c : cases) {
    CueLine& line = SetLine(0, c.type);
    std::copy(c.param.begin(), c.param.end(), line.Param);
    std::string bytes = CueProgramReport(show_->Cues, show_->Scenes, 0, 0, false);
    // Each find returns one line end; stepping past three of them, for title, header and rule,
    // lands on the first cue line.
    std::size_t start = bytes.find("\r\n", bytes.find("\r\n", bytes.find("\r\n") + 2) + 2) + 2;
    std::string sjisLine = bytes.substr(start, bytes.find("\r\n", start) - start);
    // The lengths are unsigned, so a line that is too short would make the subtraction below wrap
    // around.
    ASSERT_GT(sjisLine.size(), kPrefixBytes + kMarksBytes) << "type " << c.type;
    std::string column = sjisLine.substr(kPrefixBytes, sjisLine.size() - kPrefixBytes - kMarksBytes);
    EXPECT_EQ(SjisToUtf8(column), c.column) << "type " << c.type;
    EXPECT_EQ(column.size(), c.width) << "type " << c.type;
  }
}

TEST_F(ReportCueProgram, JapaneseTextsPadByShiftJisColumns) {
  CueLine& comment = SetLine(0, CueTypeComment);
  WriteSjisField(reinterpret_cast<char*>(comment.Param), kCueParamWidth, "開演");
  // The label takes 18 columns and the name field 16, and 14 blanks fill the type column to 48. A
  // name of 9 columns therefore leaves 7 + 14 blanks.
  CueLine& sound = SetLine(1, CueTypeSound);
  WriteSjisField(reinterpret_cast<char*>(sound.Param), kCueParamWidth, "ﾍﾞﾙ音.wav");
  std::vector<std::string> lines = Report();
  ASSERT_EQ(lines.size(), 6u);
  // "開演" is two full-width characters: four columns, twelve blanks to 16.
  EXPECT_EQ(lines[3], "   1.  00:00:00.0  コメント ────【開演" + Blanks(12) + "】───── " +
                          "  |||||  |||");
  // Half-width kana are one column each: "ﾍﾞﾙ音.wav" takes 9 columns.
  EXPECT_EQ(lines[4], "   2.  00:00:00.0  サウンド再生 File:ﾍﾞﾙ音.wav" + Blanks(7 + 14) +
                          "  |||||  |||");
  std::string bytes = CueProgramReport(show_->Cues, show_->Scenes, 0, 0, false);
  EXPECT_NE(bytes.find("\x81\x79\x8A\x4A\x89\x89"), std::string::npos);  // "【開演" in CP932
  EXPECT_NE(bytes.find("\x81\x7A\x84\x9F"), std::string::npos);          // "】─"
}

}  // namespace
}  // namespace qzt
