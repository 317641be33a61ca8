#include "app/SoundServices.h"

namespace qzt {

SoundServices::SoundServices(ShowData& data, SoundRequests& requests,
                             const std::string& programFolder)
    : player_(data, sender_, requests, programFolder) {}

SoundServices::~SoundServices() { output_.reset(); }

bool SoundServices::Start(AudioSystem& audio, std::string& error) {
  output_ = audio.OpenOutput(2, device_);
  if (!output_) {
    error = "サウンド出力を開けません: " + audio.LastError();
    device_.SetOutputDead(true);
    return false;
  }
  if (!output_->Start()) {
    error = "サウンド出力を開始できません: " + audio.LastError();
    output_.reset();
    device_.SetOutputDead(true);
    return false;
  }
  device_.SetOutputDead(false);
  return true;
}

void SoundServices::Close() {
  sender_.Send("close all");
  output_.reset();
}

}  // namespace qzt
