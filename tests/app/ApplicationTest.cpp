#include "app/Application.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <ctime>
#include <cstring>
#include <filesystem>
#include <map>
#include <sstream>

#include "OrdinaryFileAccess.h"
#include "SerialPortsOff.h"
#include "TempFolder.h"
#include "app/AppParts.h"
#include "app/CommandLine.h"
#include "app/HeadlessHost.h"
#include "showdata/DataSetFiles.h"
#include "util/FileIo.h"
#include "util/IniFile.h"
#include "util/TextFormat.h"
#include "util/ShiftJis.h"

namespace qzt {
namespace {

// The core on a temporary program folder, without the network node.
class ApplicationTest : public ::testing::Test {
 protected:
  ApplicationTest() { KeepOffRealSerialPorts(dir_.path()); }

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
  const std::string out = out_.str();
  // The status line names the file while the question is asked, and says afterwards that
  // the program runs without data.
  const auto named = out.find("status: データファイルが読み込めません: " + dir_.path() + "MRVQDAT.");
  const auto asked = out.find("データを初期化しますか? -> NO");
  const auto noData = out.find("status: データは読み込まれていません\n");
  EXPECT_LT(named, asked) << out;
  EXPECT_LT(asked, noData) << out;
  EXPECT_NE(noData, std::string::npos) << out;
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
  EXPECT_EQ(programIni.ReadString("Color", "ScreenBg", "?"), "8704");  // 0x002200
  EXPECT_EQ(programIni.ReadString("General", "FontSize", "?"), "20");
  // The device settings with their defaults, written to both files.
  struct Default {
    const char *section, *key, *value;
  };
  const Default defaults[] = {
      {"General", "AreaNo", "13"},   {"General", "NotAskClose", "0"}, {"General", "HoldBySpace", "0"},
      {"General", "RxUniverse", "5"}, {"General", "TxUniverse", "0"},  {"General", "MSC_ID_No", "0"},
      {"General", "UseSNTP", "0"},   {"TimeCode", "CodeType", "0"},   {"ComPort", "ClearRxData", "0"},
      {"MidiPort", "OutDriver", "0"}, {"MidiPort", "InDriver", "0"},   {"OSC", "LocalPort", "8000"},
  };
  for (const Default& d : defaults) {
    EXPECT_EQ(dataSetIni.ReadString(d.section, d.key, "?"), d.value) << d.key;
    EXPECT_EQ(programIni.ReadString(d.section, d.key, "?"), d.value) << d.key;
  }
  EXPECT_EQ(FileSize(dir_.Path("MRVQDAT.ENV")).value_or(0), kEnvFileSize);
}

TEST_F(ApplicationTest, SettingsAndEnvThatCannotBeReadAreReportedAndNeverWrittenOver) {
  Start(true)->FormClose();  // a data set and both settings files
  const std::string env = dir_.Path("MRVQDAT.ENV"), programIni = dir_.Path("QZT.INI");
  const std::string dataSetIni = dir_.Path("MRVQDAT.INI");
  ASSERT_TRUE(IniFile(programIni).WriteString("Extra", "Kept", "1"));
  ASSERT_TRUE(IniFile(dataSetIni).WriteInteger("General", "AreaNo", 27));
  EnvRecord record;
  const std::string envBytes = ReadWholeFile(env).value();
  std::memcpy(&record, envBytes.data(), sizeof record);
  WriteSjisField(record.DataTitle, kNameWidth, "冬の公演");
  ASSERT_TRUE(WriteEnvFile(dir_.path(), record));
  std::map<std::string, std::string> before;
  for (const std::string& path : {env, programIni, dataSetIni}) {
    before[path] = ReadWholeFile(path).value();
    ASSERT_EQ(::chmod(path.c_str(), 0), 0);
  }

  out_.str("");
  if (!RunWithOrdinaryFileAccess([&] { Start(false)->FormClose(); }))
    GTEST_SKIP() << "cannot take file permissions away from root here";
  const std::string out = out_.str();
  for (const auto& [path, bytes] : before) {
    EXPECT_EQ(ReadWholeFile(path).value_or(""), bytes) << path;
    struct stat st {};
    ASSERT_EQ(::stat(path.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 07777, 0u) << path;
    const std::string problem = "ファイルが読み込めません: " + path + " (Permission denied)";
    EXPECT_NE(out.find("status: " + problem + "\n"), std::string::npos) << out;
    EXPECT_NE(out.find("\n" + problem + "\n"), std::string::npos) << out;
    EXPECT_NE(out.find("保存に失敗しました: " + path + "\n"), std::string::npos) << out;
  }
}

TEST_F(ApplicationTest, FoldersInPlaceOfFilesAreNamedAndNothingIsInitialisedOverThem) {
  Start(true)->FormClose();
  const std::string scn = dir_.Path("MRVQDAT.SCN"), chs = dir_.Path("MRVQDAT.CHS");
  const std::string dataSetIni = dir_.Path("MRVQDAT.INI");
  const std::string chases(kChsFileSize, 'x');
  ASSERT_TRUE(WriteFileAtomic(chs, chases));
  for (const std::string& path : {scn, dataSetIni}) {
    std::filesystem::remove(path);
    std::filesystem::create_directory(path);
  }

  out_.str("");
  Start(true)->FormClose();  // the data set does not load, but nothing is missing or short
  const std::string out = out_.str();
  EXPECT_NE(out.find("ファイルが読み込めません: " + dataSetIni + " (not a regular file)"),
            std::string::npos) << out;
  EXPECT_NE(out.find("ファイルが読み込めません: " + scn + " (not a regular file)"),
            std::string::npos) << out;
  EXPECT_EQ(out.find("データを初期化しました"), std::string::npos) << out;
  EXPECT_EQ(ReadWholeFile(chs).value_or(""), chases);
  EXPECT_NE(out.find("保存に失敗しました: " + dataSetIni + "\n"), std::string::npos) << out;
  EXPECT_EQ(out.find("保存に失敗しました: " + dir_.Path("MRVQDAT.ENV")), std::string::npos) << out;
}

TEST_F(ApplicationTest, AFailedInitialisationNamesTheSettingsFileItCouldNotWrite) {
  const std::string programIni = dir_.Path("QZT.INI");
  std::filesystem::remove(programIni);  // the settings the fixture wrote give way to a folder
  std::filesystem::create_directory(programIni);
  auto app = Start(true);
  // Settings that cannot be read name no serial device: no port falls back to /dev/ttyS*.
  for (int port = 1; port <= kSerialPorts; ++port) {
    EXPECT_EQ(Parts(*app).VenueDevices().Serial.DevicePath(port), "") << port;
    EXPECT_FALSE(Parts(*app).VenueDevices().Serial.PortExists(port)) << port;
  }
  app->FormClose();
  EXPECT_NE(out_.str().find("保存に失敗しました: " + programIni + "\n"), std::string::npos)
      << out_.str();
  EXPECT_EQ(out_.str().find("保存に失敗しました: MRVQDAT.INI"), std::string::npos) << out_.str();
  EXPECT_EQ(out_.str().find("データを初期化しました"), std::string::npos) << "not done, not said";
}

// A GPIO chip on the machine is no contact card: only [Contact] Card chooses one, and the
// venue's wiring (active low, bias) comes with it.
TEST_F(ApplicationTest, TheContactCardIsWhatTheSettingsName) {
  auto app = Start(true);
  EXPECT_EQ(Parts(*app).VenueDevices().ContactSettings.Card, "none");
  EXPECT_FALSE(Parts(*app).VenueDevices().Contacts.Present());
  app->FormClose();

  IniFile ini(dir_.Path("QZT.INI"));
  ASSERT_TRUE(ini.WriteString("Contact", "Card", "gpio"));
  ASSERT_TRUE(ini.WriteString("Contact", "GpioChip", dir_.Path("no-chip")));
  ASSERT_TRUE(ini.WriteInteger("Contact", "GpioActiveLow", 1));
  ASSERT_TRUE(ini.WriteString("Contact", "GpioBias", "pull-up"));
  out_.str("");
  app = Start(false);
  const ContactCardSettings& c = Parts(*app).VenueDevices().ContactSettings;
  EXPECT_EQ(c.Card, "gpio");
  EXPECT_TRUE(c.GpioActiveLow);
  EXPECT_EQ(c.GpioBias, "pull-up");
  EXPECT_FALSE(Parts(*app).VenueDevices().Contacts.Present());
  EXPECT_NE(out_.str().find("GPIO contact card: "), std::string::npos) << out_.str();
  app->FormClose();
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
  IpcAnswer a = app->HandleCommand("EXSIM3");
  EXPECT_TRUE(a.Taken);
  EXPECT_EQ(a.Text, "EXSIM3: input 4 simulated");
  EXPECT_EQ(Parts(*app).Mailbox().RunnerRequest.load(), RequestContactEvent);
  EXPECT_EQ(PackedCopy(Parts(*app).Data().Events.Entries[5].State), 2);
  Parts(*app).Mailbox().RunnerRequest = RequestNone;
  Parts(*app).Data().Events.Entries[5].State = 0;
  // Texts the program leaves alone are answered with why.
  struct Refused {
    const char* text;
    const char* why;
  } refused[] = {
      {"EXSIM8", "EXSIM8: not taken: there is no input 9 (8 inputs)"},
      {"EXSIMx", "not taken: \"EXSIMx\" is no command"},
      {"blkout", "not taken: \"blkout\" is no command"},
      {"HELLO\n\x01", "not taken: \"HELLO??\" is no command"},
      {"DEBUG_TIME tomorrow", "DEBUG_TIME: not taken: \"tomorrow\" is no date and time"},
  };
  for (const Refused& r : refused) {
    a = app->HandleCommand(r.text);
    EXPECT_FALSE(a.Taken) << r.text;
    EXPECT_EQ(a.Text.rfind(r.why, 0), 0u) << a.Text;
    EXPECT_EQ(Parts(*app).Mailbox().RunnerRequest.load(), RequestNone) << r.text;
  }
  EXPECT_NE(out_.str().find("EXSIM8: not taken: there is no input 9"), std::string::npos);
  a = app->HandleCommand("exsim7");
  EXPECT_EQ(a.Text, "EXSIM7: input 8 simulated");
  EXPECT_EQ(PackedCopy(Parts(*app).Data().Events.Entries[9].State), 2);

  uint8_t levels[1] = {200};
  Parts(*app).EngineRef().WriteRemoteLevels(0, levels, 1);
  a = app->HandleCommand("BLKOUT");
  EXPECT_TRUE(a.Taken);
  LevelFrame remote{};
  Parts(*app).EngineRef().CopyLevels(Engine::LevelSource::Remote, remote);
  EXPECT_EQ(remote[0], 0);
  EXPECT_TRUE(app->HandleCommand("DEBUG_TIME").Taken);
  app->FormClose();
}

// STATUS changes nothing and stays out of the log; without the Art-Net node the output is
// reported stopped rather than running.
TEST_F(ApplicationTest, StatusSummarisesWithoutChangingOrLogging) {
  auto app = Start(true);
  app->Tick();
  const std::string logged = out_.str();
  IpcAnswer a = app->HandleCommand("STATUS");
  EXPECT_TRUE(a.Taken);
  EXPECT_EQ(a.Text.find('\n'), std::string::npos) << a.Text;
  EXPECT_EQ(a.Text.rfind("STATUS: output stopped; run: none; schedule: off; devices: NET:", 0), 0u)
      << a.Text;
  EXPECT_NE(a.Text.find("; output: OK "), std::string::npos) << a.Text;
  EXPECT_EQ(out_.str(), logged) << "STATUS was logged";
  EXPECT_EQ(Parts(*app).Mailbox().RunnerRequest.load(), RequestNone);
  app->FormClose();
}

// The program's time zone for one test.
class PinnedZone {
 public:
  explicit PinnedZone(const char* zone) {
    const char* old = std::getenv("TZ");
    hadOld_ = old != nullptr;
    if (old) old_ = old;
    ::setenv("TZ", zone, 1);
    ::tzset();
  }
  ~PinnedZone() {
    if (hadOld_)
      ::setenv("TZ", old_.c_str(), 1);
    else
      ::unsetenv("TZ");
    ::tzset();
  }

 private:
  std::string old_;
  bool hadOld_ = false;
};

// The engine's clock reads the moment given, also when a daylight-saving change lies between
// now and that moment.
TEST_F(ApplicationTest, DebugTimeRunsTheEngineClockFromTheMomentGiven) {
  PinnedZone zone("CET-1CEST,M3.5.0,M10.5.0/3");
  auto app = Start(true);
  std::time_t now = std::time(nullptr);
  std::tm local{};
  localtime_r(&now, &local);
  // A moment on the other side of the change than today.
  const int year = local.tm_year + 1900 + 1;
  const int month = local.tm_isdst > 0 ? 1 : 7;
  IpcAnswer a = app->HandleCommand(StrPrintf("DEBUG_TIME %04d/%02d/15 12:00:00", year, month));
  EXPECT_TRUE(a.Taken);
  EXPECT_EQ(a.Text, StrPrintf("DEBUG_TIME: the engine clock runs from %04d/%02d/15 12:00:00", year, month));
  uint8_t out[512];
  Parts(*app).EngineRef().EngineFrame(out);
  const int64_t ran = LocalMsFromWallTime(Parts(*app).EngineRef().LastWallTime()) -
                      LocalMsFromWallTime(MakeLocalDateTime(year, month, 15, 12, 0, 0));
  EXPECT_GE(ran, 0);
  EXPECT_LT(ran, 5000);  // the time this test took since the command, not an hour
  app->FormClose();
}

TEST_F(ApplicationTest, StatusPanelsShowNetworkAndAcceptFlags) {
  auto app = Start(true);
  app->Tick();
  EXPECT_NE(out_.str().find("status[1]: NET:NG/ OLA:--/ COM:-/ MIDI:--/ EXT:---"), std::string::npos);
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

TEST_F(ApplicationTest, CueEditorOpensFromPageOneAndItsProgramIsSavedWhenTheProgramEnds) {
  auto app = Start(true);
  app->Router().KeyDown(vk::F3, 0);
  ASSERT_FALSE(app->MainWindowActive());
  EXPECT_EQ(app->Screen().Text(3, 0, 24), "キュー・プログラムの編集");
  app->Router().KeyDown(vk::Escape, 0);
  EXPECT_TRUE(app->MainWindowActive());
  app->Router().KeyDown(vk::F3, 0);
  Parts(*app).Data().Cues.Lines[0][0].StartTime = 4321;  // an edit the editor holds in memory
  app->FormClose();
  auto cue = ReadWholeFile(DataFilePath(dir_.path(), DataFile::Cue));
  ASSERT_TRUE(cue && cue->size() == kCueFileSizeCompatible);
  CueLine line{};
  std::memcpy(&line, cue->data() + kLongNameWidth, sizeof line);
  EXPECT_EQ(PackedCopy(line.StartTime), 4321u);
}

TEST_F(ApplicationTest, ChaseEditorOpensFromPageOneAndWritesItsFileWhenTheProgramCloses) {
  auto app = Start(true);
  app->Router().KeyDown(vk::F2, 0);
  ASSERT_NE(app->Windows().Active(), nullptr);
  EXPECT_EQ(app->Windows().Active()->title, kChaseEditorTitle);
  app->Router().KeyDown(vk::F3, 0);  // the chase list opens over it; the program closes over both
  EXPECT_NE(app->Windows().Active()->title, kChaseEditorTitle);
  ChaseRecord& chase = Parts(*app).Data().Chases.Records[9];
  chase.StepCount = 1;
  chase.Steps[0] = 4;
  app->FormClose();
  const auto file = ReadWholeFile(dir_.Path("MRVQDAT.CHS"));
  ASSERT_TRUE(file && file->size() == kChsFileSize);
  ChaseRecord saved;
  std::memcpy(&saved, file->data() + 9 * sizeof(ChaseRecord), sizeof saved);
  EXPECT_EQ(saved.StepCount, 1);
  EXPECT_EQ(PackedCopy(saved.Steps[0]), 4);
}

TEST_F(ApplicationTest, OutputSettingsOpenFromPage2AndTheirEditsPlayInTheNextFrame) {
  auto app = Start(true);
  ChScreen& screen = app->Screen();
  const int info = screen.KeyBarRow() - 1;
  app->Router().KeyDown(vk::F9, 0);
  app->Router().KeyDown(vk::F2, 0);  // the patch
  ASSERT_FALSE(app->MainWindowActive());
  app->Router().KeyDown(vk::F3, 0);  // channel 1 always on
  uint8_t out[kChannels] = {};
  Parts(*app).EngineRef().EngineFrame(out);
  EXPECT_EQ(out[0], 255);
  EXPECT_EQ(out[1], 0);
  app->Router().KeyDown(vk::Escape, 0);
  EXPECT_TRUE(app->MainWindowActive());
  EXPECT_EQ(screen.Text(1, info, 5), " 設定");  // back on the page it was opened from
  EXPECT_EQ(ReadWholeFile(dir_.Path("MRVQDAT.PAT"))->substr(kPatReservedBytes, 2), "\x9C\xFF");  // -100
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
    ShowData& data = Parts(*app_).Data();
    for (int p = 0; p < 2; ++p) {
      data.Cues.Lines[p][0].Type = CueTypeBlank;
      data.Cues.Lines[p][1].Type = CueTypeBlank;
      data.Cues.Lines[p][1].StartTime = 6000;
    }
  }
  void TearDown() override { app_->FormClose(); }

  void Respond(int input, int16_t program, int16_t clock) {
    EventEntry& e = Parts(*app_).Data().Events.Entries[input + 2];
    e.Program = program;
    e.ClockSource = clock;
    e.TopLine = 0;
    e.EndLine = 1;
    e.RunMode = 0;
    e.Accept = 3;
  }
  const CueRunnerState& Run() { return Parts(*app_).Context().runner.State(); }
  bool RunOpen() { return Parts(*app_).Context().runner.IsOpen(); }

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
  EXPECT_TRUE(Parts(*app_).Mailbox().AcceptTimer.load());
  EXPECT_EQ(PackedCopy(Parts(*app_).Data().Events.Entries[7].State), 2);  // input 6 still waits
  EXPECT_EQ(Parts(*app_).Mailbox().RunnerRequest.load(), RequestContactEvent);  // and asks again

  app_->Tick();
  EXPECT_EQ(Run().Program, 0);
  EXPECT_EQ(PackedCopy(Parts(*app_).Data().Events.Entries[7].State), 0);
}

// A request already in the mailbox stays; the simulated input asks on the next tick.
TEST_F(ApplicationEventTest, APendingRequestIsKeptAndTheInputFollowsIt) {
  Respond(2, 1, ClockInternal);
  Parts(*app_).Mailbox().RunnerRequest = RequestRunFinished;
  EXPECT_TRUE(app_->HandleCommand("EXSIM2").Taken);
  EXPECT_EQ(Parts(*app_).Mailbox().RunnerRequest.load(), RequestRunFinished);
  app_->Tick();
  EXPECT_FALSE(RunOpen());
  EXPECT_EQ(Parts(*app_).Mailbox().RunnerRequest.load(), RequestContactEvent);
  app_->Tick();
  ASSERT_TRUE(RunOpen());
  EXPECT_EQ(Run().Program, 1);
}

// With no trigger run to step, a GO asks for nothing: the open run goes on.
TEST_F(ApplicationEventTest, GoInputLeavesAnInternalClockRunAlone) {
  Respond(0, EventNextCue, 0);
  Respond(1, 0, ClockInternal);
  app_->HandleCommand("EXSIM1");
  app_->Tick();
  ASSERT_TRUE(RunOpen());
  IpcAnswer a = app_->HandleCommand("EXSIM0");
  EXPECT_TRUE(a.Taken);
  EXPECT_EQ(a.Text, "EXSIM0: input 1 simulated; it waits for a trigger run to step");
  EXPECT_EQ(Parts(*app_).Mailbox().RunnerRequest.load(), RequestNone);
  app_->Tick();
  EXPECT_TRUE(RunOpen());
  EXPECT_EQ(Run().Clock, ClockInternal);
  EXPECT_EQ(Parts(*app_).Data().Events.Entries[2].State, 2);  // pending
}

TEST_F(ApplicationEventTest, GoInputWaitsForATriggerRunAndThenStepsIt) {
  Respond(0, EventNextCue, 0);
  Respond(1, 0, ClockTrigger);
  app_->HandleCommand("EXSIM0");
  app_->Tick();
  EXPECT_FALSE(RunOpen());
  EXPECT_EQ(PackedCopy(Parts(*app_).Data().Events.Entries[2].State), 2);  // pending

  app_->HandleCommand("EXSIM1");  // opens a trigger run
  app_->Tick();
  ASSERT_TRUE(RunOpen());
  EXPECT_EQ(Run().Clock, ClockTrigger);
  EXPECT_EQ(Run().LastCue, -1);

  Parts(*app_).Mailbox().RunnerRequest = RequestContactEvent;
  app_->Tick();  // the GO steps the open run instead of closing it
  ASSERT_TRUE(RunOpen());
  EXPECT_EQ(Run().LastCue, 0);
  EXPECT_EQ(PackedCopy(Parts(*app_).Data().Events.Entries[2].State), 0);
}

}  // namespace
}  // namespace qzt
