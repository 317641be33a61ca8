#pragma once
// One received OSC datagram taken apart: the address, the type tag string and the integer,
// float and string arguments, each kind in its own list in order of appearance. Bytes in,
// message out; no socket here. One object is reused for every datagram of the listener.
//
// Every argument has a size, also those of kinds this system does not use (blobs, doubles,
// 64-bit integers, time tags, symbols, ...): the parser steps over each by its size, so the
// arguments after it are read where they stand. A datagram it cannot read that way (an
// unknown tag, an argument or string that runs past the end) is refused, never half read.
#include <array>
#include <cstddef>
#include <cstdint>
#include <string>

namespace qzt {

inline constexpr std::size_t kOscMaxDatagram = 1024;
inline constexpr int kOscMaxArguments = 32;  // per kind; further ones are stepped over

// Why a datagram was refused: one text for each reason.
inline constexpr const char* kOscEmpty = "空のデータグラムです";
inline constexpr const char* kOscTooLarge = "受信サイズが大きすぎます";
inline constexpr const char* kOscNoMessage = "OSCメッセージ/バンドルがありません";
inline constexpr const char* kOscBadElement = "バンドル要素のサイズが不正です";
inline constexpr const char* kOscUnterminated = "文字列がメッセージ内で終わっていません";
inline constexpr const char* kOscBadPadding = "文字列の詰め物が0ではありません";
inline constexpr const char* kOscNoTypeTags = "型タグ文字列がありません";
inline constexpr const char* kOscBadTypeTags = "不正な型タグ文字列です";
inline constexpr const char* kOscUnknownTag = "不明な型タグです";
inline constexpr const char* kOscShortArgument = "引数がメッセージの外まで続いています";

class OscMessage {
 public:
  // Fills the message from one datagram. False when it is not a message this parser takes;
  // ErrorText() then says why. Only the first element of a bundle is read.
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
  bool ParseArguments();
  // The OSC-string at the read position (its bytes in the sender's code page) and the read
  // position past its NUL and padding; false (with the error set) when it does not end there.
  bool ReadString(std::string& raw);
  // Steps over `bytes` bytes; false when the message ends before.
  bool Take(std::size_t bytes, const uint8_t** at = nullptr);
  static uint32_t Word(const uint8_t* p);

  std::array<uint8_t, kOscMaxDatagram> data_{};
  std::size_t readPos_ = 0;
  std::size_t end_ = 0;  // the end of the message: the datagram's, or its bundle element's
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
