#include "screens/MainMenu.h"

#include <charconv>
#include <string_view>

#include "showdata/DataSetFiles.h"
#include "showdata/Reports.h"
#include "ui/HandlerResult.h"
#include "ui/ScreenGeometry.h"
#include "ui/VirtualKeys.h"

namespace qzt {
namespace {

constexpr const char* kPage1Keys =
    "シーン|チｪｲｽ|キュー|年ﾀｲﾏｰ|内ｸﾛｯｸ|時ｺｰﾄﾞ|ﾄﾘｶﾞｰ|年ﾀｲﾏｰ| 設定|その他|ヘルプ| 終了";
constexpr const char* kPage2Keys = " ｼｽﾃﾑ|パッチ|Ch属性|出制限|外応答|$$ 表示|$$ヘルプ|メﾆｭｰ";
constexpr const char* kPage3Keys = "データ|$音管理|DMXHDR|時CD発|$$$$$ヘルプ|メﾆｭｰ";

// Ids of the data menu's items.
constexpr int kDataRwItem = 1;
constexpr int kReportItemBase = 1000;  // + report tag
constexpr int kInitAllDataItem = 2001;
constexpr int kInitAllCuesItem = 2002;
constexpr int kInitOneCueItem = 2003;
// Ids of the display menu's items.
constexpr int kFontBigItem = 1;
constexpr int kFontSmallItem = 2;
constexpr int kWallItem = 3;
constexpr int kColorItemBase = 100;  // + colour code

struct ColorChoice {
  const char* caption;
  int code;
};
// The colours the display menu offers, in its order.
constexpr ColorChoice kColorChoices[] = {
    {"ウィンドウの背景", color::WinBg},
    {"ウィンドウの文字", color::WinFg},
    {"ウィンドウの強調文字", color::WinHiFg},
    {"アクティブウィンドウのタイトルバー", color::TitleAct},
    {"アクティブウィンドウの枠", color::FrameAct},
    {"非アクティブウィンドウのタイトルバー", color::TitleNeg},
    {"非アクティブウィンドウの枠", color::FrameNeg},
    {"タイトルバーの文字", color::TitleFg},
    {"画面の背景", color::ScreenBg},
};

const char* ReportDialogTitle(int tag) {
  switch (tag) {
    case 0: return "シーン名一覧のレポート出力";
    case 1: return "シーン・データのダンプ出力";
    case 2: return "チェイス・データ一覧のレポート出力";
    case 4: return "時間表のレポート出力";
    case 5: return "年間タイマーのレポート出力";
    case 6: return "パッチ一覧のレポート出力";
    default: return "キューデータのレポート出力";
  }
}

std::optional<ReportRequest> ReportForTag(int tag) {
  switch (tag) {
    case 0: return ReportRequest{ReportKind::SceneNames, 0};
    case 1: return ReportRequest{ReportKind::SceneDump, 0};
    case 2: return ReportRequest{ReportKind::Chases, 0};
    case 4: return ReportRequest{ReportKind::TimeTables, 0};
    case 5: return ReportRequest{ReportKind::AnnualTimer, 0};
    case 6: return ReportRequest{ReportKind::Patch, 0};
    default:
      if (tag >= 100 && tag < 100 + kCuePrograms) return ReportRequest{ReportKind::CueProgram, tag - 100};
      return std::nullopt;
  }
}

}  // namespace

MainMenu::MainMenu(ScreenContext& context, ChWindow& mainWindow, MainMenuActions& actions)
    : ctx_(context), mainWindow_(mainWindow), actions_(actions) {}

void MainMenu::InstallPage(int page) {
  page_ = (page >= 1 && page <= 3) ? page : 1;
  mainWindow_.keyHandler = [this](int key, ShiftState) {
    switch (page_) {
      case 2: return Page2Key(key);
      case 3: return Page3Key(key);
      default: return Page1Key(key);
    }
  };
}

int MainMenu::InfoRow() const {
  int keyRow = ctx_.screen.KeyBarRow();
  return keyRow > 0 ? keyRow - 1 : -1;
}

void MainMenu::DrawPage() {
  ChScreen& s = ctx_.screen;
  int row = InfoRow();
  if (row >= 0) {
    s.SetColors(color::TitleFg, color::HeaderG);
    if (page_ == 1) {
      s.Locate(1, row);
      s.PrintFmt("%-28s", " 編集");
      s.Locate(30, row);
      s.PrintFmt("%-28s", " 実行");
    } else {
      s.Locate(1, row);
      s.PrintFmt("%-57s", page_ == 2 ? " 設定" : " その他");
    }
    s.SetNormal();
  }
  s.SetFuncKeys(page_ == 1 ? kPage1Keys : page_ == 2 ? kPage2Keys : kPage3Keys);
}

void MainMenu::DrawClosing() {
  ChScreen& s = ctx_.screen;
  mainWindow_.Clear();
  int row = InfoRow();
  if (row >= 0) {
    s.SetColors(color::WinNgFg, color::ScreenBg);
    s.Locate(1, row);
    s.PrintSpaces(57);
  }
  s.SetFuncKeys("");
}

void MainMenu::ClearInfoLine() {
  int row = InfoRow();
  if (row >= 0) ctx_.screen.ClearRow(row);
}

void MainMenu::Message(const std::string& text) {
  ctx_.services.Ask().MessageBox(MessageBoxKind::Ok, text);
}

int MainMenu::Page1Key(int key) {
  switch (key) {
    case handler::ReactivateKey:
      DrawPage();
      return handler::None;
    case vk::F1:
      actions_.OpenSceneEditor();
      break;
    case vk::F2:
      actions_.OpenChaseEditor();
      break;
    case vk::F3:
      actions_.OpenCueEditor();
      break;
    case vk::F4:
      actions_.OpenAnnualTimerEditor();
      break;
    case vk::F5:
    case vk::F6:
    case vk::F7:
      actions_.OpenRunScreen(key - vk::F5 + 1);
      break;
    case vk::F8:
      actions_.OpenTimeTableRunScreen();
      break;
    case vk::F9:
      ClearInfoLine();
      return handler::MainMenuPage1 - 1;  // -102: page 2
    case vk::F10:
      ClearInfoLine();
      return handler::MainMenuPage3;
    case vk::F11:
      ctx_.services.OpenHelp(kHelpContents);
      return handler::None;
    case vk::F12:
      return handler::Quit;
    default:
      return handler::None;
  }
  // A key that left a screen open over the main window clears the information line.
  if (ctx_.windows.Active() != &mainWindow_) ClearInfoLine();
  return handler::None;
}

int MainMenu::Page2Key(int key) {
  switch (key) {
    case handler::ReactivateKey:
      DrawPage();
      return handler::None;
    case vk::F1:
      actions_.OpenSystemSettings();
      break;
    case vk::F2:
      actions_.OpenOutputSettings(OutputTable::Patch);
      break;
    case vk::F3:
      actions_.OpenOutputSettings(OutputTable::Attributes);
      break;
    case vk::F4:
      actions_.OpenOutputSettings(OutputTable::Limits);
      break;
    case vk::F5:
      actions_.OpenEventResponseScreen();
      break;
    case vk::F8:
      ShowDisplayMenu();
      break;
    case vk::F11:
      ctx_.services.OpenHelp(kHelpSettingsPage);
      return handler::None;
    case vk::F12:
    case vk::Escape:
      ClearInfoLine();
      return handler::MainMenuPage1;
    default:
      return handler::None;
  }
  if (ctx_.windows.Active() != &mainWindow_) ClearInfoLine();
  return handler::None;
}

int MainMenu::Page3Key(int key) {
  if (key == handler::ReactivateKey) {
    DrawPage();
    return handler::None;
  }
  ctx_.screen.ShowStatusBeep("");
  switch (key) {
    case vk::F1:
      ShowDataMenu();
      break;
    case vk::F3:
      actions_.OpenSoundFileScreen();
      break;
    case vk::F4:
      actions_.OpenRecorderScreen();
      break;
    case vk::F5:
      actions_.OpenTimecodeGeneratorScreen();
      break;
    case vk::F11:
      ctx_.services.OpenHelp(kHelpOtherPage);
      return handler::None;
    case vk::F12:
    case vk::Escape:
      ClearInfoLine();
      return handler::MainMenuPage1;
    default:
      return handler::None;
  }
  if (ctx_.windows.Active() != &mainWindow_) ClearInfoLine();
  return handler::None;
}

// ---------------------------------------------------------------- the data menu

void MainMenu::ShowDataMenu() {
  DesktopMenuItem cues{"キューデータ", -1, true, {}};
  for (int p = 1; p <= kCuePrograms; ++p)
    cues.children.push_back({"プログラム (&" + std::to_string(p) + ")", kReportItemBase + 99 + p, true, {}});
  std::vector<DesktopMenuItem> items = {
      {"データの保存/読み込み...", kDataRwItem, true, {}},
      {"レポート出力", -1, true,
       {{"シーン名一覧", kReportItemBase + 0, true, {}},
        {"シーンデータのダンプ", kReportItemBase + 1, true, {}},
        {"チェイス・データ一覧", kReportItemBase + 2, true, {}},
        cues,
        {"時間表", kReportItemBase + 4, true, {}},
        {"年間タイマー", kReportItemBase + 5, true, {}},
        {"パッチ一覧", kReportItemBase + 6, true, {}}}},
      {"データの初期化", -1, true,
       {{"全データを消去・初期化", kInitAllDataItem, true, {}},
        {"全キュー・プログラムを消去・初期化", kInitAllCuesItem, true, {}},
        {"指定キュー・プログラムを消去・初期化", kInitOneCueItem, true, {}}}},
  };
  int id = ctx_.services.ShowDesktopMenu(items, kHelpDataMenu);
  if (id == kDataRwItem) {
    actions_.OpenDataSetManager();
  } else if (id >= kReportItemBase && id < kReportItemBase + 200) {
    WriteReport(id - kReportItemBase);
  } else if (id == kInitAllDataItem) {
    InitialiseAllData();
  } else if (id == kInitAllCuesItem) {
    InitialiseAllCuePrograms();
  } else if (id == kInitOneCueItem) {
    InitialiseOneCueProgram();
  }
}

void MainMenu::WriteReport(int tag) {
  auto request = ReportForTag(tag);
  if (!request) return;
  FileDialogRequest dialog;
  dialog.title = ReportDialogTitle(tag);
  dialog.folder = ctx_.env.DataFolder;
  dialog.filter = "レポートファイル (*.txt)|*.TXT";
  dialog.defaultExt = "TXT";
  dialog.overwritePrompt = true;
  auto path = ctx_.services.ChooseSaveFile(dialog);
  if (!path) return;
  std::string error;
  // The tables are read while the engine may play them; hold it for the build.
  bool ok = ctx_.engine.WithLock([&](Composition&) {
    return qzt::WriteReport(*request, ctx_.data, ctx_.env, *path, error);
  });
  if (!ok) {
    ctx_.screen.ShowStatusBeep(error);
    return;
  }
  Message(kReportWrittenMessage);
  if (!ctx_.env.Editor.empty()) ctx_.services.OpenWithEditor(ctx_.env.Editor, *path);
}

void MainMenu::InitialiseAllData() {
  Dialogs& ask = ctx_.services.Ask();
  if (!ask.Confirm("現在のデータを全て初期化しますか?")) return;
  if (!ask.Confirm("本当に初期化していいですか?")) return;
  std::string failed;
  bool ok = ctx_.engine.WithLock([&](Composition&) {
    return ctx_.env.InitialiseDataSet(ctx_.data, ctx_.runner.LastManualRun(), &failed);
  });
  if (!ok) {
    // The files were left as they were: saying "initialised" would be untrue.
    ctx_.screen.ShowStatusBeep("保存に失敗しました: " + failed);
    return;
  }
  Message("データを初期化しました");
}

void MainMenu::InitialiseAllCuePrograms() {
  if (!ctx_.services.Ask().Confirm("全てのキュー・プログラムを消去・初期化しますか?")) return;
  bool ok = ctx_.engine.WithLock(
      [&](Composition&) { return qzt::InitialiseAllCuePrograms(ctx_.env.DataFolder, ctx_.data); });
  if (!ok) {
    ctx_.screen.ShowStatusBeep("保存に失敗しました");
    return;
  }
  Message("全キュー・プログラムを初期化しました");
}

void MainMenu::InitialiseOneCueProgram() {
  auto answer = ctx_.services.AskText("指定キューを消去・初期化", "キュー・プログラム No.(1～8)");
  if (!answer || answer->empty()) return;
  int n = 0;
  auto [end, ec] = std::from_chars(answer->data(), answer->data() + answer->size(), n);
  if (ec != std::errc() || end != answer->data() + answer->size() || n < 1 || n > kCuePrograms) {
    ctx_.screen.ShowStatusBeep("不正なプログラムNo.です");
    return;
  }
  std::string number = std::to_string(n);
  if (!ctx_.services.Ask().Confirm("キュー" + number + "を消去・初期化しますか?")) return;
  bool ok = ctx_.engine.WithLock([&](Composition&) {
    return InitialiseCueProgram(ctx_.env.DataFolder, ctx_.data, n - 1);
  });
  if (!ok) {
    ctx_.screen.ShowStatusBeep("保存に失敗しました");
    return;
  }
  Message("キュー・プログラム" + number + "を初期化しました");
}

// ---------------------------------------------------------------- the display menu

bool MainMenu::CanEnlargeFont() const {
  return ctx_.screen.FontSize() <= MaxFontSize(ctx_.services.DesktopWidth()) - 2;
}

bool MainMenu::CanReduceFont() const { return ctx_.screen.FontSize() > 13; }

void MainMenu::ShowDisplayMenu() {
  DesktopMenuItem colors{"表示色(&C)", -1, true, {}};
  for (const auto& c : kColorChoices) colors.children.push_back({c.caption, kColorItemBase + c.code, true, {}});
  std::vector<DesktopMenuItem> items = {
      {"表示フォントを大きくする (&U)", kFontBigItem, CanEnlargeFont(), {}},
      {"表示フォントを小さくする (&D)", kFontSmallItem, CanReduceFont(), {}},
      colors,
      {"背景画像(&G)", kWallItem, true, {}},
  };
  int id = ctx_.services.ShowDesktopMenu(items, kHelpDisplayMenu);
  if (id == kFontBigItem) {
    ChangeFontSize(+2);
  } else if (id == kFontSmallItem) {
    ChangeFontSize(-2);
  } else if (id == kWallItem) {
    ChooseWallpaper();
  } else if (id >= kColorItemBase) {
    ChangeColor(id - kColorItemBase);
  }
}

void MainMenu::ChangeFontSize(int delta) {
  int size = ctx_.screen.FontSize();
  int next = delta > 0 ? LargerFontSize(size, ctx_.services.DesktopWidth()) : SmallerFontSize(size);
  if (next == size) return;
  ctx_.screen.SetFontSize(next);
  ctx_.services.ScreenLookChanged();
}

void MainMenu::ChangeColor(int colorCode) {
  auto chosen = ctx_.services.ChooseColor(ctx_.screen.ColorOf(colorCode));
  if (!chosen || !ctx_.screen.Colors().Set(colorCode, *chosen)) return;
  ctx_.screen.InvalidateAll();
  ctx_.services.ScreenLookChanged();
}

void MainMenu::ChooseWallpaper() {
  FileDialogRequest dialog;
  dialog.title = "背景画像の指定";
  dialog.folder = ctx_.env.DataFolder;
  dialog.filter = "背景画像ファイル (*.bmp)|*.BMP";
  dialog.defaultExt = "bmp";
  auto path = ctx_.services.ChooseOpenFile(dialog);
  if (!path) return;
  std::string file = *path;
  if (ctx_.env.MakeAbsoluteFileName(file)) {
    ctx_.env.WallImage = file;
    ctx_.services.WallpaperChanged(file);
  } else {
    ctx_.services.WallpaperChanged("");  // the old picture is dropped; the setting stays
  }
  mainWindow_.Open();
  DrawPage();
}

}  // namespace qzt
