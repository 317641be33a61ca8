#pragma once
// The confirmation box of the text screens: one or two lines and either an OK button or
// YES/NO buttons, driven by the keyboard. NO is preselected, so Enter alone never confirms.
// The shell paints it from this model and the layout below and passes keys and clicks in.
#include <optional>
#include <string>
#include <string_view>

#include "ui/ScreenGeometry.h"

namespace qzt {

enum class MessageBoxKind { Ok = 0, YesNo = 4 };

constexpr int kMessageBoxOk = 1;  // OK or YES
constexpr int kMessageBoxNo = 2;  // NO or Esc

inline constexpr std::string_view kOkButtonLabel = "  ＯＫ  ";
inline constexpr std::string_view kYesButtonLabel = " ＹＥＳ ";
inline constexpr std::string_view kNoButtonLabel = "  ＮＯ  ";
inline constexpr std::string_view kButtonSizingText = " ＿＿＿ ";  // measured for the button size
constexpr int kMessageBoxHeight = 196;
constexpr int kMessageBoxMinWidth = 280;

// Where everything goes in a box (pixels relative to its top-left corner). The shell measures
// the text widths and the button size (kButtonSizingText in the box font) and passes them in.
struct MessageBoxLayout {
  int width = 0, height = kMessageBoxHeight;
  PixelRect inner;      // inset by FontSize/2: WinHiBg with a sunken border
  int line1Y = 0;       // the first line, centred horizontally
  int line2Y = 0;       // the second line, when there is one
  PixelRect okButton;   // OK box
  PixelRect yesButton;  // YES/NO box
  PixelRect noButton;
};
MessageBoxLayout LayoutMessageBox(MessageBoxKind kind, int fontSize, int line1Width,
                                  int line2Width, int buttonWidth, int buttonHeight);

class MessageBoxModel {
 public:
  MessageBoxModel(MessageBoxKind kind, std::string line1, std::string line2 = {});

  MessageBoxKind Kind() const { return kind_; }
  const std::string& Line1() const { return line1_; }
  const std::string& Line2() const { return line2_; }
  bool YesSelected() const { return yes_; }

  // Enter or Space: the selected answer (OK box: 1); Esc: 2; Left or Y selects YES, Right
  // or N selects NO (YES/NO box only). The result once the box closes, else nothing.
  std::optional<int> HandleKey(int key);
  // A click on a button answers with that button.
  std::optional<int> HandleClick(int x, int y, const MessageBoxLayout& layout);

 private:
  MessageBoxKind kind_;
  std::string line1_, line2_;
  bool yes_ = false;
};

// The real plus 0.5, truncated towards zero.
inline int RoundHalfUp(double value) { return static_cast<int>(value + 0.5); }

}  // namespace qzt
