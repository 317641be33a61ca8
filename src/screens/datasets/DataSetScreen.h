#pragma once
// The data-set manager "データの保存/読み込み": lists the saved data sets (folders under a
// base folder) with their titles and dates, makes and deletes folders, saves the current
// data set into a folder and loads one back. In its second mode, "データの選択", it only
// picks a folder for the cue editor, which reads SelectedFolder() after the screen closed
// with closing code kClosingDataSetSelector.
#include <functional>
#include <string>
#include <vector>

#include "screens/ScreenContext.h"
#include "showdata/DataSetFiles.h"
#include "showdata/datasets/DataSetFolders.h"
#include "ui/ChList.h"
#include "ui/ChWindow.h"

namespace qzt {

inline constexpr const char* kDataSetSaveLoadTitle = "データの保存/読み込み";
inline constexpr const char* kDataSetSelectTitle = "データの選択";
inline constexpr const char* kNoDataSetFolder = "データフォルダがありません";
inline constexpr const char* kBadFolderName = "そのフォルダ名は使えません";
inline constexpr const char* kRunningDataSet = "実行中のデータは削除できません";
inline constexpr int kDataSetHelp = 1025;

enum class DataSetMode { SaveLoad = 0, Select = 1 };

namespace dslayout {
constexpr int Left = 4, Top = 1, Right = 72, Bottom = 24;
constexpr int HeaderRow = 1;  // window rows
constexpr int FirstRow = 2;
constexpr int PageRows = 20;
constexpr int NameX = 1;   // " %-16s " cell of the folder name
constexpr int TitleX = 19;  // title and date
}  // namespace dslayout

class DataSetScreen {
 public:
  explicit DataSetScreen(ScreenContext& context);
  DataSetScreen(const DataSetScreen&) = delete;
  DataSetScreen& operator=(const DataSetScreen&) = delete;

  // False (nothing happens) while the screen is open.
  bool Open(ChWindow* parent, DataSetMode mode);
  bool IsOpen() const { return open_; }
  ChWindow* Window() { return open_ ? &window_ : nullptr; }

  // The folder the last selector closed with (full path with '/'), or empty.
  const std::string& SelectedFolder() const { return selected_; }
  // The base folder, kept for the whole run (with '/').
  const std::string& BaseFolder() const { return base_; }
  const std::vector<std::string>& Folders() const { return folders_; }
  // Puts the cursor on list row `index` (tests and clicks).
  void MoveCursor(int index);

  // Called after a load replaced the tables in memory, with the engine unlocked: the
  // application applies what follows the data set (runner start values, inputs, area).
  std::function<void(const LoadAllResult&)> afterLoad;

  int Key(int key, ShiftState shift);

 private:
  int CursorIndex() const;
  std::string FolderAt(int index) const;  // base + name + '/', or empty
  void Rescan();
  void DrawAll();
  void DrawRows();
  void CreateFolder();
  void DeleteFolder();
  void ChooseBase();
  void SetBase(const std::string& folder);
  void Save();
  void Load();
  int Close();
  void Message(const char* text);

  ScreenContext& ctx_;
  ChWindow window_;
  ChList list_;
  DataSetMode mode_ = DataSetMode::SaveLoad;
  bool open_ = false;
  std::string base_;
  std::string selected_;
  std::vector<std::string> folders_;
  std::vector<DataSetSummary> summaries_;  // read at each rescan, not at each redraw
};

}  // namespace qzt
