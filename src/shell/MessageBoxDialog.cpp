/*
 * Runs a frameless modal question box from measurement to answer. The constructor measures both
 * lines in the bold screen font and fixes one layout, which painting and click tests then share.
 * Keys and clicks go to the model; Answer repaints and, once the model gives a result, ends the
 * event loop that Ask is waiting in.
 */
#include "shell/MessageBoxDialog.h"

#include <QFontMetrics>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>

#include "shell/KeyTranslation.h"
#include "shell/PaintTools.h"
#include "ui/ChScreen.h"

namespace qzt::shell {

MessageBoxDialog::MessageBoxDialog(QWidget* parent, ChScreen& screen, MessageBoxKind kind,
                                   std::string line1, std::string line2)
    : QDialog(parent, Qt::Dialog | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint),
      screen_(screen),
      model_(kind, std::move(line1), std::move(line2)),
      font_(ScreenFont(screen.FontSize(), true)) {
  const QFontMetrics fm(font_);
  const QString sizing = QString::fromUtf8(kButtonSizingText.data(), int(kButtonSizingText.size()));
  layout_ = LayoutMessageBox(kind, screen.FontSize(),
                             fm.horizontalAdvance(QString::fromStdString(model_.Line1())),
                             fm.horizontalAdvance(QString::fromStdString(model_.Line2())),
                             fm.horizontalAdvance(sizing), fm.height());
  setFixedSize(layout_.width, layout_.height);
  setModal(true);
  setFocusPolicy(Qt::StrongFocus);
}

int MessageBoxDialog::Ask() {
  // The box is a top-level window, so move() needs global coordinates and the owner's centre is
  // mapped first.
  if (QWidget* owner = parentWidget()) {
    const QPoint centre = owner->mapToGlobal(owner->rect().center());
    move(centre.x() - width() / 2, centre.y() - height() / 2);
  }
  const int result = exec();
  // Keys go to the main form again at once, whatever the window manager does.
  if (QWidget* owner = parentWidget()) owner->activateWindow();
  // A dialog closed without an answer returns 0 from exec(), so everything except OK counts as NO.
  return result == kMessageBoxOk ? kMessageBoxOk : kMessageBoxNo;
}

void MessageBoxDialog::showEvent(QShowEvent* event) {
  QDialog::showEvent(event);
  screen_.Beep(BeepSound::Question);
  setFocus(Qt::OtherFocusReason);
}

// Repaints even without a result, so that a changed YES/NO selection shows; an empty result leaves
// the box open.
void MessageBoxDialog::Answer(std::optional<int> result) {
  update();
  if (result) done(*result);
}

// QDialog's own handler is not called, so Enter and Esc mean only what the model makes of them.
void MessageBoxDialog::keyPressEvent(QKeyEvent* event) {
  Answer(model_.HandleKey(VirtualKeyOf(event->key(), event->modifiers())));
}

void MessageBoxDialog::mousePressEvent(QMouseEvent* event) {
  const QPoint p = event->position().toPoint();
  Answer(model_.HandleClick(p.x(), p.y(), layout_));
}

void MessageBoxDialog::paintEvent(QPaintEvent*) {
  QPainter p(this);
  const int W = width();
  p.fillRect(rect(), ToQColor(screen_.ColorOf(color::TitleAct)));
  DrawRaisedFrame(p, rect());
  const QRect inner = ToQRect(layout_.inner);
  p.fillRect(inner, ToQColor(screen_.ColorOf(color::WinHiBg)));
  DrawSunkenFrame(p, inner);

  p.setFont(font_);
  p.setPen(Qt::black);
  const QFontMetrics fm(font_);
  // drawText() wants the baseline, so the ascent is added to the top of the line: y 10 with ascent
  // 14 draws at 24.
  auto centred = [&](const std::string& text, int y) {
    const QString t = QString::fromStdString(text);
    p.drawText((W - fm.horizontalAdvance(t)) / 2, y + fm.ascent(), t);
  };
  centred(model_.Line1(), layout_.line1Y);
  if (!model_.Line2().empty()) centred(model_.Line2(), layout_.line2Y);

  auto button = [&](const PixelRect& r, std::string_view label, bool selected) {
    const QRect box = ToQRect(r);
    if (selected) {
      p.fillRect(box, ToQColor(screen_.ColorOf(color::Cursor)));
      // The frame's two lines fill the 2 pixels around the box, so the label's place does not
      // shift with the selection.
      DrawRaisedFrame(p, box.adjusted(-2, -2, 2, 2));
    } else {
      p.fillRect(box, ToQColor(screen_.ColorOf(color::HeaderB)));
    }
    p.setPen(Qt::black);
    p.drawText(box.left(), box.top() + fm.ascent(), QString::fromUtf8(label.data(), int(label.size())));
  };
  if (model_.Kind() == MessageBoxKind::Ok) {
    button(layout_.okButton, kOkButtonLabel, true);
  } else {
    button(layout_.yesButton, kYesButtonLabel, model_.YesSelected());
    button(layout_.noButton, kNoButtonLabel, !model_.YesSelected());
  }
}

}  // namespace qzt::shell
