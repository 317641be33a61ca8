#include "screens/RunScreen.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <initializer_list>

#include "FakeRunnerTimecode.h"
#include "RunScreenFixture.h"
#include "screens/RunScreenCueLine.h"
#include "screens/RunScreenTexts.h"
#include "util/TextFormat.h"

namespace qzt {
namespace {

class RunScreenTest : public testing::Test, public RunScreenFixture {
 protected:
  RunScreenTest() {
    // Program 1: cues 1, 2, 3.5, 4, 5 at 0, 1, 2, 3, 4 s.
    MakeProgram(0, {10, 20, 35, 40, 50});
  }

  void OpenManual(int clock) { ASSERT_EQ(screens.OpenRunScreen(&mainWindow, clock, RunKindManual), 1); }

  std::string Status() { return Text(1, runlayout::StatusRow, 8); }
  std::string FieldValue(int row) { return Text(runlayout::ValueX, row, 6); }
  // The level cell of channel index ch (4 cells).
  std::string LevelCell(int ch) {
    return Text(runlayout::LevelFirstX + (ch % runlayout::LevelsPerRow) * runlayout::LevelCellWidth,
                runlayout::LevelFirstRow + ch / runlayout::LevelsPerRow, runlayout::LevelCellWidth);
  }
  // Types `text` into the field under the cursor, started by its first character.
  void TypeIntoField(RunField field, const std::string& text) {
    while (screens.Run().Cursor() != field)
      Press(static_cast<int>(screens.Run().Cursor()) < static_cast<int>(field) ? vk::Down : vk::Up);
    services.dialogs.TypeLine(text);
    Press(text[0]);
  }
};

TEST_F(RunScreenTest, TitleKeyBarAndHelpFollowTheClock) {
  struct Case {
    int clock;
    int timeCodeType;
    const char* title;
    const char* keys;
    int help;
  };
  const Case cases[] = {
      {ClockInternal, 0, " 内部クロック実行", " 一回|繰返し|$表示換| 開始|$ 休止| 再開|%/256| 暗転|ヘルプ| 停止", 1020},
      {ClockTimecode, 0, " タイムコード実行", "TC読込|GE一回|GE繰返|表示換| 開始|$$$%/256| 暗転|ヘルプ| 停止", 1021},
      {ClockTimecode, 1, " タイムコード実行", "MTC読|GE一回|GE繰返|表示換| 開始|$$$%/256| 暗転|ヘルプ| 停止", 1021},
      {ClockTrigger, 0, " トリガー実行", " 一回|繰返し|$表示換| 開始|$$$%/256| 暗転|ヘルプ| 停止", 1022},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.title);
    env.TimeCodeType = c.timeCodeType;
    OpenManual(c.clock);
    EXPECT_EQ(screen.FuncKeyText(), c.keys);
    EXPECT_EQ(Text(1, 0, 20).substr(0, std::string(c.title).size()), c.title);
    EXPECT_EQ(Status(), " Standby");
    services.helpContexts.clear();
    Press(vk::F11);
    EXPECT_EQ(services.helpContexts, std::vector<int>{c.help});
    EXPECT_EQ(Press(vk::F12), handler::Closed);  // not started: no question
    EXPECT_EQ(screens.RunWindow(), nullptr);
  }
  EXPECT_TRUE(services.dialogs.Log().empty());
}

TEST_F(RunScreenTest, StartUpRunHasItsOwnTitleAndStartsAtOnce) {
  engine.WithLock([&](Composition&) { runner.State().Program = 0; return 0; });
  ASSERT_EQ(screens.OpenRunScreen(&mainWindow, ClockInternal, RunKindStartUp), 1);
  EXPECT_EQ(Text(1, 0, 15), " スタートアップ");
  EXPECT_EQ(Status(), " Run    ");
}

TEST_F(RunScreenTest, SecondOpenIsRefusedAndCloseSavesTheManualRun) {
  OpenManual(ClockInternal);
  EXPECT_EQ(screens.OpenRunScreen(&mainWindow, ClockTrigger, RunKindManual), 0);
  TypeIntoField(RunField::TopCue, "2");
  EXPECT_EQ(screens.CloseRunScreen(), 1);
  EXPECT_EQ(screens.CloseRunScreen(), 0);
  EXPECT_EQ(windows.Active(), &mainWindow);
  EXPECT_EQ(runner.Saved().TopCue, 1);
  EXPECT_EQ(runner.Saved().EndCue, 4);
}

TEST_F(RunScreenTest, DigitsSetProgramTopAndEndWithOneDecimal) {
  MakeProgram(1, {10, 20, 30});
  OpenManual(ClockInternal);
  TypeIntoField(RunField::Program, "2");
  EXPECT_EQ(RunState().Program, 1);
  EXPECT_EQ(RunState().EndCue, 2);
  EXPECT_EQ(FieldValue(runlayout::EndRow), "   3. ");

  TypeIntoField(RunField::Program, "1");
  TypeIntoField(RunField::TopCue, "3.5");
  EXPECT_EQ(RunState().TopCue, 2);
  EXPECT_EQ(RunState().NextCue, 2);
  EXPECT_EQ(RunState().CurrentTime, 200);
  EXPECT_EQ(FieldValue(runlayout::TopRow), "   3.5");
  TypeIntoField(RunField::EndCue, "4");
  EXPECT_EQ(RunState().EndCue, 3);
  EXPECT_EQ(FieldValue(runlayout::EndRow), "   4. ");

  // The line input opened on the field's own cells.
  const auto& last = services.dialogs.Log().back();
  EXPECT_EQ(last.request.row, runlayout::EndRow);
  EXPECT_EQ(last.request.column, runlayout::ValueX);
  EXPECT_EQ(last.request.text, "4");
}

TEST_F(RunScreenTest, UnknownCueNumberIsRefusedAndChangesNothing) {
  OpenManual(ClockInternal);
  TypeIntoField(RunField::TopCue, "3");  // no cue carries 3.0
  EXPECT_EQ(screen.StatusText(), kBadCueNoMessage);
  EXPECT_EQ(RunState().TopCue, 0);
  TypeIntoField(RunField::EndCue, "9.9");
  EXPECT_EQ(RunState().EndCue, 4);
  // A digit opens the input, where the operator may make it -1, which the line input lets
  // through any range; it names no cue either.
  screen.ShowStatus("");
  services.dialogs.TypeLine("-1");
  Press('1');
  EXPECT_EQ(screen.StatusText(), kBadCueNoMessage);
  EXPECT_EQ(RunState().EndCue, 4);
}

TEST_F(RunScreenTest, StartWithTopAfterEndIsRefused) {
  OpenManual(ClockInternal);
  TypeIntoField(RunField::TopCue, "4");
  TypeIntoField(RunField::EndCue, "2");
  Press(vk::F5);
  EXPECT_EQ(screen.StatusText(), kTopAfterEndMessage);
  EXPECT_FALSE(RunState().Started);
  EXPECT_EQ(Status(), " Standby");

  TypeIntoField(RunField::EndCue, "5");
  Press(vk::F5);
  EXPECT_TRUE(RunState().Started);
  // Fields take no digits once the run has started.
  const std::size_t asked = services.dialogs.Log().size();
  Press('3');
  EXPECT_EQ(services.dialogs.Log().size(), asked);
}

TEST_F(RunScreenTest, PauseAndResumeShowInTheStatus) {
  OpenManual(ClockInternal);
  Press(vk::F5);
  EXPECT_EQ(Status(), " Run    ");
  Cycle(1500);  // the step sees 0 s and fires cue 1; the cycle then counts 1.5 s of ticks
  Cycle(20);    // 1.5 s: cue 2 fires
  Refresh();
  EXPECT_EQ(Text(runlayout::ClockX, runlayout::StatusRow, 24), "内部クロック 00:00:01.5 ");
  Press(vk::F7);
  EXPECT_EQ(Status(), " Pause  ");
  Cycle(5000);  // paused: the time stands
  Refresh();
  EXPECT_EQ(Text(runlayout::ClockX, runlayout::StatusRow, 24), "内部クロック 00:00:01.5 ");
  Press(vk::F8);
  EXPECT_EQ(Status(), " Run    ");
  EXPECT_EQ(port.fired, (std::vector<int>{0, 1}));
}

TEST_F(RunScreenTest, TimecodeStatusFollowsTheGeneratorAndTheIncomingCode) {
  FakeRunnerTimecode timecode;
  engine.WithLock([&](Composition&) { runner.SetTimecode(&timecode); });
  auto openAutomatic = [&](int32_t mode) {
    engine.WithLock([&](Composition&) {
      CueRunnerState& s = runner.State();
      s.Program = 0;
      s.TopCue = 0;
      s.EndCue = 4;
      s.Mode = mode;
    });
    ASSERT_EQ(screens.OpenRunScreen(&mainWindow, ClockTimecode, RunKindTimeTable), 1);
  };

  openAutomatic(RunGenOnce);  // the run starts the generator
  Cycle();
  Refresh();
  EXPECT_EQ(Status(), " Gene   ");
  screens.Run().Close();

  openAutomatic(RunTcRead);
  Refresh();
  EXPECT_EQ(Status(), " Ready  ");  // no code yet
  timecode.Frame(150);
  Cycle();
  Refresh();
  EXPECT_EQ(Status(), " Sync   ");
  for (int i = 0; i <= kTimecodeLostCycles; ++i) Cycle();  // no frames: the code is lost
  ASSERT_FALSE(timecode.Valid());
  Refresh();
  EXPECT_EQ(Status(), " Ready  ");
  timecode.Frame(300);
  Cycle();
  Refresh();
  EXPECT_EQ(Status(), " Sync   ");
}

TEST_F(RunScreenTest, EnterStepsATriggerRunOneCueAtATime) {
  OpenManual(ClockTrigger);
  Press(vk::Return);  // not started: nothing
  EXPECT_TRUE(port.fired.empty());
  Press(vk::F5);
  EXPECT_EQ(Status(), "Running ");
  EXPECT_TRUE(screens.TriggerRunActive());
  Press(vk::Return);
  Press(vk::Return);
  EXPECT_EQ(port.fired, (std::vector<int>{0, 1}));
  EXPECT_EQ(Text(2, runlayout::LastCueRow, 7), "現在ｷｭｰ");
  EXPECT_EQ(Text(runlayout::CueLineX, runlayout::LastCueRow, 6), "   2. ");
  EXPECT_EQ(Text(runlayout::CueLineX, runlayout::NextCueRow, 6), "   3.5");
  EXPECT_EQ(Text(runlayout::CueLineX, runlayout::NextCueRow + 1, 6), "   4. ");
  screens.StepTriggerRun();  // a GO from an input does the same
  EXPECT_EQ(port.fired.back(), 2);
}

TEST_F(RunScreenTest, SpaceHoldsTheOutputOnlyWhenTheSettingAllowsIt) {
  OpenManual(ClockTrigger);
  Press(vk::F5);
  Press(vk::Space);
  EXPECT_FALSE(engine.OutputHold());
  env.HoldBySpace = true;
  Press(vk::Space);
  EXPECT_TRUE(engine.OutputHold());
  EXPECT_EQ(Status(), " Hold   ");
}

TEST_F(RunScreenTest, StopAndBlackoutAskFirst) {
  OpenManual(ClockInternal);
  Press(vk::F5);
  services.dialogs.AnswerNo();
  EXPECT_EQ(Press(vk::F12), handler::None);
  ASSERT_NE(screens.RunWindow(), nullptr);
  services.dialogs.AnswerNo();
  Press(vk::F10);
  EXPECT_EQ(port.blackouts, 0);
  services.dialogs.AnswerYes();
  Press(vk::F10);
  EXPECT_EQ(port.blackouts, 1);
  services.dialogs.AnswerYes();
  EXPECT_EQ(Press(vk::Escape), handler::Closed);
  EXPECT_EQ(screens.RunWindow(), nullptr);
  EXPECT_FALSE(runner.IsOpen());

  std::vector<std::string> asked;
  for (const auto& r : services.dialogs.Log()) asked.push_back(r.text);
  EXPECT_EQ(asked, (std::vector<std::string>{kStopQuestion, kBlackoutQuestion, kBlackoutQuestion,
                                             kStopQuestion}));
}

TEST_F(RunScreenTest, LevelGridShowsPercentOr255OfControlOrOutputLevels) {
  const uint8_t levels[] = {0, 3, 128, 255};
  engine.WriteRemoteLevels(20, levels, 4);  // channels 21..24
  Cycle();
  OpenManual(ClockInternal);
  EXPECT_EQ(Text(2, runlayout::LevelHeadingRow, 16), "ｺﾝﾄﾛｰﾙ出力  Ch.:");
  EXPECT_EQ(LevelCell(20), " ..");
  EXPECT_EQ(LevelCell(21), " 01");
  EXPECT_EQ(LevelCell(22), " 50");
  EXPECT_EQ(LevelCell(23), " FF");
  Press(vk::F9);
  EXPECT_EQ(LevelCell(20), "...");
  EXPECT_EQ(LevelCell(21), "  3");
  EXPECT_EQ(LevelCell(22), "128");
  EXPECT_EQ(LevelCell(23), "255");
  // 255 is highlighted.
  auto cellOf = [](int ch) {
    return runlayout::LevelFirstX + (ch % runlayout::LevelsPerRow) * runlayout::LevelCellWidth;
  };
  const int row = runlayout::LevelFirstRow + 23 / runlayout::LevelsPerRow;
  EXPECT_EQ(screen.Cell(cellOf(23), row).bg, screen.ColorOf(color::WinHiBg));
  EXPECT_EQ(screen.Cell(cellOf(22), row).bg, screen.ColorOf(color::WinBg));

  Press(vk::F4);
  EXPECT_EQ(Text(2, runlayout::LevelHeadingRow, 16), "   DMX出力  Ch.:");
  engine.WithLock([&](Composition& parts) {
    EXPECT_EQ(LevelCell(23), StrPrintf("%3s", LevelCellText(parts.OutputLevels()[23], 1).c_str()));
    return 0;
  });
}

class FakePlayback final : public RunPlaybackSource {
 public:
  PlaybackShown Sound() const override { return sound; }
  PlaybackShown DmxPlay() const override { return dmx; }
  PlaybackShown sound, dmx;
};

// The sound and the DMX recording playing beside the run: time and name while they play,
// the dimmed pattern while they do not.
TEST_F(RunScreenTest, SoundAndDmxPlayRowsShowWhatPlays) {
  FakePlayback playback;
  screens.Run().SetPlaybackSource(&playback);
  OpenManual(ClockInternal);
  auto row = [&](int dy) { return Text(runlayout::PlaybackX, dy, 32); };
  EXPECT_EQ(row(runlayout::SoundRow), "  サウンド:__:__:__ ____________");
  EXPECT_EQ(row(runlayout::DmxPlayRow), "   DMX再生:__:__:__ ___________ ");
  EXPECT_EQ(screen.Cell(runlayout::PlaybackX + 11, runlayout::SoundRow).fg,
            screen.ColorOf(color::WinNgFg));

  playback.sound = {true, 3725999, "ｵｰﾌﾟﾆﾝｸﾞ_BGM_LONG_NAME"};  // 1 h 2 min 5.999 s
  playback.dmx = {true, 40 * 20, "SHOW"};
  screens.RunWindow()->refreshHandler();
  EXPECT_EQ(row(runlayout::SoundRow), "  サウンド:01:02:05 ｵｰﾌﾟﾆﾝｸﾞ_BGM");
  EXPECT_EQ(row(runlayout::DmxPlayRow), "   DMX再生:00:00:00 SHOW        ");
  EXPECT_EQ(screen.Cell(runlayout::PlaybackX + 11, runlayout::SoundRow).fg,
            screen.ColorOf(color::WinHiFg));

  playback.dmx = {};
  screens.RunWindow()->refreshHandler();
  EXPECT_EQ(row(runlayout::DmxPlayRow), "   DMX再生:__:__:__ ___________ ");
  screens.Run().SetPlaybackSource(nullptr);
}

TEST_F(RunScreenTest, EmptyProgramOpensWithoutANextCue) {
  data->Cues.Lines[5][0].Type = CueTypeEmpty;  // program 6 ends before its first line
  runner.Saved().Program = 5;
  OpenManual(ClockInternal);
  EXPECT_EQ(RunState().NextCue, -1);
  EXPECT_EQ(FieldValue(runlayout::TopRow), "  --- ");
  EXPECT_EQ(Text(runlayout::CueLineX, runlayout::NextCueRow, 6), "......");
  EXPECT_EQ(FieldValue(runlayout::EndRow), "  --- ");
  Press(vk::F5);  // top 0 lies after end -1
  EXPECT_EQ(screen.StatusText(), kTopAfterEndMessage);
  Cycle();
  EXPECT_TRUE(port.fired.empty());
}

TEST_F(RunScreenTest, ClickOnAFieldRowMovesTheCursor) {
  OpenManual(ClockInternal);
  ChWindow* w = screens.RunWindow();
  ASSERT_NE(w, nullptr);
  w->mouseHandler(20, runlayout::EndRow, MouseButton::Left, shift::None);
  EXPECT_EQ(screens.Run().Cursor(), RunField::EndCue);
  EXPECT_EQ(screen.Cell(runlayout::ValueX, runlayout::EndRow).bg, screen.ColorOf(color::Cursor));
  EXPECT_EQ(screen.Cell(runlayout::ValueX, runlayout::ProgramRow).bg, screen.ColorOf(color::WinBg));
  w->mouseHandler(20, runlayout::ModeRow, MouseButton::Left, shift::None);
  EXPECT_EQ(screens.Run().Cursor(), RunField::EndCue);
}

TEST(RunScreenTextsTest, StatusTexts) {
  struct Case {
    RunStatusFacts facts;
    const char* text;
  };
  const Case cases[] = {
      {{ClockInternal, false}, " Standby"},
      {{ClockInternal, true, true}, " Pause  "},
      {{ClockInternal, true, false, true}, " Over   "},
      {{ClockInternal, true, false, false, -1}, " Ready  "},
      {{ClockInternal, true, false, false, 3}, " Run    "},
      {{ClockTimecode, true, false, false, 3, false, false, true}, " Ready  "},
      {{ClockTimecode, true, false, false, 3, true, false, false}, " Ready  "},
      {{ClockTimecode, true, false, false, 3, false, true}, " Gene   "},
      {{ClockTimecode, true, false, false, 3, true, false, true}, " Sync   "},
      {{ClockTimecode, true, false, true, -1, true, false, true}, " Over   "},
      {{ClockTrigger, true}, "Running"},
      {{ClockTrigger, true, false, false, 0, false, false, false, true}, " Hold "},
  };
  for (const Case& c : cases) EXPECT_EQ(RunStatusText(c.facts), c.text);
}

TEST(RunScreenTextsTest, ClockLabels) {
  EXPECT_EQ(RunClockText(ClockInternal, true, false, 6150, 0), "内部クロック 00:01:01.5 ");
  EXPECT_EQ(RunClockText(ClockInternal, true, true, 6150, 0), "サウンド同期 00:01:01.5 ");
  EXPECT_EQ(RunClockText(ClockTrigger, true, false, 150, 0), "トリガー内部 00:00:01.5 ");
  EXPECT_EQ(RunClockText(ClockTrigger, false, false, 150, 0), "             00:00:01.5 ");
  // 50/100 s at 25 frames per second is frame 13 (rounded).
  EXPECT_EQ(RunClockText(ClockTimecode, false, false, 6150, 3), "タイムコード 00:01:01  (13/25)");
}

TEST(RunScreenCueLineTest, CueLinesShowNumberTimeAndAction) {
  auto data = std::make_unique<ShowData>();
  data->Scenes.Slots[7].Number = 12;
  auto line = [](int16_t type, uint32_t cueNo, uint32_t time) {
    CueLine l{};
    l.Type = type;
    l.CueNo = cueNo;
    l.StartTime = time;
    return l;
  };
  CueLine scene = line(CueTypeScene, 125, 6150);
  scene.Param[0] = 'B';
  SetParamU32(scene.Param + 1, 75);  // 1.5 s
  scene.Param[5] = 'N';
  SetParamU16(scene.Param + 6, 7);
  SetParamU16(scene.Param + 8, 0xFFFF);
  SetParamU16(scene.Param + 10, 0xFFFF);
  CueLine contacts = line(CueTypeContactOut, 30, 0);
  contacts.Param[0] = 1;
  contacts.Param[7] = 4;
  CueLine comment = line(CueTypeComment, 40, 0);
  std::memcpy(comment.Param, "Act 2", 5);
  auto device = [&](int16_t type, std::initializer_list<uint8_t> param) {
    CueLine l = line(type, 70, 0);
    std::copy(param.begin(), param.end(), l.Param);
    return l;
  };

  struct Case {
    CueLine cue;
    const char* text;
  };
  const Case cases[] = {
      {scene, "  12.5 00:01:01.5   ｼｰﾝ   B FT:  1.5:N No.  12 ____ ____"},
      {contacts, "   3.  00:00:00.0   接点出力 ON  ___ ___ ___ ___ ___ ___ PLS"},
      {comment, "   4.  00:00:00.0   ｺﾒﾝﾄ ─────【Act 2           】─────"},
      {line(CueTypeTriggerSeparator, 50, 0), "   5.  00:00:00.0   < ﾄﾘｶﾞｰ 区切り >"},
      {line(777, 60, 0), "   6.  00:00:00.0   <<Illegal Data>>"},
      {device(CueTypeMidi, {0xB0, 2, 7, 127}), "   7.  00:00:00.0   MIDI  CtrlChg Ch.:03 Data:  7"},
      {device(CueTypeMidi, {0x20, 2, 7}), "   7.  00:00:00.0   MIDI  _______ Ch.:__ Data:___"},
      {device(CueTypeMmcStop, {1}), "   7.  00:00:00.0   MMC  STOP    ID:  1"},
      {device(CueTypeMmcLocate, {0, 23, 59, 59, 29}),
       "   7.  00:00:00.0   MMC  LOCATE  ID:  0 TC:23:59:59:29"},
      {device(CueTypeV730On, {255}), "   7.  00:00:00.0   V730 Pow ON  ADR:All"},
      {device(CueTypeV730Off, {3}), "   7.  00:00:00.0   V730 Pow OFF ADR:4"},
  };
  for (const Case& c : cases) {
    const std::string text = SjisToUtf8(RunCueLineText(c.cue, *data, 0));
    EXPECT_EQ(text.substr(0, std::string(c.text).size()), c.text);
    EXPECT_EQ(text.find_last_not_of(' ') + 1, std::string(c.text).size());
  }
  EXPECT_EQ(RunCueLineText(scene, *data, 0).size(), static_cast<std::size_t>(kRunCueLineColumns));
}

}  // namespace
}  // namespace qzt
