// The whole program on its own test network: an operator builds today's schedule with the
// annual timer and time-table editors (main menu F4), starts the time-table run screen, and
// the row typed a few seconds ahead fires: its scene reaches the Art-Net output (read by
// tshark). Runs in the test run's private network namespace only.
#include <gtest/gtest.h>

#include <chrono>
#include <ctime>
#include <thread>

#include "ScriptedHost.h"
#include "SerialPortsOff.h"
#include "TempFolder.h"
#include "app/AppParts.h"
#include "app/Application.h"
#include "io/ArtnetTestNetwork.h"
#include "showdata/DataSetFiles.h"
#include "util/FileIo.h"
#include "util/TextFormat.h"

namespace qzt {
namespace {

using std::chrono::milliseconds;
using std::chrono::seconds;

// Program 1: scene 1 (channels 1 and 2 at 0x2A and 0x15) on part A, no fade. Nothing else:
// no annual timer entry, no time table, no auto start.
void WriteScheduleShow(const std::string& folder) {
  auto data = std::make_unique<ShowData>();
  const int scene = data->FindOrCreateScene(1);
  data->Scenes.Slots[scene].Levels[0] = 0x2A;
  data->Scenes.Slots[scene].Levels[1] = 0x15;
  CueLine& line = data->Cues.Lines[0][0];
  line.Type = CueTypeScene;
  line.StartTime = 0;
  line.Param[0] = 'A';
  SetParamU32(line.Param + 1, 0);
  line.Param[5] = 'N';
  SetParamU16(line.Param + 6, static_cast<uint16_t>(scene));
  SetParamU16(line.Param + 8, 0xFFFF);
  SetParamU16(line.Param + 10, 0xFFFF);
  EnvRecord env{};
  SetEnvRecordDefaults(env);
  env.AutoStart = 0;
  ASSERT_TRUE(SaveAllTables(folder, *data, env, EnvSaveInput{}));
}

class ScheduleEditProgram : public testing::Test {
 protected:
  void Key(int key, ShiftState shift = shift::None) { app_->Router().KeyDown(key, shift); }
  void Keys(int key, int times) {
    for (int i = 0; i < times; ++i) Key(key);
  }
  // A value typed into the line input that the digit key `text[0]` opens.
  void Type(const std::string& text) {
    host_.dialogs.TypeLine(text);
    Key(vk::Key0 + (text[0] - '0'));
  }

  ScriptedHost host_;
  std::unique_ptr<Application> app_;
};

TEST_F(ScheduleEditProgram, ARowTypedAheadFiresAndItsSceneIsSent) {
  ASSERT_FALSE(OnRealNetwork()) << "sends Art-Net broadcasts: run inside `unshare -n`";
  TestVeth veth;
  ASSERT_TRUE(veth.ok());
  TempFolder dir;
  WriteScheduleShow(dir.path());
  KeepOffRealSerialPorts(dir.path());
  ChildProgram tshark({"tshark", "-i", veth.name(), "-n", "-l", "-f", "udp port 6454", "-a",
                       "duration:90", "-T", "fields", "-E", "separator=/t", "-e",
                       "artnet.header.opcode", "-e", "dmx_chan.data_filter"});
  std::string tsharkSeen;
  ASSERT_TRUE(tshark.WaitForError("Capture started", seconds(30), tsharkSeen)) << tsharkSeen;

  AppOptions options;
  options.ProgramFolder = dir.path();
  options.DryRunClock = true;
  app_ = std::make_unique<Application>(options, host_);
  app_->FormCreate();
  app_->FormShow();
  app_->Tick();

  // The row is due 8 seconds from now, on the machine's local clock.
  const std::time_t due = std::time(nullptr) + 8;
  std::tm at{};
  localtime_r(&due, &at);
  if (at.tm_hour == 0 && at.tm_min == 0 && at.tm_sec < 20) GTEST_SKIP() << "too close to midnight";

  Key(vk::F4);  // the annual timer editor
  Key(vk::F1);  // a new entry: every year, from today to 12/31
  Keys(vk::Right, 6);
  Key(vk::F3);  // all weeks
  Keys(vk::Right, 6);
  Key(vk::F3);  // all weekdays
  Keys(vk::Right, 9);
  Type("1");          // time table 1; the cursor moves on to the next row
  Key(vk::Left);      // back onto the table field
  Key(vk::Return);    // the time-table editor on table 1
  Type(StrPrintf("%02d", at.tm_hour));
  Type(StrPrintf("%02d", at.tm_min));
  Type(StrPrintf("%02d", at.tm_sec));
  Type("1");  // program 1, internal clock, once, first to last cue
  Key(vk::Escape);  // TPR written
  Key(vk::Escape);  // SHD written
  EXPECT_TRUE(host_.dialogs.ScriptUsedUp());

  AnnualTimerEntry entry{};
  auto shd = ReadWholeFile(DataFilePath(dir.path(), DataFile::Shd));
  ASSERT_TRUE(shd && shd->size() == kShdFileSize);
  std::memcpy(&entry, shd->data(), sizeof entry);
  EXPECT_EQ(PackedCopy(entry.TimeTableNo), 0);
  EXPECT_EQ(PackedCopy(entry.DayMask), 0x7F);
  TimeTableEntry row{};
  auto tpr = ReadWholeFile(DataFilePath(dir.path(), DataFile::Tpr));
  ASSERT_TRUE(tpr && tpr->size() == kTprFileSize);
  std::memcpy(&row, tpr->data() + kLongNameWidth, sizeof row);
  EXPECT_EQ(PackedCopy(row.Time), ((at.tm_hour * 60 + at.tm_min) * 60 + at.tm_sec) * 100);
  EXPECT_EQ(PackedCopy(row.Program), 0);

  Key(vk::F8);  // the time-table run screen
  Key(vk::F5);  // start
  ASSERT_TRUE(Parts(*app_).Context().schedule.AutoRun());

  // The main tick goes on while the output is watched.
  bool sent = false;
  const auto end = std::chrono::steady_clock::now() + seconds(25);
  std::string line;
  while (!sent && std::chrono::steady_clock::now() < end) {
    app_->Tick();
    while (tshark.ReadLine(line, milliseconds(20))) {
      if (line.find("0x5000") != std::string::npos && line.find("\t2a15") != std::string::npos) {
        sent = true;
        break;
      }
    }
  }
  EXPECT_TRUE(sent) << "the row's scene never reached the output";
  // Not before its time.
  EXPECT_GE(std::time(nullptr), due);
  app_->FormClose();
}

}  // namespace
}  // namespace qzt
