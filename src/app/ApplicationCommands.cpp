// The texts other programs send, and the clock correction of an input.
#include <cctype>
#include <chrono>
#include <ctime>

#include "app/Application.h"
#include "app/InterProcessCommand.h"
#include "engine/ClockCorrection.h"
#include "io/SystemClockSetter.h"
#include "util/TextFormat.h"

namespace qzt {
namespace {

// For dry runs and tests: tells what it would set and leaves the computer's clock alone.
class ReportingClockSetter final : public ClockSetter {
 public:
  explicit ReportingClockSetter(AppHost& host) : host_(host) {}
  bool SetSystemTime(std::chrono::system_clock::time_point time) override {
    std::time_t t = std::chrono::system_clock::to_time_t(time);
    std::tm local{};
    localtime_r(&t, &local);
    host_.Report(StrPrintf("clock would be set to %04d/%02d/%02d %02d:%02d:%02d (dry run)",
                           local.tm_year + 1900, local.tm_mon + 1, local.tm_mday, local.tm_hour,
                           local.tm_min, local.tm_sec));
    return true;
  }
  std::string LastError() const override { return {}; }

 private:
  AppHost& host_;
};

// The command as the answer quotes it: short, and printable on one line.
std::string Quoted(std::string_view text) {
  constexpr std::size_t kShown = 40;
  std::string q = "\"";
  for (char c : text.substr(0, kShown)) q += static_cast<unsigned char>(c) < 0x20 ? '?' : c;
  return q + (text.size() > kShown ? "...\"" : "\"");
}

std::string_view Trimmed(std::string_view s) {
  while (!s.empty() && std::isspace(static_cast<unsigned char>(s.front()))) s.remove_prefix(1);
  while (!s.empty() && std::isspace(static_cast<unsigned char>(s.back()))) s.remove_suffix(1);
  return s;
}

std::string DateTimeText(const LocalDateTime& t) {
  return StrPrintf("%04d/%02d/%02d %02d:%02d:%02d", t.Year, t.Month, t.Day, t.Hour, t.Minute,
                   t.Second);
}

}  // namespace

IpcAnswer Application::HandleCommand(std::string_view text) {
  IpcAnswer answer = PerformCommand(text);
  // A monitor asks for the status again and again: its answers stay out of the log.
  if (ParseInterProcessCommand(text).kind != InterProcessCommand::Kind::Status)
    front_.host.Report(answer.Text);
  return answer;
}

IpcAnswer Application::PerformCommand(std::string_view text) {
  if (!engine_.engine) return {false, "not taken: the program is not running yet"};
  InterProcessCommand cmd = ParseInterProcessCommand(text);
  switch (cmd.kind) {
    case InterProcessCommand::Kind::SimulateInput:
      return SimulateInput(cmd.inputIndex);
    case InterProcessCommand::Kind::Blackout:
      engine_.engine->Blackout();
      return {true, "BLKOUT: blackout"};
    case InterProcessCommand::Kind::DebugTimeOff:
      engine_.engine->SetDebugTime(false, 0.0);
      return {true, "DEBUG_TIME: off, the engine clock runs on the real time"};
    case InterProcessCommand::Kind::DebugTimeInvalid:
      engine_.engine->SetDebugTime(false, 0.0);
      return {false, "DEBUG_TIME: not taken: " + Quoted(Trimmed(text.substr(10))) +
                         " is no date and time (YYYY/MM/DD HH:MM:SS); the engine clock runs on "
                         "the real time"};
    case InterProcessCommand::Kind::DebugTimeSet:
      engine_.engine->SetDebugTimeTo(cmd.moment);
      return {true, "DEBUG_TIME: the engine clock runs from " + DateTimeText(cmd.moment)};
    case InterProcessCommand::Kind::Status:
      return {true, StatusLine()};
    case InterProcessCommand::Kind::Ignored:
      break;
  }
  return {false, "not taken: " + Quoted(text) +
                     " is no command (EXSIM<n>, BLKOUT, DEBUG_TIME YYYY/MM/DD HH:MM:SS, STATUS)"};
}

// The text carries the 0-based index ("EXSIM0" is input 1); what is printed counts as the
// operator does, from 1.
IpcAnswer Application::SimulateInput(int index) {
  const bool numbered = env_->Env.ExtInputs != 0;
  const int inputs = numbered ? kContactInputNumbers : kContactInputs;
  const std::string command = StrPrintf("EXSIM%d: ", index);
  const int input = index + 1;
  if (index < 0 || index >= inputs)
    return {false, command + StrPrintf("not taken: there is no input %d (%d inputs)", input, inputs)};
  const bool trigger = screens_.runScreens->TriggerRunActive();
  enum class Outcome { Inhibited, Posted, Waits } outcome = Outcome::Waits;
  engine_.engine->WithLock([&](Composition&) {
    if (index < kContactInputs && engine_.cueActions->ContactInhibited(index)) {
      outcome = Outcome::Inhibited;
      return;
    }
    engine_.data->Events.Entries[index + kEventInputOffset].State = kEventTriggered;
    // As the card scan: a request only when the walk of request 20 would perform something,
    // so that a GO with no trigger run to step never closes another run.
    if (NextPerformableEvent(engine_.data->Events, numbered, trigger) < 0) return;
    outcome = Outcome::Posted;
    if (!TryPostRequest(engine_.mailbox, RequestContactEvent)) commandPostPending_ = true;
  });
  switch (outcome) {
    case Outcome::Inhibited:
      return {false, command + StrPrintf("not taken: input %d is switched off by a cue", input)};
    case Outcome::Waits:
      return {true, command + StrPrintf("input %d simulated; it waits for a trigger run to step", input)};
    case Outcome::Posted:
      break;
  }
  return {true, command + StrPrintf("input %d simulated", input)};
}

// A request 20 that found the mailbox taken is posted on a later tick, as long as the walk
// still has something to perform.
void Application::RetryCommandPost() {
  if (!commandPostPending_) return;
  const bool trigger = screens_.runScreens->TriggerRunActive();
  engine_.engine->WithLock([&](Composition&) {
    if (NextPerformableEvent(engine_.data->Events, env_->Env.ExtInputs != 0, trigger) < 0 ||
        TryPostRequest(engine_.mailbox, RequestContactEvent))
      commandPostPending_ = false;
  });
}

void Application::CorrectClockToFullHour() {
  if (env_->UseSNTP) {
    if (sntp_) {
      std::string result = sntp_->AdjustClockFromServers();
      if (!result.empty()) {  // else the tick shows it when the servers have answered
        screens_.screen->ShowStatus(result);
        front_.host.Report("clock correction: " + result);
      }
    } else {
      // Without an SNTP client the clock stays as it is.
      screens_.screen->ShowStatus("SNTPサーバによる時刻修正は使用できません");
      front_.host.Report("clock correction: SNTP is not available");
    }
    return;
  }
  if (!devices_.clockSetter) {
    if (options_.DryRunClock)
      devices_.clockSetter = std::make_unique<ReportingClockSetter>(front_.host);
    else
      devices_.clockSetter = std::make_unique<SystemClockSetter>();
  }
  auto now = std::chrono::system_clock::now();
  if (!CorrectClockToNearestHour(*devices_.clockSetter, now, LocalUtcOffsetSeconds(now)))
    front_.host.Report("clock correction refused: " + devices_.clockSetter->LastError());
}

}  // namespace qzt
