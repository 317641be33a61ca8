#include "attach/ViewerSession.h"

#include <algorithm>

namespace qzt::attach {
namespace {

constexpr int kScrollColumns = 8, kScrollRows = 4;

}  // namespace

ViewerSession::Outcome ViewerSession::Handle(const InputEvent& event, int columns, int rows) {
  Outcome outcome;
  switch (event.kind) {
    case InputKind::Detach:
      outcome.detach = true;
      return outcome;
    case InputKind::TakeKeyboard:
      outcome.send.push_back(seam::TakeKeyboard{});
      return outcome;
    case InputKind::Scroll:
      view.left += event.dx * kScrollColumns;
      view.top += event.dy * kScrollRows;
      return outcome;  // Compose keeps the view inside the screen
    case InputKind::Click: {
      const ViewLayout layout = LayoutFor(screen, view, columns, rows);
      if (screen.TopDialog() || event.y >= layout.rows || event.x >= layout.columns) return outcome;
      const int column = event.x + view.left, row = layout.GridRow(view, event.y);
      outcome.send.push_back(seam::Click{static_cast<std::uint8_t>(column), static_cast<std::uint8_t>(row),
                                         static_cast<std::uint8_t>(event.vk), event.mods});
      return outcome;
    }
    case InputKind::Wheel:
      if (!screen.TopDialog()) outcome.send.push_back(seam::Wheel{event.dy > 0, event.mods});
      return outcome;
    case InputKind::Key:
    case InputKind::Text:
      break;
  }
  screen.notice.clear();
  if (const RemoteDialog* dialog = screen.TopDialog()) {
    if (!screen.keyboard.mine) {
      screen.notice = kNotHoldingKeyboard;
      return outcome;
    }
    if (std::optional<DialogReply> reply = input.Handle(*dialog, event)) {
      outcome.send.push_back(seam::DialogAnswer{reply->dialogId, static_cast<std::uint8_t>(reply->result),
                                                reply->value, reply->text});
    }
    return outcome;
  }
  // Keys go to the program whoever holds the keyboard: it drops the others' and says so.
  if (event.kind == InputKind::Key && event.vk > 0 && event.vk < 256)
    outcome.send.push_back(seam::Key{static_cast<std::uint16_t>(event.vk), event.mods});
  return outcome;
}

TerminalFrame ViewerSession::Frame(int columns, int rows) {
  if (const RemoteDialog* dialog = screen.TopDialog()) input.Follow(*dialog);
  return Compose(screen, input, view, columns, rows);
}

}  // namespace qzt::attach
