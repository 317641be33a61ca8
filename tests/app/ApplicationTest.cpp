#include "app/Application.h"

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <sstream>

#include "TempFolder.h"
#include "app/CommandLine.h"
#include "app/HeadlessHost.h"
#include "showdata/DataSetFiles.h"
#include "util/FileIo.h"
#include "util/IniFile.h"

namespace qzt {
namespace {

// The core on a temporary program folder, without the network node.
class ApplicationTest : public ::testing::Test {
 protected:
  std::unique_ptr<Application> Start(bool initIfMissing) {
    AppOptions options;
    options.ProgramFolder = dir_.path();
    options.InitIfMissing = initIfMissing;
    options.StartArtnet = false;
    options.DryRunClock = true;
    auto app = std::make_unique<Application>(options, host_);
    app->FormCreate();
    app->FormShow();
    return app;
  }

  TempFolder dir_;
  std::ostringstream out_;
  HeadlessHost host_{out_};
};

TEST_F(ApplicationTest, MissingDataIsRefusedWithoutTheInitialiseAnswer) {
  auto app = Start(false);
  EXPECT_NE(out_.str().find("データファイルが読み込めません"), std::string::npos);
  EXPECT_FALSE(FileExists(dir_.Path("MRVQDAT.SCN")));
  app->FormClose();
}

TEST_F(ApplicationTest, InitialisesAMissingDataSetAndClosesWithEverySettingSaved) {
  auto app = Start(true);
  EXPECT_EQ(FileSize(dir_.Path("MRVQDAT.SCN")).value_or(0), kScnFileSize);
  EXPECT_EQ(FileSize(dir_.Path("MRVQDAT.CUE")).value_or(0), kCueFileSizeCompatible);
  EXPECT_NE(out_.str().find("データを初期化しました"), std::string::npos);
  app->FormClose();
  IniFile programIni(dir_.Path("QZT.INI"));
  IniFile dataSetIni(dir_.Path("MRVQDAT.INI"));
  EXPECT_TRUE(programIni.ValueExists("Color", "ScreenBg"));
  EXPECT_EQ(programIni.ReadInteger("General", "FontSize", 0), 20);
  EXPECT_TRUE(dataSetIni.ValueExists("ComPort", "ClearRxData"));
  EXPECT_TRUE(dataSetIni.ValueExists("OSC", "LocalPort"));
  EXPECT_EQ(FileSize(dir_.Path("MRVQDAT.ENV")).value_or(0), kEnvFileSize);
}

TEST_F(ApplicationTest, StartUpRemovesWhatKilledSavesLeftBehind) {
  pid_t ended = ::fork();
  if (ended == 0) ::_exit(0);
  ::waitpid(ended, nullptr, 0);
  const std::string left = dir_.Path("MRVQDAT.CUE.tmp." + std::to_string(ended));
  ASSERT_TRUE(WriteFileAtomic(left, std::string(4096, 'x')));
  auto app = Start(true);
  EXPECT_FALSE(FileExists(left));
  app->FormClose();
}

TEST(QztMain, InitIfMissingMakesTheFolderAsMkdirWould) {
  TempFolder dir;
  std::string made;
  auto window = [&made](const AppOptions& options) {
    made = options.ProgramFolder;
    return 7;
  };
  const std::string folder = dir.Path("shows/new");
  const char* plain[] = {"qzt", "--folder", folder.c_str()};
  EXPECT_EQ(QztMain(3, plain, window), 1) << "without the option a missing folder is refused";
  EXPECT_FALSE(IsDirectory(folder));

  const char* init[] = {"qzt", "--init-if-missing", "--folder", folder.c_str()};
  EXPECT_EQ(QztMain(4, init, window), 7);
  EXPECT_TRUE(IsDirectory(folder));
  EXPECT_EQ(made, folder + "/");

  ASSERT_TRUE(WriteFileAtomic(dir.Path("plain"), "x"));
  const std::string underFile = dir.Path("plain/show");
  const char* cannot[] = {"qzt", "--init-if-missing", "--folder", underFile.c_str()};
  EXPECT_EQ(QztMain(4, cannot, window), 1);
}

TEST_F(ApplicationTest, InterProcessCommandsReachTheEngine) {
  auto app = Start(true);
  app->HandleCommand("EXSIM3");
  EXPECT_EQ(app->Mailbox().RunnerRequest.load(), RequestContactEvent);
  EXPECT_EQ(PackedCopy(app->Data().Events.Entries[5].State), 2);
  app->Mailbox().RunnerRequest = RequestNone;
  app->Data().Events.Entries[5].State = 0;
  for (const char* ignored : {"EXSIM8", "EXSIMx", "blkout"}) {
    app->HandleCommand(ignored);
    EXPECT_EQ(app->Mailbox().RunnerRequest.load(), RequestNone) << ignored;
  }
  app->HandleCommand("exsim7");
  EXPECT_EQ(PackedCopy(app->Data().Events.Entries[9].State), 2);

  uint8_t levels[1] = {200};
  app->EngineRef().WriteRemoteLevels(0, levels, 1);
  app->HandleCommand("BLKOUT");
  LevelFrame remote{};
  app->EngineRef().CopyLevels(Engine::LevelSource::Remote, remote);
  EXPECT_EQ(remote[0], 0);
  app->FormClose();
}

TEST_F(ApplicationTest, StatusPanelsShowNetworkAndAcceptFlags) {
  auto app = Start(true);
  app->Tick();
  EXPECT_NE(out_.str().find("status[1]: NET:NG/ COM:-/ MIDI:--/ EXT:---"), std::string::npos);
  EXPECT_NE(out_.str().find("status[2]: OK   _I_  .1S"), std::string::npos);
  EXPECT_NE(out_.str().find("caption: Morvath/QZT - [no name]"), std::string::npos);
  app->FormClose();
}

TEST_F(ApplicationTest, MainMenuPagesFollowTheKeys) {
  auto app = Start(true);
  ChScreen& screen = app->Screen();
  int info = screen.KeyBarRow() - 1;
  EXPECT_EQ(screen.Text(1, info, 5), " 編集");
  app->Router().KeyDown(vk::F9, 0);
  EXPECT_EQ(screen.Text(1, info, 5), " 設定");
  app->Router().KeyDown(vk::Escape, 0);
  EXPECT_EQ(screen.Text(1, info, 5), " 編集");
  app->Router().KeyDown(vk::Escape, 0);  // nothing on page 1
  EXPECT_EQ(screen.Text(1, info, 5), " 編集");
  app->Router().KeyDown(vk::F10, 0);
  EXPECT_EQ(screen.Text(1, info, 7), " その他");
  app->Router().KeyDown(vk::F12, 0);
  EXPECT_EQ(screen.Text(1, info, 5), " 編集");
  app->FormClose();
}

}  // namespace
}  // namespace qzt

namespace qzt {
namespace {

class ApplicationEventTest : public ApplicationTest {
 protected:
  void SetUp() override {
    app_ = Start(true);
    ShowData& data = app_->Data();
    for (int p = 0; p < 2; ++p) {
      data.Cues.Lines[p][0].Type = CueTypeBlank;
      data.Cues.Lines[p][1].Type = CueTypeBlank;
      data.Cues.Lines[p][1].StartTime = 6000;
    }
  }
  void TearDown() override { app_->FormClose(); }

  void Respond(int input, int16_t program, int16_t clock) {
    EventEntry& e = app_->Data().Events.Entries[input + 2];
    e.Program = program;
    e.ClockSource = clock;
    e.TopLine = 0;
    e.EndLine = 1;
    e.RunMode = 0;
    e.Accept = 3;
  }
  const CueRunnerState& Run() { return app_->Context().runner.State(); }
  bool RunOpen() { return app_->Context().runner.IsOpen(); }

  std::unique_ptr<Application> app_;
};

TEST_F(ApplicationEventTest, LowerInputRunsFirstAndTheOtherWaitsForTheNextRequest) {
  Respond(2, 1, ClockInternal);
  Respond(5, 0, ClockInternal);
  app_->HandleCommand("EXSIM5");
  app_->HandleCommand("EXSIM2");
  app_->Tick();
  ASSERT_TRUE(RunOpen());
  EXPECT_EQ(Run().Program, 1);
  EXPECT_EQ(Run().Kind, RunKindRemote);
  EXPECT_TRUE(app_->Mailbox().AcceptTimer.load());
  EXPECT_EQ(PackedCopy(app_->Data().Events.Entries[7].State), 2);  // input 6 still waits

  app_->Mailbox().RunnerRequest = RequestContactEvent;  // as the next scan posts it
  app_->Tick();
  EXPECT_EQ(Run().Program, 0);
  EXPECT_EQ(PackedCopy(app_->Data().Events.Entries[7].State), 0);
}

TEST_F(ApplicationEventTest, GoInputWaitsForATriggerRunAndThenStepsIt) {
  Respond(0, EventNextCue, 0);
  Respond(1, 0, ClockTrigger);
  app_->HandleCommand("EXSIM0");
  app_->Tick();
  EXPECT_FALSE(RunOpen());
  EXPECT_EQ(PackedCopy(app_->Data().Events.Entries[2].State), 2);  // pending

  app_->HandleCommand("EXSIM1");  // opens a trigger run
  app_->Tick();
  ASSERT_TRUE(RunOpen());
  EXPECT_EQ(Run().Clock, ClockTrigger);
  EXPECT_EQ(Run().LastCue, -1);

  app_->Mailbox().RunnerRequest = RequestContactEvent;
  app_->Tick();  // the GO steps the open run instead of closing it
  ASSERT_TRUE(RunOpen());
  EXPECT_EQ(Run().LastCue, 0);
  EXPECT_EQ(PackedCopy(app_->Data().Events.Entries[2].State), 0);
}

}  // namespace
}  // namespace qzt
