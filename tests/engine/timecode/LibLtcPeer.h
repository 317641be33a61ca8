#pragma once
// libltc, an LTC encoder and decoder no one here wrote, as the peer our codec must agree with.
#include <ltc.h>

#include <cstdint>
#include <vector>

#include "engine/timecode/TimeValue.h"

namespace qzt {

struct LtcRun {
  TimecodeDigits start;
  int count = 0;
};

// 8-bit audio at `rate` (44100 Hz unless given) of runs of consecutive frames at `fps` (24,
// 25, 30), one encoder throughout (a new run is a jump in the code, the signal itself
// continues).
inline std::vector<uint8_t> LibLtcAudio(int fps, std::vector<LtcRun> runs, int rate = 44100) {
  const LTC_TV_STANDARD standard =
      fps == 25 ? LTC_TV_625_50 : fps == 24 ? LTC_TV_FILM_24 : LTC_TV_525_60;
  LTCEncoder* e = ltc_encoder_create(rate, fps, standard, LTC_BGF_DONT_TOUCH);
  std::vector<uint8_t> audio;
  std::vector<uint8_t> buffer(ltc_encoder_get_buffersize(e));
  for (const LtcRun& run : runs) {
    SMPTETimecode tc{};
    tc.hours = static_cast<unsigned char>(run.start.Hours);
    tc.mins = static_cast<unsigned char>(run.start.Minutes);
    tc.secs = static_cast<unsigned char>(run.start.Seconds);
    tc.frame = static_cast<unsigned char>(run.start.Frames);
    ltc_encoder_set_timecode(e, &tc);
    for (int i = 0; i < run.count; ++i) {
      ltc_encoder_encode_frame(e);
      int n = ltc_encoder_copy_buffer(e, buffer.data());
      audio.insert(audio.end(), buffer.begin(), buffer.begin() + n);
      ltc_encoder_inc_timecode(e);
    }
  }
  ltc_encoder_free(e);
  return audio;
}

inline std::vector<uint8_t> LibLtcAudio(int fps, TimecodeDigits start, int count) {
  return LibLtcAudio(fps, std::vector<LtcRun>{{start, count}});
}

// The frames libltc reads from 8-bit audio at `rate` (44100 Hz unless given).
inline std::vector<TimecodeDigits> LibLtcDecode(const std::vector<uint8_t>& audio, int fps,
                                                int rate = 44100) {
  LTCDecoder* d = ltc_decoder_create(rate / fps, 64);
  std::vector<TimecodeDigits> frames;
  const std::size_t chunk = 1024;
  for (std::size_t at = 0; at < audio.size(); at += chunk) {
    std::size_t n = std::min(chunk, audio.size() - at);
    ltc_decoder_write(d, const_cast<uint8_t*>(audio.data() + at), n, static_cast<ltc_off_t>(at));
    LTCFrameExt f;
    while (ltc_decoder_read(d, &f)) {
      SMPTETimecode tc;
      ltc_frame_to_time(&tc, &f.ltc, 0);
      frames.push_back(TimecodeDigits{tc.hours, tc.mins, tc.secs, tc.frame});
    }
  }
  ltc_decoder_free(d);
  return frames;
}

}  // namespace qzt
