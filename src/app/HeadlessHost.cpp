#include "app/HeadlessHost.h"

#include <poll.h>
#include <signal.h>
#include <sys/signalfd.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <iostream>

#include "app/HeadlessLoop.h"
#include "app/settings/SystemSettingsTexts.h"
#include "app/viewers/ViewerHub.h"
#include "app/viewers/ViewerSocketServer.h"
#include "app/viewers/WebFrontEnd.h"
#include "io/IpcChannel.h"

namespace qzt {

// ---------------------------------------------------------------- dialogs

void HeadlessDialogs::Line(std::string_view caption, std::string_view text, LogLevel level) {
  std::string line = "[" + std::string(caption) + "] ";
  for (char c : text) line += c == '\n' ? ' ' : c;
  out_.Line(line, level);
}

LineInputResult HeadlessDialogs::AskLine(const LineInputRequest&) { return CancelLineInput(); }

int HeadlessDialogs::MessageBox(MessageBoxKind kind, std::string_view line1, std::string_view line2) {
  std::string text(line1);
  if (!line2.empty()) text += " " + std::string(line2);
  if (kind == MessageBoxKind::YesNo) {
    Line(kQuestionCaption, text + " -> NO");
    return kMessageBoxNo;
  }
  Line(kInfoCaption, text);
  return kMessageBoxOk;
}

void HeadlessDialogs::ShowError(std::string_view message, std::string_view caption) {
  Line(CaptionOr(caption, kErrorCaption), message, LogLevel::Error);
}
void HeadlessDialogs::ShowWarning(std::string_view message, std::string_view caption) {
  Line(CaptionOr(caption, kWarningCaption), message, LogLevel::Warning);
}
void HeadlessDialogs::ShowInfo(std::string_view message, std::string_view caption) {
  Line(CaptionOr(caption, kInfoCaption), message);
}
bool HeadlessDialogs::AskYesNo(std::string_view message, std::string_view caption) {
  Line(CaptionOr(caption, kQuestionCaption), std::string(message) + " -> NO");
  return false;
}

// ---------------------------------------------------------------- host

bool HeadlessHost::ShowSystemSettings(SystemSettings&) {
  out_.Line("[" + std::string(settings_text::kCaption) + "] 画面がないため表示できません");
  return false;
}

void HeadlessHost::ShowMessage(std::string_view text) {
  if (text == panels_[0]) return;
  panels_[0] = std::string(text);
  if (!text.empty()) out_.Line("status: " + std::string(text));
}

void HeadlessHost::SetStatusPanel(int panel, std::string_view text) {
  if (panel < 0 || panel > 2 || text == panels_[panel]) return;
  panels_[panel] = std::string(text);
  // A panel that changes often (a device coming and going) is one cause in the log.
  const std::string cause = "status[" + std::to_string(panel) + "]";
  out_.Line(cause + ": " + std::string(text), LogLevel::Info, cause);
}

void HeadlessHost::SetCaption(std::string_view caption) {
  if (caption == caption_) return;
  caption_ = std::string(caption);
  out_.Line("caption: " + std::string(caption), LogLevel::Info, "caption");
}

void HeadlessHost::ClientSize(int& width, int& height) const {
  // The full grid at the default font size: 128 columns of 10 pixels, 64 rows of 24.
  width = 1280;
  height = 64 * 24 + 2;
}

bool HeadlessHost::WaitUntil(const std::function<bool()>& done) {
  while (!done() && step_ && step_()) {
  }
  return done();
}

void HeadlessHost::Report(std::string_view line) { out_.Line(line); }
void HeadlessHost::ReportProblem(std::string_view line) { out_.Line(line, LogLevel::Warning); }

// ---------------------------------------------------------------- the loop

int RunHeadless(const AppOptions& options, const HeadlessShown& shown) {
  // The signals are taken through a descriptor; blocked before any thread starts, so that
  // every thread of the program inherits the mask.
  sigset_t signals;
  sigemptyset(&signals);
  sigaddset(&signals, SIGTERM);
  sigaddset(&signals, SIGINT);
  sigaddset(&signals, SIGHUP);
  pthread_sigmask(SIG_BLOCK, &signals, nullptr);
  int signalFd = signalfd(-1, &signals, SFD_CLOEXEC);
  if (signalFd < 0) {
    std::cerr << "qzt: cannot watch signals" << std::endl;
    return 1;
  }

  // Standard output may be a pipe that nobody reads for a while: the program goes on.
  HeadlessLogOptions logOptions;
  logOptions.journal = IsJournalStream(STDOUT_FILENO, std::getenv("JOURNAL_STREAM"));
  HeadlessLog log(STDOUT_FILENO, HeadlessLog::kDefaultCapacity, logOptions);
  HeadlessHost host(log);
  log.Line("headless: " + std::string(kProductName) + " in " + options.ProgramFolder);
  // The core talks to the host through the viewer hub, which shows attached viewers the
  // same screen and puts the questions to the one holding the keyboard.
  ViewerHub hub(host);
  Application app(options, hub);
  app.FormCreate();
  hub.Attach(app.Screen(), app.Router());

  IpcServer ipc;
  if (!ipc.Open(IpcSocketPath(options.ProgramFolder)))
    log.Line("command channel unavailable: " + ipc.LastError(), LogLevel::Warning);
  ViewerSocketServer viewers(hub);
  if (!viewers.Open(IpcSocketPath(options.ProgramFolder, kViewerSocketName)))
    log.Line("viewer channel unavailable: " + viewers.LastError(), LogLevel::Warning);
  WebFrontEnd web(hub, app);
  web.Start(options.ProgramFolder, [&](const std::string& line) { log.Line(line); });

  HeadlessLoop loop(app, host);
  loop.WatchSignals(signalFd);
  loop.ServeCommands(&ipc);
  loop.ServeViewers(&hub);
  host.SetLoop([&] { return loop.Step(); });

  app.FormShow();
  if (shown) shown(app);
  while (loop.Step()) {
    if (host.CloseRequested()) {
      // The program's own exit: the close question decides (headless answers NO).
      host.ClearCloseRequest();
      if (app.FormCloseQuery()) break;
    }
  }
  host.SetLoop(nullptr);
  // A session end closes without questions.
  app.FormClose();
  web.Stop();
  viewers.Close();
  ipc.Close();
  close(signalFd);
  log.Finish(std::chrono::seconds(5));
  if (const uint64_t dropped = log.DroppedLines(); dropped > 0)
    std::cerr << "qzt: " << dropped << " log lines dropped" << std::endl;
  return 0;
}

}  // namespace qzt
