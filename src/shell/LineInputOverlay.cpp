/*
 * Ask runs one input at a time in a nested event loop and returns when there is an answer. The
 * session, field and loop live on its stack, and member pointers lend them to the event filter and
 * the public methods only while the loop runs. Every ending goes through Finish, which stores the
 * answer and quits the loop. Ask then gives the focus back and repaints.
 */
#include "shell/LineInputOverlay.h"

#include <QEventLoop>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPalette>
#include <QWidget>

#include "shell/KeyTranslation.h"
#include "shell/PaintTools.h"
#include "ui/ChScreen.h"

namespace qzt::shell {
namespace {

constexpr ColorValue kFieldBackground = 0xFF0000;  // pure blue
constexpr ColorValue kFieldText = 0xFFFFFF;

// 4 pixels at 96 dpi, scaled with the screen's resolution.
int DpiOffset(const QWidget& form) { return 4 * form.logicalDpiY() / 96; }

// A label takes its colours from the Window roles and an edit field from the Base and Text roles,
// so setting both pairs serves either widget.
void Colour(QWidget& w, ColorValue fg, ColorValue bg) {
  QPalette pal = w.palette();
  for (auto role : {QPalette::Window, QPalette::Base}) pal.setColor(role, ToQColor(bg));
  for (auto role : {QPalette::WindowText, QPalette::Text}) pal.setColor(role, ToQColor(fg));
  w.setPalette(pal);
  w.setAutoFillBackground(true);
}

}  // namespace

LineInputOverlay::LineInputOverlay(QWidget& form, ChScreen& screen, std::function<void()> paintCells)
    : form_(form), screen_(screen), paintCells_(std::move(paintCells)) {}

LineInputResult LineInputOverlay::Ask(const LineInputRequest& request) {
  // The nested loop still delivers events, so a second call can arrive; it is answered as
  // cancelled and leaves the first input alone.
  if (session_) return CancelLineInput();  // one input at a time
  // Built before the repaint, so that whatever it marks invalid on the screen is painted before
  // the field appears.
  LineInputSession session(screen_, request);
  paintCells_();

  const int f = screen_.FontSize();
  const LineInputLayout layout = LayoutLineInput(request, f, DpiOffset(form_));
  QLabel prompt(&form_);
  prompt.setFont(ScreenFont(f));
  Colour(prompt, 0x000000, screen_.ColorOf(color::WinHiBg));
  prompt.setText(QString::fromStdString(request.prompt));
  prompt.setGeometry(ToQRect(layout.prompt));
  prompt.setVisible(!request.prompt.empty());

  QLineEdit edit(&form_);
  edit.setFont(ScreenFont(f));
  edit.setFrame(false);
  edit.setTextMargins(0, 0, 0, 0);
  Colour(edit, kFieldText, kFieldBackground);
  // At least one character can be typed, even for a limit of 0. Set before the text, so a longer
  // initial value is cut.
  edit.setMaxLength(std::max(1, request.maxLength));
  edit.setText(QString::fromStdString(request.text));
  edit.setCursorPosition(int(edit.text().size()));
  edit.deselect();
  edit.setGeometry(ToQRect(layout.field));
  edit.installEventFilter(this);
  edit.show();
  edit.setFocus(Qt::OtherFocusReason);

  QEventLoop loop;
  session_ = &session;
  edit_ = &edit;
  loop_ = &loop;
  result_.reset();
  loop.exec();
  // Cleared before the locals die and before the focus moves, so later events find no active
  // input.
  session_ = nullptr;
  edit_ = nullptr;
  loop_ = nullptr;

  edit.removeEventFilter(this);
  edit.hide();
  prompt.hide();
  form_.setFocus(Qt::OtherFocusReason);
  paintCells_();
  // A loop ended by something other than Finish leaves no result, which counts as cancelled.
  return result_.value_or(CancelLineInput());
}

void LineInputOverlay::Finish(LineInputResult result) {
  // The first answer wins; another one arriving before the loop has ended is dropped.
  if (result_) return;
  result_ = std::move(result);
  if (loop_) loop_->quit();
}

bool LineInputOverlay::eventFilter(QObject* watched, QEvent* event) {
  if (watched != edit_ || !session_ || event->type() != QEvent::KeyPress)
    return QObject::eventFilter(watched, event);
  auto* key = static_cast<QKeyEvent*>(event);
  // Keypad Enter and Return translate to the same code, so both accept the text.
  const int vkey = VirtualKeyOf(key->key(), key->modifiers());
  if (vkey == vk::Return) {
    Finish(session_->Enter(edit_->text().toStdString()));
    return true;
  }
  if (vkey == vk::Escape) {
    Finish(session_->Escape());
    return true;
  }
  if (session_->IsReferenceKey(vkey)) {
    Finish(session_->ReferenceKey());
    return true;
  }
  // Tab moves nowhere: the field is the only thing to type into.
  return vkey == vk::Tab;
}

void LineInputOverlay::FormMouseDown(int x, int y) {
  if (!session_) return;
  const int f = screen_.FontSize();
  // Clicks are compared in cells, not pixels. A click elsewhere only returns the focus to the
  // field.
  if (session_->IsReferenceClick(ColumnAt(x, f), RowAt(y, f)))
    Finish(session_->ReferenceKey());
  else
    Refocus();
}

void LineInputOverlay::Cancel() {
  if (session_) Finish(session_->Escape());
}

void LineInputOverlay::Refocus() {
  if (edit_) edit_->setFocus(Qt::OtherFocusReason);
}

}  // namespace qzt::shell
