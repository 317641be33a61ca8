#pragma once
// Knowing whether a modal question is open. While one waits for its answer the desktop runs
// a nested event loop, and the main tick goes on in it: the tick holds back whatever would
// change the screens under the question until it has closed.
#include "ui/Dialogs.h"

namespace qzt {

// Main thread only.
class ModalCount {
 public:
  bool AnyOpen() const { return open_ > 0; }

  // One modal counted open for the lifetime of the scope.
  class Scope {
   public:
    explicit Scope(ModalCount& count) : count_(count) { ++count_.open_; }
    ~Scope() { --count_.open_; }
    Scope(const Scope&) = delete;
    Scope& operator=(const Scope&) = delete;

   private:
    ModalCount& count_;
  };

 private:
  int open_ = 0;
};

// Passes every question on and counts it open until it has its answer.
class CountedDialogs final : public Dialogs {
 public:
  CountedDialogs(Dialogs& inner, ModalCount& count) : inner_(inner), count_(count) {}

  LineInputResult AskLine(const LineInputRequest& request) override;
  int MessageBox(MessageBoxKind kind, std::string_view line1, std::string_view line2 = {}) override;
  void ShowError(std::string_view message, std::string_view caption = {}) override;
  void ShowWarning(std::string_view message, std::string_view caption = {}) override;
  void ShowInfo(std::string_view message, std::string_view caption = {}) override;
  bool AskYesNo(std::string_view message, std::string_view caption = {}) override;

 private:
  Dialogs& inner_;
  ModalCount& count_;
};

}  // namespace qzt
