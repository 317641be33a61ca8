#include "engine/SjisNameConverter.h"

#include <iconv.h>

namespace qzt {
namespace {
const iconv_t kNoConverter = reinterpret_cast<iconv_t>(-1);
}

SjisNameConverter::SjisNameConverter() : cd_(iconv_open("UTF-8", "CP932")) {}

SjisNameConverter::~SjisNameConverter() {
  if (static_cast<iconv_t>(cd_) != kNoConverter) iconv_close(static_cast<iconv_t>(cd_));
}

std::string_view SjisNameConverter::Convert(std::string_view sjis, char* out,
                                            std::size_t capacity) {
  iconv_t cd = static_cast<iconv_t>(cd_);
  if (cd == kNoConverter) {
    // Without a converter only plain ASCII names can be named safely.
    if (sjis.size() > capacity) return {};
    for (char c : sjis) {
      if (static_cast<unsigned char>(c) >= 0x80) return {};
    }
    sjis.copy(out, sjis.size());
    return std::string_view(out, sjis.size());
  }
  iconv(cd, nullptr, nullptr, nullptr, nullptr);
  char* src = const_cast<char*>(sjis.data());
  std::size_t srcLeft = sjis.size();
  char* dst = out;
  std::size_t dstLeft = capacity;
  if (iconv(cd, &src, &srcLeft, &dst, &dstLeft) == static_cast<std::size_t>(-1)) return {};
  if (iconv(cd, nullptr, nullptr, &dst, &dstLeft) == static_cast<std::size_t>(-1)) return {};
  return std::string_view(out, static_cast<std::size_t>(dst - out));
}

}  // namespace qzt
