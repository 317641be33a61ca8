// The web server's own request parsing on any text: the cookie, form and path readers and
// the Origin check never read outside their input, and a path they accept never leaves the
// web folder.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "web/HttpText.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace qzt;
  const std::string_view input(reinterpret_cast<const char*>(data), size);
  // The first line is one header value, the rest another: two inputs for the pair checks.
  const std::size_t cut = input.find('\n');
  const std::string_view first = input.substr(0, cut);
  const std::string_view second = cut == std::string_view::npos ? std::string_view() : input.substr(cut + 1);

  (void)CookieValue(input, "qzt_session");
  (void)FormField(input, "password");
  if (const auto decoded = FormDecode(input); decoded && decoded->size() > input.size()) std::abort();
  if (const auto path = StaticFilePath(input)) {
    if (path->empty() || path->front() == '/' || path->find("..") != std::string::npos ||
        path->find('\0') != std::string::npos || path->find("//") != std::string::npos)
      std::abort();
  }
  // The page's own origin always matches itself.
  if (OriginMatches(first, second, false) && second.empty()) std::abort();
  const std::string json = JsonString(input);
  for (char c : json)
    if (static_cast<unsigned char>(c) < 0x20) std::abort();
  return 0;
}
