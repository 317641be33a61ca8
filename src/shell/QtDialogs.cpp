#include "shell/QtDialogs.h"

#include <QMessageBox>
#include <QString>

#include "shell/DesktopTexts.h"
#include "shell/LineInputOverlay.h"
#include "shell/MessageBoxDialog.h"

namespace qzt::shell {
namespace {

// The start-up questions come while the splash, which stays on top, is still shown: the boxes
// must stay on top as well or they open hidden behind it.
void KeepOnTop(QMessageBox& box) { box.setWindowFlag(Qt::WindowStaysOnTopHint, true); }

// A box owned by a window that is not shown yet (the start-up questions) never gets painted
// on some desktops: such a box has no owner.
QWidget* Owner(QWidget* parent) { return parent && parent->isVisible() ? parent : nullptr; }

void Plain(QWidget* parent, QMessageBox::Icon icon, std::string_view message, std::string_view caption) {
  QMessageBox box(icon, Q(caption), Q(message), QMessageBox::Ok, Owner(parent));
  KeepOnTop(box);
  box.exec();
  if (parent) parent->activateWindow();
}

}  // namespace

QtDialogs::QtDialogs(std::function<QWidget*()> parent, std::function<ChScreen*()> screen,
                     std::function<LineInputOverlay*()> lineInput, std::function<bool()> ending)
    : parent_(std::move(parent)),
      screen_(std::move(screen)),
      lineInput_(std::move(lineInput)),
      ending_(std::move(ending)) {}

LineInputResult QtDialogs::AskLine(const LineInputRequest& request) {
  LineInputOverlay* input = lineInput_();
  if (!input || ending_()) return CancelLineInput();  // no character screen to type on yet
  return input->Ask(request);
}

int QtDialogs::MessageBox(MessageBoxKind kind, std::string_view line1, std::string_view line2) {
  if (ending_()) return kMessageBoxNo;
  ChScreen* screen = screen_();
  if (!screen) {
    // Before the character screen exists the plain box asks instead.
    if (kind == MessageBoxKind::Ok) {
      ShowInfo(line2.empty() ? line1 : std::string(line1) + "\n" + std::string(line2));
      return kMessageBoxOk;
    }
    return AskYesNo(line2.empty() ? line1 : std::string(line1) + "\n" + std::string(line2))
               ? kMessageBoxOk
               : kMessageBoxNo;
  }
  MessageBoxDialog box(parent_(), *screen, kind, std::string(line1), std::string(line2));
  return box.Ask();
}

void QtDialogs::ShowError(std::string_view message, std::string_view caption) {
  if (ending_()) return;
  Plain(parent_(), QMessageBox::Critical, message, CaptionOr(caption, kErrorCaption));
}

void QtDialogs::ShowWarning(std::string_view message, std::string_view caption) {
  if (ending_()) return;
  Plain(parent_(), QMessageBox::Warning, message, CaptionOr(caption, kWarningCaption));
}

void QtDialogs::ShowInfo(std::string_view message, std::string_view caption) {
  if (ending_()) return;
  Plain(parent_(), QMessageBox::NoIcon, message, CaptionOr(caption, kInfoCaption));
}

bool QtDialogs::AskYesNo(std::string_view message, std::string_view caption) {
  if (ending_()) return false;
  QMessageBox box(QMessageBox::Question, Q(CaptionOr(caption, kQuestionCaption)), Q(message),
                  QMessageBox::Yes | QMessageBox::No, Owner(parent_()));
  box.setDefaultButton(QMessageBox::No);
  box.setEscapeButton(QMessageBox::No);
  KeepOnTop(box);
  const bool yes = box.exec() == QMessageBox::Yes;
  if (QWidget* parent = parent_()) parent->activateWindow();
  return yes;
}

}  // namespace qzt::shell
