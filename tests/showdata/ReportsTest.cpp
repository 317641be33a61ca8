/*
 * Follows a report from command word to file: the word is parsed into a request, the request
 * selects a builder and the settings that shape its lines, and the bytes go to a path or leave a
 * Japanese error text. The building tests fill a new show in memory, open the settings read-only
 * on a temporary folder and compare with the single report functions or with fixed lines.
 */
#include "showdata/Reports.h"

#include <gtest/gtest.h>

#include "ReportTestSupport.h"
#include "TempFolder.h"
#include "util/FileIo.h"

namespace qzt {
namespace {

TEST(Reports, ParseReportKindWords) {
  struct Case {
    const char* word;
    ReportKind kind;
    int program;
  };
  const Case valid[] = {
      {"scenes", ReportKind::SceneNames, 0}, {"dump", ReportKind::SceneDump, 0},
      {"chases", ReportKind::Chases, 0},     {"cue1", ReportKind::CueProgram, 0},
      {"cue8", ReportKind::CueProgram, 7},   {"timetables", ReportKind::TimeTables, 0},
      {"annual", ReportKind::AnnualTimer, 0}, {"patch", ReportKind::Patch, 0},
  };
  // The number in a cue word counts from 1, the request's program from 0: "cue8" gives program 7.
  for (const Case& c : valid) {
    std::optional<ReportRequest> request = ParseReportKind(c.word);
    ASSERT_TRUE(request.has_value()) << c.word;
    EXPECT_EQ(request->kind, c.kind) << c.word;
    EXPECT_EQ(request->program, c.program) << c.word;
  }
  // The match is exact in case and length, and only 1 to 8 may follow "cue".
  for (const char* word : {"", "cue", "cue0", "cue9", "cue10", "Scenes", "scenes ", "patches"}) {
    EXPECT_FALSE(ParseReportKind(word).has_value()) << word;
  }
}

TEST(Reports, BuildReportPicksTheReportAndTheSettings) {
  auto show = NewShow();
  show->Cues.Lines[7][0].StartTime = 50;  // half a second
  TempFolder folder;
  EnvironmentData settings(folder.path(), SettingsAccess::ReadOnly);
  settings.Env.TimeUnit = 3;
  settings.ExChasePart = true;
  std::vector<std::string> cue8 =
      ReportLines(BuildReport(*ParseReportKind("cue8"), *show, settings));
  ASSERT_EQ(cue8.size(), 5u);
  EXPECT_EQ(cue8[0], "キュー・プログラム リスト  プログラムNo.:8  サイズ:1");
  // 50/100 s at 25 fps is 12.5 frames, which prints as frame 13.
  EXPECT_EQ(cue8[3].substr(0, 19), "   1.  00:00:00.13 ");  // 25 fps
  EXPECT_EQ(cue8[3].substr(cue8[3].size() - 14), "  |||||  |||||");

  EXPECT_EQ(BuildReport({ReportKind::Patch}, *show, settings), PatchReport(show->Patch));
  EXPECT_EQ(BuildReport({ReportKind::SceneDump}, *show, settings), SceneDumpReport(show->Scenes));
  // Indexes 0 to 7 have a report; 8 yields an empty text.
  EXPECT_EQ(BuildReport({ReportKind::CueProgram, 8}, *show, settings), "");
}

TEST(Reports, WriteReportWritesTheBytesOrSaysWhyNotInJapanese) {
  auto show = NewShow();
  TempFolder folder;
  EnvironmentData settings(folder.path(), SettingsAccess::ReadOnly);
  // The left-over text proves that a successful write clears the error.
  std::string error = "stale";
  const std::string path = folder.Path("SCENES.TXT");
  ASSERT_TRUE(WriteReport({ReportKind::SceneNames}, *show, settings, path, error));
  EXPECT_EQ(error, "");
  EXPECT_EQ(ReadWholeFile(path), SceneNamesReport(show->Scenes));

  const std::string missing = folder.Path("no-such-folder/R.TXT");
  EXPECT_FALSE(WriteReport({ReportKind::Patch}, *show, settings, missing, error));
  EXPECT_EQ(error, "レポートファイルの出力に失敗しました: " + missing);
  EXPECT_FALSE(FileExists(missing));

  // The path itself is writable, so the absent file shows that a bad program number leaves nothing
  // on disk.
  EXPECT_FALSE(WriteReport({ReportKind::CueProgram, 9}, *show, settings, folder.Path("C.TXT"), error));
  EXPECT_EQ(error, "不正なプログラムNo.です");
  EXPECT_FALSE(FileExists(folder.Path("C.TXT")));
}

}  // namespace
}  // namespace qzt
