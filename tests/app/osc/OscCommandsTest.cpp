// The remote commands against a whole application core (no Art-Net node): each datagram's
// echo line and what it changed in the engine, the run-screen steps of the trigger command.
#include "app/osc/OscCommands.h"

#include <gtest/gtest.h>

#include "app/ScriptedHost.h"
#include "SerialPortsOff.h"
#include "TempFolder.h"
#include "app/AppParts.h"
#include "app/Application.h"
#include "io/osc/OscDatagram.h"
#include "showdata/SceneCueLine.h"

namespace qzt {
namespace {

// Takes the place of the screen and writes down what the commands ask of it, in order. It carries
// nothing out: after a recorded "close" or "open" the runner is still in the state the test gave
// it.
class RecordingSteps final : public OscScreenSteps {
 public:
  void ShowEcho(const std::string& line) override { echoes.push_back(line); }
  void CloseRunScreen() override { calls.push_back("close"); }
  void OpenTriggerRun(int program, int top, int end) override {
    calls.push_back("open " + std::to_string(program) + " " + std::to_string(top) + " " +
                    std::to_string(end));
  }
  void PressEnterOnRunScreen() override { calls.push_back("enter"); }

  std::vector<std::string> echoes;
  std::vector<std::string> calls;
};

// Runs OscCommands on the application's own data, engine, runner and mailbox, but with a queue and
// screen steps that belong to the test. Nothing a datagram queues is performed until Send runs the
// queue, so each result can be checked right after the call.
class OscCommandsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    KeepOffRealSerialPorts(dir_.path());
    AppOptions options;
    options.ProgramFolder = dir_.path();
    options.InitIfMissing = true;
    options.StartArtnet = false;
    app_ = std::make_unique<Application>(options, host_);
    app_->FormCreate();
    ShowData& data = Parts(*app_).Data();
    // FindOrCreateScene returns a slot index, not the scene number. Cues, chase steps and the part
    // states below all hold slots, which is why the tests compare with scene12_ and not with 12.
    scene12_ = data.FindOrCreateScene(12);
    data.Scenes.Slots[scene12_].Levels[0] = 200;
    scene7_ = data.FindOrCreateScene(7);
    // Program 2: cues 1, 5 and 9; cue 5 loads scene 7 into part B.
    SetSceneCue(data.Cues.Lines[1][0], 'A', scene12_, 10, 10);
    // Cue numbers are stored in tenths, so 50 is cue 5.
    SetSceneCue(data.Cues.Lines[1][1], 'B', scene7_, 50, 50);
    SetSceneCue(data.Cues.Lines[1][2], 'A', scene12_, 90, 90);
    data.Chases.Records[0].StepCount = 2;
    data.Chases.Records[0].Steps[0] = static_cast<int16_t>(scene12_);
    data.Chases.Records[0].Steps[1] = static_cast<int16_t>(scene7_);
    ScreenContext& c = Parts(*app_).Context();
    commands_ = std::make_unique<OscCommands>(
        OscCommandTargets{c.data, c.engine, c.runner, c.mailbox, c.env}, queue_, steps_);
  }
  void TearDown() override { app_->FormClose(); }

  // Sends one datagram and runs what it queued; the echo line, or "" when none was queued.
  std::string Send(const OscDatagram& d) {
    // Clears the earlier echoes, so the line returned belongs to this datagram, and an empty
    // result means it showed nothing.
    steps_.echoes.clear();
    commands_->OscServerUDPRead(d.bytes.data(), d.bytes.size());
    queue_.RunQueued();
    EXPECT_LE(steps_.echoes.size(), 1u);
    return steps_.echoes.empty() ? "" : steps_.echoes.back();
  }
  // Parts count from 0, so 0 is part A and 4 is part E. The engine hands out scene and chase
  // states together; the half not asked for is dropped.
  ScenePart Scene(int part) {
    ScenePart scenes[kParts];
    ChasePart chases[kParts];
    Parts(*app_).EngineRef().CopyPartStates(scenes, chases);
    return scenes[part];
  }
  ChasePart Chase(int part) {
    ScenePart scenes[kParts];
    ChasePart chases[kParts];
    Parts(*app_).EngineRef().CopyPartStates(scenes, chases);
    return chases[part];
  }
  // Reads the levels of the remote source alone, before they are combined with anything else.
  LevelFrame Remote() {
    LevelFrame f{};
    Parts(*app_).EngineRef().CopyLevels(Engine::LevelSource::Remote, f);
    return f;
  }

  TempFolder dir_;
  ScriptedHost host_;
  std::unique_ptr<Application> app_;
  MainThreadQueue queue_;
  RecordingSteps steps_;
  // Declared after the queue and the steps it is built on, so it is destroyed before them.
  std::unique_ptr<OscCommands> commands_;
  int scene12_ = -1, scene7_ = -1;
};

using D = OscDatagram;

TEST_F(OscCommandsTest, SceneCommandLoadsFoundScenesAndEchoesThem) {
  // The type tags give the order of the arguments, here fade time, curve, then scene numbers; the
  // lists behind them are grouped by type. The address is accepted in capitals and echoed as it
  // was sent.
  EXPECT_EQ(Send(D::Message("/MORVATH/SCN/a", ",fsi", {12}, {1.5f}, {"c"})), "OSC: SCN/a 12");
  ScenePart a = Scene(0);
  EXPECT_EQ(a.Scene1, scene12_);
  // 1.5 s are 75 engine cycles of 20 ms.
  EXPECT_EQ(a.FadeTotal, 75);
  EXPECT_EQ(a.Curve, 'C');

  // Scene 3 does not exist: no error, no echo of it, its slot loads nothing.
  EXPECT_EQ(Send(D::Message("/morvath/scn/e", ",fsiii", {3, 7, 12}, {0.0f}, {"n"})), "OSC: scn/e  7 12");
  ScenePart e = Scene(4);
  EXPECT_EQ(e.Scene1, -1);
  EXPECT_EQ(e.Scene2, scene7_);
  EXPECT_EQ(e.Scene3, scene12_);

  // No integer: part A fades to nothing at once.
  EXPECT_EQ(Send(D::Message("/morvath/scn/a", ",fs", {}, {0.0f}, {"N"})), "OSC: scn/a ");
  EXPECT_EQ(Scene(0).Scene1, -1);
  // With a fade time of 0 the part is already at zero, although no engine cycle has run since the
  // command.
  EXPECT_EQ(Scene(0).PartNow[0], 0);
}

TEST_F(OscCommandsTest, ChecksStopACommandWithItsMessage) {
  struct Case {
    D datagram;
    const char* echo;
  };
  // The echo of a refused command keeps its address but drops its arguments, unless a level is
  // what was wrong. The float 1e30 must end as an unknown cue and not overflow on its way to a cue
  // number. A line break inside an address is shown as "?", so that an echo stays a single line.
  const std::vector<Case> cases = {
      {D::Message("/morvath/scn/ab", ",fs", {}, {1}, {"N"}), "OSC: scn/ab  ERR:不正なパート"},
      {D::Message("/morvath/scn/f", ",fs", {}, {1}, {"N"}), "OSC: scn/f  ERR:不正なパート"},
      {D::Message("/morvath/scn/a", ",f", {}, {1}), "OSC: scn/a  ERR:パラメータ不足"},
      {D::Message("/morvath/scn/a", ",fs", {}, {1}, {"NA"}), "OSC: scn/a  ERR:不正なパラメータ"},
      {D::Message("/morvath/scn/a", ",fs", {}, {1}, {"q"}), "OSC: scn/a  ERR:不正なカーブ"},
      {D::Message("/morvath/chs/d", ",fs", {}, {1}, {"N"}), "OSC: chs/d  ERR:不正なパート"},
      {D::Message("/morvath/chs/a", ",fs", {}, {1}, {"NN"}), "OSC: chs/a  ERR:不正なカーブ"},
      {D::Message("/morvath/chs/a", ",fsif", {1}, {1, 1}, {"N"}), "OSC: chs/a  ERR:パラメータ不足"},
      {D::Message("/morvath/chs/a", ",fsiffs", {1}, {1, 1, 1}, {"N", "x"}), "OSC: chs/a  ERR:不正なカーブ"},
      {D::Message("/morvath/chs/a", ",fsiffss", {1}, {1, 1, 1}, {"N", "N", "X"}), "OSC: chs/a  ERR:不正なパラメータ"},
      {D::Message("/morvath/chs/a", ",fsiffsss", {1}, {1, 1, 1}, {"N", "N", "F", "Q"}), "OSC: chs/a  ERR:不正なパラメータ"},
      {D::Message("/morvath/Cue", ",ii", {2, 5}), "OSC: Cue  ERR:未定義アドレス"},
      {D::Message("/morvath/cue", ",ii", {9, 5}), "OSC: cue  ERR:不正なパラメータ"},
      {D::Message("/morvath/cue", ",iii", {2, 5, 1}), "OSC: cue  ERR:不正なパラメータ"},
      {D::Message("/morvath/cue", ",ii", {2, 4}), "OSC: cue  ERR:存在しないキュー番号"},
      {D::Message("/morvath/trg", ",if", {2}, {1e30f}), "OSC: trg  ERR:存在しないキュー番号"},
      {D::Message("/morvath/ext", ",f", {}, {1}), "OSC: ext  ERR:パラメータ不足"},
      {D::Message("/morvath/ext", ",i", {9}), "OSC: ext  ERR:不正なパラメータ"},
      {D::Message("/morvath/ext", ",i", {0}), "OSC: ext  ERR:不正なパラメータ"},
      {D::Message("/morvath/out", ",i", {1}), "OSC: out  ERR:パラメータ不足"},
      {D::Message("/morvath/out", ",ii", {513, 1}), "OSC: out  ERR:不正なチャンネル指定"},
      {D::Message("/morvath/out", ",ii", {-1, 1}), "OSC: out  ERR:不正なチャンネル指定"},
      {D::Message("/morvath/fill", ",ii", {1, 2}), "OSC: fill  ERR:パラメータ不足"},
      {D::Message("/morvath/fill", ",iii", {0, 2, 1}), "OSC: fill  ERR:不正なチャンネル指定"},
      {D::Message("/morvath/fill", ",iii", {1, 513, 1}), "OSC: fill  ERR:不正なチャンネル指定"},
      {D::Message("/morvath/fill", ",iii", {6, 5, 1}), "OSC: fill  ERR:不正な範囲指定"},
      {D::Message("/morvath/nothing", ","), "OSC: nothing  ERR:未定義アドレス"},
      {D::Message("/morvath/x\nrun started", ","), "OSC: x?run started  ERR:未定義アドレス"},
  };
  for (const Case& c : cases) EXPECT_EQ(Send(c.datagram), c.echo);
  // Nothing of that reached the engine.
  EXPECT_EQ(Scene(0).Scene1, -1);
  EXPECT_EQ(Chase(0).Chase, -1);
  EXPECT_EQ(Remote(), LevelFrame{});
}

// A foreign or unparsed datagram gives no echo at all, unlike a faulty command for this system,
// which is answered with an error line.
TEST_F(OscCommandsTest, WhatIsNotForThisSystemShowsNothing) {
  EXPECT_EQ(Send(D::Message("/other/scn/a", ",fs", {}, {1}, {"N"})), "");
  EXPECT_EQ(Send(D::Message("/morvat", ",")), "");
  EXPECT_EQ(Send(D().Str("/morvath/blackout")), "");  // no type tags: not parsed
}

TEST_F(OscCommandsTest, ChaseCommandStartsAndStopsChaseParts) {
  // In order: part fade 0.5 s, part curve, chase 1, step time 0.1 s, cross time 0.02 s, step
  // curve, direction and end mode. In cycles of 20 ms the step time becomes 5 and the cross time
  // 1; chase 1 is record 0.
  EXPECT_EQ(Send(D::Message("/morvath/CHS/b", ",fsiffsss", {1}, {0.5f, 0.1f, 0.02f}, {"a", "c", "r", "s"})),
            "OSC: CHS/b 1");
  ChasePart b = Chase(1);
  EXPECT_EQ(b.Chase, 0);
  EXPECT_EQ(b.StepTime, 5);
  EXPECT_EQ(b.CrossTime, 1);
  EXPECT_EQ(b.StepCurve, 'C');
  EXPECT_EQ(b.PartCurve, 'A');
  EXPECT_EQ(b.Mode, ChaseRandom | ChaseOnce);

  // Three strings: no end mode; the direction B is reverse.
  EXPECT_EQ(Send(D::Message("/morvath/chs/b", ",fsiffss", {1}, {0, 1, 0}, {"n", "n", "b"})), "OSC: chs/b 1");
  EXPECT_EQ(Chase(1).Mode, ChaseReverse);

  // Chase number 0 stops the part, and the echo shows a dash in place of a number.
  EXPECT_EQ(Send(D::Message("/morvath/chs/b", ",fsi", {0}, {0}, {"N"})), "OSC: chs/b -");
  EXPECT_EQ(Chase(1).Running, 0);

  // Five chase parts switched on in the settings: parts D and E are taken from then on.
  Parts(*app_).Settings().SetExChasePart(true);
  // The same OscCommands object now accepts part E, so the setting has to be looked up for each
  // command and not once at construction.
  EXPECT_EQ(Send(D::Message("/morvath/chs/e", ",fsiff", {1}, {0, 1, 0}, {"n"})), "OSC: chs/e 1");
  EXPECT_EQ(Chase(4).Chase, 0);
}

TEST_F(OscCommandsTest, CueCommandFiresOneCue) {
  // The fraction of a float cue number is dropped: 5.7 fires cue 5, which loads scene 7 into part
  // B.
  EXPECT_EQ(Send(D::Message("/morvath/cue", ",if", {2}, {5.7f})), "OSC: cue 2    5. ");
  EXPECT_EQ(Scene(1).Scene1, scene7_);
  EXPECT_EQ(Send(D::Message("/morvath/cue", ",ii", {2, 9})), "OSC: cue 2    9. ");
  EXPECT_EQ(Scene(0).Scene1, scene12_);
}

TEST_F(OscCommandsTest, OutAndFillWriteRemoteLevelsUpToTheFirstBadLevel) {
  // Channel 0 addresses the whole universe and repeats the list over it, so odd channels get 10
  // and even ones 20. Channels 511 and 512, at indexes 510 and 511, show that the pattern reaches
  // the end.
  EXPECT_EQ(Send(D::Message("/morvath/out", ",iii", {0, 10, 20})), "OSC: out 0  10 20");
  LevelFrame f = Remote();
  EXPECT_EQ(f[0], 10);
  EXPECT_EQ(f[1], 20);
  EXPECT_EQ(f[510], 10);
  EXPECT_EQ(f[511], 20);

  // A range of one channel takes only the first level. Channels 4 and 6 on either side keep their
  // 20 from the command before.
  EXPECT_EQ(Send(D::Message("/morvath/fill", ",iiii", {5, 5, 255, 0})), "OSC: fill 5～5  255 0");
  f = Remote();
  EXPECT_EQ(f[3], 20);
  EXPECT_EQ(f[4], 255);
  EXPECT_EQ(f[5], 20);

  // The echo lists every level sent, even the 7 that is not written because it follows the bad
  // 256.
  EXPECT_EQ(Send(D::Message("/morvath/out", ",iiii", {1, 255, 256, 7})), "OSC: out 1  255 256 7 ERR:不正な出力値");
  f = Remote();
  EXPECT_EQ(f[0], 255);
  EXPECT_EQ(f[1], 20);  // the bad level and everything after it are not written
  EXPECT_EQ(f[2], 10);

  // Past channel 512 the list is cut.
  EXPECT_EQ(Send(D::Message("/morvath/out", ",iii", {512, 1, 2})), "OSC: out 512  1 2");
  EXPECT_EQ(Remote()[511], 1);

  EXPECT_EQ(Send(D::Message("/morvath/fill", ",iiiii", {10, 14, 1, 2, 300})), "OSC: fill 10～14  1 2 300 ERR:不正な出力値");
  // Channel by channel: 10 and 11 are written, 12 meets the bad level, 13 and 14 keep theirs.
  f = Remote();
  EXPECT_EQ((std::vector<int>{f[9], f[10], f[11], f[12], f[13]}), (std::vector<int>{1, 2, 20, 10, 20}));

  // With the list repeated over the universe, a bad second level leaves only channel 1.
  EXPECT_EQ(Send(D::Message("/morvath/out", ",iii", {0, 33, 256})), "OSC: out 0  33 256 ERR:不正な出力値");
  f = Remote();
  EXPECT_EQ((std::vector<int>{f[0], f[1], f[2]}), (std::vector<int>{33, 20, 10}));

  EXPECT_EQ(Send(D::Message("/morvath/blackout", ",")), "OSC: blackout ");
  EXPECT_EQ(Remote(), LevelFrame{});
}

TEST_F(OscCommandsTest, ExternalEventTriggersItsEntryOnlyWhileInputsAreAccepted) {
  EngineMailbox& mailbox = Parts(*app_).Mailbox();
  mailbox.AcceptInputs = false;
  EXPECT_EQ(Send(D::Message("/morvath/ext", ",i", {3})), "OSC: ext 3 (disable)");
  // Input n has its entry at index n + 1, so input 3 is entry 4. While inputs are refused, neither
  // the entry nor the request to the runner may change.
  EXPECT_EQ(Parts(*app_).Data().Events.Entries[4].State, 0);
  EXPECT_EQ(mailbox.RunnerRequest.load(), RequestNone);

  mailbox.AcceptInputs = true;
  EXPECT_EQ(Send(D::Message("/morvath/ext", ",i", {3})), "OSC: ext 3");
  EXPECT_EQ(Parts(*app_).Data().Events.Entries[4].State, kEventTriggered);
  EXPECT_EQ(mailbox.RunnerRequest.load(), RequestContactEvent);

  // Numbered inputs reach 128.
  Parts(*app_).Context().env.Env.ExtInputs = 1;
  // With this setting the range ends at 128, whose entry is 129; the next number is refused. Under
  // the default settings 9 was already too high.
  EXPECT_EQ(Send(D::Message("/morvath/ext", ",i", {128})), "OSC: ext 128");
  EXPECT_EQ(Parts(*app_).Data().Events.Entries[129].State, kEventTriggered);
  EXPECT_EQ(Send(D::Message("/morvath/ext", ",i", {129})), "OSC: ext  ERR:不正なパラメータ");
}

TEST_F(OscCommandsTest, TriggerCommandOpensOrRetargetsTheTriggerRun) {
  CueRunner& runner = Parts(*app_).Context().runner;
  // No run open: the run screen opens on the cue, nothing else.
  EXPECT_EQ(Send(D::Message("/morvath/trg", ",ii", {2, 5})), "OSC: trg 2    5. ");
  EXPECT_EQ(steps_.calls, (std::vector<std::string>{"open 1 1 2"}));

  // Another run open: it closes, the new one opens and Enter starts it.
  steps_.calls.clear();
  // The runner's state is shared with the engine, so the test changes it only under the engine's
  // lock.
  Parts(*app_).EngineRef().WithLock([&](Composition&) {
    runner.State().Program = 0;
    return runner.Open(ClockInternal, RunKindManual);
  });
  Send(D::Message("/morvath/trg", ",ii", {2, 9}));
  // The old run has to be closed before the new one opens, and Enter comes last because it acts on
  // the run screen just opened.
  EXPECT_EQ(steps_.calls, (std::vector<std::string>{"close", "open 1 2 2", "enter"}));
  // The recorded "close" did not touch the runner, so the run opened above must be closed here
  // before the next case sets up its own.
  Parts(*app_).EngineRef().WithLock([&](Composition&) { return runner.Close(); });

  // A started trigger run of the same program: moved to the cue, then Enter.
  steps_.calls.clear();
  Parts(*app_).EngineRef().WithLock([&](Composition&) {
    CueRunnerState& s = runner.State();
    s.Program = 1;
    s.TopCue = 0;
    s.EndCue = 2;
    runner.Open(ClockTrigger, RunKindRemote);
    s.Started = true;
  });
  Send(D::Message("/morvath/trg", ",if", {2}, {5.0f}));
  // Enter is the only screen step: the open run is kept and its state is moved directly.
  EXPECT_EQ(steps_.calls, (std::vector<std::string>{"enter"}));
  const CueRunnerState s = Parts(*app_).EngineRef().WithLock([&](Composition&) { return runner.State(); });
  // The top cue moves from 0 to 1 and the next cue goes with it, while the end of the run stays
  // where it was.
  EXPECT_EQ(s.TopCue, 1);
  EXPECT_EQ(s.EndCue, 2);
  EXPECT_EQ(s.NextCue, 1);
  Parts(*app_).EngineRef().WithLock([&](Composition&) { return runner.Close(); });
}

}  // namespace
}  // namespace qzt
