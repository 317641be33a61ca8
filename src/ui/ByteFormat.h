#pragma once
// printf formatting of one value, checked first: a format string comes from a screen's code,
// and a wrong conversion must not read a value that was never passed.
#include <optional>
#include <string>
#include <string_view>

namespace qzt {

// The format must hold exactly one conversion ('%%' aside) with optional flags "-+ #0",
// width and precision (digits only, at most 4096) and the conversion letter of the value:
// s for text; d i u x X o c for integers (any length modifier is ignored); f F e E g G for
// reals. Anything else gives no result.
std::optional<std::string> FormatText(std::string_view format, std::string_view text);
std::optional<std::string> FormatInteger(std::string_view format, long long value);
std::optional<std::string> FormatReal(std::string_view format, double value);

}  // namespace qzt

namespace qzt {

// Shift-JIS text cut and padded with blanks to exactly `width` cells, as "%-*s" would pad it;
// a double-byte character that would straddle the end is replaced by a blank.
std::string FitSjis(std::string_view sjis, int width);

}  // namespace qzt
