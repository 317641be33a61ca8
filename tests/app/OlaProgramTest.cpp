// The program with its output and input through a real olad beside Art-Net: a chase reaches
// an independent OLA client frame for frame as it reaches the Art-Net network (read by
// tshark on the test's own veth), OLA input raises the output and is captured by the scene
// editor, and olad's faults leave the Art-Net frames on time. Runs in the test run's private
// network namespace only.
#include <gtest/gtest.h>
#include <signal.h>

#include <algorithm>
#include <chrono>
#include <sstream>
#include <thread>

#include "OlaPeer.h"
#include "OladServer.h"
#include "ScriptedHost.h"
#include "SerialPortsOff.h"
#include "TempFolder.h"
#include "app/AppParts.h"
#include "app/Application.h"
#include "app/HeadlessHost.h"
#include "io/ArtnetTestNetwork.h"
#include "util/IniFile.h"

namespace qzt {
namespace {

using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;
using Levels = std::vector<uint8_t>;

// One ArtDmx as tshark saw it.
struct ArtnetFrame {
  double at = 0;  // seconds, capture time
  Levels levels;
};

Levels FromHex(const std::string& hex) {
  Levels levels;
  for (size_t i = 0; i + 1 < hex.size(); i += 2)
    levels.push_back(static_cast<uint8_t>(std::stoi(hex.substr(i, 2), nullptr, 16)));
  return levels;
}

// Reads tshark's ArtDmx lines ("time<TAB>opcode<TAB>levels") for `duration`.
std::vector<ArtnetFrame> ReadArtnet(ChildProgram& tshark, std::chrono::milliseconds duration) {
  std::vector<ArtnetFrame> frames;
  const auto end = Clock::now() + duration;
  std::string line;
  while (Clock::now() < end &&
         tshark.ReadLine(line, std::chrono::duration_cast<std::chrono::milliseconds>(end - Clock::now()))) {
    std::istringstream fields(line);
    std::string time, opcode, hex;
    std::getline(fields, time, '\t');
    std::getline(fields, opcode, '\t');
    std::getline(fields, hex, '\t');
    if (opcode != "0x5000" || hex.empty()) continue;
    frames.push_back({std::stod(time), FromHex(hex)});
  }
  return frames;
}

// The levels without repeats and without the dark frames before the chase began: what a
// receiver saw the chase do.
std::vector<Levels> Changes(const std::vector<Levels>& frames) {
  std::vector<Levels> changes;
  const Levels dark(512, 0);
  for (const Levels& f : frames) {
    if (changes.empty() && f == dark) continue;
    if (changes.empty() || changes.back() != f) changes.push_back(f);
  }
  return changes;
}

double LongestGap(const std::vector<ArtnetFrame>& frames) {
  double longest = 0;
  for (size_t i = 1; i < frames.size(); ++i) longest = std::max(longest, frames[i].at - frames[i - 1].at);
  return longest;
}

class OlaProgram : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_FALSE(OnRealNetwork()) << "sends Art-Net broadcasts: run inside `unshare -n`";
    ASSERT_TRUE(veth_.ok());
  }
  void TearDown() override {
    if (app_) app_->FormClose();
    app_.reset();
  }
  void StartTshark() {
    tshark_ = std::make_unique<ChildProgram>(std::vector<std::string>{
        "tshark", "-i", veth_.name(), "-n", "-l", "-f", "udp port 6454", "-a", "duration:120",
        "-T", "fields", "-E", "separator=/t", "-e", "frame.time_epoch", "-e",
        "artnet.header.opcode", "-e", "dmx_chan.data_filter"});
    std::string seen;
    ASSERT_TRUE(tshark_->WaitForError("Capture started", 30s, seen)) << seen;
  }
  void StartProgram(std::initializer_list<std::pair<const char*, int>> ola) {
    StartProgram(ola, host_);
  }
  void StartProgram(std::initializer_list<std::pair<const char*, int>> ola, AppHost& host,
                    bool artnetOutput = true) {
    IniFile ini(dir_.Path("QZT.INI"));
    if (!artnetOutput) ini.WriteInteger("General", "ArtnetOutput", 0);
    for (auto [key, value] : ola) ini.WriteInteger("OLA", key, value);
    ini.WriteInteger("OLA", "RpcPort", olad_.port());
    AppOptions options = TestProgramOptions(dir_.path());
    options.StartArtnet = true;  // the node's frame loop drives the OLA output
    app_ = std::make_unique<Application>(options, host);
    app_->FormCreate();
    app_->FormShow();
  }
  // Scenes 1..3 light channel 1 at 60, 120, 180 and channel 512 at 3, 2, 1; chase 1 steps
  // through them.
  void StartChase(int stepTicks, int crossTicks) {
    Parts(*app_).EngineRef().WithLock([&](Composition&) {
      ShowData& data = Parts(*app_).Data();
      ChaseRecord& chase = data.Chases.Records[0];
      chase.StepCount = 3;
      for (int s = 0; s < 3; ++s) {
        const int slot = data.FindOrCreateScene(s + 1);
        data.Scenes.Slots[slot].Levels[0] = static_cast<uint8_t>(60 * (s + 1));
        data.Scenes.Slots[slot].Levels[511] = static_cast<uint8_t>(3 - s);
        chase.Steps[s] = static_cast<int16_t>(slot);
      }
    });
    Parts(*app_).EngineRef().StartChase('A', 0, 0, 'N', stepTicks, crossTicks, 'N', 0);
  }
  // Ticks the program's main loop until `condition` holds.
  template <typename Condition>
  bool TickUntil(Condition condition, std::chrono::milliseconds timeout) {
    const auto end = Clock::now() + timeout;
    for (;;) {
      app_->Tick();
      if (condition()) return true;
      if (Clock::now() > end) return false;
      std::this_thread::sleep_for(20ms);
    }
  }
  std::string Log() const { return log_.str(); }

  TestVeth veth_;
  OladServer olad_;
  TempFolder dir_;
  std::ostringstream log_;
  HeadlessHost host_{log_};
  std::unique_ptr<ChildProgram> tshark_;
  std::unique_ptr<Application> app_;
};

TEST_F(OlaProgram, AChaseReachesOladFrameForFrameAsItReachesArtnet) {
  ASSERT_TRUE(olad_.Start());
  OlaReceiverPeer peer(olad_.port(), 5);
  ASSERT_TRUE(peer.ready());
  StartTshark();
  StartProgram({{"Output", 1}, {"OutputUniverse", 5}});
  ASSERT_NE(Parts(*app_).Ola(), nullptr);
  ASSERT_TRUE(TickUntil([&] { return Parts(*app_).Ola()->Panel() == OlaPanel::Ok; }, 10s)) << Log();
  StartChase(3, 2);  // a cross-fade: most frames differ from the one before
  const std::vector<ArtnetFrame> artnet = ReadArtnet(*tshark_, 3s);
  Parts(*app_).EngineRef().Blackout();
  std::this_thread::sleep_for(200ms);  // the last frames reach both receivers

  std::vector<Levels> artnetLevels, olaLevels;
  for (const ArtnetFrame& f : artnet) artnetLevels.push_back(f.levels);
  for (const PeerFrame& f : peer.Frames()) olaLevels.push_back(f.levels);
  const std::vector<Levels> artnetChanges = Changes(artnetLevels);
  const std::vector<Levels> olaChanges = Changes(olaLevels);
  ASSERT_GE(artnetChanges.size(), 60u);  // 3 s of fading
  // The chase's frames in the same order on both: the Art-Net capture is a stretch of what
  // olad delivered.
  auto at = std::search(olaChanges.begin(), olaChanges.end(), artnetChanges.begin(),
                        artnetChanges.end());
  EXPECT_NE(at, olaChanges.end()) << "OLA saw " << olaChanges.size() << " changes, Art-Net "
                                   << artnetChanges.size();
  EXPECT_NE(Log().find("OLA 出力 (ユニバース 5): olad に接続しました"), std::string::npos) << Log();
  EXPECT_NE(Log().find("status[1]: NET:--/ OLA:OK/"), std::string::npos) << Log();
}

// A venue with only a USB interface: no ArtDmx leaves, the chase goes to olad alone.
TEST_F(OlaProgram, ArtnetOutputSwitchedOffLeavesOnlyOla) {
  ASSERT_TRUE(olad_.Start());
  OlaReceiverPeer peer(olad_.port(), 1);
  ASSERT_TRUE(peer.ready());
  StartTshark();
  StartProgram({{"Output", 1}}, host_, false);
  StartChase(3, 0);
  const std::vector<ArtnetFrame> artnet = ReadArtnet(*tshark_, 2s);
  EXPECT_TRUE(artnet.empty()) << artnet.size() << " ArtDmx sent";
  std::vector<Levels> ola;
  for (const PeerFrame& f : peer.Frames()) ola.push_back(f.levels);
  EXPECT_GE(Changes(ola).size(), 6u);  // the chase's steps
  EXPECT_TRUE(Parts(*app_).Artnet()->Running());  // the frame loop itself runs on
}

// olad missing at the start, killed during a chase, stopped for 10 s: each is told once, the
// program reconnects, and the Art-Net frames keep their 20 ms.
TEST_F(OlaProgram, OladFaultsLeaveTheArtnetFramesOnTime) {
  StartTshark();
  StartProgram({{"Output", 1}});
  ASSERT_TRUE(TickUntil([&] { return Parts(*app_).Ola()->Panel() == OlaPanel::Error; }, 10s));
  StartChase(25, 25);  // a fade on every frame: every frame is sent and can be timed
  // The machine's own jitter, over as long as the longest fault below.
  const double usual = LongestGap(ReadArtnet(*tshark_, 10s));

  ASSERT_TRUE(olad_.Start());
  const auto up = Clock::now();
  ASSERT_TRUE(TickUntil([&] { return Parts(*app_).Ola()->Panel() == OlaPanel::Ok; }, 20s)) << Log();
  EXPECT_LT(Clock::now() - up, 6s);

  olad_.Kill(SIGKILL);
  const std::vector<ArtnetFrame> afterKill = ReadArtnet(*tshark_, 2s);
  ASSERT_TRUE(TickUntil([&] { return Parts(*app_).Ola()->Panel() == OlaPanel::Error; }, 10s));
  ASSERT_TRUE(olad_.Start());
  ASSERT_TRUE(TickUntil([&] { return Parts(*app_).Ola()->Panel() == OlaPanel::Ok; }, 20s)) << Log();

  olad_.Stop();
  const std::vector<ArtnetFrame> whileStopped = ReadArtnet(*tshark_, 10s);
  olad_.Continue();

  EXPECT_GE(afterKill.size(), 80u);
  EXPECT_GE(whileStopped.size(), 450u);
  // Late by no more than the usual jitter. A loaded test machine has outliers of its own (the
  // usual longest gap, measured above, can reach 100 ms, and other tests run beside this one),
  // so up to twice that or a quarter second passes; a frame loop that waited on olad would show
  // a gap of seconds, and one that waited often would miss the frame counts above.
  const double allowed = std::max(2 * usual, 0.250);
  EXPECT_LE(LongestGap(afterKill), allowed) << "usual " << usual;
  EXPECT_LE(LongestGap(whileStopped), allowed) << "usual " << usual;

  // Each change of the connection is one line of the log: none for the failed retries.
  std::istringstream log(Log());
  std::string line;
  int failures = 0;
  while (std::getline(log, line))
    if (line.rfind("OLA 出力", 0) == 0 && line.find("に接続できません") != std::string::npos) ++failures;
  EXPECT_EQ(failures, 2) << Log();  // at the start and after the kill
}

TEST_F(OlaProgram, OlaInputRaisesTheOutputAndIsCapturedByTheSceneEditor) {
  ASSERT_TRUE(olad_.Start());
  ScriptedHost host;
  StartProgram({{"Input", 1}, {"InputUniverse", 2}}, host);
  ASSERT_TRUE(TickUntil([&] { return Parts(*app_).Ola()->Panel() == OlaPanel::Ok; }, 10s)) << Log();
  OlaSenderPeer console(olad_.port());
  ASSERT_TRUE(console.ok());
  auto output = [&] {
    LevelFrame levels;
    Parts(*app_).EngineRef().CopyLevels(Engine::LevelSource::Output, levels);
    return levels;
  };
  ASSERT_TRUE(TickUntil(
      [&] {
        console.Send(2, {0, 150, 0, 90});
        return output()[1] == 150;
      },
      10s));
  EXPECT_EQ(output()[3], 90);
  EXPECT_TRUE(Parts(*app_).EngineRef().InputReceived());

  // Scene 7 in the editor, F5: the input as it comes, F8 keeps it.
  EventRouter& keys = app_->Router();
  keys.KeyDown(vk::F1, 0);
  ASSERT_TRUE(Parts(*app_).SceneEditorScreen()->IsOpen());
  host.dialogs.TypeLine("7");
  keys.KeyDown(vk::F1, 0);
  keys.KeyDown(vk::F5, 0);
  for (int i = 0; i < 5; ++i) {
    console.Send(2, {0, 150, 0, 90});
    app_->Tick();
    std::this_thread::sleep_for(20ms);
  }
  keys.KeyDown(vk::F8, 0);
  keys.KeyDown(vk::F12, 0);
  const int slot = Parts(*app_).Data().FindScene(7);
  ASSERT_GE(slot, 0);
  EXPECT_EQ(Parts(*app_).Data().Scenes.Slots[slot].Levels[1], 150);
  EXPECT_EQ(Parts(*app_).Data().Scenes.Slots[slot].Levels[3], 90);
  EXPECT_EQ(Parts(*app_).Data().Scenes.Slots[slot].Levels[0], 0);
  app_->FormClose();
  app_.reset();  // before the host it reports to
}

}  // namespace
}  // namespace qzt
