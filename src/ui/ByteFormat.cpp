/*
 * Formats one value with a printf format that is checked at run time, and fits Shift-JIS text to a
 * number of cells. Each of the three Format functions has CheckedFormat rebuild the format for its
 * kind of argument, then hands the result to Run, which measures and prints. The rebuilt format,
 * not the caller's, is what reaches snprintf, so its length modifier agrees with the type passed.
 * FitSjis stands apart and needs no format.
 */
#include "ui/ByteFormat.h"

#include <cstdio>
#include <cstring>

#include "util/ShiftJis.h"

namespace qzt {
namespace {

enum class Kind { Text, Integer, Real };

// Tested after every digit, so a long run of digits is refused before the int can overflow.
constexpr int kMaxWidth = 4096;

// The conversion letter is kept beside the format because FormatInteger picks the argument's C
// type by it.
struct Checked {
  std::string format;
  char conversion = 0;
};

// Rebuilds the format with its one conversion in a form that matches the argument's C type,
// or nothing when the format does not hold exactly one conversion of `kind`.
std::optional<Checked> CheckedFormat(std::string_view f, Kind kind) {
  std::string out;
  char conversion = 0;
  int conversions = 0;
  for (std::size_t i = 0; i < f.size(); ++i) {
    if (f[i] != '%') {
      // snprintf would take a NUL for the end of the format and drop the text after it.
      if (f[i] == '\0') return std::nullopt;
      out += f[i];
      continue;
    }
    if (i + 1 < f.size() && f[i + 1] == '%') {
      out += "%%";
      ++i;
      continue;
    }
    // One value is passed, so a second conversion would read an argument that is not there.
    if (++conversions > 1) return std::nullopt;
    std::string piece = "%";
    std::size_t j = i + 1;
    while (j < f.size() && std::strchr("-+ #0", f[j]) != nullptr) piece += f[j++];
    int width = 0;
    while (j < f.size() && f[j] >= '0' && f[j] <= '9') {
      width = width * 10 + (f[j] - '0');
      if (width > kMaxWidth) return std::nullopt;
      piece += f[j++];
    }
    if (j < f.size() && f[j] == '.') {
      piece += f[j++];
      int precision = 0;
      while (j < f.size() && f[j] >= '0' && f[j] <= '9') {
        precision = precision * 10 + (f[j] - '0');
        if (precision > kMaxWidth) return std::nullopt;
        piece += f[j++];
      }
    }
    while (j < f.size() && std::strchr("hlLqjzt", f[j]) != nullptr) ++j;  // length: ours
    if (j >= f.size()) return std::nullopt;
    // A '*' for the width is neither flag nor digit, so it arrives here as the conversion letter
    // and is refused; it would have consumed an extra int.
    const char c = f[j];
    conversion = c;
    switch (kind) {
      case Kind::Text:
        if (c != 's') return std::nullopt;
        piece += 's';
        break;
      case Kind::Integer:
        if (std::strchr("diuxXoc", c) == nullptr) return std::nullopt;
        // The caller's length modifier was skipped above, so "%05d" and "%05hd" both become
        // "%05lld", which matches long long.
        piece += (c == 'c') ? std::string("c") : std::string("ll") + c;
        break;
      case Kind::Real:
        if (std::strchr("fFeEgG", c) == nullptr) return std::nullopt;
        piece += c;
        break;
    }
    out += piece;
    // j is at the conversion letter; the loop's own ++i steps past it.
    i = j;
  }
  if (conversions != 1) return std::nullopt;
  return Checked{out, conversion};
}

// The formats reaching here were rebuilt by CheckedFormat for the argument's type.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wformat-nonliteral"
template <typename T>
std::string Run(const std::string& format, T value) {
  // The first call just counts. The count leaves out the terminator, hence one byte more for the
  // second call and the resize after it. An empty result or an error gives an empty string.
  const int n = std::snprintf(nullptr, 0, format.c_str(), value);
  if (n <= 0) return {};
  std::string out(static_cast<std::size_t>(n) + 1, '\0');
  std::snprintf(out.data(), out.size(), format.c_str(), value);
  out.resize(static_cast<std::size_t>(n));
  return out;
}
#pragma GCC diagnostic pop

}  // namespace

std::optional<std::string> FormatText(std::string_view format, std::string_view text) {
  auto f = CheckedFormat(format, Kind::Text);
  if (!f) return std::nullopt;
  // The copy supplies the terminator that a string_view need not have; text after an embedded NUL
  // is dropped.
  const std::string arg(text.substr(0, text.find('\0')));
  return Run(f->format, arg.c_str());
}

std::optional<std::string> FormatInteger(std::string_view format, long long value) {
  auto f = CheckedFormat(format, Kind::Integer);
  if (!f) return std::nullopt;
  // A '%c' conversion takes an int; every other integer conversion was given "ll".
  if (f->conversion == 'c') return Run(f->format, static_cast<int>(value));
  return Run(f->format, value);
}

std::optional<std::string> FormatReal(std::string_view format, double value) {
  auto f = CheckedFormat(format, Kind::Real);
  if (!f) return std::nullopt;
  return Run(f->format, value);
}

std::string FitSjis(std::string_view sjis, int width) {
  std::string out;
  if (width <= 0) return out;
  const std::size_t w = static_cast<std::size_t>(width);
  for (std::size_t i = 0; i < sjis.size() && out.size() < w;) {
    const bool lead = IsSjisLeadByte(static_cast<unsigned char>(sjis[i]));
    const std::size_t step = lead ? 2 : 1;
    // Width 3 with two double-byte characters: the first takes 2 cells, the second would need 4,
    // so the loop stops and the resize adds one blank. A lead byte without its second byte at the
    // end of the input is dropped too.
    if (i + step > sjis.size() || out.size() + step > w) break;
    out.append(sjis, i, step);
    i += step;
  }
  out.resize(w, ' ');
  return out;
}

}  // namespace qzt
