#include "engine/ContactScan.h"

namespace qzt {

namespace {

// Closed cycles before an input fires is this + 2; open cycles after it, this + 1 ... 0.
constexpr int32_t kNormalHold = 1;
constexpr int32_t kLowSensitivityHold = 13;

enum DecoderState { WaitForZero = 0, WaitForNumber = 1, ConfirmNumber = 2, Taken = 3 };

}  // namespace

ContactScan::ContactScan(EventTable& events, EngineMailbox& mailbox, ContactInputPort* port,
                         const ContactInhibitFlags* inhibits)
    : events_(events), mailbox_(mailbox), port_(port), inhibits_(inhibits) {}

void ContactScan::Scan(bool triggerRunActive) {
  if (!mailbox_.AcceptInputs.load()) return;
  if (port_ != nullptr && port_->Present()) {
    uint32_t value = port_->ReadInputs();
    if (numbered_.load(std::memory_order_relaxed)) {
      ScanNumberedInputs(value);
    } else {
      ScanSingleInputs(value);
    }
  }
  // Also without a card: an entry a cue or a remote command triggered while the mailbox was
  // busy is posted from here.
  PostIfPerformable(triggerRunActive);
}

void ContactScan::ScanSingleInputs(uint32_t bits) {
  const int32_t hold = lowSensitivity_.load(std::memory_order_relaxed) ? kLowSensitivityHold
                                                                       : kNormalHold;
  for (int i = 0; i < kSingleInputs; ++i) {
    int32_t& c = counters_[i];
    if ((bits & (1u << i)) == 0) {
      c = c < 0 ? c + 1 : 0;
    } else if (c == 0) {
      c = 1;
    } else if (c > 0) {
      int32_t before = c++;
      if (before > hold) {
        if (!Inhibited(i)) Trigger(i);
        c = -(hold + 1);
      }
    }
    // A negative counter waits, while the input stays closed, for it to open again.
  }
}

void ContactScan::ScanNumberedInputs(uint32_t value) {
  const int v = value > kNumberedInputs ? 0 : static_cast<int>(value);
  switch (decoderState_) {
    case WaitForZero:
    case Taken:
      if (v == 0) decoderState_ = WaitForNumber;
      break;
    case WaitForNumber:
      if (v != 0) {
        lastNumber_ = v - 1;
        decoderState_ = ConfirmNumber;
      }
      break;
    case ConfirmNumber:
      if (v == 0) {
        // Released before a second read: nothing is taken, the next number starts afresh.
        decoderState_ = WaitForNumber;
      } else if (v - 1 == lastNumber_) {
        if (lastNumber_ >= kSingleInputs || !Inhibited(lastNumber_)) Trigger(lastNumber_);
        decoderState_ = Taken;
      } else {
        lastNumber_ = v - 1;
      }
      break;
    default:
      // A negative state delays the decoder by that many cycles.
      decoderState_ = decoderState_ < 0 ? decoderState_ + 1 : WaitForZero;
      break;
  }
}

void ContactScan::Trigger(int input) {
  events_.Entries[input + kEventInputOffset].State = kEventTriggered;
}

bool ContactScan::Inhibited(int input) const {
  return inhibits_ != nullptr && inhibits_->ContactInhibited(input);
}

// Request 20 makes the main thread perform the first triggered entry; the others get their
// turn through the next posts. A pending request of another kind is never replaced (it
// would be lost), and an entry that steps a trigger run is left waiting, without posts,
// while no trigger run is open: the main thread could not perform it, and a request that
// is always pending would hold up the schedulers and the runner.
int NextPerformableEvent(const EventTable& events, bool numberedInputs, bool triggerRunActive) {
  const int inputs = numberedInputs ? kNumberedInputs : kSingleInputs;
  for (int i = kEventInputOffset; i < kEventInputOffset + inputs; ++i) {
    const EventEntry& e = events.Entries[i];
    if (e.State == kEventTriggered && (e.Program != EventNextCue || triggerRunActive)) return i;
  }
  return -1;
}

void ContactScan::PostIfPerformable(bool triggerRunActive) {
  if (NextPerformableEvent(events_, numbered_.load(std::memory_order_relaxed), triggerRunActive) < 0)
    return;
  int expected = RequestNone;
  mailbox_.RunnerRequest.compare_exchange_strong(expected, RequestContactEvent);
}

}  // namespace qzt
