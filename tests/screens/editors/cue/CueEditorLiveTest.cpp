// The cue editor on the live system: test mode executing lines through the real engine and
// cue actions, time capture on the program clock and on time code, runs from the editor, and
// the sounds and time-code reading that follow the editor's life.
#include <gtest/gtest.h>

#include <atomic>
#include <string>
#include <thread>
#include <vector>

#include "screens/editors/cue/CueEditor.h"
#include "screens/editors/cue/CueEditorFixture.h"
#include "showdata/SceneCueLine.h"

namespace qzt {
namespace {

// Records what the editor asks of the sounds and the time code; the run screen is the real one.
class FakeLive : public CueLiveLinks {
 public:
  explicit FakeLive(ShowRunScreens& screens) : screens_(screens) {}
  void OpenProgramSounds(int program) override { calls.push_back("open " + std::to_string(program)); }
  void CloseAllSounds() override { calls.push_back("close"); }
  void ResyncSounds(int32_t time) override { calls.push_back("resync " + std::to_string(time)); }
  void PauseSounds() override { calls.push_back("pause"); }
  void ResumeSounds() override { calls.push_back("resume"); }
  void StopAllSounds() override { calls.push_back("stop"); }
  int32_t SyncSoundPosition() const override { return syncPosition; }
  void StartTimecodeReading() override { calls.push_back("tc-start"); }
  void StopTimecodeReading() override { calls.push_back("tc-stop"); }
  uint32_t TimecodeTime() const override { return timecode; }
  int OpenRunScreen(ChWindow* parent, int clock) override {
    calls.push_back("run " + std::to_string(clock));
    return screens_.OpenRunScreen(parent, clock, RunKindManual);
  }
  PlaybackShown Sound() const override { return sound; }
  PlaybackShown DmxPlay() const override { return {}; }

  std::vector<std::string> calls;
  int32_t syncPosition = -1;
  uint32_t timecode = 0;
  PlaybackShown sound;

 private:
  ShowRunScreens& screens_;
};

constexpr int kPanelColumn = 1 + 49;  // window x1 + the panel's offset
constexpr int kPanelRow = 10;         // window y1 is 0

class CueEditorLiveTest : public testing::Test, public CueEditorFixture {
 protected:
  CueEditorLiveTest() : live(screens) {
    editor.SetLiveLinks(&live);
    // Lines fire through the real cue actions onto the real parts.
    engine.SetCueActions(&cueActions);
    runner.SetCueActions(&cueActions);
  }
  // Scene `number` with `channel` (0-based) at `level`.
  int Scene(int number, int channel, uint8_t level) {
    const int slot = data->FindOrCreateScene(number);
    data->Scenes.Slots[slot].Levels[channel] = level;
    return slot;
  }
  void Cycles(int count) {
    for (int i = 0; i < count; ++i) Cycle();
  }
  uint8_t Control(int channel) {
    LevelFrame levels{};
    engine.CopyLevels(Engine::LevelSource::Control, levels);
    return levels[channel];
  }
  std::string PanelRow(int row) { return Text(kPanelColumn, kPanelRow + row, 35); }
  std::string Header() { return Row(1); }

  FakeLive live;
};

TEST_F(CueEditorLiveTest, TestModeExecutesLinesOnTheEngineAndShowsThemInThePanel) {
  SetSceneCue(L(0), 'A', Scene(11, 0, 255), 10);
  L(1).Type = CueTypeComment;
  L(1).CueNo = 20;
  SetSceneCue(L(2), 'B', Scene(12, 1, 128), 30);
  L(3).Type = CueTypeContactOut;
  L(3).CueNo = 40;
  std::memset(L(3).Param, 0, kCueParamWidth);
  L(3).Param[0] = ContactOn;  // output 1 on
  L(3).Param[2] = ContactOn;  // output 3 on
  Open();
  editor.MoveCursor(0, 5);
  Key(vk::F5);
  ASSERT_TRUE(editor.Testing());
  EXPECT_NE(Header().find("テスト実行中"), std::string::npos);
  EXPECT_EQ(screen.FuncKeyText(), "$$$$ 前行| 次行|$$$ 暗転|ヘルプ| 終了");
  EXPECT_EQ(editor.List().pageRows, 5);
  Cycles(2);
  Refresh();
  EXPECT_EQ(Control(0), 255);
  EXPECT_EQ(editor.LastExecutedLine(), 0);
  EXPECT_EQ(RunState().LastCue, 0);
  EXPECT_EQ(RunState().NextCue, 1);
  // The monitor shows channel 1 full; the panel shows scene 11 on part A.
  EXPECT_EQ(Text(1 + 2, 10, 8), "  1:  FF");
  EXPECT_TRUE(PanelRow(0).starts_with("  シーン A: __11 ____ ____")) << PanelRow(0);

  Key(vk::F6);  // the comment
  Key(vk::F6);  // scene 12 on part B
  Key(vk::F6);  // the contact outputs
  Cycles(2);
  Refresh();
  EXPECT_EQ(editor.LastExecutedLine(), 3);
  EXPECT_EQ(Control(1), 128);
  EXPECT_EQ(Text(1 + 2, 10, 12), "  1:  FF  50");
  EXPECT_TRUE(PanelRow(1).starts_with("  シーン B: __12 ____ ____")) << PanelRow(1);
  EXPECT_TRUE(PanelRow(5).starts_with("チェイス A: ___ :___ _______")) << PanelRow(5);
  EXPECT_EQ(PanelRow(8), "  接点出力: 1_3_ ____ 入禁:********");

  Ask().AnswerYes();
  Key(vk::F10);
  EXPECT_EQ(Ask().Log().back().text, "暗転してもいいですか ?");
  Cycles(2);
  EXPECT_EQ(Control(0), 0);
  EXPECT_EQ(Control(1), 0);

  Key(vk::Escape);
  EXPECT_FALSE(editor.Testing());
  EXPECT_TRUE(editor.IsOpen());
  EXPECT_EQ(live.calls.back(), "stop");
  EXPECT_GT(editor.List().pageRows, 5);
  EXPECT_EQ(Header().find("テスト実行中"), std::string::npos);
}

TEST_F(CueEditorLiveTest, TestModeStepsOverLinesTheFilterDims) {
  // Filter "ｼｰﾝ A": only the scene lines of part A are executed by F5 and F6.
  const int a = Scene(1, 0, 255);
  const int b = Scene(2, 1, 255);
  SetSceneCue(L(0), 'A', a, 10);
  SetSceneCue(L(1), 'B', b, 20);
  L(2).Type = CueTypeComment;
  L(2).CueNo = 30;
  SetSceneCue(L(3), 'A', a, 40);
  SetSceneCue(L(4), 'C', b, 50);
  Open();
  editor.MoveCursor(0, 0);
  Key(vk::F4);  // display filter: "ｼｰﾝ A"
  ASSERT_EQ(editor.DisplayFilter(), 1);
  editor.MoveCursor(0, 5);
  Key(vk::F5);
  Key(vk::F6);
  EXPECT_EQ(editor.LastExecutedLine(), 3);
  Key(vk::F6);  // nothing of part A follows: the last row, the spare one after the program
  EXPECT_EQ(editor.LastExecutedLine(), 5);
  Key(vk::F5);
  EXPECT_EQ(editor.LastExecutedLine(), 3);
  Key(vk::F5);
  EXPECT_EQ(editor.LastExecutedLine(), 0);
  Key(vk::F5);  // at the top it stays on line 0
  EXPECT_EQ(editor.LastExecutedLine(), 0);
  Cycles(2);
  EXPECT_EQ(Control(1), 0);  // part B's scene never came on
  EXPECT_EQ(Control(0), 255);
}

TEST_F(CueEditorLiveTest, F5StartsTheTestOnlyWhereItsBarOffersIt) {
  struct Case {
    int16_t type;
    int field;
    bool starts;
  } cases[] = {
      {CueTypeScene, 5, true},          {CueTypeScene, 6, false},  // part E
      {CueTypeScene, 7, true},          {CueTypeScene, 8, false},  // curve O
      {CueTypeScene, 11, true},         {CueTypeChase, 13, true},
      {CueTypeChase, 14, true},         {CueTypeContactOut, 12, true},
      {CueTypeContactEnable, 6, true},  {CueTypeMidi, 6, true},
      {CueTypeV730On, 6, true},         {CueTypeSound, 6, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "type " << c.type << " field " << c.field);
    L(0).Type = c.type;
    EXPECT_EQ(CueFieldStartsTest(c.type, c.field), c.starts);
  }
  // And through the keys: F5 on the fade time starts it, Esc leaves it.
  SetSceneCue(L(0), 'A', Scene(5, 0, 255), 10);
  Open();
  editor.MoveCursor(0, 7);
  Key(vk::F5);
  EXPECT_TRUE(editor.Testing());
  Key(vk::F12);
  EXPECT_FALSE(editor.Testing());
  EXPECT_TRUE(editor.IsOpen());
}

TEST_F(CueEditorLiveTest, InternalCaptureStampsTheProgramTimeAndHoldsItWhilePaused) {
  const int slot = Scene(3, 4, 255);
  L(0).Type = CueTypeBlank;
  L(0).CueNo = 10;
  SetSceneCue(L(1), 'A', slot, 20);
  L(2).Type = CueTypeSyncSound;
  L(2).CueNo = 30;
  L(2).StartTime = 777;
  Open();
  editor.MoveCursor(0, 2);
  Ask().TypeLine("00:00:10.0");
  Key(vk::F5);
  EXPECT_EQ(Ask().Log().back().request.prompt, "開始時間(xx:xx:xx.x) = ");
  ASSERT_EQ(editor.Capturing(), CaptureSource::InternalClock);
  EXPECT_EQ(live.calls.back(), "resync 1000");
  EXPECT_EQ(editor.CursorField(), 1);  // the cursor goes to the hours
  EXPECT_EQ(screen.FuncKeyText(), "$$$$$$ 休止| 再開|$ 暗転|$ 停止");

  Cycles(50);  // one second
  Refresh();
  EXPECT_NE(Header().find("内ｸﾛｯｸ 00:00:11.0"), std::string::npos);
  Key(vk::Return);
  EXPECT_EQ(L(0).StartTime, 1100u);
  EXPECT_EQ(editor.CursorLine(), 1);

  Cycles(25);
  Key(vk::F7);  // pause: the time stays where it is
  EXPECT_EQ(live.calls.back(), "pause");
  Cycles(100);
  EXPECT_EQ(editor.CaptureTime(), 1150);
  Key(vk::F8);
  EXPECT_EQ(live.calls.back(), "resume");
  Cycles(5);
  Key(vk::Return);  // the scene line gets its time and its scene comes on
  EXPECT_EQ(L(1).StartTime, 1160u);
  Cycles(2);
  EXPECT_EQ(Control(4), 255);

  Key(vk::Return);  // the synchronised sound's line keeps its time and the cursor its line
  EXPECT_EQ(L(2).StartTime, 777u);
  EXPECT_EQ(editor.CursorLine(), 2);
  Key(vk::Down);
  EXPECT_EQ(editor.CursorField(), 1);
  Cycles(10);
  Key(vk::Return);  // the spare row after the program becomes a blank line
  EXPECT_EQ(L(3).Type, CueTypeBlank);
  EXPECT_EQ(L(3).StartTime, 1184u);  // twelve cycles after the scene line
  EXPECT_EQ(editor.List().totalRows, 5);

  Key(vk::Escape);
  EXPECT_EQ(editor.Capturing(), CaptureSource::None);
  EXPECT_EQ(live.calls.back(), "stop");
  EXPECT_FALSE(RunState().Counting);
}

// The frame loop does not always cycle on the 20 ms grid: a late or early cycle still brings
// the program time, and so the stamp, to the elapsed time within one display unit.
TEST_F(CueEditorLiveTest, InternalCaptureKeepsTimeWhateverTheCyclePeriod) {
  for (int period : {20, 17, 33, 45}) {
    SCOPED_TRACE(testing::Message() << "cycle every " << period << " ms");
    L(0).Type = CueTypeBlank;
    L(1).Type = CueTypeEmpty;
    Open();
    editor.MoveCursor(0, 1);
    Ask().TypeLine("00:00:10.0");
    Key(vk::F5);
    int elapsedMs = 0;
    while (elapsedMs < 1000) {
      Cycle(period);
      elapsedMs += period;
    }
    Key(vk::Return);
    const int expected = 1000 + elapsedMs / 10;
    EXPECT_NEAR(static_cast<int>(L(0).StartTime), expected, 10);
    Key(vk::Escape);
    Key(vk::F12);
  }
}

TEST_F(CueEditorLiveTest, PausingOnASynchronisedSoundHoldsTheSoundsPosition) {
  L(0).Type = CueTypeBlank;
  Open();
  editor.MoveCursor(0, 1);
  Ask().TypeLine("00:01:00.0");
  Key(vk::F5);
  live.syncPosition = 6234;  // the sound is a little ahead of the clock: the sound counts
  Cycles(10);
  EXPECT_EQ(editor.CaptureTime(), 6234);
  Key(vk::F7);
  live.syncPosition = 6240;  // the sound still ran a moment after the pause was asked
  EXPECT_EQ(editor.CaptureTime(), 6234);
  Key(vk::F8);
  live.syncPosition = -1;  // the sound has ended: the clock goes on from the held time
  Cycles(50);
  EXPECT_EQ(editor.CaptureTime(), 6334);
}

TEST_F(CueEditorLiveTest, TimecodeCaptureStampsTheCodeBeingRead) {
  Lines({10, 20});
  engine.SetCueActions(&port);  // records what fires
  Open();
  editor.MoveCursor(0, 3);
  Key(vk::F6);
  ASSERT_EQ(editor.Capturing(), CaptureSource::Timecode);
  EXPECT_EQ(screen.FuncKeyText(), "$$$$$$$$$ 暗転|$ 停止");
  live.timecode = 360000 + 2 * 6000 + 3 * 100 + 40;  // 01:02:03 and 40/100
  Refresh();
  EXPECT_NE(Header().find("ﾀｲﾑｺｰﾄﾞ 01:02:03.4"), std::string::npos);
  Key(vk::Return);
  live.timecode += 250;
  Key(vk::Return);
  EXPECT_EQ(L(0).StartTime, 372340u);
  EXPECT_EQ(L(1).StartTime, 372590u);
  EXPECT_EQ(port.fired, (std::vector<int>{0, 1}));  // each stamped line fires at once
  Key(vk::F12);
  EXPECT_EQ(editor.Capturing(), CaptureSource::None);
}

TEST_F(CueEditorLiveTest, SoundsAndCodeFollowTheEditorAndItsProgramSwitch) {
  Lines({10});
  Open();
  EXPECT_EQ(live.calls, (std::vector<std::string>{"tc-start", "open 0"}));
  live.calls.clear();
  editor.MoveCursor(0, 0);
  Ask().TypeLine("3");
  Key(vk::F1);  // program 3
  EXPECT_EQ(live.calls, (std::vector<std::string>{"close", "open 2"}));
  live.calls.clear();
  Key(vk::F12);
  EXPECT_FALSE(editor.IsOpen());
  EXPECT_EQ(live.calls, (std::vector<std::string>{"tc-stop", "close"}));
}

TEST_F(CueEditorLiveTest, ARunFromTheEditorPlaysThisProgramAndGivesTheSoundsBack) {
  MakeProgram(4, {10, 20, 30});
  Open();
  editor.MoveCursor(0, 0);
  Ask().TypeLine("5");
  Key(vk::F1);
  live.calls.clear();
  Key(vk::F6, shift::Shift);  // on time code
  EXPECT_EQ(live.calls, (std::vector<std::string>{"close", "run 2"}));
  ASSERT_NE(screens.RunWindow(), nullptr);
  EXPECT_EQ(windows.Active(), screens.RunWindow());
  EXPECT_EQ(RunState().Program, 4);
  EXPECT_EQ(RunState().Clock, ClockTimecode);
  live.calls.clear();
  Key(vk::Escape);  // the run screen closes before a start without asking
  EXPECT_EQ(windows.Active(), editor.Window());
  EXPECT_EQ(live.calls, (std::vector<std::string>{"open 4", "tc-start"}));
}

// Run under ThreadSanitizer: test mode and capture reach the engine only under its mutex
// while the cycle composes on its own thread.
TEST_F(CueEditorLiveTest, LinesFireWhileTheEngineCycles) {
  const int a = Scene(1, 0, 255);
  const int b = Scene(2, 1, 255);
  for (int i = 0; i < 8; ++i) SetSceneCue(L(i), i % 2 ? 'B' : 'A', i % 2 ? b : a, 10 * (i + 1), 100 * i);
  Open();
  std::atomic<bool> stop{false};
  std::thread engineThread([&] {
    while (!stop.load()) Cycle();
  });
  editor.MoveCursor(0, 5);
  Key(vk::F5);
  for (int i = 0; i < 7; ++i) {
    Key(vk::F6);
    Refresh();
  }
  Key(vk::Escape);
  editor.MoveCursor(0, 1);
  Ask().TypeLine("00:00:01.0");
  Key(vk::F5);
  for (int i = 0; i < 4; ++i) {
    Key(vk::Return);
    Refresh();
  }
  Key(vk::F7);
  Key(vk::F8);
  Key(vk::Escape);
  stop = true;
  engineThread.join();
  EXPECT_EQ(editor.LastExecutedLine(), 7);
  for (int i = 1; i < 4; ++i) EXPECT_GE(L(i).StartTime, L(i - 1).StartTime);
  EXPECT_GE(L(0).StartTime, 100u);
}

}  // namespace
}  // namespace qzt
