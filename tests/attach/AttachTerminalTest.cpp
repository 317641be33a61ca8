// qzt --attach in a real terminal (tmux) against a stand-in for the program's viewer socket:
// what the terminal shows for the stream, which keys tmux's terminal sends become which
// virtual keys, a question answered from the terminal, and the exit codes.
#include <gtest/gtest.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>

#include "BuiltTools.h"
#include "TempFolder.h"
#include "TmuxTerminal.h"
#include "io/IpcChannel.h"
#include "ui/LineInput.h"
#include "ui/VirtualKeys.h"
#include "ui/remote/SeamMessages.h"
#include "util/ShiftJis.h"

namespace qzt::attach {
namespace {

using namespace std::chrono_literals;

// The program's end of the viewer socket, played by the test: one viewer at a time.
class StandInProgram {
 public:
  // Binds and listens in the constructor, so the socket is there before a test starts the viewer.
  // Once listen succeeds the kernel completes connections by itself; Accept may therefore be
  // called after the viewer has already connected. A failure is kept in ok_, which Attach checks
  // first.
  explicit StandInProgram(const std::string& folder) {
    const std::string path = IpcSocketPath(folder, "QZT.VIEW");
    // Close-on-exec keeps the socket out of tmux and the viewers the test starts.
    listen_ = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_un addr{};
    addr.sun_family = AF_UNIX;
    std::snprintf(addr.sun_path, sizeof addr.sun_path, "%s", path.c_str());
    ok_ = ::bind(listen_, reinterpret_cast<sockaddr*>(&addr), sizeof addr) == 0 && ::listen(listen_, 4) == 0;
  }
  ~StandInProgram() {
    // viewer_ is -1 before Accept and after Hangup, so no descriptor is closed twice.
    if (viewer_ >= 0) ::close(viewer_);
    ::close(listen_);
  }
  bool ok() const { return ok_; }

  // Polls before accepting, so a viewer that never connects gives false after `timeout` instead of
  // blocking the test.
  bool Accept(std::chrono::milliseconds timeout = 20s) {
    pollfd p{listen_, POLLIN, 0};
    if (::poll(&p, 1, static_cast<int>(timeout.count())) != 1) return false;
    viewer_ = ::accept4(listen_, nullptr, nullptr, SOCK_CLOEXEC);
    return viewer_ >= 0;
  }
  // MSG_NOSIGNAL turns a send to a viewer that has gone into a failed assertion; without it
  // SIGPIPE would end the whole test program.
  void Send(const seam::ServerMessage& m) {
    const std::string bytes = seam::Encode(m);
    ASSERT_EQ(::send(viewer_, bytes.data(), bytes.size(), MSG_NOSIGNAL), static_cast<ssize_t>(bytes.size()));
  }
  void Hangup() {
    ::close(viewer_);
    viewer_ = -1;
  }
  // The viewer's next message, or nothing within `timeout`.
  std::optional<seam::ViewerMessage> Next(std::chrono::milliseconds timeout = 10s) {
    // One deadline for the whole message: a message that arrives in many small reads does not get
    // a new timeout with each.
    const auto end = std::chrono::steady_clock::now() + timeout;
    std::string body;
    // The splitter outlives the call. A message left over from an earlier read is returned without
    // touching the socket, and a partial one waits there for its remaining bytes.
    while (splitter_.Next(body) != seam::FrameSplitter::Status::Message) {
      const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(end - std::chrono::steady_clock::now());
      pollfd p{viewer_, POLLIN, 0};
      // The time left is checked before polling because poll takes a negative timeout as "wait
      // forever".
      if (left.count() <= 0 || ::poll(&p, 1, static_cast<int>(left.count())) != 1) return std::nullopt;
      char buffer[4096];
      const ssize_t n = ::read(viewer_, buffer, sizeof buffer);
      // A closed connection or a read error gives nothing, just as a timeout does; callers cannot
      // tell them apart.
      if (n <= 0) return std::nullopt;
      splitter_.Append(std::string_view(buffer, static_cast<std::size_t>(n)));
    }
    return seam::DecodeViewerMessage(body).message;
  }
  // The full frame a viewer gets on connect, as the program sends it.
  void SendScreen() {
    Send(seam::Hello{seam::kProtocolVersion, 2, 128, 64});
    Send(seam::Geometry{128, 50, 48, 20});
    // Row, column, foreground, background, attribute, then Shift-JIS bytes. The first run starts
    // at row 1, column 4, hence the four spaces the tests look for before 客席. In the second run
    // each F0 pair is a level glyph over two cells: F0 40 draws ▁ and F0 4F draws █.
    Send(seam::Cells{{{1, 4, 0xFF0000, 0x002200, 0, Utf8ToSjis("客席 ｱｲ")},
                      {2, 4, 0x00FF00, 0x002200, 0, "\xF0\x40\xF0\x4F"}}});
    Send(seam::Status{seam::panel::Message, "シーン編集"});
    Send(seam::Status{seam::panel::OutputFlags, "NET:OK"});
    Send(seam::Keyboard{2, "viewer 2", true});
  }

 private:
  int listen_ = -1, viewer_ = -1;
  bool ok_ = false;
  seam::FrameSplitter splitter_{seam::kMaxViewerMessage};
};

class AttachTerminalTest : public testing::Test {
 protected:
  TempFolder dir;
  TmuxTerminal tmux{dir.Path("tmux.sock")};
  StandInProgram program{dir.path()};

  // Starts qzt --attach in session "v" and takes its connection and its hello.
  void Attach(const std::string& colorTerm = "truecolor") {
    ASSERT_TRUE(program.ok());
    // 140 x 70 is larger than the 128 x 52 the viewer needs, so nothing scrolls until a test
    // shrinks the terminal.
    ASSERT_TRUE(tmux.Start("v", {BuiltTool("qzt"), "--attach", "--folder", dir.path()}, 140, 70, colorTerm));
    ASSERT_TRUE(program.Accept()) << tmux.Screen("v");
    // The viewer speaks first: its hello is taken off the stream here, so the next call of Next in
    // a test returns the first key or answer.
    auto hello = program.Next();
    ASSERT_TRUE(hello && std::holds_alternative<seam::ViewerHello>(*hello));
    const auto& h = std::get<seam::ViewerHello>(*hello);
    EXPECT_EQ(h.protocolVersion, seam::kProtocolVersion);
    EXPECT_NE(h.viewerName.find('@'), std::string::npos) << h.viewerName;
    EXPECT_TRUE(h.wantsKeyboard);
    program.SendScreen();
  }
};

TEST_F(AttachTerminalTest, TheStreamIsDrawnInTheTerminalsColours) {
  Attach();
  std::string seen;
  ASSERT_TRUE(tmux.WaitFor("v", "    客席 ｱｲ", seen)) << seen;
  EXPECT_NE(seen.find("    ▁ █"), std::string::npos) << seen;
  EXPECT_NE(seen.find("シーン編集"), std::string::npos) << seen;
  EXPECT_NE(seen.find("鍵盤: viewer 2 (この端末)"), std::string::npos) << seen;
  // 24-bit colours as the program sent them.
  ASSERT_TRUE(tmux.WaitFor("v", "38;2;255;0;0", seen, 5s, true)) << seen;
  // The background 0x002200 in decimal: 0x22 is 34, so 0;34;0.
  EXPECT_NE(seen.find("48;2;0;34;0"), std::string::npos);

  // Only what changes is sent again, and the terminal shows it.
  program.Send(seam::Cells{{{1, 4, 0xFF0000, 0x002200, 0, Utf8ToSjis("舞台")}}});
  // The new run covers only the four cells of 客席. That " ｱｲ" still follows shows the viewer kept
  // the rest of the row from the first frame.
  ASSERT_TRUE(tmux.WaitFor("v", "    舞台 ｱｲ", seen)) << seen;
}

TEST_F(AttachTerminalTest, WithoutTrueColourThePaletteAndASmallerTerminalScrolls) {
  Attach("");  // tmux-256color has no RGB flag: the 256-colour palette
  std::string seen;
  // Pure red is entry 196 of the 256 colours: 16 + 36 * 5 in the colour cube.
  ASSERT_TRUE(tmux.WaitFor("v", "38;5;196", seen, 20s, true)) << seen;
  EXPECT_EQ(seen.find("38;2;"), std::string::npos);

  // Shrunk below the screen's 128 x 52: the viewer says what it shows and what it needs,
  // and Alt+Down moves the view.
  ASSERT_TRUE(tmux.Resize("v", 90, 30));
  ASSERT_TRUE(tmux.WaitFor("v", "表示 0,0 (全体は 128x52)", seen)) << seen;
  EXPECT_NE(seen.find("    客席 ｱｲ"), std::string::npos) << seen;
  ASSERT_TRUE(tmux.Keys("v", {"M-Down"}));
  ASSERT_TRUE(tmux.WaitFor("v", "表示 0,4 (全体は 128x52)", seen)) << seen;
  // With the view starting at row 4, the text on row 1 lies above it.
  EXPECT_EQ(seen.find("客席"), std::string::npos) << seen;
}

TEST_F(AttachTerminalTest, TerminalKeysArriveAsVirtualKeys) {
  Attach();
  std::string seen;
  ASSERT_TRUE(tmux.WaitFor("v", "客席", seen)) << seen;
  // The left column holds tmux's own key names; tmux turns them into the bytes its terminal sends.
  const struct {
    const char* tmuxKey;
    int vk;
    std::uint8_t mods;
  } cases[] = {
      {"F1", vk::F1, 0},
      {"F12", vk::F12, 0},
      {"S-F1", vk::F1, seam::modifier::Shift},
      {"S-F12", vk::F12, seam::modifier::Shift},
      {"C-F5", vk::F5, seam::modifier::Ctrl},
      {"C-S-F3", vk::F3, seam::modifier::Ctrl | seam::modifier::Shift},
      {"Up", vk::Up, 0},
      {"S-Left", vk::Left, seam::modifier::Shift},
      {"C-Right", vk::Right, seam::modifier::Ctrl},
      {"PPage", vk::Prior, 0},
      {"NPage", vk::Next, 0},
      {"Home", vk::Home, 0},
      {"End", vk::End, 0},
      {"IC", vk::Insert, 0},
      {"DC", vk::Delete, 0},
      {"Enter", vk::Return, 0},
      {"Escape", vk::Escape, 0},
      {"Tab", vk::Tab, 0},
      {"BTab", vk::Tab, seam::modifier::Shift},
      {"BSpace", vk::Back, 0},
      {"a", 'A', 0},
      {"Z", 'Z', seam::modifier::Shift},
      {"7", '7', 0},
      {"C-a", 'A', seam::modifier::Ctrl},
      {"Space", vk::Space, 0},
  };
  for (const auto& c : cases) {
    ASSERT_TRUE(tmux.Keys("v", {c.tmuxKey}));
    // Each key's message is awaited before the next key is sent. This matters most for Escape: its
    // byte also begins longer key strings, so a key following at once could be read together with
    // it.
    auto m = program.Next();
    ASSERT_TRUE(m && std::holds_alternative<seam::Key>(*m)) << c.tmuxKey;
    // The inner parentheses keep the commas in the braces from splitting the macro's arguments.
    EXPECT_EQ(std::get<seam::Key>(*m), (seam::Key{static_cast<std::uint16_t>(c.vk), c.mods})) << c.tmuxKey;
  }
  // Ctrl+T asks for the keyboard.
  ASSERT_TRUE(tmux.Keys("v", {"C-t"}));
  // Ctrl+T arrives as a message of its own, not as a Key with the Ctrl modifier like Ctrl+A above.
  auto take = program.Next();
  ASSERT_TRUE(take);
  EXPECT_TRUE(std::holds_alternative<seam::TakeKeyboard>(*take));
}

TEST_F(AttachTerminalTest, AQuestionIsAnsweredAndCtrlBracketDetaches) {
  Attach();
  // The 5 identifies the dialog: the answer and the closing message below carry the same number.
  program.Send(seam::Dialog{5, seam::MessageBoxDialog{4, "確認", "データを初期化しますか？", ""}});
  std::string seen;
  ASSERT_TRUE(tmux.WaitFor("v", "[ はい(Y) ]  [ いいえ(N) ]", seen)) << seen;
  EXPECT_NE(seen.find("データを初期化しますか？"), std::string::npos);
  ASSERT_TRUE(tmux.Keys("v", {"Left", "Enter"}));
  auto answer = program.Next();
  ASSERT_TRUE(answer && std::holds_alternative<seam::DialogAnswer>(*answer));
  EXPECT_EQ(std::get<seam::DialogAnswer>(*answer), (seam::DialogAnswer{5, 1, 0, ""}));
  program.Send(seam::DialogClosed{5});
  ASSERT_TRUE(tmux.WaitForGone("v", "データを初期化しますか？", seen)) << seen;

  // A line input takes Japanese text from the terminal.
  program.Send(seam::Dialog{6, seam::LineInputDialog{"名前:", 10, 20, 20, "", inputmode::FreeText}});
  // The prompt must be on screen before typing, or the characters could go out as ordinary keys.
  ASSERT_TRUE(tmux.WaitFor("v", "名前:", seen)) << seen;
  ASSERT_TRUE(tmux.Type("v", "客席A"));
  ASSERT_TRUE(tmux.Keys("v", {"Enter"}));
  answer = program.Next();
  ASSERT_TRUE(answer && std::holds_alternative<seam::DialogAnswer>(*answer));
  // The answer's text is UTF-8, unlike the cells, which carry Shift-JIS.
  EXPECT_EQ(std::get<seam::DialogAnswer>(*answer), (seam::DialogAnswer{6, 1, 0, "客席A"}));

  ASSERT_TRUE(tmux.Keys("v", {"C-]"}));
  EXPECT_EQ(tmux.ExitCode("v"), 0);
  seen = tmux.History("v");
  EXPECT_NE(seen.find("qzt: detached; the program runs on"), std::string::npos) << seen;
}

TEST_F(AttachTerminalTest, EndsWithOneWhenTheProgramGoesOrIsNotThere) {
  Attach();
  std::string seen;
  // Waits for a drawn screen, so that the hangup meets a viewer in full operation and not one
  // still connecting.
  ASSERT_TRUE(tmux.WaitFor("v", "客席", seen)) << seen;
  program.Hangup();
  EXPECT_EQ(tmux.ExitCode("v"), 1);
  seen = tmux.History("v");
  EXPECT_NE(seen.find("qzt: the program closed the connection"), std::string::npos) << seen;

  TempFolder empty;
  // Runs without tmux, so the message can be read straight from the error output.
  ChildProgram none({BuiltTool("qzt"), "--attach", "--folder", empty.path()});
  std::string line;
  ASSERT_TRUE(none.ReadErrorLine(line, 20s));
  EXPECT_EQ(line, "qzt: no program is running on this folder (nothing listens at " + empty.Path("QZT.VIEW") + ")");
  EXPECT_EQ(none.Wait(), 1);
  // --attach together with --headless ends with 2, apart from the 1 for a program that is gone or
  // absent.
  ChildProgram wrong({BuiltTool("qzt"), "--attach", "--headless", "--folder", empty.path()});
  EXPECT_EQ(wrong.Wait(), 2);
}

// The viewer shows its screen and sends its keys to a program of its own user only: a
// socket served by another user is refused even when its file is open to everybody.
TEST(AttachUsers, ASocketOfAnotherUserIsRefused) {
  if (::getuid() != 0) GTEST_SKIP() << "needs root to act as two other users";
  constexpr uid_t kServer = 65534, kViewer = 65533;
  TempFolder dir;
  // Both users must get into the folder: the server creates its socket there and the viewer
  // connects to it. With file permissions out of the way, only the check of the socket's user can
  // refuse.
  ASSERT_EQ(::chmod(dir.path().c_str(), 0777), 0);
  const std::string path = IpcSocketPath(dir.path(), "QZT.VIEW");
  // The child writes one byte here once it listens, so the viewer is not started too early.
  int ready[2];
  ASSERT_EQ(::pipe(ready), 0);
  const pid_t server = ::fork();
  if (server == 0) {
    ::close(ready[0]);
    // The group goes first, since after setuid the process no longer has the right to change it.
    // The child leaves by _exit so that it does not run the test program's exit handlers.
    if (::setgid(kServer) != 0 || ::setuid(kServer) != 0) ::_exit(1);
    const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
    sockaddr_un addr{};
    addr.sun_family = AF_UNIX;
    std::snprintf(addr.sun_path, sizeof addr.sun_path, "%s", path.c_str());
    // Connecting to a Unix socket needs write permission on its file, which the chmod gives to
    // everybody.
    if (::bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0 || ::chmod(path.c_str(), 0777) != 0 ||
        ::listen(fd, 4) != 0)
      ::_exit(1);
    (void)!::write(ready[1], "r", 1);
    for (;;) {
      const int viewer = ::accept(fd, nullptr, nullptr);
      if (viewer >= 0) (void)!::write(viewer, "", 0);  // holds the connection open
    }
  }
  ::close(ready[1]);
  // The child's loop never ends by itself. This destructor kills and reaps it on every way out of
  // the test, a failed ASSERT included.
  struct EndServer {
    pid_t pid;
    ~EndServer() {
      ::kill(pid, SIGKILL);
      ::waitpid(pid, nullptr, 0);
    }
  } endServer{server};
  char byte = 0;
  // If the child exits before it is ready, the last write end closes and the read returns 0
  // instead of waiting forever.
  ASSERT_EQ(::read(ready[0], &byte, 1), 1) << "the stand-in program did not start";
  ::close(ready[0]);

  // setpriv changes the user before it runs qzt; --clear-groups also drops the supplementary
  // groups inherited from root.
  ChildProgram viewer({"setpriv", "--reuid=" + std::to_string(kViewer), "--regid=" + std::to_string(kViewer),
                       "--clear-groups", BuiltTool("qzt"), "--attach", "--folder", dir.path()});
  std::string line;
  EXPECT_TRUE(viewer.ReadErrorLine(line, 20s));
  // 65534 is kServer: the message names the user who serves the socket, not the viewer's own
  // 65533.
  EXPECT_EQ(line, "qzt: " + path + " is served by user 65534, not by this user");
  EXPECT_EQ(viewer.Wait(), 1);
}

}  // namespace
}  // namespace qzt::attach
