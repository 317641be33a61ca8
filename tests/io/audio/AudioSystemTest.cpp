// The audio layer: the null device's clock, and real streams on a private JACK server.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cmath>
#include <thread>

#include "JackServer.h"
#include "io/audio/JackWiring.h"
#include "io/audio/NullAudioStream.h"
#include "io/audio/PortAudioSystem.h"

namespace qzt {
namespace {

using namespace std::chrono_literals;

// Waits (bounded) until `done` holds; the result tells whether it did.
template <class F>
bool WaitFor(F done, std::chrono::milliseconds limit = 5000ms) {
  auto end = std::chrono::steady_clock::now() + limit;
  while (!done()) {
    if (std::chrono::steady_clock::now() > end) return false;
    std::this_thread::sleep_for(2ms);
  }
  return true;
}

// Counts rendered frames and plays a square wave of 441 Hz (period 100 samples).
class SquareRenderer : public AudioRenderer {
 public:
  void Render(float* out, std::size_t frames, int channels) override {
    lastChannels = channels;
    for (std::size_t i = 0; i < frames; ++i, ++position)
      for (int c = 0; c < channels; ++c) out[i * channels + c] = (position / 50) % 2 ? 0.5f : -0.5f;
    rendered += frames;
  }
  // What the renderer's owner does when it reads the renderer's state.
  void Ask() { PumpStream(); }
  std::atomic<uint64_t> rendered{0};
  std::atomic<int> lastChannels{0};
  uint64_t position = 0;
};

// Keeps the peak and the frames between rising zero crossings (the period of what it hears,
// in captured frames).
class PeakCapturer : public AudioCapturer {
 public:
  void Capture(const float* in, std::size_t frames) override {
    float peak = 0;
    for (std::size_t i = 0; i < frames; ++i) {
      peak = std::max(peak, std::fabs(in[i]));
      const uint64_t at = captured + i;
      if (in[i] > 0.1f && low_) {
        if (rising == 0) firstRising = at;
        lastRising = at;
        ++rising;
      }
      if (in[i] > 0.1f) low_ = false;
      if (in[i] < -0.1f) low_ = true;
    }
    if (peak > this->peak.load()) this->peak = peak;
    captured += frames;
  }
  void Ask() { PumpStream(); }
  double Period() const {
    return rising < 2 ? 0.0 : static_cast<double>(lastRising - firstRising) / (rising - 1);
  }
  std::atomic<uint64_t> captured{0};
  std::atomic<float> peak{0};
  std::atomic<uint64_t> rising{0};
  uint64_t firstRising = 0, lastRising = 0;

 private:
  bool low_ = false;
};

// A steady clock the test moves.
struct ManualTime {
  NullAudioStream::Clock::time_point now{std::chrono::seconds(100)};
  NullAudioStream::Now Source() {
    return [this] { return now; };
  }
};

// The null device has no thread: it renders the frames due by its clock when the renderer is
// asked for its state, and nothing otherwise.
TEST(NullAudioStreamTest, RendersTheFramesDueWhenAskedAndNothingElse) {
  ManualTime time;
  SquareRenderer renderer;
  NullAudioStream out(2, renderer, time.Source());
  EXPECT_TRUE(out.IsNull());
  ASSERT_TRUE(out.Start());
  EXPECT_TRUE(out.Running());
  time.now += 1s;
  EXPECT_EQ(renderer.rendered, 0u) << "rendered with no one asking";
  renderer.Ask();
  EXPECT_EQ(renderer.rendered, 44100u);
  EXPECT_EQ(renderer.lastChannels, 2);
  renderer.Ask();
  EXPECT_EQ(renderer.rendered, 44100u);  // nothing more is due
  time.now += 10ms + 1us;
  renderer.Ask();
  EXPECT_EQ(renderer.rendered, 44541u);
  // After a long time with no one asking, only the last second is rendered.
  time.now += 1h;
  renderer.Ask();
  EXPECT_EQ(renderer.rendered, 44541u + 44100u);
  out.Stop();
  EXPECT_FALSE(out.Running());
  time.now += 1s;
  renderer.Ask();
  EXPECT_EQ(renderer.rendered, 44541u + 44100u);  // no callback once stopped
}

TEST(NullAudioStreamTest, CapturesSilenceWhenAsked) {
  ManualTime time;
  PeakCapturer capturer;
  NullAudioStream in(capturer, time.Source());
  ASSERT_TRUE(in.Start());
  time.now += 50ms;
  capturer.Ask();
  EXPECT_EQ(capturer.captured, 2205u);
  EXPECT_EQ(capturer.peak, 0.0f);
}

TEST(PortAudioSystemTest, NullHostApiGivesNullStreams) {
  PortAudioSystem audio(AudioSettings{"null", "", ""});
  EXPECT_EQ(audio.HostApiName(), "null");
  SquareRenderer renderer;
  PeakCapturer capturer;
  auto out = audio.OpenOutput(1, renderer);
  auto in = audio.OpenInput(capturer);
  ASSERT_TRUE(out && in);
  EXPECT_TRUE(out->IsNull());
  EXPECT_TRUE(in->IsNull());
}

// Our output stream wired to our input stream on a JACK server at its own rate: what we play
// at 44100 Hz comes back at 44100 Hz, at its level and its pitch (the period of 100 frames),
// through the conversion to the server's rate and back.
class JackRateTest : public ::testing::TestWithParam<int> {};

TEST_P(JackRateTest, OutputReachesInputAtTheServersRate) {
  QZT_SKIP_WITHOUT_JACK();
  JackServer server(GetParam());
  ASSERT_TRUE(server.ready());
  PortAudioSystem audio(AudioSettings{});
  ASSERT_EQ(audio.HostApiName(), "JACK") << audio.LastError();
  EXPECT_EQ(audio.FallbackReason(), "");
  SquareRenderer renderer;
  PeakCapturer capturer;
  auto out = audio.OpenOutput(1, renderer);
  auto in = audio.OpenInput(capturer);
  ASSERT_TRUE(out && in) << audio.LastError();
  EXPECT_FALSE(out->IsNull());
  EXPECT_EQ(out->SampleRate(), GetParam());
  EXPECT_EQ(in->SampleRate(), GetParam());
  ASSERT_TRUE(out->Start()) << audio.LastError();
  ASSERT_TRUE(in->Start()) << audio.LastError();
  JackWiring wiring;
  ASSERT_TRUE(wiring.ready());
  ASSERT_TRUE(wiring.Patch("qzt", "qzt"));
  EXPECT_TRUE(WaitFor([&] { return capturer.rising >= 200; }));
  out->Stop();
  in->Stop();
  EXPECT_FALSE(out->Running());
  EXPECT_NEAR(capturer.peak.load(), 0.5f, 0.01f);
  EXPECT_NEAR(capturer.Period(), 100.0, 0.2);
}

INSTANTIATE_TEST_SUITE_P(Rates, JackRateTest, ::testing::Values(44100, 48000, 96000));

// A host API or device the settings name that is not there: the streams fall back to the
// null device, and the audio system says why.
TEST(PortAudioSystemTest, FallingBackToTheNullDeviceHasAReason) {
  QZT_SKIP_WITHOUT_JACK();
  {
    PortAudioSystem noServer(AudioSettings{"jack", "", ""});
    EXPECT_EQ(noServer.HostApiName(), "null");
    EXPECT_NE(noServer.FallbackReason().find("JACK"), std::string::npos) << noServer.FallbackReason();
  }
  JackServer server;
  ASSERT_TRUE(server.ready());
  PortAudioSystem audio(AudioSettings{"jack", "", "no such input"});
  ASSERT_EQ(audio.HostApiName(), "JACK");
  PeakCapturer capturer;
  auto in = audio.OpenInput(capturer);
  ASSERT_TRUE(in);
  EXPECT_TRUE(in->IsNull());
  EXPECT_NE(audio.FallbackReason().find("\"no such input\""), std::string::npos)
      << audio.FallbackReason();
  EXPECT_EQ(audio.FallbackReason().find("output"), std::string::npos) << audio.FallbackReason();
  // Asking for the null device is no fallback.
  EXPECT_EQ(PortAudioSystem(AudioSettings{"null", "", ""}).FallbackReason(), "");
}

}  // namespace
}  // namespace qzt
