#pragma once
// The main menu: three pages of function keys on the main window, the information line above
// the key bar, and the main form's two desktop pop-up menus (data and display).
#include <string>

#include "screens/ScreenContext.h"
#include "screens/settings/OutputSettingsScreen.h"
#include "ui/ChWindow.h"

namespace qzt {

// What the pages open that belongs to the application core.
class MainMenuActions {
 public:
  virtual ~MainMenuActions() = default;
  virtual void OpenSceneEditor() = 0;         // page 1 F1
  virtual void OpenRunScreen(int clock) = 0;  // page 1 F5, F6, F7: clock source 1, 2, 3
  virtual void OpenTimeTableRunScreen() = 0;  // page 1 F8
  virtual void OpenAnnualTimerEditor() = 0;  // page 1 F4
  virtual void OpenEventResponseScreen() = 0;  // page 2 F5
  virtual void OpenCueEditor() = 0;  // page 1 F3
  virtual void OpenChaseEditor() = 0;  // page 1 F2
  virtual void OpenDataSetManager() = 0;  // data menu "データの保存/読み込み..."
  virtual void OpenOutputSettings(OutputTable table) = 0;  // page 2 F2, F3, F4
  virtual void OpenSoundFileScreen() = 0;  // page 3 F3
  virtual void OpenRecorderScreen() = 0;  // page 3 F4
  virtual void OpenTimecodeGeneratorScreen() = 0;  // page 3 F5
  virtual void OpenSystemSettings() = 0;  // page 2 F1, the desktop's modal dialog
  virtual void RequestQuit() = 0;
};


// Help contexts of the main form.
constexpr int kHelpContents = 0;
constexpr int kHelpDataMenu = 25;
constexpr int kHelpDisplayMenu = 13;
constexpr int kHelpSettingsPage = 1007;
constexpr int kHelpOtherPage = 1024;

class MainMenu {
 public:
  MainMenu(ScreenContext& context, ChWindow& mainWindow, MainMenuActions& actions);

  // Puts page 1..3's key handler on the main window (nothing is redrawn).
  void InstallPage(int page);
  int Page() const { return page_; }
  // The information line and the key bar of the current page.
  void DrawPage();
  // The closing notice: blank screen, blank information line, empty key bar.
  void DrawClosing();
  int InfoRow() const;

  // --- the data pop-up menu ---
  void ShowDataMenu();
  // Tag 0 scene names, 1 scene dump, 2 chases, 4 time tables, 5 annual timer, 6 patch,
  // 100..107 cue program 1..8.
  void WriteReport(int tag);
  void InitialiseAllData();
  void InitialiseAllCuePrograms();
  void InitialiseOneCueProgram();

  // --- the display pop-up menu ---
  void ShowDisplayMenu();
  bool CanEnlargeFont() const;
  bool CanReduceFont() const;
  void ChangeFontSize(int delta);
  void ChangeColor(int colorCode);
  void ChooseWallpaper();

 private:
  int Page1Key(int key);
  int Page2Key(int key);
  int Page3Key(int key);
  void ClearInfoLine();
  void Message(const std::string& text);

  ScreenContext& ctx_;
  ChWindow& mainWindow_;
  MainMenuActions& actions_;
  int page_ = 1;
};

}  // namespace qzt
