// A saved data set loaded through the data menu reaches the running core: tables, the cue
// runner's start values and the data set's settings.
#include <gtest/gtest.h>

#include <filesystem>

#include "ScriptedHost.h"
#include "SerialPortsOff.h"
#include "TempFolder.h"
#include "app/AppParts.h"
#include "app/Application.h"
#include "engine/Composition.h"
#include "showdata/DataSetFiles.h"
#include "util/FileIo.h"
#include "util/ShiftJis.h"

namespace qzt {
namespace {

TEST(ApplicationDataSetTest, ALoadedSetReachesTheTablesTheRunnerAndTheSettings) {
  TempFolder dir;
  ScriptedHost host;
  AppOptions options = TestProgramOptions(dir.path());
  Application app(options, host);
  app.FormCreate();
  app.FormShow();

  // The saved set: channel 1 always on, cue program 4 as the last run, area 27.
  const std::string saved = dir.path() + "DATA/show/";
  std::filesystem::create_directories(saved);
  auto data = std::make_unique<ShowData>();
  data->Patch.Stored[0] = data->Patch.Effective[0] = PatchAlwaysOn;
  EnvRecord env{};
  SetEnvRecordDefaults(env);
  WriteSjisField(env.DataTitle, kNameWidth, "本番");
  env.LastRun.Program = 3;
  ASSERT_TRUE(SaveAllTables(saved, *data, env, EnvSaveInput{2, 5, 0, 13}));
  ASSERT_TRUE(WriteFileAtomic(saved + "MRVQDAT.INI", "[General]\r\nAreaNo=27\r\n"));

  app.Router().KeyDown(vk::F10, 0);  // page 3
  host.menuChoice = 1;               // "データの保存/読み込み..."
  app.Router().KeyDown(vk::F1, 0);
  ASSERT_FALSE(app.MainWindowActive());
  host.dialogs.AnswerYes();
  app.Router().KeyDown(vk::F7, 0);

  EXPECT_EQ(Parts(app).Data().Patch.Effective[0], PatchAlwaysOn);
  uint8_t out[kChannels] = {};
  Parts(app).EngineRef().EngineFrame(out);
  EXPECT_EQ(out[0], 255);
  const CueRunnerState state = Parts(app).EngineRef().WithLock([&](Composition&) { return Parts(app).Context().runner.State(); });
  EXPECT_EQ(state.Program, 3);
  EXPECT_EQ(state.TopCue, 2);
  EXPECT_EQ(state.EndCue, 5);
  EXPECT_EQ(app.Env().AreaNo, 27);
  EXPECT_EQ(ReadSjisField(app.Env().Env.DataTitle, kNameWidth), "本番");

  app.Router().KeyDown(vk::F12, 0);
  EXPECT_TRUE(app.MainWindowActive());
  const int info = app.Screen().KeyBarRow() - 1;
  EXPECT_EQ(app.Screen().Text(1, info, 7), " その他");
  app.FormClose();
}

}  // namespace
}  // namespace qzt
