// The system settings dialog's model on a running application core: what each control shows
// and what a change does to the settings and the components that own them.
#include "app/settings/SystemSettings.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstring>
#include <filesystem>

#include "../ScriptedHost.h"
#include "StalledSave.h"
#include "TempFolder.h"
#include "app/AppParts.h"
#include "app/Application.h"
#include "app/settings/SystemSettingsTexts.h"
#include "engine/AreaTable.h"
#include "io/ArtnetTestNetwork.h"
#include "io/serial/PseudoTerminal.h"
#include "showdata/DataSetFiles.h"
#include "util/IniFile.h"

namespace qzt {
namespace {

class SystemSettingsTest : public ::testing::Test {
 protected:
  // Port 1 is a pseudo terminal (it exists); ports 2 .. 8 name files that do not exist.
  void Start(bool artnet = false) {
    {
      // The inner block ends this IniFile before the application starts on the same folder.
      IniFile ini(dir.Path("QZT.INI"));
      ini.WriteString(kComPortSection, "Device1", pty.Path());
      for (int port = 2; port <= kSerialPorts; ++port)
        ini.WriteString(kComPortSection, "Device" + std::to_string(port), dir.Path("no-tty"));
    }
    AppOptions options;
    options.ProgramFolder = dir.path();
    options.InitIfMissing = true;
    // Off unless asked for, so that only the test that passes true has to run without a real
    // network.
    options.StartArtnet = artnet;
    options.DryRunClock = true;
    app = std::make_unique<Application>(options, host);
    app->FormCreate();
    app->FormShow();
    for (int i = 0; i < 60; ++i) app->Tick();  // past the start-up display
    // Loads the model directly, so most tests can work the controls without going through the keys
    // that open the dialog.
    settings().Show();
  }
  void TearDown() override {
    if (app && !app->Closing()) app->FormClose();
  }
  SystemSettings& settings() { return Parts(*app).Settings(); }
  // Gives write access to the live record, so that a test can plant values no control offers.
  // EXPECT_EQ binds its arguments by reference, which is why the tests compare a PackedCopy() of a
  // field and not the field itself.
  EnvRecord& env() { return const_cast<EnvironmentData&>(app->Env()).Env; }
  bool Asked(const std::string& text) const {
    // Looks through everything the dialogs have logged and compares whole texts, so a question
    // asked earlier in the test counts too.
    for (const auto& r : host.dialogs.Log())
      if (r.text == text) return true;
    return false;
  }
  std::uintmax_t CueFileSize() {
    return std::filesystem::file_size(DataFilePath(dir.path(), DataFile::Cue));
  }

  TempFolder dir;
  testkit::PseudoTerminal pty;
  ScriptedHost host;
  // Declared last so that it is destroyed first: the host, the pseudo terminal and the folder
  // outlive the program that uses them.
  std::unique_ptr<Application> app;
};

TEST_F(SystemSettingsTest, TimeUnitItemsStoreTheirOwnTimeUnit) {
  Start();
  struct Case {
    int item, timeUnit;
  };
  // The last two items cross over: item 2 stores unit 3 and item 3 stores unit 2, so an item index
  // must not be stored as the unit itself.
  for (const Case c : {Case{0, 0}, Case{1, 1}, Case{2, 3}, Case{3, 2}}) {
    settings().SetTimeUnitItem(c.item);
    EXPECT_EQ(PackedCopy(env().TimeUnit), c.timeUnit) << c.item;
    // The time code unit is read under the engine lock, and has to agree with the stored value
    // right after the change.
    EXPECT_EQ(Parts(*app).EngineRef().WithLock([&](Composition&) { return Parts(*app).Timecode().TimeUnit(); }),
              c.timeUnit);
    EXPECT_EQ(settings().TimeUnitItem(), c.item);
  }
  // A stored value without an item selects nothing (-1) instead of falling back to some item.
  env().TimeUnit = 7;  // no item for it
  EXPECT_EQ(settings().TimeUnitItem(), -1);
}

TEST_F(SystemSettingsTest, TimeCodeTypeReinitialisesTheUnit) {
  Start();
  ASSERT_EQ(settings().TimeCodeItem(), 0);
  settings().SetTimeCodeItem(1);
  EXPECT_EQ(app->Env().TimeCodeType, 1);
  EXPECT_EQ(Parts(*app).Timecode().Type(), TimeCodeMtc);
  EXPECT_EQ(settings().TimeCodeItem(), 1);
  settings().SetTimeCodeItem(0);
  EXPECT_EQ(Parts(*app).Timecode().Type(), TimeCodeSmpte);
  // An index past the last item is ignored, so the type stays at the 0 chosen just before.
  settings().SetTimeCodeItem(2);  // not an item
  EXPECT_EQ(app->Env().TimeCodeType, 0);
}

TEST_F(SystemSettingsTest, PortAddressSplitsIntoNetSubNetAndUniverse) {
  struct Case {
    int address;
    PortAddressItems items;
  };
  // An address is net * 256 + subnet * 16 + universe: 1 * 256 + 10 * 16 + 3 = 419. The largest,
  // 0x7FFF, is net 127 with 15 and 15. Each case is taken apart and joined again, so the two
  // functions must be exact inverses.
  for (const Case& c : {Case{419, {1, 10, 3}}, Case{0, {0, 0, 0}}, Case{5, {0, 0, 5}},
                        Case{0x7FFF, {127, 15, 15}}}) {
    EXPECT_EQ(SystemSettings::SplitPortAddress(c.address), c.items) << c.address;
    EXPECT_EQ(SystemSettings::JoinPortAddress(c.items), c.address) << c.address;
  }
}

TEST_F(SystemSettingsTest, PortAddressesReachTheRunningNodeAtOnce) {
  ASSERT_FALSE(OnRealNetwork()) << "starts the Art-Net node: run inside `unshare -n`";
  Start(true);
  ASSERT_NE(Parts(*app).Artnet(), nullptr);
  EXPECT_EQ(settings().InputPortAddress(), (PortAddressItems{0, 0, kDefaultRxUniverse}));
  // 256 + 160 + 3 = 419 must show both in the settings and in the running node, with no dialog
  // closed and no restart in between.
  settings().SetOutputPortAddress({1, 10, 3});
  EXPECT_EQ(app->Env().TxUniverse, 419);
  EXPECT_EQ(Parts(*app).Artnet()->OutUniverse(0), 419u);
  // 15 * 16 + 1 = 241; the input side has its own address and leaves the output alone.
  settings().SetInputPortAddress({0, 15, 1});
  EXPECT_EQ(app->Env().RxUniverse, 241);
  EXPECT_EQ(Parts(*app).Artnet()->InUniverse(0), 241u);
  // rfind with position 0 finds the prefix only at the very start of the text.
  EXPECT_EQ(settings().IpAddressText().rfind(settings_text::kIpAddressPrefix, 0), 0u);
  // No other node exists on the isolated network, so the list stays empty, and index 0 must then
  // be refused or give an empty text rather than be read.
  settings().ScanNodes();
  EXPECT_TRUE(settings().NodeLines().empty());
  EXPECT_FALSE(settings().CanShowNode(0));
  EXPECT_EQ(settings().NodeDetails(0), "");
}

TEST_F(SystemSettingsTest, SerialPortShowsItsCodesAndStoresOnlyWhatIsChosen) {
  Start();
  env().ComParamA[0] = 11;  // no item: shown as 9600
  // Shown again so that the controls load the planted code; item 3 appears for it although that
  // item's own code is 12.
  settings().Show();
  // Ports 2 and up name a file that does not exist, so only port 1 is offered.
  EXPECT_EQ(settings().SerialPortItems(), std::vector<std::string>{"1"});
  EXPECT_EQ(settings().SerialPortItem(), 0);
  EXPECT_EQ(settings().BaudItem(), 3);
  EXPECT_EQ(PackedCopy(env().ComParamA[0]), 11) << "opening the dialog stored the speed shown";
  settings().SetSerialPortItem(0);
  EXPECT_EQ(PackedCopy(env().ComParamA[0]), 11) << "choosing the port stored the speed shown";

  // Indexed by item. The codes have gaps at 8 and 11, so they cannot be computed from the item.
  // The last item, -1, switches the port off and with it the parity and stop controls.
  const int16_t codes[] = {7, 9, 10, 12, 13, 14, 15, 16, -1};
  for (int item = 0; item < 9; ++item) {
    settings().SetBaudItem(item);
    EXPECT_EQ(PackedCopy(env().ComParamA[0]), codes[item]) << item;
    EXPECT_EQ(settings().BaudItem(), item);
    EXPECT_EQ(settings().ParityAndStopEnabled(), item != 8) << item;
  }

  struct ParityCase {
    int16_t b;
    int item;
  };
  // Bit 3 says whether there is parity, and bit 4 then picks item 1 over item 2. So 0x10, with bit
  // 4 alone, still shows item 0, while 0x08 and 0x28 both show item 2: bit 5 makes no difference
  // to what is shown.
  for (const ParityCase c : {ParityCase{0x00, 0}, ParityCase{0x10, 0}, ParityCase{0x18, 1},
                             ParityCase{0x08, 2}, ParityCase{0x28, 2}}) {
    env().ComParamB[0] = c.b;
    EXPECT_EQ(settings().ParityItem(), c.item) << c.b;
  }
  // Starts with all six low bits set, to prove that a choice replaces the old parity bits and
  // keeps the rest: 0x3F without bits 3..5 is 0x07, and item 1 adds 0x18, giving 0x1F. Item 2 adds
  // only 0x08, giving 0x0F.
  env().ComParamB[0] = 0x3F;
  settings().SetParityItem(1);
  EXPECT_EQ(PackedCopy(env().ComParamB[0]), 0x1F);  // bits 3..5 cleared, EVEN set
  settings().SetParityItem(2);
  EXPECT_EQ(PackedCopy(env().ComParamB[0]), 0x0F);
  settings().SetParityItem(0);
  EXPECT_EQ(PackedCopy(env().ComParamB[0]), 0x07);
  // The stop item lives in bit 2 alone: item 0 clears it (0x07 to 0x03) and item 1 sets it again.
  settings().SetStopItem(0);
  EXPECT_EQ(PackedCopy(env().ComParamB[0]), 0x03);
  EXPECT_EQ(settings().StopItem(), 0);
  settings().SetStopItem(1);
  EXPECT_EQ(PackedCopy(env().ComParamB[0]), 0x07);
  EXPECT_EQ(settings().StopItem(), 1);
}

// The whole path: page 2 F1 shows the dialog; the ports take its settings when it closes.
TEST_F(SystemSettingsTest, ClosingTheDialogReopensTheSerialPorts) {
  Start();
  // IsOpen counts ports from 1, while ComParamA counts them from 0, so both speak of the same port
  // here.
  ASSERT_TRUE(Parts(*app).VenueDevices().Serial.IsOpen(1));
  host.whileSettingsOpen = [](SystemSettings& s) { s.SetBaudItem(8); };  // "< 無効 >"
  // F9 brings up page 2. It is pressed only once: the page is still there for the second F1 below.
  app->Router().KeyDown(vk::F9, 0);
  app->Router().KeyDown(vk::F1, 0);
  EXPECT_EQ(host.settingsShown, 1);
  EXPECT_EQ(PackedCopy(env().ComParamA[0]), -1);
  EXPECT_FALSE(Parts(*app).VenueDevices().Serial.IsOpen(1));

  host.whileSettingsOpen = [](SystemSettings& s) {
    // The -1 stored by the first visit is still in force, so this visit begins with parity and
    // stop disabled.
    EXPECT_FALSE(s.ParityAndStopEnabled());
    s.SetBaudItem(3);
  };
  app->Router().KeyDown(vk::F1, 0);
  EXPECT_EQ(host.settingsShown, 2);
  EXPECT_TRUE(Parts(*app).VenueDevices().Serial.IsOpen(1));
}

// A power cut after the dialog closed brings none of the old settings back: the INI files
// and the ENV record are on the disk when it closes, not only when the program ends. A port
// nobody touched keeps its speed code.
TEST_F(SystemSettingsTest, ClosingTheDialogWritesTheSettings) {
  Start();
  env().ComParamA[0] = 11;  // no item
  // One change of each kind: some land in the ENV record, some in the INI files, and the area in
  // both. The planted speed code 11 is left untouched on purpose.
  host.whileSettingsOpen = [](SystemSettings& s) {
    s.SetAutoStart(true);
    s.SetOutputPortAddress({1, 10, 3});
    s.SetAreaItem(5);
    s.SetTimeCodeItem(1);
  };
  app->Router().KeyDown(vk::F9, 0);
  app->Router().KeyDown(vk::F1, 0);
  ASSERT_EQ(host.settingsShown, 1);

  EnvRecord stored{};
  // Read from the disk and not from the running program, whose memory would hold the new values
  // even if nothing had been written.
  const auto file = ReadWholeFile(DataFilePath(dir.path(), DataFile::Env));
  // The size must match exactly before the bytes are copied over the record.
  ASSERT_TRUE(file && file->size() == sizeof stored);
  std::memcpy(&stored, file->data(), sizeof stored);
  EXPECT_EQ(PackedCopy(stored.AutoStart), 1);
  EXPECT_EQ(PackedCopy(stored.AreaNoCopy), 5);
  EXPECT_EQ(PackedCopy(stored.ComParamA[0]), 11);
  // Both INI files carry these keys and must agree; the default -1 would show a key that was never
  // written.
  for (const char* name : {"MRVQDAT.INI", "QZT.INI"}) {
    IniFile ini(dir.Path(name));
    EXPECT_EQ(ini.ReadInteger(kGeneral, "TxUniverse", -1), 419) << name;
    EXPECT_EQ(ini.ReadInteger(kGeneral, "AreaNo", -1), 5) << name;
    EXPECT_EQ(ini.ReadInteger(kTimeCodeSection, "CodeType", -1), 1) << name;
  }
}

// Start-up reads ServerList1 .. ServerList10: the list takes no eleventh server, so every
// server written comes back.
TEST_F(SystemSettingsTest, SntpListKeepsToTheKeysStartUpReads) {
  Start();
  ASSERT_EQ(settings().ServerLines().size(), 4u);
  // The four default servers leave room for numbers 5 to 10, which fills the list.
  for (int n = 5; n <= kSntpServerKeys; ++n) settings().AddServer("ntp" + std::to_string(n) + ".example");
  ASSERT_EQ(settings().ServerLines().size(), static_cast<std::size_t>(kSntpServerKeys));
  EXPECT_FALSE(settings().CanAddServer("ntp11.example"));
  // Added without heeding CanAddServer: the method itself has to refuse, not just the button.
  settings().AddServer("ntp11.example");
  EXPECT_EQ(settings().ServerLines().size(), static_cast<std::size_t>(kSntpServerKeys));
  // A copy taken before the dialog runs, to compare with what is read back afterwards, order
  // included.
  const std::vector<std::string> shown = settings().ServerLines();
  app->Router().KeyDown(vk::F9, 0);
  app->Router().KeyDown(vk::F1, 0);  // shown and closed: the list is written
  EXPECT_EQ(app->Env().ReadSntpServerList(), shown);
  settings().SetServerItem(0);
  // Removing one entry makes room again, so the limit depends on the current count.
  settings().DeleteServer();
  EXPECT_TRUE(settings().CanAddServer("ntp11.example"));
}

// The settings' saves copy under the engine lock and write outside it: a save held in the
// open() of its temporary file leaves the lock free. The cue capacity follows the file only
// once it is written.
TEST_F(SystemSettingsTest, SavesLeaveTheEngineLockFreeWhileTheyWrite) {
  Start();
  struct Case {
    const char* what;
    DataFile file;
    std::function<void()> save;
  };
  const Case cases[] = {
      {"cue capacity", DataFile::Cue,
       [&] {
         // The answer is queued first because ExtendCues asks before it saves.
         host.dialogs.AnswerYes();
         settings().ExtendCues();
       }},
      {"dialog closed", DataFile::Env, [&] { settings().Close(); }},
  };
  for (const Case& c : cases) {
    // The probe takes the engine lock while the save is held up. It can finish only if the saving
    // code has let go of the lock.
    StalledSave stall(DataFilePath(dir.path(), c.file),
                      [&] { Parts(*app).EngineRef().WithLock([](Composition&) {}); });
    ASSERT_TRUE(stall.ok()) << c.what;
    c.save();
    // Without this check a save that never began would pass, since the lock would then be free
    // anyway.
    ASSERT_TRUE(stall.SaveWaited()) << c.what << ": nothing written";
    EXPECT_TRUE(stall.ProbeRanWhileSaveWaited()) << c.what << ": the lock was held while writing";
  }
  // The held-up save did not replace the CUE file, so the capacity in memory must still match the
  // old file and the extension must be on offer again.
  EXPECT_EQ(Parts(*app).Data().Cues.MaxCues, kCueLinesCompatible) << "the CUE file was not written";
  EXPECT_EQ(CueFileSize(), kCueFileSizeCompatible);
  EXPECT_TRUE(settings().CanExtendCues());
}

TEST_F(SystemSettingsTest, OscPortTakesOnlyPortsUpTo49151) {
  Start();
  struct Case {
    const char* text;
    bool accepted;
  };
  // 49151 is the last port taken and 49152 the first refused; 0 is allowed. The whole text must be
  // a number, so "80x" fails although it begins with one.
  for (const Case c : {Case{"49151", true}, Case{"49152", false}, Case{"-5", false},
                       Case{"abc", false}, Case{"", false}, Case{"80x", false}, Case{"0", true},
                       Case{"9000", true}}) {
    // Taken anew for each case: a refused text must leave the port accepted last, for instance
    // "49151" after "49152" is tried.
    const std::string before = settings().OscPortText();
    EXPECT_EQ(settings().ApplyOscPort(c.text), c.accepted) << c.text;
    if (c.accepted) {
      EXPECT_EQ(settings().OscPortText(), c.text);
      // A new IniFile for each case reads what is on the disk at that moment.
      EXPECT_EQ(IniFile(dir.Path("MRVQDAT.INI")).ReadString(kOscSection, kLocalPortKey, ""), c.text);
    } else {
      EXPECT_EQ(settings().OscPortText(), before) << c.text;
    }
  }
}

// The device indexes live in the INI files only: they are written at once, and a new input
// device leaves the time code initialised with its type.
TEST_F(SystemSettingsTest, MidiDeviceChoicesAreStoredAtOnce) {
  // A name stored before would choose its device over the new index: the choice replaces it.
  IniFile(dir.Path("MRVQDAT.INI")).WriteString(kMidiPortSection, kInNameKey, "old:out");
  Start();
  ASSERT_EQ(app->Env().DataSetIni.ReadString(kMidiPortSection, kInNameKey, ""), "old:out");
  // A type other than the initial one, so that the check below can tell a time code that kept its
  // type from one that went back to the start value.
  settings().SetTimeCodeItem(1);
  settings().SetMidiInItem(2);
  settings().SetMidiOutItem(1);
  settings().SetMscIdItem(111);
  for (const char* file : {"QZT.INI", "MRVQDAT.INI"}) {
    IniFile ini(dir.Path(file));
    // The defaults -1 and "?" are values the dialog does not store here, so a missing key cannot
    // pass for a written one.
    EXPECT_EQ(ini.ReadInteger(kMidiPortSection, kInDriverKey, -1), 2) << file;
    EXPECT_EQ(ini.ReadInteger(kMidiPortSection, kOutDriverKey, -1), 1) << file;
    EXPECT_EQ(ini.ReadString(kMidiPortSection, kInNameKey, "?"), "") << file;
  }
  EXPECT_EQ(settings().MidiInItem(), 2);
  EXPECT_EQ(Parts(*app).Timecode().Type(), TimeCodeMtc);
  EXPECT_EQ(app->Env().MSC_ID_No, 111);
  // 111 was accepted and 112 is not, so the previous number stays.
  settings().SetMscIdItem(112);  // not an item
  EXPECT_EQ(app->Env().MSC_ID_No, 111);
}

TEST_F(SystemSettingsTest, CueCapacityExtendsAndReducesWithItsQuestions) {
  Start();
  ASSERT_TRUE(settings().CanExtendCues());
  ASSERT_FALSE(settings().CanReduceCues());
  // Answering no must change nothing: the capacity is still the compatible one.
  host.dialogs.AnswerNo();
  settings().ExtendCues();
  EXPECT_EQ(Parts(*app).Data().Cues.MaxCues, kCueLinesCompatible);

  host.dialogs.AnswerYes();
  settings().ExtendCues();
  // Memory, the Extended mark and the file size have to change together, as the record count and
  // the file must describe the same layout.
  EXPECT_EQ(Parts(*app).Data().Cues.MaxCues, kCueLinesMax);
  EXPECT_EQ(Parts(*app).Data().Cues.Extended, 1);
  EXPECT_EQ(CueFileSize(), kCueFileSizeExtended);
  EXPECT_TRUE(Asked(kExtendCuesDone));
  EXPECT_FALSE(settings().CanExtendCues());

  // A program of 2500 lines: the second question; no keeps 9999.
  for (int i = 0; i < 2500; ++i) Parts(*app).Data().Cues.Lines[0][i].Type = CueTypeBlank;
  // Answers are used in the order queued: yes to reducing, then no to the question about long
  // programs. That no must leave both the memory and the file extended.
  host.dialogs.AnswerYes();
  host.dialogs.AnswerNo();
  settings().ReduceCues();
  EXPECT_TRUE(Asked(kAskReduceCues));
  EXPECT_TRUE(Asked(kAskReduceCuesLongPrograms));
  EXPECT_EQ(Parts(*app).Data().Cues.MaxCues, kCueLinesMax);
  EXPECT_EQ(CueFileSize(), kCueFileSizeExtended);

  // The 2500 lines are still there, so both questions come again and need an answer each.
  host.dialogs.AnswerYes();
  host.dialogs.AnswerYes();
  settings().ReduceCues();
  EXPECT_EQ(Parts(*app).Data().Cues.MaxCues, kCueLinesCompatible);
  EXPECT_EQ(Parts(*app).Data().Cues.Extended, 0);
  EXPECT_EQ(CueFileSize(), kCueFileSizeCompatible);
  EXPECT_TRUE(Asked(kReduceCuesDone));
  // No queued answer is left over, so each expected question was really asked.
  EXPECT_TRUE(host.dialogs.ScriptUsedUp());
}

TEST_F(SystemSettingsTest, SntpServerListEditsReachTheClient) {
  Start();
  // The running client itself, so that each edit is seen to take effect without closing the
  // dialog.
  SntpClient& client = *Parts(*app).VenueDevices().Sntp;
  const std::vector<std::string> defaults(std::begin(kDefaultSntpServers), std::end(kDefaultSntpServers));
  ASSERT_EQ(settings().ServerLines(), defaults);
  // No entry has been chosen yet, so there is nothing to delete or move.
  EXPECT_FALSE(settings().CanDeleteServer());
  EXPECT_FALSE(settings().CanMoveServerUp());

  settings().SetServerItem(1);
  // Defaults 0, 1, 2, 3 become 1, 0, 2, 3. The selection moves along with its entry to index 0,
  // where a further move up is not possible.
  settings().MoveServerUp();
  EXPECT_EQ(settings().ServerItem(), 0);
  EXPECT_EQ(client.Servers()[0], defaults[1]);
  EXPECT_FALSE(settings().CanMoveServerUp());
  settings().SetServerItem(2);
  // Index 2 swaps with index 3, giving 1, 0, 3, 2, and the selection follows to the end of the
  // list.
  settings().MoveServerDown();
  EXPECT_EQ(settings().ServerItem(), 3);
  EXPECT_FALSE(settings().CanMoveServerDown());
  EXPECT_EQ(client.Servers(), (std::vector<std::string>{defaults[1], defaults[0], defaults[3], defaults[2]}));

  // Removes the selected last entry, default 2. Afterwards nothing can be deleted until an entry
  // is chosen again, so a repeated press does not remove a neighbour.
  settings().DeleteServer();
  EXPECT_EQ(client.Servers().size(), 3u);
  EXPECT_FALSE(settings().CanDeleteServer());
  EXPECT_FALSE(settings().CanAddServer(""));
  settings().AddServer("ntp.example");
  settings().AddServer("ntp.example");  // already listed
  EXPECT_EQ(client.Servers(), (std::vector<std::string>{defaults[1], defaults[0], defaults[3], "ntp.example"}));
  EXPECT_EQ(settings().ServerLines(), client.Servers());
}

TEST_F(SystemSettingsTest, TestQueryAddsExactlyOneLogLineEvenWhenItFails) {
  ASSERT_FALSE(OnRealNetwork()) << "asks a time server: run inside `unshare -n`";
  Start();
  // No server can answer on the isolated network; the short limit keeps the failing query from
  // holding up the test.
  Parts(*app).VenueDevices().Sntp->SetTimeout(std::chrono::milliseconds(200));
  settings().SetServerItem(1);
  ASSERT_TRUE(settings().CanTestServer());
  const std::size_t before = settings().LogLines().size();
  const std::string line = settings().TestServer();
  // Fatal on a mismatch, because back() on an empty list would be undefined.
  ASSERT_EQ(settings().LogLines().size(), before + 1);
  EXPECT_EQ(settings().LogLines().back(), line);
  EXPECT_NE(line.find("  " + settings().ServerLines()[1]), std::string::npos) << line;
  settings().ClearLog();
  EXPECT_TRUE(settings().LogLines().empty());
  // With no selection the query returns an empty text and adds no line, even though the button's
  // state was not heeded.
  settings().SetServerItem(-1);
  EXPECT_FALSE(settings().CanTestServer());
  EXPECT_EQ(settings().TestServer(), "");
  EXPECT_TRUE(settings().LogLines().empty());
}

TEST_F(SystemSettingsTest, AdvancedAndGeneralSettingsReachTheirOwners) {
  Start();
  // The part count belongs to the composition, so it is read under the engine lock: 5 parts with
  // the extension, 3 without.
  auto parts = [&] { return Parts(*app).EngineRef().WithLock([](Composition& c) { return c.ChasePartCount(); }); };
  settings().SetExChasePart(true);
  EXPECT_TRUE(app->Env().ExChasePart);
  EXPECT_EQ(parts(), 5);
  settings().SetExChasePart(false);
  EXPECT_EQ(parts(), 3);

  EXPECT_EQ(settings().DisplayIntervalItem(), 1);  // 60 ms
  // The item is a position in a list of intervals, not a time: item 1 stands for 60 ms and item 4
  // for 200.
  settings().SetDisplayIntervalItem(4);
  EXPECT_EQ(app->Env().DispInterval, 200);

  settings().SetBuzzer(false);
  EXPECT_FALSE(app->Screen().BeepEnabled());
  EXPECT_EQ(PackedCopy(env().Buzzer), 0);
  // The stored flag has the opposite sense of the control: not asking is stored as true.
  settings().SetAskClose(false);
  EXPECT_TRUE(app->Env().NotAskClose);
  settings().SetContactModeItem(1);
  EXPECT_EQ(PackedCopy(env().ExtInputs), 1);
  EXPECT_EQ(settings().ContactModeItem(), 1);

  settings().SetAreaItem(0);
  EXPECT_EQ(app->Env().AreaNo, 0);
  // One item for each area, so the list and the area table keep the same length.
  EXPECT_EQ(settings().AreaItems().size(), static_cast<std::size_t>(kAreaCount));
  EXPECT_EQ(settings().AreaLabel().front(), ' ');
  EXPECT_NE(settings().AreaLabel().find('/'), std::string::npos);

  settings().Help();
  EXPECT_EQ(host.helpContexts, std::vector<int>{1008});
}

}  // namespace
}  // namespace qzt
