// Scenes derived from the edited one: the shifted series, the copy onto the next number and
// the copy from another scene.
#include <gtest/gtest.h>

#include "SceneEditorFixture.h"

namespace qzt {
namespace {

class SceneSeriesTest : public ::testing::Test, public SceneEditorFixture {};

TEST_F(SceneSeriesTest, SeriesRotatesTheRangeIntoNumberedScenes) {
  const int first = MakeScene(10, "流れ", {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 99});
  Open(first);
  services.dialogs.TypeLine("1");
  services.dialogs.TypeLine("12");
  services.dialogs.TypeLine("3");
  Shifted(vk::F11);
  const auto& log = services.dialogs.Log();
  ASSERT_EQ(log.size(), 3u);
  EXPECT_EQ(log[0].text, "先頭ch.=");
  EXPECT_EQ(log[1].text, "先頭ch.=1  末尾ch.=");
  EXPECT_EQ(log[2].text, "先頭ch.=1  末尾ch.=12  シフト数=");
  EXPECT_EQ(log[2].request.row, editor.Window()->y2 - 1);
  EXPECT_EQ(Status(), "完了しました");

  for (int k = 2; k <= 4; ++k) {
    const int slot = data->FindScene(10 + k - 1);
    ASSERT_GE(slot, 0) << k;
    const SceneRecord record = FileRecord(slot);
    EXPECT_EQ(ReadSjisField(record.Name, kNameWidth), "流れ(" + std::to_string(k) + ")");
    const int shift = 3 * (k - 1);
    for (int ch = 0; ch < 12; ++ch)
      EXPECT_EQ(record.Levels[(ch + shift) % 12], ch + 1) << "scene " << k << " channel " << ch + 1;
    EXPECT_EQ(record.Levels[12], 99);
  }
  EXPECT_EQ(data->FindScene(14), -1);
  EXPECT_EQ(PackedCopy(editor.Working().Number), 13);  // the last of the series is edited
  EXPECT_EQ(ReadSjisField(FileRecord(first).Name, kNameWidth), "流れ");
}

TEST_F(SceneSeriesTest, SeriesStopsAtAnExistingSceneAnsweredNoAndEndsOnCancel) {
  const int first = MakeScene(1, "A", {1, 2});
  const int existing = MakeScene(3, "keep", {50});
  Open(first);
  services.dialogs.TypeLine("1");
  services.dialogs.CancelLine();
  Shifted(vk::F11);
  EXPECT_EQ(data->FindScene(2), -1);

  for (const char* answer : {"1", "4", "1"}) services.dialogs.TypeLine(answer);
  services.dialogs.AnswerNo();
  Shifted(vk::F11);
  EXPECT_GE(data->FindScene(2), 0);  // scene 2 made, scene 3 asked about and kept
  EXPECT_EQ(ReadSjisField(FileRecord(existing).Name, kNameWidth), "keep");
  EXPECT_EQ(StoredLevel(existing, 1), 50);
  EXPECT_EQ(services.dialogs.Log().back().text, "既存の次シーンを上書きしていいですか?");
}

TEST_F(SceneSeriesTest, CopyToNextAsksBeforeOverwritingAndNoLeavesBothScenes) {
  const int one = MakeScene(1, "one", {11});
  const int two = MakeScene(2, "two", {22});
  Open(one);
  Press('F');
  services.dialogs.AnswerNo();
  Press(vk::F8);
  EXPECT_EQ(editor.Slot(), one);
  EXPECT_EQ(PackedCopy(editor.Working().Number), 1);
  EXPECT_EQ(ReadSjisField(FileRecord(two).Name, kNameWidth), "two");
  EXPECT_EQ(StoredLevel(two, 1), 22);
  EXPECT_EQ(FileRecord(one).Levels[0], 255);  // stored before the question

  services.dialogs.AnswerYes();
  Press(vk::F8);
  EXPECT_EQ(editor.Slot(), two);
  const SceneRecord copied = FileRecord(two);
  EXPECT_EQ(PackedCopy(copied.Number), 2);
  EXPECT_EQ(ReadSjisField(copied.Name, kNameWidth), "one");
  EXPECT_EQ(copied.Levels[0], 255);

  Press(vk::F8);  // scene 3 is new: no question
  EXPECT_EQ(PackedCopy(editor.Working().Number), 3);
  EXPECT_EQ(services.dialogs.Unanswered(), 0);
}

TEST_F(SceneSeriesTest, CopyFromTakesNameAndLevelsButKeepsTheNumber) {
  MakeScene(7, "源", {1, 2, 3});
  const int target = MakeScene(8, "old", {200});
  Open(target);
  services.dialogs.TypeLine("7");
  Press(vk::F7);
  EXPECT_EQ(PackedCopy(editor.Working().Number), 8);
  EXPECT_EQ(Level(1), 1);
  EXPECT_EQ(Level(3), 3);
  EXPECT_EQ(services.dialogs.Log().back().text, "コピー シーン番号=");

  services.dialogs.TypeLine("55");  // no scene 55: refused, and none is made
  Press(vk::F7);
  EXPECT_EQ(Status(), "シーンがありません");
  EXPECT_EQ(data->FindScene(55), -1);
  editor.Close();
  EXPECT_EQ(ReadSjisField(FileRecord(target).Name, kNameWidth), "源");
}

}  // namespace
}  // namespace qzt
