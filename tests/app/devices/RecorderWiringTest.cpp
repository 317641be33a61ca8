// The DMX recorder in the program: the management screen from page 3 records the input
// universe the engine receives, its state reaches status panel 0, and a cue of type 2000
// plays a recording into the output until a blackout clears it.
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <sstream>
#include <thread>

#include "SerialPortsOff.h"
#include "TempFolder.h"
#include "app/Application.h"
#include "app/HeadlessHost.h"
#include "util/FileIo.h"

namespace qzt {
namespace {

using namespace std::chrono;

class RecorderWiringTest : public ::testing::Test {
 protected:
  RecorderWiringTest() {
    KeepOffRealSerialPorts(dir.path());
    AppOptions options;
    options.ProgramFolder = dir.path();
    options.InitIfMissing = true;
    options.StartArtnet = false;
    options.DryRunClock = true;
    app = std::make_unique<Application>(options, host);
    app->FormCreate();
    app->FormShow();
    for (int i = 0; i < 60; ++i) app->Tick();  // past the start-up display
  }
  ~RecorderWiringTest() override { app->FormClose(); }

  // One engine cycle a period later, with `input` received first.
  void Frame(const uint8_t* input) {
    std::this_thread::sleep_for(milliseconds(21));
    if (input) app->EngineRef().TakeInput(input);
    app->EngineRef().EngineFrame(out);
  }

  TempFolder dir;
  std::ostringstream log;
  HeadlessHost host{log};
  std::unique_ptr<Application> app;
  uint8_t out[512] = {};
};

TEST_F(RecorderWiringTest, ScreenRecordsTheInputUniverse) {
  app->Router().KeyDown(vk::F10, 0);  // page 3
  app->Router().KeyDown(vk::F4, 0);
  ASSERT_NE(app->Windows().Active(), nullptr);
  EXPECT_EQ(app->Windows().Active()->title, kRecorderTitle);

  app->Router().KeyDown(vk::F3, 0);
  app->Tick();
  EXPECT_NE(log.str().find("status: 記録データ待ち..."), std::string::npos) << log.str();
  uint8_t input[512] = {};
  Frame(input);
  input[0] = 200;
  input[511] = 9;
  for (int i = 0; i < 5; ++i) Frame(input);
  EXPECT_EQ(out[0], 200) << "the input reaches the output while it is recorded";
  app->Tick();
  EXPECT_NE(log.str().find("status: 記録中 00:00:00"), std::string::npos) << log.str();
  DmxRecorder& recorder = app->VenueDevices().Recorder;
  EXPECT_GE(recorder.CurrentFrame(), 4);
  const std::string temp = dir.Path("DMXHDR/新規.DAT");
  EXPECT_TRUE(FileExists(temp));

  // Stop: without a desktop the save dialog is cancelled, and the recording goes.
  app->Router().KeyDown(vk::F6, 0);
  EXPECT_FALSE(recorder.Recording());
  EXPECT_FALSE(FileExists(temp));
  app->Router().KeyDown(vk::F12, 0);
  EXPECT_TRUE(app->MainWindowActive());
}

TEST_F(RecorderWiringTest, CueTypeTwoThousandPlaysIntoTheOutputUntilABlackout) {
  // 40 frames with channel 2 at 1 .. 40.
  DmxHdrHeader h;
  h.FrameCount = 40;
  const auto image = EncodeDmxHdrHeader(h);
  std::string file(image.begin(), image.end());
  for (int k = 1; k <= 40; ++k) {
    std::string frame(512, '\0');
    frame[1] = static_cast<char>(k);
    file += frame;
  }
  std::filesystem::create_directories(dir.Path("DMXHDR"));
  ASSERT_TRUE(WriteFileAtomic(dir.Path("DMXHDR/SHOW.DAT"), file));

  CueLine& cue = app->Data().Cues.Lines[0][0];
  cue = CueLine{};
  cue.Type = CueTypeDmxPlay;
  std::memcpy(cue.Param, "SHOW.DAT", 8);
  cue.Param[16] = 2;  // twice
  app->EngineRef().FireCue(0, 0);
  DmxRecorder& recorder = app->VenueDevices().Recorder;
  ASSERT_TRUE(recorder.Playing()) << recorder.LastError();
  std::vector<int> seen;
  for (int i = 0; i < 400 && recorder.Playing(); ++i) {
    Frame(nullptr);
    if (seen.empty() || seen.back() != out[1]) seen.push_back(out[1]);
  }
  EXPECT_FALSE(recorder.Playing());
  // Frames that a slow machine skipped drop out, but the order and the two plays stay.
  ASSERT_GE(seen.size(), 4u) << ::testing::PrintToString(seen);
  EXPECT_EQ(seen.back(), 40);
  int plays = 0;
  for (std::size_t i = 1; i < seen.size(); ++i) plays += seen[i] < seen[i - 1];
  EXPECT_EQ(plays, 1) << "the second play starts over once: " << ::testing::PrintToString(seen);
  Frame(nullptr);
  EXPECT_EQ(out[1], 40) << "the last frame stays";
  app->EngineRef().Blackout();
  Frame(nullptr);
  EXPECT_EQ(out[1], 0);
}

}  // namespace
}  // namespace qzt
