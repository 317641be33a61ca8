// Runs the built qzt-data program on temporary folders.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "ChildExit.h"
#include "GuardedFifo.h"
#include "TempFolder.h"
#include "showdata/DataSetFiles.h"
#include "showdata/Reports.h"
#include "showdata/ShowData.h"
#include "util/FileIo.h"
#include "util/IniFile.h"
#include "util/ShiftJis.h"

// POSIX leaves this declaration to the program. RunTool passes it on, so the tool runs with the
// environment of the test.
extern char** environ;

namespace qzt {
namespace {

// A process exits with 0 to 255, so an exitCode still at -1 matches no expected code when the tool
// could not be started.
struct ToolResult {
  int exitCode = -1;
  std::string out;
  std::string err;
};

// Runs qzt-data with `args`; stdout and stderr go to files in `scratch`.
ToolResult RunTool(const TempFolder& scratch, const std::vector<std::string>& args) {
  // The variable names the folder of the built programs; without it the tool is looked for in the
  // current folder.
  const char* tools = std::getenv("QZT_TEST_TOOLS");
  std::string program = std::string(tools ? tools : ".") + "/qzt-data";
  std::vector<char*> argv;
  argv.push_back(program.data());
  // posix_spawn wants writable char pointers, hence the copies. The vector is complete before the
  // first pointer is taken, because growing it would move the strings and leave argv pointing at
  // old memory. It also has to live until the spawn is done.
  std::vector<std::string> copies = args;
  for (std::string& a : copies) argv.push_back(a.data());
  argv.push_back(nullptr);

  // The output goes to the scratch folder and not to the data folder, so it cannot disturb a
  // Snapshot of the data set. Files also take any amount of text without blocking the tool while
  // the test waits for its end.
  const std::string outPath = scratch.Path("tool.out"), errPath = scratch.Path("tool.err");
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  // Opens the file as descriptor 1 in the child only. O_TRUNC matters because a test may run the
  // tool several times with the same scratch folder, and text of an earlier run must not remain.
  posix_spawn_file_actions_addopen(&actions, 1, outPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  posix_spawn_file_actions_addopen(&actions, 2, errPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  ToolResult result;
  pid_t pid;
  int spawned = posix_spawn(&pid, program.c_str(), &actions, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  // posix_spawn returns the error number itself and does not set errno. On failure pid holds
  // nothing usable, so the function must leave before waiting.
  if (spawned != 0) {
    ADD_FAILURE() << "cannot start " << program << ": " << std::strerror(spawned);
    return result;
  }
  // A tool that hangs is killed: it fails the test instead of holding it.
  result.exitCode = WaitForExitOrKill(pid, std::chrono::seconds(60));
  result.out = ReadWholeFile(outPath).value_or("");
  result.err = ReadWholeFile(errPath).value_or("");
  return result;
}

// Name, size and modification time of everything below `folder`.
std::map<std::string, std::string> Snapshot(const std::string& folder) {
  // Keyed by path, so two snapshots compare equal whatever order the folder is walked in.
  std::map<std::string, std::string> files;
  for (auto& e : std::filesystem::recursive_directory_iterator(folder)) {
    // The size is asked of regular files only, because asking it of a FIFO is an error. The FIFO
    // cases further down end in "other".
    std::string state = e.is_directory()      ? "dir"
                        : e.is_regular_file() ? std::to_string(e.file_size())
                                              : "other";
    // The time catches a file that was rewritten with the same bytes. For a folder it also changes
    // when an entry is created and removed again.
    state += " " + std::to_string(e.last_write_time().time_since_epoch().count());
    files[e.path().string()] = state;
  }
  return files;
}

// Copies the bytes out because fields sit at odd offsets such as 41, where reading through a cast
// pointer would be misaligned. The value is taken in the byte order of the machine, and offset
// plus the size of T has to stay within bytes.
template <typename T>
T At(const std::string& bytes, std::size_t offset) {
  T value;
  std::memcpy(&value, bytes.data() + offset, sizeof(T));
  return value;
}

// The extension is given without its dot. A file that cannot be read comes back as an empty
// string.
std::string File(const TempFolder& dir, const char* ext) {
  return ReadWholeFile(dir.Path(std::string("MRVQDAT.") + ext)).value_or("");
}

TEST(QztDataTool, InitWritesEveryFileOfANewDataSet) {
  TempFolder dir, scratch;
  ToolResult r = RunTool(scratch, {"init", dir.path()});
  ASSERT_EQ(r.exitCode, 0) << r.err;

  // Most sizes follow from the record layout used below: SCN is 2000 * 535, CHS 200 * 422, TPR 32
  // * 3369, PAT 21 + 2 * 512, and CUE 8 * (41 + 29 * 2000) = 464328.
  const std::map<std::string, std::size_t> sizes = {
      {"ENV", 227},     {"SCN", 1070000}, {"CHS", 84400}, {"CUE", 464328}, {"TPR", 107808},
      {"SHD", 105984},  {"EVT", 2860},    {"PAT", 1045},  {"ATR", 512},    {"LMT", 512}};
  for (const auto& [ext, size] : sizes) {
    // A missing file counts as size 0 and fails with its extension in the message.
    EXPECT_EQ(FileSize(dir.Path("MRVQDAT." + ext)).value_or(0), size) << ext;
  }
  const std::string scn = File(dir, "SCN"), chs = File(dir, "CHS"), cue = File(dir, "CUE");
  const std::string tpr = File(dir, "TPR"), pat = File(dir, "PAT"), evt = File(dir, "EVT");
  const std::string env = File(dir, "ENV"), lmt = File(dir, "LMT");
  EXPECT_EQ(At<int16_t>(scn, 1999 * 535), -1);                 // last slot free
  // 199 * 422 + 22 + 398 = 84398, the last two bytes of the 84400 byte file. Checking the end
  // proves that the whole table was filled and not just its start.
  EXPECT_EQ(At<int16_t>(chs, 199 * 422 + 22 + 2 * 199), -1);   // last step of chase 200
  EXPECT_EQ(At<int16_t>(cue, 41), 1);                          // program 1 line 0: blank
  EXPECT_EQ(At<uint32_t>(cue, 41 + 2), 10u);                   // ... CueNo 10
  // Each program is a 41 byte name followed by 2000 lines of 29 bytes. This is the last line of
  // program 8, and its number, 2000 * 10, shows that cue numbers rise in steps of 10 over all
  // lines.
  EXPECT_EQ(At<uint32_t>(cue, 7 * (41 + 29 * 2000) + 41 + 29 * 1999 + 2), 20000u);
  EXPECT_EQ(ReadSjisField(tpr.data() + 31 * 3369, 41), "no name");
  // The last entry of the table, at byte 1043, holds its own index.
  EXPECT_EQ(At<int16_t>(pat, 21 + 2 * 511), 511);
  EXPECT_EQ(lmt, std::string(512, '\xFF'));
  EXPECT_EQ(At<int16_t>(evt, 22), 4);       // entry 1
  EXPECT_EQ(At<int16_t>(evt, 2 * 22), 1);   // entry 2
  EXPECT_EQ(ReadSjisField(env.data() + 29, 21), "no name");
  EXPECT_EQ(ReadSjisField(env.data(), 21), ProductVersionText());

  IniFile dataSetIni(dir.Path("MRVQDAT.INI"));
  EXPECT_EQ(dataSetIni.ReadString("General", "AreaNo", ""), "13");
  EXPECT_EQ(dataSetIni.ReadString("TimeCode", "CodeType", ""), "0");
  // init writes the program INI too, whereas just building the settings object leaves it
  // uncreated.
  EXPECT_EQ(IniFile(dir.Path("QZT.INI")).ReadString("Gradation", "GradationMode", ""), "2");
}

TEST(QztDataTool, InitKeepsTheEnvRecordButItsTitleAndKeepsTheCueCapacity) {
  TempFolder dir, scratch;
  EnvRecord env;
  SetEnvRecordDefaults(env);
  WriteSjisField(env.DataTitle, kNameWidth, "旧ショー");
  env.GenLevel = 77;
  ASSERT_TRUE(WriteEnvFile(dir.path(), env));
  // The contents are only zeros; the length is what init has to notice and keep when it writes
  // blank cues.
  ASSERT_TRUE(WriteFileAtomic(dir.Path("MRVQDAT.CUE"), std::string(kCueFileSizeExtended, '\0')));
  // Ten bytes are no valid scene file. A forced init has to replace it without stumbling over its
  // contents.
  ASSERT_TRUE(WriteFileAtomic(dir.Path("MRVQDAT.SCN"), "old scenes"));

  ToolResult r = RunTool(scratch, {"init", "--force", dir.path()});
  ASSERT_EQ(r.exitCode, 0) << r.err;
  EXPECT_EQ(FileSize(dir.Path("MRVQDAT.CUE")).value_or(0), kCueFileSizeExtended);
  EXPECT_EQ(FileSize(dir.Path("MRVQDAT.SCN")).value_or(0), kScnFileSize);
  const std::string bytes = File(dir, "ENV");
  EXPECT_EQ(ReadSjisField(bytes.data() + 29, 21), "no name");
  // Byte 50 follows directly after the title, which takes 21 bytes from offset 29. The level
  // survives while the title before it is reset.
  EXPECT_EQ(static_cast<uint8_t>(bytes[50]), 77);
}

TEST(QztDataTool, InitMakesAMissingFolderAndFailsOnlyWhenItCannot) {
  TempFolder dir, scratch;
  // Neither shows nor winter exists, so the parent folder has to be made as well.
  ToolResult r = RunTool(scratch, {"init", dir.Path("shows/winter")});
  ASSERT_EQ(r.exitCode, 0) << r.err;
  EXPECT_EQ(FileSize(dir.Path("shows/winter/MRVQDAT.SCN")).value_or(0), kScnFileSize);

  // A regular file stands where a folder would be needed, so nothing can be created below it.
  ASSERT_TRUE(WriteFileAtomic(dir.Path("plain"), "x"));
  r = RunTool(scratch, {"init", dir.Path("plain/show")});
  EXPECT_EQ(r.exitCode, 1);
  EXPECT_NE(r.err.find("plain/show"), std::string::npos) << r.err;
  // The first line break has to be the last character, which means exactly one line. Empty text
  // would pass as well, since 0 - 1 equals npos, but the search for the folder name above rules
  // that out.
  EXPECT_EQ(r.err.find('\n'), r.err.size() - 1) << "one line: " << r.err;
}

TEST(QztDataTool, InitReplacesAnExistingDataSetOnlyWhenForced) {
  TempFolder dir, scratch;
  ASSERT_EQ(RunTool(scratch, {"init", dir.path()}).exitCode, 0);
  auto data = std::make_unique<ShowData>();
  // Puts a scene into the set so that it differs from a blank one. Only then can the check at the
  // end show that --force replaced it.
  data->FindOrCreateScene(12);
  ASSERT_TRUE(SaveScenes(dir.path(), *data));
  // A set without its ENV file must still count as existing: the other files are enough for init
  // to refuse.
  ASSERT_TRUE(std::filesystem::remove(dir.Path("MRVQDAT.ENV")));
  const auto before = Snapshot(dir.path());

  ToolResult r = RunTool(scratch, {"init", dir.path()});
  EXPECT_EQ(r.exitCode, 1);
  EXPECT_NE(r.err.find("--force"), std::string::npos) << r.err;
  EXPECT_EQ(Snapshot(dir.path()), before);

  r = RunTool(scratch, {"init", "--force", dir.path()});
  ASSERT_EQ(r.exitCode, 0) << r.err;
  // The first scene slot is free again, so the forced run did write blank tables.
  EXPECT_EQ(At<int16_t>(File(dir, "SCN"), 0), -1);
}

TEST(QztDataTool, InitRemovesWhatKilledSavesLeftBehind) {
  TempFolder dir, scratch;
  // Provides the number of a process that has surely ended. The child leaves through _exit so that
  // it does not flush buffers or run exit handlers inherited from the test, and waitpid keeps it
  // from lingering as a zombie that still holds its number.
  pid_t ended = ::fork();
  if (ended == 0) ::_exit(0);
  ::waitpid(ended, nullptr, 0);
  const std::string left = dir.Path("MRVQDAT.SCN.tmp." + std::to_string(ended));
  // Carries the number of the test itself, which is alive while init runs. The process number at
  // the end of the name decides whether a file is a leftover or belongs to a running save.
  const std::string saving = dir.Path("MRVQDAT.CUE.tmp." + std::to_string(::getpid()));
  ASSERT_TRUE(WriteFileAtomic(left, std::string(1000, 'x')));
  ASSERT_TRUE(WriteFileAtomic(saving, "x"));

  ToolResult r = RunTool(scratch, {"init", dir.path()});
  ASSERT_EQ(r.exitCode, 0) << r.err;
  EXPECT_FALSE(FileExists(left));
  EXPECT_TRUE(FileExists(saving)) << "the file of a save in progress stays";
}

TEST(QztDataTool, InfoShowsWhatTheDataSetHoldsAndChangesNothing) {
  TempFolder dir, scratch;
  auto data = std::make_unique<ShowData>();
  data->FindOrCreateScene(5);
  data->FindOrCreateScene(10);
  data->Chases.Records[3].StepCount = 1;
  data->Chases.Records[3].Steps[0] = 0;
  data->Cues.Lines[2][1].Type = CueTypeScene;
  data->Cues.Lines[2][2].Type = CueTypeComment;
  WriteSjisField(data->Cues.CueProgramName[2], kLongNameWidth, "第三幕");
  // One used entry is enough for table 5 to count, which gives 1 of 32.
  data->TimeTables.Tables[4].Entries[0].Kind = kEntryStartUp;
  data->Annual.Entries[0].FirstDate = PackDate(2026, 12, 24);
  EnvRecord env;
  SetEnvRecordDefaults(env);
  WriteSjisField(env.DataTitle, kNameWidth, "冬の公演");
  // The ENV record carries no version text: the program's load would rewrite it.
  ASSERT_TRUE(SaveAllTables(dir.path(), *data, env, EnvSaveInput{}));
  const auto before = Snapshot(dir.path());

  ToolResult r = RunTool(scratch, {"info", dir.path()});
  ASSERT_EQ(r.exitCode, 0) << r.err;
  EXPECT_NE(r.out.find("title: 冬の公演\n"), std::string::npos) << r.out;
  EXPECT_NE(r.out.find("scenes: 2 of 2000\n"), std::string::npos) << r.out;
  EXPECT_NE(r.out.find("chases: 1 of 200\n"), std::string::npos) << r.out;
  EXPECT_NE(r.out.find("max cues: 2000\n"), std::string::npos) << r.out;
  EXPECT_NE(r.out.find("cue program 1: 1 lines"), std::string::npos) << r.out;
  EXPECT_NE(r.out.find("cue program 3: 3 lines  第三幕\n"), std::string::npos) << r.out;
  EXPECT_NE(r.out.find("time tables: 1 of 32\n"), std::string::npos) << r.out;
  EXPECT_NE(r.out.find("annual timer entries: 1 of 256\n"), std::string::npos) << r.out;
  // No INI migration, no SOUND or DMXHDR folder, no ENV version update.
  EXPECT_EQ(Snapshot(dir.path()), before);
}

TEST(QztDataTool, ReportWritesTheSameBytesAsTheReportBuilder) {
  TempFolder dir, scratch;
  ASSERT_EQ(RunTool(scratch, {"init", dir.path()}).exitCode, 0);
  const auto before = Snapshot(dir.path());
  for (const char* kind : {"cue1", "patch", "timetables"}) {
    std::string out = scratch.Path(std::string(kind) + ".txt");
    ToolResult r = RunTool(scratch, {"report", kind, dir.path(), out});
    ASSERT_EQ(r.exitCode, 0) << kind << ": " << r.err;
    auto data = std::make_unique<ShowData>();
    // Opened read-only so that the test's own load does not alter the folder; the snapshot at the
    // end covers this object as well as the tool.
    EnvironmentData settings(dir.path(), SettingsAccess::ReadOnly);
    LoadAllResult loaded;
    // Has to come before BuildReport, since it fills both the tables and the ENV record inside
    // settings.
    ASSERT_TRUE(LoadAll(dir.path(), *data, settings.Env, loaded));
    EXPECT_EQ(ReadWholeFile(out).value_or(""),
              BuildReport(ParseReportKind(kind).value(), *data, settings))
        << kind;
  }
  // Writing reports leaves the data set alone, down to the modification times.
  EXPECT_EQ(Snapshot(dir.path()), before);
}

TEST(QztDataTool, FailuresSayWhatFailedAndExitNonZero) {
  TempFolder dir, scratch;
  ASSERT_EQ(RunTool(scratch, {"init", dir.path()}).exitCode, 0);

  // The data set is fine here and the target folder is missing, so the message has to name the
  // output file.
  ToolResult r = RunTool(scratch, {"report", "patch", dir.path(), dir.Path("no-folder/out.txt")});
  EXPECT_EQ(r.exitCode, 1);
  EXPECT_NE(r.err.find("out.txt"), std::string::npos) << r.err;
  EXPECT_EQ(r.err.find('\n'), r.err.size() - 1) << "one line: " << r.err;

  // One byte less than the required 1070000. The message must give the size found, which helps to
  // tell a cut file from a foreign one.
  std::filesystem::resize_file(dir.Path("MRVQDAT.SCN"), 1069999);
  const auto shortScn = Snapshot(dir.path());
  for (const char* command : {"info", "report"}) {
    std::vector<std::string> args = {command, dir.path()};
    if (std::string(command) == "report") {
      args = {"report", "scenes", dir.path(), scratch.Path("scenes.txt")};
    }
    r = RunTool(scratch, args);
    EXPECT_EQ(r.exitCode, 1) << command;
    EXPECT_NE(r.err.find("MRVQDAT.SCN"), std::string::npos) << r.err;
    EXPECT_NE(r.err.find("1069999"), std::string::npos) << r.err;
    // Nothing may be printed before the load has succeeded, or a script could take part of a
    // listing for a full one.
    EXPECT_TRUE(r.out.empty()) << r.out;
  }
  // The target is not even created when loading fails, so no empty report is left behind.
  EXPECT_FALSE(FileExists(scratch.Path("scenes.txt")));
  EXPECT_EQ(Snapshot(dir.path()), shortScn);

  // Brings back a complete set, so that the missing LMT file is the only thing wrong in the next
  // step.
  ASSERT_EQ(RunTool(scratch, {"init", "--force", dir.path()}).exitCode, 0);
  ASSERT_TRUE(std::filesystem::remove(dir.Path("MRVQDAT.LMT")));
  r = RunTool(scratch, {"info", dir.path()});
  EXPECT_EQ(r.exitCode, 1);
  EXPECT_NE(r.err.find("MRVQDAT.LMT is missing"), std::string::npos) << r.err;

  r = RunTool(scratch, {"info", dir.Path("no-such-folder")});
  EXPECT_EQ(r.exitCode, 1);
  EXPECT_NE(r.err.find("no-such-folder"), std::string::npos) << r.err;
  // info only reads, so unlike init it must not create the folder it was given.
  EXPECT_FALSE(std::filesystem::exists(dir.Path("no-such-folder")));

  // Exit code 2 stands for a wrong command line and 1 for work that failed. There are eight cue
  // programs, so cue9 is no known report.
  EXPECT_EQ(RunTool(scratch, {"report", "cue9", dir.path(), scratch.Path("x.txt")}).exitCode, 2);
  EXPECT_EQ(RunTool(scratch, {"info"}).exitCode, 2);
  EXPECT_EQ(RunTool(scratch, {"backup", dir.path()}).exitCode, 2);
}

TEST(QztDataTool, ADataFileThatIsNoRegularFileIsNamedAndNeverWaitedOn) {
  struct Case {
    const char* ext;
    bool fifo;  // else a folder
  };
  // ENV is tried as a folder and as a FIFO, and the FIFO is tried for SCN and CHS as well, so each
  // of these files must be checked before it is opened.
  const Case cases[] = {{"ENV", false}, {"ENV", true}, {"SCN", true}, {"CHS", true}};
  for (const Case& c : cases) {
    TempFolder dir, scratch;
    ASSERT_EQ(RunTool(scratch, {"init", dir.path()}).exitCode, 0);
    const std::string path = dir.Path(std::string("MRVQDAT.") + c.ext);
    ASSERT_TRUE(std::filesystem::remove(path));
    // Declared outside the branch so that the FIFO lives through the run and both snapshots, and
    // is gone before the next case.
    std::optional<GuardedFifo> fifo;
    if (c.fifo) {
      // Opening a FIFO for reading normally blocks until a writer appears, so a tool that does not
      // look at the file type first would hang here.
      fifo.emplace(path, std::chrono::seconds(20));
    } else {
      std::filesystem::create_directory(path);
    }
    const auto before = Snapshot(dir.path());
    ToolResult r = RunTool(scratch, {"info", dir.path()});
    EXPECT_EQ(r.exitCode, 1) << path;
    EXPECT_NE(r.err.find(path + " cannot be read (not a regular file)"), std::string::npos)
        << r.err;
    EXPECT_TRUE(r.out.empty()) << r.out;
    EXPECT_EQ(Snapshot(dir.path()), before);
  }
}


// The demo show is a complete data set: info and every report read it, and it holds what a
// first start plays by itself (auto start, a table for every day, a repeating program).
TEST(QztDataTool, DemoWritesAShowThatEveryReaderTakesAndThatStartsByItself) {
  TempFolder dir, scratch;
  // The folder show does not exist yet; demo has to create it.
  ToolResult made = RunTool(scratch, {"demo", dir.Path("show")});
  ASSERT_EQ(made.exitCode, 0) << made.err;

  ToolResult info = RunTool(scratch, {"info", dir.Path("show")});
  ASSERT_EQ(info.exitCode, 0) << info.err;
  for (const char* line : {"title: Demo show\n", "scenes: 8 of 2000\n", "chases: 1 of 200\n",
                           "cue program 1: 11 lines  Demo show\n", "time tables: 1 of 32\n",
                           "annual timer entries: 1 of 256\n"})
    EXPECT_NE(info.out.find(line), std::string::npos) << line << "\n" << info.out;
  // Programs 2 to 8 are included although the demo plays program 1: their reports must succeed and
  // hold some text too.
  for (std::string kind : {"scenes", "dump", "chases", "cue1", "cue2", "cue3", "cue4", "cue5",
                           "cue6", "cue7", "cue8", "timetables", "annual", "patch"}) {
    ToolResult r = RunTool(scratch, {"report", kind, dir.Path("show"), scratch.Path(kind + ".txt")});
    EXPECT_EQ(r.exitCode, 0) << kind << ": " << r.err;
    EXPECT_GT(FileSize(scratch.Path(kind + ".txt")).value_or(0), 0u) << kind;
  }

  auto data = std::make_unique<ShowData>();
  EnvironmentData settings(dir.Path("show"), SettingsAccess::ReadOnly);
  LoadAllResult loaded;
  ASSERT_TRUE(LoadAll(dir.Path("show"), *data, settings.Env, loaded));
  EXPECT_EQ(settings.Env.AutoStart, 1);
  // Every step of the chase and every scene cue names one of the eight scenes.
  const ChaseRecord& chase = data->Chases.Records[0];
  // An ASSERT, because the loop below relies on all eight steps being there.
  ASSERT_EQ(chase.StepCount, 8);
  // A step stores a slot and not a scene number; SceneNumber translates it. Step 0 must lead to
  // scene 1, step 7 to scene 8.
  for (int step = 0; step < 8; ++step) EXPECT_EQ(data->SceneNumber(chase.Steps[step]), step + 1);
  int sceneCues = 0, chaseCues = 0;
  uint32_t lastTime = 0;
  for (int i = 0; i < data->CueProgramSize(0); ++i) {
    const CueLine& line = data->Cues.Lines[0][i];
    // Equal times are allowed, only a step back is an error.
    EXPECT_GE(PackedCopy(line.StartTime), lastTime) << "line " << i << " goes back in time";
    lastTime = line.StartTime;
    // The slot is a 16-bit value at byte 6 of the parameters. A scene cue with -1 there names no
    // scene and is passed over below.
    const int16_t slot = ParamI16(line.Param + 6);
    if (line.Type == CueTypeScene && slot != -1) {
      // The counter is raised inside the comparison, so this checks the order as well: the first
      // such cue must name scene 1, the next scene 2, and so on up to 8.
      EXPECT_EQ(data->SceneNumber(slot), ++sceneCues) << "line " << i;
    }
    // Adds 1 when the line starts the chase in slot 0, otherwise 0.
    chaseCues += line.Type == CueTypeChase && slot == 0;
  }
  EXPECT_EQ(sceneCues, 8);
  EXPECT_EQ(chaseCues, 1);
  // Time table 1: an unconditional row and a sunset row, both repeating program 1 over all
  // its lines on the internal clock.
  const TimeTable& table = data->TimeTables.Tables[0];
  ASSERT_EQ(data->TimeTableSize(0), 2);
  EXPECT_EQ(PackedCopy(table.Entries[0].Kind), kEntryNoTime);
  EXPECT_EQ(PackedCopy(table.Entries[1].Kind), kEntrySunset);
  for (const TimeTableEntry& row : {table.Entries[0], table.Entries[1]}) {
    EXPECT_EQ(PackedCopy(row.Program), 0);
    EXPECT_EQ(PackedCopy(row.ClockSource), 1);
    EXPECT_EQ(PackedCopy(row.RunMode), 1);
    EXPECT_EQ(PackedCopy(row.TopLine), 0);
    // Lines count from 0, so with the 11 lines that info reports the last one is 10. If the show
    // gets more lines, the rows have to follow.
    EXPECT_EQ(PackedCopy(row.EndLine), data->CueProgramSize(0) - 1);
  }
  const AnnualTimerEntry& every = data->Annual.Entries[0];
  // The flag is combined with year 0, so the entry holds for 1 January of every year.
  EXPECT_EQ(PackedCopy(every.FirstDate), kEveryYearBit | PackDate(0, 1, 1));
  // The flag is masked out before comparing, so this line checks only the day and month of the end
  // date.
  EXPECT_EQ(PackedCopy(every.LastDate) & ~kEveryYearBit, PackDate(0, 12, 31));
  // 0x1F sets five bits and the day mask 0x7F seven. Together with the range from 1 January to 31
  // December no day is left without a table.
  EXPECT_EQ(PackedCopy(every.WeekMask), 0x1F);
  EXPECT_EQ(PackedCopy(every.DayMask), 0x7F);
  EXPECT_EQ(PackedCopy(every.TimeTableNo), 0);

  // Like init, demo leaves an existing data set alone unless forced.
  ToolResult again = RunTool(scratch, {"demo", dir.Path("show")});
  EXPECT_EQ(again.exitCode, 1);
  EXPECT_NE(again.err.find("--force"), std::string::npos) << again.err;
  // Blanks the show first, so the eight scenes seen at the end can only come from the forced demo
  // run and not from the first one.
  ASSERT_EQ(RunTool(scratch, {"init", "--force", dir.Path("show")}).exitCode, 0);
  EXPECT_EQ(RunTool(scratch, {"demo", "--force", dir.Path("show")}).exitCode, 0);
  ToolResult replaced = RunTool(scratch, {"info", dir.Path("show")});
  EXPECT_NE(replaced.out.find("scenes: 8 of 2000\n"), std::string::npos) << replaced.out;
}

}  // namespace
}  // namespace qzt
