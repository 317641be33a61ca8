/*
 * Decides what a typed line means and manages the key bar while the input is shown.
 * LineInputSession saves the bar, shows the reference label, and passes each ending through
 * Finish, which reports errors and sets the bar again. AcceptLineInput first cuts the text to the
 * field width, then converts it by mode, testing real, time and free text in that order before
 * falling back to integer. A refused entry becomes a fresh Cancel result carrying only its
 * message.
 */
#include "ui/LineInput.h"

#include <charconv>
#include <cmath>

#include "ui/ChScreen.h"
#include "ui/FuncKeyBar.h"
#include "ui/VirtualKeys.h"
#include "util/ShiftJis.h"

namespace qzt {
namespace {

// Length of the UTF-8 character that starts at s[i] (1 for a stray byte).
std::size_t Utf8CharLength(std::string_view s, std::size_t i) {
  const auto c = static_cast<unsigned char>(s[i]);
  // The lead byte gives the length, for example 0xE3 gives 3. A character cut off at the end of
  // the text counts as 1, so callers never step past the end.
  std::size_t n = c >= 0xF0 ? 4 : c >= 0xE0 ? 3 : c >= 0xC0 ? 2 : 1;
  if (i + n > s.size()) n = 1;
  return n;
}

int CharBytes(std::string_view utf8Char) {
  const std::string sjis = Utf8ToSjis(utf8Char);
  if (sjis == "?" && utf8Char != "?") return 2;  // measured as the full-width question mark
  return static_cast<int>(sjis.size());
}

// Decimal integer with an optional sign after leading blanks; nothing else may follow.
bool ParseInteger(std::string_view text, int& value) {
  std::size_t i = 0;
  while (i < text.size() && text[i] == ' ') ++i;
  text.remove_prefix(i);
  // from_chars takes a minus sign but not a plus, so the plus is removed first.
  if (!text.empty() && text[0] == '+') text.remove_prefix(1);
  if (text.empty()) return false;
  auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
  return ec == std::errc() && end == text.data() + text.size();
}

// A decimal real ("12", "-1.5", "2.5e3"); no names such as "inf" and nothing after it.
bool ParseReal(std::string_view text, double& value) {
  std::size_t i = 0;
  while (i < text.size() && text[i] == ' ') ++i;
  text.remove_prefix(i);
  if (!text.empty() && text[0] == '+') text.remove_prefix(1);
  if (text.empty()) return false;
  // from_chars would also accept "inf" and "nan"; this filter keeps them out.
  for (char c : text)
    if (!((c >= '0' && c <= '9') || c == '.' || c == '-' || c == 'e' || c == 'E')) return false;
  auto [end, ec] =
      std::from_chars(text.data(), text.data() + text.size(), value, std::chars_format::general);
  return ec == std::errc() && end == text.data() + text.size() && std::isfinite(value);
}

// A time component: digits only (a sign would let a negative time through).
bool ParseTimePart(std::string_view part, int& value) {
  if (part.empty()) return false;
  for (char c : part)
    if (c < '0' || c > '9') return false;
  auto [end, ec] = std::from_chars(part.data(), part.data() + part.size(), value);
  return ec == std::errc() && end == part.data() + part.size();
}

// Starts from a new result, so no text or half-converted value of the refused entry reaches the
// caller.
LineInputResult Rejected(std::string_view message) {
  LineInputResult r;
  r.modalResult = kModalCancel;
  r.error = std::string(message);
  return r;
}

int FrameRate(std::uint32_t mode) {
  if (mode & inputmode::Time24) return 24;
  if (mode & inputmode::Time25) return 25;
  if (mode & inputmode::Time30) return 30;
  return 0;  // tenths
}

// Completes a shortened time from the right, then reads the parts at fixed positions. With tenths,
// "1:30" becomes "1:30.0", then "00:01:30.0".
LineInputResult AcceptTime(const LineInputRequest& req, LineInputResult r) {
  const int rate = FrameRate(req.mode);
  const bool frames = rate != 0;
  const std::size_t digits = frames ? 2 : 1;
  const std::string_view pattern = frames ? "00:00:00.00" : "00:00:00.0";

  std::string t = r.text;
  // The fraction is completed first, because the padding on the left counts from the end of the
  // text. In frame modes a single digit is a frame number, not a decimal: "12.5" becomes "12.05",
  // frame 5.
  const auto dot = t.find('.');
  if (dot == std::string::npos)
    t += "." + std::string(digits, '0');
  else if (dot == t.size() - 1)
    t += std::string(digits, '0');
  else if (frames && t.size() - dot - 1 == 1)
    t.insert(dot + 1, "0");
  // Padding also guarantees the full pattern length, without which the substr calls below could
  // start past the end and throw.
  if (t.size() < pattern.size()) t = std::string(pattern.substr(0, pattern.size() - t.size())) + t;

  int h = 0, m = 0, s = 0, f = 0;
  if (!ParseTimePart(std::string_view(t).substr(0, 2), h) ||
      !ParseTimePart(std::string_view(t).substr(3, 2), m) ||
      !ParseTimePart(std::string_view(t).substr(6, 2), s) ||
      !ParseTimePart(std::string_view(t).substr(9, digits), f))
    return Rejected(kBadFormat);
  // Frames run from 0 to rate - 1, so at 24 per second frame 24 is refused; tenths run from 0 to
  // 9.
  if (h > 23 || m > 59 || s > 59 || f >= (frames ? rate : 10)) return Rejected(kOutOfRange);

  const int ups = req.unitsPerSecond;
  r.hours = h, r.minutes = m, r.seconds = s;
  if (frames) {
    r.tenths = 0;
    r.frames = f;
    // Converts frames to the nearest unit: frame 7 at 24 per second with 10 units gives 2.92 +
    // 0.5, cut to 3.
    r.subSecondUnits = static_cast<int>(static_cast<double>(f) * ups / rate + 0.5);
  } else {
    r.tenths = f;
    r.frames = 0;
    r.subSecondUnits = f * ups / 10;
  }
  // With 10 units per second, 00:01:30.5 gives 90 * 10 + 5 = 905.
  r.intValue = (h * 3600 + m * 60 + s) * ups + r.subSecondUnits;
  return r;
}

}  // namespace

bool LineInputResult::IsReferenceRequest() const {
  return modalResult == kModalOk && closingKey == vk::F3 && text.empty();
}

int SjisByteLength(std::string_view utf8) {
  int bytes = 0;
  for (std::size_t i = 0; i < utf8.size();) {
    const std::size_t n = Utf8CharLength(utf8, i);
    bytes += CharBytes(utf8.substr(i, n));
    i += n;
  }
  return bytes;
}

// Stops at the first character that does not fit, so none is cut in half: with maxBytes 3, two
// double-byte characters yield just the first.
std::string LeadingPartWithin(std::string_view utf8, int maxBytes) {
  int bytes = 0;
  std::size_t i = 0;
  while (i < utf8.size()) {
    const std::size_t n = Utf8CharLength(utf8, i);
    const int b = CharBytes(utf8.substr(i, n));
    if (bytes + b > maxBytes) break;
    bytes += b;
    i += n;
  }
  return std::string(utf8.substr(0, i));
}

bool HasReferenceKey(std::uint32_t mode) { return (mode & inputmode::AnyReference) != 0; }

// The two '$' leave F1 and F2 empty, which puts the label on F3, the key the session checks for.
// If several reference bits are set, the first one tested wins.
std::string_view ReferenceKeyLabels(std::uint32_t mode) {
  if (mode & inputmode::SceneReference) return "$$ｼｰﾝ参";
  if (mode & inputmode::ChaseReference) return "$$ﾁｪｲｽ参";
  if (mode & inputmode::ColorReference) return "$$色参照";
  return "";
}

LineInputResult AcceptLineInput(const LineInputRequest& req, std::string_view editText) {
  LineInputResult r;
  r.modalResult = kModalOk;
  r.text = LeadingPartWithin(editText, req.maxLength);
  const bool isInteger = ParseInteger(r.text, r.intValue);
  // Needed because "12a" fails as a whole although from_chars has already stored 12.
  if (!isInteger) r.intValue = -1;

  if (req.mode & inputmode::Real) {
    if (!ParseReal(r.text, r.realValue)) return Rejected(kInvalidCharacters);
    // Exactly -1 is accepted even when it lies outside the range.
    if (r.realValue != -1.0 && (r.realValue < req.realMin || r.realValue > req.realMax))
      return Rejected(kOutOfRange);
    return r;
  }
  if (req.mode & inputmode::AnyTime) return AcceptTime(req, r);
  // Free text has no range check, but intValue still holds the number if the text happens to be
  // one.
  if (req.mode & inputmode::FreeText) return r;
  // A typed -1 is a number like any other (a range may hold it); only text that is no
  // number at all is refused as invalid.
  if (!isInteger) return Rejected(kInvalidCharacters);
  if (r.intValue < req.intMin || r.intValue > req.intMax) return Rejected(kOutOfRange);
  return r;
}

// The default result is already a Cancel with no message or closing key, so Finish restores the
// bar silently.
LineInputResult CancelLineInput() { return LineInputResult{}; }

LineInputResult ReferenceLineInput() {
  LineInputResult r;
  r.modalResult = kModalOk;
  r.closingKey = vk::F3;
  return r;
}

// One Shift-JIS byte is half the font size wide. At font size 16 a four-byte prompt takes 4 * 16 /
// 2 + 2 = 34 pixels, and a five-byte field starting there is 44 wide.
LineInputLayout LayoutLineInput(const LineInputRequest& req, int fontSize, int dpiOffset) {
  const int left = req.column * CellWidth(fontSize);
  const int top = req.row * RowHeight(fontSize) + dpiOffset;
  const int promptWidth =
      req.prompt.empty() ? 0 : SjisByteLength(req.prompt) * fontSize / 2 + 2;
  LineInputLayout layout;
  layout.prompt = {left, top, left + promptWidth, top + fontSize + 2};
  const int fieldLeft = left + promptWidth;
  layout.field = {fieldLeft, top, fieldLeft + req.maxLength * fontSize / 2 + 4,
                  top + fontSize + 4};
  return layout;
}

// The old labels are copied in the initializer list, before the body replaces them on the screen.
LineInputSession::LineInputSession(ChScreen& screen, const LineInputRequest& request)
    : screen_(screen), request_(request), savedKeys_(screen.FuncKeyText()) {
  screen_.SetFuncKeys(ReferenceKeyLabels(request_.mode));
}

bool LineInputSession::IsReferenceKey(int key) const {
  return key == vk::F3 && HasReferenceKey(request_.mode);
}

bool LineInputSession::IsReferenceClick(int column, int row) const {
  return HasReferenceKey(request_.mode) && screen_.KeyBarRow() >= 0 &&
         row == screen_.KeyBarRow() && FuncKeyAtColumn(column) == vk::F3;
}

// Each ending passes through here. After F3 the bar is left empty for the caller's picker instead
// of getting the saved labels back.
LineInputResult LineInputSession::Finish(LineInputResult result) {
  if (!result.error.empty()) screen_.ShowStatusBeep(result.error);
  if (result.closingKey == vk::F3)
    screen_.SetFuncKeys("");
  else
    screen_.SetFuncKeys(savedKeys_);
  return result;
}

}  // namespace qzt
