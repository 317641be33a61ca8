/*
 * Applies one decoded server message to the viewer's RemoteScreen. ApplyServerMessage visits the
 * message and either writes into the screen or sets a flag in the UpdateEffect it returns, for
 * what the screen copy does not hold. Dialogs first pass through FromSeam, which flattens the
 * variant body into a single RemoteDialog. The screen passed in is the only state kept between
 * calls, and later messages overwrite what earlier ones set, so messages must be applied in order.
 */
#include "attach/ScreenUpdates.h"

#include <type_traits>

namespace qzt::attach {
namespace {

// The body type picks `kind`, and only the fields of that type are filled; the others keep
// RemoteDialog's defaults, so `kind` tells which fields count.
RemoteDialog FromSeam(const seam::Dialog& d) {
  RemoteDialog out;
  out.id = d.dialogId;
  std::visit(
      [&out](const auto& body) {
        using T = std::decay_t<decltype(body)>;
        if constexpr (std::is_same_v<T, seam::MessageBoxDialog>) {
          out.kind = seam::dialogkind::MessageBox;
          out.messageBoxKind = body.messageBoxKind;
          out.caption = body.caption;
          out.line1 = body.line1;
          out.line2 = body.line2;
        } else if constexpr (std::is_same_v<T, seam::LineInputDialog>) {
          out.kind = seam::dialogkind::LineInput;
          out.prompt = body.prompt;
          out.column = body.column;
          out.row = body.row;
          out.maxLength = body.maxLength;
          out.text = body.text;
          out.mode = body.mode;
        } else if constexpr (std::is_same_v<T, seam::TextQueryDialog>) {
          out.kind = seam::dialogkind::TextQuery;
          out.caption = body.caption;
          out.prompt = body.prompt;
          out.text = body.initialText;
        } else if constexpr (std::is_same_v<T, seam::MessageDialog>) {
          out.kind = seam::dialogkind::Message;
          out.severity = body.severity;
          out.caption = body.caption;
          out.text = body.text;
        } else {
          // This branch takes whatever body type the tests above left over; a new dialog type
          // needs its own branch ahead of it.
          out.kind = seam::dialogkind::Menu;
          for (const seam::MenuItem& item : body.items)
            out.items.push_back({item.id, item.enabled, item.depth, item.caption});
        }
      },
      d.body);
  return out;
}

}  // namespace

UpdateEffect ApplyServerMessage(RemoteScreen& screen, const seam::ServerMessage& message) {
  UpdateEffect effect;
  std::visit(
      [&](const auto& m) {
        using T = std::decay_t<decltype(m)>;
        if constexpr (std::is_same_v<T, seam::Hello>) {
          // A version mismatch is only reported in the effect; the screen stays as it was.
          effect.refused = m.protocolVersion != seam::kProtocolVersion;
        } else if constexpr (std::is_same_v<T, seam::Geometry>) {
          screen.visibleColumns = m.visibleColumns;
          screen.visibleRows = m.visibleRows;
          screen.keyBarRow = m.keyBarRow;
        } else if constexpr (std::is_same_v<T, seam::Cells>) {
          for (const seam::CellRun& run : m.runs) screen.PutCells(run.row, run.column, run.bytes, run.fg, run.bg, run.attr);
        } else if constexpr (std::is_same_v<T, seam::Cursor>) {
          screen.cursorColumn = m.column;
          screen.cursorRow = m.row;
          screen.cursorVisible = m.visible;
        } else if constexpr (std::is_same_v<T, seam::Caption>) {
          // Must come before the assignment below, which makes the two equal. A repeated caption
          // reports no change.
          effect.captionChanged = screen.caption != m.text;
          screen.caption = m.text;
        } else if constexpr (std::is_same_v<T, seam::Status>) {
          // An index past the last panel is dropped instead of writing outside `status`.
          if (m.panel < screen.status.size()) screen.status[m.panel] = m.text;
        } else if constexpr (std::is_same_v<T, seam::Keyboard>) {
          screen.keyboard = {m.holderViewerId, m.holderName, m.youHoldIt};
        } else if constexpr (std::is_same_v<T, seam::Flash>) {
          // A message without a rectangle ends the flash.
          if (m.rect) screen.flash = CellRect{m.rect->column, m.rect->row, m.rect->width, m.rect->height};
          else screen.flash.reset();
        } else if constexpr (std::is_same_v<T, seam::Dialog>) {
          screen.OpenDialog(FromSeam(m));
        } else if constexpr (std::is_same_v<T, seam::DialogClosed>) {
          screen.CloseDialog(m.dialogId);
        } else if constexpr (std::is_same_v<T, seam::Bell>) {
          effect.bell = true;
        } else if constexpr (std::is_same_v<T, seam::Notice>) {
          screen.notice = m.text;
        }
      },
      message);
  return effect;
}

}  // namespace qzt::attach
