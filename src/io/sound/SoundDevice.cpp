#include "io/sound/SoundDevice.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <pthread.h>

#include "io/sound/MciCommandLine.h"

namespace qzt {

namespace {

constexpr int kFeedFrames = 4096;

std::string Upper(std::string_view text) {
  std::string out(text);
  for (char& c : out) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return out;
}

bool Is(const std::string& word, const char* keyword) { return Upper(word) == keyword; }

bool ParseMs(const std::string& text, int64_t& ms) {
  auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), ms);
  return error == std::errc() && end == text.data() + text.size() && ms >= 0;
}

}  // namespace

SoundDevice::SoundDevice() : feeder_([this] { FeedLoop(); }) {}

SoundDevice::~SoundDevice() {
  {
    std::lock_guard<std::mutex> lock(mutex_);
    stop_ = true;
  }
  wake_.notify_all();
  feeder_.join();
}

std::string SoundDevice::ErrorText(int code) const {
  switch (code) {
    case MciUnknownCommand: return "コマンドが認識されません。";
    case MciAliasNotOpen: return "指定されたデバイスは開かれていないか、認識されていません。";
    case MciCannotOpenFile: return "ファイルを開けないか、サウンドファイルではありません。";
    case MciAliasInUse: return "この別名は既に使われています。";
    case MciMissingParameter: return "コマンドのパラメータが足りません。";
    case MciBadParameter: return "パラメータの値が正しくありません。";
    case MciDeviceNotReady: return "デバイスの準備ができていません。";
    default: return "不明なエラーです。";
  }
}

int SoundDevice::Send(std::string_view command, std::string* reply) {
  PumpStream();  // a null output's clock: positions are up to now
  Words w = SplitMciCommand(command);
  if (w.empty()) return MciUnknownCommand;
  const std::string verb = Upper(w[0]);
  if (verb == "OPEN") return Open(w);
  if (w.size() < 2) return MciMissingParameter;
  const std::string& target = w[1];
  if (verb == "CLOSE") return Close(target);
  if (verb == "PLAY") return Play(w);
  if (verb == "STATUS") return Status(w, reply);
  if (verb == "STOP")
    return ForEachTarget(target, [](SoundVoice& v) { v.mode = VoiceMode::Stopped; });
  if (verb == "PAUSE") {
    return ForEachTarget(target, [](SoundVoice& v) {
      if (v.mode == VoiceMode::Playing) v.mode = VoiceMode::Paused;
    });
  }
  if (verb == "RESUME") {
    return ForEachTarget(target, [](SoundVoice& v) {
      if (v.mode == VoiceMode::Paused) v.mode = VoiceMode::Playing;
    });
  }
  if (verb == "SET") {
    // Milliseconds are the only time format there is.
    if (!Find(target)) return MciAliasNotOpen;
    if (w.size() >= 5 && Is(w[2], "TIME") && Is(w[3], "FORMAT") && Is(w[4], "MILLISECONDS"))
      return MciOk;
    return MciBadParameter;
  }
  return MciUnknownCommand;
}

bool SoundDevice::AliasOpen(std::string_view alias) {
  if (alias.empty()) return false;  // a command without an alias
  // A command splits such an alias into several words: only asking tells what it finds.
  // (Asked several times in every engine cycle: a plain loop, not find_first_of, which
  // searches the three separators once per character.)
  for (const char c : alias)
    if (c == ' ' || c == '\t' || c == '"') return true;
  std::lock_guard<std::mutex> lock(mutex_);
  return !voices_.empty() && voices_.count(Upper(alias)) != 0;
}

int SoundDevice::Open(const Words& w) {
  // open <path> alias <name>
  if (w.size() < 4 || !Is(w[2], "ALIAS")) return MciMissingParameter;
  const std::string alias = Upper(w[3]);
  {
    std::lock_guard<std::mutex> lock(mutex_);
    if (voices_.count(alias)) return MciAliasInUse;
    // The feeder thread opens the file: the caller (the engine cycle among them) never
    // waits for a disk. A file that does not open fails the commands that follow.
    voices_.emplace(alias, SoundVoice::Create(w[1], outputRate_.load()));
  }
  wake_.notify_all();
  return MciOk;
}

int SoundDevice::Play(const Words& w) {
  int64_t from = -1;
  if (w.size() >= 4 && Is(w[2], "FROM") && !ParseMs(w[3], from)) return MciBadParameter;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    auto it = voices_.find(Upper(w[1]));
    if (it == voices_.end()) return MciAliasNotOpen;
    SoundVoice& v = *it->second;
    if (v.Failed()) return MciCannotOpenFile;
    // Nothing would take the sound's frames: it would stay "playing" at its start for ever.
    if (outputDead_) return MciDeviceNotReady;
    if (from >= 0) {
      if (!v.Opening() && from > v.LengthMs()) return MciBadParameter;
      v.Restart(from);
    } else if (v.mode == VoiceMode::Stopped && v.Finished()) {
      v.Restart(0);
    }
    v.mode = VoiceMode::Playing;
  }
  wake_.notify_all();
  return MciOk;
}

int SoundDevice::Status(const Words& w, std::string* reply) {
  if (w.size() < 3) return MciMissingParameter;
  std::lock_guard<std::mutex> lock(mutex_);
  auto it = voices_.find(Upper(w[1]));
  if (it == voices_.end()) return MciAliasNotOpen;
  const SoundVoice& v = *it->second;
  if (v.Failed()) return MciCannotOpenFile;
  std::string answer;
  if (Is(w[2], "MODE")) {
    answer = v.mode == VoiceMode::Playing ? "playing"
             : v.mode == VoiceMode::Paused ? "paused"
                                           : "stopped";
  } else if (Is(w[2], "POSITION")) {
    answer = std::to_string(v.PositionMs());
  } else if (Is(w[2], "LENGTH")) {
    answer = std::to_string(v.LengthMs());
  } else {
    return MciBadParameter;
  }
  if (reply) *reply = std::move(answer);
  return MciOk;
}

int SoundDevice::ForEachTarget(const std::string& target, void (*action)(SoundVoice&)) {
  std::lock_guard<std::mutex> lock(mutex_);
  if (Is(target, "ALL")) {
    for (auto& [alias, voice] : voices_) action(*voice);
    return MciOk;
  }
  auto it = voices_.find(Upper(target));
  if (it == voices_.end()) return MciAliasNotOpen;
  action(*it->second);
  return MciOk;
}

int SoundDevice::Close(const std::string& target) {
  // The voices are released outside the lock: closing a file may touch the disk.
  std::map<std::string, std::shared_ptr<SoundVoice>> closing;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    if (Is(target, "ALL")) {
      closing.swap(voices_);
    } else {
      auto it = voices_.find(Upper(target));
      if (it == voices_.end()) return MciAliasNotOpen;
      closing.insert(voices_.extract(it));
    }
  }
  return MciOk;
}

std::shared_ptr<SoundVoice> SoundDevice::Find(const std::string& alias) {
  std::lock_guard<std::mutex> lock(mutex_);
  auto it = voices_.find(Upper(alias));
  return it == voices_.end() ? nullptr : it->second;
}

bool SoundDevice::TakesDeviceRate(int rate) {
  if (rate > 0) outputRate_.store(rate);
  return rate > 0;
}

void SoundDevice::SetOutputDead(bool dead) {
  std::lock_guard<std::mutex> lock(mutex_);
  outputDead_ = dead;
  if (!dead) return;
  for (auto& [alias, voice] : voices_)
    if (voice->mode == VoiceMode::Playing) voice->mode = VoiceMode::Stopped;
}

void SoundDevice::Render(float* out, std::size_t frames, int channels) {
  if (channels == 2) {
    RenderStereo(out, static_cast<int>(frames));
    return;
  }
  // The buffer only grows to the largest period the audio system asks for.
  if (mix_.size() < frames * 2) mix_.resize(frames * 2);
  RenderStereo(mix_.data(), static_cast<int>(frames));
  for (std::size_t i = 0; i < frames; ++i) {
    float mono = (mix_[2 * i] + mix_[2 * i + 1]) * 0.5f;
    for (int c = 0; c < channels; ++c) out[i * channels + c] = mono;
  }
}

void SoundDevice::RenderStereo(float* stereo, int frames) {
  std::fill(stereo, stereo + static_cast<std::ptrdiff_t>(frames) * 2, 0.0f);
  bool hungry = false;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    for (auto& [alias, voice] : voices_) {
      if (voice->mode != VoiceMode::Playing) continue;
      voice->MixInto(stereo, frames, 1.0f);
      if (voice->Finished()) voice->mode = VoiceMode::Stopped;
      hungry = true;
    }
  }
  if (hungry) wake_.notify_one();
  for (int i = 0; i < frames * 2; ++i) stereo[i] = std::clamp(stereo[i], -1.0f, 1.0f);
}

void SoundDevice::FeedLoop() {
  pthread_setname_np(pthread_self(), "qzt-sound-feed");
  std::vector<float> buffer(static_cast<std::size_t>(kFeedFrames) * 2);
  std::unique_lock<std::mutex> lock(mutex_);
  while (!stop_) {
    std::vector<std::shared_ptr<SoundVoice>> due;
    for (auto& [alias, voice] : voices_) {
      if (voice->Opening()) {
        due.push_back(voice);
        continue;
      }
      if (voice->mode == VoiceMode::Stopped && !voice->NeedsSeek()) continue;
      if (voice->NeedsSeek() || (!voice->FullyDecoded() && voice->Room() >= kFeedFrames))
        due.push_back(voice);
    }
    if (due.empty()) {
      // Woken by an open, a play, or the output taking frames from a playing sound.
      wake_.wait(lock);
      continue;
    }
    lock.unlock();
    for (const auto& voice : due) Feed(voice, buffer);
    due.clear();  // a closed voice's file is closed here, outside the lock
    lock.lock();
  }
}

void SoundDevice::Feed(const std::shared_ptr<SoundVoice>& voice, std::vector<float>& buffer) {
  uint64_t generation;
  int64_t target = 0;
  bool seek;
  bool opening;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    opening = voice->Opening();
  }
  if (opening) {
    const int64_t length = voice->OpenFile();
    std::lock_guard<std::mutex> lock(mutex_);
    voice->Opened(length);
    return;
  }
  {
    std::lock_guard<std::mutex> lock(mutex_);
    generation = voice->Generation();
    seek = voice->NeedsSeek();
    target = voice->SeekTarget();
  }
  if (seek) {
    voice->SeekFile(target);
    std::lock_guard<std::mutex> lock(mutex_);
    if (voice->Generation() == generation) voice->SeekDone();
    return;
  }
  bool endOfFile = false;
  int n = voice->Decode(buffer.data(), kFeedFrames, endOfFile);
  std::lock_guard<std::mutex> lock(mutex_);
  voice->Append(buffer.data(), n, generation, endOfFile);
}

}  // namespace qzt
