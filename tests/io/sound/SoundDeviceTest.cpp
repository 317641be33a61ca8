// The sound device on real files: command strings, modes, positions, and the samples it
// mixes for the audio output.
#include <gtest/gtest.h>
#include <sndfile.h>

#include <chrono>
#include <cmath>
#include <string>
#include <thread>
#include <vector>

#include "TempFolder.h"
#include "io/sound/MciCommandLine.h"
#include "io/sound/SoundDevice.h"

namespace qzt {
namespace {

// A mono 16-bit WAV of a constant level.
void WriteWav(const std::string& path, int rate, int frames, short level) {
  SF_INFO info{};
  info.samplerate = rate;
  info.channels = 1;
  info.format = SF_FORMAT_WAV | SF_FORMAT_PCM_16;
  SNDFILE* f = sf_open(path.c_str(), SFM_WRITE, &info);
  ASSERT_NE(f, nullptr);
  std::vector<short> samples(static_cast<std::size_t>(frames), level);
  sf_writef_short(f, samples.data(), frames);
  sf_close(f);
}

std::string Status(SoundDevice& d, const std::string& alias, const char* what) {
  std::string reply;
  int code = d.Send("status " + alias + " " + what, &reply);
  return code == 0 ? reply : "error " + std::to_string(code);
}

// Waits (bounded) until the feeder has opened the file of `alias`: its length is known, or
// the alias fails. The status answer at that moment.
std::string WaitOpened(SoundDevice& d, const std::string& alias) {
  auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
  std::string length = Status(d, alias, "length");
  while (length == "0" && std::chrono::steady_clock::now() < deadline) {
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
    length = Status(d, alias, "length");
  }
  return length;
}

// Pulls output until `wanted` frames of sound came or the sound stopped (the feeder decodes
// ahead on its own thread); returns the frames of sound and the sum of the left channel.
struct Pulled {
  int frames = 0;
  double sum = 0;
  float peak = 0;
};
Pulled PullSound(SoundDevice& d, const std::string& alias, int wanted) {
  Pulled p;
  std::vector<float> buffer(512 * 2);
  auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
  while (p.frames < wanted && std::chrono::steady_clock::now() < deadline) {
    d.RenderStereo(buffer.data(), 512);
    bool any = false;
    for (int i = 0; i < 512; ++i) {
      if (buffer[2 * i] != 0.0f) {
        any = true;
        p.sum += buffer[2 * i];
        p.peak = std::max(p.peak, std::abs(buffer[2 * i]));
        ++p.frames;
      }
    }
    if (!any && Status(d, alias, "mode") != "playing") break;
    if (!any) std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  return p;
}

TEST(MciCommandLineTest, SplitsWordsAndKeepsQuotedBlanks) {
  EXPECT_EQ(SplitMciCommand("play CHK_SOUND  from 0"),
            (std::vector<std::string>{"play", "CHK_SOUND", "from", "0"}));
  EXPECT_EQ(SplitMciCommand("open \"/a b/My Song.mp3\" alias My_Song"),
            (std::vector<std::string>{"open", "/a b/My Song.mp3", "alias", "My_Song"}));
  EXPECT_TRUE(SplitMciCommand("   ").empty());
}

// Half a second of a file at its rate, played on an output at another (or the same) rate:
// the same length in output frames and the same level.
struct RateCase {
  int fileRate;
  int outputRate;
};
class SoundDeviceRateTest : public ::testing::TestWithParam<RateCase> {};

TEST_P(SoundDeviceRateTest, OpensPlaysAndEndsASoundAtTheOutputRate) {
  const RateCase c = GetParam();
  TempFolder dir;
  const std::string path = dir.Path("tone.wav");
  WriteWav(path, c.fileRate, c.fileRate / 2, 16384);  // 0.5 s
  SoundDevice d;
  ASSERT_TRUE(d.TakesDeviceRate(c.outputRate));
  EXPECT_EQ(d.Send("open " + path + " alias tone", nullptr), 0);
  EXPECT_EQ(d.Send("open " + path + " alias TONE", nullptr), MciAliasInUse);
  EXPECT_EQ(d.Send("set tone time format milliseconds", nullptr), 0);
  EXPECT_EQ(WaitOpened(d, "tone"), "500");
  EXPECT_EQ(Status(d, "tone", "mode"), "stopped");

  EXPECT_EQ(d.Send("play tone from 0", nullptr), 0);
  EXPECT_EQ(Status(d, "tone", "mode"), "playing");
  Pulled p = PullSound(d, "tone", c.outputRate);
  EXPECT_NEAR(p.frames, c.outputRate / 2, 8);
  EXPECT_NEAR(p.sum / p.frames, 0.5, 0.01);
  EXPECT_EQ(Status(d, "tone", "mode"), "stopped");
  EXPECT_EQ(Status(d, "tone", "position"), "500");
}

INSTANTIATE_TEST_SUITE_P(Rates, SoundDeviceRateTest,
                         ::testing::Values(RateCase{22050, 44100}, RateCase{44100, 44100},
                                           RateCase{48000, 44100}, RateCase{44100, 48000},
                                           RateCase{48000, 96000}));

TEST(SoundDeviceTest, PlayFromAPositionPauseResumeAndClose) {
  TempFolder dir;
  const std::string path = dir.Path("long.wav");
  WriteWav(path, 44100, 44100 * 2, 8192);  // 2 s
  SoundDevice d;
  ASSERT_EQ(d.Send("open " + path + " alias long", nullptr), 0);
  ASSERT_EQ(d.Send("play long from 1500", nullptr), 0);  // taken while the file opens
  Pulled p = PullSound(d, "long", 44100 * 2);
  EXPECT_NEAR(p.frames, 44100 / 2, 4);  // only the last half second

  ASSERT_EQ(d.Send("play long from 0", nullptr), 0);
  PullSound(d, "long", 4410);  // 0.1 s
  EXPECT_EQ(d.Send("pause long", nullptr), 0);
  EXPECT_EQ(Status(d, "long", "mode"), "paused");
  const std::string at = Status(d, "long", "position");
  std::vector<float> buffer(512 * 2);
  d.RenderStereo(buffer.data(), 512);
  EXPECT_EQ(Status(d, "long", "position"), at);  // a paused sound does not move
  EXPECT_EQ(d.Send("resume long", nullptr), 0);
  EXPECT_EQ(Status(d, "long", "mode"), "playing");

  EXPECT_EQ(d.Send("play long from 2001", nullptr), MciBadParameter);
  EXPECT_EQ(d.Send("close all", nullptr), 0);
  EXPECT_EQ(Status(d, "long", "mode"), "error " + std::to_string(MciAliasNotOpen));
}

TEST(SoundDeviceTest, BadCommandsAreErrorsNotCrashes) {
  SoundDevice d;
  struct Case {
    std::string command;
    int code;
  } cases[] = {
      {"open x.wav", MciMissingParameter},
      {"play nobody from 0", MciAliasNotOpen},
      {"status nobody mode", MciAliasNotOpen},
      {"frobnicate all", MciUnknownCommand},
      {"", MciUnknownCommand},
      {"stop all", 0},
      {"close all", 0},
  };
  for (const Case& c : cases) EXPECT_EQ(d.Send(c.command, nullptr), c.code) << c.command;
  EXPECT_FALSE(d.ErrorText(MciAliasNotOpen).empty());
}

// What a caller polling the current sounds relies on: an alias the device reports not open
// could only fail a status question, so skipping the question loses nothing.
TEST(SoundDeviceTest, AliasOpenIsFalseOnlyWhereAStatusQuestionWouldFail) {
  TempFolder dir;
  const std::string path = dir.Path("hit.wav");
  WriteWav(path, 44100, 4410, 8192);
  SoundDevice d;
  ASSERT_EQ(d.Send("open " + path + " alias hit", nullptr), 0);
  ASSERT_EQ(WaitOpened(d, "hit"), "100");
  struct Case {
    const char* alias;
    bool whileOpen;
    bool afterClose;
  } cases[] = {
      {"hit", true, false},
      {"HIT", true, false},  // aliases are not case-sensitive
      {"", false, false},
      {"SYNC_SOUND", false, false},
      {"hit mode", true, true},  // several words: only the question tells what it finds
      {"hit\tmode", true, true},
      {"\"hit\"", true, true},
  };
  auto check = [&](bool closed) {
    for (const Case& c : cases) {
      const bool open = d.AliasOpen(c.alias);
      EXPECT_EQ(open, closed ? c.afterClose : c.whileOpen) << closed << " '" << c.alias << "'";
      if (!open) {
        EXPECT_NE(d.Send(std::string("status ") + c.alias + " mode", nullptr), 0) << c.alias;
      }
    }
  };
  check(false);
  ASSERT_EQ(d.Send("close hit", nullptr), 0);
  check(true);
}

// The feeder opens the files: "open" answers at once, and a file that cannot be read as sound
// fails the commands sent to its alias once the feeder has tried it, a play that came first
// included.
TEST(SoundDeviceTest, AFileThatDoesNotOpenFailsTheCommandsAfterIt) {
  TempFolder dir;
  const std::string junk = dir.Path("junk.wav");
  FILE* f = std::fopen(junk.c_str(), "wb");
  std::fputs("not a sound at all", f);
  std::fclose(f);
  SoundDevice d;
  ASSERT_EQ(d.Send("open " + junk + " alias j", nullptr), 0);
  // The feeder may have failed the file already: then the play itself says so.
  const int early = d.Send("play j from 0", nullptr);
  EXPECT_TRUE(early == 0 || early == MciCannotOpenFile) << early;
  ASSERT_EQ(d.Send("open " + dir.Path("none.wav") + " alias n", nullptr), 0);
  const std::string failed = "error " + std::to_string(MciCannotOpenFile);
  EXPECT_EQ(WaitOpened(d, "j"), failed);
  EXPECT_EQ(WaitOpened(d, "n"), failed);
  EXPECT_EQ(Status(d, "j", "mode"), failed);
  EXPECT_EQ(d.Send("play n from 0", nullptr), MciCannotOpenFile);
  EXPECT_EQ(d.Send("close all", nullptr), 0);
}

// An output that failed to open or start: no sound may stay "playing" at its start for ever.
TEST(SoundDeviceTest, PlayOnADeadOutputFailsAndStopsWhatPlayed) {
  TempFolder dir;
  const std::string path = dir.Path("tone.wav");
  WriteWav(path, 44100, 44100, 8192);
  SoundDevice d;
  ASSERT_EQ(d.Send("open " + path + " alias tone", nullptr), 0);
  ASSERT_EQ(d.Send("play tone from 0", nullptr), 0);
  d.SetOutputDead(true);
  EXPECT_EQ(Status(d, "tone", "mode"), "stopped");
  EXPECT_EQ(d.Send("play tone from 0", nullptr), MciDeviceNotReady);
  EXPECT_EQ(Status(d, "tone", "mode"), "stopped");
  EXPECT_NE(d.ErrorText(MciDeviceNotReady), d.ErrorText(999));
  d.SetOutputDead(false);
  EXPECT_EQ(d.Send("play tone from 0", nullptr), 0);
  EXPECT_EQ(Status(d, "tone", "mode"), "playing");
}

}  // namespace
}  // namespace qzt
