// The whole program, headless, remote-controlled by liblo's oscsend: every command kind,
// its echo line on standard output, and the levels it makes on the Art-Net output (read by
// tshark on the test's own network). Runs in the test run's private network namespace only.
#include <gtest/gtest.h>

#include <cstdlib>

#include "BuiltTools.h"
#include "SerialPortsOff.h"
#include "TempFolder.h"
#include "io/ArtnetTestNetwork.h"
#include "showdata/DataSetFiles.h"
#include "showdata/SceneCueLine.h"
#include "showdata/ShowData.h"

namespace qzt {
namespace {

using std::chrono::seconds;

// Scene 1: channels 1, 2 at 255, 128; scene 2: channel 3 at 77 (the one step of chase 1);
// scene 3: channel 4 at 51 (program 1, cue 1); scene 4: channel 5 at 68 (program 2, cue 3).
// Contact input 4 starts program 1.
void WriteOscShow(const std::string& folder) {
  auto data = std::make_unique<ShowData>();
  const int levels[][2] = {{0, 255}, {2, 77}, {3, 51}, {4, 68}};
  int slots[4];
  for (int n = 0; n < 4; ++n) {
    slots[n] = data->FindOrCreateScene(n + 1);
    data->Scenes.Slots[slots[n]].Levels[levels[n][0]] = static_cast<uint8_t>(levels[n][1]);
  }
  data->Scenes.Slots[slots[0]].Levels[1] = 128;
  data->Chases.Records[0].StepCount = 1;
  data->Chases.Records[0].Steps[0] = static_cast<int16_t>(slots[1]);
  SetSceneCue(data->Cues.Lines[0][0], 'C', slots[2], 10, 10);
  data->Cues.Lines[1][0].Type = CueTypeBlank;
  data->Cues.Lines[1][0].CueNo = 10;
  SetSceneCue(data->Cues.Lines[1][1], 'D', slots[3], 30, 30);

  EventEntry& input4 = data->Events.Entries[2 + 3];
  input4.Program = 0;
  input4.ClockSource = 1;
  input4.TopLine = input4.EndLine = 0;
  input4.RunMode = 0;
  input4.Accept = 1;
  EnvRecord env{};
  SetEnvRecordDefaults(env);
  ASSERT_TRUE(SaveAllTables(folder, *data, env, EnvSaveInput{}));
}

bool WaitForLine(ChildProgram& program, const std::string& text, std::string& seen) {
  auto end = std::chrono::steady_clock::now() + seconds(10);
  std::string line;
  while (program.ReadLine(line, std::chrono::duration_cast<std::chrono::milliseconds>(
                                    end - std::chrono::steady_clock::now()))) {
    seen += line + "\n";
    if (line.find(text) != std::string::npos) return true;
  }
  return false;
}

// Reads tshark's lines until an ArtDmx whose levels start with `prefix` (hex).
bool WaitForLevels(ChildProgram& tshark, const std::string& prefix) {
  auto end = std::chrono::steady_clock::now() + seconds(10);
  std::string line;
  while (tshark.ReadLine(line, std::chrono::duration_cast<std::chrono::milliseconds>(
                                   end - std::chrono::steady_clock::now()))) {
    if (line.find("0x5000") == std::string::npos) continue;
    if (line.find("\t" + prefix) != std::string::npos) return true;
  }
  return false;
}

class OscPeer : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_FALSE(OnRealNetwork()) << "sends Art-Net broadcasts: run inside `unshare -n`";
    ASSERT_TRUE(veth_.ok());
    WriteOscShow(dir_.path());
    KeepOffRealSerialPorts(dir_.path());
    tshark_ = std::make_unique<ChildProgram>(std::vector<std::string>{
        "tshark", "-i", veth_.name(), "-n", "-l", "-f", "udp port 6454", "-a", "duration:120",
        "-T", "fields", "-E", "separator=/t", "-e", "artnet.header.opcode", "-e",
        "dmx_chan.data_filter"});
    std::string seen;
    ASSERT_TRUE(tshark_->WaitForError("Capture started", seconds(30), seen)) << seen;
    qzt_ = std::make_unique<ChildProgram>(
        std::vector<std::string>{BuiltTool("qzt"), "--headless", "--folder", dir_.path()});
    ASSERT_TRUE(WaitForLine(*qzt_, "OSC: listening on port 8000", seen_)) << seen_;
  }

  // oscsend to the program; then its echo line on standard output.
  void Command(std::vector<std::string> args, const std::string& echo) {
    args.insert(args.begin(), {"oscsend", "127.0.0.1", "8000"});
    ASSERT_EQ(RunProgram(args), 0) << args[3];
    EXPECT_TRUE(WaitForLine(*qzt_, "status: " + echo, seen_)) << seen_;
  }
  // A line that may have come before the last echo line or may still come.
  bool SeenOrWait(const std::string& text) {
    return seen_.find(text) != std::string::npos || WaitForLine(*qzt_, text, seen_);
  }
  void Levels(const std::string& prefix) { EXPECT_TRUE(WaitForLevels(*tshark_, prefix)) << prefix; }

  TestVeth veth_;
  TempFolder dir_;
  std::unique_ptr<ChildProgram> tshark_;
  std::unique_ptr<ChildProgram> qzt_;
  std::string seen_;
};

TEST_F(OscPeer, EveryCommandReachesTheOutput) {
  Command({"/MORVATH/SCN/a", "fsi", "0", "n", "1"}, "OSC: SCN/a 1");
  Levels("ff80");
  Command({"/morvath/blackout"}, "OSC: blackout ");
  Levels("000000");

  Command({"/morvath/chs/b", "fsiff", "0", "N", "1", "1", "0"}, "OSC: chs/b 1");
  Levels("00004d");
  Command({"/morvath/chs/b", "fs", "0", "N"}, "OSC: chs/b -");
  Levels("000000");

  Command({"/morvath/cue", "if", "1", "1.5"}, "OSC: cue 1    1. ");
  Levels("00000033");
  Command({"/morvath/Cue", "ii", "1", "1"}, "OSC: Cue  ERR:未定義アドレス");
  Command({"/morvath/blackout"}, "OSC: blackout ");
  Levels("00000000");

  Command({"/morvath/out", "iii", "0", "10", "20"}, "OSC: out 0  10 20");
  Levels("0a140a140a14");
  Command({"/morvath/fill", "iiii", "2", "3", "255", "1"}, "OSC: fill 2～3  255 1");
  Levels("0aff01140a14");
  Command({"/morvath/out", "iii", "1", "255", "256"}, "OSC: out 1  255 256 ERR:不正な出力値");
  Levels("ffff01140a14");
  Command({"/morvath/blackout"}, "OSC: blackout ");
  Levels("000000000000");
  // A double and a 64-bit integer before the integers are stepped over by their sizes.
  Command({"/morvath/out", "dhii", "1.5", "4294967298", "2", "99"}, "OSC: out 2  99");
  Levels("0063");
  Command({"/morvath/blackout"}, "OSC: blackout ");
  Levels("000000000000");

  // A trigger run opens on cue 1 of program 2; the second
  // trg finds it started, moves it to cue 3 and steps it.
  Command({"/morvath/trg", "ii", "2", "1"}, "OSC: trg 2    1. ");
  EXPECT_TRUE(SeenOrWait("run started: program 2, clock 3, kind 4")) << seen_;
  Command({"/morvath/trg", "if", "2", "3.0"}, "OSC: trg 2    3. ");
  Levels("0000000044");

  // Input 4 closes the trigger run and starts program 1.
  Command({"/morvath/ext", "i", "4"}, "OSC: ext 4");
  EXPECT_TRUE(SeenOrWait("run started: program 1, clock 1, kind 4")) << seen_;
  Levels("0000003344");
}

}  // namespace
}  // namespace qzt
