#pragma once
// The viewer seam's framing and primitives: every message is `u32 length` (of what follows,
// at least 1) then `u8 type` and the payload, all little-endian. Strings are `u16 byteLength`
// plus UTF-8 bytes. Pure code: bytes in, bytes out; the readers never read past their input.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace qzt::seam {

// Longest message body (type + payload) each side accepts.
constexpr std::size_t kMaxServerMessage = 256 * 1024;  // server to viewer
constexpr std::size_t kMaxViewerMessage = 4 * 1024;    // viewer to server
constexpr std::size_t kLengthPrefixSize = 4;

// One reject, one code; the transports count them.
enum class DecodeError {
  None = 0,
  ZeroLength,     // a length prefix of 0 (no type byte)
  TooLong,        // a length over the receiving side's cap
  UnknownType,
  Truncated,      // the payload is shorter than its fields
  TrailingBytes,  // the payload is longer than its fields
  BadUtf8,        // a string that is not valid UTF-8
  OutOfRange,     // a field outside its domain (a row past the grid, a flag of 2, ...)
};
std::string_view DecodeErrorName(DecodeError error);

bool IsValidUtf8(std::string_view text);

// Builds one framed message: the length prefix is filled in by Finish.
class WireWriter {
 public:
  explicit WireWriter(std::uint8_t type);
  void U8(std::uint8_t v) { out_.push_back(static_cast<char>(v)); }
  void I8(std::int8_t v) { U8(static_cast<std::uint8_t>(v)); }
  void U16(std::uint16_t v);
  void U24(std::uint32_t v);
  void U32(std::uint32_t v);
  void I32(std::int32_t v) { U32(static_cast<std::uint32_t>(v)); }
  // Text longer than 65535 bytes is cut at a character boundary, so the result stays UTF-8.
  void String(std::string_view utf8);
  void Bytes(std::string_view raw) { out_.append(raw); }
  std::string Finish() &&;

 private:
  std::string out_;
};

// Reads fields from one message payload. The first failure sticks: later reads give zero
// and Error() names the first fault.
class WireReader {
 public:
  explicit WireReader(std::string_view payload) : in_(payload) {}
  std::uint8_t U8();
  std::int8_t I8() { return static_cast<std::int8_t>(U8()); }
  std::uint16_t U16();
  std::uint32_t U24();
  std::uint32_t U32();
  std::int32_t I32() { return static_cast<std::int32_t>(U32()); }
  std::string String();
  std::string Bytes(std::size_t count);
  // A flag byte: 0 or 1, anything else is out of range.
  bool Flag();
  // Marks the message out of range unless `ok`.
  void Require(bool ok);
  // Marks the message refused when bytes are left over; gives the first error or None.
  DecodeError Finish();
  DecodeError Error() const { return error_; }
  bool Ok() const { return error_ == DecodeError::None; }

 private:
  bool Take(std::size_t count, std::string_view& out);
  void Fail(DecodeError error);

  std::string_view in_;
  DecodeError error_ = DecodeError::None;
};

// Cuts a byte stream into message bodies (type + payload, the length prefix removed).
class FrameSplitter {
 public:
  explicit FrameSplitter(std::size_t maxMessage) : max_(maxMessage) {}
  void Append(std::string_view bytes) { buffer_.append(bytes); }
  enum class Status { NeedMore, Message, Refused };
  // The next whole body into `body`; Refused (and refused for good) for a length of 0 or
  // over the cap, the error in Error().
  Status Next(std::string& body);
  DecodeError Error() const { return error_; }
  std::size_t Buffered() const { return buffer_.size() - start_; }

 private:
  std::size_t max_;
  std::string buffer_;
  std::size_t start_ = 0;
  DecodeError error_ = DecodeError::None;
};

}  // namespace qzt::seam
