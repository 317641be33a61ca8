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
#include "app/AppParts.h"
#include "app/Application.h"
#include "app/HeadlessHost.h"
#include "ui/ScreenGeometry.h"
#include "util/FileIo.h"

namespace qzt {
namespace {

using namespace std::chrono;

class RecorderWiringTest : public ::testing::Test {
 protected:
  RecorderWiringTest() {
    AppOptions options = TestProgramOptions(dir.path());
    app = std::make_unique<Application>(options, host);
    app->FormCreate();
    app->FormShow();
    for (int i = 0; i < 60; ++i) app->Tick();  // past the start-up display
  }
  ~RecorderWiringTest() override { app->FormClose(); }

  // One engine cycle a period later, with `input` received first.
  void Frame(const uint8_t* input) {
    std::this_thread::sleep_for(milliseconds(21));
    if (input) Parts(*app).EngineRef().TakeInput(input);
    Parts(*app).EngineRef().EngineFrame(out);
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
  DmxRecorder& recorder = Parts(*app).VenueDevices().Recorder;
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

// A recording in DMXHDR/ of `frames` frames, channel 2 counting 1, 2, ...
void WriteRecording(const std::string& path, int frames) {
  DmxHdrHeader h;
  h.FrameCount = frames;
  const auto image = EncodeDmxHdrHeader(h);
  std::string file(image.begin(), image.end());
  for (int k = 1; k <= frames; ++k) {
    std::string frame(512, '\0');
    frame[1] = static_cast<char>(k);
    file += frame;
  }
  std::filesystem::create_directories(std::filesystem::path(path).parent_path());
  ASSERT_TRUE(WriteFileAtomic(path, file));
}

void DmxPlayCue(CueLine& cue, const char* name, int repeats) {
  cue = CueLine{};
  cue.Type = CueTypeDmxPlay;
  std::memcpy(cue.Param, name, std::strlen(name));
  cue.Param[16] = static_cast<uint8_t>(repeats);
}

TEST_F(RecorderWiringTest, CueTypeTwoThousandPlaysIntoTheOutputUntilABlackout) {
  // 40 frames with channel 2 at 1 .. 40, played twice.
  WriteRecording(dir.Path("DMXHDR/SHOW.DAT"), 40);
  DmxPlayCue(Parts(*app).Data().Cues.Lines[0][0], "SHOW.DAT", 2);
  Parts(*app).EngineRef().FireCue(0, 0);
  DmxRecorder& recorder = Parts(*app).VenueDevices().Recorder;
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
  Parts(*app).EngineRef().Blackout();
  Frame(nullptr);
  EXPECT_EQ(out[1], 0);
}

// The run screen shows the recording a cue plays, by its time and name, and the empty
// pattern again once it is over.
TEST_F(RecorderWiringTest, TheRunScreenShowsTheRecordingACuePlays) {
  WriteRecording(dir.Path("DMXHDR/LONG SHOW.DAT"), 100);
  DmxPlayCue(Parts(*app).Data().Cues.Lines[0][0], "LONG SHOW.DAT", 1);
  app->Router().KeyDown(vk::F5, 0);  // the internal-clock run screen
  ASSERT_FALSE(app->MainWindowActive());
  auto shows = [&](const std::string& text) {
    for (int row = 0; row < kGridRows; ++row)
      if (app->Screen().Text(0, row, kGridColumns).find(text) != std::string::npos) return true;
    return false;
  };
  app->Tick();
  EXPECT_TRUE(shows("   DMX再生:__:__:__ ___________"));

  Parts(*app).EngineRef().FireCue(0, 0);
  DmxRecorder& recorder = Parts(*app).VenueDevices().Recorder;
  ASSERT_TRUE(recorder.Playing()) << recorder.LastError();
  while (recorder.Playing() && recorder.CurrentFrame() < 55) Frame(nullptr);
  app->Tick();
  EXPECT_TRUE(shows("   DMX再生:00:00:01 LONG SHOW  ")) << recorder.CurrentFrame();
  while (recorder.Playing()) Frame(nullptr);
  app->Tick();
  EXPECT_TRUE(shows("   DMX再生:__:__:__ ___________"));
}

}  // namespace
}  // namespace qzt
