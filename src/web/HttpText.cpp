/*
 * Text helpers for serving HTTP: they pick values out of cookie headers and form bodies, map a
 * request target to a relative file path, compare an Origin with a Host, and write JSON strings.
 * They work on the passed text alone and keep no state. Input that is missing or malformed is
 * reported as nullopt or false, so callers must test the result before using it. StaticFilePath
 * decides which names are acceptable, and ContentTypeFor looks only at the extension of a path.
 */
#include "web/HttpText.h"

#include <algorithm>
#include <cctype>

namespace qzt {
namespace {

std::string_view Trim(std::string_view s) {
  while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
  while (!s.empty() && (s.back() == ' ' || s.back() == '\t')) s.remove_suffix(1);
  return s;
}

int HexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

bool EqualNoCase(std::string_view a, std::string_view b) {
  return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
           // tolower is undefined for negative values other than EOF, which a plain char above
           // 0x7F can be, hence the casts.
           return std::tolower(static_cast<unsigned char>(x)) ==
                  std::tolower(static_cast<unsigned char>(y));
         });
}

}  // namespace

// Takes the first pair whose name matches exactly, case included. For the header `a=1; sid="x"`
// and the name sid, the blank after the semicolon and the quotes are dropped and x is returned.
std::optional<std::string> CookieValue(std::string_view header, std::string_view name) {
  while (!header.empty()) {
    const std::size_t semi = header.find(';');
    std::string_view pair = Trim(header.substr(0, semi));
    // The header moves past this pair before any test, so each `continue` below makes progress and
    // the loop ends.
    header = semi == std::string_view::npos ? std::string_view() : header.substr(semi + 1);
    const std::size_t eq = pair.find('=');
    if (eq == std::string_view::npos) continue;
    if (Trim(pair.substr(0, eq)) != name) continue;
    std::string_view value = Trim(pair.substr(eq + 1));
    if (value.size() >= 2 && value.front() == '"' && value.back() == '"')
      value = value.substr(1, value.size() - 2);
    return std::string(value);
  }
  return std::nullopt;
}

std::optional<std::string> FormDecode(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (std::size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    if (c == '+') {
      out += ' ';
    } else if (c == '%') {
      // Both hex digits must be there: "%41" gives 4 * 16 + 1 = 65, the letter A, while "%4" at
      // the end of the text fails the whole decode.
      if (i + 2 >= text.size()) return std::nullopt;
      const int hi = HexDigit(text[i + 1]), lo = HexDigit(text[i + 2]);
      if (hi < 0 || lo < 0) return std::nullopt;
      out += static_cast<char>(hi * 16 + lo);
      i += 2;
    } else {
      out += c;
    }
  }
  return out;
}

// The body is split at '&' and '=' before anything is decoded, so an encoded "%26" inside a value
// does not end it. The first matching name wins, and a name without '=' counts as present with an
// empty value.
std::optional<std::string> FormField(std::string_view body, std::string_view name) {
  while (!body.empty()) {
    const std::size_t amp = body.find('&');
    const std::string_view pair = body.substr(0, amp);
    body = amp == std::string_view::npos ? std::string_view() : body.substr(amp + 1);
    const std::size_t eq = pair.find('=');
    const auto key = FormDecode(pair.substr(0, eq));
    // A name that does not decode is passed over like any other name. A matching field whose value
    // does not decode gives nullopt, the same as a missing field.
    if (!key || *key != name) continue;
    if (eq == std::string_view::npos) return std::string();
    return FormDecode(pair.substr(eq + 1));
  }
  return std::nullopt;
}

// "/js/app.js?v=2" gives "js/app.js". The result has no leading slash, so it can be appended to a
// base folder. Nothing is percent-decoded: '%' is not among the accepted characters, so an encoded
// target is refused. A trailing slash leaves an empty last segment and is refused too; only "/"
// itself stands for a folder's index page.
std::optional<std::string> StaticFilePath(std::string_view target) {
  target = target.substr(0, target.find('?'));
  if (target.empty() || target.front() != '/') return std::nullopt;
  if (target == "/") return std::string("index.html");
  std::string path;
  std::string_view rest = target.substr(1);
  while (true) {
    const std::size_t slash = rest.find('/');
    const std::string_view segment = rest.substr(0, slash);
    // Empty, ".", ".." and hidden names are refused alike: a leading dot is never a page file.
    // No page file has two dots in a row either, so a name like "a.." is not one.
    if (segment.empty() || segment.front() == '.' || segment.find("..") != std::string_view::npos)
      return std::nullopt;
    for (char c : segment) {
      const unsigned char u = static_cast<unsigned char>(c);
      const bool plain = std::isalnum(u) || c == '-' || c == '_' || c == '.';
      if (!plain) return std::nullopt;
    }
    path += segment;
    if (slash == std::string_view::npos) break;
    path += '/';
    rest = rest.substr(slash + 1);
  }
  return path;
}

std::string ContentTypeFor(std::string_view path) {
  const std::size_t dot = path.rfind('.');
  // Without a dot the extension is empty and falls through to the general binary type. The
  // comparison is case-sensitive, so "PNG" ends there as well.
  const std::string_view ext = dot == std::string_view::npos ? std::string_view() : path.substr(dot + 1);
  if (ext == "html") return "text/html; charset=utf-8";
  if (ext == "js" || ext == "mjs") return "text/javascript; charset=utf-8";
  if (ext == "css") return "text/css; charset=utf-8";
  if (ext == "json") return "application/json";
  if (ext == "svg") return "image/svg+xml";
  if (ext == "png") return "image/png";
  if (ext == "ico") return "image/x-icon";
  if (ext == "ttf") return "font/ttf";
  if (ext == "woff2") return "font/woff2";
  return "application/octet-stream";
}

bool OriginMatches(std::string_view origin, std::string_view host, bool tls) {
  const std::string_view scheme = tls ? "https://" : "http://";
  if (host.empty() || origin.size() <= scheme.size()) return false;
  if (!EqualNoCase(origin.substr(0, scheme.size()), scheme)) return false;
  std::string_view originHost = origin.substr(scheme.size());
  if (!originHost.empty() && originHost.back() == '/') originHost.remove_suffix(1);
  // Host names ignore case; a default port may be written or left out on either side.
  const std::string_view defaultPort = tls ? ":443" : ":80";
  auto withoutDefaultPort = [&](std::string_view h) {
    // The strict comparison keeps a text that is nothing but the port from being cut down to
    // empty.
    if (h.size() > defaultPort.size() && h.substr(h.size() - defaultPort.size()) == defaultPort)
      h.remove_suffix(defaultPort.size());
    return h;
  };
  return EqualNoCase(withoutDefaultPort(originHost), withoutDefaultPort(host));
}

// Returns the text with its surrounding quotes. Bytes from 0x20 up, multi-byte UTF-8 included,
// pass through unchanged apart from the quote and the backslash, so the input has to be UTF-8 for
// the result to be valid JSON.
std::string JsonString(std::string_view text) {
  std::string out = "\"";
  for (char c : text) {
    const unsigned char u = static_cast<unsigned char>(c);
    switch (c) {
      case '"': out += "\\\""; break;
      case '\\': out += "\\\\"; break;
      case '\n': out += "\\n"; break;
      case '\r': out += "\\r"; break;
      case '\t': out += "\\t"; break;
      default:
        // The test needs the unsigned value: as a signed char, UTF-8 bytes would be negative and
        // count as control characters. Byte 0x1B is written with the digits 1 and b after the two
        // zeros.
        if (u < 0x20) {
          static const char digits[] = "0123456789abcdef";
          out += "\\u00";
          out += digits[u >> 4];
          out += digits[u & 15];
        } else {
          out += c;
        }
    }
  }
  out += '"';
  return out;
}

}  // namespace qzt
