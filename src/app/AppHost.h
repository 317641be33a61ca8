#pragma once
// The window around the application core: the Qt shell, or the headless host that paints
// nothing. The core calls it for everything a desktop does: status panels, caption,
// questions, dialogs and repaints.
#include <functional>
#include <string>
#include <string_view>

#include "screens/ScreenServices.h"
#include "ui/StatusBar.h"

namespace qzt {

class SystemSettings;

// Window placement as kept in the program INI.
struct WindowPlacement {
  int Left = 0, Top = 0, Width = 800, Height = 600;
  int State = 0;  // 0 normal, 1 minimised, 2 maximised
};

class AppHost : public ScreenServices, public StatusBar {
 public:
  // Status panels 1 (devices) and 2 (output and accept flags); panel 0 is the message
  // panel of StatusBar::ShowMessage.
  virtual void SetStatusPanel(int panel, std::string_view text) = 0;
  virtual void SetCaption(std::string_view caption) = 0;
  virtual void SetSplashLabel(std::string_view text) = 0;
  virtual void CloseSplash() = 0;
  virtual void SetTickInterval(int milliseconds) = 0;
  // The cells changed: paint what the screen marked invalid.
  virtual void PaintCells() = 0;
  // Paint the whole form again (title picture, version line, closing notice).
  virtual void RepaintForm() = 0;
  // The start-up display: draws the version line unfolding at this AutoCount (Qt shell).
  virtual void DrawStartupVersionLine(int autoCount) = 0;
  virtual void SetPlacement(const WindowPlacement& placement) = 0;
  // False when the desktop has no placement to give (headless).
  virtual bool GetPlacement(WindowPlacement& placement) const = 0;
  // Client size in pixels, for the screen's size rules.
  virtual void ClientSize(int& width, int& height) const = 0;
  // Closes the main form through its close path (the close question, then FormClose).
  virtual void RequestClose() = 0;
  // A line of what happened, for the operator's log (headless writes it to standard output).
  virtual void Report(std::string_view line) = 0;
  // The same for a failure of a device or the network (the journal marks it as a warning).
  virtual void ReportProblem(std::string_view line) { Report(line); }
  // The system settings dialog, modal, working on `settings`; false when there is no desktop
  // to show it (nothing was changed then).
  virtual bool ShowSystemSettings(SystemSettings& settings) = 0;
  // Runs the host's event loop nested (ticks, channels, viewers, signals) until `done` is
  // true or the program must end; returns done(). A question asked of a remote viewer waits
  // here for its answer. A host without a loop of its own returns at once.
  virtual bool WaitUntil(const std::function<bool()>& done) { return done(); }
};

}  // namespace qzt
