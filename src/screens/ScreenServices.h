#pragma once
// What the screens need from the desktop around the character screen: the modal questions,
// the desktop's pop-up menus and file and colour dialogs, help pages and the editor. The Qt
// shell provides the real ones; without a display (headless) every question takes its
// default answer, and tests answer from a script.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "screens/editors/SceneColorTools.h"
#include "ui/Dialogs.h"

namespace qzt {

struct FileDialogRequest {
  std::string title;
  std::string folder;      // initial folder
  std::string filter;      // "description (*.TXT)|*.TXT"
  std::string defaultExt;  // without the dot
  bool overwritePrompt = false;
};

// An item of a desktop pop-up menu; an item with children opens a submenu.
struct DesktopMenuItem {
  std::string caption;  // UTF-8, may hold "&X" for the accelerator
  int id = -1;          // what ShowDesktopMenu returns when the item is chosen
  bool enabled = true;
  std::vector<DesktopMenuItem> children;
};

class ScreenServices {
 public:
  virtual ~ScreenServices() = default;

  virtual Dialogs& Ask() = 0;
  // Shows the menu at the mouse and returns the chosen item's id, or -1.
  virtual int ShowDesktopMenu(const std::vector<DesktopMenuItem>& items, int helpContext) = 0;
  virtual std::optional<std::string> ChooseSaveFile(const FileDialogRequest& request) = 0;
  virtual std::optional<std::string> ChooseOpenFile(const FileDialogRequest& request) = 0;
  // The desktop's folder browser, starting at `folder`; the chosen folder, nullopt for Cancel.
  // Without a desktop there is nothing to browse: nullopt.
  virtual std::optional<std::string> ChooseFolder(std::string_view /*title*/,
                                                  const std::string& /*folder*/) {
    return std::nullopt;
  }
  // Colours as 0x00BBGGRR.
  virtual std::optional<uint32_t> ChooseColor(uint32_t initial) = 0;
  // The system's one-line text query; nullopt for Cancel.
  virtual std::optional<std::string> AskText(std::string_view caption, std::string_view prompt) = 0;
  // Opens the help page of a context (0 = table of contents); a missing page is no error.
  virtual void OpenHelp(int context) = 0;
  // Starts the editor program with the file as its one argument, without a shell.
  virtual void OpenWithEditor(const std::string& editor, const std::string& file) = 0;
  // Width of the desktop in pixels: the largest font size depends on it.
  virtual int DesktopWidth() const = 0;
  // The font size or the colours changed: lay the screen out again and repaint everything.
  virtual void ScreenLookChanged() = 0;
  // The wallpaper picture changed (empty: none).
  virtual void WallpaperChanged(const std::string& path) = 0;

  // The scene editor's colour tools, shown without blocking the screens. Show is refused
  // (false) while that tool is shown, or where there is no desktop; the state of a tool that
  // closed is reported once by the next poll. Hide closes both without a report.
  virtual bool ShowPaletteTool(const PaletteToolSettings&) { return false; }
  virtual PaletteToolState PollPaletteTool() { return {}; }
  virtual bool ShowGradationTool(const GradationToolSettings&) { return false; }
  virtual GradationToolState PollGradationTool() { return {}; }
  virtual void HideColorTools() {}
};

}  // namespace qzt
