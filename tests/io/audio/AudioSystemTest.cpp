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
  std::atomic<uint64_t> rendered{0};
  std::atomic<int> lastChannels{0};
  uint64_t position = 0;
};

class PeakCapturer : public AudioCapturer {
 public:
  void Capture(const float* in, std::size_t frames) override {
    float peak = 0;
    for (std::size_t i = 0; i < frames; ++i) peak = std::max(peak, std::fabs(in[i]));
    if (peak > this->peak.load()) this->peak = peak;
    captured += frames;
  }
  std::atomic<uint64_t> captured{0};
  std::atomic<float> peak{0};
};

TEST(NullAudioStreamTest, RendersPeriodAfterPeriodUntilStopped) {
  SquareRenderer renderer;
  NullAudioStream out(2, renderer);
  EXPECT_TRUE(out.IsNull());
  ASSERT_TRUE(out.Start());
  EXPECT_TRUE(WaitFor([&] { return renderer.rendered >= 3 * NullAudioStream::kPeriodFrames; }));
  EXPECT_EQ(renderer.lastChannels, 2);
  out.Stop();
  EXPECT_FALSE(out.Running());
  uint64_t after = renderer.rendered;
  std::this_thread::sleep_for(30ms);
  EXPECT_EQ(renderer.rendered, after);  // no callback once stopped
  EXPECT_EQ(after % NullAudioStream::kPeriodFrames, 0u);
}

TEST(NullAudioStreamTest, CapturesSilence) {
  PeakCapturer capturer;
  capturer.peak = 0;
  NullAudioStream in(capturer);
  ASSERT_TRUE(in.Start());
  EXPECT_TRUE(WaitFor([&] { return capturer.captured >= NullAudioStream::kPeriodFrames; }));
  in.Stop();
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

// Our output stream wired to our input stream on a JACK server: what we play comes back.
TEST(PortAudioSystemTest, JackOutputReachesJackInput) {
  JackServer server;
  ASSERT_TRUE(server.ready());
  PortAudioSystem audio(AudioSettings{});
  ASSERT_EQ(audio.HostApiName(), "JACK") << audio.LastError();
  SquareRenderer renderer;
  PeakCapturer capturer;
  auto out = audio.OpenOutput(1, renderer);
  auto in = audio.OpenInput(capturer);
  ASSERT_TRUE(out && in) << audio.LastError();
  EXPECT_FALSE(out->IsNull());
  ASSERT_TRUE(out->Start());
  ASSERT_TRUE(in->Start());
  JackWiring wiring;
  ASSERT_TRUE(wiring.ready());
  ASSERT_TRUE(wiring.Patch("qzt", "qzt"));
  EXPECT_TRUE(WaitFor([&] { return capturer.peak > 0.4f; }));
  EXPECT_GT(renderer.rendered.load(), 0u);
  out->Stop();
  in->Stop();
  EXPECT_FALSE(out->Running());
}

}  // namespace
}  // namespace qzt
