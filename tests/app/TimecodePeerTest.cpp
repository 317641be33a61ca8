// A time-code run in the program, following code that another machine plays: LTC encoded by
// libltc and played by a JACK client into our audio input, and MTC quarter frames sent by a
// JACK MIDI client into our MIDI input. The operator opens the run from the main menu; the
// run locks, fires its cues as the code passes them, follows the code back and forward, and
// is over after its last cue. The scenes it fires are checked on the composed output.
#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <thread>

#include "app/TimecodePeerFixture.h"
#include "engine/timecode/LibLtcPeer.h"
#include "engine/timecode/TimecodeRunFixture.h"
#include "io/audio/JackAudioPlayer.h"
#include "io/audio/JackWiring.h"
#include "io/midi/JackMidiPeer.h"

namespace qzt {
namespace {

// The code's course, the same for both kinds: from 00:00:00.10 past the cues at 1 and 3 s,
// back to 00:00:00.00 and past the cue at 1 s again, then forward to 00:00:06.00, over the
// cue at 5 s, to past the last cue at 7 s.
constexpr TimecodeDigits kFirstStart{0, 0, 0, 10};
constexpr TimecodeDigits kBackTo{0, 0, 0, 0};
constexpr TimecodeDigits kForwardTo{0, 0, 6, 0};

class TimecodePeerTest : public TimecodePeerFixture {
 protected:
  // F6 on the main menu with the last manual run (program 1, all four cues), F1 (read the
  // code) and F5 on the run screen.
  void OpenTimecodeRunFromMenu() {
    Parts(*app_).EngineRef().WithLock([&](Composition&) {
      Parts(*app_).Context().runner.Saved() = SavedRun{0, 0, 3, RunTcRead};
    });
    app_->Router().KeyDown(vk::F6, 0);
    ASSERT_FALSE(app_->MainWindowActive());
    app_->Router().KeyDown(vk::F1, 0);
    app_->Router().KeyDown(vk::F5, 0);
    const CueRunnerState s = Run();
    ASSERT_EQ(s.Clock, ClockTimecode);
    ASSERT_EQ(s.Mode, RunTcRead);
    ASSERT_TRUE(s.Started);
  }

  // The course of the code; `jumpBack` and `jumpForward` make the jumps a live source makes
  // (a recorded one carries them already).
  void ExpectTheRunFollows(const std::function<void()>& jumpBack,
                           const std::function<void()>& jumpForward) {
    ASSERT_TRUE(CycleUntil([&] { return HeardTime() >= 320; })) << HeardTime();
    EXPECT_TRUE(Run().Locked);
    EXPECT_EQ(Run().NextCue, 2);
    EXPECT_EQ(out_[0], kLevels[0]);
    EXPECT_EQ(out_[1], kLevels[1]);

    jumpBack();
    ASSERT_TRUE(CycleUntil([&] { return HeardTime() < 100; })) << HeardTime();
    ASSERT_TRUE(CycleUntil([&] { return HeardTime() >= 150; })) << HeardTime();
    EXPECT_TRUE(Run().Locked);
    EXPECT_EQ(Run().NextCue, 1) << "the cue at 1 s is behind the code again";

    jumpForward();
    ASSERT_TRUE(CycleUntil([&] { return ProgramOver(); })) << HeardTime();
    EXPECT_GE(HeardTime(), 700u);
    EXPECT_EQ(out_[2], 0) << "the cue the jump passed over stays dark";
    EXPECT_EQ(out_[3], kLevels[3]);
  }
};

// LTC at the JACK server's rate (48 kHz is JACK's and most cards' usual one).
class TimecodePeerLtcTest : public TimecodePeerTest, public ::testing::WithParamInterface<int> {
 protected:
  int ServerRate() const override { return GetParam(); }
};

TEST_P(TimecodePeerLtcTest, RunFollowsLtcThatLibLtcEncodes) {
  // 30 frames a second: 3.5 s, then 2.5 s from the start, then 1.5 s from 6 s.
  JackAudioPlayer player(
      LibLtcAudio(30, {{kFirstStart, 105}, {kBackTo, 75}, {kForwardTo, 45}}, GetParam()));
  ASSERT_TRUE(player.ok());
  ASSERT_EQ(player.SampleRate(), GetParam());
  Start(TimeCodeSmpte);
  ASSERT_EQ(Parts(*app_).Timecode().AudioError(), "");
  JackWiring wiring;
  ASSERT_TRUE(wiring.Patch("qzt-player", "qzt")) << "our reader's input port";

  OpenTimecodeRunFromMenu();
  player.Play();
  ExpectTheRunFollows([] {}, [] {});
}

INSTANTIATE_TEST_SUITE_P(Rates, TimecodePeerLtcTest, ::testing::Values(44100, 48000));

TEST_F(TimecodePeerTest, RunFollowsMtcFromAMidiPeer) {
  // The peer comes first: its output is the first MIDI input the program finds.
  JackMidiPeer peer;
  ASSERT_TRUE(peer.ok());
  Start(TimeCodeMtc);
  ASSERT_TRUE(Parts(*app_).Remote()->Midi().InputOpen());
  ASSERT_TRUE(peer.WaitConnected(false));

  OpenTimecodeRunFromMenu();
  MtcSource source;
  source.JumpTo(kFirstStart);
  feed_ = [&] { source.Play20Ms([&](uint8_t q) { peer.Send({0xF1, q}); }); };
  ExpectTheRunFollows([&] { source.JumpTo(kBackTo); }, [&] { source.JumpTo(kForwardTo); });
}

// Quarter frames reach the reader as they arrive: no main tick and no engine cycle runs while
// the peer plays a frame, and the reader has its time.
TEST_F(TimecodePeerTest, MtcReachesTheReaderBetweenTicks) {
  JackMidiPeer peer;
  ASSERT_TRUE(peer.ok());
  Start(TimeCodeMtc);
  ASSERT_TRUE(Parts(*app_).Remote()->Midi().InputOpen());
  ASSERT_TRUE(peer.WaitConnected(false));
  Parts(*app_).EngineRef().WithLock([&](Composition&) { Parts(*app_).Timecode().StartReading(); });

  uint8_t bytes[16];
  MtcQuarterFrameBytes({0, 12, 34, 15}, bytes);
  for (int i = 0; i < 8; ++i) peer.Send({0xF1, bytes[2 * i + 1]});
  const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(10);
  while (HeardTime() != 75450 && std::chrono::steady_clock::now() < end)
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
  EXPECT_EQ(HeardTime(), 75450u);  // 00:12:34 and 15 of 30 frames
  EXPECT_TRUE(Parts(*app_).EngineRef().WithLock([&](Composition&) { return Parts(*app_).Timecode().Valid(); }));
}

}  // namespace
}  // namespace qzt
