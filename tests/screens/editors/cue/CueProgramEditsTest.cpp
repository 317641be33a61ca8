#include "screens/editors/cue/CueProgramEdits.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <vector>

#include "screens/editors/cue/CueColumnLayout.h"
#include "screens/editors/cue/CueRowText.h"
#include "util/ShiftJis.h"

namespace qzt {
namespace {

class CueProgramEditsTest : public testing::Test {
 protected:
  CueProgramEditsTest() : data(std::make_unique<ShowData>()) {}

  // Program 0 gets lines of the given types; line i has CueNo 10(i+1), time i seconds and
  // param byte 0 = i, so that every line can be told apart.
  void Make(int lines, int16_t type = CueTypeComment) {
    for (int i = 0; i < lines; ++i) {
      CueLine& l = L(i);
      l.Type = type;
      l.StartTime = static_cast<uint32_t>(i) * 100;
      l.Param[0] = static_cast<uint8_t>('a' + i);
    }
  }
  CueLine& L(int i) { return data->Cues.Lines[0][i]; }
  std::vector<CueLine> Snapshot() {
    return std::vector<CueLine>(data->Cues.Lines[0], data->Cues.Lines[0] + data->Cues.MaxCues);
  }
  bool Same(const std::vector<CueLine>& before) {
    return std::memcmp(before.data(), data->Cues.Lines[0], sizeof(CueLine) * before.size()) == 0;
  }
  // The param marks of lines 0..n-1 and their cue numbers, for a compact comparison.
  std::string Marks(int n) {
    std::string s;
    for (int i = 0; i < n; ++i) s += L(i).Type == CueTypeEmpty ? '.' : static_cast<char>(L(i).Param[0]);
    return s;
  }
  std::vector<uint32_t> CueNos(int n) {
    std::vector<uint32_t> v;
    for (int i = 0; i < n; ++i) v.push_back(PackedCopy(L(i).CueNo));
    return v;
  }
  std::vector<uint32_t> Times(int n) {
    std::vector<uint32_t> v;
    for (int i = 0; i < n; ++i) v.push_back(PackedCopy(L(i).StartTime));
    return v;
  }

  std::unique_ptr<ShowData> data;
};

TEST_F(CueProgramEditsTest, ContentsMoveWhileCueNumbersStayWithTheirPositions) {
  Make(4);
  const auto before = Snapshot();
  InsertCueContents(*data, 0, 1);
  EXPECT_EQ(Marks(6), "abbcd.");
  EXPECT_EQ(CueNos(5), (std::vector<uint32_t>{10, 20, 30, 40, 50}));
  EXPECT_EQ(Times(5), (std::vector<uint32_t>{0, 100, 100, 200, 300}));
  DeleteCueContents(*data, 0, 1);
  EXPECT_TRUE(Same(before));

  // Keeping times: the times stay at their positions, the gained line copies the old last.
  InsertCueContentsKeepingTimes(*data, 0, 1);
  EXPECT_EQ(Marks(6), "abbcd.");  // line 1 is a blank line now
  EXPECT_EQ(PackedCopy(L(1).Type), CueTypeBlank);
  EXPECT_EQ(Times(5), (std::vector<uint32_t>{0, 100, 200, 300, 300}));
  EXPECT_EQ(PackedCopy(L(4).CueNo), 50u);  // its own position's number, no duplicate of 40
  RemoveCueContentsKeepingTimes(*data, 0, 1);
  EXPECT_TRUE(Same(before));

  DeleteCueContentsKeepingTimes(*data, 0, 1);
  EXPECT_EQ(Marks(5), "acdd.");  // line 3 is a blank line now
  EXPECT_EQ(PackedCopy(L(3).Type), CueTypeBlank);
  EXPECT_EQ(Times(4), (std::vector<uint32_t>{0, 100, 200, 300}));
}

TEST_F(CueProgramEditsTest, AFullProgramLosesItsLastContentsOnInsertion) {
  Make(kCueLinesCompatible);
  L(kCueLinesCompatible - 1).Param[0] = 'Z';
  InsertCueContents(*data, 0, 0);
  EXPECT_EQ(data->CueProgramSize(0), kCueLinesCompatible);
  EXPECT_NE(L(kCueLinesCompatible - 1).Param[0], 'Z');
  EXPECT_EQ(PackedCopy(data->Cues.Lines[0][kCueLinesCompatible].Type), CueTypeEmpty);
}

TEST_F(CueProgramEditsTest, NumberedLinesMoveWholeAndTheLastOneIsNumberedOnward) {
  Make(3);
  const auto before = Snapshot();
  InsertNumberedCueLine(*data, 0, 1);
  EXPECT_EQ(Marks(5), "abbc.");
  EXPECT_EQ(CueNos(4), (std::vector<uint32_t>{10, 20, 20, 30}));
  DeleteNumberedCueLine(*data, 0, 1);
  EXPECT_EQ(Marks(4), "abc.");
  EXPECT_EQ(CueNos(4), (std::vector<uint32_t>{10, 20, 30, 40}));
  EXPECT_EQ(PackedCopy(L(kCueLinesCompatible - 1).CueNo), PackedCopy(L(kCueLinesCompatible - 2).CueNo) + 10);

  // A line of Type 0 is no line to insert before or to delete.
  const auto atEnd = Snapshot();
  InsertNumberedCueLine(*data, 0, 3);
  DeleteNumberedCueLine(*data, 0, 3);
  EXPECT_TRUE(Same(atEnd));
  (void)before;
}

TEST_F(CueProgramEditsTest, TypeDefaults) {
  struct Case {
    int16_t from, to;
    std::vector<uint8_t> expected;  // leading param bytes after the change
    int16_t type;
  };
  const Case cases[] = {
      {CueTypeBlank, CueTypeScene, {'A', 0, 0, 0, 0, 'N', 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF}, CueTypeScene},
      {CueTypeBlank, CueTypeChaseFade, {'A', 0, 0, 0, 0, 'N', 0xFF, 0xFF, 50, 0, 0, 0, 'N', 0}, CueTypeChaseFade},
      {CueTypeBlank, CueTypeContactAction, {0xFF, 0xFF}, CueTypeContactAction},
      {CueTypePlayerPlay, CueTypePlayerSearch, {7, 0, 0, 0, 0}, CueTypePlayerSearch},  // port kept
      {CueTypeProjectorOn, CueTypePlayerStop, {0}, CueTypePlayerStop},                // port reset
      {CueTypeMmcStop, CueTypeMmcLocate, {7, 0, 0, 0, 0}, CueTypeMmcLocate},           // ID kept
      {CueTypeV730On, CueTypeV730Off, {7}, CueTypeV730Off},
      {CueTypeBlank, CueTypeDmxPlay, {0, 0}, CueTypeDmxPlay},
      {CueTypeBlank, 777, {7}, CueTypeBlank},  // an unknown type makes a blank line
  };
  for (const Case& c : cases) {
    CueLine line{};
    line.Type = c.from;
    std::memset(line.Param, 7, kCueParamWidth);
    SetCueType(line, c.to);
    EXPECT_EQ(PackedCopy(line.Type), c.type) << c.to;
    EXPECT_EQ(std::vector<uint8_t>(line.Param, line.Param + c.expected.size()), c.expected) << c.to;
    if (c.to == CueTypeDmxPlay) {
      EXPECT_EQ(line.Param[16], 1);
    }
  }
}

TEST_F(CueProgramEditsTest, RenumberingCoversEveryLineUsedOrNot) {
  Make(3);
  L(1).CueNo = 5;
  RenumberCueLines(*data, 0);
  for (int i = 0; i < kCueLinesCompatible; ++i) ASSERT_EQ(PackedCopy(L(i).CueNo), 10u * (i + 1)) << i;
  EXPECT_EQ(PackedCopy(L(kCueLinesCompatible).CueNo), 10u * (kCueLinesCompatible + 1));  // untouched
}

TEST_F(CueProgramEditsTest, CopyingAShorterProgramKeepsTheLongerTail) {
  Make(5);
  CueLine* source = data->Cues.Lines[1];
  for (int i = 0; i < 2; ++i) {
    source[i].Type = CueTypeBlank;
    source[i].CueNo = 700 + i;
    source[i].Param[0] = static_cast<uint8_t>('X' + i);
  }
  CopyCueProgram(*data, 1, 0, 0);
  EXPECT_EQ(Marks(6), "XYcde.");
  EXPECT_EQ(PackedCopy(L(1).CueNo), 701u);  // whole lines, numbers included
  // From the cursor, stopping at MaxCues.
  CopyCueProgram(*data, 1, 0, kCueLinesCompatible - 1);
  EXPECT_EQ(L(kCueLinesCompatible - 1).Param[0], 'X');
  EXPECT_EQ(PackedCopy(data->Cues.Lines[0][kCueLinesCompatible].Type), CueTypeEmpty);
}

TEST_F(CueProgramEditsTest, TimeShiftsStayWithinTheDay) {
  Make(3);
  EXPECT_FALSE(ShiftCueTimesLater(*data, 0, 1, kCueDayLimit - 200));  // last line would be 24 h
  EXPECT_EQ(Times(3), (std::vector<uint32_t>{0, 100, 200}));
  EXPECT_TRUE(ShiftCueTimesLater(*data, 0, 1, kCueDayLimit - 201));
  EXPECT_EQ(PackedCopy(L(0).StartTime), 0u);
  EXPECT_EQ(PackedCopy(L(2).StartTime), kCueDayLimit - 1);

  L(1).StartTime = 50;
  L(2).StartTime = 30;
  EXPECT_FALSE(ShiftCueTimesEarlier(*data, 0, 0, 10));  // line 0 is at 0
  EXPECT_TRUE(ShiftCueTimesEarlier(*data, 0, 1, 40));   // stops at line 2 (30 < 40)
  EXPECT_EQ(Times(3), (std::vector<uint32_t>{0, 10, 30}));
}

TEST_F(CueProgramEditsTest, TimeListImport) {
  const CueTimeImport ok = ParseCueTimeList("01:23:45:12\r\n01.23.45.29\n00 00 01 00\n", 9999);
  EXPECT_FALSE(ok.badLine);
  EXPECT_EQ(ok.times, (std::vector<uint32_t>{1 * 360000 + 23 * 6000 + 4500 + 40,
                                             1 * 360000 + 23 * 6000 + 4500 + 96, 100}));
  const CueTimeImport bad = ParseCueTimeList("00:00:01:00\n0a:00:00:00\n00:00:03:00\n", 9999);
  EXPECT_TRUE(bad.badLine);
  EXPECT_EQ(bad.times.size(), 1u);
  EXPECT_TRUE(ParseCueTimeList("", 9999).times.empty());
  EXPECT_EQ(ParseCueTimeList("00:00:01:00\n00:00:02:00\n", 1).times.size(), 1u);  // MaxCues

  Make(10);
  L(0).Type = CueTypeEmpty;
  data->Cues.Lines[0][1].Type = CueTypeEmpty;
  ApplyCueTimes(*data, 0, ok.times);
  EXPECT_EQ(PackedCopy(L(0).Type), CueTypeBlank);  // the program grows to cover the times
  EXPECT_EQ(PackedCopy(L(2).StartTime), 100u);
  EXPECT_EQ(PackedCopy(L(3).StartTime), 300u);  // beyond the text: untouched
}

// A field beyond its range stops the import at that line, as a field that is no number does.
TEST_F(CueProgramEditsTest, TimeListImportStopsAtAFieldOutOfRange) {
  struct Case {
    const char* line;
    bool ok;
  };
  const Case cases[] = {
      {"23:59:59:29", true}, {"24:00:00:00", false}, {"00:60:00:00", false},
      {"00:00:60:00", false}, {"00:00:00:30", false}, {"99:99:99:99", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.line);
    const CueTimeImport import = ParseCueTimeList("00:00:01:00\n" + std::string(c.line) + "\n00:00:03:00\n", 9999);
    EXPECT_EQ(import.badLine, !c.ok);
    EXPECT_EQ(import.times.size(), c.ok ? 3u : 1u);
  }
  EXPECT_EQ(ParseCueTimeList("23:59:59:29", 9999).times, (std::vector<uint32_t>{kCueDayLimit - 4}));
}

TEST_F(CueProgramEditsTest, HexByteLists) {
  struct Case {
    const char* text;
    bool ok;
    std::vector<uint8_t> bytes;
  };
  const Case cases[] = {
      {"0D 0a FF", true, {0x0D, 0x0A, 0xFF}},
      {" 1  2 ", true, {1, 2}},
      {"", true, {}},
      {"01 02 03 04 05 06 07 08", true, {1, 2, 3, 4, 5, 6, 7, 8}},
      {"01 02 03 04 05 06 07 08 09", false, {}},
      {"100", false, {}},
      {"G1", false, {}},
  };
  for (const Case& c : cases) {
    std::vector<uint8_t> bytes;
    EXPECT_EQ(ParseCueHexBytes(c.text, bytes), c.ok) << c.text;
    if (c.ok) {
      EXPECT_EQ(bytes, c.bytes) << c.text;
    }
  }
}

// The cursor of each field must sit on the value the row shows for it.
TEST_F(CueProgramEditsTest, RowTextsPutEveryValueUnderItsField) {
  data->Scenes.Slots[3].Number = 412;
  CueLine lines[6]{};
  SetCueType(lines[0], CueTypeScene);
  SetParamU16(lines[0].Param + 8, 3);  // scene 2 = No. 412
  SetCueType(lines[1], CueTypeChaseFade);
  lines[1].Type = CueTypeChase;
  SetParamU16(lines[1].Param + 6, 11);  // chase 12
  SetParamU16(lines[1].Param + 10, 25);  // cross 0.5 s
  lines[1].Param[13] = 0x14;            // random, once
  SetCueType(lines[2], CueTypeMmcLocate);
  lines[2].Param[0] = 127;
  lines[2].Param[4] = 29;
  SetCueType(lines[3], CueTypeContactOut);
  lines[3].Param[4] = 4;
  SetCueType(lines[4], CueTypeMidi);
  lines[4].Param[0] = 0xB0;
  lines[4].Param[3] = 99;
  SetCueType(lines[5], CueTypeDmxPlay);
  lines[5].Param[16] = 100;
  struct Expect {
    int line, field;
    const char* text;
  };
  const Expect expects[] = {
      {0, 6, "A"}, {0, 7, "  0.0"}, {0, 8, "N"}, {0, 9, "____"}, {0, 10, " 412"},
      {1, 9, " 12"}, {1, 10, " 1.00"}, {1, 11, " 0.5"}, {1, 12, "N"}, {1, 13, "R"}, {1, 14, "S"},
      {2, 6, "127"}, {2, 10, "29"},
      {3, 10, "PLS"}, {3, 9, "___"},
      {4, 6, "CtrlChg"}, {4, 9, " 99"},
      {5, 7, "LP"},
  };
  for (const Expect& e : expects) {
    std::string row(80, ' ');
    for (const CueRowPiece& piece : CueRowPieces(lines[e.line], nullptr, *data, 0)) {
      const std::string text = piece.sjis;
      row.replace(piece.x, text.size(), text);
    }
    const CueFieldPlace place = CueFieldAt(lines[e.line].Type, e.field);
    EXPECT_EQ(SjisToUtf8(row.substr(place.x, place.width)), e.text) << e.line << " " << e.field;
  }
  EXPECT_EQ(CueFieldCount(CueTypeChase), 15);
  EXPECT_EQ(CueFieldCount(CueTypeContactEnable), 14);
  EXPECT_EQ(CueFieldCount(4321), 6);
  EXPECT_EQ(CueFieldAt(CueTypeTriggerSeparator, 5).width, 16);
}

TEST_F(CueProgramEditsTest, FilterCycleAndPartStrip) {
  std::vector<int> seen;
  int f = 0;
  do {
    seen.push_back(f);
    f = NextCueFilter(f, false);
  } while (f != 0);
  EXPECT_EQ(seen, (std::vector<int>{0, 1, 2, 3, 4, 5, 6, 7, 8, 11}));
  EXPECT_EQ(NextCueFilter(8, true), 9);

  CueLine scene{};
  SetCueType(scene, CueTypeScene);
  scene.Param[0] = 'B';
  scene.PartMask = 0x0002;
  EXPECT_TRUE(CueLineMatchesFilter(scene, 2));
  EXPECT_FALSE(CueLineMatchesFilter(scene, 11));
  EXPECT_EQ(CuePartGlyph(scene, 0x0000, 1), 4);  // starts here
  EXPECT_EQ(CuePartGlyph(scene, 0x0002, 1), 3);  // in use, this line's own part
  EXPECT_EQ(CuePartGlyph(scene, 0x0003, 0), 5);  // part A ends
  EXPECT_EQ(CuePartGlyph(scene, 0x0000, 2), 1);  // unused
}

}  // namespace
}  // namespace qzt
