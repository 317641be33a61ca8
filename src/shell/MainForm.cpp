/*
 * Connects Qt's window events to the application: input goes to its router, ticks to its Tick, and
 * the cells they mark invalid become Qt updates. Attach must precede ScreenCreated, which builds
 * the painter and the line input and sets ready_; until then input is ignored and painting is a
 * plain fill. An active line input takes precedence over key presses and mouse presses. Once
 * closeEvent has run FormClose, closed_ stops further input and ticks.
 */
#include "shell/MainForm.h"

#include <QApplication>
#include <QCloseEvent>
#include <QDialog>
#include <QFileInfo>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QScreen>
#include <QWheelEvent>

#include "app/Application.h"
#include "shell/CellPainter.h"
#include "shell/FormPainter.h"
#include "shell/KeyTranslation.h"
#include "shell/LineInputOverlay.h"
#include "shell/MenuPlacement.h"
#include "shell/PaintTools.h"
#include "shell/StatusPanels.h"
#include "shell/WindowSizing.h"
#include "ui/EventRouter.h"

namespace qzt::shell {
namespace {

constexpr int kWheelStep = 120;  // one notch

// Any button other than right and middle counts as left.
MouseButton ButtonOf(Qt::MouseButton b) {
  if (b == Qt::RightButton) return MouseButton::Right;
  if (b == Qt::MiddleButton) return MouseButton::Middle;
  return MouseButton::Left;
}

// An empty path, a missing file and an unreadable picture all give a null image, which the painter
// treats as none.
QImage LoadPicture(const std::string& path) {
  QImage image;
  const QString name = QString::fromStdString(path);
  if (!path.empty() && QFileInfo(name).isFile()) image.load(name);
  return image;
}

}  // namespace

MainForm::MainForm() : QWidget(nullptr) {
  // The title bar cannot close the window: the program ends through its own exit.
  setWindowFlags(Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                 Qt::WindowSystemMenuHint | Qt::WindowMinMaxButtonsHint);
  // Qt does not erase the form before paintEvent, so painting has to cover the whole exposed area
  // or old pixels remain.
  setAttribute(Qt::WA_OpaquePaintEvent);
  setFocusPolicy(Qt::StrongFocus);
  setWindowTitle(QString::fromUtf8(kProductName));
  panels_ = new StatusPanels(this);
  tick_.setTimerType(Qt::PreciseTimer);
  connect(&tick_, &QTimer::timeout, this, [this] {
    // The timer can be started before the screen exists, so each tick checks for it.
    if (ready_ && !closed_) app_->Tick();
  });
}

MainForm::~MainForm() = default;

void MainForm::Attach(Application& app) { app_ = &app; }

void MainForm::ScreenCreated() {
  ChScreen& screen = app_->Screen();
  cells_ = std::make_unique<CellPainter>(screen.FontSize());
  input_ = std::make_unique<LineInputOverlay>(*this, screen, [this] { PaintInvalidCells(); });
  panels_->SetFontSize(screen.FontSize());
  title_ = LoadPicture(app_->Env().TitleBitmapPath);
  SetWallpaper(app_->Env().WallImage);
  QPalette pal = palette();
  pal.setColor(QPalette::Window, ToQColor(screen.ColorOf(color::ScreenBg)));
  setPalette(pal);
  // Set before ApplySize, which otherwise stops after placing the status bar and never sizes the
  // grid.
  ready_ = true;
  ApplySize();
}

// Called after each handled input. update() only queues the areas, and the later paint reads the
// screen as it is then, so the marks can be cleared at once. The minimum size is checked too, as
// the input may have opened a window.
void MainForm::PaintInvalidCells() {
  if (!ready_) return;
  ChScreen& screen = app_->Screen();
  if (screen.AllInvalid()) {
    update();
  } else {
    for (const CellRect& cells : screen.InvalidCells())
      update(ToQRect(CellsToPixels(cells, screen.FontSize())));
  }
  screen.ClearInvalid();
  UpdateMinimumSize();
}

// Paints before returning, unlike PaintInvalidCells, which waits for the event loop.
void MainForm::RepaintNow() {
  if (!ready_) return;
  app_->Screen().ClearInvalid();
  repaint();
}

// The count is kept even before the screen exists, so the first full paint already uses it.
// Afterwards only the strip of the version line is repainted.
void MainForm::SetStartupLine(int count) {
  startupCount_ = count;
  if (ready_) update(VersionLineRect(*cells_, QString::fromStdString(app_->VersionLine()), size()));
}

void MainForm::SetWallpaper(const std::string& path) {
  const QImage image = LoadPicture(path);
  // A picture that fails to load removes the previous wallpaper.
  wallpaper_ = image.isNull() ? QPixmap() : QPixmap::fromImage(image);
  update();
}

void MainForm::LookChanged() {
  if (!ready_) return;
  least_ = {};  // the least size follows the font
  const int f = app_->Screen().FontSize();
  if (cells_->FontSize() != f) cells_->SetFontSize(f);
  panels_->SetFontSize(f);
  QPalette pal = palette();
  pal.setColor(QPalette::Window, ToQColor(app_->Screen().ColorOf(color::ScreenBg)));
  setPalette(pal);
  ApplySize();
}

QPoint MainForm::KeyMenuPosition(QSize menu) const {
  const QRect form(mapToGlobal(QPoint(0, 0)), size());
  std::optional<QRect> button;
  // Stays empty when no key is flashed; the menu is then placed from the form alone. A flashed
  // key's rectangle is moved to desktop coordinates to match the form's.
  if (ready_) {
    if (const std::optional<CellRect> key = app_->Screen().FlashedKey())
      button = ToQRect(CellsToPixels(*key, app_->Screen().FontSize())).translated(form.topLeft());
  }
  return KeyboardMenuPosition(form, button, menu);
}

void MainForm::SetTickInterval(int milliseconds) {
  tick_.setInterval(milliseconds);
  // A running timer just takes the new interval, and a closed form never starts it again.
  if (!tick_.isActive() && !closed_) tick_.start();
}

// The size rules: the screen's grid follows the client size; the status bar covers the
// bottom row.
void MainForm::ApplySize() {
  // Resize events can come before the cell painter exists; 20 stands in for the font size until
  // then.
  const int f = cells_ ? cells_->FontSize() : 20;
  const StatusBarMetrics m = StatusBarMetricsFor(f);
  panels_->setGeometry(0, height() - m.height, width(), m.height);
  if (!ready_) return;
  app_->Screen().Resize(width(), height());
  // The old key-bar rows were blanked, and a screen may have drawn rows the grid did not
  // show yet: the active window is drawn again as when it becomes active again. A line input
  // owns the key bar while it is shown, and its screen is waiting for the answer.
  ChWindow* active = app_->Windows().Active();
  // Key 0 asks for a redraw: keyPressEvent drops 0, so a handler never gets it from a real key. A
  // window with a parent is opened again first.
  if (!app_->Closing() && !(input_ && input_->Active()) && active && active->keyHandler) {
    if (active->parent) active->Open();
    active->keyHandler(0, shift::None);
  }
  UpdateMinimumSize();
  // The update below covers the whole form, so single marks are no longer needed.
  app_->Screen().ClearInvalid();
  update();
}

PixelSize MainForm::DesktopClientSize() const {
  const QScreen* desktop = screen();
  if (!desktop) return {};
  // The frame is what the title bar and borders add. An available area of 1920x1040 with a frame
  // of 2x30 leaves 1918x1010 for the client.
  const QSize frame = frameGeometry().size() - size();
  const QSize available = desktop->availableGeometry().size() - frame;
  return {available.width(), available.height()};
}

// The form grows to hold every screen that opens on it, as far as the desktop allows.
void MainForm::UpdateMinimumSize() {
  const int f = app_->Screen().FontSize();
  const PixelSize least = LeastClientSize(f, app_->Windows().MinClientHeight(),
                                          ColumnsOfOpenWindows(app_->Windows()), DesktopClientSize());
  // This runs after each input, so unchanged limits are not set again. LookChanged clears least_
  // to get past this test when the font changes.
  if (least == least_) return;
  least_ = least;
  setMinimumSize(least.width, least.height);
  // Interactive resizing keeps the width a whole number of full-width characters.
  setBaseSize(0, 0);
  // At font size 20 the width moves in steps of 20 pixels, while the height stays free.
  setSizeIncrement(f, 1);
}

void MainForm::paintEvent(QPaintEvent* event) {
  QPainter painter(this);
  if (!ready_) {
    painter.fillRect(event->rect(), ToQColor(0x002200));
    return;
  }
  FormLook look;
  look.closing = app_->Closing();
  look.autoCount = app_->AutoCount();
  look.startupLineCount = startupCount_;
  look.versionLine = QString::fromStdString(app_->VersionLine());
  look.title = &title_;
  look.wallpaper = &wallpaper_;
  PaintForm(painter, *cells_, app_->Screen(), app_->Windows().ShownWindows(), look, size(),
            event->rect());
}

void MainForm::resizeEvent(QResizeEvent*) { ApplySize(); }

void MainForm::keyPressEvent(QKeyEvent* event) {
  if (!ready_ || closed_) return;
  // Called before the line input is considered, so typing at the desktop is reported even when the
  // key goes no further.
  if (desktopInput_) desktopInput_();
  inputFromMouse_ = false;
  // The form should not have the focus now. The key is dropped, and the field gets the next one.
  if (input_->Active()) {
    input_->Refocus();
    return;
  }
  const int key = VirtualKeyOf(event->key(), event->modifiers());
  if (key == 0) return;
  app_->Router().KeyDown(key, ShiftStateOf(event->modifiers()), isActiveWindow());
  PaintInvalidCells();
}

void MainForm::keyReleaseEvent(QKeyEvent* event) {
  // A held key makes Qt send repeated releases; only the real one is passed on.
  if (!ready_ || closed_ || event->isAutoRepeat() || input_->Active()) return;
  const int key = VirtualKeyOf(event->key(), event->modifiers());
  app_->Router().KeyUp(key, ShiftStateOf(event->modifiers()));
  PaintInvalidCells();
}

void MainForm::MouseDown(QMouseEvent* event, bool doubleClick) {
  if (!ready_ || closed_) return;
  if (desktopInput_) desktopInput_();
  inputFromMouse_ = true;
  const QPoint p = event->position().toPoint();
  if (input_->Active()) {
    input_->FormMouseDown(p.x(), p.y());
    return;
  }
  ShiftState shift = ShiftStateOf(event->modifiers(), event->buttons());
  // Qt sends the second press of a double click as this event instead of a press, so it must also
  // go through as a mouse down, with the Double flag added.
  if (doubleClick) {
    app_->Router().DoubleClick();
    shift |= shift::Double;
  }
  // A true result repaints the whole form, not just the marked cells.
  if (app_->Router().MouseDown(p.x(), p.y(), ButtonOf(event->button()), shift)) update();
  PaintInvalidCells();
}

void MainForm::mousePressEvent(QMouseEvent* event) { MouseDown(event, false); }
void MainForm::mouseDoubleClickEvent(QMouseEvent* event) { MouseDown(event, true); }

void MainForm::mouseReleaseEvent(QMouseEvent*) {
  if (!ready_ || closed_) return;
  app_->Router().MouseUp();
  PaintInvalidCells();
}

void MainForm::wheelEvent(QWheelEvent* event) {
  if (!ready_ || closed_ || input_->Active()) return;
  // With Shift held some desktops turn the wheel sideways.
  const QPoint delta = event->angleDelta();
  // Fine-grained wheels send less than a notch at a time, so the remainder is kept. Three events
  // of 50 make 150: one step, with 30 left over. A total of -250 gives two steps towards the user
  // and leaves -10.
  wheelRest_ += delta.y() != 0 ? delta.y() : delta.x();
  const ShiftState shift = ShiftStateOf(event->modifiers());
  while (wheelRest_ >= kWheelStep || wheelRest_ <= -kWheelStep) {
    const bool towardsUser = wheelRest_ < 0;
    wheelRest_ += towardsUser ? kWheelStep : -kWheelStep;
    app_->Router().Wheel(towardsUser, shift);
  }
  PaintInvalidCells();
}

void MainForm::RequestClose() {
  closeRequested_ = true;
  // Deferred to the event loop, so the code that asked for the exit returns before FormClose runs.
  QTimer::singleShot(0, this, [this] { close(); });
}

void MainForm::EndSession() {
  // Set first, so that closeEvent lets the close through and does not ask the user.
  sessionEnd_ = true;
  if (input_) input_->Cancel();
  for (QWidget* w : QApplication::topLevelWidgets()) {
    // Only asks the dialog to end; its exec returns later, once control is back in its loop.
    if (auto* dialog = qobject_cast<QDialog*>(w); dialog && dialog->isVisible()) dialog->reject();
  }
  CloseWhenModalsEnd();
}

// A question still on screen runs its own event loop; the close waits until it has ended.
void MainForm::CloseWhenModalsEnd() {
  if ((input_ && input_->Active()) || QApplication::activeModalWidget()) {
    // Tries again every 10 ms. Closing at once would run FormClose while a caller further up the
    // stack still waits for its answer.
    QTimer::singleShot(10, this, [this] { CloseWhenModalsEnd(); });
    return;
  }
  close();
}

void MainForm::closeEvent(QCloseEvent* event) {
  // Before the screen exists there is nothing to save here: RunDesktop sees the session ending
  // after ScreenCreated and calls FormClose itself.
  if (closed_ || !ready_) {
    event->accept();
    return;
  }
  // Only the program's own exit and a session end close the form.
  if (!closeRequested_ && !sessionEnd_) {
    event->ignore();
    return;
  }
  // Used up before the question, so that after a refusal a later close needs a new request.
  closeRequested_ = false;
  if (!sessionEnd_ && !app_->FormCloseQuery()) {
    event->ignore();
    return;
  }
  // Stopped first, so no tick reaches the application once FormClose has begun.
  tick_.stop();
  app_->FormClose();
  // RunDesktop checks this after its loop ends, so FormClose is not run a second time.
  closed_ = true;
  event->accept();
}

}  // namespace qzt::shell
