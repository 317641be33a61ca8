// The questions and dialogs of the screens, put to the viewer that holds the keyboard.
#include <algorithm>

#include "app/settings/SystemSettingsTexts.h"
#include "app/viewers/RemoteDialogs.h"
#include "app/viewers/ViewerHub.h"

namespace qzt {

namespace {

// What a remote viewer is told when it opens something only the desktop can show.
std::string AtTheDesktop(std::string_view what) {
  return std::string(what) + "はデスクトップの画面で操作してください";
}

// Walks the tree depth first, so each heading comes right before its own entries and depth alone
// carries the nesting. A heading with an enabled leaf 3 and a disabled leaf 4, followed by a
// top-level leaf 9, gives (-1, off, 0), (3, on, 1), (4, off, 1), (9, on, 0).
void Flatten(const std::vector<DesktopMenuItem>& items, std::uint8_t depth,
             std::vector<seam::MenuItem>& out) {
  for (const DesktopMenuItem& item : items) {
    // Submenus are headings: only leaves can be chosen.
    out.push_back({item.children.empty() ? item.id : -1, item.enabled && item.children.empty(),
                   depth, item.caption});
    Flatten(item.children, static_cast<std::uint8_t>(depth + 1), out);
  }
}

// Checks an id that came back from a viewer against the menu itself, since the answer is just a
// number. A heading's own id never matches: for an item with children only the children are
// searched.
bool IsChoosable(const std::vector<DesktopMenuItem>& items, int id) {
  for (const DesktopMenuItem& item : items) {
    if (item.children.empty() ? (item.enabled && item.id == id) : IsChoosable(item.children, id))
      return true;
  }
  return false;
}

// A file name typed at a viewer: a relative one lies in the dialog's folder, as the
// desktop dialog would have given it.
std::string InFolder(const std::string& folder, const std::string& name) {
  // The name must not be empty, because front() needs a character; the choosers turn an empty
  // answer into nullopt before they call this. "/data" and "a.txt" give "/data/a.txt", "/" and
  // "a.txt" give "/a.txt", and "/tmp/b" stays as it is.
  if (name.front() == '/' || folder.empty()) return name;
  return folder.back() == '/' ? folder + name : folder + "/" + name;
}

}  // namespace

// Blocks its caller, but WaitUntil goes on running the program, so other code can run and even ask
// again before this returns. The question lives in question_ so that whatever runs during the wait
// can fill in the answer or mark it withdrawn.
ViewerHub::Outcome ViewerHub::AskHolder(seam::DialogBody body) {
  Outcome outcome;
  // Just one question is out at a time: a second one asked during the wait finds question_ set and
  // goes to the desktop.
  if (!screen_ || FindId(holder_) == nullptr || question_) return outcome;  // Desktop
  question_.emplace();
  question_->dialog = seam::Dialog{nextDialogId_++, std::move(body)};
  // Id 0 is never given out: after 4294967295 the counter wraps to 0 and is moved on to 1.
  if (nextDialogId_ == 0) nextDialogId_ = 1;
  // Kept apart from holder_, which can change during the wait; sending and closing go by this id.
  question_->askedOf = holder_;
  Report("question to viewer " + HolderName());
  AskOpenQuestion();
  SendChanges();  // the cursor shows while a line input is out
  WaitUntil([this] { return question_->answer.has_value() || question_->withdrawn; });
  // An answer wins even if the question was also marked withdrawn before the wait ended.
  if (question_->answer) {
    outcome.kind = Outcome::Answered;
    outcome.answer = *question_->answer;
  } else {
    outcome.kind = Outcome::Withdrawn;
    Report("question withdrawn: the default answer");
  }
  // Must come before the reset, since the closing message takes its dialog id from question_. The
  // viewer is looked up again by id because it may have left during the wait.
  CloseQuestionAt(question_->askedOf);
  // Frees the slot, so the next question can go to the keyboard holder again.
  question_.reset();
  SendChanges();
  return outcome;
}

void ViewerHub::AskOpenQuestion() {
  if (Viewer* viewer = FindId(question_->askedOf)) SendTo(*viewer, question_->dialog);
}

void ViewerHub::CloseQuestionAt(std::uint16_t viewerId) {
  if (Viewer* viewer = FindId(viewerId))
    SendTo(*viewer, seam::DialogClosed{question_->dialog.dialogId});
}

Dialogs& ViewerHub::Ask() { return *dialogs_; }

// Returns -1 when the viewer cancels, when the question is withdrawn and when the answered id is
// not an enabled leaf. The desktop gets the original tree, not the flattened list.
int ViewerHub::ShowDesktopMenu(const std::vector<DesktopMenuItem>& items, int helpContext) {
  seam::MenuDialog menu;
  Flatten(items, 0, menu.items);
  const Outcome outcome = AskHolder(std::move(menu));
  if (outcome.kind == Outcome::Desktop) return desktop_.ShowDesktopMenu(items, helpContext);
  if (outcome.kind == Outcome::Answered && outcome.answer.result == seam::result::Ok &&
      IsChoosable(items, outcome.answer.value))
    return outcome.answer.value;
  return -1;
}

// A viewer gets a text query in place of a file dialog. Cancelling, withdrawal and an empty name
// all come back as nullopt, so the caller sees no choice made.
std::optional<std::string> ViewerHub::ChooseSaveFile(const FileDialogRequest& request) {
  const Outcome outcome = AskHolder(seam::TextQueryDialog{request.title, request.filter, request.folder});
  if (outcome.kind == Outcome::Desktop) return desktop_.ChooseSaveFile(request);
  if (outcome.kind != Outcome::Answered || outcome.answer.result != seam::result::Ok ||
      outcome.answer.text.empty())
    return std::nullopt;
  return InFolder(request.folder, outcome.answer.text);
}

std::optional<std::string> ViewerHub::ChooseOpenFile(const FileDialogRequest& request) {
  const Outcome outcome = AskHolder(seam::TextQueryDialog{request.title, request.filter, request.folder});
  if (outcome.kind == Outcome::Desktop) return desktop_.ChooseOpenFile(request);
  if (outcome.kind != Outcome::Answered || outcome.answer.result != seam::result::Ok ||
      outcome.answer.text.empty())
    return std::nullopt;
  return InFolder(request.folder, outcome.answer.text);
}

// Takes the same path as the file choosers, with an empty string where they pass the filter; a
// relative answer is placed under the given folder.
std::optional<std::string> ViewerHub::ChooseFolder(std::string_view title, const std::string& folder) {
  const Outcome outcome = AskHolder(seam::TextQueryDialog{std::string(title), "", folder});
  if (outcome.kind == Outcome::Desktop) return desktop_.ChooseFolder(title, folder);
  if (outcome.kind != Outcome::Answered || outcome.answer.result != seam::result::Ok ||
      outcome.answer.text.empty())
    return std::nullopt;
  return InFolder(folder, outcome.answer.text);
}

// Not put to the viewer at all: the holder gets a notice and the caller gets nullopt at once,
// without a wait.
std::optional<uint32_t> ViewerHub::ChooseColor(uint32_t initial) {
  if (FindId(holder_) == nullptr) return desktop_.ChooseColor(initial);
  NoticeHolder(AtTheDesktop("色の選択"));
  return std::nullopt;
}

// Unlike the file choosers, an empty text confirmed with Ok is a real answer and is returned as
// such; nullopt is left for cancelling and withdrawal.
std::optional<std::string> ViewerHub::AskText(std::string_view caption, std::string_view prompt) {
  const Outcome outcome =
      AskHolder(seam::TextQueryDialog{std::string(caption), std::string(prompt), ""});
  if (outcome.kind == Outcome::Desktop) return desktop_.AskText(caption, prompt);
  if (outcome.kind != Outcome::Answered || outcome.answer.result != seam::result::Ok)
    return std::nullopt;
  return outcome.answer.text;
}

bool ViewerHub::ShowPaletteTool(const PaletteToolSettings& settings) {
  if (FindId(holder_) == nullptr) return desktop_.ShowPaletteTool(settings);
  NoticeHolder(AtTheDesktop("パレット"));
  return false;
}

bool ViewerHub::ShowGradationTool(const GradationToolSettings& settings) {
  if (FindId(holder_) == nullptr) return desktop_.ShowGradationTool(settings);
  NoticeHolder(AtTheDesktop("グラデーション"));
  return false;
}

// With a viewer at the keyboard, settings stays untouched and false is returned at once.
bool ViewerHub::ShowSystemSettings(SystemSettings& settings) {
  if (FindId(holder_) == nullptr) return desktop_.ShowSystemSettings(settings);
  NoticeHolder(AtTheDesktop(settings_text::kCaption));
  return false;
}

}  // namespace qzt
