/*
 * Builds the messages for MIDI, serial and sound devices out of raw cue parameters. Machine
 * control messages are patched inside templates owned by the object, while the serial builders
 * write into the caller's buffer and mostly report the length. Fixed-width fields are cut at their
 * first NUL before they are sent as text.
 */
#include "engine/DeviceCommands.h"

#include <cstdio>

#include "showdata/Records.h"

namespace qzt {

MmcTemplates::MmcTemplates()
    : stop_{6, {0xF0, 0x7F, 0x00, 0x06, 0x01, 0xF7}},
      deferredPlay_{14, {0xF0, 0x7F, 0x00, 0x06, 0x44, 0x06, 0x01, 0x00, 0x00, 0x00, 0x00, 0x00,
                         0x03, 0xF7}},
      locate_{13, {0xF0, 0x7F, 0x00, 0x06, 0x44, 0x06, 0x01, 0x00, 0x00, 0x00, 0x00, 0x00, 0xF7}},
      play_{6, {0xF0, 0x7F, 0x00, 0x06, 0x02, 0xF7}} {}

MmcTemplates::Template* MmcTemplates::Find(int cueType) {
  switch (cueType) {
    case CueTypeMmcStop: return &stop_;
    case CueTypeMmcDeferredPlay: return &deferredPlay_;
    case CueTypeMmcLocate: return &locate_;
    case CueTypeMmcPlay: return &play_;
    default: return nullptr;
  }
}

const uint8_t* MmcTemplates::Patch(int cueType, const uint8_t* param, std::size_t& length) {
  Template* t = Find(cueType);
  if (t == nullptr) return nullptr;
  constexpr int kDeviceId = 2, kHours = 7;
  t->bytes[kDeviceId] = param[0];
  // Only these two types carry a time, so stop and play read just param[0] while these need five
  // parameter bytes. Hours 10 becomes 0x0A + 0x60 = 0x6A.
  if (cueType == CueTypeMmcDeferredPlay || cueType == CueTypeMmcLocate) {
    // Time code type 30 frames per second lives in bits 5 and 6 of the hours byte.
    t->bytes[kHours] = static_cast<uint8_t>(param[1] + 0x60);
    t->bytes[kHours + 1] = param[2];
    t->bytes[kHours + 2] = param[3];
    t->bytes[kHours + 3] = param[4];
  }
  length = t->length;
  // The pointer leads into the template itself, so the next Patch of the same type overwrites
  // these bytes.
  return t->bytes;
}

std::size_t FormatPlayerSearch(uint32_t frame, char out[kPlayerSearchCapacity]) {
  // Frame 123 gives FR0000123SE. Even a ten-digit frame makes only 22 characters, so the result is
  // never truncated.
  int n = std::snprintf(out, kPlayerSearchCapacity, "0VD SA FR%07luSE\r",
                        static_cast<unsigned long>(frame));
  return n > 0 ? static_cast<std::size_t>(n) : 0;
}

void BuildXvs1100(const uint8_t op[3], const uint8_t parameter[6], uint8_t out[kXvs1100Length]) {
  auto blankForNul = [](uint8_t c) { return c == 0 ? static_cast<uint8_t>(' ') : c; };
  std::size_t i = 0;
  out[i++] = 0x02;
  out[i++] = '>';
  for (int k = 0; k < 3; ++k) out[i++] = blankForNul(op[k]);
  out[i++] = 'c';
  for (int k = 0; k < 6; ++k) out[i++] = blankForNul(parameter[k]);
  out[i++] = ' ';
  out[i++] = ' ';
  // The sum starts at index 1 to leave out the STX. With op and parameter all zero, 11 blanks, '>'
  // and 'c' add up to 0x201, and the low byte is sent as "01".
  unsigned sum = 0;
  for (std::size_t k = 1; k < i; ++k) sum += out[k];
  static constexpr char kHex[] = "0123456789ABCDEF";
  out[i++] = static_cast<uint8_t>(kHex[(sum >> 4) & 0x0F]);
  out[i++] = static_cast<uint8_t>(kHex[sum & 0x0F]);
  out[i++] = 0x03;
}

std::string_view FieldText(const uint8_t* field, std::size_t width) {
  std::size_t n = 0;
  while (n < width && field[n] != 0) ++n;
  // The view points into the field and must not outlive it.
  return std::string_view(reinterpret_cast<const char*>(field), n);
}

std::size_t BuildSerialText(const uint8_t* field, std::size_t width, uint8_t* out) {
  std::string_view text = FieldText(field, width);
  if (text.empty()) return 0;
  text.copy(reinterpret_cast<char*>(out), text.size());
  out[text.size()] = '\r';
  return text.size() + 1;
}

std::size_t SoundAliasOf(std::string_view fileName, char* out, std::size_t capacity) {
  if (capacity == 0) return 0;
  // Only the last dot starts the extension: "my song.v2.wav" becomes "my_song.v2".
  std::size_t dot = fileName.rfind('.');
  std::string_view stem = dot == std::string_view::npos ? fileName : fileName.substr(0, dot);
  std::size_t n = 0;
  for (char c : stem) {
    if (n + 1 >= capacity) break;
    out[n++] = c == ' ' ? '_' : c;
  }
  out[n] = '\0';
  return n;
}

std::string SoundAliasOf(std::string_view fileName) {
  // The extra byte takes the NUL, so this overload never shortens the stem; resize then drops the
  // unused tail.
  std::string alias(fileName.size() + 1, '\0');
  alias.resize(SoundAliasOf(fileName, alias.data(), alias.size()));
  return alias;
}

bool IsPlainFileName(std::string_view name) {
  return !name.empty() && name != "." && name != ".." &&
         name.find('/') == std::string_view::npos;
}

}  // namespace qzt
