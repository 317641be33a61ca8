#pragma once
// The one mailbox from the engine cycle to the main thread, and the flags both sides read.
#include <atomic>
#include <functional>

namespace qzt {

enum RunnerRequestCode : int {
  RequestNone = 0,
  RequestRunFinished = 9,
  RequestTimeTableRowDue = 10,
  RequestStartUpFinished = 11,
  RequestAnnualRunFinished = 19,
  RequestContactEvent = 20,
  RequestTimecodeAppeared = 30,
  RequestTimecodeLost = 31,
};

// Posted by the engine, acted on and cleared by the next main tick. While a request is
// pending the engine skips the schedulers and the runner.
struct EngineMailbox {
  std::atomic<int> RunnerRequest{RequestNone};
  std::atomic<bool> ProgramEnded{false};
  std::atomic<bool> AcceptTimer{false};     // "T"
  std::atomic<bool> AcceptInputs{false};    // "I"
  std::atomic<bool> AcceptTimecode{false};  // "C"

  // Set once before the engine runs, never while it runs: wakes the main thread, which would
  // otherwise find a post only at its next tick (a resting program ticks seldom).
  std::function<void()> OnPost;
  void Posted() const {
    if (OnPost) OnPost();
  }
};

// The one posting rule for every poster, engine or main thread: a request goes only into an
// empty mailbox, so no post ever destroys a request that is still pending. A poster whose post
// fails keeps its own state pending and tries again on a later tick.
inline bool TryPostRequest(EngineMailbox& mailbox, int code) {
  int expected = RequestNone;
  if (!mailbox.RunnerRequest.compare_exchange_strong(expected, code)) return false;
  mailbox.Posted();
  return true;
}

}  // namespace qzt
