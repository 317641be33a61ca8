/*
 * Pins the exact panel strings for chosen status values, then uses the same two functions as the
 * reference for a StatusPanelTexts object that is asked repeatedly. The first two tests therefore
 * carry the wording, and the last one only shows that the object's answers agree with the
 * functions after each change.
 */
#include "app/StatusTexts.h"

#include <gtest/gtest.h>

#include <cstring>

namespace qzt {
namespace {

TEST(StatusTexts, DevicePanel) {
  EXPECT_EQ(DeviceStatusText({}), "NET:NG/ OLA:--/ COM:-/ MIDI:--/ EXT:---");
  EXPECT_EQ(DeviceStatusText({NetState::NoNodes, 0, false, true, "---"}),
            "NET:--/ OLA:--/ COM:-/ MIDI:-O/ EXT:---");
  EXPECT_EQ(DeviceStatusText({NetState::NodesFound, 2, true, true, "VIRT", OlaPanel::Ok}),
            "NET:OK/ OLA:OK/ COM:2/ MIDI:IO/ EXT:VIRT");
  EXPECT_EQ(DeviceStatusText({NetState::SendFailing, 0, false, false, "GPIO", OlaPanel::Error}),
            "NET:ER/ OLA:ER/ COM:-/ MIDI:--/ EXT:GPIO");
}

TEST(StatusTexts, OutputPanel) {
  EXPECT_EQ(OutputStatusText({}), "OK   ___  .1S");
  // The last number picks the time unit: left out it gives .1S, while 1 gives 24F, 2 gives 30F and
  // 3 gives 25F.
  EXPECT_EQ(OutputStatusText({true, true, true, false, 2}), "HOLD TI_  30F");
  EXPECT_EQ(OutputStatusText({false, false, true, true, 3}), "OK   _IC  25F");
  EXPECT_EQ(OutputStatusText({false, false, false, false, 1}), "OK   ___  24F");
}

// The tick builds the texts only when the status changed: every field still reaches them,
// the card's name also when it changes behind the same pointer.
TEST(StatusTexts, PanelTextsFollowEveryChange) {
  char card[8] = "---";
  struct Step {
    DeviceStatus device;
    const char* cardName;
    OutputStatus output;
  } steps[] = {
      {{}, "---", {}},
      {{}, "---", {}},
      {{NetState::NodesFound}, "---", {true}},
      {{NetState::NodesFound, 2}, "---", {true, true}},
      {{NetState::NodesFound, 2, true}, "---", {true, true, true}},
      {{NetState::NodesFound, 2, true, true}, "---", {true, true, true, true}},
      {{NetState::NodesFound, 2, true, true, card, OlaPanel::Error}, "---", {true, true, true, true, 1}},
      {{NetState::NodesFound, 2, true, true, card, OlaPanel::Error}, "GPIO", {true, true, true, true, 1}},
      {{}, "---", {}},
  };
  // One object serves all the steps, since a text kept from an earlier step could only show up in
  // an object that outlives it.
  StatusPanelTexts panels;
  int n = 0;
  for (Step& step : steps) {
    // Overwrites the name in place. Between the seventh and eighth steps only these bytes change,
    // so comparing pointers alone would leave "---" on the panel.
    std::strcpy(card, step.cardName);
    EXPECT_EQ(panels.Device(step.device), DeviceStatusText(step.device)) << "step " << n;
    EXPECT_EQ(panels.Output(step.output), OutputStatusText(step.output)) << "step " << n;
    ++n;
  }
}

}  // namespace
}  // namespace qzt
