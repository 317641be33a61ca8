#pragma once
// The main form: paints the character screen, the background with the title picture and the
// version line, and the status bar; hands keys, clicks, the wheel and the tick to the
// application core; and closes through the core's close path.
#include <QImage>
#include <QPixmap>
#include <QTimer>
#include <QWidget>
#include <functional>
#include <memory>
#include <string>

#include "ui/ScreenGeometry.h"

namespace qzt {
class Application;
}

namespace qzt::shell {

class CellPainter;
class LineInputOverlay;
class StatusPanels;

class MainForm : public QWidget {
  Q_OBJECT
 public:
  MainForm();
  ~MainForm() override;

  // The core this form belongs to; before its FormCreate.
  void Attach(Application& app);
  // Called on every key and click typed at this window: the desktop takes the keyboard
  // back from a remote viewer.
  void SetDesktopInputHook(std::function<void()> hook) { desktopInput_ = std::move(hook); }
  // The core's FormCreate made the character screen: fonts, pictures and the line input.
  void ScreenCreated();
  bool Ready() const { return ready_; }

  LineInputOverlay* LineInput() { return input_.get(); }
  StatusPanels& Panels() { return *panels_; }

  // Paints what the screen marked invalid, then forgets it.
  void PaintInvalidCells();
  void RepaintNow();
  // The start-up display drew the version line at this count.
  void SetStartupLine(int count);
  void SetWallpaper(const std::string& path);
  // The font size or the colours changed.
  void LookChanged();
  void SetTickInterval(int milliseconds);
  // Whether the last key or click came from the mouse (a click on the key bar, say).
  bool InputFromMouse() const { return inputFromMouse_; }
  // Where a pop-up menu of `menu`'s size opens for a key of the keyboard (global).
  QPoint KeyMenuPosition(QSize menu) const;

  // The program's own exit (F12 on the main menu): the close question, then the close.
  void RequestClose();
  // The session ends (SIGTERM, SIGINT): shown questions are cancelled, none is asked.
  void EndSession();
  bool SessionEnding() const { return sessionEnd_; }
  bool Closed() const { return closed_; }

 protected:
  void paintEvent(QPaintEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;
  void keyReleaseEvent(QKeyEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;
  void mouseDoubleClickEvent(QMouseEvent* event) override;
  void wheelEvent(QWheelEvent* event) override;
  void closeEvent(QCloseEvent* event) override;
  // Tab and Shift+Tab are keys of the screens, not focus moves.
  bool focusNextPrevChild(bool) override { return false; }

 private:
  void ApplySize();
  void UpdateMinimumSize();
  PixelSize DesktopClientSize() const;
  void MouseDown(QMouseEvent* event, bool doubleClick);
  void CloseWhenModalsEnd();

  Application* app_ = nullptr;
  bool ready_ = false;
  std::unique_ptr<CellPainter> cells_;
  std::unique_ptr<LineInputOverlay> input_;
  StatusPanels* panels_ = nullptr;
  QTimer tick_;
  QImage title_;
  QPixmap wallpaper_;
  int startupCount_ = 0;
  int wheelRest_ = 0;
  PixelSize least_;
  bool closeRequested_ = false;
  bool sessionEnd_ = false;
  bool closed_ = false;
  bool inputFromMouse_ = false;
  std::function<void()> desktopInput_;
};

}  // namespace qzt::shell
