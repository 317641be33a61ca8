/*
 * Computes where the parts of a confirmation box go and turns keys and clicks into its answer. The
 * model remembers which button is selected; an empty optional means the box stays open, a number
 * closes it. Clicks are tested against the layout passed in, so it must be the one on display.
 */
#include "ui/MessageBox.h"

#include <algorithm>

#include "ui/VirtualKeys.h"

namespace qzt {
namespace {
bool Inside(const PixelRect& r, int x, int y) {
  // Right and bottom edges are outside, so touching rectangles never share a pixel.
  return x >= r.left && x < r.right && y >= r.top && y < r.bottom;
}
}  // namespace

MessageBoxLayout LayoutMessageBox(MessageBoxKind kind, int fontSize, int line1Width,
                                  int line2Width, int buttonWidth, int buttonHeight) {
  const int f = fontSize;
  MessageBoxLayout l;
  l.width = std::max(std::max(line1Width, line2Width) + 2 * f, kMessageBoxMinWidth);
  l.height = kMessageBoxHeight;
  l.inner = {f / 2, f / 2, l.width - f / 2, l.height - f / 2};
  l.line1Y = 2 * f;
  l.line2Y = 4 * f;
  const int y = l.height - 2 * f;
  auto button = [&](int x) { return PixelRect{x, y, x + buttonWidth, y + buttonHeight}; };
  if (kind == MessageBoxKind::Ok) {
    l.okButton = button((l.width - 4 * f) / 2);
  } else {
    // At width 400 and font size 16, YES starts at 120 and NO at 216; buttons up to 96 wide do not
    // overlap.
    l.yesButton = button(l.width / 2 - 5 * f);
    l.noButton = button(l.width / 2 + f);
  }
  return l;
}

MessageBoxModel::MessageBoxModel(MessageBoxKind kind, std::string line1, std::string line2)
    : kind_(kind), line1_(std::move(line1)), line2_(std::move(line2)) {}

std::optional<int> MessageBoxModel::HandleKey(int key) {
  const bool yesNo = kind_ == MessageBoxKind::YesNo;
  switch (key) {
    case vk::Return:
    case vk::Space:
      return (!yesNo || yes_) ? kMessageBoxOk : kMessageBoxNo;
    case vk::Escape:
      // Escape answers 2 even in a box that has only OK.
      return kMessageBoxNo;
    case vk::Left:
    // Letter key codes equal their capitals. Y and N merely move the selection; Return or Space
    // confirms it.
    case 'Y':
      if (yesNo) yes_ = true;
      return std::nullopt;
    case vk::Right:
    case 'N':
      if (yesNo) yes_ = false;
      return std::nullopt;
    default:
      return std::nullopt;
  }
}

std::optional<int> MessageBoxModel::HandleClick(int x, int y, const MessageBoxLayout& layout) {
  if (kind_ == MessageBoxKind::Ok) {
    if (Inside(layout.okButton, x, y)) return kMessageBoxOk;
    return std::nullopt;
  }
  if (Inside(layout.yesButton, x, y)) {
    // Keeps the selection in step with the clicked button.
    yes_ = true;
    return kMessageBoxOk;
  }
  if (Inside(layout.noButton, x, y)) {
    yes_ = false;
    return kMessageBoxNo;
  }
  return std::nullopt;
}

}  // namespace qzt
