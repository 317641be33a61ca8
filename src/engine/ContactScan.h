#pragma once
// The contact-input scan of the engine cycle: turns closed contacts into triggered entries
// of the event table and asks the main thread (request 20) to perform them.
//
// Eight single inputs are debounced per input: one fires on its 3rd consecutive closed cycle
// (15th with low sensitivity) and must then be open for 2 (14) cycles before it can fire
// again. With 128 input numbers the port carries a number 1..128 that is taken when it is
// read twice in a row after the port was 0.
//
// Runs with the engine mutex held, like every step of the cycle; only the two settings may
// be changed from any thread.
#include <atomic>
#include <cstdint>

#include "engine/Requests.h"
#include "showdata/ShowData.h"

namespace qzt {

// Event table: entry 0 answers time code appearing, 1 its loss, 2..129 contact inputs 1..128.
constexpr int kEventInputOffset = 2;
constexpr int kSingleInputs = 8;
constexpr int kNumberedInputs = 128;
constexpr int16_t kEventIdle = 0;
constexpr int16_t kEventTriggered = 2;

// The triggered input entry that request 20 performs next: the lowest one, passing over a
// GO entry (next cue) while no trigger run is open to step. -1 when there is none.
int NextPerformableEvent(const EventTable& events, bool numberedInputs, bool triggerRunActive);

// The contact card's input port as the scan sees it.
class ContactInputPort {
 public:
  virtual ~ContactInputPort() = default;
  virtual bool Present() const = 0;
  // Input bits (bit 0 = input 1); 0 when the read fails.
  virtual uint32_t ReadInputs() = 0;
};

// Inputs 1..8 (0-based here) that a contact enable cue has switched off.
class ContactInhibitFlags {
 public:
  virtual ~ContactInhibitFlags() = default;
  virtual bool ContactInhibited(int input) const = 0;
  virtual void ClearContactInhibits() = 0;
};

class ContactScan {
 public:
  // `port` and `inhibits` may be null (no card: no inputs are read, triggered entries are
  // still posted; no inhibits).
  ContactScan(EventTable& events, EngineMailbox& mailbox, ContactInputPort* port,
              const ContactInhibitFlags* inhibits);

  // The ExtInputs setting: 128 input numbers instead of 8 single inputs.
  void SetNumberedInputs(bool on) { numbered_.store(on, std::memory_order_relaxed); }
  // The InputWidth setting: low sensitivity needs 15 closed cycles instead of 3.
  void SetLowSensitivity(bool on) { lowSensitivity_.store(on, std::memory_order_relaxed); }

  // One engine cycle. `triggerRunActive`: a trigger run is open, so an entry that steps it
  // can be performed now.
  void Scan(bool triggerRunActive);

  // Run state, for display and tests.
  int32_t Counter(int input) const { return counters_[input]; }
  int DecoderState() const { return decoderState_; }

 private:
  void ScanSingleInputs(uint32_t bits);
  void ScanNumberedInputs(uint32_t value);
  void Trigger(int input);  // 0-based input number
  bool Inhibited(int input) const;
  void PostIfPerformable(bool triggerRunActive);

  EventTable& events_;
  EngineMailbox& mailbox_;
  ContactInputPort* port_;
  const ContactInhibitFlags* inhibits_;
  std::atomic<bool> numbered_{false};
  std::atomic<bool> lowSensitivity_{false};

  int32_t counters_[kSingleInputs] = {-2, -2, -2, -2, -2, -2, -2, -2};
  int decoderState_ = 0;
  int lastNumber_ = -1;  // input number read last (0-based)
};

}  // namespace qzt
