#pragma once
// The start-up splash: a borderless box in the middle of the screen with the title picture
// (or the product name as caption) and a line telling what the start-up is doing.
#include <QWidget>
#include <string>
#include <string_view>

class QLabel;

namespace qzt::shell {

class SplashForm : public QWidget {
  Q_OBJECT
 public:
  static constexpr int kWidth = 469, kHeight = 358;

  // Shows "MRVTITL.BMP" of the program folder when it exists, else the product name.
  explicit SplashForm(const std::string& programFolder);

  bool HasPicture() const { return hasPicture_; }
  QString Label() const;
  // Changes the status line and paints it at once.
  void SetLabel(std::string_view text);

 protected:
  void mousePressEvent(QMouseEvent* event) override;

 private:
  QLabel* image_ = nullptr;
  QLabel* label_ = nullptr;
  bool hasPicture_ = false;
};

}  // namespace qzt::shell
