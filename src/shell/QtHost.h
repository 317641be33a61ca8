#pragma once
// The desktop around the application core: the main form, the splash, the dialogs, the
// status bar, help pages and the editor, on Qt.
#include <memory>
#include <string>

#include "app/AppHost.h"
#include "shell/MainForm.h"
#include "shell/QtDialogs.h"

namespace qzt::shell {

class SplashForm;
class PaletteDialog;
class GradationDialog;
class SystemSettingsDialog;

class QtHost final : public AppHost {
 public:
  explicit QtHost(std::string programFolder);
  ~QtHost() override;

  MainForm& Form() { return form_; }
  // Shows the splash and paints it at once.
  void ShowSplash();
  // The core exists: the form may use it.
  void Attach(Application& app);

  // ScreenServices
  Dialogs& Ask() override { return dialogs_; }
  int ShowDesktopMenu(const std::vector<DesktopMenuItem>& items, int helpContext) override;
  std::optional<std::string> ChooseSaveFile(const FileDialogRequest& request) override;
  std::optional<std::string> ChooseOpenFile(const FileDialogRequest& request) override;
  std::optional<std::string> ChooseFolder(std::string_view title, const std::string& folder) override;
  std::optional<uint32_t> ChooseColor(uint32_t initial) override;
  std::optional<std::string> AskText(std::string_view caption, std::string_view prompt) override;
  void OpenHelp(int context) override;
  void OpenWithEditor(const std::string& editor, const std::string& file) override;
  int DesktopWidth() const override;
  void ScreenLookChanged() override { form_.LookChanged(); }
  void WallpaperChanged(const std::string& path) override { form_.SetWallpaper(path); }
  bool ShowPaletteTool(const PaletteToolSettings& settings) override;
  PaletteToolState PollPaletteTool() override;
  bool ShowGradationTool(const GradationToolSettings& settings) override;
  GradationToolState PollGradationTool() override;
  void HideColorTools() override;
  // StatusBar
  void ShowMessage(std::string_view text) override;
  void Beep(BeepSound sound) override;
  // AppHost
  void SetStatusPanel(int panel, std::string_view text) override;
  void SetCaption(std::string_view caption) override;
  void SetSplashLabel(std::string_view text) override;
  void CloseSplash() override;
  void SetTickInterval(int milliseconds) override { form_.SetTickInterval(milliseconds); }
  void PaintCells() override { form_.PaintInvalidCells(); }
  void RepaintForm() override { form_.RepaintNow(); }
  void DrawStartupVersionLine(int autoCount) override { form_.SetStartupLine(autoCount); }
  void SetPlacement(const WindowPlacement& placement) override;
  bool GetPlacement(WindowPlacement& placement) const override;
  void ClientSize(int& width, int& height) const override;
  void RequestClose() override { form_.RequestClose(); }
  void Report(std::string_view line) override;
  bool ShowSystemSettings(SystemSettings& settings) override;
  // Runs Qt's events (ticks, channels, viewers) until `done` or the session ends.
  bool WaitUntil(const std::function<bool()>& done) override;

 private:
  std::optional<std::string> ChooseFile(const FileDialogRequest& request, bool save);

  std::string folder_;
  MainForm form_;
  QtDialogs dialogs_;
  std::unique_ptr<SplashForm> splash_;
  // The scene editor's colour tools, made when first shown.
  std::unique_ptr<PaletteDialog> palette_;
  std::unique_ptr<GradationDialog> gradation_;
  // Made when first shown, then reused.
  std::unique_ptr<SystemSettingsDialog> settings_;
  Application* app_ = nullptr;
};

}  // namespace qzt::shell
