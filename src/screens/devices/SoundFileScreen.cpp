#include "screens/devices/SoundFileScreen.h"

#include <filesystem>

#include "engine/sound/SoundPlayer.h"
#include "ui/HandlerResult.h"
#include "ui/VirtualKeys.h"
#include "util/FileIo.h"
#include "util/ShiftJis.h"
#include "util/TextFormat.h"

namespace qzt {

namespace {

constexpr int kLeft = 1;
constexpr int kTop = 3;
constexpr int kWidth = 35;
constexpr int kHeaderRow = 1;
constexpr int kSoundFirstRow = 2;
constexpr const char* kCheckAlias = "CHK_SOUND";

std::string BaseName(const std::string& path) {
  return std::filesystem::path(path).filename().string();
}

// UTF-8 text padded or cut to `columns` cells.
std::string Padded(const std::string& utf8, std::size_t columns) {
  return SjisToUtf8(PadColumns(Utf8ToSjis(utf8), columns));
}

}  // namespace

SoundFileScreen::SoundFileScreen(ScreenContext& context, MciSender& mci)
    : ctx_(context), mci_(mci), window_(context.windows) {}

void SoundFileScreen::Open(ChWindow* parent) {
  if (open_) return;
  open_ = true;
  playing_ = false;
  const int height = ctx_.screen.VisibleRows() - 5;
  window_.Init(parent, kSoundFileTitle, winstyle::Framed, kLeft, kTop, kLeft + kWidth - 1,
               kTop + height - 1);
  window_.keyHandler = [this](int key, ShiftState shift) { return Key(key, shift); };
  window_.mouseHandler = [this](int column, int row, MouseButton button, ShiftState shift) {
    return Mouse(column, row, button, shift);
  };
  Rescan();
  list_ = ChList{};
  list_.window = &window_;
  list_.pageRows = std::max(1, PageRows());
  list_.totalRows = list_.count = std::max<int>(1, static_cast<int>(ctx_.env.SoundList.size()));
  window_.Open();
  DrawAll();
}

// ---------------------------------------------------------------- keys

int SoundFileScreen::Key(int key, ShiftState shift) {
  switch (key) {
    case handler::ReactivateKey:
      DrawAll();
      return handler::None;
    case vk::F1:
      Register();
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
      ctx_.services.OpenHelp(kSoundFileHelp);
      return handler::None;
    case vk::F12:
    case vk::Escape:
      return Close();
    default:
      if (!list_.HandleKey(key, shift)) return handler::None;
      break;
  }
  if (open_) DrawAll();
  return handler::None;
}

int SoundFileScreen::Mouse(int column, int row, MouseButton, ShiftState) {
  const int pageRow = row - (window_.y1 + kSoundFirstRow);
  if (column <= window_.x1 || column >= window_.x2) return handler::None;
  if (pageRow < 0 || pageRow >= list_.pageRows || list_.top + pageRow >= list_.totalRows)
    return handler::None;
  list_.row = pageRow;
  DrawAll();
  return handler::None;
}

int SoundFileScreen::Close() {
  mci_.Send("close all");
  playing_ = false;
  open_ = false;
  window_.Close();
  return handler::Closed;
}

bool SoundFileScreen::HasSelection() const {
  return SelectedRow() >= 0 && SelectedRow() < static_cast<int>(ctx_.env.SoundList.size());
}

std::string SoundFileScreen::SoundPath(const std::string& name) const {
  return SoundPathFor(ctx_.env.DataFolder, name);
}

void SoundFileScreen::Register() {
  FileDialogRequest request;
  request.title = "サウンドファイルの登録";
  request.filter = "サウンドファイル(wav, mp3)|*.WAV;*.MP3";
  request.defaultExt = "wav";
  std::optional<std::string> chosen = ctx_.services.ChooseOpenFile(request);
  if (!chosen) return;
  const std::string name = BaseName(*chosen);
  Dialogs& ask = ctx_.services.Ask();
  if (Utf8ToSjis(name).size() > kSoundNameMaxBytes) {
    ask.ShowWarning("ファイル名が16文字を超えています");
    return;
  }
  // Copied under a temporary name and renamed: a failed copy never leaves half a sound.
  std::optional<std::string> bytes = ReadWholeFile(*chosen);
  std::string folder = WithTrailingSeparator(ctx_.env.DataFolder) + "SOUND/";
  std::error_code ec;
  std::filesystem::create_directories(folder, ec);
  if (!bytes || !WriteFileAtomic(folder + name, *bytes)) {
    ask.ShowError("登録に失敗しました");
    return;
  }
  Rescan();
}

void SoundFileScreen::Play() {
  mci_.Send("close all");
  playing_ = false;
  if (!HasSelection()) return;
  const std::string& name = ctx_.env.SoundList[static_cast<std::size_t>(SelectedRow())];
  if (mci_.Send("open " + SoundPath(name) + " alias " + kCheckAlias) != 0) return;
  mci_.Send(std::string("set ") + kCheckAlias + " time format milliseconds");
  mci_.Send(std::string("play ") + kCheckAlias + "  from 0");
  playing_ = true;
}

void SoundFileScreen::Stop() {
  mci_.Send("close all");
  playing_ = false;
}

void SoundFileScreen::Delete() {
  Dialogs& ask = ctx_.services.Ask();
  if (playing_) {
    ask.ShowWarning("再生中は削除できません");
    return;
  }
  if (!HasSelection()) return;
  const std::string name = ctx_.env.SoundList[static_cast<std::size_t>(SelectedRow())];
  if (!ask.AskYesNo(name + "を削除してもいいですか?")) return;
  std::error_code ec;
  const std::string path = WithTrailingSeparator(ctx_.env.DataFolder) + "SOUND/" + name;
  if (!std::filesystem::remove(path, ec)) {
    ask.ShowWarning("削除できません");
    return;
  }
  Rescan();
  if (SelectedRow() >= list_.totalRows && list_.row > 0) --list_.row;
}

void SoundFileScreen::Rescan() {
  ctx_.env.RescanSoundList();
  list_.totalRows = list_.count = std::max<int>(1, static_cast<int>(ctx_.env.SoundList.size()));
  list_.KeepPageInList();
  while (SelectedRow() >= list_.totalRows && list_.row > 0) --list_.row;
}

// ---------------------------------------------------------------- drawing

void SoundFileScreen::Put(int dx, int dy, const std::string& utf8, int fg, int bg) {
  ChScreen& s = ctx_.screen;
  s.SetColors(fg, bg);
  window_.WinLocate(dx, dy);
  s.Print(utf8);
}

void SoundFileScreen::DrawAll() {
  ctx_.screen.SetFuncKeys(kSoundFileKeyBar);
  Put(1, kHeaderRow, " サウンドファイル        ", color::HeaderC, color::WinBg);
  DrawRows();
  DrawError();
  ctx_.screen.SetNormal();
}

void SoundFileScreen::DrawRows() {
  const auto& names = ctx_.env.SoundList;
  for (int pageRow = 0; pageRow < list_.pageRows; ++pageRow) {
    const int index = list_.top + pageRow;
    std::string text;
    if (index < static_cast<int>(names.size())) {
      text = StrPrintf(" %3d: ", index + 1) + " " +
             Padded(names[static_cast<std::size_t>(index)], 16) + " ";
    } else {
      text = " ___                      ";
    }
    const bool cursor = pageRow == list_.row && index < list_.totalRows;
    Put(1, kSoundFirstRow + pageRow, text, color::WinFg, cursor ? color::Cursor : color::WinBg);
  }
}

void SoundFileScreen::DrawError() {
  const int first = kSoundFirstRow + list_.pageRows;
  const int width = kWidth - 2;
  Put(1, first, Padded(mci_.LastMciError(), width), color::HeaderR, color::WinBg);
  Put(1, first + 1, Padded(mci_.LastMciCommand(), width), color::HeaderR, color::WinBg);
}

}  // namespace qzt
