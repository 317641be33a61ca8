// The devices as the running core uses them: OSC datagrams through the real listener reach
// the run screen and the status line; MIDI through a private JACK server carries show
// control GO, time code and what the cues send, and the close ends every note.
#include "app/RemoteDevices.h"

#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <thread>

#include "JackServer.h"
#include "SerialPortsOff.h"
#include "TempFolder.h"
#include "app/AppParts.h"
#include "app/Application.h"
#include "app/ScriptedHost.h"
#include "io/ArtnetTestNetwork.h"
#include "io/midi/JackMidiPeer.h"
#include "io/midi/RecordingQuarterFrameSink.h"
#include "io/osc/OscDatagram.h"
#include "util/IniFile.h"

namespace qzt {
namespace {

using Bytes = std::vector<uint8_t>;

class RemoteDevicesTest : public ::testing::Test {
 protected:
  void SetUp() override {
    QZT_SKIP_WITHOUT_JACK();
    ASSERT_FALSE(OnRealNetwork()) << "run inside `unshare -n`";
    // The server comes first, then the peer as its client, and the application last, because the
    // peer's port names have to be in the settings before the program is created.
    jack_ = std::make_unique<JackServer>();
    ASSERT_TRUE(jack_->ready());
    peer_ = std::make_unique<JackMidiPeer>();
    ASSERT_TRUE(peer_->ok());
    // MIDI over JACK; the output is the peer's input and the input the peer's output, chosen
    // by their names over device indexes that are past the lists.
    IniFile program(dir_.path() + "QZT.INI");
    program.WriteString(kMidiPortSection, kMidiApiKey, "jack");
    KeepOffRealSerialPorts(dir_.path());
    IniFile dataSet(dir_.path() + "MRVQDAT.INI");
    dataSet.WriteInteger(kOscSection, kLocalPortKey, 8000);
    dataSet.WriteInteger(kMidiPortSection, kOutDriverKey, 9);
    dataSet.WriteString(kMidiPortSection, kOutNameKey, peer_->InPortName());
    dataSet.WriteInteger(kMidiPortSection, kInDriverKey, 9);
    dataSet.WriteString(kMidiPortSection, kInNameKey, peer_->OutPortName());
    AppOptions options;
    options.ProgramFolder = dir_.path();
    options.InitIfMissing = true;
    options.StartArtnet = false;
    app_ = std::make_unique<Application>(options, host_);
    app_->FormCreate();
    app_->SetMtcSink(&sink_);
    // Program 1: cue 1 a blank line, cue 2 an MMC stop to all devices.
    CueLine* lines = Parts(*app_).Data().Cues.Lines[0];
    lines[0].Type = CueTypeBlank;
    // Cue numbers are stored times ten: 10 is the cue that OSC addresses as 1 and the message
    // panel shows as "1. ".
    lines[0].CueNo = 10;
    lines[1].Type = CueTypeMmcStop;
    lines[1].CueNo = 20;
    lines[1].StartTime = 100;
    // The device ID of the MMC message, where 0x7F addresses all devices; it comes back as the
    // third byte of the SysEx the peer receives.
    lines[1].Param[0] = 0x7F;
    app_->FormShow();
  }
  void TearDown() override {
    // TearDown also runs after a skipped or failed SetUp, when app_ may still be null, and after a
    // test that has closed the program itself.
    if (app_ && !app_->Closing()) app_->FormClose();
  }

  // Ticks until `done` holds (at most 10 s).
  template <class F>
  bool TickUntil(F done) {
    // The condition is tested before the first tick, so one that already holds costs no tick. The
    // short sleep leaves time for the JACK and socket traffic between ticks.
    auto end = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (!done()) {
      if (std::chrono::steady_clock::now() > end) return false;
      app_->Tick();
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return true;
  }
  void SendOsc(const OscDatagram& d) {
    // The count is taken before sending, so a datagram that arrives at once still raises it above
    // this value.
    const uint64_t before = Parts(*app_).Remote()->Osc()->Received();
    int s = ::socket(AF_INET, SOCK_DGRAM, 0);
    sockaddr_in to{};
    to.sin_family = AF_INET;
    to.sin_port = htons(static_cast<uint16_t>(Parts(*app_).Remote()->Osc()->BoundPort()));
    to.sin_addr.s_addr = htonl(kLoopbackIp);
    ::sendto(s, d.bytes.data(), d.bytes.size(), 0, reinterpret_cast<sockaddr*>(&to), sizeof to);
    ::close(s);
    // A fatal failure here leaves only this helper, not the test that called it.
    ASSERT_TRUE(TickUntil([&] { return Parts(*app_).Remote()->Osc()->Received() > before; }));
    app_->Tick();  // the steps it queued
  }
  CueRunnerState Run() {
    // The state is copied out while the engine lock is held, so the caller can compare its fields
    // as one snapshot.
    return Parts(*app_).EngineRef().WithLock([&](Composition&) { return Parts(*app_).Context().runner.State(); });
  }
  bool RunOpen() {
    return Parts(*app_).EngineRef().WithLock([&](Composition&) { return Parts(*app_).Context().runner.IsOpen(); });
  }

  // Members are destroyed in reverse order: the application goes first, while the host and sink it
  // was given still exist, and the JACK server goes last, after its peer.
  std::unique_ptr<JackServer> jack_;
  std::unique_ptr<JackMidiPeer> peer_;
  TempFolder dir_;
  ScriptedHost host_;
  RecordingQuarterFrameSink sink_;
  std::unique_ptr<Application> app_;
};

TEST_F(RemoteDevicesTest, OscTriggerCommandOpensTheTriggerRunAndStepsIt) {
  ASSERT_TRUE(Parts(*app_).Remote()->Osc()->Active());
  EXPECT_EQ(Parts(*app_).Remote()->Osc()->BoundPort(), 8000);

  SendOsc(OscDatagram::Message("/morvath/trg", ",ii", {1, 1}));
  EXPECT_EQ(host_.message, "OSC: trg 1    1. ");
  ASSERT_TRUE(RunOpen());
  CueRunnerState s = Run();
  EXPECT_EQ(s.Clock, ClockTrigger);
  EXPECT_EQ(s.Kind, RunKindRemote);
  // TopCue and EndCue are line indexes from 0, so 0 to 1 spans both cues of program 1. The blank
  // first cue sends nothing, which is why the peer has received no message yet.
  EXPECT_EQ(s.TopCue, 0);
  EXPECT_EQ(s.EndCue, 1);
  EXPECT_TRUE(peer_->Received().empty());

  // The started trigger run is moved to cue 2 and stepped by Enter: its MMC stop goes out.
  ASSERT_TRUE(peer_->WaitConnected(true));
  // The cue number travels as a float this time and as an integer before; both forms are accepted.
  SendOsc(OscDatagram::Message("/morvath/trg", ",if", {1}, {2.0f}));
  EXPECT_EQ(host_.message, "OSC: trg 1    2. ");
  ASSERT_TRUE(peer_->WaitReceived(1));
  EXPECT_EQ(peer_->Received()[0], (Bytes{0xF0, 0x7F, 0x7F, 0x06, 0x01, 0xF7}));
}

TEST_F(RemoteDevicesTest, ShowControlGoFiresTheExternalEventAndTimeCodeReachesTheReader) {
  ASSERT_TRUE(Parts(*app_).Remote()->Midi().InputOpen());
  ASSERT_TRUE(Parts(*app_).Remote()->Midi().OutputOpen());
  // The argument picks the direction: false before the peer sends, true where it is to receive.
  ASSERT_TRUE(peer_->WaitConnected(false));
  // External input 3 is entry 4: its index from 0 is 2, and the inputs start two entries into the
  // table.
  EventEntry& input3 = Parts(*app_).Data().Events.Entries[2 + 2];
  input3.Program = 0;
  input3.ClockSource = ClockInternal;
  input3.TopLine = 0;
  input3.EndLine = 1;
  input3.Accept = 1;

  Parts(*app_).Mailbox().AcceptInputs = false;
  // A MIDI Show Control GO whose cue number is ASCII text: 0x33 is "3". With inputs not accepted
  // it is still reported, marked as disabled, but opens no run.
  peer_->Send({0xF0, 0x7F, 0x7F, 0x02, 0x01, 0x01, 0x33, 0xF7});
  ASSERT_TRUE(TickUntil([&] { return host_.message == "MSC: ext 3 (disable)"; })) << host_.message;
  EXPECT_FALSE(RunOpen());

  Parts(*app_).Mailbox().AcceptInputs = true;
  // The cue number here is the text "1.5", which names no external input and is answered with the
  // parameter error.
  peer_->Send({0xF0, 0x7F, 0x7F, 0x02, 0x01, 0x01, 0x31, 0x2E, 0x35, 0xF7});
  ASSERT_TRUE(TickUntil([&] { return host_.message == "MSC: ext  ERR:不正なパラメータ"; })) << host_.message;
  peer_->Send({0xF0, 0x7F, 0x05, 0x02, 0x01, 0x01, 0x33, 0xF7});  // another device ID
  peer_->Send({0xF1, 0x12});
  peer_->Send({0xF1, 0x25});
  peer_->Send({0xF0, 0x7F, 0x7F, 0x02, 0x01, 0x01, 0x33, 0xF7});
  ASSERT_TRUE(TickUntil([&] { return host_.message == "MSC: ext 3"; })) << host_.message;
  // The sink gets just the data byte of each quarter frame, without the 0xF1 status, in the order
  // sent.
  EXPECT_EQ(sink_.WaitFor(2), (std::vector<uint8_t>{0x12, 0x25}));
  ASSERT_TRUE(TickUntil([&] { return RunOpen(); }));
  EXPECT_EQ(Run().Program, 0);
}

// What the cue actions send reaches the device byte for byte.
TEST_F(RemoteDevicesTest, MidiCuesSendTheirBytes) {
  ASSERT_TRUE(peer_->WaitConnected(true));
  CueLine* lines = Parts(*app_).Data().Cues.Lines[2];
  // Each row is status, channel from 0, and two data bytes. Status and channel are merged, so 0x90
  // with 1 goes out as 0x91, and a program change (0xC0) drops the unused last byte.
  const uint8_t midi[][4] = {{0x90, 1, 60, 100}, {0xB0, 0, 7, 127}, {0xC0, 2, 5, 0}};
  for (int i = 0; i < 3; ++i) {
    lines[i].Type = CueTypeMidi;
    lines[i].CueNo = static_cast<uint32_t>(10 * (i + 1));
    std::copy(midi[i], midi[i] + 4, lines[i].Param);
  }
  lines[3].Type = CueTypeMmcLocate;
  lines[3].CueNo = 40;
  // Device ID, then hours, minutes, seconds and frames. In the locate message the hour 1 becomes
  // 0x61, because the bits above the hour carry the time code type, and a zero subframe byte is
  // added.
  const uint8_t locate[] = {0x7F, 1, 2, 3, 4};
  std::copy(locate, locate + 5, lines[3].Param);
  // The cues are fired directly by program and line index, without opening a run, so their start
  // times play no part.
  for (int i = 0; i < 4; ++i) Parts(*app_).EngineRef().FireCue(2, i);
  ASSERT_TRUE(peer_->WaitReceived(4));
  EXPECT_EQ(peer_->Received(),
            (std::vector<Bytes>{{0x91, 60, 100},
                                {0xB0, 7, 127},
                                {0xC2, 5},
                                {0xF0, 0x7F, 0x7F, 0x06, 0x44, 0x06, 0x01, 0x61, 0x02, 0x03, 0x04, 0x00, 0xF7}}));
}

TEST_F(RemoteDevicesTest, ClosingTheProgramEndsEveryNote) {
  // The connection must stand before the close, or the messages sent while closing would have no
  // receiver.
  ASSERT_TRUE(peer_->WaitConnected(true));
  app_->FormClose();
  EXPECT_FALSE(Parts(*app_).Remote()->Osc()->Active());
  EXPECT_FALSE(Parts(*app_).Remote()->Midi().OutputOpen());
  ASSERT_TRUE(peer_->WaitReceived(16));
  const auto got = peer_->Received();
  // Controller 123 is All Notes Off, sent once per channel in ascending order: 0xB0 for the first,
  // 0xBF for the sixteenth.
  for (int ch = 0; ch < 16; ++ch) EXPECT_EQ(got[ch], (Bytes{static_cast<uint8_t>(0xB0 + ch), 123, 0}));
}

}  // namespace
}  // namespace qzt
