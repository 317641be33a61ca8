#include "app/Application.h"

#include <gtest/gtest.h>

#include <sstream>

#include "TempFolder.h"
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

TEST_F(ApplicationTest, InterProcessCommandsReachTheEngine) {
  auto app = Start(true);
  app->HandleCommand("EXSIM3");
  EXPECT_EQ(app->Mailbox().RunnerRequest.load(), RequestContactEvent);
  EXPECT_EQ(app->Data().Events.Entries[5].State, 2);
  app->Mailbox().RunnerRequest = RequestNone;
  app->Data().Events.Entries[5].State = 0;
  for (const char* ignored : {"EXSIM8", "EXSIMx", "blkout"}) {
    app->HandleCommand(ignored);
    EXPECT_EQ(app->Mailbox().RunnerRequest.load(), RequestNone) << ignored;
  }
  app->HandleCommand("exsim7");
  EXPECT_EQ(app->Data().Events.Entries[9].State, 2);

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
