#include "app/viewers/ViewerHub.h"

#include "app/viewers/RemoteDialogs.h"
#include "ui/ScreenGeometry.h"

namespace qzt {

namespace {

ShiftState ShiftOf(std::uint8_t modifiers) {
  ShiftState s = shift::None;
  if (modifiers & seam::modifier::Shift) s |= shift::Shift;
  if (modifiers & seam::modifier::Ctrl) s |= shift::Ctrl;
  if (modifiers & seam::modifier::Alt) s |= shift::Alt;
  return s;
}

constexpr std::size_t kMaxViewerName = 64;

// A viewer's name goes to the log and to every other viewer's terminal: control characters
// (C0, DEL and C1, which terminals take as commands) become '?', and it is kept short.
std::string ShownName(std::string_view name) {
  std::string out;
  for (std::size_t i = 0; i < name.size(); ++i) {
    const auto c = static_cast<unsigned char>(name[i]);
    const bool c1 = c == 0xC2 && i + 1 < name.size() &&
                    static_cast<unsigned char>(name[i + 1]) >= 0x80 &&
                    static_cast<unsigned char>(name[i + 1]) <= 0x9F;
    // Whole characters only: a lead byte starts a character that must fit.
    const std::size_t length = c < 0x80 ? 1 : c >= 0xF0 ? 4 : c >= 0xE0 ? 3 : c >= 0xC0 ? 2 : 1;
    if (out.size() + length > kMaxViewerName) break;
    if (c < 0x20 || c == 0x7F || c1) {
      out += '?';
      if (c1) ++i;
      continue;
    }
    out += name.substr(i, length);
    i += length - 1;
  }
  return out;
}

// The words of the keyboard line and the notices, in the screen's language.
constexpr std::string_view kDesktopName = "デスクトップ";

}  // namespace

ViewerHub::ViewerHub(AppHost& desktop)
    : desktop_(desktop) {
  dialogs_ = std::make_unique<RemoteDialogs>(*this, desktop_);
}

ViewerHub::~ViewerHub() {
  for (auto& [id, viewer] : viewers_) viewer.link->Close();
}

void ViewerHub::Attach(ChScreen& screen, EventRouter& router) {
  screen_ = &screen;
  router_ = &router;
  dialogs_->SetScreen(&screen);
  stream_.Reset();
  if (viewers_.empty()) return;
  UpdateViewers();
  for (auto& [id, viewer] : viewers_) SendFullFrame(viewer);
}

// ---------------------------------------------------------------- the inbox

void ViewerHub::Post(Event event) {
  inbox_.push_back(std::move(event));
  WakeMainLoop();
}

void ViewerHub::WakeMainLoop() { inboxWake_.Raise(); }

void ViewerHub::Connected(std::shared_ptr<seam::ViewerLink> link) {
  std::lock_guard lock(inboxMutex_);
  Post({Event::Connect, std::move(link), {}});
}

void ViewerHub::Received(const std::shared_ptr<seam::ViewerLink>& link, std::string body) {
  std::lock_guard lock(inboxMutex_);
  std::size_t& waiting = inboxBytes_[link.get()];
  if (waiting + body.size() > kMaxInboxBytesPerViewer) {
    // It sends faster than the program takes its input: it goes, the program stays.
    link->Close();
    return;
  }
  waiting += body.size();
  Post({Event::Message, link, std::move(body)});
}

void ViewerHub::Disconnected(const std::shared_ptr<seam::ViewerLink>& link) {
  std::lock_guard lock(inboxMutex_);
  Post({Event::Disconnect, link, {}});
}

void ViewerHub::ServeInbox() {
  inboxWake_.Drain();
  // One event at a time, taken out before it is handled: handling may serve the inbox again.
  for (;;) {
    Event event;
    bool more = false;
    {
      std::lock_guard lock(inboxMutex_);
      if (inbox_.empty()) break;
      event = std::move(inbox_.front());
      inbox_.pop_front();
      if (event.kind == Event::Message) inboxBytes_[event.link.get()] -= event.body.size();
      if (event.kind == Event::Disconnect) inboxBytes_.erase(event.link.get());
      more = !inbox_.empty();
    }
    // A question this event opens waits in a nested loop that sleeps on the descriptor: the
    // events behind it (the answer among them) must wake that loop.
    if (more) WakeMainLoop();
    Handle(event);
  }
}

void ViewerHub::Handle(Event& event) {
  switch (event.kind) {
    case Event::Connect:
      AddViewer(std::move(event.link));
      return;
    case Event::Disconnect:
      RemoveViewer(event.link.get());
      return;
    case Event::Message: {
      Viewer* viewer = Find(event.link.get());
      if (!viewer) return;  // already gone
      const auto decoded = seam::DecodeViewerMessage(event.body);
      if (!decoded.message) {
        Report("viewer " + viewer->name + ": message refused (" +
               std::string(seam::DecodeErrorName(decoded.error)) + ")");
        viewer->link->Close();
        return;
      }
      HandleMessage(*viewer, *decoded.message);
      return;
    }
  }
}

// ---------------------------------------------------------------- viewers

ViewerHub::Viewer* ViewerHub::Find(const seam::ViewerLink* link) {
  for (auto& [id, viewer] : viewers_)
    if (viewer.link.get() == link) return &viewer;
  return nullptr;
}

ViewerHub::Viewer* ViewerHub::FindId(std::uint16_t id) {
  const auto it = viewers_.find(id);
  return it == viewers_.end() ? nullptr : &it->second;
}

void ViewerHub::AddViewer(std::shared_ptr<seam::ViewerLink> link) {
  // The first viewer starts the shadow copy; later ones get it brought up to date, so that
  // the viewers already there keep seeing every change. Either way the new viewer's frame
  // is the screen as it is now.
  if (screen_) {
    if (viewers_.empty()) {
      stream_.Reset();
      geometry_ = {};
      cursor_ = {};
      flash_ = {};
    }
    UpdateViewers();
  }
  std::uint16_t id = nextViewerId_;
  while (id == 0 || viewers_.count(id)) ++id;
  nextViewerId_ = static_cast<std::uint16_t>(id + 1);
  Viewer& viewer = viewers_[id];
  viewer.id = id;
  viewer.link = std::move(link);
  viewer.name = viewer.link->PeerName();
  Report("viewer " + std::to_string(id) + " attached: " + viewer.name);
  SendFullFrame(viewer);
}

void ViewerHub::RemoveViewer(const seam::ViewerLink* link) {
  Viewer* viewer = Find(link);
  if (!viewer) return;
  const std::uint16_t id = viewer->id;
  Report("viewer " + std::to_string(id) + " detached: " + viewer->name);
  viewers_.erase(id);
  if (question_ && question_->askedOf == id) question_->withdrawn = true;
  if (holder_ == id) GiveKeyboard(0);
}

void ViewerHub::SendFullFrame(Viewer& viewer) {
  SendTo(viewer, seam::Hello{seam::kProtocolVersion, viewer.id, kGridColumns, kGridRows});
  if (screen_) {
    SendTo(viewer, seam::GeometryOf(*screen_));
    SendTo(viewer, stream_.Frame());
    SendTo(viewer, CursorNow());
    SendTo(viewer, seam::FlashOf(*screen_));
  }
  SendTo(viewer, seam::Caption{caption_});
  for (std::uint8_t panel = 0; panel < 3; ++panel)
    SendTo(viewer, seam::Status{panel, panels_[panel]});
  SendKeyboard(viewer);
  if (question_ && question_->askedOf == viewer.id) SendTo(viewer, question_->dialog);
}

void ViewerHub::SendTo(Viewer& viewer, const seam::ServerMessage& message) {
  viewer.link->Send(seam::Encode(message));
}

void ViewerHub::Broadcast(const seam::ServerMessage& message) {
  if (viewers_.empty()) return;
  const std::string bytes = seam::Encode(message);
  for (auto& [id, viewer] : viewers_) viewer.link->Send(bytes);
}

void ViewerHub::SendKeyboard(Viewer& viewer) {
  SendTo(viewer, seam::Keyboard{holder_, HolderName(), holder_ != 0 && holder_ == viewer.id});
}

std::string ViewerHub::HolderName() const {
  const auto it = viewers_.find(holder_);
  return it == viewers_.end() ? std::string(kDesktopName) : it->second.name;
}

seam::Cursor ViewerHub::CursorNow() const {
  seam::Cursor c;
  if (!screen_) return c;
  c.column = static_cast<std::uint8_t>(screen_->Column());
  c.row = static_cast<std::uint8_t>(screen_->Row());
  c.visible = question_ && std::holds_alternative<seam::LineInputDialog>(question_->dialog.body);
  return c;
}

void ViewerHub::SendChanges() {
  // Nothing is compared while nobody watches.
  if (viewers_.empty() || !screen_) return;
  UpdateViewers();
}

void ViewerHub::UpdateViewers() {
  if (const seam::Geometry g = seam::GeometryOf(*screen_); !(g == geometry_)) {
    geometry_ = g;
    Broadcast(g);
  }
  if (seam::Cells cells = stream_.Changes(*screen_); !cells.runs.empty()) Broadcast(cells);
  if (const seam::Cursor c = CursorNow(); !(c == cursor_)) {
    cursor_ = c;
    Broadcast(c);
  }
  if (const seam::Flash f = seam::FlashOf(*screen_); !(f == flash_)) {
    flash_ = f;
    Broadcast(f);
  }
}

// ---------------------------------------------------------------- what viewers send

void ViewerHub::HandleMessage(Viewer& viewer, const seam::ViewerMessage& message) {
  if (const auto* hello = std::get_if<seam::ViewerHello>(&message)) {
    if (hello->protocolVersion != seam::kProtocolVersion) {
      Notice(viewer, "プロトコルの版が違います (" + std::to_string(hello->protocolVersion) +
                         " / " + std::to_string(seam::kProtocolVersion) + ")");
      viewer.link->Close();
      return;
    }
    viewer.greeted = true;
    if (!hello->viewerName.empty()) viewer.name = ShownName(hello->viewerName);
    if (hello->wantsKeyboard && FindId(holder_) == nullptr)
      GiveKeyboard(viewer.id);
    else
      for (auto& [id, v] : viewers_) SendKeyboard(v);  // the new name on every keyboard line
    return;
  }
  if (!viewer.greeted) {
    // Anything before the Hello is a peer that does not speak the seam.
    Report("viewer " + viewer.name + ": no Hello first");
    viewer.link->Close();
    return;
  }
  if (std::holds_alternative<seam::TakeKeyboard>(message)) {
    GiveKeyboard(viewer.id);
    return;
  }
  if (const auto* answer = std::get_if<seam::DialogAnswer>(&message)) {
    if (question_ && question_->askedOf == viewer.id &&
        question_->dialog.dialogId == answer->dialogId && !question_->answer)
      question_->answer = *answer;
    return;
  }
  HandleInput(viewer, message);
}

void ViewerHub::HandleInput(Viewer& viewer, const seam::ViewerMessage& message) {
  if (viewer.id != holder_) {
    if (!viewer.toldNotHolder) {
      viewer.toldNotHolder = true;
      Notice(viewer, "キーボードは " + HolderName() + " が使っています");
    }
    return;
  }
  // While a question is out the holder answers it. Keys that were on their way before its
  // line input reached the viewer go into that input, as they would in the window; other
  // keys meant for the screen under a question wait for nobody (the window's own modal
  // boxes swallow them the same way).
  if (question_) {
    if (const auto* key = std::get_if<seam::Key>(&message)) TypeIntoQuestion(*key);
    return;
  }
  if (!router_ || !screen_) return;
  if (const auto* key = std::get_if<seam::Key>(&message)) {
    const ShiftState shift = ShiftOf(key->modifiers);
    router_->KeyDown(key->virtualKey, shift);
    // A terminal knows no key releases: the modifiers go up at once, so that the screens'
    // key bars switch back.
    if (key->modifiers & seam::modifier::Shift) router_->KeyUp(vk::Shift, shift & ~shift::Shift);
    if (key->modifiers & seam::modifier::Ctrl) router_->KeyUp(vk::Control, shift & ~(shift::Shift | shift::Ctrl));
    if (key->modifiers & seam::modifier::Alt) router_->KeyUp(vk::Menu, shift::None);
  } else if (const auto* click = std::get_if<seam::Click>(&message)) {
    // The middle of the cell, in the client pixels the router expects.
    const PixelRect cell = CellsToPixels({click->column, click->row, 1, 1}, screen_->FontSize());
    ShiftState shift = ShiftOf(click->modifiers);
    shift |= click->button == seam::button::Right ? shift::RightButton : shift::LeftButton;
    router_->MouseDown((cell.left + cell.right) / 2, (cell.top + cell.bottom) / 2,
                       click->button == seam::button::Right ? MouseButton::Right : MouseButton::Left,
                       shift);
    router_->MouseUp();
  } else if (const auto* wheel = std::get_if<seam::Wheel>(&message)) {
    router_->Wheel(wheel->towardsUser, ShiftOf(wheel->modifiers));
  }
  // `viewer` may be gone by now (the input ran a question that served the inbox).
  PaintCells();
}

void ViewerHub::GiveKeyboard(std::uint16_t holder) {
  if (holder == holder_) return;
  const std::uint16_t previous = holder_;
  holder_ = holder;
  Report("keyboard: " + HolderName());
  for (auto& [id, viewer] : viewers_) {
    viewer.toldNotHolder = false;
    SendKeyboard(viewer);
  }
  // An open question follows the keyboard; to the desktop it cannot go, so it takes its
  // default answer.
  if (question_ && question_->askedOf == previous) {
    if (holder_ == 0) {
      question_->withdrawn = true;
    } else {
      CloseQuestionAt(previous);
      question_->askedOf = holder_;
      AskOpenQuestion();
    }
  }
}

void ViewerHub::DesktopInput() { GiveKeyboard(0); }

void ViewerHub::Notice(Viewer& viewer, std::string text) { SendTo(viewer, seam::Notice{std::move(text)}); }

void ViewerHub::NoticeHolder(std::string text) {
  if (Viewer* holder = FindId(holder_)) Notice(*holder, std::move(text));
}

// ---------------------------------------------------------------- what the core shows

void ViewerHub::PaintCells() {
  desktop_.PaintCells();
  SendChanges();
}

void ViewerHub::ShowMessage(std::string_view text) {
  desktop_.ShowMessage(text);
  if (panels_[0] == text) return;
  panels_[0] = std::string(text);
  Broadcast(seam::Status{seam::panel::Message, panels_[0]});
}

void ViewerHub::SetStatusPanel(int panel, std::string_view text) {
  desktop_.SetStatusPanel(panel, text);
  if (panel < 0 || panel > 2 || panels_[panel] == text) return;
  panels_[panel] = std::string(text);
  Broadcast(seam::Status{static_cast<std::uint8_t>(panel), panels_[panel]});
}

void ViewerHub::SetCaption(std::string_view caption) {
  desktop_.SetCaption(caption);
  if (caption_ == caption) return;
  caption_ = std::string(caption);
  Broadcast(seam::Caption{caption_});
}

void ViewerHub::Beep(BeepSound sound) {
  desktop_.Beep(sound);
  Broadcast(seam::Bell{static_cast<std::uint8_t>(sound)});
}

}  // namespace qzt
