/*
 * Carries out the core's desktop requests on the main form, the splash and Qt's dialogs. Attach
 * must come before the form is ready, because the dialogs reach the character screen through the
 * stored core pointer. Choosers block until answered and return an empty optional on cancel, while
 * the colour tools stay open and are polled. WaitUntil lets the core wait without stopping Qt's
 * events.
 */
#include "shell/QtHost.h"

#include <QApplication>
#include <QColorDialog>
#include <QCursor>
#include <QDesktopServices>
#include <QEventLoop>
#include <QFileDialog>
#include <QFileInfo>
#include <QInputDialog>
#include <QMenu>
#include <QProcess>
#include <QScreen>
#include <QUrl>
#include <iostream>

#include "app/Application.h"
#include "shell/DesktopTexts.h"
#include "shell/PaintTools.h"
#include "shell/SplashForm.h"
#include "shell/dialogs/GradationDialog.h"
#include "shell/dialogs/PaletteDialog.h"
#include "shell/dialogs/SystemSettingsDialog.h"
#include "shell/StatusPanels.h"

namespace qzt::shell {
namespace {

// Builds the menu recursively: a caption of "-" is a separator, an item with children becomes a
// submenu, and the rest become actions. Only those actions carry an id, so the id of an item with
// children is not used.
void AddItems(QMenu& menu, const std::vector<DesktopMenuItem>& items) {
  for (const DesktopMenuItem& item : items) {
    if (item.caption == "-") {
      menu.addSeparator();
      continue;
    }
    if (!item.children.empty()) {
      QMenu* sub = menu.addMenu(Q(item.caption));
      sub->setEnabled(item.enabled);
      AddItems(*sub, item.children);
      continue;
    }
    QAction* action = menu.addAction(Q(item.caption));
    action->setData(item.id);
    action->setEnabled(item.enabled);
  }
}

}  // namespace

// The lambdas look at the form on each call, so one QtDialogs object serves before and after the
// screen exists. Ready() is tested before app_ is dereferenced, as app_ is null until Attach.
QtHost::QtHost(std::string programFolder)
    : folder_(std::move(programFolder)),
      dialogs_([this]() -> QWidget* { return form_.isVisible() ? &form_ : nullptr; },
               [this]() -> ChScreen* { return form_.Ready() ? &app_->Screen() : nullptr; },
               [this]() -> LineInputOverlay* { return form_.Ready() ? form_.LineInput() : nullptr; },
               [this] { return form_.SessionEnding(); }) {}

// Defined here because deleting the dialogs and the splash needs their complete types. Members are
// destroyed in reverse order, so the dialogs go before form_, their parent, which would otherwise
// delete them as its children.
QtHost::~QtHost() = default;

void QtHost::ShowSplash() {
  splash_ = std::make_unique<SplashForm>(folder_);
  splash_->show();
  // Painted and flushed by hand, so the splash appears without waiting for the main event loop to
  // run.
  splash_->repaint();
  QApplication::processEvents();
}

void QtHost::Attach(Application& app) {
  app_ = &app;
  form_.Attach(app);
}

int QtHost::ShowDesktopMenu(const std::vector<DesktopMenuItem>& items, int /*helpContext*/) {
  QMenu menu(&form_);
  AddItems(menu, items);
  // A menu called from the keyboard opens at its key, not wherever the pointer rests.
  const QPoint where = form_.InputFromMouse() ? QCursor::pos() : form_.KeyMenuPosition(menu.sizeHint());
  QAction* chosen = menu.exec(where);
  // exec() returns null when the menu is dismissed, which becomes -1.
  return chosen && chosen->data().isValid() ? chosen->data().toInt() : -1;
}

std::optional<std::string> QtHost::ChooseFile(const FileDialogRequest& request, bool save) {
  QFileDialog dialog(&form_, Q(request.title), Q(request.folder), QtFileFilter(request.filter));
  dialog.setAcceptMode(save ? QFileDialog::AcceptSave : QFileDialog::AcceptOpen);
  // Saving accepts a name that does not exist yet; opening demands an existing file.
  dialog.setFileMode(save ? QFileDialog::AnyFile : QFileDialog::ExistingFile);
  if (!request.defaultExt.empty()) dialog.setDefaultSuffix(Q(request.defaultExt));
  // Qt asks before overwriting by default, so only a request without the prompt needs an option.
  if (save && !request.overwritePrompt) dialog.setOption(QFileDialog::DontConfirmOverwrite);
  if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return std::nullopt;
  return dialog.selectedFiles().front().toStdString();
}

std::optional<std::string> QtHost::ChooseSaveFile(const FileDialogRequest& request) {
  return ChooseFile(request, true);
}

std::optional<std::string> QtHost::ChooseOpenFile(const FileDialogRequest& request) {
  return ChooseFile(request, false);
}

std::optional<std::string> QtHost::ChooseFolder(std::string_view title, const std::string& folder) {
  const QString chosen = QFileDialog::getExistingDirectory(&form_, Q(title), Q(folder));
  if (chosen.isEmpty()) return std::nullopt;
  return chosen.toStdString();
}

// Colours cross this call as 0x00BBGGRR: 0x00FF8000 opens the dialog at red 0, green 128, blue
// 255, and the choice is packed back the same way.
std::optional<uint32_t> QtHost::ChooseColor(uint32_t initial) {
  const QColor chosen = QColorDialog::getColor(ToQColor(initial), &form_);
  if (!chosen.isValid()) return std::nullopt;
  return ToColorValue(chosen);
}

std::optional<std::string> QtHost::AskText(std::string_view caption, std::string_view prompt) {
  bool ok = false;
  const QString text = QInputDialog::getText(&form_, Q(caption), Q(prompt), QLineEdit::Normal, {}, &ok);
  // Tells a cancelled box from an empty text that was confirmed, which is returned as an empty
  // string.
  if (!ok) return std::nullopt;
  return text.toStdString();
}

void QtHost::OpenHelp(int context) {
  const QString page = QString::fromStdString(HelpPagePath(folder_, context));
  // A context without a page on disk does nothing.
  if (QFileInfo(page).isFile()) QDesktopServices::openUrl(QUrl::fromLocalFile(page));
}

void QtHost::OpenWithEditor(const std::string& editor, const std::string& file) {
  // The whole string is taken as the program's name, so arguments written into it are not split
  // off.
  if (editor.empty()) return;
  // The program gets the file as its one argument; no shell reads either of them.
  if (!QProcess::startDetached(QString::fromStdString(editor), {QString::fromStdString(file)}))
    Report("editor could not be started: " + editor);
}

int QtHost::DesktopWidth() const {
  const QScreen* screen = QGuiApplication::primaryScreen();
  // Without a screen a fixed width stands in, so callers still get a usable number.
  return screen ? screen->size().width() : 1920;
}

void QtHost::ShowMessage(std::string_view text) { form_.Panels().SetText(0, text); }

void QtHost::Beep(BeepSound) { QApplication::beep(); }

void QtHost::SetStatusPanel(int panel, std::string_view text) { form_.Panels().SetText(panel, text); }

void QtHost::SetCaption(std::string_view caption) { form_.setWindowTitle(Q(caption)); }

void QtHost::SetSplashLabel(std::string_view text) {
  // Labels that arrive after CloseSplash are dropped.
  if (splash_) splash_->SetLabel(text);
}

void QtHost::CloseSplash() {
  if (splash_) splash_->close();
  splash_.reset();
}

// Placement is kept as the client rectangle, so that it reads back as it was set whatever
// frame the window manager draws around it.
void QtHost::SetPlacement(const WindowPlacement& p) {
  // An empty or negative size keeps the present geometry. It is set before the state, so that a
  // maximized window has this rectangle to return to.
  if (p.Width > 0 && p.Height > 0) form_.setGeometry(p.Left, p.Top, p.Width, p.Height);
  switch (p.State) {
    case 1: form_.showMinimized(); break;
    case 2: form_.showMaximized(); break;
    default: form_.showNormal(); break;
  }
  form_.activateWindow();
  form_.setFocus(Qt::ActiveWindowFocusReason);
}

bool QtHost::GetPlacement(WindowPlacement& p) const {
  // A maximized or minimized window reports the rectangle it would be restored to; the current
  // geometry serves when Qt has none.
  const QRect normal = form_.normalGeometry().isValid() ? form_.normalGeometry() : form_.geometry();
  p.Left = normal.x();
  p.Top = normal.y();
  p.Width = normal.width();
  p.Height = normal.height();
  // The same numbers as SetPlacement takes; minimized is tested first and wins over maximized.
  p.State = form_.isMinimized() ? 1 : form_.isMaximized() ? 2 : 0;
  return true;
}

void QtHost::ClientSize(int& width, int& height) const {
  width = form_.width();
  height = form_.height();
}

void QtHost::Report(std::string_view line) { std::cout << line << std::endl; }

// ---------------------------------------------------------------- the colour tools

bool QtHost::ShowPaletteTool(const PaletteToolSettings& settings) {
  if (!palette_) palette_ = std::make_unique<PaletteDialog>(&form_);
  return palette_->ShowWith(settings);
}

// Before the tool is first shown, polling gives a default state and creates no dialog.
PaletteToolState QtHost::PollPaletteTool() { return palette_ ? palette_->Poll() : PaletteToolState{}; }

bool QtHost::ShowGradationTool(const GradationToolSettings& settings) {
  if (!gradation_) gradation_ = std::make_unique<GradationDialog>(&form_);
  return gradation_->ShowWith(settings);
}

GradationToolState QtHost::PollGradationTool() {
  return gradation_ ? gradation_->Poll() : GradationToolState{};
}

void QtHost::HideColorTools() {
  if (palette_) palette_->HideQuietly();
  if (gradation_) gradation_->HideQuietly();
}

bool QtHost::WaitUntil(const std::function<bool()>& done) {
  // Each pass sleeps until an event arrives, so whatever makes `done` true must come with an event
  // or it goes unnoticed.
  while (!done() && !form_.SessionEnding() && !form_.Closed())
    QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
  // Asked once more, because the loop may have ended through the session or the form instead;
  // `done` must therefore bear repeated calls.
  return done();
}

bool QtHost::ShowSystemSettings(SystemSettings& settings) {
  if (!settings_) settings_ = std::make_unique<SystemSettingsDialog>(settings, &form_);
  settings_->Run();
  return true;
}

}  // namespace qzt::shell
