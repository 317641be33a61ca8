// MIDI, MIDI Machine Control and RS-232 cues: the exact bytes that reach the devices.
#include "CueActionFixture.h"

namespace qzt::testkit {
namespace {

// The status byte is parameter 0 plus the zero-based channel: 0x90 with channel 9 gives 0x99. The
// third cue has message 0 and must be dropped as a whole, not sent as a bare 0x03.
TEST_F(CueActionTest, MidiCueAddsChannelToStatus) {
  Fire(CueTypeMidi, {0x90, 9, 60, 127});
  Fire(CueTypeMidi, {0xB0, 0, 7, 100});
  Fire(CueTypeMidi, {0x00, 3, 1, 2});  // message 0: none
  EXPECT_EQ(midi.shortMessages, (std::vector<Bytes>{{0x99, 60, 127}, {0xB0, 7, 100}}));
}

TEST_F(CueActionTest, ClosedMidiOutputGetsNothing) {
  midi.open = false;
  Fire(CueTypeMidi, {0x90, 0, 60, 127});
  Fire(CueTypeMmcStop, {0x7F});
  EXPECT_TRUE(midi.shortMessages.empty());
  EXPECT_TRUE(midi.sysEx.empty());
}

TEST_F(CueActionTest, MmcLocateSendsPatchedTemplate) {
  // Parameter 0 becomes the device byte at index 2. The first time value goes out as 0x61, that is
  // 0x60 plus 1, while 2, 3 and 4 are copied unchanged and the byte after them stays 0.
  Fire(CueTypeMmcLocate, {0x01, 1, 2, 3, 4});
  Fire(CueTypeMmcPlay, {0x01});
  ASSERT_EQ(midi.sysEx.size(), 2u);
  EXPECT_EQ(midi.sysEx[0],
            (Bytes{0xF0, 0x7F, 0x01, 0x06, 0x44, 0x06, 0x01, 0x61, 0x02, 0x03, 0x04, 0x00, 0xF7}));
  EXPECT_EQ(midi.sysEx[1], (Bytes{0xF0, 0x7F, 0x01, 0x06, 0x02, 0xF7}));
}

TEST_F(CueActionTest, SerialCuesSendExactBytesToTheirPort) {
  struct Case {
    const char* what;
    int16_t type;
    Bytes param;  // P0 = port 2, so the bytes go to port 3
    Bytes expected;
  };
  Bytes fifteen;
  for (int i = 1; i <= 15; ++i) fifteen.push_back(static_cast<uint8_t>(i));
  // The count claims 200 bytes, but after the port and count bytes the line has room for fifteen.
  // The send has to stop there and not read on past the parameter field.
  Bytes overlong = {2, 200};
  overlong.insert(overlong.end(), fifteen.begin(), fifteen.end());
  Bytes search = {2};
  // Bytes 1 to 4 carry the frame number as one 32-bit value; 1234 is sent zero-padded to seven
  // digits, as 0001234.
  search.resize(5);
  SetParamU32(search.data() + 1, 1234);
  const Case cases[] = {
      {"text", CueTypeSerialText, Text("PWR ON", {2}), BytesOf("PWR ON\r")},
      {"empty text", CueTypeSerialText, Text("", {2}), {0x00}},
      {"binary", CueTypeSerialBinary, {2, 3, 0xAA, 0x00, 0x55, 0x77}, {0xAA, 0x00, 0x55}},
      {"binary count 0", CueTypeSerialBinary, {2, 0, 0xAA}, {}},
      {"count beyond the line", CueTypeSerialBinary, overlong, fifteen},
      {"player stop", CueTypePlayerStop, {2}, BytesOf("SA\r")},
      {"player play", CueTypePlayerPlay, {2}, BytesOf("PL 1VD\r")},
      {"player search", CueTypePlayerSearch, search, BytesOf("0VD SA FR0001234SE\r")},
      {"projector on", CueTypeProjectorOn, {2}, {0x02, 'P', 'O', 'N', 0x03}},
      {"projector off", CueTypeProjectorOff, {2}, {0x02, 'P', 'O', 'F', 0x03}},
      {"XV-S1100", CueTypeXvs1100, {2, 'A', 'B', 'C', '1', '2', '3', '4', '5', '6'},
       BytesOf("\x02>ABCc123456  DC\x03")},
  };
  for (const Case& c : cases) {
    // Assigning in place gives each case a clean recording while the device pointer held by the
    // actions stays valid.
    serial = RecordingSerial{};
    serial[3].open = true;
    Fire(c.type, c.param);
    EXPECT_EQ(serial[3].written, c.expected) << c.what;
    // The limit is at most one write and not exactly one, because the case with count 0 sends
    // nothing.
    EXPECT_LE(serial[3].writes.size(), 1u) << c.what << ": one write per cue";
    for (int port : {1, 2, 4, 5, 6, 7, 8}) EXPECT_TRUE(serial[port].written.empty()) << c.what;
  }
  EXPECT_TRUE(serial.invalidPorts.empty());
}

TEST_F(CueActionTest, ClosedPortGetsDeviceCommandsOnlyForProjectors) {
  // No port is opened in this test, and parameter 0 selects port 1 throughout.
  Fire(CueTypeSerialText, Text("PWR ON", {0}));
  Fire(CueTypeSerialBinary, {0, 1, 0xAA});
  Fire(CueTypePlayerPlay, {0});
  Fire(CueTypeXvs1100, {0, 'A', 'B', 'C'});
  EXPECT_TRUE(serial[1].written.empty());
  // Projector commands are handed to the port layer whether or not the port is open.
  Fire(CueTypeProjectorOn, {0});
  EXPECT_EQ(serial[1].written, (Bytes{0x02, 'P', 'O', 'N', 0x03}));
}

TEST_F(CueActionTest, PortOutsideOneToEightIsIgnored) {
  // With all the ports open, only the range check can stop these cues. A parameter of 8 means port
  // 9, one past the last.
  for (int port = 1; port <= kSerialPorts; ++port) serial[port].open = true;
  for (int16_t type : {CueTypeSerialText, CueTypeSerialBinary, CueTypePlayerStop,
                       CueTypeProjectorOn, CueTypeXvs1100, CueTypeV730On}) {
    Fire(type, {8, 1, 'A'});
  }
  // 0xFF addresses all open ports for the V730 cues only; for a player command it is just another
  // port out of range.
  Fire(CueTypePlayerStop, {0xFF});
  EXPECT_TRUE(serial.invalidPorts.empty());
  for (const auto& port : serial.ports) {
    EXPECT_TRUE(port.written.empty());
    EXPECT_TRUE(port.controlLines.empty());
  }
}

// Play and stop cues both mark their port as having a player, so ports 1 and 5 are marked and the
// text cue leaves port 2 unmarked. The earlier bytes are cleared so that what remains was written
// by the blackout.
TEST_F(CueActionTest, BlackoutStopsEveryMarkedOpenPlayerOnce) {
  serial[1].open = true;
  serial[2].open = true;
  serial[5].open = true;
  Fire(CueTypePlayerPlay, {0});
  Fire(CueTypePlayerStop, {4});
  Fire(CueTypeSerialText, Text("X", {1}));  // port 2 carries no player mark
  for (int port : {1, 2, 5}) serial[port].written.clear();
  actions.BlackoutDevices();
  actions.BlackoutDevices();  // the marks are gone: nothing more
  EXPECT_EQ(serial[1].written, BytesOf("SA\r"));
  EXPECT_TRUE(serial[2].written.empty());
  EXPECT_EQ(serial[5].written, BytesOf("SA\r"));
}

TEST_F(CueActionTest, V730TogglesOnlyWhenPowerIsInTheOtherState) {
  serial[1].open = true;
  serial[1].modemStatus = kModemStatusPower;  // already on
  serial[2].open = true;                      // off
  // Port 1 already has power and port 2 has none, so the first pair of cues asks for the state
  // each port is in. The second pair asks for the opposite and must act once on each port.
  Fire(CueTypeV730On, {0});
  EXPECT_TRUE(serial[1].controlLines.empty());
  EXPECT_FALSE(actions.SerialBusy());
  Fire(CueTypeV730Off, {1});
  EXPECT_TRUE(serial[2].controlLines.empty());

  Fire(CueTypeV730On, {1});
  Fire(CueTypeV730Off, {0});
  EXPECT_EQ(serial[1].controlLines, (std::vector<int>{2}));
  EXPECT_EQ(serial[2].controlLines, (std::vector<int>{2}));
  EXPECT_TRUE(serial[1].written.empty());
}

TEST_F(CueActionTest, V730ForEveryOpenPort) {
  for (int port : {1, 3, 8}) serial[port].open = true;
  serial[3].modemStatus = kModemStatusPower;
  // Each open port is judged by its own power status, so port 3, which is already on, is left
  // alone while 1 and 8 are switched.
  Fire(CueTypeV730On, {0xFF});
  EXPECT_EQ(serial[1].controlLines, (std::vector<int>{2}));
  EXPECT_TRUE(serial[3].controlLines.empty());
  EXPECT_EQ(serial[8].controlLines, (std::vector<int>{2}));
  for (int port : {2, 4, 5, 6, 7}) EXPECT_TRUE(serial[port].controlLines.empty());
}

TEST_F(CueActionTest, V730WaitKeepsSerialBusyFor24Cycles) {
  serial[4].open = true;
  Fire(CueTypeV730On, {3});
  EXPECT_TRUE(actions.SerialBusy());
  // Each service call counts as one cycle: the wait still holds after 23 and ends on the 24th.
  Service(23);
  EXPECT_TRUE(actions.SerialBusy());
  Service(1);
  EXPECT_FALSE(actions.SerialBusy());
}

// Neither the cue for all ports nor the one for a single closed port may start the wait, or
// SerialBusy would stay set with nothing switched.
TEST_F(CueActionTest, V730WithoutAnyOpenPortDoesNothing) {
  Fire(CueTypeV730On, {0xFF});
  Fire(CueTypeV730On, {0});
  for (const auto& port : serial.ports) EXPECT_TRUE(port.controlLines.empty());
  EXPECT_FALSE(actions.SerialBusy());
}

}  // namespace
}  // namespace qzt::testkit
