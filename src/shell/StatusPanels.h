#pragma once
// The status bar along the bottom of the main form: the message panel, the device panel and
// the output panel, their widths following the font size.
#include <QWidget>
#include <array>
#include <string_view>

class QLabel;

namespace qzt::shell {

class StatusPanels : public QWidget {
  Q_OBJECT
 public:
  explicit StatusPanels(QWidget* parent);

  // Height, font and the widths of panels 0 and 1 for a font size; panel 2 takes the rest.
  void SetFontSize(int fontSize);
  // Sets a panel's text and paints the bar at once.
  void SetText(int panel, std::string_view text);
  QString Text(int panel) const;

 protected:
  void resizeEvent(QResizeEvent* event) override;

 private:
  void Arrange();
  std::array<QLabel*, 3> panels_{};
  int fontSize_ = 20;
};

}  // namespace qzt::shell
