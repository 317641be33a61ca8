#include "io/recorder/DmxHdrFormat.h"

#include <cstring>

namespace qzt {
namespace {

constexpr char kSignature[] = "!DMXHDR!";

void Put32(uint8_t* p, int32_t v) {
  const uint32_t u = static_cast<uint32_t>(v);
  for (int i = 0; i < 4; ++i) p[i] = static_cast<uint8_t>(u >> (8 * i));
}

int32_t Get32(const uint8_t* p) {
  uint32_t u = 0;
  for (int i = 3; i >= 0; --i) u = (u << 8) | p[i];
  return static_cast<int32_t>(u);
}

}  // namespace

std::array<uint8_t, kDmxHdrHeaderSize> EncodeDmxHdrHeader(const DmxHdrHeader& h) {
  std::array<uint8_t, kDmxHdrHeaderSize> image{};
  std::memcpy(image.data(), kSignature, 8);
  const std::size_t n = h.Comment.size() < kDmxHdrCommentBytes ? h.Comment.size() : kDmxHdrCommentBytes;
  std::memcpy(image.data() + 16, h.Comment.data(), n);
  Put32(image.data() + 48, h.FrameSize);
  Put32(image.data() + 52, h.FrameCount);
  Put32(image.data() + 56, h.PeriodMs);
  return image;
}

DmxHdrProblem ParseDmxHdrHeader(const uint8_t* bytes, std::size_t length, DmxHdrHeader& out) {
  if (length < kDmxHdrHeaderSize) return DmxHdrProblem::TooShort;
  if (std::memcmp(bytes, kSignature, 9) != 0) return DmxHdrProblem::NoSignature;
  const char* comment = reinterpret_cast<const char*>(bytes + 16);
  out.Comment.assign(comment, strnlen(comment, 32));
  out.FrameSize = Get32(bytes + 48);
  out.FrameCount = Get32(bytes + 52);
  out.PeriodMs = Get32(bytes + 56);
  return DmxHdrProblem::None;
}

const char* DmxHdrProblemText(DmxHdrProblem problem) {
  switch (problem) {
    case DmxHdrProblem::None: return "";
    case DmxHdrProblem::TooShort: return "shorter than the 512-byte DMXHDR header";
    case DmxHdrProblem::NoSignature: return "no \"!DMXHDR!\" signature";
  }
  return "";
}

int32_t PlaybackFrameSize(int32_t stored) {
  if (stored < kDmxHdrMinFrameSize) return kDmxHdrMinFrameSize;
  if (stored > kDmxHdrMaxFrameSize) return kDmxHdrMaxFrameSize;
  return stored;
}

int32_t DmxHdrFramesInFile(const DmxHdrHeader& header, uint64_t fileSize) {
  const uint64_t body = fileSize > kDmxHdrHeaderSize ? fileSize - kDmxHdrHeaderSize : 0;
  const uint64_t whole = body / static_cast<uint64_t>(PlaybackFrameSize(header.FrameSize));
  const uint64_t limit = whole > INT32_MAX ? INT32_MAX : whole;
  if (header.FrameCount > 0 && static_cast<uint64_t>(header.FrameCount) <= limit)
    return header.FrameCount;
  return static_cast<int32_t>(limit);
}

}  // namespace qzt
