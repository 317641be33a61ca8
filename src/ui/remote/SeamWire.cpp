#include "ui/remote/SeamWire.h"

#include <limits>

namespace qzt::seam {

std::string_view DecodeErrorName(DecodeError error) {
  switch (error) {
    case DecodeError::None: return "none";
    case DecodeError::ZeroLength: return "zero length";
    case DecodeError::TooLong: return "too long";
    case DecodeError::UnknownType: return "unknown type";
    case DecodeError::Truncated: return "truncated";
    case DecodeError::TrailingBytes: return "trailing bytes";
    case DecodeError::BadUtf8: return "bad UTF-8";
    case DecodeError::OutOfRange: return "out of range";
  }
  return "?";
}

namespace {

// Length of the UTF-8 sequence that starts at text[i], or 0 when it is not well formed
// (overlong forms, surrogates and code points above U+10FFFF included).
std::size_t Utf8SequenceLength(std::string_view text, std::size_t i) {
  const auto byte = [&](std::size_t k) { return static_cast<unsigned char>(text[k]); };
  const unsigned char b0 = byte(i);
  if (b0 < 0x80) return 1;
  std::size_t length;
  unsigned char lo = 0x80, hi = 0xBF;  // allowed range of the second byte
  if (b0 >= 0xC2 && b0 <= 0xDF) {
    length = 2;
  } else if (b0 >= 0xE0 && b0 <= 0xEF) {
    length = 3;
    if (b0 == 0xE0) lo = 0xA0;
    if (b0 == 0xED) hi = 0x9F;
  } else if (b0 >= 0xF0 && b0 <= 0xF4) {
    length = 4;
    if (b0 == 0xF0) lo = 0x90;
    if (b0 == 0xF4) hi = 0x8F;
  } else {
    return 0;
  }
  if (i + length > text.size()) return 0;
  if (byte(i + 1) < lo || byte(i + 1) > hi) return 0;
  for (std::size_t k = 2; k < length; ++k)
    if (byte(i + k) < 0x80 || byte(i + k) > 0xBF) return 0;
  return length;
}

}  // namespace

bool IsValidUtf8(std::string_view text) {
  for (std::size_t i = 0; i < text.size();) {
    const std::size_t n = Utf8SequenceLength(text, i);
    if (n == 0) return false;
    i += n;
  }
  return true;
}

WireWriter::WireWriter(std::uint8_t type) {
  out_.assign(kLengthPrefixSize, '\0');
  U8(type);
}

void WireWriter::U16(std::uint16_t v) {
  U8(static_cast<std::uint8_t>(v));
  U8(static_cast<std::uint8_t>(v >> 8));
}

void WireWriter::U24(std::uint32_t v) {
  U16(static_cast<std::uint16_t>(v));
  U8(static_cast<std::uint8_t>(v >> 16));
}

void WireWriter::U32(std::uint32_t v) {
  U16(static_cast<std::uint16_t>(v));
  U16(static_cast<std::uint16_t>(v >> 16));
}

void WireWriter::String(std::string_view utf8) {
  constexpr std::size_t kMax = std::numeric_limits<std::uint16_t>::max();
  std::size_t length = utf8.size();
  if (length > kMax) {
    length = kMax;
    // Back up over continuation bytes so that no character is cut in half.
    while (length > 0 && (static_cast<unsigned char>(utf8[length]) & 0xC0) == 0x80) --length;
  }
  U16(static_cast<std::uint16_t>(length));
  out_.append(utf8.substr(0, length));
}

std::string WireWriter::Finish() && {
  const auto length = static_cast<std::uint32_t>(out_.size() - kLengthPrefixSize);
  for (std::size_t k = 0; k < kLengthPrefixSize; ++k)
    out_[k] = static_cast<char>((length >> (8 * k)) & 0xFF);
  return std::move(out_);
}

void WireReader::Fail(DecodeError error) {
  if (error_ == DecodeError::None) error_ = error;
}

bool WireReader::Take(std::size_t count, std::string_view& out) {
  if (!Ok()) return false;
  if (count > in_.size()) {
    Fail(DecodeError::Truncated);
    return false;
  }
  out = in_.substr(0, count);
  in_.remove_prefix(count);
  return true;
}

std::uint8_t WireReader::U8() {
  std::string_view b;
  return Take(1, b) ? static_cast<std::uint8_t>(b[0]) : 0;
}

std::uint16_t WireReader::U16() {
  std::string_view b;
  if (!Take(2, b)) return 0;
  return static_cast<std::uint16_t>(static_cast<unsigned char>(b[0]) |
                                    static_cast<unsigned char>(b[1]) << 8);
}

std::uint32_t WireReader::U24() {
  std::string_view b;
  if (!Take(3, b)) return 0;
  return static_cast<std::uint32_t>(static_cast<unsigned char>(b[0])) |
         static_cast<std::uint32_t>(static_cast<unsigned char>(b[1])) << 8 |
         static_cast<std::uint32_t>(static_cast<unsigned char>(b[2])) << 16;
}

std::uint32_t WireReader::U32() {
  std::string_view b;
  if (!Take(4, b)) return 0;
  std::uint32_t v = 0;
  for (int k = 3; k >= 0; --k) v = v << 8 | static_cast<unsigned char>(b[k]);
  return v;
}

std::string WireReader::String() {
  const std::uint16_t length = U16();
  std::string_view b;
  if (!Take(length, b)) return {};
  if (!IsValidUtf8(b)) {
    Fail(DecodeError::BadUtf8);
    return {};
  }
  return std::string(b);
}

std::string WireReader::Bytes(std::size_t count) {
  std::string_view b;
  return Take(count, b) ? std::string(b) : std::string();
}

bool WireReader::Flag() {
  const std::uint8_t v = U8();
  Require(v <= 1);
  return v == 1;
}

void WireReader::Require(bool ok) {
  if (!ok) Fail(DecodeError::OutOfRange);
}

DecodeError WireReader::Finish() {
  if (Ok() && !in_.empty()) Fail(DecodeError::TrailingBytes);
  return error_;
}

FrameSplitter::Status FrameSplitter::Next(std::string& body) {
  if (error_ != DecodeError::None) return Status::Refused;
  if (Buffered() < kLengthPrefixSize) return Status::NeedMore;
  std::uint32_t length = 0;
  for (int k = 3; k >= 0; --k)
    length = length << 8 | static_cast<unsigned char>(buffer_[start_ + k]);
  if (length == 0) error_ = DecodeError::ZeroLength;
  if (length > max_) error_ = DecodeError::TooLong;
  if (error_ != DecodeError::None) return Status::Refused;
  if (Buffered() < kLengthPrefixSize + length) return Status::NeedMore;
  body.assign(buffer_, start_ + kLengthPrefixSize, length);
  start_ += kLengthPrefixSize + length;
  // Drop what was consumed once it outweighs what is left, so the buffer stays small.
  if (start_ > buffer_.size() / 2) {
    buffer_.erase(0, start_);
    start_ = 0;
  }
  return Status::Message;
}

}  // namespace qzt::seam
