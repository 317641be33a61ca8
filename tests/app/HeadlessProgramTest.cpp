// The whole program, headless, as an unattended installation runs it: the calendar starts a
// program, its scene reaches the Art-Net output (read by tshark on the test's own network),
// a simulated contact input starts its response, and SIGTERM closes it with its settings
// saved. Runs in the test run's private network namespace only.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>

#include <cstdlib>
#include <filesystem>
#include <cstdio>
#include <sstream>

#include "BuiltTools.h"
#include "SerialPortsOff.h"
#include "TempFolder.h"
#include "io/ArtnetTestNetwork.h"
#include "showdata/DataSetFiles.h"
#include "showdata/DemoShow.h"
#include "showdata/SceneCueLine.h"
#include "showdata/ShowData.h"
#include "util/FileIo.h"
#include "util/IniFile.h"

namespace qzt {
namespace {

using std::chrono::seconds;

// Program 1 puts scene 1 (channels 1, 2 at 255, 128) on part A; program 2 scene 2 (channel 3
// at 77). Today's table runs program 1 at 12:00:08; contact input 4 runs program 2.
void WriteShow(const std::string& folder) {
  auto data = std::make_unique<ShowData>();
  int scene1 = data->FindOrCreateScene(1);
  data->Scenes.Slots[scene1].Levels[0] = 255;
  data->Scenes.Slots[scene1].Levels[1] = 128;
  int scene2 = data->FindOrCreateScene(2);
  data->Scenes.Slots[scene2].Levels[2] = 77;
  SetSceneCue(data->Cues.Lines[0][0], 'A', scene1);
  SetSceneCue(data->Cues.Lines[1][0], 'A', scene2);

  TimeTableEntry& row = data->TimeTables.Tables[0].Entries[0];
  row.Kind = 1;  // a time of day
  row.Time = (12 * 3600 + 8) * 100;
  row.Program = 0;
  row.ClockSource = 1;
  row.TopLine = row.EndLine = 0;
  row.RunMode = 0;

  AnnualTimerEntry& every = data->Annual.Entries[0];
  every.FirstDate = kEveryYearBit | PackDate(0, 1, 1);
  every.LastDate = PackDate(0, 12, 31);
  every.WeekMask = 0x1F;
  every.DayMask = 0x7F;
  every.TimeTableNo = 0;

  EventEntry& input4 = data->Events.Entries[2 + 3];
  input4.Program = 1;
  input4.ClockSource = 1;
  input4.TopLine = input4.EndLine = 0;
  input4.RunMode = 0;
  input4.Accept = 3;

  EnvRecord env{};
  SetEnvRecordDefaults(env);
  env.AutoStart = 1;
  ASSERT_TRUE(SaveAllTables(folder, *data, env, EnvSaveInput{}));
}

bool WaitForLine(ChildProgram& program, const std::string& text, seconds timeout, std::string& seen) {
  auto end = std::chrono::steady_clock::now() + timeout;
  std::string line;
  while (program.ReadLine(line, std::chrono::duration_cast<std::chrono::milliseconds>(
                                    end - std::chrono::steady_clock::now()))) {
    seen += line + "\n";
    if (line.find(text) != std::string::npos) return true;
  }
  return false;
}

// tshark on the test's veth: one line per Art-Net packet, its opcode and its levels in hex.
std::vector<std::string> ArtnetCaptureArgs(const TestVeth& veth) {
  return {"tshark", "-i", veth.name(), "-n", "-l", "-f", "udp port 6454", "-a", "duration:90",
          "-T", "fields", "-E", "separator=/t", "-e", "artnet.header.opcode", "-e",
          "dmx_chan.data_filter"};
}

// Reads tshark's lines until an ArtDmx whose levels start with `prefix` (hex).
bool WaitForLevels(ChildProgram& tshark, const std::string& prefix, seconds timeout) {
  auto end = std::chrono::steady_clock::now() + timeout;
  std::string line;
  while (tshark.ReadLine(line, std::chrono::duration_cast<std::chrono::milliseconds>(
                                   end - std::chrono::steady_clock::now()))) {
    if (line.find("0x5000") == std::string::npos) continue;
    if (line.find("\t" + prefix) != std::string::npos) return true;
  }
  return false;
}

// Counts ArtDmx packets until `count` came; false when they did not within `timeout`.
bool WaitForFrames(ChildProgram& tshark, int count, seconds timeout) {
  auto end = std::chrono::steady_clock::now() + timeout;
  std::string line;
  while (count > 0 && tshark.ReadLine(line, std::chrono::duration_cast<std::chrono::milliseconds>(
                                                end - std::chrono::steady_clock::now()))) {
    if (line.find("0x5000") != std::string::npos) --count;
  }
  return count <= 0;
}

// The program with its standard output on a pipe of one page, which the test fills and
// reads only when it likes: a log reader that stalls.
class StalledReaderProgram {
 public:
  explicit StalledReaderProgram(const std::vector<std::string>& args) {
    int out[2];
    if (::pipe2(out, O_CLOEXEC) != 0) return;
    ::fcntl(out[1], F_SETPIPE_SZ, 4096);
    pid_ = ::fork();
    if (pid_ == 0) {
      int null = ::open("/dev/null", O_WRONLY);
      ::dup2(out[1], 1);
      ::dup2(null, 2);
      std::vector<char*> argv;
      for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
      argv.push_back(nullptr);
      ::execvp(argv[0], argv.data());
      ::_exit(127);
    }
    read_ = out[0];
    write_ = out[1];
  }
  ~StalledReaderProgram() {
    if (pid_ > 0) {
      ::kill(pid_, SIGTERM);
      WaitForExitOrKill(pid_, seconds(10));
    }
    if (read_ >= 0) ::close(read_);
    if (write_ >= 0) ::close(write_);
  }
  StalledReaderProgram(const StalledReaderProgram&) = delete;
  StalledReaderProgram& operator=(const StalledReaderProgram&) = delete;

  // Fills what room the pipe has left (through a non-blocking description of its own: the
  // program's stays as it was). The number of bytes written.
  int Fill() {
    int fd = ::open(("/proc/self/fd/" + std::to_string(write_)).c_str(),
                    O_WRONLY | O_NONBLOCK | O_CLOEXEC);
    int bytes = 0;
    while (fd >= 0 && ::write(fd, "\n", 1) == 1) ++bytes;
    if (fd >= 0) ::close(fd);
    ::close(write_);
    write_ = -1;
    return bytes;
  }
  bool WaitForLine(const std::string& text, seconds timeout, std::string& seen) {
    const auto end = std::chrono::steady_clock::now() + timeout;
    for (;;) {
      for (size_t nl; (nl = buffer_.find('\n')) != std::string::npos;) {
        const std::string line = buffer_.substr(0, nl);
        buffer_.erase(0, nl + 1);
        if (!line.empty()) seen += line + "\n";
        if (line.find(text) != std::string::npos) return true;
      }
      const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
          end - std::chrono::steady_clock::now());
      pollfd entry{read_, POLLIN, 0};
      if (left.count() <= 0 || ::poll(&entry, 1, static_cast<int>(left.count())) <= 0) return false;
      char chunk[4096];
      ssize_t n = ::read(read_, chunk, sizeof chunk);
      if (n <= 0) return false;
      buffer_.append(chunk, static_cast<size_t>(n));
    }
  }
  void Terminate() { ::kill(pid_, SIGTERM); }
  int Wait() {
    const int code = WaitForExitOrKill(pid_, seconds(20));
    pid_ = -1;
    return code;
  }

 private:
  pid_t pid_ = -1;
  int read_ = -1;
  int write_ = -1;
  std::string buffer_;
};

// What the program wrote to its standard error, for a failure message.
std::string ErrorsOf(ChildProgram& program) {
  std::string errors, line;
  while (program.ReadErrorLine(line, std::chrono::milliseconds(500))) errors += line + "\n";
  return errors.empty() ? std::string() : "standard error:\n" + errors;
}

TEST(HeadlessProgram, CalendarStartsAProgramAndAnInputStartsItsResponse) {
  ASSERT_FALSE(OnRealNetwork()) << "sends Art-Net broadcasts: run inside `unshare -n`";
  TestVeth veth;
  ASSERT_TRUE(veth.ok());
  TempFolder dir;
  WriteShow(dir.path());
  KeepOffRealSerialPorts(dir.path());

  ChildProgram tshark(ArtnetCaptureArgs(veth));
  std::string tsharkSeen;
  ASSERT_TRUE(tshark.WaitForError("Capture started", seconds(30), tsharkSeen)) << tsharkSeen;

  ChildProgram qzt({BuiltTool("qzt"), "--headless", "--folder", dir.path(), "--dry-run-clock"});
  std::string seen;
  ASSERT_TRUE(WaitForLine(qzt, "status[2]", seconds(20), seen)) << seen << ErrorsOf(qzt);
  // A second instance on the same folder ends at once with -1.
  EXPECT_EQ(RunProgram({BuiltTool("qzt"), "--headless", "--folder", dir.path()}), 255);

  // Eight seconds before the row is due; the auto start (about 3 s after the start-up)
  // must find it still waiting.
  ASSERT_EQ(RunProgram({BuiltTool("qzt"), "--folder", dir.path(), "--send", "DEBUG_TIME 2026/12/24 12:00:00"}), 0);
  ASSERT_TRUE(WaitForLine(qzt, "run started: program 1", seconds(20), seen)) << seen;
  EXPECT_TRUE(WaitForLevels(tshark, "ff80", seconds(10))) << "scene 1 never reached the output";

  ASSERT_EQ(RunProgram({BuiltTool("qzt"), "--folder", dir.path(), "--send", "EXSIM3"}), 0);
  ASSERT_TRUE(WaitForLine(qzt, "run started: program 2", seconds(10), seen)) << seen;
  EXPECT_TRUE(WaitForLevels(tshark, "00004d", seconds(10))) << "scene 2 never reached the output";

  ASSERT_EQ(RunProgram({BuiltTool("qzt"), "--folder", dir.path(), "--send", "BLKOUT"}), 0);
  EXPECT_TRUE(WaitForLevels(tshark, "000000", seconds(10)));
  EXPECT_TRUE(WaitForLine(qzt, "BLKOUT", seconds(5), seen)) << seen;

  // A session end closes through the normal close path, writing the settings.
  std::remove(dir.Path("QZT.INI").c_str());
  qzt.Terminate();
  EXPECT_EQ(qzt.Wait(), 0);
  EXPECT_TRUE(FileExists(dir.Path("QZT.INI")));
  EXPECT_EQ(FileSize(dir.Path("MRVQDAT.ENV")).value_or(0), kEnvFileSize);
}

// A log reader that stops reading (a full pipe) holds up neither the output nor the
// program: an input, a run and a blackout reach Art-Net while standard output takes nothing,
// and the lines of that time follow once the reader drains the pipe.
TEST(HeadlessProgram, AStandardOutputNobodyReadsNeverStopsTheOutput) {
  ASSERT_FALSE(OnRealNetwork()) << "sends Art-Net broadcasts: run inside `unshare -n`";
  TestVeth veth;
  ASSERT_TRUE(veth.ok());
  TempFolder dir;
  WriteShow(dir.path());
  KeepOffRealSerialPorts(dir.path());
  IniFile(ProgramIniPath(dir.path())).WriteString("Contact", "Card", "virtual");

  ChildProgram tshark(ArtnetCaptureArgs(veth));
  std::string tsharkSeen;
  ASSERT_TRUE(tshark.WaitForError("Capture started", seconds(30), tsharkSeen)) << tsharkSeen;

  StalledReaderProgram qzt({BuiltTool("qzt"), "--headless", "--folder", dir.path(), "--dry-run-clock"});
  std::string seen;
  ASSERT_TRUE(qzt.WaitForLine("EXT:VIRT", seconds(20), seen)) << seen;
  ASSERT_GT(qzt.Fill(), 0);

  // Contact input 4 starts program 2: its scene reaches the output, which goes on.
  EXPECT_EQ(RunProgram({BuiltTool("qzt-contacts"), "--folder", dir.path(), "set", "4", "1"}), 0);
  EXPECT_TRUE(WaitForLevels(tshark, "00004d", seconds(10))) << "scene 2 never reached the output";
  EXPECT_TRUE(WaitForFrames(tshark, 3, seconds(10))) << "the output stopped";
  EXPECT_EQ(RunProgram({BuiltTool("qzt"), "--folder", dir.path(), "--send", "BLKOUT"}), 0);
  EXPECT_TRUE(WaitForLevels(tshark, "000000", seconds(10))) << "the blackout never came out";

  // The reader comes back.
  EXPECT_TRUE(qzt.WaitForLine("input 4 performed", seconds(10), seen)) << seen;
  EXPECT_TRUE(qzt.WaitForLine("run started: program 2", seconds(10), seen)) << seen;
  EXPECT_TRUE(qzt.WaitForLine("BLKOUT: blackout", seconds(10), seen)) << seen;
  qzt.Terminate();
  EXPECT_TRUE(qzt.WaitForLine("closed", seconds(20), seen)) << seen;
  EXPECT_EQ(qzt.Wait(), 0);
}

struct SendOutcome {
  int exitCode = -1;
  std::string out, err;
};

SendOutcome Send(const std::string& folder, const std::string& text) {
  ChildProgram send({BuiltTool("qzt"), "--folder", folder, "--send", text});
  SendOutcome o;
  std::string line;
  while (send.ReadLine(line, seconds(20))) o.out += line + "\n";
  while (send.ReadErrorLine(line, seconds(1))) o.err += line + "\n";
  o.exitCode = send.Wait();
  return o;
}

// `qzt --send` prints the program's answer and exits 0 only when the program took the
// command; the program prints the same answer.
TEST(HeadlessProgram, SendPrintsTheAnswerAndExitsByIt) {
  ASSERT_FALSE(OnRealNetwork()) << "sends Art-Net broadcasts: run inside `unshare -n`";
  TempFolder dir;
  KeepOffRealSerialPorts(dir.path());
  SendOutcome none = Send(dir.path(), "BLKOUT");
  EXPECT_EQ(none.exitCode, 1);
  EXPECT_NE(none.err.find("qzt: no program is running"), std::string::npos) << none.err;

  ChildProgram qzt({BuiltTool("qzt"), "--headless", "--init-if-missing", "--folder", dir.path(),
                    "--dry-run-clock"});
  std::string seen;
  ASSERT_TRUE(WaitForLine(qzt, "status[2]", seconds(20), seen)) << seen << ErrorsOf(qzt);
  struct Case {
    const char* text;
    int exitCode;
    const char* answer;
  } cases[] = {
      {"EXSIM3", 0, "EXSIM3: input 4 simulated"},
      {"EXSIM8", 1, "EXSIM8: not taken: there is no input 9 (8 inputs)"},
      {"EXSIMx", 1, "not taken: \"EXSIMx\" is no command"},
      {"HELLO", 1, "not taken: \"HELLO\" is no command"},
      {"blkout", 1, "not taken: \"blkout\" is no command"},
      {"BLKOUT", 0, "BLKOUT: blackout"},
      {"DEBUG_TIME 2026/13/01", 1, "DEBUG_TIME: not taken: \"2026/13/01\" is no date and time"},
      {"DEBUG_TIME 2026/12/24 12:00:00", 0, "DEBUG_TIME: the engine clock runs from 2026/12/24 12:00:00"},
  };
  for (const Case& c : cases) {
    SendOutcome o = Send(dir.path(), c.text);
    EXPECT_EQ(o.exitCode, c.exitCode) << c.text << "\n" << o.out << o.err;
    const std::string& printed = c.exitCode == 0 ? o.out : o.err;
    EXPECT_NE(printed.find(c.answer), std::string::npos) << c.text << ": " << printed;
    EXPECT_TRUE(WaitForLine(qzt, c.answer, seconds(10), seen)) << seen;
  }

  // A program that does not answer (stopped here) is not reported as having taken the text.
  ASSERT_TRUE(qzt.Stop());
  SendOutcome unknown = Send(dir.path(), "BLKOUT");
  qzt.Signal(SIGCONT);
  EXPECT_EQ(unknown.exitCode, 3);
  EXPECT_NE(unknown.err.find("no answer within 5 s"), std::string::npos) << unknown.err;

  qzt.Terminate();
  EXPECT_EQ(qzt.Wait(), 0);
}

TEST(HeadlessProgram, AFifoInPlaceOfTheEnvFileHoldsNeitherTheStartNorTheClose) {
  ASSERT_FALSE(OnRealNetwork()) << "sends Art-Net broadcasts: run inside `unshare -n`";
  TempFolder dir;
  const std::string env = dir.Path("MRVQDAT.ENV");
  ASSERT_EQ(::mkfifo(env.c_str(), 0644), 0);
  KeepOffRealSerialPorts(dir.path());

  ChildProgram qzt({BuiltTool("qzt"), "--headless", "--folder", dir.path(), "--dry-run-clock"});
  std::string seen;
  EXPECT_TRUE(WaitForLine(qzt, env + " (not a regular file)", seconds(20), seen)) << seen;
  ASSERT_TRUE(WaitForLine(qzt, "status[2]", seconds(20), seen)) << seen << ErrorsOf(qzt);
  qzt.Terminate();
  EXPECT_EQ(qzt.WaitOrKill(seconds(20)), 0) << "SIGTERM did not close the program";
  EXPECT_TRUE(std::filesystem::is_fifo(env));
}

// Audio set to JACK on a machine where no JACK server runs: the streams fall back to the null
// device, and the start-up log and the status line say so and why.
TEST(HeadlessProgram, AFallbackToTheNullAudioDeviceIsReported) {
  ASSERT_FALSE(OnRealNetwork()) << "sends Art-Net broadcasts: run inside `unshare -n`";
  TempFolder dir;
  WriteShow(dir.path());
  KeepOffRealSerialPorts(dir.path());
  IniFile(dir.Path("QZT.INI")).WriteString("Audio", "HostApi", "jack");
  ::unsetenv("JACK_DEFAULT_SERVER");

  ChildProgram qzt({BuiltTool("qzt"), "--headless", "--folder", dir.path(), "--dry-run-clock"});
  std::string seen;
  EXPECT_TRUE(WaitForLine(qzt, "status: オーディオ: null デバイス (JACK: no server answers)",
                          seconds(20), seen))
      << seen << ErrorsOf(qzt);
  EXPECT_NE(seen.find("audio: null device (JACK: no server answers)"), std::string::npos) << seen;
  qzt.Terminate();
  EXPECT_EQ(qzt.WaitOrKill(seconds(20)), 0);
}


// The levels of a demo scene as tshark shows them: channels 1..16 in hex.
std::string DemoLevelsHex(int scene) {
  std::string hex;
  for (int ch = 0; ch < 16; ++ch) {
    char two[3];
    std::snprintf(two, sizeof two, "%02x", DemoSceneLevel(scene, ch));
    hex += two;
  }
  return hex;
}

// A first start as a new user or a new venue makes it: qzt-data demo, then the program on
// its own. The schedule starts the cue program, whose scenes reach the wire one after the
// other; STATUS tells a monitor so; with standard output on the journal (JOURNAL_STREAM
// naming it, as systemd sets it) every line carries its priority.
TEST(HeadlessProgram, TheDemoShowPlaysByItselfAndStatusTellsAMonitor) {
  ASSERT_FALSE(OnRealNetwork()) << "sends Art-Net broadcasts: run inside `unshare -n`";
  TestVeth veth;
  ASSERT_TRUE(veth.ok());
  TempFolder dir;
  const std::string show = dir.Path("show");
  ASSERT_EQ(RunProgram({BuiltTool("qzt-data"), "demo", show}), 0);
  KeepOffRealSerialPorts(show);

  ChildProgram tshark(ArtnetCaptureArgs(veth));
  std::string tsharkSeen;
  ASSERT_TRUE(tshark.WaitForError("Capture started", seconds(30), tsharkSeen)) << tsharkSeen;

  ChildProgram qzt({"sh", "-c", "JOURNAL_STREAM=$(stat -L -c %d:%i /proc/$$/fd/1) exec \"$0\" \"$@\"",
                    BuiltTool("qzt"), "--headless", "--folder", show, "--dry-run-clock"});
  std::string seen, line;
  ASSERT_TRUE(qzt.ReadLine(line, seconds(20))) << ErrorsOf(qzt);
  EXPECT_EQ(line.rfind("<6>headless: ", 0), 0u) << line;
  ASSERT_TRUE(WaitForLine(qzt, "<6>run started: program 1", seconds(30), seen)) << seen << ErrorsOf(qzt);
  EXPECT_TRUE(WaitForLevels(tshark, DemoLevelsHex(1), seconds(20))) << "scene 1 never reached the output";
  EXPECT_TRUE(WaitForLevels(tshark, DemoLevelsHex(2), seconds(20))) << "scene 2 never followed";

  SendOutcome status = Send(show, "STATUS");
  EXPECT_EQ(status.exitCode, 0) << status.err;
  for (const char* part : {"STATUS: output running, ArtDmx sent ", ", failed 0; run: program 1 on internal clock at ",
                           "; schedule: running, table 1; devices: NET:", "; output: OK   TI"})
    EXPECT_NE(status.out.find(part), std::string::npos) << part << "\n" << status.out;
  const size_t sent = status.out.find("ArtDmx sent ");
  EXPECT_GT(std::atoll(status.out.c_str() + sent + 12), 10) << status.out;
  // Every line of the program carries a priority.
  std::istringstream lines(seen);
  while (std::getline(lines, line)) EXPECT_EQ(line.rfind("<", 0), 0u) << line;

  qzt.Terminate();
  EXPECT_EQ(qzt.Wait(), 0);
}

// Without JOURNAL_STREAM the same lines carry no priority.
TEST(HeadlessProgram, WithoutTheJournalTheLinesCarryNoPriority) {
  ASSERT_FALSE(OnRealNetwork()) << "sends Art-Net broadcasts: run inside `unshare -n`";
  TempFolder dir;
  KeepOffRealSerialPorts(dir.path());
  ChildProgram qzt({"env", "-u", "JOURNAL_STREAM", BuiltTool("qzt"), "--headless", "--init-if-missing",
                    "--folder", dir.path(), "--dry-run-clock"});
  std::string line;
  ASSERT_TRUE(qzt.ReadLine(line, seconds(20))) << ErrorsOf(qzt);
  EXPECT_EQ(line.rfind("headless: ", 0), 0u) << line;
  std::string seen;
  ASSERT_TRUE(WaitForLine(qzt, "status[2]: ", seconds(20), seen)) << seen;
  EXPECT_EQ(seen.find("<6>"), std::string::npos) << seen;
  qzt.Terminate();
  EXPECT_EQ(qzt.Wait(), 0);
}

}  // namespace
}  // namespace qzt
