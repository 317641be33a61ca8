#pragma once
// The area a colour is picked from: the built-in field of hues and brightness, or a picture.
// A press picks the colour under the pointer and dragging keeps picking; while the button is
// held the pointer counts as inside the area (it is held at the nearest edge).
#include <QImage>
#include <QWidget>

#include "screens/editors/SceneColorMath.h"

namespace qzt::shell {

class ColorFieldWidget : public QWidget {
  Q_OBJECT
 public:
  explicit ColorFieldWidget(QWidget* parent = nullptr);

  // A picture instead of the built-in field; a null image returns to the field.
  void SetPicture(const QImage& picture);
  bool HasPicture() const { return !picture_.isNull(); }
  // The colour at a point of the area (clamped into it).
  RgbColor ColorAt(QPoint point) const;

 signals:
  void Picked(qzt::RgbColor color);

 protected:
  void paintEvent(QPaintEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;

 private:
  void Pick(QPoint point);
  void RenderField();

  QImage picture_;
  QImage field_;  // the built-in field at the widget's size
  bool dragging_ = false;
};

// A small panel filled with one colour; a click selects it.
class ColorPanel : public QWidget {
  Q_OBJECT
 public:
  explicit ColorPanel(QWidget* parent = nullptr);
  void SetColor(RgbColor color);
  RgbColor Color() const { return color_; }
  void SetSelected(bool selected);

 signals:
  void Clicked();

 protected:
  void paintEvent(QPaintEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;

 private:
  RgbColor color_;
  bool selected_ = false;
};

}  // namespace qzt::shell
