#pragma once
// One received OSC datagram taken apart: the address, the type tag string and the integer,
// float and string arguments, each kind in its own list in order of appearance. Bytes in,
// message out; no socket here. One object is reused for every datagram of the listener.
#include <array>
#include <cstddef>
#include <cstdint>
#include <string>

namespace qzt {

inline constexpr std::size_t kOscMaxDatagram = 1024;
inline constexpr int kOscMaxArguments = 32;  // per kind
inline constexpr int kOscMaxStringBlocks = 32;

inline constexpr const char* kOscTooLarge = "受信サイズが大きすぎます";
inline constexpr const char* kOscNoMessage = "OSCメッセージ/バンドルがありません";
inline constexpr const char* kOscNoTypeTags = "型タグ文字列がありません";
inline constexpr const char* kOscBadTypeTags = "不正な型タグ文字列です";

class OscMessage {
 public:
  // Fills the message from one datagram. False when it is not a message this parser takes;
  // ErrorText() then says why (empty for an empty datagram). Only the first element of a
  // bundle is read.
  bool OscParse(const uint8_t* bytes, std::size_t length);

  const std::string& Address() const { return address_; }    // UTF-8
  const std::string& TypeTags() const { return typeTags_; }  // begins with ','
  const std::string& ErrorText() const { return errorText_; }
  int32_t ElementSize() const { return elementSize_; }

  int IntCount() const { return intCount_; }
  int FloatCount() const { return floatCount_; }
  int StringCount() const { return stringCount_; }
  // Only entries below the counts are meaningful; the lists are not cleared between parses.
  int32_t Int(int i) const { return ints_[i]; }
  float Float(int i) const { return floats_[i]; }
  const std::string& String(int i) const { return strings_[i]; }  // UTF-8

 private:
  bool Fail(const char* text);
  // Readers at the read position; past the end they yield 0 or an empty text.
  std::string ReadString();
  uint32_t ReadWord();
  void Advance(int bytes);

  std::array<uint8_t, kOscMaxDatagram> data_{};
  int32_t size_ = 0;
  int32_t readPos_ = -1;  // -1: nothing more to read
  int32_t elementSize_ = 0;
  std::string address_;
  std::string typeTags_;
  std::string errorText_;
  std::array<int32_t, kOscMaxArguments> ints_{};
  std::array<float, kOscMaxArguments> floats_{};
  std::array<std::string, kOscMaxArguments> strings_{};
  int intCount_ = 0;
  int floatCount_ = 0;
  int stringCount_ = 0;
};

}  // namespace qzt
