// The MIDI device layer against a real MIDI service: a private JACK server and a JACK client
// of the test at the other end of the cable.
#include "io/midi/MidiDevices.h"

#include <gtest/gtest.h>

#include <thread>

#include "JackServer.h"
#include "io/midi/JackMidiPeer.h"
#include "io/midi/MidiWire.h"
#include "io/midi/RecordingQuarterFrameSink.h"

namespace qzt {
namespace {

using Bytes = std::vector<uint8_t>;

TEST(MidiDevices, WithoutAnyDeviceEverySendReturnsNotOpen) {
  // No JACK server is named, and the default one does not run in the test namespace.
  MidiDevices midi(MidiApi::Jack);
  midi.OpenMidiOut(0);
  EXPECT_NE(midi.OpenMidiIn(0), 0);
  EXPECT_FALSE(midi.OutputOpen());
  EXPECT_FALSE(midi.InputOpen());
  EXPECT_EQ(midi.MidiShortMsg(0x90, 60, 100), kMidiNotOpen);
  const uint8_t mmc[] = {0xF0, 0x7F, 0x7F, 0x06, 0x02, 0xF7};
  EXPECT_EQ(midi.MidiLongMsg(mmc, sizeof mmc), kMidiNotOpen);
  EXPECT_EQ(midi.MidiSendQuarterFrames(1, 2, 3, 4), kMidiNotOpen);
  // No MIDI at all is no error to show: the status flags say it.
  EXPECT_EQ(midi.TakeOpenError(), "");
  midi.CloseMidiOut();
  midi.CloseMidiIn();
}

class MidiDevicesJackTest : public ::testing::Test {
 protected:
  void SetUp() override {
    QZT_SKIP_WITHOUT_JACK();
    server_ = std::make_unique<JackServer>();
    ASSERT_TRUE(server_->ready()) << "jackd did not start";
    peer_ = std::make_unique<JackMidiPeer>();
    ASSERT_TRUE(peer_->ok());
  }
  void TearDown() override { midi_.reset(); }

  std::unique_ptr<JackServer> server_;
  std::unique_ptr<JackMidiPeer> peer_;
  std::unique_ptr<MidiDevices> midi_ = std::make_unique<MidiDevices>(MidiApi::Jack);
};

TEST_F(MidiDevicesJackTest, SendsWhatItIsGivenAndEndsWithAllNotesOff) {
  const int out = DeviceIndex(midi_->ListMidiOutDevices(), peer_->InPortName());
  ASSERT_GE(out, 0);
  EXPECT_EQ(midi_->ListMidiOutDevices()[out], std::to_string(out + 1) + ": " + peer_->InPortName());
  midi_->OpenMidiOut(out);
  ASSERT_TRUE(midi_->OutputOpen()) << midi_->TakeOpenError();
  ASSERT_TRUE(peer_->WaitConnected(true));

  const Bytes mmcLocate = {0xF0, 0x7F, 0x7F, 0x06, 0x44, 0x06, 0x01, 0x01, 0x02, 0x03, 0x04, 0x00, 0xF7};
  EXPECT_EQ(midi_->MidiShortMsg(0x91, 60, 100), kMidiOk);
  EXPECT_EQ(midi_->MidiShortMsg(0xC2, 5, 0), kMidiOk);
  EXPECT_EQ(midi_->MidiShortMsg(0xB0, 7, 127), kMidiOk);
  EXPECT_EQ(midi_->MidiLongMsg(mmcLocate.data(), mmcLocate.size()), kMidiOk);
  EXPECT_EQ(midi_->MidiSendQuarterFrames(1, 2, 3, 4), kMidiOk);
  // The MTC sender hands the same eight quarter frames as one block of 16 bytes.
  const auto qf = QuarterFrameMessages(1, 2, 3, 4);
  static_cast<MidiOutput&>(*midi_).SendSysEx(qf.data(), qf.size());
  ASSERT_TRUE(peer_->WaitReceived(4 + 16));
  midi_->CloseMidiOut();
  EXPECT_FALSE(midi_->OutputOpen());
  EXPECT_EQ(midi_->MidiShortMsg(0x90, 1, 1), kMidiNotOpen);
  ASSERT_TRUE(peer_->WaitReceived(4 + 16 + 16));

  std::vector<Bytes> expected = {{0x91, 60, 100}, {0xC2, 5}, {0xB0, 7, 127}, mmcLocate};
  for (int block = 0; block < 2; ++block)
    for (int i = 0; i < 8; ++i) expected.push_back({qf[2 * i], qf[2 * i + 1]});
  for (int ch = 0; ch < 16; ++ch) expected.push_back({static_cast<uint8_t>(0xB0 + ch), 123, 0});
  EXPECT_EQ(peer_->Received(), expected);
}

// Show control and the rest wait for the main thread; quarter frames go on at once, without
// anyone taking the input.
TEST_F(MidiDevicesJackTest, KeepsInputUntilTheMainThreadTakesItAndHandsOnQuarterFrames) {
  RecordingQuarterFrameSink sink;
  midi_->SetQuarterFrameSink(&sink);
  const int in = DeviceIndex(midi_->ListMidiInDevices(), peer_->OutPortName());
  ASSERT_GE(in, 0);
  ASSERT_EQ(midi_->OpenMidiIn(in), 0) << midi_->TakeOpenError();
  ASSERT_TRUE(midi_->InputOpen());
  ASSERT_TRUE(peer_->WaitConnected(false));
  const Bytes go = {0xF0, 0x7F, 0x7F, 0x02, 0x01, 0x01, 0x33, 0xF7};
  peer_->Send({0xF1, 0x25});
  peer_->Send({0xF1, 0x31});
  EXPECT_EQ(sink.WaitFor(2), (Bytes{0x25, 0x31}));
  peer_->Send(go);
  peer_->Send({0xFE});  // active sensing is not wanted
  peer_->Send({0x90, 1, 2});

  std::vector<MidiInputMessage> got, all;
  auto end = std::chrono::steady_clock::now() + std::chrono::seconds(10);
  while (all.size() < 2 && std::chrono::steady_clock::now() < end) {
    midi_->TakeInput(got);
    all.insert(all.end(), got.begin(), got.end());
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  std::string seen;
  for (const auto& m : all) {
    for (uint8_t b : m.bytes) seen += std::to_string(b) + " ";
    seen += "| ";
  }
  ASSERT_EQ(all.size(), 2u) << seen;
  EXPECT_EQ(all[0].bytes, go);
  EXPECT_EQ(all[1].bytes, (Bytes{0x90, 1, 2}));

  // A device index past the list: closed, and the reason is kept once.
  EXPECT_NE(midi_->OpenMidiIn(50), 0);
  EXPECT_FALSE(midi_->InputOpen());
  EXPECT_NE(midi_->TakeOpenError(), "");
  EXPECT_EQ(midi_->TakeOpenError(), "");
}

// With both directions open, neither list offers the program's own ports: an output that is
// also an input would bring back what the program sends (a show control GO of a cue).
TEST_F(MidiDevicesJackTest, OwnPortsAreNeverOffered) {
  midi_->OpenMidiOut(DeviceIndex(midi_->ListMidiOutDevices(), peer_->InPortName()));
  ASSERT_EQ(midi_->OpenMidiIn(DeviceIndex(midi_->ListMidiInDevices(), peer_->OutPortName())), 0);
  ASSERT_TRUE(midi_->OutputOpen());
  const auto ins = midi_->ListMidiInDevices();
  const auto outs = midi_->ListMidiOutDevices();
  for (const auto& list : {ins, outs}) {
    std::string lines;
    for (const std::string& line : list) lines += line + "\n";
    EXPECT_EQ(lines.find("QZT"), std::string::npos) << lines;
  }
  EXPECT_GE(DeviceIndex(ins, peer_->OutPortName()), 0);
  EXPECT_GE(DeviceIndex(outs, peer_->InPortName()), 0);
}

// A stored name of a device that is there wins over the index; without it the index counts.
TEST_F(MidiDevicesJackTest, ChoosesDevicesByNameBeforeIndex) {
  JackMidiPeer second;
  ASSERT_TRUE(second.ok());
  const int first = DeviceIndex(midi_->ListMidiOutDevices(), peer_->InPortName());
  ASSERT_GE(first, 0);

  midi_->OpenMidiOut(first, second.InPortName());
  ASSERT_TRUE(midi_->OutputOpen());
  ASSERT_TRUE(second.WaitConnected(true));
  midi_->MidiShortMsg(0x90, 1, 1);
  ASSERT_TRUE(second.WaitReceived(1));
  EXPECT_TRUE(peer_->Received().empty());

  midi_->OpenMidiOut(first, "gone:in");  // a device not there: the index chooses
  ASSERT_TRUE(midi_->OutputOpen());
  ASSERT_TRUE(peer_->WaitConnected(true));
  midi_->MidiShortMsg(0x90, 2, 2);
  ASSERT_TRUE(peer_->WaitReceived(1));

  RecordingQuarterFrameSink sink;
  midi_->SetQuarterFrameSink(&sink);
  ASSERT_EQ(midi_->OpenMidiIn(50, second.OutPortName()), 0);  // the index is past the list
  ASSERT_TRUE(second.WaitConnected(false));
  second.Send({0xF1, 0x47});
  EXPECT_EQ(sink.WaitFor(1), (Bytes{0x47}));
  EXPECT_NE(midi_->OpenMidiIn(50, "gone:out"), 0);
}

// The engine cycle and the time code sender send at the same time: every message arrives
// whole and the eight quarter frames of one call stay together.
TEST_F(MidiDevicesJackTest, SendsFromTwoThreadsKeepEachCallWhole) {
  const int out = DeviceIndex(midi_->ListMidiOutDevices(), peer_->InPortName());
  ASSERT_GE(out, 0);
  midi_->OpenMidiOut(out);
  ASSERT_TRUE(midi_->OutputOpen());
  ASSERT_TRUE(peer_->WaitConnected(true));
  constexpr int kCalls = 50;
  std::thread timecode([&] {
    for (int i = 0; i < kCalls; ++i) midi_->MidiSendQuarterFrames(0, 0, i % 60, 0);
  });
  for (int i = 0; i < kCalls; ++i) midi_->MidiShortMsg(0x90, static_cast<uint8_t>(i), 64);
  timecode.join();
  ASSERT_TRUE(peer_->WaitReceived(kCalls * 9));
  const auto got = peer_->Received();
  int notes = 0;
  for (std::size_t i = 0; i < got.size(); ++i) {
    if (got[i][0] == 0x90) {
      EXPECT_EQ(got[i][1], notes++);
      continue;
    }
    ASSERT_EQ(got[i].size(), 2u);
    if (got[i][1] == 0x00) {  // the first of eight: the next seven follow at once
      ASSERT_LE(i + 8, got.size());
      for (int k = 1; k < 8; ++k) EXPECT_EQ(got[i + k][1] >> 4, k) << "message " << i + k;
      i += 7;
    }
  }
  EXPECT_EQ(notes, kCalls);
}

}  // namespace
}  // namespace qzt
