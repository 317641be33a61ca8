// The DMXHDR management screen over a recorder stand-in: the list, the status line, every
// key, the save dialog's three outcomes, registering and deleting files.
#include "screens/devices/RecorderScreen.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>

#include "../ScriptedServices.h"
#include "TempFolder.h"
#include "screens/devices/RecorderTexts.h"
#include "ui/HandlerResult.h"
#include "util/FileIo.h"
#include "util/TextFormat.h"

namespace qzt {
namespace {

// Files are "!DMXHDR!" + the frame size + ' ' + the frame count; anything else is refused.
class FakeRecorder final : public RecorderAccess {
 public:
  bool Playing() const override { return playing; }
  bool Recording() const override { return recording; }
  bool WaitingForData() const override { return waiting; }
  bool Saved() const override { return saved; }
  bool FileOpen() const override { return playing || recording; }
  int32_t CurrentFrame() const override { return frame; }
  int PeriodMs() const override { return 20; }
  std::string FileName() const override { return lastPath; }
  void SetWaitingForData(bool w) override { waiting = w; }
  // Closing first is what makes the reset below count: a recording cut short by a new start leaves
  // saved set, and the next line clears it again. The stub file has the text "!DMXHDR!512 0",
  // which the save test later looks for to tell a moved recording from an older file.
  bool StartRecording(const std::string& path) override {
    CloseRecorder();
    saved = false;
    recording = WriteFileAtomic(path, "!DMXHDR!512 0");
    lastPath = path;
    return recording;
  }
  // Succeeds for whatever path it gets and never opens the file, so a test sees which path the
  // screen chose through lastPath alone.
  bool StartPlayback(const std::string& path) override {
    CloseRecorder();
    saved = false;
    playing = true;
    lastPath = path;
    return true;
  }
  void CloseRecorder() override {
    // Has to read recording before the next line clears it. Closing after playback, or while idle,
    // leaves saved as it was.
    if (recording) saved = true;
    recording = playing = false;
    ++closes;
  }
  bool CheckFile(const std::string& path, RecorderFileInfo& info) const override {
    // A file that can't be read becomes an empty text, which fails the header test below and is
    // refused like any foreign file.
    const std::string text = ReadWholeFile(path).value_or("");
    if (text.rfind("!DMXHDR!", 0) != 0) return false;
    // The 8 skips the characters of "!DMXHDR!", so "!DMXHDR!512 500" gives a frame size of 512 and
    // 500 frames.
    std::sscanf(text.c_str() + 8, "%d %d", &info.FrameSize, &info.Frames);
    return true;
  }
  void CopyMonitorFrame(uint8_t out[512]) const override {
    for (int i = 0; i < 512; ++i) out[i] = monitor[i];
  }

  bool playing = false, recording = false, waiting = false, saved = false;
  int32_t frame = 0;
  int closes = 0;
  std::string lastPath;
  uint8_t monitor[512] = {};
};

// The scripted desktop whose file dialogs answer from the test and record what they were asked.
class FileServices final : public ScriptedServices {
 public:
  using ScriptedServices::ScriptedServices;
  std::optional<std::string> ChooseSaveFile(const FileDialogRequest& r) override {
    requests.push_back(r);
    return saveAnswer;
  }
  std::optional<std::string> ChooseOpenFile(const FileDialogRequest& r) override {
    requests.push_back(r);
    return openAnswer;
  }

  // Both start as nullopt, the same value the "cancel" case uses, so a dialog without a prepared
  // answer counts as cancelled.
  std::optional<std::string> saveAnswer, openAnswer;
  std::vector<FileDialogRequest> requests;
};

class RecorderScreenTest : public ::testing::Test {
 protected:
  // The initialisers follow the order of the member declarations, and that order matters: folder
  // comes first because env and cueActions take its path, and context and recorder precede
  // recorderScreen, which is built from them. Moving a member can hand an unbuilt object to a
  // later one.
  RecorderScreenTest()
      : data(std::make_unique<ShowData>()),
        env(folder.path()),
        windows(screen),
        mainWindow(windows),
        services(screen),
        engine(*data, mailbox, clock, 3),
        runner(*data, engine.Parts(), mailbox),
        cueActions(*data, engine.Parts(), mailbox, CueDevices{}, folder.path()),
        schedule(*data, mailbox),
        context{screen, windows, services, *data, env, engine, runner, cueActions, schedule, mailbox},
        recorderScreen(context, recorder) {
    screen.Resize(1280, 24 * 50);
    mainWindow.Init(nullptr, "", winstyle::Bare, 0, 0, 127, 47);
    mainWindow.Open();
    // Dmx("") is the folder itself. It must exist before the tests write their files, which some
    // do before the screen is opened.
    std::filesystem::create_directories(Dmx(""));
  }
  std::string Dmx(const std::string& name) const { return folder.path() + "DMXHDR/" + name; }
  int Press(int key) { return recorderScreen.Key(key, shift::None); }
  // The status line of the window (column 4 of the row above the bottom frame).
  std::string Status() {
    ChWindow* w = recorderScreen.Window();
    return screen.Text(w->x1 + 4, w->y2 - 1, 40);
  }
  // index counts list rows from 0; the first lies two rows below the window's top edge, and the
  // text starts one column in from its left edge.
  std::string ListRow(int index, int cells) {
    ChWindow* w = recorderScreen.Window();
    return screen.Text(w->x1 + 1, w->y1 + 2 + index, cells);
  }

  // Time stands still at 0, so nothing the engine derives from this clock can vary between runs.
  struct Clock : EngineClock {
    int64_t MonotonicMs() override { return 0; }
    int64_t LocalWallMs() override { return 0; }
  };

  TempFolder folder;
  std::unique_ptr<ShowData> data;
  EnvironmentData env;
  ChScreen screen;
  ChWindowManager windows;
  ChWindow mainWindow;
  FileServices services;
  EngineMailbox mailbox;
  Clock clock;
  Engine engine;
  CueRunner runner;
  CueActions cueActions;
  TimeTableSchedule schedule;
  ScreenContext context;
  FakeRecorder recorder;
  RecorderScreen recorderScreen;
};

TEST_F(RecorderScreenTest, ListsTheFolderAndShowsTheSelectedFilesLength) {
  // 500 frames at the recorder's 20 ms period are 10 s, the 00:00:10.00 expected below. B.DAT
  // lacks the header, so its length shows as question marks.
  ASSERT_TRUE(WriteFileAtomic(Dmx("A.DAT"), "!DMXHDR!512 500"));
  ASSERT_TRUE(WriteFileAtomic(Dmx("B.DAT"), "garbage"));
  recorderScreen.Open(&mainWindow);
  EXPECT_EQ(screen.FuncKeyText(), kRecorderKeys);
  ASSERT_EQ(env.DmxHdrList.size(), 2u);
  // The test accepts the folder listing in either order; a is the row where A.DAT ended up, and
  // the steps below are worked out from it.
  const int a = env.DmxHdrList[0] == "A.DAT" ? 0 : 1;
  EXPECT_EQ(ListRow(a, 23), StrPrintf(" %3d:  %-15s ", a + 1, "A.DAT"));
  EXPECT_EQ(ListRow(2, 26), " ___                      ");
  recorderScreen.Key(vk::Home, shift::None);
  for (int i = 0; i < a; ++i) Press(vk::Down);
  // rfind with position 0 is a prefix test, so whatever follows the time in the 40 cells read
  // doesn't matter.
  EXPECT_EQ(Status().rfind("待機中 00:00:10.00", 0), 0u) << Status();
  Press(a == 0 ? vk::Down : vk::Up);
  EXPECT_EQ(Status().rfind("待機中 ??:??:??.??", 0), 0u) << Status();
}

TEST_F(RecorderScreenTest, RecordingStopAndTheSaveDialogsThreeAnswers) {
  recorderScreen.Open(&mainWindow);
  struct Case {
    const char* what;
    std::optional<std::string> answer;
    bool exists;   // the chosen name exists already
    int overwrite; // answer to the overwrite question (0: not asked)
    bool tempLeft;
    bool saved;
  };
  const Case cases[] = {
      {"cancel", std::nullopt, false, 0, false, false},
      {"new name", "/elsewhere/SHOW.DAT", false, 0, false, true},
      {"overwrite no", "SHOW.DAT", true, kMessageBoxNo, true, false},
      {"overwrite yes", "SHOW.DAT", true, kMessageBoxOk, false, true},
  };
  for (const Case& c : cases) {
    // Each case starts from a clean folder. Otherwise the SHOW.DAT saved by one case would bring
    // up the overwrite question in the next, where no answer is scripted.
    std::filesystem::remove(Dmx("SHOW.DAT"));
    std::filesystem::remove(Dmx(kRecorderTempName));
    if (c.exists) {
      // The content differs from what the recorder writes, so the comparison after the save shows
      // whether this file was replaced or left alone.
      ASSERT_TRUE(WriteFileAtomic(Dmx("SHOW.DAT"), "old"));
    }
    Press(vk::F3);
    EXPECT_TRUE(recorder.recording && recorder.waiting) << c.what;
    EXPECT_EQ(recorder.lastPath, Dmx(kRecorderTempName));
    recorderScreen.Refresh();
    EXPECT_EQ(Status().rfind("記録データ待ち... ", 0), 0u) << Status() << c.what;
    EXPECT_EQ(recorderScreen.PanelText(), "記録データ待ち...");
    // Plays the part of the first data arriving. Frame 500 at 20 ms is 10 s, shown with hundredths
    // in the status line and in whole seconds in the panel text.
    recorder.waiting = false;
    recorder.frame = 500;
    recorderScreen.Refresh();
    EXPECT_EQ(Status().rfind("記録中 00:00:10.00", 0), 0u) << Status() << c.what;
    EXPECT_EQ(recorderScreen.PanelText(), "記録中 00:00:10");

    // The answers are laid out before F6 because the save dialog and the overwrite question both
    // run inside that key press.
    services.saveAnswer = c.answer;
    if (c.overwrite) services.dialogs.AnswerBox(c.overwrite);
    Press(vk::F6);
    EXPECT_FALSE(recorder.recording);
    // Cancelling discards the temporary recording, while answering "no" to overwriting keeps it,
    // so the recorded data is still there.
    EXPECT_EQ(FileExists(Dmx(kRecorderTempName)), c.tempLeft) << c.what;
    // For "/elsewhere/SHOW.DAT" this also shows that only the file name of the answer is used: the
    // recording lands in the DMXHDR folder.
    EXPECT_EQ(ReadWholeFile(Dmx("SHOW.DAT")).value_or("") == "!DMXHDR!512 0", c.saved) << c.what;
    // An overwrite answer still queued here would mean the question was never asked.
    EXPECT_TRUE(services.dialogs.ScriptUsedUp()) << c.what;
    EXPECT_FALSE(FileExists(folder.path() + "elsewhere")) << "nothing leaves the DMXHDR folder";
  }
  const FileDialogRequest& save = services.requests.back();
  EXPECT_EQ(save.title, "名前を付けて保存");
  EXPECT_EQ(save.folder, folder.path() + "DMXHDR");
  EXPECT_EQ(save.filter, "データファイル (*.DAT)|*.DAT");
  // The list follows the folder: SHOW.DAT and the temporary file left by "overwrite no"
  // are gone or there as the folder says.
  EXPECT_EQ(env.DmxHdrList, std::vector<std::string>{"SHOW.DAT"});
}

TEST_F(RecorderScreenTest, PlayStopDeleteAndClose) {
  ASSERT_TRUE(WriteFileAtomic(Dmx("A.DAT"), "!DMXHDR!512 50"));
  recorderScreen.Open(&mainWindow);
  Press(vk::F5);
  EXPECT_TRUE(recorder.playing);
  EXPECT_EQ(recorder.lastPath, Dmx("A.DAT"));
  // 75 frames of 20 ms are 1.5 s. The file holds just 50 frames, so the time shown comes from the
  // recorder's current frame and not from the file's length.
  recorder.frame = 75;
  recorderScreen.Refresh();
  EXPECT_EQ(Status().rfind("再生中 00:00:01.50", 0), 0u) << Status();
  // While playing the cursor keys scroll the monitor, and delete is refused.
  Press(vk::Down);
  EXPECT_EQ(recorderScreen.MonitorTop(), 1);
  // No answer is scripted at this point; the refusal is seen from the file still being there.
  Press(vk::F9);
  EXPECT_TRUE(FileExists(Dmx("A.DAT")));
  EXPECT_EQ(Press(vk::Escape), handler::None) << "Esc while playing stops";
  EXPECT_FALSE(recorder.playing);
  EXPECT_TRUE(recorderScreen.IsOpen());

  // Delete and F9 both lead to the confirmation. The first is answered no and must keep the file,
  // the second yes and must remove it.
  services.dialogs.AnswerNo();
  Press(vk::Delete);
  EXPECT_TRUE(FileExists(Dmx("A.DAT")));
  services.dialogs.AnswerYes();
  Press(vk::F9);
  EXPECT_FALSE(FileExists(Dmx("A.DAT")));
  EXPECT_EQ(services.dialogs.Log().back().text, "A.DATを削除してもいいですか?");
  EXPECT_TRUE(env.DmxHdrList.empty());
  Press(vk::F5);  // nothing selected
  EXPECT_FALSE(recorder.playing);

  Press(vk::F11);
  EXPECT_EQ(services.helpContexts, std::vector<int>{kRecorderHelp});
  EXPECT_EQ(Press(vk::F12), handler::Closed);
  EXPECT_FALSE(recorderScreen.IsOpen());
}

TEST_F(RecorderScreenTest, RegisterCopiesAcceptedFilesIntoTheFolder) {
  TempFolder outside;
  struct Case {
    const char* name;
    const char* content;
    const char* error;  // "" = registered
  };
  const Case cases[] = {
      {"GOOD.DAT", "!DMXHDR!512 3", ""},
      {"BAD.DAT", "no header", recorder_text::BadFile},
      {"WIDE.DAT", "!DMXHDR!1024 3", recorder_text::TooManyChannels},
      {"あいうえおかきくけこさし.DAT", "!DMXHDR!512 3", recorder_text::NameTooLong},  // 16
      {"あいうえおかきくけこさ.DAT", "!DMXHDR!512 3", ""},                            // 15
  };
  recorderScreen.Open(&mainWindow);
  for (const Case& c : cases) {
    const std::string source = outside.Path(c.name);
    ASSERT_TRUE(WriteFileAtomic(source, c.content));
    services.openAnswer = source;
    // The log grows over the whole loop, so its size is noted before each F1 to check that a
    // refused file adds exactly one message.
    const std::size_t logged = services.dialogs.Log().size();
    Press(vk::F1);
    // Success is judged by the folder and not by env.DmxHdrList, since a file can be registered
    // and still be left out of the list.
    const bool registered = FileExists(Dmx(c.name));
    EXPECT_EQ(registered, std::string(c.error).empty()) << c.name;
    if (registered) {
      EXPECT_EQ(ReadWholeFile(Dmx(c.name)).value_or(""), c.content) << c.name;
    } else {
      ASSERT_EQ(services.dialogs.Log().size(), logged + 1) << c.name;
      EXPECT_EQ(services.dialogs.Log().back().text, c.error) << c.name;
    }
  }
  EXPECT_EQ(services.requests[0].title, "DMXHDRファイルの登録");
  EXPECT_EQ(services.requests[0].filter, "DMXHDRデータファイル(dat)|*.DAT");
  // A 15-character name longer than 16 bytes is in the folder, but not in the list.
  EXPECT_EQ(env.DmxHdrList, std::vector<std::string>{"GOOD.DAT"});
}

TEST(RecorderTexts, TimesAndPanel) {
  EXPECT_EQ(RecorderTimeText(500, 20), "00:00:10.00");
  EXPECT_EQ(RecorderTimeText(7, 20), "00:00:00.14");
  // 50 frames make a second, so 50 * 3725 is 3725 s, or 1 h 2 min 5 s, and the one extra frame
  // adds the .02.
  EXPECT_EQ(RecorderTimeText(50 * 3725 + 1, 20), "01:02:05.02");
  EXPECT_EQ(RecorderPanelText({true, false, false, 50 * 62, 20}), "再生中 00:01:02");
  // Recording and waiting are both set here, and the waiting text wins; with waiting cleared, the
  // next line gets the recording text.
  EXPECT_EQ(RecorderPanelText({false, true, true, 0, 20}), "記録データ待ち...");
  EXPECT_EQ(RecorderPanelText({false, true, false, 500, 20}), "記録中 00:00:10");
  EXPECT_EQ(RecorderPanelText({}), "");
  EXPECT_EQ(Utf16Length("ABC"), 3);
  EXPECT_EQ(Utf16Length("あい"), 2);
  // A four-byte UTF-8 sequence stands for a character beyond the 16-bit range, which UTF-16 stores
  // as a surrogate pair, hence 2 for one character.
  EXPECT_EQ(Utf16Length("\xF0\x9F\x8E\xB5"), 2);
}

}  // namespace
}  // namespace qzt
