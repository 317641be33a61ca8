#include "io/audio/PortAudioSystem.h"

#include <alsa/error.h>
#include <pa_jack.h>
#include <portaudio.h>

#include <cmath>

#include "io/audio/NullAudioStream.h"
#include "io/audio/RateConverter.h"

namespace qzt {
namespace {

constexpr const char* kJackClientName = "qzt";

// libasound writes a line to standard error for every card and plug-in it probes and does
// not find; on a machine without sound that is dozens of lines at each start. A missing
// device is reported once by the program itself, so the library's own lines are dropped.
void DropAlsaLibraryMessages(const char*, int, const char*, int, const char*, ...) {}

// A device of the host API with channels of the asked direction whose name holds `name`;
// the host API's default device when `name` is empty; -1 when there is none.
int ChooseDevice(int hostApi, const std::string& name, bool output) {
  const PaHostApiInfo* api = Pa_GetHostApiInfo(hostApi);
  if (api == nullptr) return -1;
  if (name.empty()) {
    int d = output ? api->defaultOutputDevice : api->defaultInputDevice;
    return d == paNoDevice ? -1 : d;
  }
  for (int i = 0; i < api->deviceCount; ++i) {
    int d = Pa_HostApiDeviceIndexToDeviceIndex(hostApi, i);
    const PaDeviceInfo* info = Pa_GetDeviceInfo(d);
    if (info == nullptr) continue;
    int channels = output ? info->maxOutputChannels : info->maxInputChannels;
    if (channels > 0 && std::string(info->name).find(name) != std::string::npos) return d;
  }
  return -1;
}

// Why ChooseDevice found nothing, for the fallback report.
std::string NoDeviceReason(const std::string& api, const std::string& name, bool output) {
  const char* kind = output ? "output" : "input";
  if (name.empty()) return api + " has no " + kind + " device";
  return api + " has no " + kind + " device whose name holds \"" + name + "\"";
}

class PortAudioStream final : public AudioStream {
 public:
  PortAudioStream(AudioRenderer* renderer, AudioCapturer* capturer, int channels)
      : renderer_(renderer), capturer_(capturer), channels_(channels) {}
  ~PortAudioStream() override {
    if (stream_ != nullptr) {
      Pa_StopStream(stream_);
      Pa_CloseStream(stream_);
    }
  }

  // Opens the stream at the device's own rate; `error` says why it did not open.
  bool Open(int device, std::string& error) {
    const PaDeviceInfo* info = Pa_GetDeviceInfo(device);
    if (info == nullptr) {
      error = "no such audio device";
      return false;
    }
    rate_ = static_cast<int>(std::lround(info->defaultSampleRate));
    if (rate_ <= 0) rate_ = kAudioSampleRate;
    if (renderer_ != nullptr && !renderer_->TakesDeviceRate(rate_)) {
      toDevice_ = std::make_unique<OutputRateConverter>(*renderer_, channels_, kAudioSampleRate,
                                                        rate_);
      error = toDevice_->Error();
    } else if (capturer_ != nullptr && rate_ != kAudioSampleRate) {
      fromDevice_ = std::make_unique<InputRateConverter>(*capturer_, rate_, kAudioSampleRate);
      error = fromDevice_->Error();
    }
    if (!error.empty()) return false;
    PaStreamParameters p{};
    p.device = device;
    p.channelCount = channels_;
    p.sampleFormat = paFloat32;
    p.suggestedLatency =
        renderer_ != nullptr ? info->defaultLowOutputLatency : info->defaultLowInputLatency;
    PaError err = Pa_OpenStream(&stream_, capturer_ != nullptr ? &p : nullptr,
                                renderer_ != nullptr ? &p : nullptr, rate_,
                                paFramesPerBufferUnspecified, paClipOff,
                                &PortAudioStream::Callback, this);
    if (err != paNoError) {
      stream_ = nullptr;
      error = std::string(Pa_GetErrorText(err)) + " (" + std::to_string(rate_) + " Hz)";
      return false;
    }
    return true;
  }

  bool Start() override {
    if (Running()) return true;
    return Pa_StartStream(stream_) == paNoError;
  }
  void Stop() override {
    if (Pa_IsStreamStopped(stream_) == 0) Pa_StopStream(stream_);
  }
  bool Running() const override { return Pa_IsStreamActive(stream_) == 1; }
  bool IsNull() const override { return false; }
  int SampleRate() const override { return rate_; }

 private:
  static int Callback(const void* input, void* output, unsigned long frames,
                      const PaStreamCallbackTimeInfo*, PaStreamCallbackFlags, void* user) {
    auto* self = static_cast<PortAudioStream*>(user);
    if (self->renderer_ != nullptr) {
      auto* out = static_cast<float*>(output);
      if (self->toDevice_)
        self->toDevice_->Render(out, frames);
      else
        self->renderer_->Render(out, frames, self->channels_);
    } else if (input != nullptr) {
      const auto* in = static_cast<const float*>(input);
      if (self->fromDevice_)
        self->fromDevice_->Capture(in, frames);
      else
        self->capturer_->Capture(in, frames);
    }
    return paContinue;
  }

  PaStream* stream_ = nullptr;
  AudioRenderer* renderer_;
  AudioCapturer* capturer_;
  int channels_;
  int rate_ = kAudioSampleRate;
  std::unique_ptr<OutputRateConverter> toDevice_;
  std::unique_ptr<InputRateConverter> fromDevice_;
};

}  // namespace

PortAudioSystem::PortAudioSystem(const AudioSettings& settings) {
  if (settings.HostApi == "null") return;
  PaJack_SetClientName(kJackClientName);
  snd_lib_error_set_handler(&DropAlsaLibraryMessages);
  PaError err = Pa_Initialize();
  if (err != paNoError) {
    lastError_ = Pa_GetErrorText(err);
    fallback_ = "audio system: " + lastError_;
    return;
  }
  initialised_ = true;
  int jack = Pa_HostApiTypeIdToHostApiIndex(paJACK);
  int alsa = Pa_HostApiTypeIdToHostApiIndex(paALSA);
  // PortAudio lists JACK only when a server answered at initialisation.
  if (settings.HostApi == "jack")
    hostApi_ = jack;
  else if (settings.HostApi == "alsa")
    hostApi_ = alsa;
  else
    hostApi_ = jack >= 0 ? jack : alsa;
  if (hostApi_ < 0) {
    hostApi_ = -1;
    lastError_ = "no audio host API " + (settings.HostApi.empty() ? "JACK/ALSA" : settings.HostApi);
    fallback_ = settings.HostApi == "jack" ? "JACK: no server answers" : lastError_;
    return;
  }
  hostApiName_ = hostApi_ == jack ? "JACK" : "ALSA";
  outputDevice_ = ChooseDevice(hostApi_, settings.OutputDevice, true);
  inputDevice_ = ChooseDevice(hostApi_, settings.InputDevice, false);
  if (outputDevice_ < 0) fallback_ = NoDeviceReason(hostApiName_, settings.OutputDevice, true);
  if (inputDevice_ < 0) {
    if (!fallback_.empty()) fallback_ += "; ";
    fallback_ += NoDeviceReason(hostApiName_, settings.InputDevice, false);
  }
}

PortAudioSystem::~PortAudioSystem() {
  if (initialised_) Pa_Terminate();
}

std::unique_ptr<AudioStream> PortAudioSystem::OpenOutput(int channels, AudioRenderer& renderer) {
  if (outputDevice_ < 0) return std::make_unique<NullAudioStream>(channels, renderer);
  auto stream = std::make_unique<PortAudioStream>(&renderer, nullptr, channels);
  if (!stream->Open(outputDevice_, lastError_)) return nullptr;
  return stream;
}

std::unique_ptr<AudioStream> PortAudioSystem::OpenInput(AudioCapturer& capturer) {
  if (inputDevice_ < 0) return std::make_unique<NullAudioStream>(capturer);
  auto stream = std::make_unique<PortAudioStream>(nullptr, &capturer, 1);
  if (!stream->Open(inputDevice_, lastError_)) return nullptr;
  return stream;
}

}  // namespace qzt
