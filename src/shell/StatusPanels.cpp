/*
 * Lays three sunken labels side by side over the full height of the bar. The font size is the one
 * shared input: SetFontSize stores it, and Arrange derives the two fixed widths from it again on
 * every resize, so both paths give the same layout.
 */
#include "shell/StatusPanels.h"

#include <QApplication>
#include <QLabel>

#include "shell/PaintTools.h"
#include "ui/ScreenGeometry.h"

namespace qzt::shell {

StatusPanels::StatusPanels(QWidget* parent) : QWidget(parent) {
  // The desktop's own colours, not the screen colour of the form it sits on.
  QPalette pal = QApplication::palette();
  for (auto role : {QPalette::Window, QPalette::WindowText, QPalette::Light, QPalette::Dark, QPalette::Mid})
    pal.setColor(role, pal.color(role));  // set, so that they are not taken from the form
  setPalette(pal);
  setAutoFillBackground(true);
  for (QLabel*& label : panels_) {
    label = new QLabel(this);
    label->setFrameStyle(QFrame::Panel | QFrame::Sunken);
    label->setTextFormat(Qt::PlainText);
    label->setContentsMargins(2, 0, 2, 0);
  }
  // Needs all three labels to exist, since it sets their font and places them.
  SetFontSize(fontSize_);
}

void StatusPanels::SetFontSize(int fontSize) {
  fontSize_ = fontSize;
  const QFont font = ScreenFont(StatusBarMetricsFor(fontSize).fontHeight);
  for (QLabel* label : panels_) label->setFont(font);
  Arrange();
}

void StatusPanels::SetText(int panel, std::string_view text) {
  // A panel number outside 0..2 is ignored here, and Text answers it with an empty string.
  if (panel < 0 || panel >= int(panels_.size())) return;
  panels_[panel]->setText(QString::fromUtf8(text.data(), int(text.size())));
  if (isVisible()) panels_[panel]->repaint();
}

QString StatusPanels::Text(int panel) const {
  return panel >= 0 && panel < int(panels_.size()) ? panels_[panel]->text() : QString();
}

void StatusPanels::resizeEvent(QResizeEvent*) { Arrange(); }

void StatusPanels::Arrange() {
  const StatusBarMetrics m = StatusBarMetricsFor(fontSize_);
  const int h = height();
  panels_[0]->setGeometry(0, 0, m.messagePanelWidth, h);
  panels_[1]->setGeometry(m.messagePanelWidth, 0, m.secondPanelWidth, h);
  // On a bar narrower than the first two panels the difference is negative, so the last panel
  // shrinks to width 0 instead.
  const int rest = std::max(0, width() - m.messagePanelWidth - m.secondPanelWidth);
  panels_[2]->setGeometry(m.messagePanelWidth + m.secondPanelWidth, 0, rest, h);
}

}  // namespace qzt::shell
