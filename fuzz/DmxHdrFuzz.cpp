// DMXHDR files of any content: the header reader, the frame counts, and playback of what
// the reader accepts, a bounded number of frames with late steps mixed in.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <fstream>

#include "FuzzFolder.h"
#include "io/recorder/DmxRecorder.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace qzt;
  static fuzz::FuzzFolder folder;
  DmxHdrHeader header;
  const DmxHdrProblem problem = ParseDmxHdrHeader(data, size, header);
  if (problem != DmxHdrProblem::None) return 0;
  const int32_t frames = DmxHdrFramesInFile(header, size);
  if (frames < 0) std::abort();

  const std::string path = folder.Path("FUZZ.DAT");
  std::ofstream(path, std::ios::binary | std::ios::trunc)
      .write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
  DmxRecorder recorder;
  recorder.SetRepeatCount(size > 512 ? data[512] % 4 : 1);
  uint8_t out[512];
  if (recorder.StartPlayback(path)) {
    for (int i = 0; i < 64 && recorder.Playing(); ++i) recorder.RecorderStep(i % 3 == 2 ? 3 : 1, out);
  }
  recorder.CloseRecorder();
  return 0;
}
