#pragma once
// The line input: one value typed on the cell where it belongs, checked and converted by
// mode (integer or real with a range, time of day with tenths or frames, free text). The
// shell shows the prompt and the edit field; this part decides what the typed text means.
// A rejected entry ends the input as cancelled with one of three messages on the status line.
#include <cstdint>
#include <string>
#include <string_view>

#include "ui/ScreenGeometry.h"

namespace qzt {

class ChScreen;

namespace inputmode {
constexpr std::uint32_t SceneReference = 1;   // F3 opens the scene reference
constexpr std::uint32_t ChaseReference = 2;   // F3 opens the chase reference
constexpr std::uint32_t ColorReference = 4;   // F3 opens the colour reference
constexpr std::uint32_t Real = 0x100;
constexpr std::uint32_t FreeText = 0x200;
constexpr std::uint32_t TimeTenths = 0x1000;  // 00:00:00.0
constexpr std::uint32_t Time24 = 0x2000;      // 00:00:00.00, frames at 24 per second
constexpr std::uint32_t Time25 = 0x4000;
constexpr std::uint32_t Time30 = 0x8000;
constexpr std::uint32_t AnyReference = SceneReference | ChaseReference | ColorReference;
constexpr std::uint32_t AnyTime = TimeTenths | Time24 | Time25 | Time30;
}  // namespace inputmode

// The three messages of a rejected entry.
inline constexpr std::string_view kInvalidCharacters = "無効な入力文字があります";
inline constexpr std::string_view kOutOfRange = "範囲を超えています";
inline constexpr std::string_view kBadFormat = "不正な書式です";

struct LineInputRequest {
  std::string prompt;    // UTF-8; empty for none
  int column = 0;        // cell where the prompt (or, without one, the field) starts
  int row = 0;
  int maxLength = 0;     // field width in cells: Shift-JIS bytes of the text
  std::string text;      // initial text, often the digit that started the edit
  std::uint32_t mode = 0;  // inputmode bits; none of them: integer mode
  int intMin = 0;
  int intMax = 99999;
  double realMin = 0.0;
  double realMax = 99999.9;
  int unitsPerSecond = 10;  // scale of a time result
};

constexpr int kModalOk = 1;
constexpr int kModalCancel = 2;

struct LineInputResult {
  int modalResult = kModalCancel;
  std::string text;       // the accepted text (UTF-8); empty after Cancel and reference key
  int intValue = -1;      // the text as an integer (-1 when it is none); time modes: units
  double realValue = 0.0;  // real mode only
  int closingKey = 0;     // VK_F3 when the reference key ended the input
  int hours = 0, minutes = 0, seconds = 0;
  int tenths = 0;         // tenths mode
  int frames = 0;         // frame modes
  int subSecondUnits = 0;  // the fraction in units
  std::string error;      // the message of a rejected entry, else empty

  bool Accepted() const { return modalResult == kModalOk; }
  // OK through the reference key: the caller opens its picker.
  bool IsReferenceRequest() const;
};

// Shift-JIS bytes of a text; a character without a Shift-JIS form counts as two.
int SjisByteLength(std::string_view utf8);
// The longest leading part of the text whose byte length is at most maxBytes.
std::string LeadingPartWithin(std::string_view utf8, int maxBytes);

bool HasReferenceKey(std::uint32_t mode);
// The key bar while the input is shown: the reference label of the mode, or empty.
std::string_view ReferenceKeyLabels(std::uint32_t mode);

// The outcome of Enter on `editText`, Esc, and the reference key F3.
LineInputResult AcceptLineInput(const LineInputRequest& request, std::string_view editText);
LineInputResult CancelLineInput();
LineInputResult ReferenceLineInput();

// Where the shell places the prompt and the edit field (client pixels): the prompt starts at
// the cell (column, row) plus `dpiOffset` pixels down (4 at 96 dpi).
struct LineInputLayout {
  PixelRect prompt;  // empty width without a prompt
  PixelRect field;
};
LineInputLayout LayoutLineInput(const LineInputRequest& request, int fontSize, int dpiOffset = 4);

// One shown input on the character screen: sets the key bar when it starts and puts it back
// when it ends, and reports a rejected entry on the status line with the error beep.
class LineInputSession {
 public:
  LineInputSession(ChScreen& screen, const LineInputRequest& request);
  LineInputSession(const LineInputSession&) = delete;
  LineInputSession& operator=(const LineInputSession&) = delete;

  // F3 ends the input as a reference request only when the mode has a reference key.
  bool IsReferenceKey(int key) const;
  // A click on the F3 button of the key bar, likewise.
  bool IsReferenceClick(int column, int row) const;

  LineInputResult Enter(std::string_view editText) { return Finish(AcceptLineInput(request_, editText)); }
  LineInputResult Escape() { return Finish(CancelLineInput()); }
  LineInputResult ReferenceKey() { return Finish(ReferenceLineInput()); }

 private:
  LineInputResult Finish(LineInputResult result);

  ChScreen& screen_;
  LineInputRequest request_;
  std::string savedKeys_;
};

}  // namespace qzt
