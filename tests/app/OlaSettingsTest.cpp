// QZT.INI [OLA] as the program reads it, and the DMX tab's line about it.
#include <gtest/gtest.h>

#include "ScriptedHost.h"
#include "SerialPortsOff.h"
#include "TempFolder.h"
#include "app/AppParts.h"
#include "app/Application.h"
#include "app/OlaPorts.h"
#include "util/IniFile.h"

namespace qzt {
namespace {

// One set of [OLA] keys with the settings and the display line expected from it. The values are
// text, so that a case can also write something that is no number.
struct SettingsCase {
  const char* name;
  std::vector<std::pair<const char*, const char*>> keys;
  bool output;
  unsigned outputUniverse;
  bool input;
  unsigned inputUniverse;
  uint16_t port;
  const char* dmxTab;
};

// Each case is checked twice from the same file: through OlaSettings::Read directly, then through
// a whole Application whose settings screen words the line.
TEST(OlaSettings, ReadFromTheProgramIni) {
  const SettingsCase cases[] = {
      {"nothing set: off, universes 1 and 2", {}, false, 1, false, 2, 9010, "OLA: 使用しない"},
      {"output only",
       {{"Output", "1"}, {"OutputUniverse", "7"}},
       true, 7, false, 2, 9010, "OLA: 出力 ユニバース 7"},
      {"both, own port",
       {{"Output", "1"}, {"Input", "1"}, {"InputUniverse", "0"}, {"RpcPort", "9123"}},
       true, 1, true, 0, 9123, "OLA: 出力 ユニバース 1 / 入力 ユニバース 0"},
      {"input only", {{"Input", "1"}}, false, 1, true, 2, 9010, "OLA: 入力 ユニバース 2"},
      // Only 1 switches on; a universe below 0 and a port outside 1..65535 keep the default.
      {"unreadable values",
       {{"Output", "2"}, {"Input", "yes"}, {"OutputUniverse", "-4"}, {"RpcPort", "70000"}},
       false, 1, false, 2, 9010, "OLA: 使用しない"},
  };
  for (const SettingsCase& c : cases) {
    SCOPED_TRACE(c.name);
    // A new folder for each case, so no key of an earlier case remains in the file.
    TempFolder dir;
    {
      // The writer's block ends before the file is opened again for reading.
      IniFile ini(dir.Path("QZT.INI"));
      for (auto [key, value] : c.keys) ini.WriteString(kOlaSection, key, value);
    }
    const OlaSettings s = OlaSettings::Read(IniFile(dir.Path("QZT.INI")));
    EXPECT_EQ(s.Output, c.output);
    EXPECT_EQ(s.OutputUniverse, c.outputUniverse);
    EXPECT_EQ(s.Input, c.input);
    EXPECT_EQ(s.InputUniverse, c.inputUniverse);
    // Port 70000 would wrap to 4464 in 16 bits; expecting 9010 shows that the range is checked
    // before the value is narrowed.
    EXPECT_EQ(s.Port, c.port);

    // Declared before the program, which holds on to it, so it is destroyed after the program.
    ScriptedHost host;
    auto app = std::make_unique<Application>(TestProgramOptions(dir.path()), host);
    app->FormCreate();
    // The line names a universe only for a direction that is switched on: with Output alone at 7,
    // the default input universe 2 does not appear.
    EXPECT_EQ(Parts(*app).Settings().OlaUniversesText(), c.dmxTab);
    app->FormClose();
  }
}

}  // namespace
}  // namespace qzt
