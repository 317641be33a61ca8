// Nothing typed is lost when the program ends: the headless program, operated over one of
// its editing screens, is ended by SIGTERM through its own signal loop (RunHeadless), and the
// screen's file holds the edit. The signal is raised on the loop's thread, which blocks it and
// reads it from its signal descriptor exactly as it reads a `kill` from a service manager.
#include <signal.h>

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "SerialPortsOff.h"
#include "TempFolder.h"
#include "app/HeadlessHost.h"
#include "engine/Composition.h"
#include "screens/calendar/CalendarTexts.h"
#include "screens/settings/OutputSettingsScreen.h"
#include "screens/settings/OutputTableEdits.h"
#include "showdata/DataSetFiles.h"
#include "util/FileIo.h"

namespace qzt {
namespace {

constexpr int32_t kMay1 = PackDate(2027, 5, 1);
constexpr int32_t kFeb1 = PackDate(2027, 2, 1);

// Annual timer entry 1: every year, no weekday yet, two include dates out of order, time
// table 1. Everything else as initialised; no auto start.
void WriteAnnualShow(const std::string& folder) {
  auto data = std::make_unique<ShowData>();
  AnnualTimerEntry& e = data->Annual.Entries[0];
  data->ClearAnnualEntry(0);
  e.FirstDate = kEveryYearBit | PackDate(0, 1, 1);
  e.LastDate = kEveryYearBit | PackDate(0, 12, 31);
  e.WeekMask = 0x1F;
  e.DayMask = 0;
  e.IncludeDates[0] = kMay1;
  e.IncludeDates[1] = kFeb1;
  e.TimeTableNo = 0;
  EnvRecord env{};
  SetEnvRecordDefaults(env);
  env.AutoStart = 0;
  ASSERT_TRUE(SaveAllTables(folder, *data, env, EnvSaveInput{}));
  KeepOffRealSerialPorts(folder);
}

std::string FileBytes(const std::string& folder, DataFile file) {
  return ReadWholeFile(DataFilePath(folder, file)).value_or("");
}

AnnualTimerEntry StoredAnnualEntry(const std::string& folder) {
  AnnualTimerEntry e{};
  const std::string shd = FileBytes(folder, DataFile::Shd);
  if (shd.size() == kShdFileSize) std::memcpy(&e, shd.data(), sizeof e);
  return e;
}

// Runs the headless program on `folder`: past the start-up display, `keys` are pressed on
// the main menu, the screen titled `title` must be the active one, and SIGTERM ends it.
void RunAndTerminate(const std::string& folder, const std::vector<int>& keys, const std::string& title) {
  AppOptions options;
  options.ProgramFolder = folder;
  options.StartArtnet = false;
  options.DryRunClock = true;
  sigset_t before;
  pthread_sigmask(SIG_SETMASK, nullptr, &before);
  bool operated = false;
  const int rc = RunHeadless(options, [&](Application& app) {
    for (int i = 0; i < 60; ++i) app.Tick();  // past the start-up display
    ASSERT_TRUE(app.MainWindowActive());
    for (int key : keys) app.Router().KeyDown(key, shift::None);
    ASSERT_NE(app.Windows().Active(), nullptr);
    EXPECT_EQ(app.Windows().Active()->title, title);
    operated = true;
    raise(SIGTERM);
  });
  pthread_sigmask(SIG_SETMASK, &before, nullptr);
  EXPECT_EQ(rc, 0);
  EXPECT_TRUE(operated);
}

struct Case {
  const char* what;
  std::vector<int> keys;
  std::string title;  // of the screen open when the signal comes
  std::function<void(const std::string& folder)> check;
};

std::vector<int> Repeat(int key, int times) { return std::vector<int>(static_cast<std::size_t>(times), key); }

std::vector<int> Keys(std::initializer_list<std::vector<int>> parts) {
  std::vector<int> all;
  for (const auto& p : parts) all.insert(all.end(), p.begin(), p.end());
  return all;
}

TEST(ProgramEndSaves, SigtermOverAnEditingScreenKeepsItsEdits) {
  using namespace annualfield;
  const Case cases[] = {
      {"annual timer and time-table editors",
       // Every weekday on entry 1, then table 1 opened from it and its first row made
       // unconditional: the program ends over both editors.
       Keys({{vk::F4}, Repeat(vk::Right, Sunday), {vk::F3}, Repeat(vk::Right, Table - Sunday),
             {vk::Return, vk::F3}}),
       kTimeTableEditorTitle,
       [](const std::string& folder) {
         EXPECT_EQ(PackedCopy(StoredAnnualEntry(folder).DayMask), 0x7F) << "SHD";
         TimeTableEntry row{};
         const std::string tpr = FileBytes(folder, DataFile::Tpr);
         ASSERT_EQ(tpr.size(), kTprFileSize);
         std::memcpy(&row, tpr.data() + kLongNameWidth, sizeof row);
         EXPECT_EQ(PackedCopy(row.Kind), kEntryNoTime) << "TPR";
       }},
      {"date-list editor",
       Keys({{vk::F4}, Repeat(vk::Right, Include), {vk::Return, vk::F5}}),
       kIncludeDatesTitle,
       [](const std::string& folder) {
         const AnnualTimerEntry e = StoredAnnualEntry(folder);
         EXPECT_EQ(PackedCopy(e.IncludeDates[0]), kFeb1) << "SHD";
         EXPECT_EQ(PackedCopy(e.IncludeDates[1]), kMay1) << "SHD";
       }},
      {"limit screen", {vk::F9, vk::F4, vk::F5}, kLimitTitle,
       [](const std::string& folder) {
         const std::string lmt = FileBytes(folder, DataFile::Lmt);
         ASSERT_EQ(lmt.size(), static_cast<std::size_t>(kChannels));
         EXPECT_EQ(static_cast<uint8_t>(lmt[0]), kLimitSteps[4]) << "LMT";
       }},
      {"patch screen", {vk::F9, vk::F2, vk::F3}, kPatchTitle,
       [](const std::string& folder) {
         const std::string pat = FileBytes(folder, DataFile::Pat);
         ASSERT_EQ(pat.size(), kPatFileSize);
         const auto* bytes = reinterpret_cast<const uint8_t*>(pat.data());
         EXPECT_EQ(ParamI16(bytes + kPatReservedBytes), PatchAlwaysOn) << "PAT";
       }},
      {"attribute screen", {vk::F9, vk::F3, vk::F2}, kAttributeTitle,
       [](const std::string& folder) {
         const std::string atr = FileBytes(folder, DataFile::Atr);
         ASSERT_EQ(atr.size(), static_cast<std::size_t>(kChannels));
         EXPECT_EQ(static_cast<uint8_t>(atr[0]), AttrCut) << "ATR";
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TempFolder dir;
    WriteAnnualShow(dir.path());
    RunAndTerminate(dir.path(), c.keys, c.title);
    c.check(dir.path());
  }
}

}  // namespace
}  // namespace qzt
