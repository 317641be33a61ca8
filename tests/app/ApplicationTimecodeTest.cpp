// Time code in the program: the generator screen on page 3, the level kept in the ENV record,
// and the code type of the data set.
#include <gtest/gtest.h>

#include "ScriptedHost.h"
#include "SerialPortsOff.h"
#include "TempFolder.h"
#include "app/AppParts.h"
#include "app/Application.h"
#include "showdata/DataSetFiles.h"
#include "util/FileIo.h"

namespace qzt {
namespace {

class ApplicationTimecodeTest : public ::testing::Test {
 protected:
  void Start() {
    AppOptions options = TestProgramOptions(dir_.path());
    app_ = std::make_unique<Application>(options, host_);
    app_->FormCreate();
    app_->FormShow();
  }
  void TearDown() override {
    if (app_ && !app_->Closing()) app_->FormClose();
  }
  TimecodeView View() {
    return Parts(*app_).EngineRef().WithLock([&](Composition&) { return Parts(*app_).Timecode().View(); });
  }
  int GenLevelInEnvFile() {
    auto bytes = ReadWholeFile(DataFilePath(dir_.path(), DataFile::Env));
    return bytes && bytes->size() > 50 ? static_cast<uint8_t>((*bytes)[50]) : -1;
  }

  TempFolder dir_;
  ScriptedHost host_;
  std::unique_ptr<Application> app_;
};

TEST_F(ApplicationTimecodeTest, GeneratorScreenOnPageThreeKeepsItsLevelInTheEnvRecord) {
  Start();
  EXPECT_EQ(View().Type, TimeCodeSmpte);
  EXPECT_EQ(View().GenLevel, 50);
  app_->Router().KeyDown(vk::F10, 0);  // page 3
  app_->Router().KeyDown(vk::F5, 0);
  ASSERT_FALSE(app_->MainWindowActive());
  for (int i = 0; i < 4; ++i) app_->Router().KeyDown(vk::Right, 0);  // the level field
  host_.dialogs.TypeLine("70");
  app_->Router().KeyDown(vk::Key0 + 7, 0);
  EXPECT_EQ(View().GenLevel, 70);
  app_->Router().KeyDown(vk::F12, 0);
  EXPECT_TRUE(app_->MainWindowActive());
  app_->FormClose();
  EXPECT_EQ(GenLevelInEnvFile(), 70);

  // The next start takes the level over.
  app_.reset();
  Start();
  EXPECT_EQ(View().GenLevel, 70);
}

TEST_F(ApplicationTimecodeTest, CodeTypeOfTheDataSetAndItsReload) {
  // Device settings live in both INI files (the program's is copied into a new data set's).
  for (const char* name : {"QZT.INI", "MRVQDAT.INI"}) {
    IniFile ini(dir_.path() + name);
    ini.WriteInteger("TimeCode", "CodeType", 1);
  }
  Start();
  EXPECT_EQ(View().Type, TimeCodeMtc);
  // Reloading the data set's settings releases time code and initialises it with the type.
  EnvironmentData& env = Parts(*app_).Context().env;
  env.DataSetIni.WriteInteger("TimeCode", "CodeType", 0);
  env.ReloadDataSetSettings();
  EXPECT_EQ(View().Type, TimeCodeSmpte);
}

}  // namespace
}  // namespace qzt
