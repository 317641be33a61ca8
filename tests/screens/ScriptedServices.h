#pragma once
// A scripted desktop for screen tests and benchmarks: questions are answered from the
// dialogs' script, help contexts are recorded, the folder browser gives `chosenFolder`, and
// everything else takes the quiet answer a desktop without a display gives (nothing chosen,
// nothing shown, a 1920-pixel desktop). A test that needs one more answer derives from it.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "screens/ScreenServices.h"
#include "ui/ScriptedDialogs.h"

namespace qzt {

class ChScreen;

class ScriptedServices : public ScreenServices {
 public:
  // Without a screen, typed lines are checked but draw no key bar or status line.
  ScriptedServices() = default;
  explicit ScriptedServices(ChScreen& screen) : dialogs(&screen) {}

  Dialogs& Ask() override { return dialogs; }
  int ShowDesktopMenu(const std::vector<DesktopMenuItem>&, int) override { return -1; }
  std::optional<std::string> ChooseSaveFile(const FileDialogRequest&) override { return {}; }
  std::optional<std::string> ChooseOpenFile(const FileDialogRequest&) override { return {}; }
  std::optional<std::string> ChooseFolder(std::string_view, const std::string&) override {
    return chosenFolder;
  }
  std::optional<uint32_t> ChooseColor(uint32_t) override { return {}; }
  std::optional<std::string> AskText(std::string_view, std::string_view) override { return {}; }
  void OpenHelp(int context) override { helpContexts.push_back(context); }
  void OpenWithEditor(const std::string&, const std::string&) override {}
  int DesktopWidth() const override { return 1920; }
  void ScreenLookChanged() override {}
  void WallpaperChanged(const std::string&) override {}

  ScriptedDialogs dialogs;
  std::vector<int> helpContexts;
  std::optional<std::string> chosenFolder;  // what the folder browser answers
};

}  // namespace qzt
