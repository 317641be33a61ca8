/*
 * Checks how the chase list turns stored steps into scene numbers. A step holds a zero-based scene
 * slot and the report looks up the number of that slot, so ChaseReport needs both tables. The
 * fixture numbers three slots and leaves the others free, while SetChase fills one chase record.
 */
#include <gtest/gtest.h>

#include "ReportTestSupport.h"
#include "showdata/Reports.h"

namespace qzt {
namespace {

class ReportChases : public ::testing::Test {
 protected:
  void SetUp() override {
    show_->Scenes.Slots[0].Number = 1;
    show_->Scenes.Slots[1].Number = 25;
    show_->Scenes.Slots[1999].Number = 9999;
  }

  void SetChase(int chase, const char* utf8Name, std::initializer_list<int16_t> steps) {
    ChaseRecord& record = show_->Chases.Records[chase];
    WriteSjisField(record.Name, kNameWidth, utf8Name);
    // The list may hold at most kChaseStepsMax steps, the size of Steps.
    record.StepCount = static_cast<uint8_t>(steps.size());
    int i = 0;
    for (int16_t slot : steps) record.Steps[i++] = slot;
  }

  std::unique_ptr<ShowData> show_ = NewShow();
};

TEST_F(ReportChases, StepsTenPerLineWithUnknownSlotsAsQuestionMarks) {
  // Eleven steps: the eleventh starts a second line. Slot 2000 and a negative slot are no
  // scene slots; slot 2 is free and shows its number -1.
  SetChase(0, "流し", {0, 1, 2000, 1999, 0, 0, 1, 2, -5, 0, 1});
  // Exactly ten steps fill one line and must not leave an empty second one. Chase index 1 keeps a
  // count of 0, so the listing goes from 1 straight to 3.
  SetChase(2, "ten", {1, 1, 1, 1, 1, 1, 1, 1, 1, 1});
  EXPECT_EQ(ChaseReport(show_->Chases, show_->Scenes),
            SjisLines({
                "チェイス・データ一覧",
                "No.  ｻｲｽﾞ 名前",
                Dashes(76),
                "  1 : 11  流し" + Blanks(16) + "  ",
                Blanks(9) + "    1   25 ???? 9999    1    1   25   -1 ????    1",
                Blanks(9) + "   25",
                "",
                "  3 : 10  ten" + Blanks(17) + "  ",
                Blanks(9) + "   25   25   25   25   25   25   25   25   25   25",
                "",
                Dashes(76),
            }));
}

TEST_F(ReportChases, EmptyChasesAreLeftOutAndADamagedCountStopsAtTheArray) {
  EXPECT_EQ(ChaseReport(show_->Chases, show_->Scenes),
            SjisLines({"チェイス・データ一覧", "No.  ｻｲｽﾞ 名前", Dashes(76), Dashes(76)}));

  ChaseRecord& record = show_->Chases.Records[199];
  record.StepCount = 250;  // more than the 200 steps a chase holds
  for (int k = 0; k < kChaseStepsMax; ++k) record.Steps[k] = 0;
  std::vector<std::string> lines = ReportLines(ChaseReport(show_->Chases, show_->Scenes));
  // Three heading lines, the chase line, 200 / 10 = 20 step lines, an empty line and the closing
  // rule. The chase line still shows the stored count of 250.
  ASSERT_EQ(lines.size(), 3u + 1u + 20u + 1u + 1u);
  EXPECT_EQ(lines[3], "200 :250  " + Blanks(20) + "  ");
  EXPECT_EQ(lines[23], Blanks(9) + "    1    1    1    1    1    1    1    1    1    1");
}

}  // namespace
}  // namespace qzt
