/*
 * Drives the cue runner through simulated engine cycles and checks which cue lines fire, in what
 * order, and which request a run leaves in the mailbox. A test writes a cue list, opens a run over
 * it, then steps it with Cycle(), which adds ticks and calls RunnerStep(). Fired lines come back
 * through a recording action port, while fake outputs and time code supply the conditions the
 * runner reads. Stored times are hundredths of a second and a tick is two of them, so 50 ticks
 * make one second. An open runner refuses Open(), so tests that run several cases close it in
 * between.
 */
#include "engine/CueRunner.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <utility>
#include <vector>

#include "FakeRunnerTimecode.h"

namespace qzt {
namespace {

// Records fired lines; a trigger separator is handed to the runner as the cue actions do.
class RecordingActions : public CueActionPort {
 public:
  explicit RecordingActions(ShowData& data) : data_(data) {}
  // The line is recorded before the runner hears of it, so a separator shows up in the fired list
  // like any other cue. The callback runs inside the runner's own step, which means the runner may
  // be paused while it is still working through due cues.
  void FireCue(int program, int line) override {
    fired.push_back(line);
    if (data_.Cues.Lines[program][line].Type == CueTypeTriggerSeparator && runner)
      runner->OnTriggerSeparator();
  }
  void BlackoutDevices() override {}
  void ServiceOutputs() override {}
  std::vector<int> fired;
  // Not owned. It stays null until the fixture's constructor sets it, because the runner and the
  // actions each need to know the other.
  CueRunner* runner = nullptr;

 private:
  ShowData& data_;
};

// Everything except the sounds is reported as idle, so among these outputs soundsPlaying alone can
// hold up the end of a run.
class FakeOutputs : public RunnerOutputs {
 public:
  bool SoundsPlaying() const override { return soundsPlaying; }
  bool SyncSoundPosition(int32_t&) const override { return false; }
  bool RecorderPlaying() const override { return false; }
  bool SerialBusy() const override { return false; }
  bool soundsPlaying = false;
};

class CueRunnerTest : public ::testing::Test {
 protected:
  CueRunnerTest()
      : data_(std::make_unique<ShowData>()),
        parts_(*data_, 3),
        runner_(*data_, parts_, mailbox_),
        actions_(*data_) {
    // The links are made in the body because actions_, outputs_ and timecode_ are declared after
    // runner_ and do not exist yet when it is constructed.
    actions_.runner = &runner_;
    runner_.SetCueActions(&actions_);
    runner_.SetOutputs(&outputs_);
    runner_.SetTimecode(&timecode_);
  }

  // Program 1 with the given (type, seconds) lines; cue numbers 10, 20, 30 ...
  void Program(std::vector<std::pair<int16_t, double>> lines) {
    // Clearing first removes the lines of an earlier, longer program, which would otherwise raise
    // the cue count that OpenAutomatic() takes as its end.
    data_->ClearCueProgram(0);
    for (size_t i = 0; i < lines.size(); ++i) {
      data_->Cues.Lines[0][i].Type = lines[i].first;
      data_->Cues.Lines[0][i].StartTime = static_cast<uint32_t>(lines[i].second * 100);
    }
  }

  void OpenAutomatic(int32_t clock, int32_t mode, int32_t kind = RunKindTimeTable) {
    // This is a reference to the runner's own state. The range and mode have to be in place before
    // Open(), which clamps and uses them.
    auto& s = runner_.State();
    s.Program = 0;
    s.TopCue = 0;
    s.EndCue = runner_.CueCountOf(0) - 1;
    s.Mode = mode;
    ASSERT_TRUE(runner_.Open(clock, kind));
  }

  // One engine cycle in which `ticks` ticks elapsed.
  void Cycle(int ticks = 1) {
    // Time passes only while the program runs, but the step is made regardless. Cycle(500) on a
    // standby or paused run therefore tests that nothing fires, not that much time went by.
    if (runner_.ProgramRunning()) runner_.AddElapsedTicks(ticks);
    runner_.RunnerStep(EngineCycle{});
  }

  // Declaration order matters: the show data must exist before parts_ and runner_ are built from
  // it, and the mailbox and composition before the runner that refers to them.
  std::unique_ptr<ShowData> data_;
  EngineMailbox mailbox_;
  Composition parts_;
  CueRunner runner_;
  RecordingActions actions_;
  FakeOutputs outputs_;
  FakeRunnerTimecode timecode_;
};

TEST_F(CueRunnerTest, InternalClockFiresEveryPassedCueInOrderAndSameTimesTogether) {
  Program({{CueTypeBlank, 0}, {CueTypeBlank, 1}, {CueTypeBlank, 1}, {CueTypeBlank, 2},
           {CueTypeBlank, 3}});
  OpenAutomatic(ClockInternal, RunOnce);
  Cycle();  // 0.02 s: the cue at 0 s
  EXPECT_EQ(actions_.fired, (std::vector<int>{0}));
  // One tick plus 49 makes 50 ticks, exactly 1.0 s, so a cue is due when the time equals its
  // start. The next 150 ticks bring the clock to 4.0 s.
  Cycle(49);  // 1.0 s: both cues at 1 s in this one cycle
  EXPECT_EQ(actions_.fired, (std::vector<int>{0, 1, 2}));
  Cycle(150);  // a jump to 4 s fires the rest in order
  EXPECT_EQ(actions_.fired, (std::vector<int>{0, 1, 2, 3, 4}));
  // -1 means no cue is left. Firing the last cue does not post the finish in the same cycle; that
  // takes one more step.
  EXPECT_EQ(runner_.State().NextCue, -1);
  EXPECT_EQ(mailbox_.RunnerRequest.load(), RequestNone);
  Cycle();  // over: a time-table run asks for the scheduler screen again
  EXPECT_EQ(mailbox_.RunnerRequest.load(), RequestRunFinished);
  EXPECT_EQ(runner_.State().Kind, RunKindNone);
}

TEST_F(CueRunnerTest, FinishedRunPostsTheRequestOfItsKind) {
  struct Case {
    int32_t kind;
    bool annual;
    int request;
  } cases[] = {{RunKindStartUp, false, RequestStartUpFinished},
               {RunKindTimeTable, true, RequestAnnualRunFinished},
               {RunKindRemote, false, RequestRunFinished},
               {RunKindTimecodeEvent, false, RequestNone}};
  for (const auto& c : cases) {
    Program({{CueTypeBlank, 0}});
    runner_.Close();
    mailbox_.RunnerRequest = RequestNone;
    runner_.SetAnnualModeSource([&] { return c.annual; });
    OpenAutomatic(ClockInternal, RunOnce, c.kind);
    // The first cycle fires the only cue and the second finds the run over and posts. Annual mode
    // changes the request of the time-table run, and a time code event run ends without posting
    // any.
    Cycle();
    Cycle();
    EXPECT_EQ(mailbox_.RunnerRequest.load(), c.request) << "kind " << c.kind;
  }
}

TEST_F(CueRunnerTest, StoredTopAndEndOutsideTheProgramAreClampedAndTheRunEnds) {
  struct Case {
    int program, top, end;  // as a damaged row or record hands them over
    int openedTop, openedEnd;
    std::vector<int> fired;
  } cases[] = {
      {0, -2, -2, 0, 0, {0}},
      {0, -2, 1, 0, 1, {0, 1}},
      {0, 1, -1, 0, 0, {0}},
      {0, 1, 300, 1, 2, {1, 2}},
      {0, 5, 1, 0, 1, {0, 1}},  // top after end starts at the top of the program
      {1, -3, -3, 0, -1, {}},   // no lines at all: over at once
      {9, 2, 4, 0, -1, {}},     // no such program
  };
  Program({{CueTypeBlank, 0}, {CueTypeBlank, 1}, {CueTypeBlank, 2}});
  // An empty first line gives program 1 a cue count of 0, which shows up as an end of -1 and a run
  // that finishes without firing.
  data_->Cues.Lines[1][0].Type = CueTypeEmpty;
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "program " << c.program << " top " << c.top << " end "
                                    << c.end);
    runner_.Close();
    actions_.fired.clear();
    mailbox_.RunnerRequest = RequestNone;
    auto& s = runner_.State();
    s.Program = c.program;
    s.TopCue = c.top;
    s.EndCue = c.end;
    s.Mode = RunOnce;
    ASSERT_TRUE(runner_.Open(ClockInternal, RunKindTimeTable));
    EXPECT_EQ(s.TopCue, c.openedTop);
    EXPECT_EQ(s.EndCue, c.openedEnd);
    // The limit of 200 cycles, 40 s of program time, makes a run that never ends fail the test
    // instead of hanging it.
    for (int i = 0; i < 200 && mailbox_.RunnerRequest.load() == RequestNone; ++i) Cycle(10);
    EXPECT_EQ(actions_.fired, c.fired);
    EXPECT_EQ(mailbox_.RunnerRequest.load(), RequestRunFinished);
  }
}

TEST_F(CueRunnerTest, RepeatWaitsUntilSoundsAndFadesAreIdle) {
  Program({{CueTypeBlank, 0}, {CueTypeBlank, 0.1}});
  OpenAutomatic(ClockInternal, RunRepeat);
  outputs_.soundsPlaying = true;
  // Ten ticks are 0.2 s, past both cues. From here on only the sounds keep the run from starting
  // over.
  Cycle(10);
  EXPECT_EQ(actions_.fired.size(), 2u);
  Cycle(100);
  EXPECT_EQ(actions_.fired.size(), 2u);  // still playing: no restart
  outputs_.soundsPlaying = false;
  Cycle();  // over: back to the top
  Cycle();
  EXPECT_EQ(actions_.fired, (std::vector<int>{0, 1, 0}));
  EXPECT_EQ(mailbox_.RunnerRequest.load(), RequestNone);
}

TEST_F(CueRunnerTest, TriggerWithoutSeparatorsStepsOneCuePerEnter) {
  Program({{CueTypeBlank, 0}, {CueTypeComment, 0}, {CueTypeBlank, 5}});
  for (int32_t mode : {RunOnce, RunRepeat}) {
    runner_.Close();
    actions_.fired.clear();
    OpenAutomatic(ClockTrigger, mode, RunKindRemote);
    runner_.TriggerStep();
    runner_.TriggerStep();  // the comment is passed over
    EXPECT_EQ(actions_.fired, (std::vector<int>{0, 2}));
    runner_.TriggerStep();
    if (mode == RunOnce)
      EXPECT_EQ(actions_.fired, (std::vector<int>{0, 2}));
    else
      EXPECT_EQ(actions_.fired, (std::vector<int>{0, 2, 0}));
  }
}

TEST_F(CueRunnerTest, TriggerBlockStopsAtTheSeparatorEvenWhenLaterCuesAreDue) {
  Program({{CueTypeBlank, 0}, {CueTypeBlank, 1}, {CueTypeTriggerSeparator, 1},
           {CueTypeBlank, 1}, {CueTypeTriggerSeparator, 2}, {CueTypeBlank, 2}});
  OpenAutomatic(ClockTrigger, RunOnce, RunKindRemote);
  runner_.TriggerStep();  // separators ahead: the first block runs on its own time
  Cycle(100);
  EXPECT_EQ(actions_.fired, (std::vector<int>{0, 1, 2}));
  EXPECT_TRUE(runner_.State().Paused);
  Cycle(100);
  EXPECT_EQ(actions_.fired.size(), 3u);
  runner_.TriggerStep();  // next block starts at the time of cue 3
  Cycle();
  EXPECT_EQ(actions_.fired, (std::vector<int>{0, 1, 2, 3}));
  Cycle(50);
  EXPECT_EQ(actions_.fired, (std::vector<int>{0, 1, 2, 3, 4}));
  runner_.TriggerStep();  // no separator left: one cue per Enter
  EXPECT_EQ(actions_.fired, (std::vector<int>{0, 1, 2, 3, 4, 5}));
}

TEST_F(CueRunnerTest, TimecodeJumpSkipsCuesAndBackwardJumpFiresThemAgain) {
  Program({{CueTypeBlank, 1}, {CueTypeBlank, 2}, {CueTypeBlank, 3}, {CueTypeBlank, 4},
           {CueTypeBlank, 10}});
  OpenAutomatic(ClockTimecode, RunTcRead, RunKindRemote);
  EXPECT_TRUE(timecode_.reading);
  // Frame times are hundredths of a second too, so 50 is 0.5 s, before the first cue.
  timecode_.Frame(50);
  Cycle();  // locates the first cue
  Cycle();
  EXPECT_TRUE(actions_.fired.empty());
  // A frame flagged as a jump only moves the position. NextCue becomes 4, the line at 10 s, and
  // the lines passed over do not fire.
  timecode_.Frame(450, true);  // forward over three cues
  Cycle();
  EXPECT_EQ(runner_.State().NextCue, 4);
  EXPECT_TRUE(actions_.fired.empty());
  timecode_.Frame(1000);
  Cycle();
  EXPECT_EQ(actions_.fired, (std::vector<int>{4}));
  timecode_.Frame(150, true);  // back: cue 2 and on fire again as the code passes them
  Cycle();
  timecode_.Frame(320);
  Cycle();
  EXPECT_EQ(actions_.fired, (std::vector<int>{4, 1, 2}));
}

TEST_F(CueRunnerTest, TimecodeLostPostsTheLostRequestDuringATimecodeResponse) {
  Program({{CueTypeBlank, 1}});
  data_->Events.Entries[0].State = 3;
  OpenAutomatic(ClockTimecode, RunTcRead, RunKindTimecodeEvent);
  timecode_.Frame(10);
  Cycle();
  // No new frame arrives in these cycles. The loss is reported only when the count goes beyond
  // kTimecodeLostCycles, so the last cycle of the loop must still be silent.
  for (int i = 0; i < kTimecodeLostCycles; ++i) Cycle();
  EXPECT_EQ(mailbox_.RunnerRequest.load(), RequestNone);
  Cycle();
  EXPECT_EQ(mailbox_.RunnerRequest.load(), RequestTimecodeLost);
  EXPECT_FALSE(timecode_.valid);
}

TEST_F(CueRunnerTest, ArrivingTimecodeFiresTheResponseOnTheEleventhCycle) {
  // The second cue at 100 s keeps the run alive while the arrival cycles are counted; a finished
  // run would post its own request into the mailbox under test.
  Program({{CueTypeBlank, 0}, {CueTypeBlank, 100}});
  data_->Events.Entries[0].Program = 2;
  OpenAutomatic(ClockInternal, RunOnce, RunKindTimeTable);
  mailbox_.AcceptTimecode = true;
  timecode_.Frame(0);
  for (int i = 0; i < kTimecodeEventCycles - 1; ++i) Cycle();
  EXPECT_EQ(mailbox_.RunnerRequest.load(), RequestNone);
  Cycle();
  EXPECT_EQ(mailbox_.RunnerRequest.load(), RequestTimecodeAppeared);
  EXPECT_EQ(PackedCopy(data_->Events.Entries[0].State), 2);
}

// The main thread may post between the engine's mailbox check and the runner's step. That
// request is never replaced: the runner's reason to post stays pending and its request goes
// in on the first cycle that finds the mailbox empty.
TEST_F(CueRunnerTest, ARequestAlreadyPendingStaysAndTheRunnersPostFollows) {
  // Blocks the mailbox with a foreign request for three cycles, lets the caller check that the
  // runner still holds its reason, then empties the mailbox and expects the runner's post in the
  // very next cycle. The exchange clears it again for the next section.
  auto pendingThenPosted = [&](int expected, const std::function<void()>& stillPending) {
    mailbox_.RunnerRequest = RequestContactEvent;
    for (int i = 0; i < 3; ++i) Cycle();
    EXPECT_EQ(mailbox_.RunnerRequest.load(), RequestContactEvent);
    stillPending();
    mailbox_.RunnerRequest = RequestNone;  // the main tick performed it
    Cycle();
    EXPECT_EQ(mailbox_.RunnerRequest.exchange(RequestNone), expected);
  };

  const std::pair<int32_t, int> ends[] = {{RunKindStartUp, RequestStartUpFinished},
                                          {RunKindTimeTable, RequestAnnualRunFinished},
                                          {RunKindRemote, RequestAnnualRunFinished}};
  runner_.SetAnnualModeSource([] { return true; });
  for (const auto& [kind, request] : ends) {
    SCOPED_TRACE(::testing::Message() << "run kind " << kind);
    Program({{CueTypeBlank, 0}});
    runner_.Close();
    OpenAutomatic(ClockInternal, RunOnce, kind);
    Cycle();  // the last cue: the next cycle ends the run
    // The run kind must outlive the blocked cycles, because it selects which request is posted.
    // Only the successful post resets it to RunKindNone and stops the counting.
    pendingThenPosted(request, [&] { EXPECT_EQ(runner_.State().Kind, kind); });
    EXPECT_EQ(runner_.State().Kind, RunKindNone);
    EXPECT_FALSE(runner_.State().Counting);
  }

  {
    SCOPED_TRACE("time code lost");
    Program({{CueTypeBlank, 1}});
    runner_.Close();
    data_->Events.Entries[0].State = 3;
    OpenAutomatic(ClockTimecode, RunTcRead, RunKindTimecodeEvent);
    timecode_.Frame(10);
    Cycle();
    // This brings the count right up to its limit, so the first blocked cycle in the helper is the
    // one that wants to post the loss.
    for (int i = 0; i < kTimecodeLostCycles; ++i) Cycle();
    pendingThenPosted(RequestTimecodeLost, [] {});
  }

  {
    SCOPED_TRACE("time code appeared");
    Program({{CueTypeBlank, 0}, {CueTypeBlank, 100}});
    runner_.Close();
    EventEntry& response = data_->Events.Entries[0];
    response.State = 0;
    response.Program = 2;
    OpenAutomatic(ClockInternal, RunOnce, RunKindTimeTable);
    mailbox_.AcceptTimecode = true;
    timecode_.Frame(0);
    for (int i = 0; i < kTimecodeEventCycles - 1; ++i) Cycle();
    // The entry's State changes together with the post. If it moved to 2 while the mailbox was
    // still occupied, the appearance would count as answered although no request had gone out.
    pendingThenPosted(RequestTimecodeAppeared, [&] { EXPECT_EQ(response.State, 0); });
    EXPECT_EQ(response.State, 2);
    for (int i = 0; i < 3; ++i) Cycle();
    EXPECT_EQ(mailbox_.RunnerRequest.load(), RequestNone);  // once for each appearance
  }
}

TEST_F(CueRunnerTest, GeneratingRunEndsThroughProgramEnded) {
  Program({{CueTypeBlank, 0}, {CueTypeBlank, 1}});
  OpenAutomatic(ClockTimecode, RunGenOnce, RunKindTimeTable);
  EXPECT_TRUE(timecode_.generating);
  EXPECT_TRUE(runner_.GeneratingTimecode());
  // The program time comes from the generator here. Setting it to 1.0 s makes both cues due in a
  // single step, whatever ticks the cycle adds.
  timecode_.generatorTime = 100;
  Cycle();
  EXPECT_EQ(actions_.fired, (std::vector<int>{0, 1}));
  Cycle();
  // The end of a generating run is signalled by this flag, and the generator is stopped in the
  // same step.
  EXPECT_TRUE(mailbox_.ProgramEnded.load());
  EXPECT_FALSE(timecode_.generating);
}

TEST_F(CueRunnerTest, ManualRunWaitsForStartAndTakesCueNumbersInTenths) {
  Program({{CueTypeBlank, 0}, {CueTypeBlank, 1}, {CueTypeBlank, 2}, {CueTypeBlank, 3}});
  data_->Cues.Lines[0][2].CueNo = 35;  // "3.5"
  // A manual run takes its range and mode from the saved record, so the test fills that record
  // where the automatic runs fill the state.
  runner_.Saved() = SavedRun{0, 0, 3, RunOnce};
  runner_.State().Program = 0;
  ASSERT_TRUE(runner_.Open(ClockInternal, RunKindManual));
  EXPECT_FALSE(runner_.Open(ClockInternal, RunKindManual));  // already open
  EXPECT_TRUE(mailbox_.AcceptInputs.load());
  Cycle(500);
  EXPECT_TRUE(actions_.fired.empty());  // Standby

  EXPECT_TRUE(runner_.SetTopCue(35));
  EXPECT_EQ(runner_.State().TopCue, 2);
  EXPECT_FALSE(runner_.SetEndCue(36));
  EXPECT_TRUE(runner_.SetEndCue(20));
  EXPECT_FALSE(runner_.Start());  // top after end
  EXPECT_TRUE(runner_.SetEndCue(40));
  ASSERT_TRUE(runner_.Start());
  // One tick is enough for a cue stored at 2 s, since the run starts its clock at the time of the
  // top cue and not at zero.
  Cycle();
  EXPECT_EQ(actions_.fired, (std::vector<int>{2}));
  runner_.Close();
  // Closing writes the range chosen by the operator back to the saved record, and turns input
  // acceptance off again.
  EXPECT_EQ(runner_.Saved().TopCue, 2);
  EXPECT_EQ(runner_.Saved().EndCue, 3);
  EXPECT_FALSE(mailbox_.AcceptInputs.load());
}

TEST_F(CueRunnerTest, PauseFreezesTheProgramTime) {
  Program({{CueTypeBlank, 0}, {CueTypeBlank, 2}});
  runner_.Saved() = SavedRun{0, 0, 1, RunOnce};
  runner_.State().Program = 0;
  ASSERT_TRUE(runner_.Open(ClockInternal, RunKindManual));
  runner_.Start();
  Cycle(50);
  runner_.Pause();
  // 50 ticks are 1.00 s. The 200 paused ticks must not count, so after resuming 49 more give 1.98
  // s and the cue at 2 s still waits for the last one.
  EXPECT_EQ(runner_.State().CurrentTime, 100);
  Cycle(200);
  EXPECT_EQ(actions_.fired, (std::vector<int>{0}));
  runner_.Resume();
  Cycle(49);
  EXPECT_EQ(actions_.fired, (std::vector<int>{0}));
  Cycle(1);
  EXPECT_EQ(actions_.fired, (std::vector<int>{0, 1}));
}

}  // namespace
}  // namespace qzt
