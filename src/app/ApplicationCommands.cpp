// The texts other programs send, and the clock correction of an input.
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

}  // namespace

void Application::HandleCommand(std::string_view text) {
  if (!engine_) return;
  InterProcessCommand cmd = ParseInterProcessCommand(text);
  switch (cmd.kind) {
    case InterProcessCommand::Kind::SimulateInput: {
      bool numbered = env_->Env.ExtInputs != 0;
      int index = cmd.inputIndex;
      bool accepted = engine_->WithLock([&](Composition&) {
        if (index < 0 || index > (numbered ? kContactInputNumbers - 1 : kContactInputs - 1)) return false;
        if (index < kContactInputs && cueActions_->ContactInhibited(index)) return false;
        data_->Events.Entries[index + 2].State = 2;
        mailbox_.RunnerRequest = RequestContactEvent;
        return true;
      });
      host_.Report(StrPrintf(accepted ? "EXSIM%d: input simulated" : "EXSIM%d: ignored", index));
      break;
    }
    case InterProcessCommand::Kind::Blackout:
      engine_->Blackout();
      host_.Report("BLKOUT: blackout");
      break;
    case InterProcessCommand::Kind::DebugTimeOff:
      engine_->SetDebugTime(false, 0.0);
      host_.Report("DEBUG_TIME: off");
      break;
    case InterProcessCommand::Kind::DebugTimeSet: {
      double offsetDays = static_cast<double>(cmd.moment - std::time(nullptr)) / 86400.0;
      engine_->SetDebugTime(true, offsetDays);
      host_.Report(StrPrintf("DEBUG_TIME: offset %.6f days", offsetDays));
      break;
    }
    case InterProcessCommand::Kind::Ignored:
      break;
  }
}

void Application::CorrectClockToFullHour() {
  if (env_->UseSNTP) {
    if (sntp_) {
      std::string result = sntp_->AdjustClockFromServers();
      screen_->ShowStatus(result);
      host_.Report("clock correction: " + result);
    } else {
      // Without an SNTP client the clock stays as it is.
      screen_->ShowStatus("SNTPサーバによる時刻修正は使用できません");
      host_.Report("clock correction: SNTP is not available");
    }
    return;
  }
  if (!clockSetter_) {
    if (options_.DryRunClock)
      clockSetter_ = std::make_unique<ReportingClockSetter>(host_);
    else
      clockSetter_ = std::make_unique<SystemClockSetter>();
  }
  auto now = std::chrono::system_clock::now();
  if (!CorrectClockToNearestHour(*clockSetter_, now, LocalUtcOffsetSeconds(now)))
    host_.Report("clock correction refused: " + clockSetter_->LastError());
}

}  // namespace qzt
