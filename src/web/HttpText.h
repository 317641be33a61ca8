#pragma once
// The small pieces of HTTP text the server reads itself: cookies, the login form, request
// paths and the Origin check. Pure functions: they see only the strings given.
#include <optional>
#include <string>
#include <string_view>

namespace qzt {

// The value of cookie `name` in a Cookie header ("a=1; qzt_session=abc"); nullopt when
// absent. The first of repeated names wins.
std::optional<std::string> CookieValue(std::string_view header, std::string_view name);

// Decodes application/x-www-form-urlencoded text ('+' is a space, %XX a byte); nullopt for a
// broken escape.
std::optional<std::string> FormDecode(std::string_view text);
// The value of field `name` in a form body ("password=a%20b&x=1"); nullopt when absent or
// broken.
std::optional<std::string> FormField(std::string_view body, std::string_view name);

// The file a request target asks for, relative to the web folder: "/" is "index.html",
// "/app.js?v=2" is "app.js". nullopt for anything that could leave the folder or that is not
// a plain file name path: "..", ".", empty segments, a backslash, control bytes, a NUL,
// percent escapes, a target that is not an absolute path, hidden files.
std::optional<std::string> StaticFilePath(std::string_view target);

// The Content-Type for a file name, by its extension.
std::string ContentTypeFor(std::string_view path);

// A WebSocket's Origin must be the very page it came from: scheme, host and port equal to
// what the browser asked this server for (its Host header, https when the server is).
bool OriginMatches(std::string_view origin, std::string_view host, bool tls);

// A JSON string literal, quotes included.
std::string JsonString(std::string_view text);

}  // namespace qzt
