#include "screens/editors/cue/CueEditor.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "screens/editors/cue/CueEditorFixture.h"
#include "screens/editors/cue/CueEditorTexts.h"
#include "screens/editors/cue/CueProgramEdits.h"
#include "util/ShiftJis.h"
#include "util/TextFormat.h"

namespace qzt {
namespace {

constexpr int kListLeft = 3;  // window x1 + 2
constexpr int kFirstRow = 3;

class CueEditorTest : public testing::Test, public CueEditorFixture {
 protected:
  void At(int line, int field) { editor.MoveCursor(line, field); }
  std::string RowText(int pageRow, int x, int count) { return Text(kListLeft + x, kFirstRow + pageRow, count); }
  bool ScreenShows(const std::string& text) {
    for (int r = 0; r < kGridRows; ++r)
      if (Row(r).find(text) != std::string::npos) return true;
    return false;
  }
};

TEST_F(CueEditorTest, TypedSceneLineOnAnEmptyProgramIsSavedOnClose) {
  data->Cues.Lines[0][0].Type = CueTypeEmpty;  // an empty program shows one row
  Open();
  EXPECT_EQ(editor.List().totalRows, 1);
  EXPECT_TRUE(ScreenShows("キュー・プログラムの編集"));
  At(0, 5);
  EXPECT_EQ(screen.FuncKeyText(), " ｼｰﾝ| ﾁｪｲｽ|その他| ｺﾒﾝﾄ|テスト|$$区切り|行挿入|行削除|ヘルプ|メﾆｭｰ");
  Key(vk::F1);  // scene: the cursor goes on to the part
  EXPECT_EQ(PackedCopy(L(0).Type), CueTypeScene);
  EXPECT_EQ(editor.List().totalRows, 2);
  EXPECT_EQ(editor.CursorField(), 6);
  Key(vk::F2);  // part B
  Ask().TypeLine("2.5");
  Key('2');  // fade 2.5 s
  Key(vk::F3);  // curve C
  Ask().TypeLine("77");
  Key('7');  // scene 77 does not exist: created after the question
  EXPECT_EQ(editor.CursorField(), 10);
  const int slot = data->FindScene(77);
  ASSERT_GE(slot, 0);
  EXPECT_EQ(data->Scenes.Slots[slot].Name[0], '\x01');
  EXPECT_EQ(Ask().Log().back().text, "新規シーン ?");
  EXPECT_EQ(RowText(0, 20, 36), "ｼｰﾝ   B FT:  2.5:C No.  77 ____ ____");

  Key(vk::F12);
  EXPECT_FALSE(editor.IsOpen());
  const CueLine saved = SavedLine(0, 0);
  EXPECT_EQ(PackedCopy(saved.Type), CueTypeScene);
  const uint8_t expected[12] = {'B', 125, 0, 0, 0, 'C', static_cast<uint8_t>(slot),
                                static_cast<uint8_t>(slot >> 8), 0xFF, 0xFF, 0xFF, 0xFF};
  EXPECT_EQ(std::memcmp(saved.Param, expected, sizeof expected), 0);
  // The new scene went into the SCN file at once.
  auto scn = ReadWholeFile(DataFilePath(folder.path(), DataFile::Scn));
  ASSERT_TRUE(scn);
  EXPECT_EQ((*scn)[slot * sizeof(SceneRecord) + 2], '\x01');
}

TEST_F(CueEditorTest, ChaseLineKeys) {
  Lines({10});
  data->Chases.Records[4].StepCount = 2;
  Open();
  At(0, 5);
  Key(vk::F2);  // a chase line without a chase
  EXPECT_EQ(PackedCopy(L(0).Type), CueTypeChaseFade);
  Key(vk::F4);  // part D needs the extended chase parts: refused
  EXPECT_EQ(L(0).Param[0], 'A');
  Key('C');
  EXPECT_EQ(L(0).Param[0], 'C');
  At(0, 9);
  Ask().TypeLine("3");
  Key('3');  // chase 3 is empty
  EXPECT_EQ(Status(), "サイズが０です");
  EXPECT_EQ(PackedCopy(L(0).Type), CueTypeChaseFade);
  Ask().TypeLine("5");
  Key('5');
  EXPECT_EQ(PackedCopy(L(0).Type), CueTypeChase);
  EXPECT_EQ(ParamI16(L(0).Param + 6), 4);
  EXPECT_EQ(editor.CursorField(), 10);
  Ask().TypeLine("0.51");
  Key('0');  // step time: floor(s x 50 + 0.05)
  EXPECT_EQ(ParamU16(L(0).Param + 8), 25);
  Key(kKeyFadeUp, shift::Shift);  // cross time + 5 ticks
  EXPECT_EQ(ParamU16(L(0).Param + 10), 5);
  At(0, 13);
  Key(vk::F2);  // reverse
  Key('S');     // once
  EXPECT_EQ(L(0).Param[13], 0x11);
  At(0, 9);
  Key(vk::Delete);  // no chase: back to a chase-fade line
  EXPECT_EQ(PackedCopy(L(0).Type), CueTypeChaseFade);
  EXPECT_EQ(ParamI16(L(0).Param + 6), -1);
  Key(vk::F1, shift::Shift);  // the field entry is undone, the cursor goes back
  EXPECT_EQ(PackedCopy(L(0).Type), CueTypeChase);
  EXPECT_EQ(ParamI16(L(0).Param + 6), 4);
  EXPECT_EQ(editor.CursorField(), 9);
}

// F8 opens the chase editor on the line's chase; a line without one opens it with none
// chosen, so that no step goes into a chase the line never named.
TEST_F(CueEditorTest, ChaseEditorOpensOnTheLinesChaseOrOnNone) {
  Lines({10, 20});
  data->Chases.Records[6].StepCount = 1;
  Open();
  At(0, 5);
  Key(vk::F2);  // line 0: a chase line without a chase
  At(1, 5);
  Key(vk::F2);
  Ask().TypeLine("7");
  At(1, 9);
  Key('7');
  ASSERT_EQ(ParamI16(L(1).Param + 6), 6);
  for (int line : {0, 1}) {
    At(line, 9);
    Key(vk::F8);
    ChildClosed();
  }
  EXPECT_EQ(links.calls, (std::vector<std::string>{"chase-editor -1", "chase-editor 6"}));
}

TEST_F(CueEditorTest, OtherTypesComeFromTheMenuAndTheirFieldsFromKeys) {
  Lines({10, 20});
  editor.SetLastOpenPort([] { return 2; });
  Open();
  At(1, 5);
  Key(vk::F3);
  ASSERT_NE(windows.Active(), editor.Window());
  EXPECT_TRUE(ScreenShows("その他のキュータイプ"));
  Key('5');  // "MIDIメッセージ"
  EXPECT_EQ(windows.Active(), editor.Window());
  EXPECT_EQ(PackedCopy(L(1).Type), CueTypeMidi);
  EXPECT_EQ(editor.CursorField(), 6);
  Key(vk::F3);  // control change
  Ask().TypeLine("16");
  Key('1');
  Ask().TypeLine("64");
  Key('6');
  EXPECT_EQ(std::vector<uint8_t>(L(1).Param, L(1).Param + 3), (std::vector<uint8_t>{0xB0, 15, 64}));

  At(1, 5);
  Key(vk::F3);
  Key('E');  // the 15th item: "RS-232C ﾊﾞｲﾅﾘｰ送出"
  EXPECT_EQ(PackedCopy(L(1).Type), CueTypeSerialBinary);
  Ask().TypeLine("3");
  Key('3');  // beyond the highest open port
  EXPECT_EQ(Status(), "範囲を超えています");
  Ask().TypeLine("2");
  Key('2');
  EXPECT_EQ(L(1).Param[0], 1);
  Ask().TypeLine("0d 0A 7f");
  Key(vk::F1);
  EXPECT_EQ(std::vector<uint8_t>(L(1).Param, L(1).Param + 5), (std::vector<uint8_t>{1, 3, 0x0D, 0x0A, 0x7F}));
  EXPECT_EQ(RowText(1, 20, 34), "RS232 BIN    ADR:2 DT:0D 0A 7F    ");

  // The synchronised sound is offered on line 0 only.
  At(1, 5);
  Key(vk::F3);
  Refresh();  // the menu draws its items
  EXPECT_TRUE(ScreenShows("サウンド再生"));
  EXPECT_FALSE(ScreenShows("同期サウンド指定"));
  Key(vk::Escape);
  EXPECT_EQ(windows.Active(), editor.Window());
  EXPECT_EQ(PackedCopy(L(1).Type), CueTypeSerialBinary);
  At(0, 5);
  Key(vk::F3);
  Refresh();
  EXPECT_TRUE(ScreenShows("同期サウンド指定"));
}

TEST_F(CueEditorTest, TextFieldsFileChoiceShiftBarAndClick) {
  Lines({10, 20, 30});
  SetCueType(L(0), CueTypeComment);
  SetCueType(L(1), CueTypeXvs1100);
  SetCueType(L(2), CueTypeSound);
  env.SoundList = {"INTRO.WAV", "BELL.MP3"};
  Open();
  At(0, 6);
  EXPECT_EQ(screen.FuncKeyText(), " 入力|$$$$$$$行挿入|行削除|ヘルプ|メﾆｭｰ");
  Ask().TypeLine("開演ベル");
  Key(vk::F1);
  EXPECT_EQ(ReadSjisField(reinterpret_cast<const char*>(L(0).Param), kCueParamWidth), "開演ベル");
  At(1, 7);
  Ask().TypeLine("pwr");
  Key(vk::F1);
  Ask().TypeLine("on1");
  Key('O');  // the parameter has no key bar: typing starts it
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(L(1).Param + 1), 9), std::string("PWRON1\0\0\0", 9));
  At(2, 6);
  Key(vk::F1);
  Key('2');  // BELL.MP3
  EXPECT_EQ(FieldBytes(L(2).Param, kCueParamWidth), "BELL.MP3");
  EXPECT_EQ(RowText(2, 20, 34), "サウンド再生 File:BELL.MP3        ");

  Key(vk::Shift, shift::Shift);
  EXPECT_EQ(screen.FuncKeyText(), kCueShiftBarNumbers);  // cursor on the cue number after the entry
  router.KeyUp(vk::Shift, shift::None);
  EXPECT_EQ(screen.FuncKeyText(), " ﾌﾟﾛ選| 名前| 複写|ﾓｰﾄﾞ換| 選択| 確定|切取り| 貼付|行挿入|行削除|ヘルプ|メﾆｭｰ");

  // A click on the row of line 1 under the operation column puts the cursor there.
  editor.Mouse(kListLeft + 43, kFirstRow + 1, MouseButton::Left, shift::None);
  EXPECT_EQ(editor.CursorLine(), 1);
  EXPECT_EQ(editor.CursorField(), 7);

  // A recording name of 16 bytes fills its field whole, before the repeat count.
  SetCueType(L(2), CueTypeDmxPlay);
  env.DmxHdrList = {"ABCDEFGHIJKL.DAT"};
  At(2, 6);
  Key(vk::F1);
  Key('1');
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(L(2).Param), 16), "ABCDEFGHIJKL.DAT");
  EXPECT_EQ(L(2).Param[16], 1);
}

TEST_F(CueEditorTest, InsertAndDeleteInBothFormsAreUndone) {
  struct Case {
    const char* name;
    int field;
    int key;
    ShiftState shift;
    int code;
  };
  const Case cases[] = {
      {"insert contents", 5, vk::F9, shift::None, 4},
      {"delete contents", 5, vk::F10, shift::None, 3},
      {"insert contents, times kept", 5, vk::F9, shift::Shift, 6},
      {"delete contents, times kept", 5, vk::F10, shift::Shift, 5},
      {"delete numbered line", 0, vk::F10, shift::Shift, 7},
  };
  Lines({10, 20, 30, 40, 50});
  Open();
  for (const Case& c : cases) {
    const auto before = Program();
    At(2, c.field);
    Key(c.key, c.shift);
    EXPECT_EQ(editor.UndoRecord().code, c.code) << c.name;
    EXPECT_FALSE(SameProgram(before)) << c.name;
    if (c.code != 7) {
      for (int i = 0; i < 6; ++i) EXPECT_EQ(PackedCopy(L(i).CueNo), PackedCopy(before[i].CueNo)) << c.name;
    }
    Key(vk::F1, shift::Shift);
    EXPECT_TRUE(SameProgram(before)) << c.name;
    Key(vk::F1, shift::Shift);  // one step only
    EXPECT_EQ(Status(), "これ以上戻せません") << c.name;
  }
  // A key in between starts a new record: the deletion is no longer undone at another line.
  const auto before = Program();
  At(1, 5);
  Key(vk::F10);
  Key(vk::Down);
  Key(vk::F1, shift::Shift);
  EXPECT_EQ(Status(), "これ以上戻せません");
  EXPECT_EQ(data->CueProgramSize(0), 4);
  (void)before;
}

TEST_F(CueEditorTest, PointEntryInsertsANumberedLineBetweenItsNeighbours) {
  Lines({100, 120, 130});
  Open();
  At(2, 0);  // cue 13.0 after 12.0
  Ask().TypeLine(".5");
  Key(0xBE);
  EXPECT_EQ(PackedCopy(L(2).CueNo), 125u);
  EXPECT_EQ(PackedCopy(L(2).Type), CueTypeBlank);
  EXPECT_EQ(PackedCopy(L(2).StartTime), PackedCopy(L(1).StartTime));
  EXPECT_EQ(PackedCopy(L(3).CueNo), 130u);
  EXPECT_EQ(editor.UndoRecord().code, 8);

  L(2).CueNo = 123;  // now the cursor line is cue 12.3
  Ask().TypeLine(".5");
  Key(0xBE);
  EXPECT_EQ(Status(), "範囲を超えています");
  EXPECT_EQ(data->CueProgramSize(0), 4);

  // Shift+F9 asks for the number with the previous whole number as prompt.
  Ask().TypeLine("12.2");
  Key(vk::F9, shift::Shift);
  EXPECT_EQ(Ask().Log().back().request.prompt, "  12.");
  EXPECT_EQ(PackedCopy(L(2).CueNo), 122u);

  // A cue number alone jumps to its line; an unknown one is refused.
  Ask().TypeLine("13");
  Key('1');
  EXPECT_EQ(editor.CursorLine(), 4);
  Key(vk::F1, shift::Shift);  // the jump is undone
  EXPECT_EQ(editor.CursorLine(), 2);
  Ask().TypeLine("13");
  Key('1');
  Ask().TypeLine("14");
  Key('1');
  EXPECT_EQ(Status(), "範囲を超えています");
  EXPECT_EQ(editor.CursorLine(), 4);
}

TEST_F(CueEditorTest, RenumberingAndSortKeepTheirPromises) {
  Lines({10, 15, 40, 41});
  L(0).StartTime = 300;
  L(1).StartTime = 100;
  L(2).StartTime = 300;
  L(3).StartTime = 100;
  Open();
  At(0, 1);
  Key(vk::F7);  // time sort: equal times keep their order, numbers stay in place
  std::string order;
  for (int i = 0; i < 4; ++i) order += static_cast<char>(L(i).Param[0]);
  EXPECT_EQ(order, "bdac");
  EXPECT_EQ(PackedCopy(L(1).CueNo), 15u);
  Key(vk::F8, shift::Shift);
  for (int i = 0; i < kCueLinesCompatible; ++i) ASSERT_EQ(PackedCopy(L(i).CueNo), 10u * (i + 1)) << i;
}

TEST_F(CueEditorTest, ReversedCueNumbersAreOfferedForRenumberingOnOpening) {
  Lines({10, 20, 15, 30});
  Open();
  EXPECT_EQ(editor.CursorLine(), 2);
  Ask().AnswerYes();
  Refresh();
  EXPECT_EQ(Ask().Log().back().text, "行No.逆転。これ以降をReNo.しますか?");
  EXPECT_EQ(PackedCopy(L(1).CueNo), 20u);
  EXPECT_EQ(PackedCopy(L(2).CueNo), 30u);
  EXPECT_EQ(PackedCopy(L(kCueLinesCompatible - 1).CueNo), 10u * kCueLinesCompatible);
  const auto after = Ask().Log().size();
  Refresh();  // asked once
  EXPECT_EQ(Ask().Log().size(), after);
}

TEST_F(CueEditorTest, TimeFields) {
  Lines({10, 20, 30});
  env.Env.TimeUnit = 2;  // 30 frames
  Open();
  At(1, 4);
  Ask().TypeLine("15");
  Key('1');  // frame 15 = 50 cs
  EXPECT_EQ(PackedCopy(L(1).StartTime), 150u);
  EXPECT_EQ(RowText(1, 7, 11), "00:00:01.15");
  At(0, 1);
  Ask().TypeLine("23:59:58.00");
  Key(vk::F1);
  EXPECT_EQ(Status(), "不正な時間です");
  EXPECT_EQ(PackedCopy(L(2).StartTime), 200u);
  EXPECT_EQ(Ask().Log().back().request.prompt, "+ｼﾌﾄ時間(xx:xx:xx.xx) = ");
  Ask().TypeLine("00:00:01.00");
  Key(vk::F2);  // line 0 is at 0: refused
  EXPECT_EQ(Status(), "不正な時間です");

  L(2).StartTime = 120;
  Key(vk::F4);
  EXPECT_EQ(editor.CursorLine(), 2);
  EXPECT_EQ(screen.Cell(kListLeft + 7, kFirstRow + 2).fg, screen.ColorOf(color::PureRed));
}

// A time typed on the row after the last line makes that row a line with this time: a type
// given to it afterwards keeps the time instead of taking the previous line's.
TEST_F(CueEditorTest, ATimeTypedOnTheEndRowIsKept) {
  Lines({10, 20});  // at 0 s and 1 s
  L(2).Type = CueTypeEmpty;
  Open();
  ASSERT_EQ(editor.List().totalRows, 3);
  At(2, 3);
  Ask().TypeLine("30");
  Key('3');  // seconds
  EXPECT_EQ(PackedCopy(L(2).Type), CueTypeBlank);
  EXPECT_EQ(PackedCopy(L(2).StartTime), 3000u);
  EXPECT_EQ(editor.List().totalRows, 4);
  At(2, 5);
  Key(vk::F4);  // a comment
  EXPECT_EQ(PackedCopy(L(2).Type), CueTypeComment);
  EXPECT_EQ(PackedCopy(L(2).StartTime), 3000u);
  EXPECT_EQ(RowText(2, 7, 8), "00:00:30");
}

TEST_F(CueEditorTest, TimeListImport) {
  Lines({10, 20, 30, 40, 50, 60, 70, 80, 90, 100});
  Open();
  At(5, 2);
  const std::string list = folder.Path("times.txt");
  ASSERT_TRUE(WriteFileAtomic(list, "00:00:01:29\n00:01:00:00\n01.00.00.15\n"));
  fileServices.openPath = list;
  Key(vk::F8);
  EXPECT_EQ(fileServices.lastRequest.title, "タイムのインポート");
  EXPECT_EQ(PackedCopy(L(0).StartTime), 196u);
  EXPECT_EQ(PackedCopy(L(1).StartTime), 6000u);
  EXPECT_EQ(PackedCopy(L(2).StartTime), 360050u);
  EXPECT_EQ(PackedCopy(L(3).StartTime), 300u);

  ASSERT_TRUE(WriteFileAtomic(list, "00:00:09:00\n0a:00:00:00\n00:00:09:00\n"));
  Key(vk::F8);
  EXPECT_EQ(Status(), "不正な書式です");
  EXPECT_EQ(PackedCopy(L(0).StartTime), 900u);
  EXPECT_EQ(PackedCopy(L(1).StartTime), 6000u);

  ASSERT_TRUE(WriteFileAtomic(list, ""));
  Key(vk::F8);
  EXPECT_EQ(Status(), "テキストが空です");
}

TEST_F(CueEditorTest, BlockCutAndPasteKeepTheCueNumbersOfThePositions) {
  Lines({10, 20, 30, 40, 50, 60});
  Open();
  At(0, 0);
  Key(vk::F6);
  EXPECT_EQ(Status(), "範囲が未指定です");
  At(1, 0);
  Key(vk::F5);
  Keys({vk::Down, vk::Down});
  EXPECT_EQ(Status(), "ブロック選択中 3行");
  EXPECT_EQ(screen.Cell(kListLeft + 30, kFirstRow + 2).bg, screen.ColorOf(color::HeaderM));
  Key(vk::Escape);  // cancels the selection, the editor stays
  EXPECT_EQ(editor.Block().state, 0);
  EXPECT_TRUE(editor.IsOpen());
  EXPECT_EQ(Status(), "");
  At(1, 0);
  Key(vk::F5);
  Keys({vk::Down, vk::Down});
  Key(vk::F7);  // cut lines 1..3
  EXPECT_EQ(editor.Block().state, 2);
  EXPECT_EQ(data->CueProgramSize(0), 3);
  EXPECT_EQ(L(1).Param[0], 'e');
  EXPECT_EQ(PackedCopy(L(1).CueNo), 20u);
  EXPECT_EQ(PackedCopy(L(2).StartTime), 500u);  // times travel with their contents
  At(2, 0);
  Key(vk::F8);  // paste before line 2
  EXPECT_EQ(data->CueProgramSize(0), 6);
  std::string marks, nos;
  for (int i = 0; i < 6; ++i) marks += static_cast<char>(L(i).Param[0]);
  EXPECT_EQ(marks, "aebcdf");
  for (int i = 0; i < 6; ++i) EXPECT_EQ(PackedCopy(L(i).CueNo), 10u * (i + 1));
  EXPECT_EQ(editor.CursorLine(), 5);
  Key(vk::F1, shift::Shift);
  EXPECT_EQ(Status(), "これ以上戻せません");

  // A paste that would pass the last line is refused.
  Lines(std::vector<uint32_t>(kCueLinesCompatible - 2, 10));
  Key(vk::F8);
  EXPECT_EQ(Status(), "最大行数を超過");
}

TEST_F(CueEditorTest, ProgramChoiceStoresLastRunAndEachProgramKeepsItsCursor) {
  Lines({10, 20, 30, 40, 50, 60, 70});
  Lines({10, 20, 30}, CueTypeBlank, 2);
  Open();
  At(5, 0);
  Ask().TypeLine("3");
  Key(vk::F1);
  EXPECT_EQ(editor.Program(), 2);
  EXPECT_EQ(PackedCopy(env.Env.LastRun.Program), 2);
  EXPECT_EQ(engine.WithLock([&](Composition&) { return runner.Saved().Program; }), 2);
  EXPECT_EQ(editor.CursorLine(), 0);
  At(2, 0);
  Ask().TypeLine("1");
  Key(vk::F1);
  EXPECT_EQ(editor.CursorLine(), 5);
  Key(vk::F12);
  Open();  // the program and its cursor are kept
  EXPECT_EQ(editor.Program(), 0);
  EXPECT_EQ(editor.CursorLine(), 5);
  Ask().TypeLine("3");
  Key(vk::F1);
  EXPECT_EQ(editor.CursorLine(), 2);
  // A cursor left on a line that has since become the end goes to the first line.
  Key(vk::F12);
  L(2, 2).Type = CueTypeEmpty;
  Open();
  EXPECT_EQ(editor.CursorLine(), 0);
}

TEST_F(CueEditorTest, NameAndCopyOfAProgram) {
  Lines({10, 20, 30, 40, 50});
  Lines({10, 20}, CueTypeBlank, 3);
  Open();
  Ask().TypeLine("開幕");
  Key(vk::F2);
  EXPECT_EQ(ReadSjisField(data->Cues.CueProgramName[0], kLongNameWidth), "開幕");
  EXPECT_NE(Text(2, 1, 40).find("開幕"), std::string::npos);
  At(3, 0);
  Ask().TypeLine("4");
  Key(vk::F3);  // program 4's two lines, whole, onto lines 3 and 4
  EXPECT_EQ(Ask().Log().back().text, "  複写しますか?  ");
  EXPECT_EQ(L(2).Param[0], 'c');
  EXPECT_EQ(PackedCopy(L(3).Type), CueTypeBlank);
  EXPECT_EQ(PackedCopy(L(3).CueNo), 10u);
  EXPECT_EQ(PackedCopy(L(4).CueNo), 20u);
  EXPECT_EQ(data->CueProgramSize(0), 5);
}

TEST_F(CueEditorTest, DiskReadTakesOneProgramOfAnotherDataSet) {
  namespace fs = std::filesystem;
  const std::string other = folder.Path("DATA/SHOW2/");
  fs::create_directories(other);
  auto otherData = std::make_unique<ShowData>();
  for (int i = 0; i < 4; ++i) {
    otherData->Cues.Lines[1][i].Type = CueTypeBlank;
    otherData->Cues.Lines[1][i].StartTime = 1000u + i;
  }
  std::strcpy(otherData->Cues.CueProgramName[1], "OTHER");
  ASSERT_TRUE(SaveCues(other, *otherData));
  Lines({10, 20});
  Open();
  links.folder = other;
  Key(vk::F4, shift::Shift);
  EXPECT_EQ(links.calls, std::vector<std::string>{"data-set"});
  Ask().TypeLine("2");
  ChildClosed();
  EXPECT_EQ(Status(), "読み込み完了");
  EXPECT_EQ(data->CueProgramSize(0), 4);
  EXPECT_EQ(PackedCopy(L(3).StartTime), 1003u);
  EXPECT_EQ(data->Cues.CueProgramName[0][0], '\0');  // the name is not taken
  const auto files = std::distance(fs::directory_iterator(other), fs::directory_iterator{});
  EXPECT_EQ(files, 1);  // nothing was written there

  // Any folder the selector lists is read, under DATA or under another base folder.
  const std::string outside = folder.Path("ELSEWHERE/");
  fs::create_directories(outside);
  ASSERT_TRUE(SaveCues(outside, *otherData));
  Lines({10, 20});
  links.folder = outside;
  Key(vk::F4, shift::Shift);
  Ask().TypeLine("2");
  ChildClosed();
  EXPECT_EQ(Status(), "読み込み完了");
  EXPECT_EQ(data->CueProgramSize(0), 4);

  // Never through a link, of the folder or of the file, nor a name that is no plain name.
  fs::create_directory_symlink(outside, folder.Path("LINKED"));
  fs::create_directories(folder.Path("FILELINK"));
  fs::create_symlink(outside + "MRVQDAT.CUE", folder.Path("FILELINK/MRVQDAT.CUE"));
  for (const std::string& bad : {folder.Path("LINKED/"), folder.Path("FILELINK/"),
                                 folder.Path("DATA/SHOW2/."), folder.Path("NONE/")}) {
    data->ClearCueProgram(0);
    Lines({10, 20});
    links.folder = bad;
    Key(vk::F4, shift::Shift);
    Ask().TypeLine("2");
    ChildClosed();
    EXPECT_EQ(Ask().Log().back().text, "データファイルが読み込めません") << bad;
    EXPECT_EQ(data->CueProgramSize(0), 2) << bad;
  }

  // A CUE file of the other size class is refused.
  otherData->Cues.MaxCues = kCueLinesMax;
  otherData->Cues.Extended = 1;
  ASSERT_TRUE(SaveCues(other, *otherData));
  links.folder = other;
  Key(vk::F4, shift::Shift);
  Ask().TypeLine("2");
  ChildClosed();
  EXPECT_EQ(Ask().Log().back().text, "データサイズが一致しません");
  EXPECT_EQ(data->CueProgramSize(0), 2);
}

TEST_F(CueEditorTest, ScenesFromTheListAndTheSearch) {
  Lines({10, 20, 30, 40});
  for (int i : {1, 3}) {
    SetCueType(L(i), CueTypeScene);
  }
  data->Scenes.Slots[7].Number = 12;
  SetParamU16(L(3).Param + 10, 7);  // line 3, scene 3 = No. 12
  Open();
  At(1, 9);
  links.sceneChoice = 7;
  Key(vk::F3);
  ChildClosed();
  EXPECT_EQ(links.calls, std::vector<std::string>{"scene-list"});
  EXPECT_EQ(ParamI16(L(1).Param + 6), 7);
  EXPECT_EQ(editor.CursorField(), 10);
  Key(vk::F8);
  EXPECT_EQ(links.calls.back(), "scene-editor -1");

  At(1, 9);
  Ask().TypeLine("12");
  Key(vk::F4);
  EXPECT_TRUE(editor.Searching());
  EXPECT_EQ(screen.FuncKeyText(), "次検索|前検索");
  Key(vk::F1);  // from line 2 on: line 3, scene 3
  EXPECT_EQ(editor.CursorLine(), 3);
  EXPECT_EQ(editor.CursorField(), 11);
  EXPECT_EQ(Status(), "検索シーン No.=  12  見つかりました");
  Key(vk::F1);
  EXPECT_EQ(Status(), "検索シーン No.=  12  見つかりません");
  EXPECT_EQ(editor.CursorLine(), 3);  // back where it was
  Key(vk::Escape);
  EXPECT_FALSE(editor.Searching());
  EXPECT_TRUE(editor.IsOpen());
}

TEST_F(CueEditorTest, WithoutLinksTheOtherScreensStayClosed) {
  CueEditor lonely(editorContext, nullptr);
  Lines({10});
  SetCueType(L(0), CueTypeScene);
  lonely.Open(&mainWindow);
  lonely.MoveCursor(0, 9);
  for (int key : {vk::F3, vk::F8}) lonely.Key(key, shift::None);
  lonely.Key(vk::F4, shift::Shift);
  EXPECT_EQ(windows.Active(), lonely.Window());
  EXPECT_TRUE(links.calls.empty());
}

TEST_F(CueEditorTest, DisplayFilterDimsOtherLines) {
  Lines({10, 20});
  SetCueType(L(0), CueTypeScene);
  Open();
  EXPECT_NE(Text(2, 1, 70).find("全表示"), std::string::npos);
  Key(vk::F4);  // scene part A
  EXPECT_EQ(editor.DisplayFilter(), 1);
  EXPECT_EQ(screen.Cell(kListLeft + 20, kFirstRow).fg, screen.ColorOf(color::WinFg));
  EXPECT_EQ(screen.Cell(kListLeft + 20, kFirstRow + 1).fg, screen.ColorOf(color::WinNgFg));
  EXPECT_NE(Text(2, 1, 70).find("ｼｰﾝ A"), std::string::npos);
}

}  // namespace
}  // namespace qzt
