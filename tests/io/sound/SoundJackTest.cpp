// A sound played through the real audio layer on a private JACK server arrives at another
// JACK client at its level and for its length, whatever the rates of the file and the server.
#include <gtest/gtest.h>
#include <jack/jack.h>
#include <sndfile.h>

#include <atomic>
#include <chrono>
#include <cmath>
#include <thread>
#include <vector>

#include "JackServer.h"
#include "TempFolder.h"
#include "io/audio/JackWiring.h"
#include "io/audio/PortAudioSystem.h"
#include "io/sound/SoundDevice.h"

namespace qzt {
namespace {

using namespace std::chrono_literals;

// The listening peer: one input port; counts the frames that carry sound and keeps the peak.
class ListeningClient {
 public:
  ListeningClient() {
    client_ = jack_client_open("qzt-listener", JackNoStartServer, nullptr);
    if (client_ == nullptr) return;
    port_ = jack_port_register(client_, "in", JACK_DEFAULT_AUDIO_TYPE, JackPortIsInput, 0);
    jack_set_process_callback(client_, &ListeningClient::Process, this);
    ok_ = port_ != nullptr && jack_activate(client_) == 0;
  }
  ~ListeningClient() {
    if (client_ != nullptr) jack_client_close(client_);
  }
  bool ok() const { return ok_; }
  uint64_t soundFrames() const { return soundFrames_; }
  float peak() const { return peak_; }
  // The mean magnitude of the frames that carry sound.
  double level() const { return soundFrames_ == 0 ? 0.0 : loudSum_ / soundFrames_; }

 private:
  static int Process(jack_nframes_t frames, void* self) {
    auto* me = static_cast<ListeningClient*>(self);
    const float* in = static_cast<const float*>(jack_port_get_buffer(me->port_, frames));
    float peak = me->peak_;
    uint64_t loud = 0;
    double sum = 0;
    for (jack_nframes_t i = 0; i < frames; ++i) {
      float a = std::fabs(in[i]);
      if (a > 0.1f) {
        ++loud;
        sum += a;
      }
      peak = std::max(peak, a);
    }
    me->peak_ = peak;
    me->loudSum_ = me->loudSum_ + sum;
    me->soundFrames_ += loud;
    return 0;
  }

  jack_client_t* client_ = nullptr;
  jack_port_t* port_ = nullptr;
  std::atomic<uint64_t> soundFrames_{0};
  std::atomic<float> peak_{0};
  std::atomic<double> loudSum_{0};
  bool ok_ = false;
};

struct Rates {
  int file;
  int server;
};
class SoundJackTest : public ::testing::TestWithParam<Rates> {};

TEST_P(SoundJackTest, APlayedSoundReachesAnotherClientAtItsLevelAndLength) {
  QZT_SKIP_WITHOUT_JACK();
  const Rates rates = GetParam();
  JackServer server(rates.server);
  ASSERT_TRUE(server.ready());
  TempFolder dir;
  const std::string path = dir.Path("tone.wav");
  {
    // Half a second at half scale, alternating in sign every 50 ms.
    SF_INFO info{};
    info.samplerate = rates.file;
    info.channels = 1;
    info.format = SF_FORMAT_WAV | SF_FORMAT_FLOAT;
    SNDFILE* f = sf_open(path.c_str(), SFM_WRITE, &info);
    ASSERT_NE(f, nullptr);
    std::vector<float> samples(static_cast<std::size_t>(rates.file / 2));
    for (std::size_t i = 0; i < samples.size(); ++i)
      samples[i] = (i / static_cast<std::size_t>(rates.file / 20)) % 2 ? 0.5f : -0.5f;
    sf_writef_float(f, samples.data(), static_cast<sf_count_t>(samples.size()));
    sf_close(f);
  }

  PortAudioSystem audio(AudioSettings{});
  ASSERT_EQ(audio.HostApiName(), "JACK") << audio.LastError();
  SoundDevice device;
  auto out = audio.OpenOutput(1, device);
  ASSERT_TRUE(out) << audio.LastError();
  EXPECT_EQ(out->SampleRate(), rates.server);
  ASSERT_TRUE(out->Start());
  ListeningClient listener;
  ASSERT_TRUE(listener.ok());
  JackWiring wiring;
  ASSERT_TRUE(wiring.Patch("qzt", "qzt-listener"));

  ASSERT_EQ(device.Send("open " + path + " alias tone", nullptr), 0);
  ASSERT_EQ(device.Send("play tone from 0", nullptr), 0);
  auto deadline = std::chrono::steady_clock::now() + 10s;
  std::string mode = "playing";
  while (mode == "playing" && std::chrono::steady_clock::now() < deadline) {
    std::this_thread::sleep_for(10ms);
    device.Send("status tone mode", &mode);
  }
  EXPECT_EQ(mode, "stopped");
  std::string position;
  device.Send("status tone position", &position);
  EXPECT_EQ(position, "500");
  std::this_thread::sleep_for(100ms);  // the last periods on their way through the server
  out->Stop();

  EXPECT_NEAR(listener.level(), 0.5, 0.02);
  EXPECT_LT(listener.peak(), 0.6f);
  // Half a second at the server's rate, give or take one feeder underrun at the start.
  EXPECT_NEAR(static_cast<double>(listener.soundFrames()), rates.server / 2.0, rates.server / 40.0);
}

INSTANTIATE_TEST_SUITE_P(Rates, SoundJackTest,
                         ::testing::Values(Rates{44100, 44100}, Rates{48000, 44100},
                                           Rates{44100, 48000}));

}  // namespace
}  // namespace qzt
