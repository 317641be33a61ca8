#pragma once
// The confirmation box of the text screens: a borderless box in the screen's colours with OK
// or YES/NO buttons painted on it, answered with the keyboard or a click. What the keys and
// clicks mean comes from MessageBoxModel; where things go from LayoutMessageBox.
#include <QDialog>

#include "ui/MessageBox.h"

namespace qzt {
class ChScreen;
}

namespace qzt::shell {

class MessageBoxDialog : public QDialog {
  Q_OBJECT
 public:
  MessageBoxDialog(QWidget* parent, ChScreen& screen, MessageBoxKind kind, std::string line1,
                   std::string line2 = {});

  // Shows the box modally: 1 for OK or YES, 2 for NO or Esc (also when it is closed otherwise).
  int Ask();

  const MessageBoxLayout& Layout() const { return layout_; }
  const MessageBoxModel& Model() const { return model_; }

 protected:
  void paintEvent(QPaintEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void showEvent(QShowEvent* event) override;

 private:
  void Answer(std::optional<int> result);

  ChScreen& screen_;
  MessageBoxModel model_;
  QFont font_;
  MessageBoxLayout layout_;
};

}  // namespace qzt::shell
