#pragma once
// A sound file for the sound player's tests: a steady tone, 16-bit mono WAV at 44.1 kHz.
#include <gtest/gtest.h>
#include <sndfile.h>

#include <string>
#include <vector>

namespace qzt {

inline void WriteTone(const std::string& path, double seconds) {
  SF_INFO info{};
  info.samplerate = 44100;
  info.channels = 1;
  info.format = SF_FORMAT_WAV | SF_FORMAT_PCM_16;
  SNDFILE* f = sf_open(path.c_str(), SFM_WRITE, &info);
  ASSERT_NE(f, nullptr) << path;
  std::vector<short> samples(static_cast<std::size_t>(seconds * 44100), 8000);
  sf_writef_short(f, samples.data(), static_cast<sf_count_t>(samples.size()));
  sf_close(f);
}

}  // namespace qzt
