#pragma once
// The modal line input on the main form: a prompt label and an edit field laid over the cells
// where the value belongs, run in a nested event loop. What Enter, Esc and F3 mean comes from
// LineInputSession; the rest of the screen stays visible and inert meanwhile.
#include <QObject>
#include <QPointer>
#include <functional>
#include <optional>

#include "ui/LineInput.h"

class QEventLoop;
class QLineEdit;
class QWidget;

namespace qzt {
class ChScreen;
}

namespace qzt::shell {

class LineInputOverlay : public QObject {
  Q_OBJECT
 public:
  // `paintCells` paints what the screen marked invalid (the key bar changes on the way in
  // and out).
  LineInputOverlay(QWidget& form, ChScreen& screen, std::function<void()> paintCells);

  LineInputResult Ask(const LineInputRequest& request);

  bool Active() const { return session_ != nullptr; }
  // A click on the form while the input is shown: the F3 button may end it.
  void FormMouseDown(int x, int y);
  // Ends a shown input as cancelled (the program is closing).
  void Cancel();
  // Gives the focus back to the field (the form took it).
  void Refocus();

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void Finish(LineInputResult result);

  QWidget& form_;
  ChScreen& screen_;
  std::function<void()> paintCells_;
  LineInputSession* session_ = nullptr;
  QLineEdit* edit_ = nullptr;
  QEventLoop* loop_ = nullptr;
  std::optional<LineInputResult> result_;
};

}  // namespace qzt::shell
