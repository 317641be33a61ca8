#include "screens/devices/RecorderScreen.h"

#include <cstdio>
#include <filesystem>

#include "screens/devices/RecorderTexts.h"
#include "showdata/DataSetFiles.h"
#include "ui/HandlerResult.h"
#include "util/FileIo.h"
#include "util/TextFormat.h"

namespace qzt {
namespace {

constexpr int kListHeaderRow = 1;
constexpr int kRecordingFirstRow = 2;
constexpr int kEdgeColumn = 30;
constexpr int kMonitorLabelColumn = 31;
constexpr int kMonitorFirstCell = 37;
constexpr int kMonitorRows = 52;  // 512 channels, 10 a row
constexpr int kMaxNameUtf16 = 15;
constexpr int kPlayableFrameSize = 512;

// A name from a dialog, a list or a file that stays inside its folder.
bool IsPlainName(const std::string& name) {
  return !name.empty() && name != "." && name != ".." && name.find('/') == std::string::npos;
}

}  // namespace

RecorderScreen::RecorderScreen(ScreenContext& context, RecorderAccess& recorder)
    : ctx_(context), recorder_(recorder), window_(context.windows) {}

std::string RecorderScreen::Folder() const { return ctx_.env.DataFolder + "DMXHDR/"; }

void RecorderScreen::Open(ChWindow* parent) {
  if (open_) return;
  open_ = true;
  const int bottom = ctx_.screen.VisibleRows() - 5;
  window_.Init(parent, kRecorderTitle, winstyle::Framed | winstyle::SeparatorBar, 3, 1, 70, bottom);
  window_.keyHandler = [this](int key, ShiftState shift) { return Key(key, shift); };
  window_.mouseHandler = [this](int column, int row, MouseButton button, ShiftState shift) {
    return Mouse(column, row, button, shift);
  };
  window_.refreshHandler = [this] { return Refresh(); };
  tempPath_ = Folder() + kRecorderTempName;
  ctx_.env.RescanDmxHdrList();
  list_ = ChList{};
  list_.window = &window_;
  list_.columns = 1;
  list_.pageRows = PageRows();
  list_.totalRows = static_cast<int>(ctx_.env.DmxHdrList.size());
  list_.count = list_.totalRows;
  monitorTop_ = 0;
  window_.Open();
  DrawAll();
}

std::string RecorderScreen::PanelText() const {
  RecorderState st;
  st.Playing = recorder_.Playing();
  st.Recording = recorder_.Recording();
  st.WaitingForData = recorder_.WaitingForData();
  st.Frame = recorder_.CurrentFrame();
  st.PeriodMs = recorder_.PeriodMs();
  return RecorderPanelText(st);
}

bool RecorderScreen::HasSelection() const {
  return SelectedRow() >= 0 && SelectedRow() < static_cast<int>(ctx_.env.DmxHdrList.size());
}

const std::string& RecorderScreen::SelectedName() const {
  return ctx_.env.DmxHdrList[static_cast<std::size_t>(SelectedRow())];
}

void RecorderScreen::Rescan() {
  ctx_.env.RescanDmxHdrList();
  list_.totalRows = static_cast<int>(ctx_.env.DmxHdrList.size());
  list_.count = list_.totalRows;
  list_.KeepPageInList();
}

// ---------------------------------------------------------------- keys

int RecorderScreen::Key(int key, ShiftState shift) {
  const bool busy = recorder_.Playing() || recorder_.Recording();
  switch (key) {
    case handler::ReactivateKey:
      DrawAll();
      return handler::None;
    case vk::F1:
      Register();
      break;
    case vk::F3:
      NewRecording();
      break;
    case vk::F5:
      Play();
      break;
    case vk::F6:
      Stop();
      break;
    case vk::F9:
    case vk::Delete:
      Delete();
      break;
    case vk::F11:
      ctx_.services.OpenHelp(kRecorderHelp);
      return handler::None;
    case vk::F12:
    case vk::Escape:
      if (busy) {
        Stop();
        break;
      }
      return Close();
    default:
      if (busy ? ScrollMonitor(key) : list_.HandleKey(key, shift)) break;
      return handler::None;
  }
  if (open_) DrawAll();
  return handler::None;
}

bool RecorderScreen::ScrollMonitor(int key) {
  const int rows = PageRows();
  const int last = kMonitorRows > rows ? kMonitorRows - rows : 0;
  int top = monitorTop_;
  switch (key) {
    case vk::Up: --top; break;
    case vk::Down: ++top; break;
    case vk::Prior: top -= rows; break;
    case vk::Next: top += rows; break;
    case vk::Home: top = 0; break;
    case vk::End: top = last; break;
    default: return false;
  }
  monitorTop_ = top < 0 ? 0 : top > last ? last : top;
  return true;
}

void RecorderScreen::Register() {
  FileDialogRequest request;
  request.title = "DMXHDRファイルの登録";
  request.filter = "DMXHDRデータファイル(dat)|*.DAT";
  request.defaultExt = "DAT";
  const std::optional<std::string> chosen = ctx_.services.ChooseOpenFile(request);
  if (!chosen) return;
  Dialogs& ask = ctx_.services.Ask();
  RecorderFileInfo info;
  if (!recorder_.CheckFile(*chosen, info)) {
    ask.ShowError(recorder_text::BadFile);
    return;
  }
  const std::string name = BaseName(*chosen);
  if (Utf16Length(name) > kMaxNameUtf16) {
    ask.ShowError(recorder_text::NameTooLong);
    return;
  }
  if (info.FrameSize > kPlayableFrameSize) {
    ask.ShowError(recorder_text::TooManyChannels);
    return;
  }
  std::error_code ec;
  std::filesystem::create_directories(Folder(), ec);
  const std::optional<std::string> bytes = ReadWholeFile(*chosen);
  if (!IsPlainName(name) || !bytes || !WriteFileAtomic(Folder() + name, *bytes)) {
    ask.ShowError(recorder_text::RegisterFailed);
    return;
  }
  Rescan();
}

void RecorderScreen::NewRecording() {
  std::error_code ec;
  std::filesystem::create_directories(Folder(), ec);
  recorder_.SetWaitingForData(true);
  recorder_.StartRecording(tempPath_);
}

void RecorderScreen::Play() {
  if (!HasSelection()) return;
  const std::string path = Folder() + SelectedName();
  RecorderFileInfo info;
  if (!recorder_.CheckFile(path, info)) {
    ctx_.services.Ask().ShowError(recorder_text::BadFile);
    return;
  }
  recorder_.StartPlayback(path);
}

void RecorderScreen::Stop() {
  recorder_.CloseRecorder();
  SaveStep();
}

void RecorderScreen::SaveStep() {
  if (!recorder_.Saved() || recorder_.FileOpen()) return;
  FileDialogRequest request;
  request.title = "名前を付けて保存";
  request.folder = ctx_.env.DataFolder + "DMXHDR";
  request.filter = "データファイル (*.DAT)|*.DAT";
  request.defaultExt = "DAT";
  const std::optional<std::string> chosen = ctx_.services.ChooseSaveFile(request);
  if (!chosen) {
    std::remove(tempPath_.c_str());
  } else {
    // Whatever folder the dialog was in, the recording is kept in the DMXHDR folder.
    const std::string name = BaseName(*chosen);
    const std::string target = Folder() + name;
    if (IsPlainName(name) && target != tempPath_ &&
        (!FileExists(target) || ctx_.services.Ask().AskYesNo(recorder_text::OverwriteQuestion))) {
      std::error_code ec;
      std::filesystem::rename(tempPath_, target, ec);
    }
  }
  Rescan();
}

void RecorderScreen::Delete() {
  if (recorder_.Playing() || recorder_.Recording() || !HasSelection()) return;
  const std::string name = SelectedName();
  Dialogs& ask = ctx_.services.Ask();
  if (!ask.AskYesNo(name + recorder_text::DeleteQuestion)) return;
  if (!IsPlainName(name) || std::remove((Folder() + name).c_str()) != 0) {
    ask.ShowError(recorder_text::DeleteFailed);
    return;
  }
  Rescan();
  if (SelectedRow() >= list_.totalRows && list_.totalRows > 0) list_.SetRow(list_.totalRows - 1);
}

int RecorderScreen::Close() {
  recorder_.CloseRecorder();
  open_ = false;
  window_.Close();
  return handler::Closed;
}

int RecorderScreen::Mouse(int column, int row, MouseButton button, ShiftState) {
  if (button != MouseButton::Left) return handler::None;
  if (column < window_.x1 + 2 || column > window_.x1 + kEdgeColumn ||
      row < window_.y1 + kRecordingFirstRow || row > window_.y2 - 2)
    return handler::None;
  const int index = list_.top + row - (window_.y1 + kRecordingFirstRow);
  if (index < list_.totalRows && row - (window_.y1 + kRecordingFirstRow) < PageRows()) {
    list_.row = index - list_.top;
    DrawAll();
  }
  return handler::None;
}

int RecorderScreen::Refresh() {
  if (!open_) return handler::None;
  DrawMonitor();
  DrawStatus();
  return handler::None;
}

// ---------------------------------------------------------------- drawing

void RecorderScreen::Put(int dx, int dy, const std::string& utf8, int fg, int bg) {
  ctx_.screen.SetColors(fg, bg);
  window_.WinLocate(dx, dy);
  ctx_.screen.Print(utf8);
}

void RecorderScreen::DrawAll() {
  ctx_.screen.SetFuncKeys(kRecorderKeys);
  DrawList();
  DrawMonitor();
  DrawStatus();
}

void RecorderScreen::DrawList() {
  ChScreen& s = ctx_.screen;
  Put(1, kListHeaderRow, " DMXHDRファイル        ", color::HeaderC, color::WinBg);
  const auto& names = ctx_.env.DmxHdrList;
  for (int r = 0; r < PageRows(); ++r) {
    const int index = list_.top + r;
    window_.WinLocate(1, kRecordingFirstRow + r);
    s.SetNormal();
    if (index < static_cast<int>(names.size())) {
      s.PrintInt(" %3d: ", index + 1);
      if (r == list_.row) s.SetColors(color::WinFg, color::Cursor);
      s.PrintFmt(" %-15s ", names[static_cast<std::size_t>(index)]);
    } else {
      s.Print(" ___                      ");
    }
  }
  // The raised edge between the list and the monitor.
  for (int r = kListHeaderRow; r <= window_.height - 3; ++r) {
    window_.WinLocate(kEdgeColumn, r);
    s.SetNormal();
    s.SetAttr(64);
    s.PrintSpaces(1);
    s.SetAttr(0);
  }
  s.SetNormal();
}

void RecorderScreen::DrawMonitor() {
  ChScreen& s = ctx_.screen;
  uint8_t levels[512];
  recorder_.CopyMonitorFrame(levels);
  window_.WinLocate(kMonitorLabelColumn, kListHeaderRow);
  s.SetColors(color::HeaderC, color::WinBg);
  s.Print(" +1 ");
  for (int c = 2; c <= 10; ++c) s.PrintInt("%2d ", c);
  for (int r = 0; r < PageRows(); ++r) {
    const int first = (monitorTop_ + r) * 10;
    window_.WinLocate(kMonitorLabelColumn, kRecordingFirstRow + r);
    if (monitorTop_ + r >= kMonitorRows) {
      s.SetNormal();
      s.PrintSpaces(kMonitorFirstCell - kMonitorLabelColumn + 30);
      continue;
    }
    s.SetColors(color::HeaderC, color::WinBg);
    s.PrintInt(" %3d ", first);
    window_.WinLocate(kMonitorFirstCell, kRecordingFirstRow + r);
    s.SetNormal();
    for (int c = 1; c <= 10; ++c) {
      const int channel = first + c;
      s.Print(channel <= 512 ? LevelPercentText(levels[channel - 1]) + " " : std::string("   "));
    }
  }
  s.SetNormal();
}

void RecorderScreen::DrawStatus() {
  std::string text;
  const int period = recorder_.PeriodMs();
  if (recorder_.Playing()) {
    text = "再生中 " + RecorderTimeText(recorder_.CurrentFrame(), period);
  } else if (recorder_.Recording()) {
    text = recorder_.WaitingForData() ? "記録データ待ち... "
                                      : "記録中 " + RecorderTimeText(recorder_.CurrentFrame(), period);
  } else {
    text = "待機中 ";
    if (HasSelection()) {
      RecorderFileInfo info;
      text += recorder_.CheckFile(Folder() + SelectedName(), info)
                  ? RecorderTimeText(info.Frames, period)
                  : std::string("??:??:??.??");
    } else {
      text += "           ";
    }
  }
  window_.WinLocate(4, window_.height - 2);
  ctx_.screen.SetNormal();
  ctx_.screen.PrintFmt("%-40s", text);
}

}  // namespace qzt
