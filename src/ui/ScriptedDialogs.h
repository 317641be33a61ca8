#pragma once
// Dialogs answered from a script, for tests of screens: each question takes the next
// scripted answer of its kind and is recorded. Typed lines go through the real checks of the
// line input (and, given a screen, its key bar and status line), so a screen test sees the
// same results and messages as the operator. A question with no answer left is answered
// Cancel / NO and counted in Unanswered().
#include <deque>
#include <string>
#include <vector>

#include "ui/Dialogs.h"

namespace qzt {

class ChScreen;

class ScriptedDialogs : public Dialogs {
 public:
  enum class Asked { Line, Box, Error, Warning, Info, YesNo };
  struct Record {
    Asked kind;
    std::string text;     // prompt, first line or message
    std::string second;   // second line or caption
    LineInputRequest request;  // for Line
    MessageBoxKind boxKind = MessageBoxKind::Ok;
  };

  explicit ScriptedDialogs(ChScreen* screen = nullptr) : screen_(screen) {}

  // Answers for the next line inputs, in order.
  void TypeLine(std::string text);   // typed, then Enter
  void CancelLine();                 // Esc
  void PressReferenceKey();          // F3 (Cancel when the mode has no reference key)
  // Answers for the next YES/NO boxes and AskYesNo questions, in order (OK boxes need none).
  void AnswerBox(int result);  // 1 OK/YES, 2 NO
  void AnswerYes() { AnswerBox(kMessageBoxOk); }
  void AnswerNo() { AnswerBox(kMessageBoxNo); }
  // An OK box goes ahead by itself; this answers the next OK box with Esc instead.
  void EscapeNextOkBox() { okEscapes_.push_back(true); }

  const std::vector<Record>& Log() const { return log_; }
  int Unanswered() const { return unanswered_; }
  bool ScriptUsedUp() const { return lines_.empty() && boxes_.empty() && okEscapes_.empty(); }

  LineInputResult AskLine(const LineInputRequest& request) override;
  int MessageBox(MessageBoxKind kind, std::string_view line1, std::string_view line2 = {}) override;
  void ShowError(std::string_view message, std::string_view caption = {}) override;
  void ShowWarning(std::string_view message, std::string_view caption = {}) override;
  void ShowInfo(std::string_view message, std::string_view caption = {}) override;
  bool AskYesNo(std::string_view message, std::string_view caption = {}) override;

 private:
  enum class LineAction { Type, Cancel, Reference };
  struct LineAnswer {
    LineAction action;
    std::string text;
  };
  int NextBox();

  ChScreen* screen_;
  std::deque<LineAnswer> lines_;
  std::deque<int> boxes_;
  std::deque<bool> okEscapes_;
  std::vector<Record> log_;
  int unanswered_ = 0;
};

}  // namespace qzt
