// A headless program operated from terminals: qzt --attach in tmux against the real program
// on the test's own network. A scene typed in the scene editor reaches the Art-Net wire
// (read by tshark) and the SCN file; a detached viewer finds the same screen again; of two
// viewers only the keyboard holder's keys act, and the other can take the keyboard.
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <iterator>

#include "BuiltTools.h"
#include "SerialPortsOff.h"
#include "TempFolder.h"
#include "TmuxTerminal.h"
#include "attach/ScreenComposer.h"
#include "io/ArtnetTestNetwork.h"
#include "showdata/DataSetFiles.h"

namespace qzt::attach {
namespace {

using namespace std::chrono_literals;

// tshark on the test's veth: one line per Art-Net packet, its opcode and its levels in hex.
std::vector<std::string> ArtnetCaptureArgs(const TestVeth& veth) {
  return {"tshark", "-i", veth.name(), "-n", "-l", "-f", "udp port 6454", "-a", "duration:120",
          "-T", "fields", "-E", "separator=/t", "-e", "artnet.header.opcode", "-e",
          "dmx_chan.data_filter"};
}

// Reads tshark's lines until an ArtDmx whose levels start with `prefix` (hex).
bool WaitForLevels(ChildProgram& tshark, const std::string& prefix, std::chrono::seconds timeout) {
  const auto end = std::chrono::steady_clock::now() + timeout;
  std::string line;
  while (tshark.ReadLine(line, std::chrono::duration_cast<std::chrono::milliseconds>(
                                   end - std::chrono::steady_clock::now()))) {
    if (line.find("0x5000") != std::string::npos && line.find("\t" + prefix) != std::string::npos) return true;
  }
  return false;
}

// The scene with `number` in the SCN file, or nothing.
std::optional<SceneRecord> StoredScene(const std::string& folder, int number) {
  std::ifstream in(DataFilePath(folder, DataFile::Scn), std::ios::binary);
  const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  if (bytes.size() != kScnFileSize) return std::nullopt;
  for (std::size_t slot = 0; slot < kSceneSlots; ++slot) {
    SceneRecord record{};
    std::memcpy(&record, bytes.data() + slot * sizeof record, sizeof record);
    if (PackedCopy(record.Number) == number) return record;
  }
  return std::nullopt;
}

// The grid part of a captured pane: everything above the status line and the viewer's line.
std::string GridOf(const std::string& pane) {
  std::size_t end = pane.size();
  for (int lines = 0; lines < 3 && end > 0; ++lines) end = pane.rfind('\n', end - 1);
  return pane.substr(0, end);
}

class AttachProgramTest : public testing::Test {
 protected:
  void SetUp() override {
    ASSERT_FALSE(OnRealNetwork()) << "sends Art-Net broadcasts: run inside `unshare -n`";
    ASSERT_EQ(RunProgram({BuiltTool("qzt-data"), "init", "--force", dir.path()}), 0);
    KeepOffRealSerialPorts(dir.path());
  }

  void StartProgram() {
    program = std::make_unique<ChildProgram>(
        std::vector<std::string>{BuiltTool("qzt"), "--headless", "--folder", dir.path(), "--dry-run-clock"});
    const auto end = std::chrono::steady_clock::now() + 30s;
    std::string line;
    while (program->ReadLine(line, std::chrono::duration_cast<std::chrono::milliseconds>(
                                       end - std::chrono::steady_clock::now()))) {
      seen += line + "\n";
      if (line.find("status[2]") != std::string::npos) return;
    }
    FAIL() << "the program did not start:\n" << seen;
  }

  // qzt --attach in tmux session `name`, on the main menu.
  void Attach(const std::string& name) {
    ASSERT_TRUE(tmux.Start(name, {BuiltTool("qzt"), "--attach", "--folder", dir.path()}));
    std::string pane;
    ASSERT_TRUE(tmux.WaitFor(name, "鍵盤:", pane)) << pane << tmux.History(name);
  }

  void ExpectOnScreen(const std::string& name, const std::string& text) {
    std::string pane;
    EXPECT_TRUE(tmux.WaitFor(name, text, pane)) << "\"" << text << "\" never came on " << name << ":\n" << pane;
  }

  TempFolder dir;
  TmuxTerminal tmux{dir.Path("tmux.sock")};
  std::unique_ptr<ChildProgram> program;
  std::string seen;
};

TEST_F(AttachProgramTest, ASceneTypedAtTheTerminalReachesTheWireAndTheFile) {
  TestVeth veth;
  ASSERT_TRUE(veth.ok());
  ChildProgram tshark(ArtnetCaptureArgs(veth));
  std::string tsharkSeen;
  ASSERT_TRUE(tshark.WaitForError("Capture started", 30s, tsharkSeen)) << tsharkSeen;
  StartProgram();
  Attach("a");
  ExpectOnScreen("a", "シーン");

  ASSERT_TRUE(tmux.Keys("a", {"F1"}));  // page 1: the scene editor
  ExpectOnScreen("a", "ｼｰﾝNo.");
  // Its scene number, typed into the line input once it is open (the terminal shows its
  // cursor only then).
  ASSERT_TRUE(tmux.Keys("a", {"F1"}));
  ASSERT_TRUE(tmux.WaitForCursor("a", true));
  ASSERT_TRUE(tmux.Type("a", "21"));
  ASSERT_TRUE(tmux.Keys("a", {"Enter"}));
  ExpectOnScreen("a", "ｼｰﾝ名");
  ASSERT_TRUE(tmux.WaitForCursor("a", false));
  // Channel 1: a digit opens the level's input, 40 % is level 102; channel 2: full.
  ASSERT_TRUE(tmux.Type("a", "4"));
  ASSERT_TRUE(tmux.WaitForCursor("a", true));
  ASSERT_TRUE(tmux.Type("a", "0"));
  ASSERT_TRUE(tmux.Keys("a", {"Enter"}));
  ASSERT_TRUE(tmux.WaitForCursor("a", false));
  ASSERT_TRUE(tmux.Type("a", "f"));
  EXPECT_TRUE(WaitForLevels(tshark, "66ff", 20s)) << "the typed levels never reached the output";

  ASSERT_TRUE(tmux.Keys("a", {"F12"}));  // closing the editor stores the scene
  ExpectOnScreen("a", "チｪｲｽ");
  std::optional<SceneRecord> scene;
  const auto end = std::chrono::steady_clock::now() + 20s;
  while (!(scene = StoredScene(dir.path(), 21)) && std::chrono::steady_clock::now() < end)
    std::this_thread::sleep_for(100ms);
  ASSERT_TRUE(scene) << "scene 21 is not in the SCN file";
  EXPECT_EQ(scene->Levels[0], 102);
  EXPECT_EQ(scene->Levels[1], 255);
  EXPECT_EQ(scene->Levels[2], 0);
}

// F12 on the main menu asks whether to end the program: NO (preselected) keeps it running,
// YES ends it, and the viewer with it.
TEST_F(AttachProgramTest, AYesNoQuestionIsAnsweredFromTheTerminal) {
  StartProgram();
  Attach("a");
  ASSERT_TRUE(tmux.Keys("a", {"F12"}));
  ExpectOnScreen("a", "[ はい(Y) ]  [ いいえ(N) ]");
  EXPECT_NE(tmux.Screen("a").find("終了しますか"), std::string::npos) << tmux.Screen("a");
  ASSERT_TRUE(tmux.Keys("a", {"Enter"}));
  std::string pane;
  ASSERT_TRUE(tmux.WaitForGone("a", "終了しますか", pane)) << pane;
  EXPECT_EQ(RunProgram({BuiltTool("qzt"), "--folder", dir.path(), "--send", "STATUS"}), 0) << "NO ended the program";

  ASSERT_TRUE(tmux.Keys("a", {"F12"}));
  ExpectOnScreen("a", "終了しますか");
  ASSERT_TRUE(tmux.Type("a", "y"));
  EXPECT_EQ(program->WaitOrKill(30s), 0);
  EXPECT_EQ(tmux.ExitCode("a"), 1);
  EXPECT_NE(tmux.History("a").find("qzt: the program closed the connection"), std::string::npos)
      << tmux.History("a");
}

TEST_F(AttachProgramTest, ADetachedViewerFindsTheSameScreenAgain) {
  StartProgram();
  Attach("a");
  ASSERT_TRUE(tmux.Keys("a", {"F1"}));
  ExpectOnScreen("a", "ｼｰﾝNo.");
  const std::string before = GridOf(tmux.Screen("a"));
  ASSERT_TRUE(tmux.Keys("a", {"C-]"}));
  EXPECT_EQ(tmux.ExitCode("a"), 0);
  // The program runs on.
  EXPECT_EQ(RunProgram({BuiltTool("qzt"), "--folder", dir.path(), "--send", "STATUS"}), 0);

  Attach("b");
  ExpectOnScreen("b", "ｼｰﾝNo.");
  std::string after;
  const auto end = std::chrono::steady_clock::now() + 20s;
  while ((after = GridOf(tmux.Screen("b"))) != before && std::chrono::steady_clock::now() < end)
    std::this_thread::sleep_for(100ms);
  EXPECT_EQ(after, before);
}

TEST_F(AttachProgramTest, OnlyTheKeyboardHoldersKeysActAndTheOtherCanTakeIt) {
  StartProgram();
  Attach("a");
  Attach("b");
  ExpectOnScreen("a", "(この端末)");
  std::string pane;
  ASSERT_TRUE(tmux.WaitFor("b", "鍵盤:", pane));
  EXPECT_EQ(pane.find("(この端末)"), std::string::npos) << pane;

  // b's key is dropped: the program's notice on b's line (in place of the keys' help) says
  // it has seen it. a's key acts, and both see it.
  ASSERT_TRUE(tmux.Keys("b", {"F1"}));
  ASSERT_TRUE(tmux.WaitForGone("b", kKeysHelp, pane)) << pane;
  EXPECT_EQ(tmux.Screen("a").find("ｼｰﾝNo."), std::string::npos) << "a key of the viewer without the keyboard acted";
  ASSERT_TRUE(tmux.Keys("a", {"F1"}));
  ExpectOnScreen("a", "ｼｰﾝNo.");
  ExpectOnScreen("b", "ｼｰﾝNo.");

  // b takes the keyboard: the lines say so, and now only b's keys act.
  ASSERT_TRUE(tmux.Keys("b", {"C-t"}));
  ExpectOnScreen("b", "(この端末)");
  ASSERT_TRUE(tmux.WaitForGone("a", "(この端末)", pane)) << pane;
  ASSERT_TRUE(tmux.Keys("a", {"F12"}));
  ASSERT_TRUE(tmux.WaitForGone("a", kKeysHelp, pane)) << pane;
  EXPECT_NE(tmux.Screen("b").find("ｼｰﾝNo."), std::string::npos) << "a key of the viewer that lost the keyboard acted";
  ASSERT_TRUE(tmux.Keys("b", {"F12"}));
  ASSERT_TRUE(tmux.WaitForGone("a", "ｼｰﾝNo.", pane)) << pane;
  ASSERT_TRUE(tmux.WaitForGone("b", "ｼｰﾝNo.", pane)) << pane;
}

}  // namespace
}  // namespace qzt::attach
