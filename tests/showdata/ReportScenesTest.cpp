/*
 * Compares the scene name list and the scene level dump with exact output. PutScene claims a slot
 * by giving it a number; free slots stay out of both reports, and the order follows the number,
 * not the slot. One test examines the raw bytes, because the code page and the line ends are no
 * longer visible after conversion to UTF-8 lines.
 */
#include <gtest/gtest.h>

#include "ReportTestSupport.h"
#include "showdata/Reports.h"

namespace qzt {
namespace {

void PutScene(ShowData& show, int slot, int number, const char* utf8Name) {
  show.Scenes.Slots[slot].Number = static_cast<int16_t>(number);
  WriteSjisField(show.Scenes.Slots[slot].Name, kNameWidth, utf8Name);
}

TEST(ReportScenes, EmptyTableGivesTitleHeaderAndTwoRules) {
  auto show = NewShow();
  EXPECT_EQ(SceneNamesReport(show->Scenes),
            SjisLines({"シーン名一覧", "  No.  名前", Dashes(74), Dashes(74)}));
}

TEST(ReportScenes, FileBytesAreShiftJisWithCrLfAndNoBom) {
  auto show = NewShow();
  std::string bytes = SceneNamesReport(show->Scenes);
  // "シーン名一覧" in code page 932, straight at the start of the file.
  EXPECT_EQ(bytes.substr(0, 14), "\x83\x56\x81\x5B\x83\x93\x96\xBC\x88\xEA\x97\x97\r\n");
  std::size_t lineFeeds = 0, lineEnds = 0;
  for (std::size_t i = 0; i < bytes.size(); ++i) {
    if (bytes[i] != '\n') continue;
    ++lineFeeds;
    if (i > 0 && bytes[i - 1] == '\r') ++lineEnds;
  }
  // Title, header and two rules make four lines. Equal counts prove that no line feed stands
  // without its carriage return.
  EXPECT_EQ(lineFeeds, 4u);
  EXPECT_EQ(lineEnds, lineFeeds);
  EXPECT_EQ(bytes.substr(bytes.size() - 2), "\r\n");
}

TEST(ReportScenes, NamesAreListedByNumberWhateverTheSlot) {
  auto show = NewShow();
  PutScene(*show, 5, 20, "照明A");
  PutScene(*show, 0, 3, "open");
  PutScene(*show, 1999, 9999, "");
  EXPECT_EQ(SceneNamesReport(show->Scenes),
            SjisLines({"シーン名一覧", "  No.  名前", Dashes(74), "   3 : open", "  20 : 照明A",
                       "9999 : ", Dashes(74)}));
}

TEST(ReportScenes, DumpShowsLevelsTwentyPerLineAndAnEmptyLineAfterEachScene) {
  auto show = NewShow();
  PutScene(*show, 7, 1, "full");
  // Levels from 0 to 255 print as a rounded percentage, with .. for 0 and FF for 100: level 2 is
  // 0.78 %, so 01, and 254 is 99.6 %, so FF.
  uint8_t* levels = show->Scenes.Slots[7].Levels;
  levels[0] = 255;   // FF
  levels[2] = 1;     // rounds to 0 %: ".."
  levels[3] = 2;     // 01
  levels[4] = 128;   // 50
  levels[5] = 254;   // rounds to 100 %: FF
  levels[10] = 26;   // first level after the double blank: 10
  levels[19] = 100;  // last of the line: 39
  levels[20] = 255;  // starts the second line
  levels[511] = 255;
  // Slot 3 comes before slot 7 but has the higher number, so this scene is printed second.
  PutScene(*show, 3, 2, "");

  const std::string zeros =
      "    .. .. .. .. .. .. .. .. .. ..  .. .. .. .. .. .. .. .. .. .. ";
  std::vector<std::string> expected = {"シーンデータのダンプ", "  No.  名前", Dashes(74),
                                       "   1 : full"};
  expected.push_back("    FF .. .. 01 50 FF .. .. .. ..  10 .. .. .. .. .. .. .. .. 39 ");
  expected.push_back("    FF .. .. .. .. .. .. .. .. ..  .. .. .. .. .. .. .. .. .. .. ");
  for (int line = 2; line < 25; ++line) expected.push_back(zeros);
  expected.push_back("    .. .. .. .. .. .. .. .. .. ..  .. FF ");  // channels 501..512
  expected.push_back("");
  expected.push_back("   2 : ");
  for (int line = 0; line < 25; ++line) expected.push_back(zeros);
  expected.push_back("    .. .. .. .. .. .. .. .. .. ..  .. .. ");
  expected.push_back("");
  expected.push_back(Dashes(74));

  EXPECT_EQ(ReportLines(SceneDumpReport(show->Scenes)), expected);
}

}  // namespace
}  // namespace qzt
