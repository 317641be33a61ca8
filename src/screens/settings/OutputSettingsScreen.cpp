#include "screens/settings/OutputSettingsScreen.h"

#include <algorithm>
#include <optional>

#include "screens/settings/OutputTableEdits.h"
#include "showdata/DataSetFiles.h"
#include "ui/HandlerResult.h"

namespace qzt {

namespace {

constexpr const char* kPatchKeys = "ﾁｪｯｸON|ﾁｪｯｸOF|常時ON| 解除 |スルー|$全解除|$$$ヘルプ|メﾆｭｰ";
constexpr const char* kAttributeKeys = "クロス|カット|16bit|$$$$$$$ヘルプ|メﾆｭｰ";
constexpr const char* kLimitKeys =
    "100％|９０％|８０％|７０％|６０％|５０％|４０％|３０％|２０％|１０％|全解除|メﾆｭｰ";

bool IsDigitKey(int key) { return key >= vk::Key0 && key <= vk::Key9; }

}  // namespace

int GridChannelsPerRow(int visibleColumns) {
  // Round numbers read best in the row labels; the widest that fits with the frame.
  for (int n : {32, 24, 20, 16, 12, 10, 8}) {
    if (gridlayout::CellsX + n * gridlayout::GridCellWidth + 1 <= visibleColumns) return n;
  }
  return 8;
}

OutputSettingsScreen::OutputSettingsScreen(ScreenContext& context)
    : ctx_(context), window_(context.windows) {}

OutputSettingsScreen::~OutputSettingsScreen() = default;

bool OutputSettingsScreen::Open(ChWindow* parent, OutputTable table) {
  if (open_) return false;
  open_ = true;
  table_ = table;
  const int perRow = GridChannelsPerRow(ctx_.screen.VisibleColumns());
  const int keyRow = ctx_.screen.KeyBarRow();
  const int bottom = keyRow > gridlayout::FirstRow + 4 ? keyRow - 2 : kGridRows - 4;
  const char* title = table == OutputTable::Patch        ? kPatchTitle
                      : table == OutputTable::Attributes ? kAttributeTitle
                                                         : kLimitTitle;
  window_.Init(parent, title, winstyle::Framed, 0, 0,
               gridlayout::CellsX + perRow * gridlayout::GridCellWidth, bottom);
  window_.keyHandler = [this](int key, ShiftState shift) { return Key(key, shift); };
  window_.programEndHandler = [this] { Close(); };
  list_ = ChList{};
  list_.window = &window_;
  list_.columns = perRow;
  list_.count = kChannels;
  list_.totalRows = (kChannels + perRow - 1) / perRow;
  list_.pageRows = std::min(list_.totalRows, bottom - gridlayout::FirstRow);
  window_.Open();
  DrawAll();
  return true;
}

void OutputSettingsScreen::MoveCursor(int channel) {
  if (channel < 0 || channel >= kChannels) return;
  list_.SetRow(channel / list_.columns);
  list_.col = channel % list_.columns;
  if (open_) DrawRows();
}

void OutputSettingsScreen::Close() {
  const bool saved = SaveTables();
  open_ = false;
  window_.Close();
  if (!saved) ctx_.screen.ShowStatusBeep("保存に失敗しました");
}

// ---------------------------------------------------------------- keys

int OutputSettingsScreen::Key(int key, ShiftState shift) {
  if (key == handler::ReactivateKey) {
    DrawAll();
    return handler::None;
  }
  if (key == vk::F12 || key == vk::Escape) {
    Close();
    return handler::Closed;
  }
  if (list_.HandleKey(key, shift)) {
    DrawRows();
    return handler::None;
  }
  const int channel = CursorChannel();
  bool changed = false;
  switch (table_) {
    case OutputTable::Patch: changed = PatchKey(key, channel); break;
    case OutputTable::Attributes: changed = AttributeKey(key, channel); break;
    case OutputTable::Limits: changed = LimitKey(key, channel); break;
  }
  if (changed) DrawRows();
  return handler::None;
}

std::optional<int> OutputSettingsScreen::TypeValue(int key, int min, int max) {
  LineInputRequest request;
  request.column = window_.x1 + gridlayout::CellsX + list_.col * gridlayout::GridCellWidth + 1;
  request.row = window_.y1 + gridlayout::FirstRow + list_.row;
  request.maxLength = 3;
  request.text = std::string(1, static_cast<char>(key));
  request.intMin = min;
  request.intMax = max;
  const LineInputResult result = ctx_.services.Ask().AskLine(request);
  if (!result.Accepted()) return std::nullopt;
  return result.intValue;
}

bool OutputSettingsScreen::PatchKey(int key, int channel) {
  PatchTable& patch = ctx_.data.Patch;
  auto edit = [&](auto&& change) {
    ctx_.engine.WithLock([&](Composition&) { change(); });
    return true;
  };
  switch (key) {
    case vk::F1: return edit([&] { CheckOnPatch(patch, channel); });
    case vk::F2: return edit([&] { CheckOffPatch(patch, channel); });
    case vk::F3: return edit([&] { AlwaysOnPatch(patch, channel); });
    case vk::F4:
    case vk::Delete: return edit([&] { ClearPatch(patch, channel); });
    case vk::F5:
      if (!ctx_.services.Ask().Confirm("1対１のスルーパッチをしてもいいですか?")) return false;
      return edit([&] { ThroughPatch(patch); });
    case vk::F7:
      if (!ctx_.services.Ask().Confirm("全てのパッチを解除してもいいですか?")) return false;
      return edit([&] { ClearAllPatch(patch); });
    case vk::F11:
      ctx_.services.OpenHelp(kPatchHelp);
      return false;
    default:
      break;
  }
  if (!IsDigitKey(key)) return false;
  const std::optional<int> control = TypeValue(key, 1, kChannels);
  if (!control) return false;
  return edit([&] { SetPatch(patch, channel, *control - 1); });
}

bool OutputSettingsScreen::AttributeKey(int key, int channel) {
  uint8_t* attr = ctx_.data.Attributes.Attr;
  switch (key) {
    case vk::F1:
    case vk::F2:
      ctx_.engine.WithLock([&](Composition&) {
        SetChannelCrossfadeOrCut(attr, channel, key == vk::F1 ? AttrCrossfade : AttrCut);
      });
      return true;
    case vk::F3:
      return ctx_.engine.WithLock([&](Composition&) { return SetChannel16Bit(attr, channel); });
    case vk::F11:
      ctx_.services.OpenHelp(kAttributeHelp);
      return false;
    default:
      return false;
  }
}

bool OutputSettingsScreen::LimitKey(int key, int channel) {
  uint8_t* limit = ctx_.data.Attributes.Limit;
  if (key >= vk::F1 && key <= vk::F10) {
    ctx_.engine.WithLock([&](Composition&) { limit[channel] = kLimitSteps[key - vk::F1]; });
    return true;
  }
  if (key == vk::F11) {
    // Only the limits: the question names nothing else, so the patch stays as it is.
    if (!ctx_.services.Ask().Confirm("全ての出力制限を解除しますか?")) return false;
    ctx_.engine.WithLock([&](Composition&) { std::fill(limit, limit + kChannels, uint8_t{255}); });
    return true;
  }
  if (!IsDigitKey(key)) return false;
  const std::optional<int> value = TypeValue(key, 0, 255);
  if (!value) return false;
  ctx_.engine.WithLock([&](Composition&) { limit[channel] = static_cast<uint8_t>(*value); });
  return true;
}

bool OutputSettingsScreen::SaveTables() {
  if (!saveCopy_) saveCopy_ = std::make_unique<ShowData>();
  ctx_.engine.WithLock([&](Composition&) {
    saveCopy_->Patch = ctx_.data.Patch;
    saveCopy_->Attributes = ctx_.data.Attributes;
  });
  const std::string& folder = ctx_.env.DataFolder;
  if (table_ == OutputTable::Patch) return SavePatch(folder, *saveCopy_);
  return SaveAttributesAndLimits(folder, *saveCopy_);
}

// ---------------------------------------------------------------- drawing

void OutputSettingsScreen::DrawAll() {
  ChScreen& s = ctx_.screen;
  s.SetFuncKeys(table_ == OutputTable::Patch        ? kPatchKeys
                : table_ == OutputTable::Attributes ? kAttributeKeys
                                                    : kLimitKeys);
  s.SetColors(color::HeaderC, color::WinBg);
  window_.WinLocate(gridlayout::LabelX, gridlayout::HeaderRow);
  s.PrintSpaces(gridlayout::LabelWidth + 1);
  for (int c = 0; c < list_.columns; ++c) {
    window_.WinLocate(gridlayout::CellsX + c * gridlayout::GridCellWidth, gridlayout::HeaderRow);
    // The offset from the row's first channel: blank, "+1", then plain numbers.
    if (c == 0) {
      s.Print("     ");
    } else if (c == 1) {
      s.Print("  +1 ");
    } else {
      s.PrintInt("%3d ", c);
      s.PrintSpaces(gridlayout::GridCellWidth - 4);
    }
  }
  DrawRows();
}

void OutputSettingsScreen::DrawRows() {
  ChScreen& s = ctx_.screen;
  const char* label = table_ == OutputTable::Attributes ? "ｺﾝﾄﾛｰﾙ ch.:%3d" : "出力 ch.:%3d";
  for (int pageRow = 0; pageRow < list_.pageRows; ++pageRow) {
    const int first = (list_.top + pageRow) * list_.columns;
    s.SetColors(color::HeaderY, color::WinBg);
    window_.WinLocate(gridlayout::LabelX, gridlayout::FirstRow + pageRow);
    s.PrintSpaces(gridlayout::LabelWidth + 1);
    window_.WinLocate(gridlayout::LabelX, gridlayout::FirstRow + pageRow);
    if (first < kChannels) s.PrintInt(label, first + 1);
    for (int c = 0; c < list_.columns; ++c) DrawCell(first + c, pageRow, c);
  }
  s.SetNormal();
}

void OutputSettingsScreen::DrawCell(int channel, int pageRow, int column) {
  ChScreen& s = ctx_.screen;
  window_.WinLocate(gridlayout::CellsX + column * gridlayout::GridCellWidth,
                    gridlayout::FirstRow + pageRow);
  s.SetNormal();
  if (channel >= kChannels) {
    s.PrintSpaces(gridlayout::GridCellWidth);
    return;
  }
  std::string text;
  int fg = color::WinFg;
  switch (table_) {
    case OutputTable::Patch:
      text = PatchCellText(ctx_.data.Patch.Effective[channel]);
      break;
    case OutputTable::Attributes:
      text = AttrCellText(ctx_.data.Attributes.Attr[channel]);
      break;
    case OutputTable::Limits: {
      const uint8_t limit = ctx_.data.Attributes.Limit[channel];
      text = LimitCellText(limit);
      if (limit != 255) fg = color::WinHiFg;
      break;
    }
  }
  const bool cursor = pageRow == list_.row && column == list_.col;
  s.SetColors(fg, cursor ? color::Cursor : color::WinBg);
  s.PrintFmt(" %-3s ", text);
  s.SetNormal();
}

}  // namespace qzt
