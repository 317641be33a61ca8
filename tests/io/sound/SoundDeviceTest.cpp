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

TEST(SoundDeviceTest, OpensPlaysAndEndsASoundAtTheOutputRate) {
  TempFolder dir;
  const std::string path = dir.Path("tone.wav");
  WriteWav(path, 22050, 22050 / 2, 16384);  // 0.5 s at half the output rate
  SoundDevice d;
  EXPECT_EQ(d.Send("open " + path + " alias tone", nullptr), 0);
  EXPECT_EQ(d.Send("open " + path + " alias TONE", nullptr), MciAliasInUse);
  EXPECT_EQ(d.Send("set tone time format milliseconds", nullptr), 0);
  EXPECT_EQ(Status(d, "tone", "length"), "500");
  EXPECT_EQ(Status(d, "tone", "mode"), "stopped");

  EXPECT_EQ(d.Send("play tone from 0", nullptr), 0);
  EXPECT_EQ(Status(d, "tone", "mode"), "playing");
  Pulled p = PullSound(d, "tone", 44100);
  // Resampled to 44100 Hz: half a second is 22050 output frames (one short at the end).
  EXPECT_NEAR(p.frames, 22050, 4);
  EXPECT_NEAR(p.sum / p.frames, 0.5, 0.01);
  EXPECT_EQ(Status(d, "tone", "mode"), "stopped");
  EXPECT_EQ(Status(d, "tone", "position"), "500");
}

TEST(SoundDeviceTest, PlayFromAPositionPauseResumeAndClose) {
  TempFolder dir;
  const std::string path = dir.Path("long.wav");
  WriteWav(path, 44100, 44100 * 2, 8192);  // 2 s
  SoundDevice d;
  ASSERT_EQ(d.Send("open " + path + " alias long", nullptr), 0);
  ASSERT_EQ(d.Send("play long from 1500", nullptr), 0);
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

TEST(SoundDeviceTest, BadCommandsAndFilesAreErrorsNotCrashes) {
  TempFolder dir;
  const std::string junk = dir.Path("junk.wav");
  FILE* f = std::fopen(junk.c_str(), "wb");
  std::fputs("not a sound at all", f);
  std::fclose(f);
  SoundDevice d;
  struct Case {
    std::string command;
    int code;
  } cases[] = {
      {"open " + junk + " alias j", MciCannotOpenFile},
      {"open " + dir.Path("none.wav") + " alias n", MciCannotOpenFile},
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

}  // namespace
}  // namespace qzt
