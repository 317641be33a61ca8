// Cost of reading one second of LTC: the receive step decodes 20 capture blocks of 50 ms
// per second of audio, sample by sample (target: well under 1 ms of CPU per second).
#include <benchmark/benchmark.h>

#include <vector>

#include "engine/timecode/LtcAudio.h"
#include "engine/timecode/LtcFrameWriter.h"
#include "engine/timecode/TimecodeReader.h"

namespace qzt {
namespace {

// One second of code at 30 frames per second, as the generator writes it.
std::vector<uint8_t> OneSecondOfLtc() {
  std::vector<uint8_t> audio(30 * kLtcFrameSamples);
  LtcFrameWriter writer;
  TimecodeDigits d{1, 2, 3, 0};
  for (int i = 0; i < 30; ++i) {
    writer.Write(d, 50, audio.data() + i * kLtcFrameSamples);
    AdvanceGeneratorFrame(d);
  }
  return audio;
}

void BM_DecodeOneSecondOfLtc(benchmark::State& state) {
  const std::vector<uint8_t> audio = OneSecondOfLtc();
  TimecodeReader reader;
  reader.Initialise();
  reader.Start();
  for (auto _ : state) {
    for (std::size_t at = 0; at < audio.size(); at += kCaptureBlock)
      reader.DecodeLtc(audio.data() + at, kCaptureBlock);
    benchmark::DoNotOptimize(reader.State().TcTime);
  }
  state.counters["frames_per_s"] = 30;
}
BENCHMARK(BM_DecodeOneSecondOfLtc)->Unit(benchmark::kMicrosecond);

void BM_GenerateOneSecondOfLtc(benchmark::State& state) {
  std::vector<uint8_t> buffer(kLtcFrameSamples);
  LtcFrameWriter writer;
  TimecodeDigits d{1, 2, 3, 0};
  for (auto _ : state) {
    for (int i = 0; i < 30; ++i) {
      writer.Write(d, 50, buffer.data());
      AdvanceGeneratorFrame(d);
    }
    benchmark::DoNotOptimize(buffer.data());
  }
}
BENCHMARK(BM_GenerateOneSecondOfLtc)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace qzt

BENCHMARK_MAIN();
