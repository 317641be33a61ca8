#pragma once
// The remote commands under "/morvath/": scenes, chases, cues, trigger runs, external events,
// blackout and remote levels. Runs on the listener's thread: engine state is changed through
// the engine's locked entry points, and everything that touches the screen (the echo line,
// the run screen) is queued to the main thread.
#include <cstddef>
#include <cstdint>
#include <string>

#include "app/MainThreadQueue.h"
#include "engine/CueRunner.h"
#include "engine/Engine.h"
#include "engine/Requests.h"
#include "io/osc/OscMessage.h"
#include "showdata/EnvironmentData.h"
#include "showdata/ShowData.h"

namespace qzt {

inline constexpr const char* kOscMissing = "パラメータ不足";
inline constexpr const char* kOscBadParameter = "不正なパラメータ";
inline constexpr const char* kOscBadPart = "不正なパート";
inline constexpr const char* kOscBadCurve = "不正なカーブ";
inline constexpr const char* kOscNoSuchCue = "存在しないキュー番号";
inline constexpr const char* kOscBadChannel = "不正なチャンネル指定";
inline constexpr const char* kOscBadLevel = "不正な出力値";
inline constexpr const char* kOscBadRange = "不正な範囲指定";
inline constexpr const char* kOscUnknownAddress = "未定義アドレス";

// What the commands do on the main thread, in the order queued.
class OscScreenSteps {
 public:
  virtual ~OscScreenSteps() = default;
  // The echo line into the message panel of the status bar.
  virtual void ShowEcho(const std::string& line) = 0;
  virtual void CloseRunScreen() = 0;
  // Opens the run screen on program `program` (0-based) from cue `top` to `end`, mode 0,
  // clock source Trigger, run kind remote.
  virtual void OpenTriggerRun(int program, int top, int end) = 0;
  // The Enter key for the run screen.
  virtual void PressEnterOnRunScreen() = 0;
};

struct OscCommandTargets {
  ShowData& data;
  Engine& engine;
  CueRunner& runner;
  EngineMailbox& mailbox;
  const EnvironmentData& env;
};

class OscCommands {
 public:
  OscCommands(OscCommandTargets targets, MainThreadQueue& queue, OscScreenSteps& steps)
      : t_(targets), queue_(queue), steps_(steps) {}

  // One datagram: parse, perform, queue the echo line. A datagram that does not parse or is
  // not addressed to this system changes nothing and shows nothing. Returns "" when the
  // datagram read as a message, else why it did not (for the listener's count and log).
  std::string OscServerUDPRead(const uint8_t* bytes, std::size_t length);

  // The parsed message of the last datagram.
  const OscMessage& Message() const { return message_; }

 private:
  // Each returns the error message, or nullptr when the command went through.
  const char* Scene(const std::string& part, std::string& echo);
  const char* Chase(const std::string& part, std::string& echo);
  const char* Cue(bool trigger, std::string& echo);
  const char* ExternalEvent(std::string& echo);
  const char* Out(std::string& echo);
  const char* Fill(std::string& echo);
  void QueueTriggerRun(int program, int top, int end);

  OscCommandTargets t_;
  MainThreadQueue& queue_;
  OscScreenSteps& steps_;
  OscMessage message_;
};

}  // namespace qzt
