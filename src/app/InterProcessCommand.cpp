/*
 * Turns a received text into one command value, trying the known words in turn and filling in only
 * the field that belongs to the kind it sets. Dates are read by small Take helpers that eat a
 * string_view from the front and leave it alone when they do not match. No state is kept between
 * calls.
 */
#include "app/InterProcessCommand.h"

#include <cctype>
#include <charconv>
#include <string>

namespace qzt {
namespace {

// Only `text` is folded, so `prefix` must be given in capitals.
bool StartsWithNoCase(std::string_view text, std::string_view prefix) {
  if (text.size() < prefix.size()) return false;
  for (std::size_t i = 0; i < prefix.size(); ++i) {
    if (std::toupper(static_cast<unsigned char>(text[i])) != prefix[i]) return false;
  }
  return true;
}

std::string_view Trim(std::string_view s) {
  while (!s.empty() && std::isspace(static_cast<unsigned char>(s.front()))) s.remove_prefix(1);
  while (!s.empty() && std::isspace(static_cast<unsigned char>(s.back()))) s.remove_suffix(1);
  return s;
}

// Reads an unsigned decimal number of 1..maxDigits digits and advances `s`.
bool TakeNumber(std::string_view& s, int maxDigits, int& value) {
  std::size_t n = 0;
  while (n < s.size() && n < static_cast<std::size_t>(maxDigits) &&
         std::isdigit(static_cast<unsigned char>(s[n])))
    ++n;
  if (n == 0) return false;
  // Callers ask for at most four digits, so the value fits an int.
  std::from_chars(s.data(), s.data() + n, value);
  s.remove_prefix(n);
  return true;
}

bool TakeChar(std::string_view& s, char c) {
  if (s.empty() || s.front() != c) return false;
  s.remove_prefix(1);
  return true;
}

}  // namespace

std::optional<LocalDateTime> ParseLocalDateTime(std::string_view text) {
  std::string_view s = Trim(text);
  int year, month, day, hour = 0, minute = 0, second = 0;
  if (!TakeNumber(s, 4, year)) return std::nullopt;
  char sep = s.empty() ? '\0' : s.front();
  if (sep != '/' && sep != '-') return std::nullopt;
  // The second separator must equal the first: "2024-5-1" passes, "2024/5-1" does not.
  if (!TakeChar(s, sep) || !TakeNumber(s, 2, month) || !TakeChar(s, sep) ||
      !TakeNumber(s, 2, day))
    return std::nullopt;
  if (!s.empty()) {
    // Catches surplus digits too: in "2024/05/011" the day takes "01" and the "1" left over is no
    // blank.
    if (!std::isspace(static_cast<unsigned char>(s.front()))) return std::nullopt;
    s = Trim(s);
    if (!TakeNumber(s, 2, hour) || !TakeChar(s, ':') || !TakeNumber(s, 2, minute))
      return std::nullopt;
    // Seconds may be missing, but a colon commits to them: "12:30" is accepted, "12:30:" is
    // refused.
    if (TakeChar(s, ':') && !TakeNumber(s, 2, second)) return std::nullopt;
    if (!s.empty()) return std::nullopt;
  }
  if (!IsValidDate(year, month, day) || hour > 23 || minute > 59 || second > 59)
    return std::nullopt;
  return MakeLocalDateTime(year, month, day, hour, minute, second);
}

InterProcessCommand ParseInterProcessCommand(std::string_view text) {
  InterProcessCommand cmd;
  if (text.empty()) return cmd;
  if (StartsWithNoCase(text, "EXSIM")) {
    std::string_view rest = text.substr(5);
    int index = 0;
    auto [end, ec] = std::from_chars(rest.data(), rest.data() + rest.size(), index);
    // The number must reach the end of the text: "EXSIM3" gives index 3, while "EXSIM3x", "EXSIM
    // 3" and a bare "EXSIM" stay Ignored.
    if (ec == std::errc() && end == rest.data() + rest.size() && !rest.empty()) {
      cmd.kind = InterProcessCommand::Kind::SimulateInput;
      cmd.inputIndex = index;
    }
    return cmd;
  }
  if (text.size() == 6 && StartsWithNoCase(text, "STATUS")) {
    cmd.kind = InterProcessCommand::Kind::Status;
    return cmd;
  }
  if (text == "BLKOUT") {
    cmd.kind = InterProcessCommand::Kind::Blackout;
    return cmd;
  }
  if (StartsWithNoCase(text, "DEBUG_TIME")) {
    // No blank is required after the word, so "DEBUG_TIMEX" is DebugTimeInvalid. Blanks alone are
    // trimmed away and mean DebugTimeOff.
    std::string_view rest = Trim(text.substr(10));
    auto moment = ParseLocalDateTime(rest);
    if (moment) {
      cmd.kind = InterProcessCommand::Kind::DebugTimeSet;
      cmd.moment = *moment;
    } else {
      cmd.kind = rest.empty() ? InterProcessCommand::Kind::DebugTimeOff
                              : InterProcessCommand::Kind::DebugTimeInvalid;
    }
  }
  return cmd;
}

}  // namespace qzt
