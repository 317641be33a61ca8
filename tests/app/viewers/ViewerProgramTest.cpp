// The program's viewer seam end to end: a headless program in the test, its viewer socket,
// and viewers that connect to it as the terminal client and the web page do.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <mutex>
#include <sstream>

#include "ChildExit.h"
#include "SeamViewer.h"
#include "app/AppParts.h"
#include "app/HeadlessProgramFixture.h"
#include "SerialPortsOff.h"
#include "TempFolder.h"
#include "app/Application.h"
#include "app/HeadlessHost.h"
#include "app/HeadlessLoop.h"
#include "app/viewers/ViewerHub.h"
#include "app/viewers/ViewerSocketServer.h"
#include "io/IpcChannel.h"
#include "ui/VirtualKeys.h"
#include "util/ShiftJis.h"

namespace qzt {
namespace {

using namespace std::chrono_literals;

class ViewerProgramTest : public HeadlessProgramFixture {
 protected:
  void Start(ViewerSocketOptions socketOptions = {}) {
    StartProgram(TestProgramOptions(dir_.path()), [&] {
      server_ = std::make_unique<ViewerSocketServer>(*hub_, socketOptions);
      ASSERT_TRUE(server_->Open(path_)) << server_->LastError();
    });
  }

  void TearDown() override {
    HeadlessProgramFixture::TearDown();
    if (server_) server_->Close();
  }

  // Runs the program's loop, as RunHeadless does (the close question included), until
  // `done` holds; false when it did not within a generous deadline.
  bool RunUntil(const std::function<bool()>& done) {
    const auto end = std::chrono::steady_clock::now() + 10s;
    while (!done()) {
      if (std::chrono::steady_clock::now() > end) return false;
      loop_->Step();
      if (host_.CloseRequested()) {
        host_.ClearCloseRequest();
        closeAllowed_ = app_->FormCloseQuery();
        ++closeQueries_;
      }
    }
    return true;
  }

  // The viewer holds a full, current picture of the screen.
  bool SeesTheScreen(SeamViewer& viewer) { return viewer.Matches(app_->Screen()); }

  std::string path_ = IpcSocketPath(dir_.path(), kViewerSocketName);
  std::unique_ptr<ViewerSocketServer> server_;
  std::optional<bool> closeAllowed_;
  int closeQueries_ = 0;
};

TEST_F(ViewerProgramTest, AViewerGetsTheWholeScreenAtOnceAndThenItsChanges) {
  Start();
  SeamViewer viewer(path_, "alice@booth pts/3", true);
  ASSERT_TRUE(viewer.Connected());
  ASSERT_TRUE(RunUntil([&] { return viewer.Last<seam::Keyboard>() && SeesTheScreen(viewer); }));
  const auto messages = viewer.Messages();
  ASSERT_FALSE(messages.empty());
  const auto& hello = std::get<seam::Hello>(messages.front());
  // The whole screen comes at once, not with the next tick.
  ASSERT_GE(messages.size(), 3u);
  std::size_t frameCells = 0;
  for (const auto& run : std::get<seam::Cells>(messages[2]).runs) frameCells += run.bytes.size();
  EXPECT_EQ(frameCells, 128u * 64);
  EXPECT_EQ(hello.protocolVersion, 1);
  EXPECT_NE(hello.viewerId, 0);
  EXPECT_EQ(*viewer.Last<seam::Geometry>(), (seam::Geometry{128, 64, 62, 20}));
  EXPECT_NE(viewer.Last<seam::Caption>()->text.find("Morvath/QZT"), std::string::npos);
  EXPECT_GE(viewer.All<seam::Status>().size(), 3u);
  const seam::Keyboard keyboard = *viewer.Last<seam::Keyboard>();
  EXPECT_EQ(keyboard.holderViewerId, hello.viewerId);
  EXPECT_EQ(keyboard.holderName, "alice@booth pts/3");
  EXPECT_TRUE(keyboard.youHoldIt);

  // A key from the holder acts, and only the changed cells come back.
  const std::size_t cellsBefore = viewer.All<seam::Cells>().size();
  const std::string keyBar = app_->Screen().Text(0, 62, 100);
  viewer.Key(vk::F9);
  ASSERT_TRUE(RunUntil([&] {
    return app_->Screen().Text(0, 62, 100) != keyBar && SeesTheScreen(viewer);
  }));
  const auto cells = viewer.All<seam::Cells>();
  ASSERT_GT(cells.size(), cellsBefore);
  std::size_t changed = 0;
  for (std::size_t i = cellsBefore; i < cells.size(); ++i)
    for (const auto& run : cells[i].runs) changed += run.bytes.size();
  EXPECT_LT(changed, 128u * 64 / 2) << "a page turn sends what changed, not the whole grid";
  EXPECT_TRUE(viewer.Error().empty()) << viewer.Error();
}

TEST_F(ViewerProgramTest, TwoViewersSeeTheSameScreenAndOnlyTheKeyboardHolderTypes) {
  Start();
  SeamViewer alice(path_, "alice", true);
  SeamViewer bob(path_, "bob", false);
  ASSERT_TRUE(RunUntil([&] {
    auto a = alice.Last<seam::Keyboard>(), b = bob.Last<seam::Keyboard>();
    return a && a->youHoldIt && b && b->holderName == "alice";
  }));
  EXPECT_FALSE(bob.Last<seam::Keyboard>()->youHoldIt);

  // Bob's key is dropped, and he is told once who has the keyboard.
  const std::string page1 = app_->Screen().Text(0, 62, 100);
  bob.Key(vk::F9);
  bob.Key(vk::F9);
  ASSERT_TRUE(RunUntil([&] { return !bob.All<seam::Notice>().empty(); }));
  ASSERT_TRUE(RunUntil([&] { return SeesTheScreen(alice) && SeesTheScreen(bob); }));
  EXPECT_EQ(app_->Screen().Text(0, 62, 100), page1);
  EXPECT_EQ(bob.All<seam::Notice>().size(), 1u);
  EXPECT_NE(bob.All<seam::Notice>()[0].text.find("alice"), std::string::npos);

  // Alice's key acts; both see it.
  alice.Key(vk::F9);
  ASSERT_TRUE(RunUntil([&] {
    return app_->Screen().Text(0, 62, 100) != page1 && SeesTheScreen(alice) && SeesTheScreen(bob);
  }));
  const std::string page2 = app_->Screen().Text(0, 62, 100);

  // Bob takes the keyboard: both keyboard lines name him, and now his keys act.
  bob.Send(seam::TakeKeyboard{});
  ASSERT_TRUE(RunUntil([&] {
    auto a = alice.Last<seam::Keyboard>(), b = bob.Last<seam::Keyboard>();
    return a && a->holderName == "bob" && !a->youHoldIt && b && b->youHoldIt;
  }));
  EXPECT_EQ(hub_->KeyboardHolder(), bob.Last<seam::Keyboard>()->holderViewerId);
  bob.Key(vk::Escape);  // page 2 back to page 1
  ASSERT_TRUE(RunUntil([&] {
    return app_->Screen().Text(0, 62, 100) != page2 && SeesTheScreen(alice) && SeesTheScreen(bob);
  }));
}

// A name is the viewer's own text, shown on every other viewer's terminal and in the log:
// it arrives there without control characters and cut to a length.
TEST_F(ViewerProgramTest, AViewerNameIsShownWithoutControlCharacters) {
  Start();
  SeamViewer evil(path_, "eve\x1b[2J\n\xc2\x9b" + std::string(100, 'x'), true);
  SeamViewer bob(path_, "bob", false);
  ASSERT_TRUE(RunUntil([&] {
    auto k = bob.Last<seam::Keyboard>();
    return k && k->holderViewerId != 0 && k->holderName != "bob";
  }));
  const std::string name = bob.Last<seam::Keyboard>()->holderName;
  EXPECT_EQ(name.substr(0, 10), "eve?[2J??x");
  EXPECT_EQ(name.size(), 64u);
  EXPECT_EQ(out_.str().find('\x1b'), std::string::npos);
}

// A click on a cell acts as the window's click there: the key bar's F9 button turns the page.
TEST_F(ViewerProgramTest, AClickOnACellActsAsAClickThereInTheWindow) {
  Start();
  SeamViewer holder(path_, "alice", true);
  ASSERT_TRUE(RunUntil([&] { return holder.Last<seam::Keyboard>() && holder.Last<seam::Keyboard>()->youHoldIt; }));
  auto infoLine = [&] { return app_->Screen().Text(1, app_->Screen().KeyBarRow() - 1, 8); };
  ASSERT_EQ(infoLine(), " 編集   ");
  holder.Send(seam::Click{8, 62, seam::button::Left, 0});  // between F1 and F2: nothing
  holder.Send(seam::Click{61, 62, seam::button::Left, 0});  // F9
  ASSERT_TRUE(RunUntil([&] { return infoLine() == " 設定   " && SeesTheScreen(holder); }));
}

struct QuestionCase {
  const char* name;
  std::optional<std::uint8_t> answer;  // nothing: the holder vanishes while it waits
  bool closeAllowed;
};

class ViewerQuestion : public ViewerProgramTest,
                       public ::testing::WithParamInterface<QuestionCase> {};

// F12 on the main menu asks whether to end the program: the question goes to the viewer
// holding the keyboard and its answer decides; a holder that vanishes leaves the default NO.
TEST_P(ViewerQuestion, TheCloseQuestionIsAnsweredByTheKeyboardHolder) {
  Start();
  SeamViewer holder(path_, "alice", true);
  SeamViewer watcher(path_, "bob", false);
  const QuestionCase& c = GetParam();
  holder.OnDialog([&](const seam::Dialog& d) -> std::optional<seam::DialogAnswer> {
    if (!c.answer) return std::nullopt;
    return seam::DialogAnswer{d.dialogId, *c.answer, 0, ""};
  });
  ASSERT_TRUE(RunUntil([&] {
    auto k = holder.Last<seam::Keyboard>();
    return k && k->youHoldIt && watcher.Last<seam::Keyboard>();
  }));
  holder.Key(vk::F12);
  ASSERT_TRUE(RunUntil([&] { return closeAllowed_.has_value(); }));
  EXPECT_EQ(*closeAllowed_, c.closeAllowed);

  const auto dialogs = holder.All<seam::Dialog>();
  ASSERT_EQ(dialogs.size(), 1u);
  const auto& box = std::get<seam::MessageBoxDialog>(dialogs[0].body);
  EXPECT_EQ(box.messageBoxKind, 4);
  EXPECT_NE(box.line1.find("終了しますか"), std::string::npos) << box.line1;
  EXPECT_TRUE(watcher.All<seam::Dialog>().empty()) << "only the holder is asked";
  if (c.answer) {
    ASSERT_TRUE(RunUntil([&] { return !holder.All<seam::DialogClosed>().empty(); }));
    EXPECT_EQ(holder.All<seam::DialogClosed>()[0].dialogId, dialogs[0].dialogId);
  } else {
    // The keyboard went back to the desktop, and the watcher is told so.
    ASSERT_TRUE(RunUntil([&] { return watcher.Last<seam::Keyboard>()->holderViewerId == 0; }));
    EXPECT_EQ(hub_->ViewerCount(), 1);
  }
}

INSTANTIATE_TEST_SUITE_P(
    Answers, ViewerQuestion,
    ::testing::Values(QuestionCase{"Yes", seam::result::Ok, true},
                      QuestionCase{"No", seam::result::Cancel, false},
                      QuestionCase{"HolderVanishes", std::nullopt, false}),
    [](const auto& info) { return std::string(info.param.name); });

// The holder types into the scene editor's line inputs; its answers are checked exactly as
// the window checks them, and what passes reaches the scene.
TEST_F(ViewerProgramTest, LineInputsAnsweredAtTheViewerAreCheckedAsAtTheWindow) {
  Start();
  SeamViewer holder(path_, "alice", true);
  std::vector<std::string> answers = {"21", "300", "100"};
  std::vector<seam::LineInputDialog> asked;
  std::mutex mutex;
  holder.OnDialog([&](const seam::Dialog& d) -> std::optional<seam::DialogAnswer> {
    std::lock_guard lock(mutex);
    const auto* input = std::get_if<seam::LineInputDialog>(&d.body);
    if (!input || asked.size() >= answers.size()) return seam::DialogAnswer{d.dialogId, seam::result::Cancel, 0, ""};
    asked.push_back(*input);
    return seam::DialogAnswer{d.dialogId, seam::result::Ok, 0, answers[asked.size() - 1]};
  });
  auto askedCount = [&] {
    std::lock_guard lock(mutex);
    return asked.size();
  };
  ASSERT_TRUE(RunUntil([&] { return holder.Last<seam::Keyboard>() && holder.Last<seam::Keyboard>()->youHoldIt; }));
  holder.Key(vk::F1);  // the scene editor
  ASSERT_TRUE(RunUntil([&] { return Parts(*app_).SceneEditorScreen() && Parts(*app_).SceneEditorScreen()->IsOpen(); }));
  holder.Key(vk::F1);  // its scene number: 21
  ASSERT_TRUE(RunUntil([&] { return askedCount() == 1 && Parts(*app_).Data().FindScene(21) >= 0; }));
  holder.Key('1');  // a level: 300 is refused
  ASSERT_TRUE(RunUntil([&] {
    for (const auto& status : holder.All<seam::Status>())
      if (status.panel == 0 && status.text == kOutOfRange) return true;
    return false;
  }));
  holder.Key('1');  // 100 is taken
  ASSERT_TRUE(RunUntil([&] { return askedCount() == 3; }));
  holder.Key(vk::F12);  // the editor closes and stores the scene
  ASSERT_TRUE(RunUntil([&] { return !Parts(*app_).SceneEditorScreen()->IsOpen(); }));
  // Read before taking the test's lock: the viewer's thread answers under its own lock.
  EXPECT_EQ(holder.Last<seam::Cursor>()->visible, false) << "the cursor shows only during an input";

  std::lock_guard lock(mutex);
  EXPECT_EQ(asked[0].mode, inputmode::SceneReference);
  EXPECT_EQ(asked[0].maxLength, 4);
  EXPECT_EQ(asked[1].text, "1") << "the digit that opened the input";
  EXPECT_EQ(asked[1].maxLength, 3);
  const int slot = Parts(*app_).Data().FindScene(21);
  ASSERT_GE(slot, 0);
  // The editor shows levels in percent here: 300 was out of its range, 100 is full.
  ASSERT_TRUE(Parts(*app_).SceneEditorScreen()->PercentMode());
  EXPECT_EQ(Parts(*app_).Data().Scenes.Slots[slot].Levels[0], 255);
}

TEST_F(ViewerProgramTest, KeysTypedBeforeTheLineInputArrivedGoIntoIt) {
  Start();
  SeamViewer holder(path_, "alice", true);
  std::vector<std::string> shown;  // the texts of the level inputs as the viewer got them
  std::mutex mutex;
  holder.OnDialog([&](const seam::Dialog& d) -> std::optional<seam::DialogAnswer> {
    const auto* input = std::get_if<seam::LineInputDialog>(&d.body);
    if (input && input->mode == inputmode::SceneReference)
      return seam::DialogAnswer{d.dialogId, seam::result::Ok, 0, "21"};
    std::lock_guard lock(mutex);
    if (input) shown.push_back(input->text);
    // A slow terminal: the keys below are already on their way. Its Esc reaches no box that
    // is still out (no dialog has the id 0), so only the keys decide.
    return seam::DialogAnswer{0, seam::result::Cancel, 0, ""};
  });
  ASSERT_TRUE(RunUntil([&] { return holder.Last<seam::Keyboard>() && holder.Last<seam::Keyboard>()->youHoldIt; }));
  holder.Key(vk::F1);
  ASSERT_TRUE(RunUntil([&] { return Parts(*app_).SceneEditorScreen() && Parts(*app_).SceneEditorScreen()->IsOpen(); }));
  holder.Key(vk::F1);
  ASSERT_TRUE(RunUntil([&] { return Parts(*app_).Data().FindScene(21) >= 0; }));
  // One burst, as a terminal sends a typed "12", a correction, "00" and Enter: the first
  // digit opens the level input, the rest arrive while it is out.
  for (int key : {int('1'), int('2'), vk::Back, int('0'), int('0'), vk::Return}) holder.Key(key);
  ASSERT_TRUE(RunUntil([&] {
    // The last box the viewer got held "100"; the cursor went off after it: the input ended.
    // The cursor is read first: the viewer's thread answers under its own lock.
    const bool cursorOff = !holder.Last<seam::Cursor>()->visible;
    std::lock_guard lock(mutex);
    return !shown.empty() && shown.back() == "100" && cursorOff;
  })) << ::testing::PrintToString(shown);
  holder.Key(vk::F12);
  ASSERT_TRUE(RunUntil([&] { return !Parts(*app_).SceneEditorScreen()->IsOpen(); }));

  const int slot = Parts(*app_).Data().FindScene(21);
  ASSERT_GE(slot, 0);
  ASSERT_TRUE(Parts(*app_).SceneEditorScreen()->PercentMode());
  EXPECT_EQ(Parts(*app_).Data().Scenes.Slots[slot].Levels[0], 255) << "100 % typed ahead";
  std::lock_guard lock(mutex);
  EXPECT_EQ(shown.front(), "1");
  EXPECT_NE(std::find(shown.begin(), shown.end(), "12"), shown.end()) << "the viewer's box follows";
}

TEST_F(ViewerProgramTest, DialogsOnlyTheDesktopHasTellTheRemoteHolderSo) {
  Start();
  SeamViewer holder(path_, "alice", true);
  ASSERT_TRUE(RunUntil([&] { return holder.Last<seam::Keyboard>() && holder.Last<seam::Keyboard>()->youHoldIt; }));
  holder.Key(vk::F9);
  holder.Key(vk::F1);  // page 2, F1: the system settings
  ASSERT_TRUE(RunUntil([&] { return !holder.All<seam::Notice>().empty(); }));
  EXPECT_NE(holder.All<seam::Notice>()[0].text.find("システム設定"), std::string::npos);
  EXPECT_EQ(out_.str().find("画面がないため表示できません"), std::string::npos)
      << "the desktop was not asked to show it";
  EXPECT_TRUE(holder.All<seam::Dialog>().empty());
}

TEST_F(ViewerProgramTest, AMalformedMessageClosesThatViewerOnly) {
  Start();
  SeamViewer alice(path_, "alice", true);
  SeamViewer bob(path_, "bob", false);
  ASSERT_TRUE(RunUntil([&] { return hub_->ViewerCount() == 2 && bob.Last<seam::Keyboard>(); }));
  bob.Send(seam::TakeKeyboard{});
  ASSERT_TRUE(RunUntil([&] { return bob.Last<seam::Keyboard>()->youHoldIt; }));
  // Carol's second message is a key with a modifier bit that does not exist.
  const int fd = ConnectUnix(path_);
  WriteAll(fd, seam::Encode(seam::ViewerMessage{seam::ViewerHello{1, "carol", false}}) +
                   std::string("\x04\x00\x00\x00\x41\x70\x00\x08", 8));
  ASSERT_TRUE(RunUntil([&] {
    char buffer[65536];
    ssize_t n;
    while ((n = ::recv(fd, buffer, sizeof buffer, MSG_DONTWAIT)) > 0) {
    }
    return n == 0 || (n < 0 && errno != EAGAIN);  // closed by the program
  }));
  ::close(fd);
  ASSERT_TRUE(RunUntil([&] { return hub_->ViewerCount() == 2; }));
  EXPECT_FALSE(alice.Ended());
  EXPECT_FALSE(bob.Ended());
  EXPECT_TRUE(bob.Last<seam::Keyboard>()->youHoldIt);
}

TEST_F(ViewerProgramTest, AViewerOfAnotherUserIsRefusedEvenWithTheSocketOpenToAll) {
  if (::getuid() != 0) GTEST_SKIP() << "needs root to act as another user";
  Start();
  ASSERT_EQ(::chmod(dir_.path().c_str(), 0755), 0);
  ASSERT_EQ(::chmod(path_.c_str(), 0666), 0);
  const pid_t pid = ::fork();
  if (pid == 0) {
    if (::setgid(65534) != 0 || ::setuid(65534) != 0) ::_exit(100);
    const int fd = ConnectUnix(path_);
    if (fd < 0) ::_exit(2);  // not even connected: the test proves nothing
    WriteAll(fd, seam::Encode(seam::ViewerMessage{seam::ViewerHello{1, "mallory", true}}));
    char byte;
    // The server closes without a word: no Hello, no cell (a reset, as it left the
    // viewer's own Hello unread).
    const ssize_t n = ::read(fd, &byte, 1);
    ::_exit(n == 0 || (n < 0 && errno == ECONNRESET) ? 0 : 1);
  }
  EXPECT_EQ(WaitForExitOrKill(pid, 10s), 0);
  EXPECT_EQ(server_->RefusedPeers(), 1u);
  ASSERT_TRUE(RunUntil([] { return true; }));
  EXPECT_EQ(hub_->ViewerCount(), 0);
}

TEST_F(ViewerProgramTest, AViewerKilledMidStreamLeavesTheOthersServed) {
  Start();
  SeamViewer alice(path_, "alice", true);
  const pid_t pid = ::fork();
  if (pid == 0) {
    // A viewer process that reads everything until it is killed.
    const int fd = ConnectUnix(path_);
    WriteAll(fd, seam::Encode(seam::ViewerMessage{seam::ViewerHello{1, "doomed", false}}));
    char buffer[4096];
    while (::read(fd, buffer, sizeof buffer) > 0) {
    }
    ::_exit(0);
  }
  ASSERT_TRUE(RunUntil([&] { return hub_->ViewerCount() == 2 && SeesTheScreen(alice); }));
  // Keys keep the stream going while the other process dies in the middle of it.
  alice.Key(vk::F9);
  ASSERT_EQ(::kill(pid, SIGKILL), 0);
  EXPECT_EQ(WaitForExitOrKill(pid, 10s), -1);
  ASSERT_TRUE(RunUntil([&] { return hub_->ViewerCount() == 1; }));
  const std::string before = app_->Screen().Text(0, 62, 100);
  alice.Key(vk::Escape);
  ASSERT_TRUE(RunUntil([&] {
    return app_->Screen().Text(0, 62, 100) != before && SeesTheScreen(alice);
  }));
  EXPECT_FALSE(alice.Ended());
}

TEST_F(ViewerProgramTest, AViewerThatNeverReadsIsDroppedWhileTheOthersGoOn) {
  ViewerSocketOptions small;
  small.maxQueuedBytes = 16 * 1024;
  small.socketSendBuffer = 4096;
  Start(small);
  SeamViewer alice(path_, "alice", true);
  const int slow = ConnectUnix(path_);
  ASSERT_GE(slow, 0);
  WriteAll(slow, seam::Encode(seam::ViewerMessage{seam::ViewerHello{1, "asleep", false}}));
  ASSERT_TRUE(RunUntil([&] { return hub_->ViewerCount() == 2 && SeesTheScreen(alice); }));

  // Alice turns the main menu's pages back and forth: every turn is a screenful of changes.
  int turns = 0;
  ASSERT_TRUE(RunUntil([&] {
    if (hub_->ViewerCount() == 1) return true;
    if (SeesTheScreen(alice) && turns < 400) alice.Key(++turns % 2 ? vk::F9 : vk::Escape);
    return false;
  })) << turns << " page turns";
  EXPECT_FALSE(alice.Ended());
  alice.Key(turns % 2 ? vk::Escape : vk::F9);
  const std::string before = app_->Screen().Text(0, 62, 100);
  ASSERT_TRUE(RunUntil([&] {
    return app_->Screen().Text(0, 62, 100) != before && SeesTheScreen(alice);
  }));
  // The dropped viewer finds its connection closed once it reads what was sent before.
  char buffer[65536];
  ssize_t n;
  while ((n = ::read(slow, buffer, sizeof buffer)) > 0) {
  }
  EXPECT_EQ(n, 0);
  ::close(slow);
}

}  // namespace
}  // namespace qzt
