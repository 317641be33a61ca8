/*
 * Reckons a menu's top left corner from global rectangles alone.
 */
#include "shell/MenuPlacement.h"

#include <algorithm>

namespace qzt::shell {

QPoint KeyboardMenuPosition(const QRect& form, const std::optional<QRect>& button, QSize menu) {
  QPoint p = form.topLeft() + QPoint((form.width() - menu.width()) / 2, (form.height() - menu.height()) / 2);
  if (button) {
    p = QPoint(button->left(), button->top() - menu.height());
    if (p.y() < form.top()) p.setY(button->bottom() + 1);
  }
  // The left limit is applied last, so a menu wider than the form starts at its left edge.
  p.setX(std::max(form.left(), std::min(p.x(), form.right() + 1 - menu.width())));
  return p;
}

}  // namespace qzt::shell
