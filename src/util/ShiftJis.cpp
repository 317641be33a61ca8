/*
 * Converts whole texts between UTF-8 in memory and CP932 bytes, and reads or writes fixed-width
 * CP932 fields on top of that. Both directions run the same Convert loop, each through its own
 * static converter that is built on first use and kept for the life of the program. The field
 * functions count bytes of the CP932 form, so the conversion comes before any cutting to width.
 */
#include "util/ShiftJis.h"

#include <iconv.h>

#include <cerrno>
#include <cstring>
#include <mutex>

namespace qzt {
namespace {

// One converter per direction; iconv descriptors are not thread-safe, so each use locks.
class Converter {
 public:
  Converter(const char* to, const char* from, bool utf8Input)
      : cd_(iconv_open(to, from)), utf8Input_(utf8Input) {}
  ~Converter() {
    if (cd_ != reinterpret_cast<iconv_t>(-1)) iconv_close(cd_);
  }
  Converter(const Converter&) = delete;
  Converter& operator=(const Converter&) = delete;

  // Converts `in`; an input sequence that cannot be converted is skipped one byte at a
  // time and replaced by `replacement`.
  std::string Convert(std::string_view in, std::string_view replacement) {
    std::string out;
    // Without a descriptor the text is handed back unconverted.
    if (cd_ == reinterpret_cast<iconv_t>(-1)) return std::string(in);
    std::lock_guard<std::mutex> lock(mutex_);
    // A call without input puts the shared descriptor back to its initial state, so nothing of an
    // earlier text carries over.
    iconv(cd_, nullptr, nullptr, nullptr, nullptr);
    char* src = const_cast<char*>(in.data());
    size_t srcLeft = in.size();
    char buffer[256];
    while (srcLeft > 0) {
      char* dst = buffer;
      size_t dstLeft = sizeof buffer;
      size_t r = iconv(cd_, &src, &srcLeft, &dst, &dstLeft);
      out.append(buffer, dst - buffer);
      if (r == static_cast<size_t>(-1)) {
        // The 256-byte buffer is full. iconv has already moved src and srcLeft past what it
        // converted, so the next round goes on from there.
        if (errno == E2BIG) continue;
        // EILSEQ or EINVAL: skip the offending unit.
        size_t skip = 1;
        // A UTF-8 character with no CP932 form is skipped by its whole length: a four-byte emoji
        // gives one replacement, where skipping single bytes would give one for each of its bytes.
        if (errno == EILSEQ && (static_cast<unsigned char>(*src) & 0x80) && IsUtf8Input()) {
          skip = Utf8Length(static_cast<unsigned char>(*src));
          if (skip > srcLeft) skip = srcLeft;
        }
        src += skip;
        srcLeft -= skip;
        out.append(replacement);
        iconv(cd_, nullptr, nullptr, nullptr, nullptr);
      }
    }
    char* dst = buffer;
    size_t dstLeft = sizeof buffer;
    iconv(cd_, nullptr, nullptr, &dst, &dstLeft);
    out.append(buffer, dst - buffer);
    return out;
  }

 private:
  bool IsUtf8Input() const { return utf8Input_; }

  static size_t Utf8Length(unsigned char lead) {
    if (lead >= 0xF0) return 4;
    if (lead >= 0xE0) return 3;
    if (lead >= 0xC0) return 2;
    return 1;
  }

  iconv_t cd_;
  std::mutex mutex_;
  bool utf8Input_;
};

}  // namespace

std::string Utf8ToSjis(std::string_view utf8) {
  static Converter converter("CP932", "UTF-8", true);
  return converter.Convert(utf8, "?");
}

std::string SjisToUtf8(std::string_view sjis) {
  static Converter converter("UTF-8", "CP932", false);
  return converter.Convert(sjis, "\xEF\xBF\xBD");
}

std::string ReadSjisField(const char* field, std::size_t width) {
  std::size_t len = 0;
  while (len < width && field[len] != '\0') ++len;
  return SjisToUtf8(std::string_view(field, len));
}

void WriteSjisField(char* field, std::size_t width, std::string_view utf8) {
  if (width == 0) return;
  std::string sjis = Utf8ToSjis(utf8);
  std::size_t len = 0;
  while (len < sjis.size() && len < width - 1) {
    unsigned char c = static_cast<unsigned char>(sjis[len]);
    std::size_t step = IsSjisLeadByte(c) ? 2 : 1;
    // With width 4 and two double-byte characters, the first takes len to 2; the second would need
    // 4 of the 3 usable bytes, so two text bytes and two NULs are written.
    if (len + step > width - 1) break;
    len += step;
  }
  // A lead byte at the very end counts as two and can take len one past the text; memcpy must not
  // read that byte.
  if (len > sjis.size()) len = sjis.size();
  std::memcpy(field, sjis.data(), len);
  std::memset(field + len, 0, width - len);
}

}  // namespace qzt
