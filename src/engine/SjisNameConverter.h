#pragma once
// Shift-JIS names from cue lines (sound and recording files) to UTF-8 in a caller's buffer,
// without allocating, so that a cue fired on the engine thread can name a file.
// Not thread-safe: one converter per user (the cue actions use theirs under the engine mutex).
#include <cstddef>
#include <string_view>

namespace qzt {

class SjisNameConverter {
 public:
  SjisNameConverter();
  ~SjisNameConverter();
  SjisNameConverter(const SjisNameConverter&) = delete;
  SjisNameConverter& operator=(const SjisNameConverter&) = delete;

  // The UTF-8 form of `sjis` in `out`; an empty view when the name is not valid Shift-JIS or
  // does not fit into `capacity` bytes.
  std::string_view Convert(std::string_view sjis, char* out, std::size_t capacity);

 private:
  void* cd_;  // iconv_t; iconv.h stays out of this header
};

}  // namespace qzt
