#pragma once
// Running the program without a display: the same application core, screens and tick, with
// nothing painted. Status panel texts, messages and what happens go to standard output, one
// line each, when they change; questions take their default answer (NO). This is how
// unattended installations run, and how tests drive the whole program.
#include <functional>
#include <iosfwd>
#include <optional>
#include <string>

#include "app/AppHost.h"
#include "app/Application.h"
#include "app/HeadlessLog.h"

namespace qzt {

// Dialogs without a display: every question answers NO (or Cancel), messages are printed.
class HeadlessDialogs final : public Dialogs {
 public:
  explicit HeadlessDialogs(LineSink& out) : out_(out) {}
  LineInputResult AskLine(const LineInputRequest& request) override;
  int MessageBox(MessageBoxKind kind, std::string_view line1, std::string_view line2) override;
  void ShowError(std::string_view message, std::string_view caption) override;
  void ShowWarning(std::string_view message, std::string_view caption) override;
  void ShowInfo(std::string_view message, std::string_view caption) override;
  bool AskYesNo(std::string_view message, std::string_view caption) override;

 private:
  void Line(std::string_view caption, std::string_view text, LogLevel level = LogLevel::Info);
  LineSink& out_;
};

class HeadlessHost final : public AppHost {
 public:
  explicit HeadlessHost(LineSink& out) : out_(out), dialogs_(out) {}
  // Lines straight into a stream (tests).
  explicit HeadlessHost(std::ostream& out)
      : stream_(std::in_place, out), out_(*stream_), dialogs_(*stream_) {}
  HeadlessHost(const HeadlessHost&) = delete;
  HeadlessHost& operator=(const HeadlessHost&) = delete;

  // ScreenServices
  Dialogs& Ask() override { return dialogs_; }
  int ShowDesktopMenu(const std::vector<DesktopMenuItem>&, int) override { return -1; }
  std::optional<std::string> ChooseSaveFile(const FileDialogRequest&) override { return std::nullopt; }
  std::optional<std::string> ChooseOpenFile(const FileDialogRequest&) override { return std::nullopt; }
  std::optional<std::string> ChooseFolder(std::string_view, const std::string&) override {
    return std::nullopt;
  }
  std::optional<uint32_t> ChooseColor(uint32_t) override { return std::nullopt; }
  std::optional<std::string> AskText(std::string_view, std::string_view) override { return std::nullopt; }
  void OpenHelp(int) override {}
  void OpenWithEditor(const std::string&, const std::string&) override {}
  int DesktopWidth() const override { return 1920; }
  void ScreenLookChanged() override {}
  void WallpaperChanged(const std::string&) override {}
  // StatusBar
  void ShowMessage(std::string_view text) override;
  void Beep(BeepSound) override {}
  // AppHost
  void SetStatusPanel(int panel, std::string_view text) override;
  void SetCaption(std::string_view caption) override;
  void SetSplashLabel(std::string_view) override {}
  void CloseSplash() override {}
  void SetTickInterval(int milliseconds) override { tickInterval_ = milliseconds; }
  void PaintCells() override {}
  void RepaintForm() override {}
  void DrawStartupVersionLine(int) override {}
  void SetPlacement(const WindowPlacement&) override {}
  bool GetPlacement(WindowPlacement&) const override { return false; }
  void ClientSize(int& width, int& height) const override;
  void RequestClose() override { closeRequested_ = true; }
  void Report(std::string_view line) override;
  void ReportProblem(std::string_view line) override;
  bool ShowSystemSettings(SystemSettings& settings) override;
  // Runs `step` (one pass of the headless loop; false once the program must end) until
  // `done`. Without a loop set it returns at once.
  bool WaitUntil(const std::function<bool()>& done) override;
  void SetLoop(std::function<bool()> step) { step_ = std::move(step); }

  int TickInterval() const { return tickInterval_; }
  bool CloseRequested() const { return closeRequested_; }
  void ClearCloseRequest() { closeRequested_ = false; }

 private:
  std::optional<StreamLineSink> stream_;
  LineSink& out_;
  HeadlessDialogs dialogs_;
  std::string panels_[3];
  std::string caption_;
  int tickInterval_ = 60;
  bool closeRequested_ = false;
  std::function<bool()> step_;
};

// Called once on the loop's thread when the program is shown, before the loop starts: how a
// test operates the program that a signal then ends.
using HeadlessShown = std::function<void(Application&)>;

// Runs the program headless until SIGTERM or SIGINT, serving the inter-process channel of
// the program folder; its lines go to standard output through a HeadlessLog. Returns the
// process exit code.
int RunHeadless(const AppOptions& options, const HeadlessShown& shown = nullptr);

}  // namespace qzt
