#pragma once
// The modal questions on the desktop: the line input over the cells, the confirmation box in
// the screen's colours, and the four plain message boxes with their Japanese captions.
#include <functional>

#include "ui/Dialogs.h"

class QWidget;

namespace qzt {
class ChScreen;
}

namespace qzt::shell {

class LineInputOverlay;

class QtDialogs final : public Dialogs {
 public:
  // `screen` returns the character screen, or null while it does not exist yet (start-up).
  // While `ending` says the session ends, every question takes its default answer at once.
  QtDialogs(std::function<QWidget*()> parent, std::function<ChScreen*()> screen,
            std::function<LineInputOverlay*()> lineInput, std::function<bool()> ending);

  LineInputResult AskLine(const LineInputRequest& request) override;
  int MessageBox(MessageBoxKind kind, std::string_view line1, std::string_view line2 = {}) override;
  void ShowError(std::string_view message, std::string_view caption = {}) override;
  void ShowWarning(std::string_view message, std::string_view caption = {}) override;
  void ShowInfo(std::string_view message, std::string_view caption = {}) override;
  bool AskYesNo(std::string_view message, std::string_view caption = {}) override;

 private:
  std::function<QWidget*()> parent_;
  std::function<ChScreen*()> screen_;
  std::function<LineInputOverlay*()> lineInput_;
  std::function<bool()> ending_;
};

}  // namespace qzt::shell
