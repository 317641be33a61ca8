#include "ui/ScriptedDialogs.h"

#include <gtest/gtest.h>

#include "RecordingStatusBar.h"
#include "ui/ChScreen.h"

namespace qzt {
namespace {

TEST(ScriptedDialogs, TypedLinesGoThroughTheRealChecks) {
  ChScreen screen;
  RecordingStatusBar bar;
  screen.AttachStatusBar(&bar);
  screen.Resize(1280, 24 * 40);
  screen.SetFuncKeys("AB");
  ScriptedDialogs dialogs(&screen);
  // With intMax at 512, "600" fails on range although it fits the three-byte field. The queue
  // order has to match the order of the AskLine calls below.
  dialogs.TypeLine("600");
  dialogs.TypeLine("12");
  dialogs.PressReferenceKey();
  dialogs.CancelLine();

  LineInputRequest req;
  req.prompt = "ch:";
  req.maxLength = 3;
  req.intMin = 1;
  req.intMax = 512;
  LineInputResult r = dialogs.AskLine(req);
  EXPECT_FALSE(r.Accepted());
  EXPECT_EQ(bar.messages.back(), "範囲を超えています");
  r = dialogs.AskLine(req);
  EXPECT_EQ(r.intValue, 12);
  req.mode = inputmode::SceneReference;
  EXPECT_TRUE(dialogs.AskLine(req).IsReferenceRequest());
  EXPECT_EQ(screen.FuncKeyText(), "");
  EXPECT_FALSE(dialogs.AskLine(req).Accepted());
  EXPECT_TRUE(dialogs.ScriptUsedUp());
  EXPECT_EQ(dialogs.Unanswered(), 0);
  ASSERT_EQ(dialogs.Log().size(), 4u);
  EXPECT_EQ(dialogs.Log()[0].kind, ScriptedDialogs::Asked::Line);
  EXPECT_EQ(dialogs.Log()[0].request.intMax, 512);
}

TEST(ScriptedDialogs, UnscriptedQuestionsAreAnsweredNoAndCounted) {
  ScriptedDialogs dialogs;
  dialogs.AnswerYes();
  // Confirm uses up the only scripted answer, so the AskYesNo below finds none and counts as
  // unanswered.
  EXPECT_TRUE(dialogs.Confirm("本当に初期化していいですか?"));
  EXPECT_EQ(dialogs.MessageBox(MessageBoxKind::Ok, "完了"), kMessageBoxOk);  // takes no answer
  EXPECT_FALSE(dialogs.AskYesNo("上書きしますか?"));
  EXPECT_FALSE(dialogs.AskLine({}).Accepted());
  EXPECT_EQ(dialogs.Unanswered(), 2);

  // A scripted key that the request's mode does not offer counts as unanswered too, which raises
  // the total from 2 to 3.
  dialogs.PressReferenceKey();  // no reference key in integer mode
  EXPECT_FALSE(dialogs.AskLine({}).Accepted());
  EXPECT_EQ(dialogs.Unanswered(), 3);
}

TEST(ScriptedDialogs, PlainMessagesAreRecordedWithTheirCaptions) {
  ScriptedDialogs dialogs;
  dialogs.ShowError("読めません");
  dialogs.ShowWarning("注意", "独自");
  dialogs.ShowInfo("情報");
  const auto& log = dialogs.Log();
  ASSERT_EQ(log.size(), 3u);
  EXPECT_EQ(log[0].kind, ScriptedDialogs::Asked::Error);
  // For plain messages the caption is kept in second, and a default is filled in when the caller
  // gives none.
  EXPECT_EQ(log[0].second, "エラー");
  EXPECT_EQ(log[1].second, "独自");
  EXPECT_EQ(log[2].second, "確認");
}

}  // namespace
}  // namespace qzt
