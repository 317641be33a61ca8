#pragma once
// The headless host with the desktop's questions answered from a script. While a question
// is open the test may act as the desktop's modal loop does (it keeps the main tick going);
// the message panel is kept for the test to read.
#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include "app/HeadlessHost.h"
#include "ui/ScriptedDialogs.h"

namespace qzt {

class ModalLoopDialogs final : public ScriptedDialogs {
 public:
  // Runs while each YES/NO box is open, before it takes its scripted answer.
  std::function<void()> whileOpen;
  int MessageBox(MessageBoxKind kind, std::string_view line1, std::string_view line2 = {}) override {
    if (whileOpen) whileOpen();
    return ScriptedDialogs::MessageBox(kind, line1, line2);
  }
};

class ScriptedHost final : public AppHost {
 public:
  // ScreenServices
  Dialogs& Ask() override { return dialogs; }
  int ShowDesktopMenu(const std::vector<DesktopMenuItem>& items, int help) override {
    return menuChoice >= 0 ? menuChoice : headless.ShowDesktopMenu(items, help);
  }
  std::optional<std::string> ChooseSaveFile(const FileDialogRequest& r) override { return headless.ChooseSaveFile(r); }
  std::optional<std::string> ChooseOpenFile(const FileDialogRequest& r) override { return headless.ChooseOpenFile(r); }
  std::optional<std::string> ChooseFolder(std::string_view t, const std::string& f) override {
    return headless.ChooseFolder(t, f);
  }
  std::optional<uint32_t> ChooseColor(uint32_t initial) override { return headless.ChooseColor(initial); }
  std::optional<std::string> AskText(std::string_view caption, std::string_view prompt) override {
    return headless.AskText(caption, prompt);
  }
  void OpenHelp(int context) override { helpContexts.push_back(context); }
  void OpenWithEditor(const std::string& editor, const std::string& file) override {
    headless.OpenWithEditor(editor, file);
  }
  int DesktopWidth() const override { return headless.DesktopWidth(); }
  void ScreenLookChanged() override {}
  void WallpaperChanged(const std::string&) override {}
  // StatusBar
  void ShowMessage(std::string_view text) override { message = std::string(text); }
  void Beep(BeepSound) override {}
  // AppHost
  void SetStatusPanel(int panel, std::string_view text) override { headless.SetStatusPanel(panel, text); }
  void SetCaption(std::string_view caption) override { headless.SetCaption(caption); }
  void SetSplashLabel(std::string_view) override {}
  void CloseSplash() override {}
  void SetTickInterval(int milliseconds) override { headless.SetTickInterval(milliseconds); }
  void PaintCells() override {}
  void RepaintForm() override {}
  void DrawStartupVersionLine(int) override {}
  void SetPlacement(const WindowPlacement&) override {}
  bool GetPlacement(WindowPlacement&) const override { return false; }
  void ClientSize(int& width, int& height) const override { headless.ClientSize(width, height); }
  void RequestClose() override { headless.RequestClose(); }
  void Report(std::string_view) override {}
  // The test acts as the operator while the settings dialog is open.
  bool ShowSystemSettings(SystemSettings& settings) override {
    ++settingsShown;
    if (whileSettingsOpen) whileSettingsOpen(settings);
    return true;
  }

  ModalLoopDialogs dialogs;
  std::string message;               // the message panel (status panel 0)
  int menuChoice = -1;               // the item every desktop menu answers; -1: none
  int settingsShown = 0;
  std::vector<int> helpContexts;     // every help page asked for
  std::function<void(SystemSettings&)> whileSettingsOpen;

 private:
  std::ostringstream out_;
  HeadlessHost headless{out_};
};

}  // namespace qzt
