/*
 * Colours a pair of channel edits by whether their range is valid, checking again on each change
 * of either one.
 */
#include "shell/dialogs/RangeEdits.h"

#include <QSpinBox>

#include "screens/editors/SceneColorMath.h"

namespace qzt::shell {

bool RangeShownValid(const QSpinBox* first, const QSpinBox* last) {
  return ColorToolRangeValid(first->value(), last->value());
}

void WatchRange(QSpinBox* first, QSpinBox* last) {
  auto mark = [first, last] {
    // An empty style sheet removes the colour again. Only the look changes; the values are not
    // corrected.
    const QString style = RangeShownValid(first, last) ? QString() : QStringLiteral("background: #FFC0C0;");
    first->setStyleSheet(style);
    last->setStyleSheet(style);
  };
  // Each handler reads both edits, so the two must live equally long.
  QObject::connect(first, &QSpinBox::valueChanged, first, mark);
  QObject::connect(last, &QSpinBox::valueChanged, last, mark);
  // Marks the starting values too, before any signal has come.
  mark();
}

}  // namespace qzt::shell
