// The clock-correction response with UseSNTP on: the servers are asked on a worker thread,
// the tick goes on meanwhile, and the result reaches the status line, the log and at once
// the log file. A dry run says in every line of a found time that the clock was left.
#include <gtest/gtest.h>

#include <sstream>
#include <thread>

#include "SerialPortsOff.h"
#include "TempFolder.h"
#include "app/AppParts.h"
#include "app/Application.h"
#include "app/HeadlessHost.h"
#include "io/sntp/ChronyServer.h"
#include "util/FileIo.h"
#include "util/IniFile.h"
#include "util/ShiftJis.h"

namespace qzt {
namespace {

using namespace std::chrono;

TEST(SntpWiring, ClockCorrectionAsksTheServersWithoutHoldingTheTick) {
  testkit::ChronyServer chrony("127.0.0.2");
  ASSERT_TRUE(chrony.Ready());
  TempFolder dir;
  {
    IniFile dataSet(dir.Path("MRVQDAT.INI"));
    dataSet.WriteString("General", "AreaNo", "13");
    dataSet.WriteString(kSntpSection, "ServerList1", "127.0.0.3");  // silent
    dataSet.WriteString(kSntpSection, "ServerList2", "127.0.0.2");
    for (int i = 3; i <= 4; ++i) dataSet.WriteString(kSntpSection, "ServerList" + std::to_string(i), "");
    IniFile program(ProgramIniPath(dir.path()));
    program.WriteInteger(kSntpSection, kSntpMaxStepKey, 600);
  }
  std::ostringstream out;
  HeadlessHost host(out);
  AppOptions options = TestProgramOptions(dir.path());
  Application app(options, host);
  app.FormCreate();
  app.FormShow();
  EXPECT_EQ(Parts(app).VenueDevices().Sntp->Servers(), (std::vector<std::string>{"127.0.0.3", "127.0.0.2"}));
  EXPECT_EQ(Parts(app).VenueDevices().Sntp->MaxStepSeconds(), 600);
  Parts(app).Context().env.UseSNTP = true;
  Parts(app).Data().Events.Entries[kEventInputOffset].Program = EventTimeCorrection;
  ASSERT_TRUE(app.HandleCommand("EXSIM0").Taken);

  const auto started = steady_clock::now();
  app.Tick();  // performs the response
  EXPECT_LT(steady_clock::now() - started, milliseconds(500)) << "the tick never waits for a server";
  while (out.str().find("clock correction:") == std::string::npos &&
         steady_clock::now() - started < seconds(20)) {
    app.Tick();
    std::this_thread::sleep_for(milliseconds(60));
  }
  const std::string log = out.str();
  EXPECT_NE(log.find("status: "), std::string::npos);
  const auto line = log.find("clock correction: ");
  ASSERT_NE(line, std::string::npos) << log;
  EXPECT_NE(log.find(" → ", line), std::string::npos) << log;
  EXPECT_NE(log.find("  127.0.0.2 (dry run: clock unchanged)\n", line), std::string::npos) << log;

  // In the file before the close, as a power cut would find it.
  const std::string written = SjisToUtf8(ReadWholeFile(dir.Path("SNTPC.LOG")).value_or(""));
  EXPECT_NE(written.find("タイムアウト  127.0.0.3\r\n"), std::string::npos) << written;
  EXPECT_NE(written.find("  127.0.0.2 (dry run: clock unchanged)\r\n"), std::string::npos)
      << written;

  app.FormClose();
  const std::string saved = SjisToUtf8(ReadWholeFile(dir.Path("SNTPC.LOG")).value_or(""));
  EXPECT_EQ(saved, written);
  IniFile dataSet(dir.Path("MRVQDAT.INI"));
  EXPECT_EQ(dataSet.ReadString(kSntpSection, "ServerList2", ""), "127.0.0.2");
}

}  // namespace
}  // namespace qzt
