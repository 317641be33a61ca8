// The headless program on a virtual contact card: an input set with qzt-contacts starts the
// program its event entry names, that program's contact cue reaches the card's outputs, and
// a client's nonsense is answered while the program goes on.
#include <gtest/gtest.h>

#include <cstdlib>
#include <thread>

#include "BuiltTools.h"
#include "SerialPortsOff.h"
#include "TempFolder.h"
#include "io/ArtnetTestNetwork.h"
#include "showdata/DataSetFiles.h"
#include "showdata/ShowData.h"
#include "util/IniFile.h"

namespace qzt {
namespace {

using std::chrono::seconds;

struct ToolRun {
  int code = -1;
  std::string out, err;
};

// Runs a tool to its end. Its output is read first, with up to 6 s for a line, then its errors,
// and the exit code last.
ToolRun RunTool(const std::vector<std::string>& args) {
  ChildProgram child(args);
  ToolRun run;
  std::string line;
  while (child.ReadLine(line, std::chrono::milliseconds(6000))) run.out += line + "\n";
  while (child.ReadErrorLine(line, std::chrono::milliseconds(100))) run.err += line + "\n";
  run.code = child.Wait();
  return run;
}

// The timeout covers the whole wait, not each line. Lines read here are consumed, so a later call
// finds only newer ones; `seen` keeps them all for the failure message.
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

// Input 2 starts program 1, whose only cue closes contact output 3.
void WriteContactShow(const std::string& folder) {
  auto data = std::make_unique<ShowData>();
  CueLine& cue = data->Cues.Lines[0][0];
  cue.Type = CueTypeContactOut;
  cue.StartTime = 0;
  cue.Param[2] = 1;  // output 3 on
  // The entry of input n sits at index n + 1, so input 2 uses entry 3.
  EventEntry& input2 = data->Events.Entries[2 + 1];
  // Programs and cue lines count from 0 here: program 0 is the one the log calls program 1.
  input2.Program = 0;
  input2.ClockSource = 1;
  input2.TopLine = input2.EndLine = 0;
  input2.RunMode = 0;
  input2.Accept = 3;
  EnvRecord env{};
  SetEnvRecordDefaults(env);
  ASSERT_TRUE(SaveAllTables(folder, *data, env, EnvSaveInput{}));
  // The name is appended without a separator, so `folder` has to end with one.
  IniFile ini(folder + "QZT.INI");
  ini.WriteString("Contact", "Card", "virtual");
  KeepOffRealSerialPorts(folder);
}

TEST(ContactWiring, VirtualInputStartsItsProgramAndItsOutputReadsBack) {
  TempFolder dir;
  WriteContactShow(dir.path());
  ChildProgram qzt({BuiltTool("qzt"), "--headless", "--folder", dir.path(), "--dry-run-clock"});
  std::string seen;
  // The panel naming the virtual card shows that the program has it open; the tool runs below
  // depend on that.
  ASSERT_TRUE(WaitForLine(qzt, "EXT:VIRT", seconds(20), seen)) << seen;

  const std::string contacts = BuiltTool("qzt-contacts");
  ToolRun bad = RunTool({contacts, "--folder", dir.path(), "press", "all", "buttons"});
  EXPECT_EQ(bad.code, 1);
  EXPECT_NE(bad.err.find("unknown command \"press\""), std::string::npos) << bad.err;

  ToolRun before = RunTool({contacts, "--folder", dir.path(), "outputs"});
  EXPECT_EQ(before.code, 0) << before.err;
  // One digit for each output, the first on the left. This all-open reading proves that the later
  // 1 comes from the cue.
  EXPECT_EQ(before.out, "outputs 00000000\n");

  ToolRun set = RunTool({contacts, "--folder", dir.path(), "set", "2", "1"});
  EXPECT_EQ(set.code, 0) << set.err;
  EXPECT_EQ(set.out, "input 2 closed\n");
  ASSERT_TRUE(WaitForLine(qzt, "run started: program 1", seconds(10), seen)) << seen;

  ToolRun after;
  // The run's start is logged before the cue's effect is certain to be visible, so the outputs are
  // polled, up to 50 times with 100 ms between. Output 3 is the third digit.
  for (int i = 0; i < 50; ++i) {
    after = RunTool({contacts, "--folder", dir.path(), "outputs"});
    if (after.out == "outputs 00100000\n") break;
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
  }
  EXPECT_EQ(after.out, "outputs 00100000\n") << after.err;

  qzt.Terminate();
  // Exit code 0 shows that the program ended by itself on the request and was not killed.
  EXPECT_EQ(qzt.WaitOrKill(std::chrono::seconds(10)), 0);
  // The card's socket goes with the program.
  ToolRun gone = RunTool({contacts, "--folder", dir.path(), "outputs"});
  EXPECT_EQ(gone.code, 1);
}

}  // namespace
}  // namespace qzt
