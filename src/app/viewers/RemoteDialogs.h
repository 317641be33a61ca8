#pragma once
// The screens' modal questions while a remote viewer holds the keyboard: each goes to that
// viewer as a Dialog and the answer comes back as if the window's own box had been
// answered; a line input is checked exactly as the window checks it. With the keyboard at
// the desktop they go to the desktop's dialogs unchanged. When the holder goes away while a
// question waits, the question takes its default answer (NO, Cancel).
#include "ui/Dialogs.h"

namespace qzt {

class AppHost;
class ChScreen;
class ViewerHub;

class RemoteDialogs final : public Dialogs {
 public:
  RemoteDialogs(ViewerHub& hub, AppHost& desktop) : hub_(hub), desktop_(desktop) {}
  void SetScreen(ChScreen* screen) { screen_ = screen; }

  LineInputResult AskLine(const LineInputRequest& request) override;
  int MessageBox(MessageBoxKind kind, std::string_view line1, std::string_view line2) override;
  void ShowError(std::string_view message, std::string_view caption) override;
  void ShowWarning(std::string_view message, std::string_view caption) override;
  void ShowInfo(std::string_view message, std::string_view caption) override;
  bool AskYesNo(std::string_view message, std::string_view caption) override;

 private:
  // False when the desktop was asked instead (it has then shown the message).
  bool ShowMessage(std::uint8_t severity, std::string_view caption, std::string_view message);

  ViewerHub& hub_;
  AppHost& desktop_;
  ChScreen* screen_ = nullptr;
};

}  // namespace qzt
