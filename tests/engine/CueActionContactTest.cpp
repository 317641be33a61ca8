// Contact outputs with their pulse timers, and the contact inputs a cue can switch or fire.
#include "CueActionFixture.h"
#include "engine/ContactScan.h"

namespace qzt::testkit {
namespace {

// Output n is bit n - 1.
constexpr uint8_t kBit3 = 0x04;  // contact output 3

// An action of 1 switches an output on, 2 off, and 0 leaves it alone. Outputs 1, 2, 4 and 8 give
// 0x8B; then output 1 goes off and 5 comes on, which gives 0x9A.
TEST_F(CueActionTest, ContactOutActionsSetClearOrKeepEachOutput) {
  Fire(CueTypeContactOut, {1, 1, 0, 1, 0, 0, 0, 1});
  Service(1);
  Fire(CueTypeContactOut, {2, 0, 0, 0, 1, 0, 0, 0});
  Service(1);
  EXPECT_EQ(card.outputs, (Bytes{0x8B, 0x9A}));
}

TEST_F(CueActionTest, PulseClosesOutputUntilItsTimerRunsOut) {
  // Action 4 is a pulse.
  Fire(CueTypeContactOut, {0, 0, 4, 0, 0, 0, 0, 0});
  Service(kPulseCycles);
  // The card is written in each serviced cycle, changed or not, so the list of writes doubles as a
  // timeline: closed in all but the last cycle of the pulse.
  ASSERT_EQ(card.outputs.size(), static_cast<std::size_t>(kPulseCycles));
  for (int i = 0; i + 1 < kPulseCycles; ++i) EXPECT_EQ(card.outputs[i], kBit3) << i;
  EXPECT_EQ(card.outputs.back(), 0);
}

TEST_F(CueActionTest, OnDuringPulseEndsWithThePulse) {
  Fire(CueTypeContactOut, {0, 0, 4, 0, 0, 0, 0, 0});
  Service(10);
  Fire(CueTypeContactOut, {0, 0, 1, 0, 0, 0, 0, 0});
  // Together with the ten cycles before, this stops one short of the pulse length. The output is
  // still closed, and the next cycle opens it: an ON neither cancels the timer nor restarts it.
  Service(kPulseCycles - 11);
  EXPECT_EQ(card.outputs.back(), kBit3);
  Service(1);
  EXPECT_EQ(card.outputs.back(), 0);
  Service(5);
  EXPECT_EQ(card.outputs.back(), 0);
}

TEST_F(CueActionTest, OutputsWithoutACardKeepTheirState) {
  card.present = false;
  Fire(CueTypeContactOut, {1, 0, 4, 0, 0, 0, 0, 0});
  Service(3);
  EXPECT_TRUE(card.outputs.empty());
  // Outputs 1 and 3 are bits 0x01 and 0x04; the state is kept although nothing could be written.
  EXPECT_EQ(actions.ContactOutputBits(), 0x05);
}

TEST_F(CueActionTest, BlackoutEndsPulsesAndOutputStates) {
  Fire(CueTypeContactOut, {1, 0, 4, 0, 0, 0, 0, 1});
  Service(1);
  actions.BlackoutDevices();
  Service(1);
  // Outputs 1, 3 and 8 make 0x85, and the cycle after the blackout writes all outputs open.
  EXPECT_EQ(card.outputs, (Bytes{0x85, 0x00}));
  Fire(CueTypeContactOut, {0, 0, 1, 0, 0, 0, 0, 0});
  Service(kPulseCycles);  // the old pulse timer is gone: ON stays on
  EXPECT_EQ(card.outputs.back(), kBit3);
}

TEST_F(CueActionTest, PerformContactOutputsIsTheCueAction) {
  const uint8_t row[kContactOutputs] = {0, 4, 0, 0, 0, 0, 1, 0};
  actions.PerformContactOutputs(row);
  Service(1);
  // Output 2 pulses (0x02) and output 7 is on (0x40), the same meaning of the values as when a cue
  // is fired.
  EXPECT_EQ(card.outputs.back(), 0x42);
}

// 1 inhibits an input, 2 accepts it again and 0 keeps it. The first action inhibits inputs 1, 2
// and 8; the second frees 1 and adds 3.
TEST_F(CueActionTest, ContactEnableInhibitsAndAccepts) {
  Fire(CueTypeContactEnable, {1, 1, 0, 0, 0, 0, 0, 1});
  Fire(CueTypeContactEnable, {2, 0, 1, 0, 0, 0, 0, 0});
  const bool expected[kContactInputs] = {false, true, true, false, false, false, false, true};
  for (int i = 0; i < kContactInputs; ++i) EXPECT_EQ(actions.ContactInhibited(i), expected[i]);
  actions.ClearContactInhibits();
  for (int i = 0; i < kContactInputs; ++i) EXPECT_FALSE(actions.ContactInhibited(i));
}

TEST_F(CueActionTest, ContactActionMarksTheInputsEntry) {
  struct Case {
    bool numbers;  // 128 input numbers instead of 8 inputs
    int input;     // 0-based
    bool inhibit3;  // contact input 4 (index 3) inhibited
    bool fires;
  };
  // The last valid input is 7 or 127, depending on the mode. An inhibit on index 3 stops that
  // input in both modes and leaves index 8 alone.
  const Case cases[] = {
      {false, 0, false, true},    {false, 7, false, true},   {false, 3, true, false},
      {false, 8, false, false},   {false, -1, false, false}, {true, 127, false, true},
      {true, 8, true, true},      {true, 3, true, false},    {true, 128, false, false},
      {true, -2, false, false},
  };
  for (const Case& c : cases) {
    // Entries, mailbox and inhibits outlive a case, so each one starts by clearing them.
    show->ResetEvents();
    mailbox.RunnerRequest = RequestNone;
    actions.ClearContactInhibits();
    actions.SetExtendedInputs(c.numbers);
    if (c.inhibit3) Fire(CueTypeContactEnable, {0, 0, 0, 1, 0, 0, 0, 0});
    Bytes param(2);
    // Negative inputs travel as 16 bits, -1 as 0xFFFF. Read back as signed and not refused, -1 and
    // -2 would point at entries 1 and 0, which belong to no input.
    SetParamU16(param.data(), static_cast<uint16_t>(c.input));
    Fire(CueTypeContactAction, param);

    int triggered = 0;
    // Counting over the whole table also catches a mark on the wrong entry.
    for (const EventEntry& e : show->Events.Entries) triggered += e.State == 2;
    SCOPED_TRACE(::testing::Message() << "numbers " << c.numbers << " input " << c.input);
    EXPECT_EQ(triggered, c.fires ? 1 : 0);
    EXPECT_EQ(mailbox.RunnerRequest.load(), c.fires ? RequestContactEvent : RequestNone);
    if (c.fires) {
      // A 0-based input sits two entries further on, so input 0 is entry 2.
      EXPECT_EQ(PackedCopy(show->Events.Entries[c.input + 2].State), 2);
    }
  }
}

// A request already in the mailbox stays; the entry waits, triggered, and the contact scan
// posts it once the mailbox is empty, also without a contact card.
TEST_F(CueActionTest, ContactActionKeepsAPendingRequestAndItsEntryIsPostedLater) {
  // No port and no inhibit flags are given: posting for a waiting entry needs neither.
  ContactScan scan(show->Events, mailbox, nullptr, nullptr);
  // Without acceptance the scan would do nothing, and the entry would go on waiting.
  mailbox.AcceptInputs = true;
  mailbox.RunnerRequest = RequestTimeTableRowDue;
  Bytes param(2);
  SetParamU16(param.data(), 4);
  Fire(CueTypeContactAction, param);
  EXPECT_EQ(mailbox.RunnerRequest.load(), RequestTimeTableRowDue);
  EXPECT_EQ(show->Events.Entries[6].State, kEventTriggered);

  scan.Scan(false);
  // The exchange reads the older request and empties the mailbox, as taking it would, which clears
  // the way for the next scan's post.
  EXPECT_EQ(mailbox.RunnerRequest.exchange(RequestNone), RequestTimeTableRowDue);
  scan.Scan(false);
  EXPECT_EQ(mailbox.RunnerRequest.load(), RequestContactEvent);
}

}  // namespace
}  // namespace qzt::testkit
