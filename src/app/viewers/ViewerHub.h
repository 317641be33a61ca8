#pragma once
// The program's side of the viewer seam. The hub stands between the application core and
// its desktop (the Qt window or the headless host): everything the core tells the desktop
// goes on to the desktop and to every attached viewer, and the questions the screens ask go
// to the viewer that holds the keyboard, or to the desktop when none does. Transports post
// connections and messages into its inbox from their threads; the main thread serves it
// (ServeInbox) whenever InboxFd() is readable, also while a question waits for its answer.
//
// The screen goes out as a full frame on connect and after that as the changed cells after
// each tick and each handled input; with no viewer attached nothing is kept or compared.
#include <cstdint>
#include <deque>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "app/AppHost.h"
#include "ui/ChScreen.h"
#include "ui/EventRouter.h"
#include "ui/remote/ScreenStream.h"
#include "ui/remote/SeamMessages.h"
#include "ui/remote/ViewerLink.h"
#include "util/WakeSignal.h"

namespace qzt {

class RemoteDialogs;

class ViewerHub final : public AppHost, public seam::ViewerInbox {
 public:
  // Bytes a viewer may have waiting in the inbox; a viewer that floods it is dropped.
  static constexpr std::size_t kMaxInboxBytesPerViewer = 64 * 1024;

  explicit ViewerHub(AppHost& desktop);
  ~ViewerHub() override;
  ViewerHub(const ViewerHub&) = delete;
  ViewerHub& operator=(const ViewerHub&) = delete;

  // The character screen and the input router, once the core has made them (after
  // FormCreate). Before that viewers see no cells and every question goes to the desktop.
  void Attach(ChScreen& screen, EventRouter& router);

  int InboxFd() const { return inboxWake_.Fd(); }
  // Handles everything that arrived; may run nested (a key opens a question whose wait
  // serves the inbox again).
  void ServeInbox();
  // A key or click at the desktop window: the desktop takes the keyboard back.
  void DesktopInput();

  int ViewerCount() const { return static_cast<int>(viewers_.size()); }
  std::uint16_t KeyboardHolder() const { return holder_; }

  // --- seam::ViewerInbox (any thread) ---
  void Connected(std::shared_ptr<seam::ViewerLink> link) override;
  void Received(const std::shared_ptr<seam::ViewerLink>& link, std::string body) override;
  void Disconnected(const std::shared_ptr<seam::ViewerLink>& link) override;

  // --- ScreenServices ---
  Dialogs& Ask() override;
  int ShowDesktopMenu(const std::vector<DesktopMenuItem>& items, int helpContext) override;
  std::optional<std::string> ChooseSaveFile(const FileDialogRequest& request) override;
  std::optional<std::string> ChooseOpenFile(const FileDialogRequest& request) override;
  std::optional<std::string> ChooseFolder(std::string_view title, const std::string& folder) override;
  std::optional<uint32_t> ChooseColor(uint32_t initial) override;
  std::optional<std::string> AskText(std::string_view caption, std::string_view prompt) override;
  void OpenHelp(int context) override { desktop_.OpenHelp(context); }
  void OpenWithEditor(const std::string& editor, const std::string& file) override {
    desktop_.OpenWithEditor(editor, file);
  }
  int DesktopWidth() const override { return desktop_.DesktopWidth(); }
  void ScreenLookChanged() override { desktop_.ScreenLookChanged(); }
  void WallpaperChanged(const std::string& path) override { desktop_.WallpaperChanged(path); }
  bool ShowPaletteTool(const PaletteToolSettings& settings) override;
  PaletteToolState PollPaletteTool() override { return desktop_.PollPaletteTool(); }
  bool ShowGradationTool(const GradationToolSettings& settings) override;
  GradationToolState PollGradationTool() override { return desktop_.PollGradationTool(); }
  void HideColorTools() override { desktop_.HideColorTools(); }
  // --- StatusBar ---
  void ShowMessage(std::string_view text) override;
  void Beep(BeepSound sound) override;
  // --- AppHost ---
  void SetStatusPanel(int panel, std::string_view text) override;
  void SetCaption(std::string_view caption) override;
  void SetSplashLabel(std::string_view text) override { desktop_.SetSplashLabel(text); }
  void CloseSplash() override { desktop_.CloseSplash(); }
  void SetTickInterval(int milliseconds) override { desktop_.SetTickInterval(milliseconds); }
  void PaintCells() override;
  void RepaintForm() override { desktop_.RepaintForm(); }
  void DrawStartupVersionLine(int autoCount) override { desktop_.DrawStartupVersionLine(autoCount); }
  void SetPlacement(const WindowPlacement& placement) override { desktop_.SetPlacement(placement); }
  bool GetPlacement(WindowPlacement& placement) const override {
    return desktop_.GetPlacement(placement);
  }
  void ClientSize(int& width, int& height) const override { desktop_.ClientSize(width, height); }
  void RequestClose() override { desktop_.RequestClose(); }
  void Report(std::string_view line) override { desktop_.Report(line); }
  void ReportProblem(std::string_view line) override { desktop_.ReportProblem(line); }
  bool ShowSystemSettings(SystemSettings& settings) override;
  bool WaitUntil(const std::function<bool()>& done) override { return desktop_.WaitUntil(done); }

  // How a question put to the keyboard holder ended.
  struct Outcome {
    enum Kind { Desktop, Answered, Withdrawn } kind = Desktop;
    seam::DialogAnswer answer;
  };
  // Puts the question to the viewer holding the keyboard and waits for its answer. Desktop:
  // no viewer holds the keyboard (or a question is already out), ask the desktop instead;
  // Withdrawn: the holder went away (or the program is ending): take the default answer.
  Outcome AskHolder(seam::DialogBody body);

 private:
  struct Viewer {
    std::shared_ptr<seam::ViewerLink> link;
    std::uint16_t id = 0;
    std::string name;
    bool greeted = false;  // its Hello came
    bool toldNotHolder = false;
  };
  struct Event {
    enum Kind { Connect, Message, Disconnect } kind;
    std::shared_ptr<seam::ViewerLink> link;
    std::string body;
  };
  struct OpenQuestion {
    seam::Dialog dialog;
    std::uint16_t askedOf = 0;
    std::optional<seam::DialogAnswer> answer;
    bool withdrawn = false;
  };

  // Under inboxMutex_: queues the event and wakes the main loop.
  void Post(Event event);
  // Makes the inbox descriptor readable (an eventfd: any thread, any time).
  void WakeMainLoop();
  void Handle(Event& event);
  void AddViewer(std::shared_ptr<seam::ViewerLink> link);
  void RemoveViewer(const seam::ViewerLink* link);
  void HandleMessage(Viewer& viewer, const seam::ViewerMessage& message);
  void HandleInput(Viewer& viewer, const seam::ViewerMessage& message);
  void GiveKeyboard(std::uint16_t holder);
  Viewer* Find(const seam::ViewerLink* link);
  Viewer* FindId(std::uint16_t id);
  void SendFullFrame(Viewer& viewer);
  void SendChanges();
  // Brings the shadow copy up to date, sending what changed to the viewers there are.
  void UpdateViewers();
  void Broadcast(const seam::ServerMessage& message);
  void SendTo(Viewer& viewer, const seam::ServerMessage& message);
  void SendKeyboard(Viewer& viewer);
  void AskOpenQuestion();  // (re)sends the open question to the holder
  // A key of the holder that arrived while its line input is out (LineTypeAhead.h).
  void TypeIntoQuestion(const seam::Key& key);
  void CloseQuestionAt(std::uint16_t viewerId);
  void Notice(Viewer& viewer, std::string text);
  void NoticeHolder(std::string text);
  seam::Cursor CursorNow() const;
  std::string HolderName() const;

  AppHost& desktop_;
  std::unique_ptr<RemoteDialogs> dialogs_;
  ChScreen* screen_ = nullptr;
  EventRouter* router_ = nullptr;

  // The inbox, filled from the transports' threads.
  std::mutex inboxMutex_;
  std::deque<Event> inbox_;
  std::map<const seam::ViewerLink*, std::size_t> inboxBytes_;
  WakeSignal inboxWake_;

  std::map<std::uint16_t, Viewer> viewers_;  // by id; entries stay put while others come and go
  std::uint16_t nextViewerId_ = 1;
  std::uint16_t holder_ = 0;  // 0: the desktop, or nobody
  seam::ScreenStream stream_;
  seam::Geometry geometry_;
  seam::Cursor cursor_;
  seam::Flash flash_;
  std::string caption_;
  std::string panels_[3];
  std::optional<OpenQuestion> question_;
  std::uint32_t nextDialogId_ = 1;
};

}  // namespace qzt
