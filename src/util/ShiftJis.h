#pragma once
// Texts in the show files and reports are Shift-JIS (code page 932); in memory they are UTF-8.
#include <cstddef>
#include <string>
#include <string_view>

namespace qzt {

// UTF-8 to CP932. Characters without a CP932 form become '?'.
std::string Utf8ToSjis(std::string_view utf8);
// CP932 to UTF-8. Bytes that are no valid CP932 become U+FFFD.
std::string SjisToUtf8(std::string_view sjis);

// Reads a NUL-terminated Shift-JIS field of fixed width (no NUL needed at the end).
std::string ReadSjisField(const char* field, std::size_t width);
// Writes `utf8` as Shift-JIS into a field of `width` bytes: at most width-1 bytes of text,
// never cutting a double-byte character, then NUL bytes to the end of the field.
void WriteSjisField(char* field, std::size_t width, std::string_view utf8);

// True when `c` is the first byte of a Shift-JIS double-byte character.
constexpr bool IsSjisLeadByte(unsigned char c) {
  return (c >= 0x81 && c <= 0x9F) || (c >= 0xE0 && c <= 0xFC);
}

}  // namespace qzt
