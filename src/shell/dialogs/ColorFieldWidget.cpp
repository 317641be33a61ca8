/*
 * Lets the user pick a colour with the mouse and shows chosen colours in small panels. The field
 * widget draws either a cached image of the computed field or a user picture, and ColorAt reads
 * from the same source, so the colour reported is the one painted there. Left presses and drags go
 * through Pick, which emits Picked. The panel only holds and paints its colour and selection; its
 * owner reacts to Clicked.
 */
#include "shell/dialogs/ColorFieldWidget.h"

#include <QMouseEvent>
#include <QPainter>
#include <algorithm>

namespace qzt::shell {

ColorFieldWidget::ColorFieldWidget(QWidget* parent) : QWidget(parent) {
  setMinimumSize(256, 160);
  setCursor(Qt::CrossCursor);
}

void ColorFieldWidget::SetPicture(const QImage& picture) {
  picture_ = picture.isNull() ? QImage() : picture.convertToFormat(QImage::Format_RGB32);
  update();
}

void ColorFieldWidget::RenderField() {
  // Format_RGB32 stores one 32-bit QRgb per pixel, which is what allows the rows to be written
  // through a QRgb pointer.
  field_ = QImage(size(), QImage::Format_RGB32);
  for (int y = 0; y < field_.height(); ++y) {
    auto* line = reinterpret_cast<QRgb*>(field_.scanLine(y));
    for (int x = 0; x < field_.width(); ++x) {
      const RgbColor c = ColorFieldAt(x, y, field_.width(), field_.height());
      line[x] = qRgb(c.r, c.g, c.b);
    }
  }
}

void ColorFieldWidget::resizeEvent(QResizeEvent*) { RenderField(); }

void ColorFieldWidget::paintEvent(QPaintEvent*) {
  QPainter p(this);
  if (!picture_.isNull()) {
    p.fillRect(rect(), Qt::black);
    p.drawImage(QPoint(0, 0), picture_);
  } else {
    // Covers a paint that comes while the cached field does not match the widget's size.
    if (field_.size() != size()) RenderField();
    p.drawImage(QPoint(0, 0), field_);
  }
}

RgbColor ColorFieldWidget::ColorAt(QPoint point) const {
  // The inner max keeps the upper bound at 0 for an empty widget, as clamp needs low <= high.
  const int x = std::clamp(point.x(), 0, std::max(0, width() - 1));
  const int y = std::clamp(point.y(), 0, std::max(0, height() - 1));
  if (!picture_.isNull()) {
    // The picture is drawn unscaled from the top left, so a point in the black area beside a
    // smaller picture has no pixel and gives a default RgbColor.
    if (!picture_.valid(x, y)) return {};
    const QRgb c = picture_.pixel(x, y);
    return {static_cast<uint8_t>(qRed(c)), static_cast<uint8_t>(qGreen(c)), static_cast<uint8_t>(qBlue(c))};
  }
  return ColorFieldAt(x, y, width(), height());
}

void ColorFieldWidget::Pick(QPoint point) { emit Picked(ColorAt(point)); }

void ColorFieldWidget::mousePressEvent(QMouseEvent* event) {
  // The base class ignores the press, so other buttons pass on to the parent and start no drag.
  if (event->button() != Qt::LeftButton) return QWidget::mousePressEvent(event);
  dragging_ = true;
  Pick(event->position().toPoint());
}

void ColorFieldWidget::mouseMoveEvent(QMouseEvent* event) {
  // The flag keeps a drag with another button from picking.
  if (dragging_) Pick(event->position().toPoint());
}

void ColorFieldWidget::mouseReleaseEvent(QMouseEvent* event) {
  if (event->button() == Qt::LeftButton) dragging_ = false;
}

ColorPanel::ColorPanel(QWidget* parent) : QWidget(parent) { setMinimumSize(48, 32); }

void ColorPanel::SetColor(RgbColor color) {
  color_ = color;
  update();
}

void ColorPanel::SetSelected(bool selected) {
  selected_ = selected;
  update();
}

void ColorPanel::paintEvent(QPaintEvent*) {
  QPainter p(this);
  p.fillRect(rect(), QColor(color_.r, color_.g, color_.b));
  p.setPen(QPen(selected_ ? Qt::yellow : Qt::gray, selected_ ? 3 : 1));
  // Leaves room for the 3-pixel pen: on a panel 48 wide the side lines are centred on x 1 and 46
  // and cover 0..2 and 45..47.
  p.drawRect(rect().adjusted(1, 1, -2, -2));
}

void ColorPanel::mousePressEvent(QMouseEvent*) { emit Clicked(); }

}  // namespace qzt::shell
