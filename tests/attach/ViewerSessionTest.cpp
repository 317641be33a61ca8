// One viewer between the terminal and the program: the server's messages update its copy of
// the screen, terminal keys become Key messages or answers to the open question, and the
// view of a small terminal follows the line input.
#include <gtest/gtest.h>

#include "attach/ScreenUpdates.h"
#include "attach/ViewerSession.h"
#include "ui/LineInput.h"
#include "ui/VirtualKeys.h"
#include "ui/remote/SeamWire.h"
#include "util/ShiftJis.h"

namespace qzt::attach {
namespace {

// Sends the message through the wire form, as it arrives from the program.
void Receive(ViewerSession& session, const seam::ServerMessage& message) {
  seam::FrameSplitter splitter(seam::kMaxServerMessage);
  splitter.Append(seam::Encode(message));
  std::string body;
  ASSERT_EQ(splitter.Next(body), seam::FrameSplitter::Status::Message);
  auto decoded = seam::DecodeServerMessage(body);
  ASSERT_TRUE(decoded.message);
  ApplyServerMessage(session.screen, *decoded.message);
}

InputEvent Typed(int vk, std::uint8_t mods = 0, std::string text = {}) {
  InputEvent e;
  e.vk = vk;
  e.mods = mods;
  e.text = std::move(text);
  return e;
}

std::vector<InputEvent> TypedText(const std::string& text) {
  std::vector<InputEvent> events;
  for (char c : text) events.push_back(AsciiKey(c));
  return events;
}

seam::ViewerMessage Only(const ViewerSession::Outcome& outcome) {
  EXPECT_EQ(outcome.send.size(), 1u);
  return outcome.send.empty() ? seam::ViewerMessage{} : outcome.send.front();
}

class ViewerSessionTest : public testing::Test {
 protected:
  void SetUp() override {
    Receive(session, seam::Geometry{128, 50, 48, 20});
    Receive(session, seam::Keyboard{3, "alice@booth pts/3", true});
  }
  ViewerSession session;
};

TEST_F(ViewerSessionTest, TheScreenFollowsTheServer) {
  Receive(session, seam::Cells{{{2, 5, 0xFF0000, 0x000080, 0, Utf8ToSjis("客席1")}}});
  Receive(session, seam::Status{seam::panel::Message, "シーン 1 を保存しました"});
  Receive(session, seam::Status{seam::panel::OutputFlags, "NET:OK"});
  Receive(session, seam::Flash{seam::FlashRect{2, 48, 6, 1}});
  TerminalFrame frame = session.Frame(140, 70);
  EXPECT_EQ(frame.Text(5, 2, 5), "客席1");
  EXPECT_EQ(frame.At(5, 2).fg, 0xFF0000u);
  EXPECT_EQ(frame.Text(0, 68, 40).rfind("シーン 1 を保存しました  ", 0), 0u);
  EXPECT_NE(frame.Text(0, 68, 140).find("NET:OK"), std::string::npos);
  EXPECT_NE(frame.Text(0, 69, 140).find("鍵盤: alice@booth pts/3 (この端末)"), std::string::npos);
  // The pressed key's button is shown inverted.
  EXPECT_EQ(frame.At(2, 48).fg, session.screen.Cell(2, 48).bg);

  Receive(session, seam::Keyboard{4, "bob@booth pts/4", false});
  Receive(session, seam::Notice{"鍵盤は bob@booth pts/4 にあります"});
  frame = session.Frame(140, 70);
  const std::string line = frame.Text(0, 69, 140);
  EXPECT_NE(line.find("鍵盤: bob@booth pts/4"), std::string::npos) << line;
  EXPECT_EQ(line.find("この端末"), std::string::npos);
  EXPECT_NE(line.find("鍵盤は bob@booth pts/4 にあります"), std::string::npos);
  // The next key clears the notice.
  session.Handle(Typed(vk::Down), 140, 70);
  EXPECT_EQ(session.Frame(140, 70).Text(0, 69, 140).find("にあります"), std::string::npos);
}

TEST_F(ViewerSessionTest, KeysGoToTheProgramAndControlKeysStayHere) {
  auto key = std::get<seam::Key>(Only(session.Handle(Typed(vk::F5, keymod::Shift), 140, 70)));
  EXPECT_EQ(key, (seam::Key{vk::F5, seam::modifier::Shift}));
  // Text with no key (an input method's character) has nothing to go to without a question.
  InputEvent text;
  text.kind = InputKind::Text;
  text.text = "客";
  EXPECT_TRUE(session.Handle(text, 140, 70).send.empty());
  InputEvent take;
  take.kind = InputKind::TakeKeyboard;
  EXPECT_TRUE(std::holds_alternative<seam::TakeKeyboard>(Only(session.Handle(take, 140, 70))));
  InputEvent detach;
  detach.kind = InputKind::Detach;
  EXPECT_TRUE(session.Handle(detach, 140, 70).detach);

  // A click lands on the grid cell under it, the view's offset added.
  session.view = {10, 5};
  InputEvent click;
  click.kind = InputKind::Click;
  click.x = 3;
  click.y = 2;
  click.vk = 1;
  session.Frame(60, 20);  // a small terminal: the view stays where it was put
  EXPECT_EQ(std::get<seam::Click>(Only(session.Handle(click, 60, 20))), (seam::Click{13, 7, 1, 0}));
  // On the status lines it is no click on the grid.
  click.y = 19;
  EXPECT_TRUE(session.Handle(click, 60, 20).send.empty());
}

TEST_F(ViewerSessionTest, AYesNoQuestionIsAnsweredFromTheTerminal) {
  Receive(session, seam::Dialog{7, seam::MessageBoxDialog{4, "確認", "シーンを削除しますか？", ""}});
  TerminalFrame frame = session.Frame(140, 70);
  std::string all;
  for (int y = 0; y < 66; ++y) all += frame.Text(0, y, 140) + "\n";
  EXPECT_NE(all.find("シーンを削除しますか？"), std::string::npos);
  EXPECT_NE(all.find("[ はい(Y) ]  [ いいえ(N) ]"), std::string::npos);
  // Enter at once answers the preselected NO; Tab moves to YES.
  EXPECT_EQ(std::get<seam::DialogAnswer>(Only(session.Handle(Typed(vk::Return), 140, 70))),
            (seam::DialogAnswer{7, 2, 0, ""}));
  session.Handle(Typed(vk::Tab), 140, 70);
  EXPECT_EQ(std::get<seam::DialogAnswer>(Only(session.Handle(Typed(vk::Return), 140, 70))).result, 1);
  EXPECT_EQ(std::get<seam::DialogAnswer>(Only(session.Handle(Typed('Y', 0, "y"), 140, 70))).result, 1);
  EXPECT_EQ(std::get<seam::DialogAnswer>(Only(session.Handle(Typed(vk::Escape), 140, 70))).result, 2);
  // The box stays until the program closes it; then keys go to the program again.
  Receive(session, seam::DialogClosed{7});
  EXPECT_TRUE(std::holds_alternative<seam::Key>(Only(session.Handle(Typed(vk::Return), 140, 70))));

  // A viewer without the keyboard answers nothing and is told why.
  Receive(session, seam::Keyboard{4, "bob", false});
  Receive(session, seam::Dialog{8, seam::MessageBoxDialog{0, "", "保存しました", ""}});
  EXPECT_TRUE(session.Handle(Typed(vk::Return), 140, 70).send.empty());
  EXPECT_EQ(session.screen.notice, kNotHoldingKeyboard);
}

TEST_F(ViewerSessionTest, ALineInputEditsInPlaceWithinItsLength) {
  seam::LineInputDialog input{"シーン番号:", 100, 40, 5, "2", inputmode::SceneReference};
  Receive(session, seam::Dialog{9, input});
  // A terminal narrower than the screen scrolls to the field.
  TerminalFrame frame = session.Frame(80, 30);
  EXPECT_GT(session.view.left, 0);
  EXPECT_GT(session.view.top, 0);
  const int x = 100 - session.view.left, y = 40 - session.view.top;
  EXPECT_EQ(frame.Text(x, y, 12), "シーン番号:2");
  EXPECT_TRUE(frame.cursorVisible);
  EXPECT_EQ(frame.cursorX, x + 12);
  EXPECT_EQ(frame.cursorY, y);

  for (const InputEvent& e : TypedText("1x")) session.Handle(e, 80, 30);
  session.Handle(Typed(vk::Left), 80, 30);
  session.Handle(Typed(vk::Back), 80, 30);
  EXPECT_EQ(session.input.EditText(), "2x");
  // Five Shift-JIS bytes at most: a double-byte character that would pass them is refused.
  for (const InputEvent& e : TypedText("ab")) session.Handle(e, 80, 30);
  InputEvent kanji;
  kanji.kind = InputKind::Text;
  kanji.text = "客";
  session.Handle(kanji, 80, 30);
  EXPECT_EQ(session.input.EditText(), "2abx");
  // F3 is the reference key of this input; Enter sends the text for the program to check.
  EXPECT_EQ(std::get<seam::DialogAnswer>(Only(session.Handle(Typed(vk::F3), 80, 30))).result, 3);
  EXPECT_EQ(std::get<seam::DialogAnswer>(Only(session.Handle(Typed(vk::Return), 80, 30))),
            (seam::DialogAnswer{9, 1, 0, "2abx"}));

  // Without a reference mode F3 does nothing; a text query takes Japanese text.
  Receive(session, seam::DialogClosed{9});
  Receive(session, seam::Dialog{10, seam::LineInputDialog{"", 0, 0, 3, "", 0}});
  EXPECT_TRUE(session.Handle(Typed(vk::F3), 80, 30).send.empty());
  Receive(session, seam::DialogClosed{10});
  Receive(session, seam::Dialog{11, seam::TextQueryDialog{"名前", "ファイル名:", "SHOW"}});
  session.Handle(kanji, 140, 70);
  EXPECT_EQ(std::get<seam::DialogAnswer>(Only(session.Handle(Typed(vk::Return), 140, 70))).text, "SHOW客");
}

TEST_F(ViewerSessionTest, AMenuSkipsDisabledItems) {
  seam::MenuDialog menu{{{10, true, 0, "開く"}, {11, false, 0, "保存"}, {12, true, 1, "名前を付けて"}}};
  Receive(session, seam::Dialog{12, menu});
  session.Handle(Typed(vk::Down), 140, 70);
  EXPECT_EQ(std::get<seam::DialogAnswer>(Only(session.Handle(Typed(vk::Return), 140, 70))),
            (seam::DialogAnswer{12, 1, 12, ""}));
  session.Handle(Typed(vk::Up), 140, 70);
  EXPECT_EQ(std::get<seam::DialogAnswer>(Only(session.Handle(Typed(vk::Return), 140, 70))).value, 10);
  EXPECT_EQ(std::get<seam::DialogAnswer>(Only(session.Handle(Typed(vk::Escape), 140, 70))).result, 2);
}

// A terminal shorter than the screen keeps the key bar (row 48 here) on its last grid row
// while the rows around it scroll; clicks and the pressed key follow it there.
TEST_F(ViewerSessionTest, AShortTerminalKeepsTheKeyBarInSight) {
  Receive(session, seam::Cells{{{48, 2, 0xFFFFFF, 0x000080, 0, Utf8ToSjis("ｼｰﾝNo.")},
                                {27, 2, 0xFFFFFF, 0x000000, 0, "row 27"},
                                {26, 2, 0xFFFFFF, 0x000000, 0, "row 26"}}});
  Receive(session, seam::Flash{seam::FlashRect{2, 48, 6, 1}});
  TerminalFrame frame = session.Frame(140, 30);  // 28 grid rows of 50
  EXPECT_EQ(frame.Text(2, 27, 6), "ｼｰﾝNo.");
  EXPECT_EQ(frame.Text(2, 26, 6), "row 26");
  EXPECT_EQ(frame.At(2, 27).fg, 0x000080u);  // the pressed key, inverted
  InputEvent click;
  click.kind = InputKind::Click;
  click.x = 3;
  click.y = 27;
  EXPECT_EQ(std::get<seam::Click>(Only(session.Handle(click, 140, 30))).row, 48);

  // Scrolled down to it, the key bar is in its own place again.
  session.view.top = 22;
  frame = session.Frame(140, 30);
  EXPECT_EQ(frame.Text(2, 26, 6), "ｼｰﾝNo.");
  EXPECT_EQ(frame.Text(2, 5, 6), "row 27");
  // A line input on the row the key bar would cover brings the view to it, above the bar.
  session.view.top = 0;
  Receive(session, seam::Dialog{20, seam::LineInputDialog{"", 2, 27, 3, "5", 0}});
  frame = session.Frame(140, 30);
  EXPECT_EQ(frame.Text(2, 27, 6), "ｼｰﾝNo.");
  EXPECT_EQ(frame.cursorY, 27 - session.view.top);
  EXPECT_LT(frame.cursorY, 27);
}

TEST_F(ViewerSessionTest, ATooSmallTerminalSaysWhatItNeeds) {
  EXPECT_EQ(session.Frame(20, 2).Text(0, 0, 20).rfind("端末が小さすぎます", 0), 0u);
  TerminalFrame frame = session.Frame(100, 40);
  EXPECT_NE(frame.Text(0, 39, 100).find("128x52"), std::string::npos) << frame.Text(0, 39, 100);
  // Alt+cursor keys scroll the view, inside the screen only.
  InputEvent down;
  down.kind = InputKind::Scroll;
  down.dy = 1;
  for (int i = 0; i < 10; ++i) session.Handle(down, 100, 40);
  session.Frame(100, 40);
  EXPECT_EQ(session.view.top, 50 - 38);
}

}  // namespace
}  // namespace qzt::attach
