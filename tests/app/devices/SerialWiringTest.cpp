// The serial ports as the program opens them from its settings, counts them on the status
// panel, drives them from cues and closes them.
#include <gtest/gtest.h>

#include <sstream>

#include "../ScriptedHost.h"
#include "SerialPortsOff.h"
#include "TempFolder.h"
#include "app/AppParts.h"
#include "app/Application.h"
#include "app/HeadlessHost.h"
#include "io/serial/PseudoTerminal.h"
#include "util/IniFile.h"

namespace qzt {
namespace {

TEST(SerialWiringTest, ConfiguredPortIsOpenedCountedDrivenAndClosed) {
  TempFolder dir;
  testkit::PseudoTerminal pty;
  {
    IniFile ini(dir.Path("QZT.INI"));
    ini.WriteString(kComPortSection, "Device1", pty.Path());
    for (int port = 2; port <= kSerialPorts; ++port)
      ini.WriteString(kComPortSection, "Device" + std::to_string(port),
                      dir.Path("no-tty" + std::to_string(port)));
  }
  std::ostringstream out;
  HeadlessHost host(out);
  AppOptions options;
  options.ProgramFolder = dir.path();
  options.InitIfMissing = true;
  options.StartArtnet = false;
  options.DryRunClock = true;
  Application app(options, host);
  app.FormCreate();
  app.FormShow();
  app.Tick();
  app.Tick();

  const std::string log = out.str();
  EXPECT_NE(log.find("/ COM:1/"), std::string::npos) << log;
  // Every enabled port without a device is named once.
  for (int port = 2; port <= kSerialPorts; ++port) {
    const std::string line = "COM" + std::to_string(port) + ": " + dir.Path("no-tty" + std::to_string(port));
    const auto at = log.find(line);
    EXPECT_NE(at, std::string::npos) << line;
    EXPECT_EQ(log.find(line, at + 1), std::string::npos) << line;
  }

  CueLine& cue = Parts(app).Data().Cues.Lines[0][0];
  cue = CueLine{};
  cue.Type = CueTypePlayerPlay;
  cue.Param[0] = 0;  // port 1
  Parts(app).EngineRef().FireCue(0, 0);
  const std::vector<uint8_t> got = pty.ReadAll();
  EXPECT_EQ(std::string(got.begin(), got.end()), "PL 1VD\r");

  app.FormClose();
  EXPECT_FALSE(Parts(app).VenueDevices().Serial.IsOpen(1));
}

// The cue editor's port fields accept the ports up to the highest one the program opened.
TEST(SerialWiringTest, CuePortFieldsFollowTheHighestOpenPort) {
  TempFolder dir;
  testkit::PseudoTerminal pty;
  KeepOffRealSerialPorts(dir.path());
  IniFile(dir.Path("QZT.INI")).WriteString(kComPortSection, "Device1", pty.Path());
  ScriptedHost host;
  AppOptions options;
  options.ProgramFolder = dir.path();
  options.InitIfMissing = true;
  options.StartArtnet = false;
  options.DryRunClock = true;
  Application app(options, host);
  app.FormCreate();
  app.FormShow();
  ASSERT_EQ(Parts(app).VenueDevices().Serial.LastOpenPort(), 1);

  app.Router().KeyDown(vk::F3, 0);
  CueEditor* cues = Parts(app).CueEditorScreen();
  ASSERT_TRUE(cues->IsOpen());
  cues->MoveCursor(0, 5);
  app.Router().KeyDown(vk::F3, 0);
  app.Router().KeyDown('E', 0);  // serial binary: the cursor waits on its port
  ASSERT_EQ(PackedCopy(Parts(app).Data().Cues.Lines[0][0].Type), CueTypeSerialBinary);
  const int portField = cues->CursorField();
  host.dialogs.TypeLine("2");
  app.Router().KeyDown('2', 0);
  EXPECT_EQ(cues->CursorField(), portField);
  EXPECT_NE(Parts(app).Data().Cues.Lines[0][0].Param[0], 1);  // port 2 failed to open: refused
  host.dialogs.TypeLine("1");
  app.Router().KeyDown('1', 0);
  EXPECT_NE(cues->CursorField(), portField);
  EXPECT_EQ(Parts(app).Data().Cues.Lines[0][0].Param[0], 0);
  app.FormClose();
}

}  // namespace
}  // namespace qzt
