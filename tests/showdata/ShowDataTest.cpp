/*
 * Exercises the in-memory show tables, from scenes, chases and cue programs to the timers,
 * together with the defaults of the environment record. The tests write raw records straight into
 * the tables, call a method and then read the fields or bytes back. Some rules run through them:
 * indexes count from 0, -1 marks a free slot or an unused step or date, and an empty type ends a
 * cue program. Several tests go one past the last index, where lookups must answer with -1, 0 or
 * an empty record.
 */
#include "showdata/ShowData.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <random>
#include <vector>

namespace qzt {
namespace {

class ShowDataTest : public ::testing::Test {
 protected:
  // The scene levels alone need at least 2000 x 512 bytes, about 1 MB, so the tables live on the
  // heap and not on the stack. gtest builds a new fixture for each test, so no test sees another's
  // changes.
  std::unique_ptr<ShowData> data = std::make_unique<ShowData>();
};

// Compares raw memory, so one call can cover several neighbouring fields whatever their alignment.
// With 0xFF it checks that every signed integer in the range is -1. A length of 0 gives true.
bool AllBytesAre(const void* p, std::size_t n, uint8_t value) {
  const uint8_t* b = static_cast<const uint8_t*>(p);
  for (std::size_t i = 0; i < n; ++i) {
    if (b[i] != value) return false;
  }
  return true;
}

TEST_F(ShowDataTest, NewDataHoldsTheInitialisedTables) {
  for (const SceneRecord& s : data->Scenes.Slots) {
    // The gtest macros take their arguments by reference, and a reference to a packed field may be
    // misaligned; hence PackedCopy around the multi-byte fields.
    ASSERT_EQ(PackedCopy(s.Number), -1);
    ASSERT_TRUE(AllBytesAre(s.Name, sizeof(s.Name), 0));
    ASSERT_TRUE(AllBytesAre(s.Levels, sizeof(s.Levels), 0));
  }
  for (const ChaseRecord& c : data->Chases.Records) {
    ASSERT_EQ(c.StepCount, 0);
    // Unused steps are -1 and not 0, because 0 is a valid scene slot. The clipboard, in contrast,
    // starts as plain zeros.
    ASSERT_TRUE(AllBytesAre(c.Steps, sizeof(c.Steps), 0xFF));
  }
  EXPECT_TRUE(AllBytesAre(&data->Chases.Clipboard, sizeof(ChaseRecord), 0));
  // Index 8 lies beyond the programs that the loop below covers. It starts without even the blank
  // first line that gives the others a size of 1.
  EXPECT_TRUE(AllBytesAre(data->Cues.Lines[8], sizeof(data->Cues.Lines[8]), 0));
  EXPECT_EQ(data->Cues.MaxCues, 2000);
  EXPECT_EQ(data->Cues.Extended, 0);
  for (int p = 0; p < kCuePrograms; ++p) {
    EXPECT_EQ(data->Cues.CueProgramName[p][0], '\0');
    EXPECT_EQ(data->CueProgramSize(p), 1);
    EXPECT_EQ(PackedCopy(data->Cues.Lines[p][0].Type), CueTypeBlank);
    // Line i carries cue number (i + 1) * 10 even beyond the end of the program: (9998 + 1) * 10 =
    // 99990.
    EXPECT_EQ(PackedCopy(data->Cues.Lines[p][9998].CueNo), 99990u);
  }
  EXPECT_STREQ(data->TimeTables.Tables[31].Name, "no name");
  const TimeTableEntry& t = data->TimeTables.Tables[5].Entries[127];
  EXPECT_EQ(PackedCopy(t.Kind), 0);
  EXPECT_EQ(PackedCopy(t.Program), -1);
  EXPECT_EQ(PackedCopy(t.ClockSource), 1);
  const AnnualTimerEntry& a = data->Annual.Entries[255];
  EXPECT_EQ(PackedCopy(a.FirstDate), -1);
  EXPECT_EQ(PackedCopy(a.LastDate), -1);
  EXPECT_EQ(PackedCopy(a.WeekMask), 0);
  EXPECT_EQ(PackedCopy(a.DayMask), 0);
  // An entry has 414 bytes: 12 for the two dates and the two masks checked above, then 402 for the
  // time table number (2) and two lists of 50 dates (400). All of the second part is -1.
  EXPECT_TRUE(AllBytesAre(reinterpret_cast<const uint8_t*>(&a) + 12, 402, 0xFF));
  EXPECT_EQ(data->Patch.Stored[511], 511);
  EXPECT_EQ(data->Patch.Effective[7], 7);
  EXPECT_TRUE(AllBytesAre(data->Attributes.Attr, kChannels, 0));
  EXPECT_TRUE(AllBytesAre(data->Attributes.Limit, kChannels, 255));
  EXPECT_EQ(PackedCopy(data->Events.Entries[0].Accept), 4);
  EXPECT_EQ(PackedCopy(data->Events.Entries[1].Accept), 4);
  EXPECT_EQ(PackedCopy(data->Events.Entries[2].Accept), 1);
  EXPECT_EQ(PackedCopy(data->Events.Entries[129].Program), -1);
  EXPECT_EQ(PackedCopy(data->Events.Entries[129].ClockSource), 1);
  EXPECT_TRUE(AllBytesAre(&data->Events.Entries[129].TopLine, 14, 0));
}

TEST_F(ShowDataTest, FindOrCreateScene) {
  // A free slot with left-overs: creating a scene there clears name and levels.
  data->Scenes.Slots[0].Number = 7;
  data->Scenes.Slots[1].Name[0] = 'x';
  data->Scenes.Slots[1].Levels[100] = 200;
  // Scene numbers run from 1 to 9999; these two calls try the nearest values outside.
  EXPECT_EQ(data->FindOrCreateScene(0), -1);
  EXPECT_EQ(data->FindOrCreateScene(10000), -1);
  EXPECT_EQ(data->FindScene(-1), -1) << "a free slot is not a scene";
  EXPECT_EQ(data->FindOrCreateScene(7), 0);
  EXPECT_EQ(PackedCopy(data->Scenes.Slots[1].Number), -1) << "an existing number creates nothing";

  // Slot 0 is taken by scene 7, so the first free slot is 1, the one with the left-overs.
  EXPECT_EQ(data->FindOrCreateScene(9999), 1);
  EXPECT_EQ(PackedCopy(data->Scenes.Slots[1].Number), 9999);
  EXPECT_EQ(data->Scenes.Slots[1].Name[0], '\0');
  EXPECT_EQ(data->Scenes.Slots[1].Levels[100], 0);
  EXPECT_EQ(data->FindScene(9999), 1);
  EXPECT_EQ(data->FindScene(5), -1);

  // Gives slot s the number s + 1, so no free slot remains and number 2000 sits in slot 1999.
  for (int s = 0; s < kSceneSlots; ++s) data->Scenes.Slots[s].Number = static_cast<int16_t>(s + 1);
  EXPECT_EQ(data->FindOrCreateScene(3000), -1) << "full table";
  // The search for an existing number comes first, so a full table still finds its own scenes.
  EXPECT_EQ(data->FindOrCreateScene(2000), 1999);
}

TEST_F(ShowDataTest, CopySceneOutOfRangeYieldsAnEmptyScene) {
  SceneRecord& s = data->Scenes.Slots[1999];
  s.Number = 42;
  // Names are stored as Shift-JIS, here six bytes for three characters; SceneName hands them out
  // as UTF-8.
  std::strcpy(s.Name, "\x83\x65\x83\x58\x83\x67");  // "テスト" in Shift-JIS
  s.Levels[511] = 255;

  SceneRecord out;
  ASSERT_TRUE(data->CopyScene(1999, out));
  EXPECT_EQ(std::memcmp(&out, &s, sizeof(out)), 0);
  EXPECT_EQ(data->SceneNumber(1999), 42);
  EXPECT_EQ(data->SceneName(1999), "テスト");
  uint8_t levels[kChannels];
  ASSERT_TRUE(data->SceneLevels(1999, levels));
  EXPECT_EQ(levels[511], 255);

  for (int slot : {-1, 2000, 32767}) {
    // The 0x55 filling shows that a failed call still writes its output: the caller gets an empty
    // scene and zero levels, never what the buffer held before.
    std::memset(&out, 0x55, sizeof(out));
    std::memset(levels, 0x55, sizeof(levels));
    EXPECT_FALSE(data->CopyScene(slot, out));
    EXPECT_EQ(PackedCopy(out.Number), -1);
    EXPECT_TRUE(AllBytesAre(out.Name, sizeof(out.Name), 0));
    EXPECT_TRUE(AllBytesAre(out.Levels, sizeof(out.Levels), 0));
    EXPECT_EQ(data->SceneNumber(slot), -1);
    EXPECT_EQ(data->SceneName(slot), "");
    EXPECT_FALSE(data->SceneLevels(slot, levels));
    EXPECT_TRUE(AllBytesAre(levels, sizeof(levels), 0));
  }
}

// Builds a record in the form the chase methods expect, with -1 behind the used steps. The zeros
// of c{} alone would read as scene slot 0. The count is a single byte, which is enough for the 200
// steps a chase can hold.
ChaseRecord ChaseWith(std::vector<int16_t> steps) {
  ChaseRecord c{};
  std::memset(c.Steps, 0xFF, sizeof(c.Steps));
  c.StepCount = static_cast<uint8_t>(steps.size());
  for (std::size_t i = 0; i < steps.size(); ++i) c.Steps[i] = steps[i];
  return c;
}

// `n` may exceed StepCount, so that a test can also see what lies behind the last used step.
std::vector<int16_t> StepsOf(const ChaseRecord& c, int n) {
  return std::vector<int16_t>(c.Steps, c.Steps + n);
}

TEST_F(ShowDataTest, DeleteChaseStep) {
  ChaseRecord& c = data->Chases.Records[199];
  c = ChaseWith({10, 11, 12, 13});
  // The later steps move down by one and the freed place at the end becomes -1: 10 11 12 13 turns
  // into 10 12 13 -1.
  data->DeleteChaseStep(199, 1);
  EXPECT_EQ(c.StepCount, 3);
  EXPECT_EQ(StepsOf(c, 5), (std::vector<int16_t>{10, 12, 13, -1, -1}));
  data->DeleteChaseStep(199, 2);  // the last one
  EXPECT_EQ(StepsOf(c, 3), (std::vector<int16_t>{10, 12, -1}));
  // Two steps are left, so index 2 is the first unused one.
  data->DeleteChaseStep(199, 2);  // beyond the used steps: nothing
  EXPECT_EQ(c.StepCount, 2);

  ChaseRecord& empty = data->Chases.Records[0];
  ChaseRecord before = empty;
  data->DeleteChaseStep(0, 0);
  EXPECT_EQ(std::memcmp(&before, &empty, sizeof(before)), 0);

  // Index 200 is one past the last record. The clipboard is filled so that a deletion reaching it
  // would show as a count of 1.
  data->Chases.Clipboard = ChaseWith({1, 2});
  data->DeleteChaseStep(200, 0);
  EXPECT_EQ(data->Chases.Clipboard.StepCount, 2) << "chase indexes above 199 are ignored";
}

TEST_F(ShowDataTest, OpenChaseGap) {
  ChaseRecord& c = data->Chases.Records[3];
  c = ChaseWith({10, 11, 12});
  // The steps from index 1 on move up, but the gap itself keeps its old value, so 11 appears twice
  // until the caller writes the new step there.
  data->OpenChaseGap(3, 1);
  EXPECT_EQ(c.StepCount, 4);
  EXPECT_EQ(StepsOf(c, 5), (std::vector<int16_t>{10, 11, 11, 12, -1}));
  data->OpenChaseGap(3, 4);  // at the end: only the count grows
  EXPECT_EQ(c.StepCount, 5);
  EXPECT_EQ(PackedCopy(c.Steps[4]), -1);

  // With 199 steps there is room for exactly one more: the last value, 198, moves from index 198
  // to 199 and nothing is lost. A further gap would push a step out of the record.
  std::vector<int16_t> full(199);
  for (int i = 0; i < 199; ++i) full[static_cast<std::size_t>(i)] = static_cast<int16_t>(i);
  c = ChaseWith(full);
  data->OpenChaseGap(3, 0);
  EXPECT_EQ(c.StepCount, 200);
  EXPECT_EQ(PackedCopy(c.Steps[199]), 198);
  EXPECT_EQ(PackedCopy(c.Steps[1]), 0);
  ChaseRecord before = c;
  data->OpenChaseGap(3, 0);  // 200 steps in use: refused
  EXPECT_EQ(std::memcmp(&before, &c, sizeof(before)), 0);
}

TEST_F(ShowDataTest, CueProgramSizeStopsAtTypeZeroOrMaxCues) {
  // An empty first line gives size 0, whereas a cleared program has one blank line and therefore
  // size 1.
  data->Cues.Lines[0][0].Type = CueTypeEmpty;
  EXPECT_EQ(data->CueProgramSize(0), 0);
  data->ClearCueProgram(0);
  EXPECT_EQ(data->CueProgramSize(0), 1);

  // No line is empty any more, so only MaxCues limits the count.
  for (CueLine& l : data->Cues.Lines[2]) l.Type = CueTypeComment;
  EXPECT_EQ(data->CueProgramSize(2), 2000);
  data->Cues.MaxCues = 9999;
  EXPECT_EQ(data->CueProgramSize(2), 9999);
  // Index 8 is still a program, so 9 is the first index out of range.
  EXPECT_EQ(data->CueProgramSize(9), 0);
  EXPECT_EQ(data->CueProgramSize(-1), 0);
}

TEST_F(ShowDataTest, ClearCueProgramNumbersEveryLine) {
  CueLine& l = data->Cues.Lines[8][5000];
  l.Type = CueTypeMidi;
  l.StartTime = 77;
  l.PartMask = 3;
  data->ClearCueProgram(8);
  EXPECT_EQ(PackedCopy(data->Cues.Lines[8][0].Type), CueTypeBlank);
  EXPECT_EQ(PackedCopy(data->Cues.Lines[8][0].CueNo), 10u);
  EXPECT_EQ(PackedCopy(l.Type), CueTypeEmpty);
  EXPECT_EQ(PackedCopy(l.CueNo), 50010u);
  EXPECT_EQ(PackedCopy(l.StartTime), 0u);
  EXPECT_EQ(PackedCopy(l.PartMask), 0);
}

void SetLines(ShowData& d, int program, std::vector<std::pair<uint32_t, uint32_t>> cueNoAndTime) {
  d.ClearCueProgram(program);
  for (std::size_t i = 0; i < cueNoAndTime.size(); ++i) {
    CueLine& l = d.Cues.Lines[program][i];
    l.Type = CueTypeComment;
    l.CueNo = cueNoAndTime[i].first;
    l.StartTime = cueNoAndTime[i].second;
    l.Param[0] = static_cast<uint8_t>('a' + i);
  }
}

TEST_F(ShowDataTest, FindCueLineAndOrderFault) {
  SetLines(*data, 1, {{10, 0}, {20, 0}, {15, 0}, {15, 0}});
  // Two lines have number 15; the first of them is returned.
  EXPECT_EQ(data->FindCueLine(1, 15), 2);
  EXPECT_EQ(data->FindCueLine(1, 50), 4) << "lines after the end keep their numbers";
  EXPECT_EQ(data->FindCueLine(1, 7), -1);
  EXPECT_EQ(data->FindCueLine(1, 20010), -1) << "only MaxCues lines count";
  // The fault is reported at the line whose number falls below the one before it: 15 after 20, at
  // index 2.
  EXPECT_EQ(data->FindCueOrderFault(1), 2);

  SetLines(*data, 1, {{10, 0}, {10, 0}, {30, 0}});
  EXPECT_EQ(data->FindCueOrderFault(1), -1) << "equal numbers are in order";
  SetLines(*data, 1, {{50, 0}});
  EXPECT_EQ(data->FindCueOrderFault(1), -1);
  data->Cues.Lines[1][0].Type = CueTypeEmpty;
  EXPECT_EQ(data->FindCueOrderFault(1), -1);
}

TEST_F(ShowDataTest, TimeSortMovesContentButKeepsCueNumbers) {
  SetLines(*data, 0, {{10, 300}, {20, 100}, {30, 200}});
  // Times 300, 100, 200 become 100, 200, 300, so the contents stand in the order b, c, a. The
  // numbers 10, 20, 30 stay with their positions, which keeps them ascending for the operator.
  data->SortCueProgramByTime(0);
  const CueLine* l = data->Cues.Lines[0];
  EXPECT_EQ(PackedCopy(l[0].StartTime), 100u);
  EXPECT_EQ(PackedCopy(l[1].StartTime), 200u);
  EXPECT_EQ(PackedCopy(l[2].StartTime), 300u);
  EXPECT_EQ(PackedCopy(l[0].CueNo), 10u);
  EXPECT_EQ(PackedCopy(l[1].CueNo), 20u);
  EXPECT_EQ(PackedCopy(l[2].CueNo), 30u);
  EXPECT_EQ(l[0].Param[0], 'b');
  EXPECT_EQ(l[2].Param[0], 'a');
  EXPECT_EQ(PackedCopy(l[3].Type), CueTypeEmpty) << "the end of the program stays";
}

TEST_F(ShowDataTest, TimeSortOfEqualTimesChangesNothing) {
  SetLines(*data, 0, {{30, 500}, {10, 500}, {20, 500}});
  // Takes the three lines and the empty one that ends the program. The unordered numbers 30, 10,
  // 20 must stay too, since only times are compared.
  std::vector<CueLine> before(data->Cues.Lines[0], data->Cues.Lines[0] + 4);
  data->SortCueProgramByTime(0);
  EXPECT_EQ(std::memcmp(before.data(), data->Cues.Lines[0], 4 * sizeof(CueLine)), 0);
}

// The exchange sort exactly as operators know it, line by line.
void ReferenceExchangeSort(CueLine* lines, int n) {
  // Remembers where each line's content came from, to settle equal times. Times 5, 5, 3 show why:
  // exchanging the first and third puts the second 5 ahead of the first, and only the comparison
  // of original positions turns them round again.
  std::vector<int> original(static_cast<std::size_t>(n));
  for (int i = 0; i < n; ++i) original[static_cast<std::size_t>(i)] = i;
  for (int i = 0; i < n; ++i) {
    for (int j = i + 1; j < n; ++j) {
      bool later = lines[i].StartTime > lines[j].StartTime ||
                   (lines[i].StartTime == lines[j].StartTime &&
                    original[static_cast<std::size_t>(i)] > original[static_cast<std::size_t>(j)]);
      if (!later) continue;
      std::swap(original[static_cast<std::size_t>(i)], original[static_cast<std::size_t>(j)]);
      // The whole line is exchanged, then both cue numbers are put back, because a number belongs
      // to the position and not to the content.
      uint32_t ci = lines[i].CueNo, cj = lines[j].CueNo;
      std::swap(lines[i], lines[j]);
      lines[i].CueNo = ci;
      lines[j].CueNo = cj;
    }
  }
}

TEST_F(ShowDataTest, TimeSortGivesTheExchangeSortResult) {
  // The fixed seed makes every run use the same programs, so a failing round can be repeated.
  std::mt19937 rng(7);
  for (int round = 0; round < 20; ++round) {
    int n = 2 + static_cast<int>(rng() % 300);
    data->ClearCueProgram(4);
    for (int i = 0; i < n; ++i) {
      CueLine& l = data->Cues.Lines[4][i];
      // The type runs from 1 to 3000 and is never 0, which would end the program early and leave
      // the rest unsorted.
      l.Type = static_cast<int16_t>(1 + rng() % 3000);
      l.StartTime = rng() % 20;  // many equal times
      l.PartMask = static_cast<uint16_t>(rng());
      for (uint8_t& b : l.Param) b = static_cast<uint8_t>(rng());
    }
    std::vector<CueLine> expected(data->Cues.Lines[4], data->Cues.Lines[4] + n);
    ReferenceExchangeSort(expected.data(), n);
    data->SortCueProgramByTime(4);
    // Compares complete lines, so a lost parameter byte, mask or cue number fails as surely as a
    // wrong order.
    ASSERT_EQ(std::memcmp(expected.data(), data->Cues.Lines[4], sizeof(CueLine) * n), 0)
        << "round " << round;
  }
}

// An absent slot must be written as -1; the zeros of l{} would mean slot 0, a scene in use. The
// part letter is in byte 0, the three slots in bytes 6, 8 and 10.
CueLine SceneLine(char part, int16_t slot1, int16_t slot2 = -1, int16_t slot3 = -1) {
  CueLine l{};
  l.Type = CueTypeScene;
  l.Param[0] = static_cast<uint8_t>(part);
  SetParamU16(l.Param + 6, static_cast<uint16_t>(slot1));
  SetParamU16(l.Param + 8, static_cast<uint16_t>(slot2));
  SetParamU16(l.Param + 10, static_cast<uint16_t>(slot3));
  return l;
}

// A chase cue has its single index in bytes 6 and 7, where a scene cue keeps its first slot.
CueLine ChaseLine(int16_t type, char part, int16_t chase) {
  CueLine l{};
  l.Type = type;
  l.Param[0] = static_cast<uint8_t>(part);
  SetParamU16(l.Param + 6, static_cast<uint16_t>(chase));
  return l;
}

// The mask is a running state: each cue sets or clears the bit of its own part and hands the rest
// to the next line. Scenes use the bits from 0x0001 for part A, chases those from 0x0100, so a
// chase on C is 0x0400 and one on D is 0x0800. A cue whose slots or chase are all -1 clears its
// bit: the chase on C with -1 turns 0x0C10 into 0x0810. Other cue types pass the mask on
// unchanged.
TEST_F(ShowDataTest, PartMaskCarriesThePartsInUse) {
  CueLine other{};
  other.Type = CueTypeMidi;
  struct Case {
    CueLine line;
    uint16_t mask;
  } cases[] = {
      {SceneLine('A', 3), 0x0001},
      {SceneLine('E', -1, -1, 2500), 0x0011},  // any slot other than -1 counts
      {ChaseLine(CueTypeChase, 'C', 5), 0x0411},
      {other, 0x0411},
      {SceneLine('Z', -1), 0x0410},  // an unknown letter is part A
      {ChaseLine(CueTypeChaseFade, 'D', 0), 0x0C10},
      {ChaseLine(CueTypeChase, 'C', -1), 0x0810},
      {SceneLine('E', -1, -1, -1), 0x0800},
  };
  data->ClearCueProgram(3);
  int n = static_cast<int>(std::size(cases));
  for (int i = 0; i < n; ++i) data->Cues.Lines[3][i] = cases[i].line;
  // The empty line at n resets the mask to 0, and the calculation goes on behind it: part B alone
  // gives 0x0002.
  data->Cues.Lines[3][n + 1] = SceneLine('B', 1);  // after the end: starts from nothing
  data->ComputePartMask(3);
  for (int i = 0; i < n; ++i) EXPECT_EQ(PackedCopy(data->Cues.Lines[3][i].PartMask), cases[i].mask) << i;
  EXPECT_EQ(PackedCopy(data->Cues.Lines[3][n].PartMask), 0);
  EXPECT_EQ(PackedCopy(data->Cues.Lines[3][n + 1].PartMask), 0x0002);
}

TEST_F(ShowDataTest, TimeTableSizeAndClear) {
  TimeTable& t = data->TimeTables.Tables[2];
  EXPECT_EQ(data->TimeTableSize(2), 0);
  for (TimeTableEntry& e : t.Entries) e.Kind = 99;
  EXPECT_EQ(data->TimeTableSize(2), 128);
  std::memset(&t.Entries[5], 0x33, sizeof(TimeTableEntry));
  // The cleared entry has kind 0 and so ends the table at 5, although the entries behind it still
  // hold kind 99.
  data->ClearTimeTableEntry(2, 5);
  EXPECT_EQ(data->TimeTableSize(2), 5);
  const TimeTableEntry& e = t.Entries[5];
  EXPECT_EQ(PackedCopy(e.Time), 0);
  EXPECT_EQ(PackedCopy(e.State), 0);
  EXPECT_EQ(PackedCopy(e.Program), -1);
  EXPECT_EQ(PackedCopy(e.ClockSource), 1);
  EXPECT_EQ(PackedCopy(e.TopLine), 0);
  EXPECT_EQ(PackedCopy(e.EndLine), 0);
  EXPECT_EQ(PackedCopy(e.RunMode), 0);
  EXPECT_TRUE(AllBytesAre(e.Contacts, 8, 0));
  // Table 32 and entry 128 are each the first index out of range.
  data->ClearTimeTableEntry(32, 0);
  data->ClearTimeTableEntry(2, 128);
  EXPECT_EQ(data->TimeTableSize(32), 0);
}

TEST_F(ShowDataTest, AnnualTimerCountsAndClear) {
  AnnualTimerEntry& e = data->Annual.Entries[0];
  e.FirstDate = PackDate(2026, 1, 1);
  e.IncludeDates[0] = PackDate(2026, 2, 1);
  e.IncludeDates[1] = PackDate(2026, 2, 2);
  // The value 5 is no packed date; counting stops only at -1 or after all 50 places, and here no
  // -1 ends the list.
  for (int k = 0; k < kAnnualDates; ++k) e.ExcludeDates[k] = 5;
  EXPECT_EQ(data->AnnualTimerSize(), 1);
  EXPECT_EQ(data->IncludeDateCount(0), 2);
  EXPECT_EQ(data->ExcludeDateCount(0), 50);
  EXPECT_EQ(data->IncludeDateCount(256), 0);
  // Entries 0 and 1 lie 414 bytes apart: the dates of one of them are not 4-byte aligned.
  data->Annual.Entries[1] = e;
  data->Annual.Entries[1].IncludeDates[2] = PackDate(2026, 2, 3);
  EXPECT_EQ(data->IncludeDateCount(1), 3);
  EXPECT_EQ(data->ExcludeDateCount(1), 50);
  data->Annual.Entries[1].FirstDate = -1;

  // Zeros are not the empty state of an entry, so the 0xFF bytes checked below must come from the
  // clearing.
  std::memset(&e, 0, sizeof(e));
  data->ClearAnnualEntry(0);
  EXPECT_EQ(data->AnnualTimerSize(), 0);
  EXPECT_EQ(PackedCopy(e.LastDate), -1);
  EXPECT_EQ(PackedCopy(e.WeekMask), 0);
  EXPECT_TRUE(AllBytesAre(reinterpret_cast<uint8_t*>(&e) + 12, 402, 0xFF));
}

TEST_F(ShowDataTest, AnnualSortIsThePlainExchangeSort) {
  // The time table number serves as a tag that shows which entry ended up where.
  auto set = [&](int i, int32_t first, int16_t table) {
    data->Annual.Entries[i].FirstDate = first;
    data->Annual.Entries[i].TimeTableNo = table;
  };
  set(0, PackDate(2026, 5, 1), 0);
  set(1, PackDate(2026, 5, 1), 1);
  set(2, PackDate(2026, 1, 1), 2);
  set(4, PackDate(2000, 1, 1), 4);  // after the first empty entry: not sorted
  // Position 0 is compared with each later one: the equal date stays, then the January entry is
  // exchanged with it, giving 2, 1, 0. The equal dates are not exchanged afterwards. A stable sort
  // would give 2, 0, 1, so it cannot replace this one unnoticed.
  data->SortAnnualTimer();
  std::vector<int> tables;
  for (int i = 0; i < 5; ++i) tables.push_back(data->Annual.Entries[i].TimeTableNo);
  // The first 5/1 entry is exchanged past its twin: that is what this sort has always done.
  EXPECT_EQ(tables, (std::vector<int>{2, 1, 0, -1, 4}));

  set(0, PackDate(2026, 9, 1), 0);
  set(1, PackDate(2026, 5, 1), 1);
  set(2, PackDate(2026, 7, 1), 2);
  set(3, PackDate(2026, 6, 1), 3);
  // Entry 4 still has its date from the year 2000. With entry 3 now filled it would join the
  // sorted run and move to the front.
  data->ClearAnnualEntry(4);
  data->SortAnnualTimer();
  tables.clear();
  for (int i = 0; i < 5; ++i) tables.push_back(data->Annual.Entries[i].TimeTableNo);
  EXPECT_EQ(tables, (std::vector<int>{1, 3, 2, 0, -1}));
}

TEST_F(ShowDataTest, ResetOneCueProgramClearsOnlyTheFirstNameByte) {
  std::strcpy(data->Cues.CueProgramName[6], "show");
  std::strcpy(data->Cues.CueProgramName[5], "keep");
  data->Cues.Lines[6][0].Type = CueTypeMidi;
  data->Cues.MaxCues = 9999;
  data->Cues.Extended = 1;
  // The name reads as empty afterwards, though the bytes "how" remain behind the zero. MaxCues and
  // Extended apply to all programs, so resetting one must leave them alone.
  data->ResetCueProgram(6);
  EXPECT_EQ(data->Cues.CueProgramName[6][0], '\0');
  EXPECT_EQ(data->Cues.CueProgramName[6][1], 'h');
  EXPECT_STREQ(data->Cues.CueProgramName[5], "keep");
  EXPECT_EQ(PackedCopy(data->Cues.Lines[6][0].Type), CueTypeBlank);
  EXPECT_EQ(data->Cues.MaxCues, 9999);
  EXPECT_EQ(data->Cues.Extended, 1);
}

TEST(EnvRecordDefaults, FieldsAtTheirOffsets) {
  EnvRecord env;
  // The 0x77 filling exposes a checked byte that the defaults fail to set.
  std::memset(&env, 0x77, sizeof(env));
  SetEnvRecordDefaults(env);
  const uint8_t* b = reinterpret_cast<const uint8_t*>(&env);
  EXPECT_TRUE(AllBytesAre(b, 21, 0));
  EXPECT_EQ(b[21], 13);
  EXPECT_EQ(b[22], 0);
  EXPECT_EQ(b[23], 1);
  EXPECT_TRUE(AllBytesAre(b + 25, 4, 0));
  EXPECT_EQ(std::memcmp(b + 29, "no name\0", 8), 0);
  EXPECT_TRUE(AllBytesAre(b + 37, 13, 0));
  EXPECT_EQ(b[50], 50);
  EXPECT_TRUE(AllBytesAre(b + 51, 8, 0));
  // Two runs of eight byte pairs, low byte first: bytes 59 to 74 hold 12 and bytes 75 to 90 hold
  // 3, so the final zeros start at 91.
  for (int i = 0; i < 8; ++i) {
    EXPECT_EQ(b[59 + 2 * i], 12);
    EXPECT_EQ(b[60 + 2 * i], 0);
    EXPECT_EQ(b[75 + 2 * i], 3);
    EXPECT_EQ(b[76 + 2 * i], 0);
  }
  EXPECT_TRUE(AllBytesAre(b + 91, 227 - 91, 0));
}

}  // namespace
}  // namespace qzt
