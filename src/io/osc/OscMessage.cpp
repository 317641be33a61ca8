#include "io/osc/OscMessage.h"

#include <cstring>

#include "util/ShiftJis.h"

namespace qzt {

bool OscMessage::Fail(const char* text) {
  errorText_ = text;
  return false;
}

void OscMessage::Advance(int bytes) {
  if (readPos_ < 0) return;
  readPos_ += bytes;
  if (readPos_ >= size_) readPos_ = -1;
}

// Strings are read in blocks of four bytes: each block gives its characters up to its first
// NUL, and the string ends after a block whose fourth byte is NUL (or after 32 blocks).
// Senders write the system's code page, Shift-JIS.
std::string OscMessage::ReadString() {
  std::string raw;
  for (int block = 0; block < kOscMaxStringBlocks && readPos_ >= 0; ++block) {
    uint8_t b[4];
    for (int k = 0; k < 4; ++k) {
      int at = readPos_ + k;
      b[k] = at < size_ ? data_[at] : 0;
    }
    for (int k = 0; k < 4 && b[k] != 0; ++k) raw.push_back(static_cast<char>(b[k]));
    Advance(4);
    if (b[3] == 0) break;
  }
  return SjisToUtf8(raw);
}

uint32_t OscMessage::ReadWord() {
  if (readPos_ < 0 || readPos_ + 4 > size_) {
    readPos_ = -1;
    return 0;
  }
  const uint8_t* p = data_.data() + readPos_;
  uint32_t v = (uint32_t{p[0]} << 24) | (uint32_t{p[1]} << 16) | (uint32_t{p[2]} << 8) | p[3];
  Advance(4);
  return v;
}

bool OscMessage::OscParse(const uint8_t* bytes, std::size_t length) {
  intCount_ = floatCount_ = stringCount_ = 0;
  elementSize_ = 0;
  address_.clear();
  typeTags_.clear();
  errorText_.clear();
  if (length == 0) return false;
  if (length > kOscMaxDatagram) return Fail(kOscTooLarge);
  std::memcpy(data_.data(), bytes, length);
  size_ = static_cast<int32_t>(length);
  readPos_ = 0;

  std::string first = ReadString();
  if (first.empty()) return Fail(kOscNoMessage);
  if (first == "#bundle") {
    Advance(8);  // the time tag: everything runs at once
    elementSize_ = static_cast<int32_t>(ReadWord());
    address_ = ReadString();
  } else {
    address_ = std::move(first);
  }

  typeTags_ = ReadString();
  if (typeTags_.empty()) return Fail(kOscNoTypeTags);
  if (typeTags_[0] != ',') return Fail(kOscBadTypeTags);

  // A full list stops taking its kind; the data of such an argument is not consumed.
  for (std::size_t t = 1; t < typeTags_.size(); ++t) {
    switch (typeTags_[t]) {
      case 'i':
        if (intCount_ < kOscMaxArguments) ints_[intCount_++] = static_cast<int32_t>(ReadWord());
        break;
      case 'f':
        if (floatCount_ < kOscMaxArguments) {
          uint32_t w = ReadWord();
          float f;
          std::memcpy(&f, &w, sizeof f);
          floats_[floatCount_++] = f;
        }
        break;
      case 's':
        if (stringCount_ < kOscMaxArguments) strings_[stringCount_++] = ReadString();
        break;
      default:
        break;  // other tags carry nothing this system reads
    }
  }
  return true;
}

}  // namespace qzt
