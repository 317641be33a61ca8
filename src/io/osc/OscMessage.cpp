#include "io/osc/OscMessage.h"

#include <cstring>

#include "util/ShiftJis.h"

namespace qzt {
namespace {

constexpr std::size_t kBundleHeader = 16;  // "#bundle\0" and the time tag

// Bytes the argument of a tag takes, for the tags whose size the tag alone gives; -1 for
// strings and blobs (the data says) and for tags of unknown size.
int FixedSize(char tag) {
  switch (tag) {
    case 'i': case 'f': case 'c': case 'r': case 'm':
      return 4;
    case 'h': case 't': case 'd':
      return 8;
    case 'T': case 'F': case 'N': case 'I': case '[': case ']':
      return 0;
    default:
      return -1;
  }
}

}  // namespace

bool OscMessage::Fail(const char* text) {
  errorText_ = text;
  return false;
}

uint32_t OscMessage::Word(const uint8_t* p) {
  return (uint32_t{p[0]} << 24) | (uint32_t{p[1]} << 16) | (uint32_t{p[2]} << 8) | p[3];
}

bool OscMessage::Take(std::size_t bytes, const uint8_t** at) {
  if (bytes > end_ - readPos_) return false;
  if (at != nullptr) *at = data_.data() + readPos_;
  readPos_ += bytes;
  return true;
}

// A string ends at its first NUL and is padded with NULs to a multiple of four bytes.
bool OscMessage::ReadString(std::string& raw) {
  const uint8_t* start = data_.data() + readPos_;
  const std::size_t available = end_ - readPos_;
  const void* nul = std::memchr(start, 0, available);
  if (nul == nullptr) return Fail(kOscUnterminated);
  const std::size_t length = static_cast<std::size_t>(static_cast<const uint8_t*>(nul) - start);
  const std::size_t padded = (length / 4 + 1) * 4;
  if (padded > available) return Fail(kOscUnterminated);
  for (std::size_t k = length + 1; k < padded; ++k) {
    if (start[k] != 0) return Fail(kOscBadPadding);
  }
  raw.assign(reinterpret_cast<const char*>(start), length);
  readPos_ += padded;
  return true;
}

bool OscMessage::OscParse(const uint8_t* bytes, std::size_t length) {
  intCount_ = floatCount_ = stringCount_ = 0;
  elementSize_ = 0;
  address_.clear();
  typeTags_.clear();
  errorText_.clear();
  if (length == 0) return Fail(kOscEmpty);
  if (length > kOscMaxDatagram) return Fail(kOscTooLarge);
  std::memcpy(data_.data(), bytes, length);
  readPos_ = 0;
  end_ = length;

  std::string raw;
  if (!ReadString(raw)) return false;
  if (raw == "#bundle") {
    // The time tag is not used: everything runs at once. The message is the first element.
    const uint8_t* size = nullptr;
    readPos_ = kBundleHeader;
    if (readPos_ > end_ || !Take(4, &size)) return Fail(kOscNoMessage);
    const uint32_t element = Word(size);
    if (element == 0 || element % 4 != 0 || element > end_ - readPos_) return Fail(kOscBadElement);
    elementSize_ = static_cast<int32_t>(element);
    end_ = readPos_ + element;
    if (!ReadString(raw)) return false;
  }
  if (raw.empty()) return Fail(kOscNoMessage);
  address_ = SjisToUtf8(raw);

  if (readPos_ == end_) return Fail(kOscNoTypeTags);
  if (!ReadString(typeTags_)) return false;
  if (typeTags_.empty()) return Fail(kOscNoTypeTags);
  if (typeTags_[0] != ',') return Fail(kOscBadTypeTags);
  return ParseArguments();
}

bool OscMessage::ParseArguments() {
  std::string raw;
  for (std::size_t t = 1; t < typeTags_.size(); ++t) {
    const char tag = typeTags_[t];
    const uint8_t* at = nullptr;
    if (tag == 's' || tag == 'S') {
      if (!ReadString(raw)) return false;
      if (tag == 's' && stringCount_ < kOscMaxArguments) strings_[stringCount_++] = SjisToUtf8(raw);
    } else if (tag == 'b') {
      if (!Take(4, &at)) return Fail(kOscShortArgument);
      const uint32_t size = Word(at);
      // A blob's bytes are padded to a multiple of four; a size that does not fit (also
      // one with the sign bit set) runs past the end.
      if (size > end_ - readPos_ || !Take((size + 3) / 4 * 4)) return Fail(kOscShortArgument);
    } else {
      const int size = FixedSize(tag);
      if (size < 0) return Fail(kOscUnknownTag);
      if (!Take(static_cast<std::size_t>(size), &at)) return Fail(kOscShortArgument);
      if (tag == 'i' && intCount_ < kOscMaxArguments) {
        ints_[intCount_++] = static_cast<int32_t>(Word(at));
      } else if (tag == 'f' && floatCount_ < kOscMaxArguments) {
        const uint32_t w = Word(at);
        std::memcpy(&floats_[floatCount_++], &w, sizeof(float));
      }
    }
  }
  return true;
}

}  // namespace qzt
