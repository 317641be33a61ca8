#pragma once
// The DMXHDR recording file: a 512-byte header, then the frames one after the other.
//
//   0   8  "!DMXHDR!"          16  32  comment, ANSI, NUL-terminated (30 bytes of text)
//   8   1  0                   48   4  frame size (universes x 512)
//   9   7  reserved            52   4  frame count (0 while recording)
//                              56   4  frame period in ms
//                              60 452  reserved
//
// Integers are little-endian, 32-bit signed. Pure: bytes in, bytes out.
#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace qzt {

constexpr std::size_t kDmxHdrHeaderSize = 512;
constexpr int32_t kDmxHdrMinFrameSize = 512;
constexpr int32_t kDmxHdrMaxFrameSize = 4096;
constexpr std::size_t kDmxHdrCommentBytes = 30;
inline constexpr const char* kDmxHdrFolder = "DMXHDR/";

struct DmxHdrHeader {
  std::string Comment;  // ANSI bytes as stored
  int32_t FrameSize = 512;
  int32_t FrameCount = 0;
  int32_t PeriodMs = 20;
};

std::array<uint8_t, kDmxHdrHeaderSize> EncodeDmxHdrHeader(const DmxHdrHeader& header);

enum class DmxHdrProblem { None, TooShort, NoSignature };

// Reads a header image of `length` bytes; the signature must stand NUL-terminated.
DmxHdrProblem ParseDmxHdrHeader(const uint8_t* bytes, std::size_t length, DmxHdrHeader& out);
const char* DmxHdrProblemText(DmxHdrProblem problem);

// The frame size playback uses: 512 .. 4096.
int32_t PlaybackFrameSize(int32_t stored);
// Whole frames a file of `fileSize` bytes holds: the header's count when it is set and
// present, else every whole frame written (a recording that never closed).
int32_t DmxHdrFramesInFile(const DmxHdrHeader& header, uint64_t fileSize);

}  // namespace qzt
