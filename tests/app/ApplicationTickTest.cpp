// The main tick against requests that wait: behind another request, behind an open question.
#include <gtest/gtest.h>

#include "ScriptedHost.h"
#include "SerialPortsOff.h"
#include "TempFolder.h"
#include "app/AppParts.h"
#include "app/Application.h"
#include "showdata/DataSetFiles.h"

namespace qzt {
namespace {

class ApplicationTickTest : public ::testing::Test {
 protected:
  void SetUp() override {
    AppOptions options = TestProgramOptions(dir_.path());
    app_ = std::make_unique<Application>(options, host_);
    app_->FormCreate();
    app_->FormShow();
    for (int p = 0; p < 2; ++p) {
      Data().Cues.Lines[p][0].Type = CueTypeBlank;
      Data().Cues.Lines[p][1].Type = CueTypeBlank;
      Data().Cues.Lines[p][1].StartTime = 6000;
    }
  }
  void TearDown() override {
    if (!app_->Closing()) app_->FormClose();
  }

  ShowData& Data() { return Parts(*app_).Data(); }
  EventEntry& Input(int input) { return Data().Events.Entries[input + 2]; }
  // Contact input `input` (0-based) starts `program` on the internal clock.
  void Respond(int input, int16_t program) {
    EventEntry& e = Input(input);
    e.Program = program;
    e.ClockSource = ClockInternal;
    e.TopLine = 0;
    e.EndLine = 1;
    e.Accept = 3;
  }
  // As a contact input closing: the entry triggered, request 20 posted.
  void Trigger(int input) {
    Input(input).State = kEventTriggered;
    ASSERT_TRUE(TryPostRequest(Parts(*app_).Mailbox(), RequestContactEvent));
  }
  CueRunner& Runner() { return Parts(*app_).Context().runner; }
  int Request() { return Parts(*app_).Mailbox().RunnerRequest.load(); }

  TempFolder dir_;
  ScriptedHost host_;
  std::unique_ptr<Application> app_;
};

// The desktop's modal loop keeps ticking while "停止していいですか ?" is open over a run.
TEST_F(ApplicationTickTest, ARequestArrivingDuringAQuestionWaitsUntilItHasClosed) {
  Respond(0, 0);
  Respond(1, 1);
  Trigger(0);
  app_->Tick();
  ASSERT_TRUE(Runner().IsOpen());
  ASSERT_TRUE(Runner().State().Started);

  host_.dialogs.AnswerYes();
  int ticksDuringQuestion = 0;
  host_.dialogs.whileOpen = [&] {
    Trigger(1);
    app_->Tick();
    ++ticksDuringQuestion;
    // The run under the question is untouched and the request waits.
    EXPECT_TRUE(Runner().IsOpen());
    EXPECT_EQ(Runner().State().Program, 0);
    EXPECT_EQ(Request(), RequestContactEvent);
    EXPECT_EQ(Input(1).State, kEventTriggered);
  };
  app_->Router().KeyDown(vk::F12, 0);  // yes: the run of program 1 stops
  host_.dialogs.whileOpen = nullptr;
  ASSERT_EQ(ticksDuringQuestion, 1);
  EXPECT_FALSE(Runner().IsOpen());

  app_->Tick();  // the question has closed: the waiting request is performed
  ASSERT_TRUE(Runner().IsOpen());
  EXPECT_EQ(Runner().State().Program, 1);
  EXPECT_EQ(Request(), RequestNone);
}

// A program that drove the time-code generator ended while another request waited.
TEST_F(ApplicationTickTest, ProgramEndedWaitsForThePendingRequestInsteadOfReplacingIt) {
  Input(0).Accept = 2;  // leaves the accept flags
  Trigger(0);
  Parts(*app_).EngineRef().WithLock([&](Composition&) { Runner().State().Kind = RunKindStartUp; });
  Parts(*app_).Mailbox().ProgramEnded = true;

  app_->Tick();
  EXPECT_EQ(Input(0).State, kEventIdle);  // the waiting request was performed
  EXPECT_TRUE(Parts(*app_).Mailbox().ProgramEnded.load());
  EXPECT_TRUE(app_->MainWindowActive());

  app_->Tick();  // now request 11: the schedule opens after the start-up program
  EXPECT_FALSE(Parts(*app_).Mailbox().ProgramEnded.load());
  EXPECT_TRUE(Parts(*app_).Context().schedule.AutoRun());
  EXPECT_FALSE(app_->MainWindowActive());
}

class RecordingSntp : public SntpClockAdjuster {
 public:
  explicit RecordingSntp(CueActions& actions) : actions_(actions) {}
  std::string AdjustClockFromServers() override {
    contactsAtCorrection.push_back(actions_.ContactOutputBits());
    return "SNTP ok";
  }
  std::vector<int> contactsAtCorrection;

 private:
  CueActions& actions_;
};

TEST_F(ApplicationTickTest, ClockCorrectionInputCorrectsTheClockBeforeSwitchingItsContacts) {
  RecordingSntp sntp(Parts(*app_).Context().cueActions);
  app_->SetSntpAdjuster(&sntp);
  Parts(*app_).Context().env.UseSNTP = true;
  Input(0).Program = EventTimeCorrection;
  Input(0).Contacts[0] = ContactOn;
  Trigger(0);
  app_->Tick();
  EXPECT_EQ(sntp.contactsAtCorrection, (std::vector<int>{0}));
  EXPECT_EQ(Parts(*app_).Context().cueActions.ContactOutputBits(), 0x01);
  EXPECT_EQ(Input(0).State, kEventIdle);
}

TEST_F(ApplicationTickTest, AKeyThatCancelsTheAutoStartClearsItsPrompt) {
  Parts(*app_).Context().env.Env.AutoStart = 1;
  for (int i = 0; i < 4 && host_.message.empty(); ++i) app_->Tick();
  ASSERT_EQ(host_.message, "オートスタートします  ＞＞＞＞＞");
  app_->Router().KeyDown(vk::Escape, 0);
  EXPECT_EQ(host_.message, "");
  for (int i = 0; i < 60; ++i) app_->Tick();
  EXPECT_EQ(host_.message, "");
  EXPECT_TRUE(app_->MainWindowActive());  // no auto start
}

// The ENV record keeps the last manual run, not the run that happens to be current.
TEST_F(ApplicationTickTest, CloseWritesTheLastManualRunIntoTheEnvRecord) {
  Parts(*app_).EngineRef().WithLock([&](Composition&) {
    Runner().Saved() = SavedRun{1, 2, 3, 1};
    CueRunnerState& s = Runner().State();  // left by a time-table row's run
    s.Program = 0;
    s.TopCue = 5;
    s.EndCue = 6;
    s.Mode = 2;
  });
  app_->FormClose();
  EnvRecord env{};
  EnvLoadResult loaded;
  LoadEnv(dir_.path(), env, loaded);
  EXPECT_EQ(PackedCopy(env.LastRun.Program), 1);
  EXPECT_EQ(PackedCopy(env.LastRun.TopLine), 2);
  EXPECT_EQ(PackedCopy(env.LastRun.EndLine), 3);
  EXPECT_EQ(PackedCopy(env.LastRun.RunMode), 1);
}

}  // namespace
}  // namespace qzt
