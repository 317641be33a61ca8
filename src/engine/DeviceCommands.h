#pragma once
// The byte strings the cue actions send to MIDI and RS-232 equipment, built without
// allocating. Pure functions: bytes in, bytes out.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace qzt {

// Status byte of a short MIDI message: the message code plus the channel, kept to one byte.
constexpr uint8_t MidiStatus(uint8_t message, uint8_t channel) {
  return static_cast<uint8_t>((message + channel) & 0xFF);
}

// The four MIDI Machine Control messages. Each cue patches its template in place and the
// templates keep the patched values until the next cue of that kind.
class MmcTemplates {
 public:
  static constexpr std::size_t kMaxLength = 14;

  MmcTemplates();
  // Patches the template of `cueType` (210..213) from the cue's parameter bytes and returns
  // its bytes; nullptr for any other type.
  const uint8_t* Patch(int cueType, const uint8_t* param, std::size_t& length);

 private:
  struct Template {
    std::size_t length;
    uint8_t bytes[kMaxLength];
  };
  Template* Find(int cueType);

  Template stop_;
  Template deferredPlay_;
  Template locate_;
  Template play_;
};

// LD/DVD player commands.
constexpr std::string_view kPlayerStopText = "SA\r";
constexpr std::string_view kPlayerPlayText = "PL 1VD\r";
constexpr std::size_t kPlayerSearchCapacity = 32;
// "0VD SA FR" + the frame in at least seven digits + "SE" CR; returns the length.
std::size_t FormatPlayerSearch(uint32_t frame, char out[kPlayerSearchCapacity]);

// Projector power: STX "PON" ETX and STX "POF" ETX.
constexpr std::string_view kProjectorOnText = "\x02PON\x03";
constexpr std::string_view kProjectorOffText = "\x02POF\x03";

// XV-S1100 command: STX '>' op[3] 'c' parameter[6] two blanks, checksum in two upper-case hex
// digits (sum of '>' .. the blanks, mod 256), ETX. A 0 byte in op or parameter is a blank.
constexpr std::size_t kXvs1100Length = 17;
void BuildXvs1100(const uint8_t op[3], const uint8_t parameter[6], uint8_t out[kXvs1100Length]);

// The text of a fixed-width field up to its first NUL (the whole field when it has none).
std::string_view FieldText(const uint8_t* field, std::size_t width);

// A serial text cue's bytes: the text followed by CR. Returns 0 for an empty text (the
// device then gets the single byte 0x00). `out` holds width + 1 bytes.
std::size_t BuildSerialText(const uint8_t* field, std::size_t width, uint8_t* out);

// The alias a sound file is opened under: the name without its extension, each blank
// replaced by '_'. Works on UTF-8 and on Shift-JIS alike ('.' and ' ' never occur inside a
// multi-byte character). Writes at most capacity - 1 bytes and a NUL; returns the length.
std::size_t SoundAliasOf(std::string_view fileName, char* out, std::size_t capacity);
std::string SoundAliasOf(std::string_view fileName);

// A file name from show data that stays inside its folder: not empty, no '/', not "." or "..".
bool IsPlainFileName(std::string_view name);

}  // namespace qzt
