#include "screens/datasets/DataSetScreen.h"

#include <filesystem>
#include <memory>

#include "screens/ScreenLinks.h"
#include "showdata/datasets/DataSetFolders.h"
#include "ui/HandlerResult.h"
#include "util/FileIo.h"
#include "util/ShiftJis.h"

namespace qzt {

namespace {

constexpr const char* kSaveLoadKeys =
    " 新規| 削除|ﾌｫﾙﾀﾞ|ﾃﾞﾌｫﾙﾄ| 保存|$ 読込|$$$ヘルプ|メﾆｭｰ";
constexpr const char* kSelectKeys = " 新規| 削除|ﾌｫﾙﾀﾞ|ﾃﾞﾌｫﾙﾄ";

void MakeFolder(const std::string& folder) {
  std::error_code ec;
  std::filesystem::create_directories(folder, ec);
}

}  // namespace

DataSetScreen::DataSetScreen(ScreenContext& context) : ctx_(context), window_(context.windows) {}

bool DataSetScreen::Open(ChWindow* parent, DataSetMode mode) {
  if (open_) return false;
  open_ = true;
  mode_ = mode;
  if (mode_ == DataSetMode::Select) selected_.clear();
  if (base_.empty()) SetBase(DefaultDataSetBase(ctx_.env.DataFolder));
  window_.Init(parent, mode_ == DataSetMode::Select ? kDataSetSelectTitle : kDataSetSaveLoadTitle,
               winstyle::Framed, dslayout::Left, dslayout::Top, dslayout::Right, dslayout::Bottom);
  window_.keyHandler = [this](int key, ShiftState shift) { return Key(key, shift); };
  list_ = ChList{};
  list_.window = &window_;
  list_.columns = 1;
  list_.pageRows = dslayout::PageRows;
  Rescan();
  window_.Open();
  DrawAll();
  return true;
}

void DataSetScreen::SetBase(const std::string& folder) {
  base_ = WithTrailingSeparator(folder);
  MakeFolder(base_);
}

void DataSetScreen::Rescan() {
  folders_ = ListDataSetFolders(base_);
  summaries_.clear();
  for (const std::string& name : folders_) summaries_.push_back(ReadDataSetSummary(base_ + name + "/"));
  list_.count = static_cast<int>(folders_.size());
  list_.totalRows = list_.count;
  // A cursor left beyond the end moves back onto the last folder.
  while (list_.row + list_.top >= list_.totalRows && (list_.row > 0 || list_.top > 0)) {
    if (list_.top > 0)
      --list_.top;
    else
      --list_.row;
  }
}

void DataSetScreen::MoveCursor(int index) {
  if (index < 0 || index >= list_.totalRows) return;
  list_.SetRow(index);
  if (open_) DrawRows();
}

int DataSetScreen::CursorIndex() const {
  const int index = list_.row + list_.top;
  return index < static_cast<int>(folders_.size()) ? index : -1;
}

std::string DataSetScreen::FolderAt(int index) const {
  if (index < 0 || index >= static_cast<int>(folders_.size())) return {};
  // Listed names come from the base folder itself; the check keeps them there regardless.
  if (!IsPlainFolderName(folders_[index])) return {};
  return base_ + folders_[index] + "/";
}

// ---------------------------------------------------------------- keys

int DataSetScreen::Key(int key, ShiftState shift) {
  if (key == handler::ReactivateKey) {
    DrawAll();
    return handler::None;
  }
  ctx_.screen.ShowStatusBeep("");
  if (list_.HandleKey(key, shift)) {
    DrawRows();
    return handler::None;
  }
  const bool saveLoad = mode_ == DataSetMode::SaveLoad;
  switch (key) {
    case vk::F1:
      CreateFolder();
      break;
    case vk::F2:
      DeleteFolder();
      break;
    case vk::F3:
      ChooseBase();
      break;
    case vk::F4:
      SetBase(DefaultDataSetBase(ctx_.env.DataFolder));
      list_.Reset();
      Rescan();
      DrawRows();
      break;
    case vk::F5:
      if (saveLoad) Save();
      break;
    case vk::F7:
      if (saveLoad) Load();
      break;
    case vk::F11:
      if (saveLoad) ctx_.services.OpenHelp(kDataSetHelp);
      break;
    case vk::F12:
    case vk::Escape:
      selected_.clear();
      return Close();
    case vk::Return:
      if (saveLoad) break;
      selected_ = FolderAt(CursorIndex());
      if (selected_.empty()) break;
      return Close();
    default:
      break;
  }
  return handler::None;
}

int DataSetScreen::Close() {
  open_ = false;
  window_.Close();
  // The selector's opener learns from the closing code that the choice is made (or not:
  // then SelectedFolder() is empty).
  if (mode_ == DataSetMode::Select) ctx_.windows.SetClosingCode(kClosingDataSetSelector);
  return handler::Closed;
}

void DataSetScreen::Message(const char* text) {
  ctx_.services.Ask().MessageBox(MessageBoxKind::Ok, text);
}

void DataSetScreen::CreateFolder() {
  LineInputRequest request;
  request.prompt = "新規フォルダ作成";
  request.column = window_.x1 + dslayout::NameX;
  request.row = window_.y2 - 1;
  request.maxLength = 16;
  request.mode = inputmode::FreeText;
  const LineInputResult result = ctx_.services.Ask().AskLine(request);
  if (!result.Accepted() || result.text.empty()) return;
  // The name is typed by the operator: it may only name a folder inside the base folder.
  if (!IsPlainFolderName(result.text)) {
    ctx_.screen.ShowStatusBeep(kBadFolderName);
    return;
  }
  MakeFolder(base_ + result.text);
  Rescan();
  DrawRows();
}

void DataSetScreen::DeleteFolder() {
  const std::string folder = FolderAt(CursorIndex());
  if (folder.empty()) return;
  // The folder the running show lives in (or one holding it) is never emptied.
  if (HoldsRunningDataSet(folder, ctx_.env.DataFolder)) {
    ctx_.screen.ShowStatusBeep(kRunningDataSet);
    return;
  }
  if (!ctx_.services.Ask().Confirm("データを削除してもいいですか?")) return;
  if (!DeleteDataSetFolder(folder)) Message("削除に失敗しました");
  Rescan();
  DrawRows();
}

void DataSetScreen::ChooseBase() {
  auto chosen = ctx_.services.ChooseFolder("データフォルダの選択", base_);
  if (!chosen || chosen->empty()) return;
  SetBase(*chosen);
  list_.Reset();
  Rescan();
  DrawRows();
}

void DataSetScreen::Save() {
  const int index = CursorIndex();
  const std::string folder = FolderAt(index);
  if (folder.empty()) {
    ctx_.screen.ShowStatusBeep(kNoDataSetFolder);
    return;
  }
  Dialogs& ask = ctx_.services.Ask();
  if (!ask.Confirm("データを保存しますか?")) return;

  LineInputRequest request;
  request.column = window_.x1 + dslayout::TitleX + 1;
  request.row = window_.y1 + dslayout::FirstRow + list_.row;
  request.maxLength = kNameWidth - 1;
  request.mode = inputmode::FreeText;
  request.text = ReadSjisField(ctx_.env.Env.DataTitle, kNameWidth);
  const LineInputResult title = ask.AskLine(request);
  if (!title.Accepted()) return;

  // The title is saved with the set: the ENV record is written before it is copied. The
  // record is copied under the lock and written outside it, so frames never wait for the disk.
  EnvRecord record;
  ctx_.engine.WithLock([&](Composition&) {
    WriteSjisField(ctx_.env.Env.DataTitle, kNameWidth, title.text);
    PrepareEnvForSave(ctx_.env.Env, ctx_.env.EnvSaveInputFor(ctx_.runner.LastManualRun()));
    record = ctx_.env.Env;
  });
  const bool envSaved = WriteEnvFile(ctx_.env.DataFolder, record);
  ctx_.screen.ShowStatus("データを保存中です...");
  const int copied = envSaved ? CopyDataSetTo(ctx_.env.DataFolder, folder) : 0;
  ctx_.screen.ShowStatus("");
  Message(copied >= 1 ? "保存が完了しました" : "保存に失敗しました");
  Rescan();
  DrawRows();
}

void DataSetScreen::Load() {
  const std::string folder = FolderAt(CursorIndex());
  if (folder.empty()) {
    ctx_.screen.ShowStatusBeep(kNoDataSetFolder);
    return;
  }
  if (!ctx_.services.Ask().Confirm("データを読み込みますか?")) return;
  ctx_.screen.ShowStatus("データを読み込み中です...");

  // The set is read into copies of the tables first, so that the engine sees either the old
  // tables or the new ones, never a mixture, and never waits for the disk. The program
  // folder's files are replaced only once every table has been read.
  auto data = std::make_unique<ShowData>();
  EnvRecord env{};
  ctx_.engine.WithLock([&](Composition&) {
    *data = ctx_.data;
    env = ctx_.env.Env;
  });
  LoadAllResult result;
  if (LoadDataSetFrom(folder, ctx_.env.DataFolder, *data, env, result) == 0) {
    // Nothing was replaced: the current data set stays as it was, on disk and in memory.
    ctx_.screen.ShowStatus("");
    Message("読み込みに失敗しました");
    return;
  }
  std::string title;
  if (ReadDataSetTitle(folder, title)) WriteSjisField(env.DataTitle, kNameWidth, title);
  ctx_.engine.WithLock([&](Composition&) {
    ctx_.data = *data;
    ctx_.env.Env = env;
  });
  ctx_.env.BeepOn = result.Env.Beep;
  ctx_.screen.SetBeep(ctx_.env.BeepOn);
  ctx_.env.ReloadDataSetSettings();
  if (afterLoad) afterLoad(result);

  ctx_.screen.ShowStatus("");
  Message("読み込みが完了しました");
  Rescan();
  DrawRows();
}

// ---------------------------------------------------------------- drawing

void DataSetScreen::DrawAll() {
  const char* keys = mode_ == DataSetMode::Select ? kSelectKeys : kSaveLoadKeys;
  if (ctx_.screen.FuncKeyText() != keys) ctx_.screen.SetFuncKeys(keys);
  ChScreen& s = ctx_.screen;
  s.SetColors(color::HeaderC, color::WinBg);
  window_.WinLocate(dslayout::NameX, dslayout::HeaderRow);
  s.Print(" データフォルダ名 ");
  window_.WinLocate(dslayout::TitleX, dslayout::HeaderRow);
  s.Print(" データ名                更新日                  ");
  DrawRows();
}

void DataSetScreen::DrawRows() {
  ChScreen& s = ctx_.screen;
  const int width = window_.x2 - window_.x1 - dslayout::NameX;
  for (int pageRow = 0; pageRow < dslayout::PageRows; ++pageRow) {
    const int index = list_.top + pageRow;
    window_.WinLocate(dslayout::NameX, dslayout::FirstRow + pageRow);
    s.SetNormal();
    if (index >= static_cast<int>(folders_.size())) {
      s.PrintSpaces(width);
      continue;
    }
    if (pageRow == list_.row) s.SetBg(color::Cursor);
    s.Print(" ");
    s.PrintFmt("%-16s", LeadingPartWithin(folders_[index], 16));
    s.Print(" ");
    s.SetNormal();
    const DataSetSummary& summary = summaries_[index];
    if (summary.HasEnv) {
      s.PrintFmt("[%-20s]  ", summary.Title);
      s.Print(summary.Modified);
    } else {
      s.Print("データがありません");
    }
    window_.ClearToEol();
  }
  s.SetNormal();
}

}  // namespace qzt
