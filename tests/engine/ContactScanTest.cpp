/*
 * Drives the contact scan cycle by cycle from a fake port and checks when an input marks its event
 * entry as triggered and when a request goes to the mailbox. As single inputs, bits are debounced
 * by counting closed and open cycles; as numbered inputs, the port value itself names the input.
 * The scan marks entries and posts requests, while the tests play the main thread, setting entries
 * idle and emptying the mailbox. Both sides work on the same event table, mailbox, port and
 * inhibit flags, so a test steers the scan by changing these between cycles.
 */
#include "engine/ContactScan.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace qzt {
namespace {

// The value stays on the port until a test changes it, so repeated scans read a held contact.
class FakeInputPort : public ContactInputPort {
 public:
  bool Present() const override { return present; }
  uint32_t ReadInputs() override { return value; }
  bool present = true;
  uint32_t value = 0;
};

class FakeInhibits : public ContactInhibitFlags {
 public:
  // The index is 0-based and not checked, so the scan may ask for 0 to 7 and no more.
  bool ContactInhibited(int input) const override { return flags[input]; }
  void ClearContactInhibits() override {
    for (bool& f : flags) f = false;
  }
  bool flags[8] = {};
};

class ContactScanTest : public testing::Test {
 protected:
  // The scan is built on the table, mailbox, port and flags, so those members have to stay
  // declared before it.
  ContactScanTest()
      : events_(std::make_unique<EventTable>()), scan_(*events_, mailbox_, &port_, &inhibits_) {
    *events_ = EventTable{};
    for (EventEntry& e : events_->Entries) e.Program = -1;
    mailbox_.AcceptInputs = true;
  }

  // Input 1 sits at index 2 and input 128 at index 129; entries 0 and 1 belong to no input.
  EventEntry& Input(int n) { return events_->Entries[n + 1]; }  // inputs 1..128

  // Runs cycles with `bits` on the port; returns how often input n (1-based) fired, taking
  // each firing as the main thread does (entry back to idle, request cleared).
  int Run(uint32_t bits, int cycles, int n = 1) {
    port_.value = bits;
    int fired = 0;
    for (int i = 0; i < cycles; ++i) {
      scan_.Scan(false);
      // Entries of other inputs are left as they are, so a test that closes several must look at
      // them itself.
      if (Input(n).State == kEventTriggered) {
        ++fired;
        Input(n).State = kEventIdle;
      }
      // Emptied each cycle, since a request left pending would keep the scan from posting the next
      // one.
      mailbox_.RunnerRequest = RequestNone;
    }
    return fired;
  }

  std::unique_ptr<EventTable> events_;
  EngineMailbox mailbox_;
  FakeInputPort port_;
  FakeInhibits inhibits_;
  ContactScan scan_;
};

TEST_F(ContactScanTest, SingleInputFiresOnItsThirdClosedCycle) {
  // Holds the port at these bits for a number of cycles and expects that many firings in total.
  // Steps of one case run on the same scan, so counts carry over from step to step.
  struct Step {
    uint32_t bits;
    int cycles;
    int fired;
  };
  struct Case {
    const char* what;
    bool low;
    std::vector<Step> steps;
  };
  // Most cases open the input first, because one that is closed from the start does not fire.
  // Normally 2 open cycles arm an input and the 3rd closed one fires; at low sensitivity it takes
  // 14 open cycles and the 15th closed one.
  const Case cases[] = {
      {"two closed cycles never fire", false, {{0, 2, 0}, {1, 2, 0}, {0, 5, 0}}},
      {"three fire once", false, {{0, 2, 0}, {1, 2, 0}, {1, 1, 1}, {0, 5, 0}}},
      {"held closed for a minute fires once", false, {{0, 2, 0}, {1, 3000, 1}}},
      {"one open cycle is not enough to fire again", false,
       {{0, 2, 0}, {1, 3, 1}, {0, 1, 0}, {1, 10, 0}}},
      {"two open cycles are", false, {{0, 2, 0}, {1, 3, 1}, {0, 2, 0}, {1, 3, 1}}},
      {"closed at start-up waits for the input to open", false, {{1, 10, 0}, {0, 2, 0}, {1, 3, 1}}},
      {"low sensitivity: 14 closed cycles never fire", true, {{0, 14, 0}, {1, 14, 0}, {0, 5, 0}}},
      {"low sensitivity: the 15th fires", true, {{0, 14, 0}, {1, 14, 0}, {1, 1, 1}}},
      {"low sensitivity: 13 open cycles are not enough", true,
       {{0, 14, 0}, {1, 15, 1}, {0, 13, 0}, {1, 20, 0}}},
      {"low sensitivity: 14 are", true, {{0, 14, 0}, {1, 15, 1}, {0, 14, 0}, {1, 15, 1}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // A new scan per case starts with fresh counters; the event table is still the fixture's.
    ContactScan scan(*events_, mailbox_, &port_, &inhibits_);
    scan.SetLowSensitivity(c.low);
    for (const Step& step : c.steps) {
      port_.value = step.bits;
      int fired = 0;
      for (int i = 0; i < step.cycles; ++i) {
        scan.Scan(false);
        if (Input(1).State == kEventTriggered) {
          ++fired;
          // Without the reset, one firing would be counted again in each later cycle.
          Input(1).State = kEventIdle;
        }
      }
      EXPECT_EQ(fired, step.fired);
    }
  }
}

TEST_F(ContactScanTest, EachSingleInputHasItsOwnCounterAndEntry) {
  // Two open cycles arm the inputs, so the three closed ones below can fire.
  Run(0, 2);
  port_.value = 0x81;  // inputs 1 and 8
  for (int i = 0; i < 3; ++i) scan_.Scan(false);
  EXPECT_EQ(Input(1).State, kEventTriggered);
  EXPECT_EQ(Input(8).State, kEventTriggered);
  EXPECT_EQ(Input(2).State, kEventIdle);
  // Both inputs fire in the same cycle, and one request stands for both entries.
  EXPECT_EQ(mailbox_.RunnerRequest.load(), RequestContactEvent);
}

TEST_F(ContactScanTest, InhibitedInputDoesNotFire) {
  // Flag 0 belongs to input 1.
  inhibits_.flags[0] = true;
  EXPECT_EQ(Run(0, 2) + Run(1, 10), 0);
  EXPECT_EQ(mailbox_.RunnerRequest.load(), RequestNone);
  // The press was used up: releasing the inhibit does not fire the held input.
  inhibits_.flags[0] = false;
  EXPECT_EQ(Run(1, 10), 0);
}

TEST_F(ContactScanTest, NothingIsScannedWithoutAcceptanceOrCard) {
  // Arms input 1, so the ten closed cycles in each blocked run would fire it if they were scanned.
  Run(0, 2);
  mailbox_.AcceptInputs = false;
  EXPECT_EQ(Run(1, 10), 0);
  mailbox_.AcceptInputs = true;
  port_.present = false;
  EXPECT_EQ(Run(1, 10), 0);
  EXPECT_EQ(scan_.Counter(0), 0);  // untouched while not scanned
}

TEST_F(ContactScanTest, NumberedInputIsTakenWhenReadTwiceAfterZero) {
  scan_.SetNumberedInputs(true);
  struct Case {
    const char* what;
    std::vector<uint32_t> values;
    int input;  // 1-based input that fires, 0 = none
  };
  // One value is read per cycle. A 0 opens the way and stays valid while the number still changes,
  // so 5, 6, 6 takes 6 without another 0. Since 200 counts as 0, it opens the way too.
  const Case cases[] = {
      {"5 read twice after 0", {0, 5, 5}, 5},
      {"5 then 6 takes nothing yet", {0, 5, 6}, 0},
      {"5 then 6 read twice", {0, 5, 6, 6}, 6},
      {"without a 0 first nothing is read", {7, 7, 7}, 0},
      {"released between the reads", {0, 5, 0, 0}, 0},
      {"values above 128 count as 0", {200, 5, 5}, 5},
      {"input 128", {0, 128, 128}, 128},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ContactScan scan(*events_, mailbox_, &port_, &inhibits_);
    scan.SetNumberedInputs(true);
    // A case that fires leaves its entry triggered; the next one needs a clean table.
    for (EventEntry& e : events_->Entries) e.State = kEventIdle;
    for (uint32_t v : c.values) {
      port_.value = v;
      scan.Scan(false);
    }
    for (int n = 1; n <= kNumberedInputs; ++n) {
      EXPECT_EQ(Input(n).State, n == c.input ? kEventTriggered : kEventIdle) << "input " << n;
    }
    // The two entries below the inputs must stay idle; a 0 taken as an input number would land on
    // entry 1.
    EXPECT_EQ(PackedCopy(events_->Entries[0].State), kEventIdle);
    EXPECT_EQ(PackedCopy(events_->Entries[1].State), kEventIdle);
  }
}

TEST_F(ContactScanTest, HeldNumberIsTakenOnceUntilThePortReturnsToZero) {
  scan_.SetNumberedInputs(true);
  EXPECT_EQ(Run(0, 1, 5) + Run(5, 20, 5), 1);
  EXPECT_EQ(Run(0, 1, 5) + Run(5, 2, 5), 1);
}

TEST_F(ContactScanTest, InhibitsApplyToTheFirstEightNumbersOnly) {
  scan_.SetNumberedInputs(true);
  // Flag 2 belongs to number 3; number 9 has no flag to ask for.
  inhibits_.flags[2] = true;
  EXPECT_EQ(Run(0, 1, 3) + Run(3, 2, 3), 0);
  EXPECT_EQ(Run(0, 1, 9) + Run(9, 2, 9), 1);
}

TEST_F(ContactScanTest, RequestIsPostedOnlyWhenTheMainThreadCanPerformAnEntry) {
  // Another request is pending: it is not replaced, the entry waits for the next cycle.
  Input(2).State = kEventTriggered;
  mailbox_.RunnerRequest = RequestTimeTableRowDue;
  scan_.Scan(false);
  EXPECT_EQ(mailbox_.RunnerRequest.load(), RequestTimeTableRowDue);
  mailbox_.RunnerRequest = RequestNone;
  // The port is open here: a cycle also posts for entries that were triggered earlier, not just
  // for new closures.
  scan_.Scan(false);
  EXPECT_EQ(mailbox_.RunnerRequest.exchange(RequestNone), RequestContactEvent);

  // A next-cue entry waits without posts until a trigger run is open.
  Input(2).State = kEventIdle;
  Input(3).State = kEventTriggered;
  Input(3).Program = EventNextCue;
  scan_.Scan(false);
  EXPECT_EQ(mailbox_.RunnerRequest.load(), RequestNone);
  scan_.Scan(true);
  EXPECT_EQ(mailbox_.RunnerRequest.exchange(RequestNone), RequestContactEvent);

  // With 8 single inputs, entries of input 9 and up are not performed.
  Input(3).State = kEventIdle;
  Input(20).State = kEventTriggered;
  scan_.Scan(true);
  EXPECT_EQ(mailbox_.RunnerRequest.load(), RequestNone);
  // The same waiting entry becomes eligible once numbers up to 128 are in use.
  scan_.SetNumberedInputs(true);
  scan_.Scan(true);
  EXPECT_EQ(mailbox_.RunnerRequest.load(), RequestContactEvent);
}

}  // namespace
}  // namespace qzt
