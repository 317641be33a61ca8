// The cue editor in the whole program, against peers that play in real time: time code from
// libltc through the JACK server or MTC from a JACK MIDI client, and the program's sounds on
// the JACK server. The operator opens the editor from the main menu, captures start times
// from the code or from the internal clock with the synchronised sound playing, runs the
// program on time code from the editor, and closes the editor, which stops the reading and
// closes the sounds.
#include <gtest/gtest.h>

#include <chrono>
#include <cstring>
#include <filesystem>
#include <functional>
#include <string>

#include "app/TimecodePeerFixture.h"
#include "app/ToneFile.h"
#include "engine/timecode/LibLtcPeer.h"
#include "engine/timecode/TimecodeRunFixture.h"
#include "io/audio/JackAudioPlayer.h"
#include "io/audio/JackWiring.h"
#include "io/midi/JackMidiPeer.h"

namespace qzt {
namespace {

using std::chrono::milliseconds;

constexpr TimecodeDigits kCodeStart{0, 0, 10, 0};  // far from the program's own times
constexpr int64_t kCodeStartMs = 10'000;
constexpr int kJackPeriod = 256;                    // frames per JACK cycle (JackServer)
constexpr int64_t kFrameMs = 1000 / 30 + 1;
constexpr int kSoundLine = 4;                       // where programs with a sound have it

class CueEditorPeerTest : public TimecodePeerFixture {
 protected:
  // The four scenes, and with `sound_` a synchronised sound: at line 0 (0 s), or at line 4
  // (8 s, beyond the code the tests play, so that no run plays it).
  void WriteProgram() override {
    TimecodePeerFixture::WriteProgram();
    if (sound_ == SoundAt::None) return;
    const std::string folder = WithTrailingSeparator(app_->Env().DataFolder) + "SOUND";
    std::filesystem::create_directories(folder);
    WriteTone(folder + "/tone.wav", 20.0);
    CueLine* lines = Parts(*app_).Data().Cues.Lines[0];
    if (sound_ == SoundAt::Start) {
      std::memmove(&lines[1], &lines[0], 4 * sizeof(CueLine));  // the scenes after it
      lines[0] = CueLine{};
      SetSyncSound(lines[0], 5, 0);
    } else {
      SetSyncSound(lines[kSoundLine], 90, 800);
    }
  }

  static void SetSyncSound(CueLine& line, uint32_t cueNo, uint32_t startTime) {
    line.Type = CueTypeSyncSound;
    line.CueNo = cueNo;
    line.StartTime = startTime;
    std::memcpy(line.Param, "tone.wav", 8);
  }

  void Key(int key, ShiftState shift = 0) { app_->Router().KeyDown(key, shift); }
  CueEditor& Editor() { return *Parts(*app_).CueEditorScreen(); }
  const CueLine& Line(int i) { return Parts(*app_).Data().Cues.Lines[0][i]; }
  std::string SyncSoundName() { return Parts(*app_).SoundPlayerRef().SyncSoundName(); }
  int32_t SyncSoundPosition() { return Parts(*app_).SoundPlayerRef().SyncSoundPosition(); }

  // F3 on the main menu; the editor reads the code and has the program's sounds open.
  void OpenEditorFromMenu() {
    Key(vk::F3);
    ASSERT_TRUE(Editor().IsOpen());
    ASSERT_EQ(app_->Windows().Active(), Editor().Window());
    EXPECT_TRUE(Reading());
  }

  // Enter on lines 0 to 4 (the last one the empty row after the program), one every 400 ms
  // while the code runs. Each stamped time lies between the code played just before the key,
  // less the reader's latency `lateMs`, and the code played just after it. `playedMs` is the
  // code the peer has played. A busy machine may hold the test's thread back between the
  // engine cycle and the key, or the engine cycle itself: two cycles more are allowed for that.
  void ExpectCaptureStampsTheCode(const std::function<int64_t()>& playedMs, int64_t lateMs) {
    for (int i = 0; i <= 4; ++i) {
      CycleFor(milliseconds(400));
      ASSERT_EQ(Editor().CursorLine(), i);
      const int64_t before = playedMs();
      Key(vk::Return);
      const int64_t after = playedMs();
      const int64_t stamped = 10 * static_cast<int64_t>(PackedCopy(Line(i).StartTime));
      EXPECT_GE(stamped, before - lateMs - 40) << "line " << i;
      EXPECT_LE(stamped, after + 10) << "line " << i;
      EXPECT_EQ(Editor().CursorLine(), i + 1) << "Enter moves down a line";
      EXPECT_EQ(Editor().CursorField(), 1) << "the cursor stays on the hours";
    }
    EXPECT_EQ(Line(4).Type, CueTypeBlank) << "the empty row became a line";
    // The scene lines were fired as they were stamped.
    EXPECT_TRUE(CycleUntil([&] { return out_[0] == kLevels[0] && out_[3] == kLevels[3]; }));
  }

  enum class SoundAt { None, Start, Late };
  SoundAt sound_ = SoundAt::None;
};

class CueEditorLtcPeerTest : public CueEditorPeerTest, public ::testing::WithParamInterface<int> {
 protected:
  int ServerRate() const override { return GetParam(); }
};

TEST_P(CueEditorLtcPeerTest, TimecodeCaptureStampsTheLtcThatPlays) {
  const int rate = GetParam();
  JackAudioPlayer player(LibLtcAudio(30, {{kCodeStart, 30 * 8}}, rate));  // 8 s of code
  ASSERT_TRUE(player.ok());
  ASSERT_EQ(player.SampleRate(), rate);
  Start(TimeCodeSmpte);
  ASSERT_EQ(Parts(*app_).Timecode().AudioError(), "");
  JackWiring wiring;
  ASSERT_TRUE(wiring.Patch("qzt-player", "qzt")) << "our reader's input port";

  OpenEditorFromMenu();
  Editor().MoveCursor(0, 1);
  Key(vk::F6);
  ASSERT_EQ(Editor().Capturing(), CaptureSource::Timecode);
  player.Play();
  ASSERT_TRUE(CycleUntil([&] { return HeardTime() >= 1000; })) << HeardTime();
  // A frame is known once it has been heard whole, and its digits are those of its start
  // (up to two frames late); the reader takes the capture in whole 50 ms blocks, in the next
  // engine cycle; the JACK server hands the audio over a period or two late.
  const int64_t late = 2 * kFrameMs + 50 + 20 + 2 * (kJackPeriod * 1000 / rate + 1) + 10;
  ExpectCaptureStampsTheCode(
      [&] { return kCodeStartMs + static_cast<int64_t>(player.Played()) * 1000 / rate; }, late);
  Key(vk::F12);
  EXPECT_EQ(Editor().Capturing(), CaptureSource::None);
  EXPECT_TRUE(Editor().IsOpen());
}

INSTANTIATE_TEST_SUITE_P(Rates, CueEditorLtcPeerTest, ::testing::Values(44100, 48000));

TEST_F(CueEditorPeerTest, TimecodeCaptureStampsTheMtcThatPlays) {
  JackMidiPeer peer;  // first: its output is the first MIDI input the program finds
  ASSERT_TRUE(peer.ok());
  Start(TimeCodeMtc);
  ASSERT_TRUE(Parts(*app_).Remote()->Midi().InputOpen());
  ASSERT_TRUE(peer.WaitConnected(false));

  OpenEditorFromMenu();
  Editor().MoveCursor(0, 2);
  Key(vk::F6);
  ASSERT_EQ(Editor().Capturing(), CaptureSource::Timecode);
  EXPECT_EQ(Editor().CursorField(), 1);
  MtcSource source;
  source.JumpTo(kCodeStart);
  feed_ = [&] { source.Play20Ms([&](uint8_t q) { peer.Send({0xF1, q}); }); };
  ASSERT_TRUE(CycleUntil([&] { return HeardTime() >= 1000; })) << HeardTime();
  // A time is complete after its eight quarter frames (two frames) and stands until the next
  // eight are in (two more); the JACK server hands each message over a period or two late.
  // The code played is what has left the peer: 120 quarter frames a second from the start.
  const int64_t late = 4 * kFrameMs + 2 * (kJackPeriod * 1000 / ServerRate() + 1) + 10;
  ExpectCaptureStampsTheCode(
      [&] { return kCodeStartMs + static_cast<int64_t>(peer.SentCount()) * 1000 / 120; }, late);
}

// Shift+F6 in the editor: the run screen on time code plays this program, firing its cues as
// the code passes them; when it closes, the editor has the program's sounds open and reads
// the code again.
TEST_F(CueEditorPeerTest, ARunFromTheEditorFollowsTheCodeAndTheEditorGetsItsSoundsBack) {
  sound_ = SoundAt::Late;
  JackMidiPeer peer;
  ASSERT_TRUE(peer.ok());
  Start(TimeCodeMtc);
  ASSERT_TRUE(Parts(*app_).Remote()->Midi().InputOpen());
  ASSERT_TRUE(peer.WaitConnected(false));
  // The last manual run: program 1, its four scenes.
  Locked([&] { return Parts(*app_).Context().runner.Saved() = SavedRun{0, 0, 3, RunTcRead}; });
  OpenEditorFromMenu();
  ASSERT_TRUE(CycleUntil([&] { return !SyncSoundName().empty(); }));

  Key(vk::F6, shift::Shift);
  ASSERT_NE(app_->Windows().Active(), Editor().Window()) << "the run screen is open";
  Key(vk::F1);  // read the code
  Key(vk::F5);
  const CueRunnerState s = Run();
  ASSERT_EQ(s.Clock, ClockTimecode);
  ASSERT_EQ(s.Program, 0);
  ASSERT_TRUE(s.Started);
  MtcSource source;
  source.JumpTo({0, 0, 0, 10});
  feed_ = [&] { source.Play20Ms([&](uint8_t q) { peer.Send({0xF1, q}); }); };
  ASSERT_TRUE(CycleUntil([&] { return HeardTime() >= 320; })) << HeardTime();
  EXPECT_TRUE(Run().Locked);
  EXPECT_EQ(Run().NextCue, 2);
  EXPECT_EQ(out_[0], kLevels[0]);
  EXPECT_EQ(out_[1], kLevels[1]);
  EXPECT_EQ(out_[2], 0) << "the cue at 5 s is ahead of the code";

  host_.dialogs.AnswerYes();  // stop the run
  Key(vk::Escape);
  ASSERT_EQ(app_->Windows().Active(), Editor().Window());
  EXPECT_FALSE(Locked([&] { return Parts(*app_).Context().runner.IsOpen(); }));
  EXPECT_TRUE(Reading());
  ASSERT_TRUE(CycleUntil([&] { return !SyncSoundName().empty(); }));
  const uint32_t heard = HeardTime();
  EXPECT_TRUE(CycleUntil([&] { return HeardTime() >= heard + 50; })) << "the code is read on";
  EXPECT_EQ(host_.dialogs.Unanswered(), 0);
}

// Closing the editor stops the time-code reading and closes the program's sounds, which it
// had started and opened.
TEST_F(CueEditorPeerTest, ClosingTheEditorStopsTheReadingAndClosesTheSounds) {
  sound_ = SoundAt::Late;
  Start(TimeCodeSmpte);
  CycleFor(milliseconds(100));
  EXPECT_FALSE(Reading());
  EXPECT_EQ(SyncSoundName(), "");

  OpenEditorFromMenu();
  ASSERT_TRUE(CycleUntil([&] { return !SyncSoundName().empty(); }));
  EXPECT_TRUE(Reading());
  Key(vk::F12);
  EXPECT_FALSE(Editor().IsOpen());
  EXPECT_TRUE(app_->MainWindowActive());
  EXPECT_FALSE(Reading());
  EXPECT_TRUE(CycleUntil([&] { return SyncSoundName().empty(); }));
}

// A sound device whose clock runs a fifth slow: its 256 frames take 7.3 ms instead of 5.8.
class CueEditorSlowSoundTest : public CueEditorPeerTest {
 protected:
  int ServerCycleUs() const override { return kJackPeriod * 1'000'000 / 44100 * 5 / 4; }
};

// F5 on a time field captures on the internal clock, started at a typed time, with the
// synchronised sound playing from there: the stamped times are the sound's positions, though
// the sound falls behind the engine clock. F7 holds the sound's position and pauses it; F8
// goes on from that position, so the stamps after it still follow the sound. F12 stops the
// sound.
TEST_F(CueEditorSlowSoundTest, InternalClockCaptureFollowsTheSynchronisedSound) {
  sound_ = SoundAt::Start;
  Start(TimeCodeMtc);
  OpenEditorFromMenu();
  ASSERT_TRUE(CycleUntil([&] { return !SyncSoundName().empty(); }));
  // The position the sound player took in the last engine cycle is what Enter stamps.
  auto expectStampFollowsTheSound = [&](int line) {
    CycleFor(milliseconds(400));
    ASSERT_EQ(Editor().CursorLine(), line);
    const int32_t sound = SyncSoundPosition();
    Key(vk::Return);
    EXPECT_EQ(static_cast<int32_t>(PackedCopy(Line(line).StartTime)), sound) << "line " << line;
  };
  // The sound pauses in the cycle after F7, a cycle of sound after the held position (and a
  // period or two that the JACK server had not played yet).
  const int32_t slack = (20 + 2 * (kJackPeriod * 1000 / ServerRate() + 1)) / 10 + 1;

  Editor().MoveCursor(1, 3);
  host_.dialogs.TypeLine("2.0");
  Key(vk::F5);
  ASSERT_EQ(Editor().Capturing(), CaptureSource::InternalClock);
  EXPECT_GE(Editor().CaptureTime(), 200);
  ASSERT_TRUE(CycleUntil([&] { return SyncSoundPosition() >= 200; })) << "the sound plays from 2 s";
  expectStampFollowsTheSound(1);
  expectStampFollowsTheSound(2);

  Key(vk::F7);
  const int32_t held = Editor().CaptureTime();
  EXPECT_EQ(held, SyncSoundPosition()) << "the sound's position is held";
  CycleFor(milliseconds(600));
  EXPECT_EQ(Editor().CaptureTime(), held);
  const int32_t paused = SyncSoundPosition();
  EXPECT_NEAR(paused, held, slack) << "the sound stands";
  CycleFor(milliseconds(200));
  EXPECT_EQ(SyncSoundPosition(), paused);

  Key(vk::F8);
  const auto resumed = std::chrono::steady_clock::now();
  ASSERT_TRUE(CycleUntil([&] { return SyncSoundPosition() > paused; })) << "the sound goes on";
  expectStampFollowsTheSound(3);
  expectStampFollowsTheSound(4);
  const auto since = std::chrono::duration_cast<milliseconds>(std::chrono::steady_clock::now() - resumed);
  EXPECT_LE(static_cast<int32_t>(PackedCopy(Line(4).StartTime)) - held,
            static_cast<int32_t>(since.count() / 10) + slack)
      << "the pause did not count";

  Key(vk::F12);
  EXPECT_EQ(Editor().Capturing(), CaptureSource::None);
  EXPECT_TRUE(CycleUntil([&] { return SyncSoundPosition() < 0; })) << "the sound stops";
  EXPECT_EQ(PackedCopy(Line(0).StartTime), 0u) << "the sound's own line keeps its time";
}

}  // namespace
}  // namespace qzt
