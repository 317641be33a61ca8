#pragma once
// The desktop's services as the screens get them: every modal one (questions, line inputs,
// pop-up menus, file, colour and text dialogs) is counted open while it waits for its
// answer, so that the main tick can tell.
#include "screens/ScreenServices.h"
#include "ui/CountedDialogs.h"

namespace qzt {

class CountedServices final : public ScreenServices {
 public:
  CountedServices(ScreenServices& inner, ModalCount& count)
      : inner_(inner), count_(count), dialogs_(inner.Ask(), count) {}

  Dialogs& Ask() override { return dialogs_; }
  int ShowDesktopMenu(const std::vector<DesktopMenuItem>& items, int helpContext) override;
  std::optional<std::string> ChooseSaveFile(const FileDialogRequest& request) override;
  std::optional<std::string> ChooseOpenFile(const FileDialogRequest& request) override;
  std::optional<std::string> ChooseFolder(std::string_view title, const std::string& folder) override;
  std::optional<uint32_t> ChooseColor(uint32_t initial) override;
  std::optional<std::string> AskText(std::string_view caption, std::string_view prompt) override;
  void OpenHelp(int context) override { inner_.OpenHelp(context); }
  void OpenWithEditor(const std::string& editor, const std::string& file) override {
    inner_.OpenWithEditor(editor, file);
  }
  int DesktopWidth() const override { return inner_.DesktopWidth(); }
  void ScreenLookChanged() override { inner_.ScreenLookChanged(); }
  void WallpaperChanged(const std::string& path) override { inner_.WallpaperChanged(path); }
  // The colour tools are not modal: nothing waits for them.
  bool ShowPaletteTool(const PaletteToolSettings& s) override { return inner_.ShowPaletteTool(s); }
  PaletteToolState PollPaletteTool() override { return inner_.PollPaletteTool(); }
  bool ShowGradationTool(const GradationToolSettings& s) override { return inner_.ShowGradationTool(s); }
  GradationToolState PollGradationTool() override { return inner_.PollGradationTool(); }
  void HideColorTools() override { inner_.HideColorTools(); }

 private:
  ScreenServices& inner_;
  ModalCount& count_;
  CountedDialogs dialogs_;
};

}  // namespace qzt
