// A sound played through the real audio layer on a private JACK server arrives at another
// JACK client at its level and for its length.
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

 private:
  static int Process(jack_nframes_t frames, void* self) {
    auto* me = static_cast<ListeningClient*>(self);
    const float* in = static_cast<const float*>(jack_port_get_buffer(me->port_, frames));
    float peak = me->peak_;
    uint64_t loud = 0;
    for (jack_nframes_t i = 0; i < frames; ++i) {
      float a = std::fabs(in[i]);
      if (a > 0.1f) ++loud;
      peak = std::max(peak, a);
    }
    me->peak_ = peak;
    me->soundFrames_ += loud;
    return 0;
  }

  jack_client_t* client_ = nullptr;
  jack_port_t* port_ = nullptr;
  std::atomic<uint64_t> soundFrames_{0};
  std::atomic<float> peak_{0};
  bool ok_ = false;
};

TEST(SoundJackTest, APlayedSoundReachesAnotherClientAtItsLevelAndLength) {
  QZT_SKIP_WITHOUT_JACK();
  JackServer server;
  ASSERT_TRUE(server.ready());
  TempFolder dir;
  const std::string path = dir.Path("tone.wav");
  {
    // 0.5 s of a 441 Hz square wave at half scale.
    SF_INFO info{};
    info.samplerate = 44100;
    info.channels = 1;
    info.format = SF_FORMAT_WAV | SF_FORMAT_FLOAT;
    SNDFILE* f = sf_open(path.c_str(), SFM_WRITE, &info);
    ASSERT_NE(f, nullptr);
    std::vector<float> samples(22050);
    for (std::size_t i = 0; i < samples.size(); ++i) samples[i] = (i / 50) % 2 ? 0.5f : -0.5f;
    sf_writef_float(f, samples.data(), static_cast<sf_count_t>(samples.size()));
    sf_close(f);
  }

  PortAudioSystem audio(AudioSettings{});
  ASSERT_EQ(audio.HostApiName(), "JACK") << audio.LastError();
  SoundDevice device;
  auto out = audio.OpenOutput(1, device);
  ASSERT_TRUE(out) << audio.LastError();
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
  std::this_thread::sleep_for(100ms);  // the last periods on their way through the server
  out->Stop();

  EXPECT_NEAR(listener.peak(), 0.5f, 0.02f);
  // Half a second at 44100 Hz, give or take one feeder underrun at the start.
  EXPECT_NEAR(static_cast<double>(listener.soundFrames()), 22050.0, 1100.0);
}

}  // namespace
}  // namespace qzt
