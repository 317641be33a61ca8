#include "app/StatusTexts.h"

#include <gtest/gtest.h>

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
  EXPECT_EQ(OutputStatusText({true, true, true, false, 2}), "HOLD TI_  30F");
  EXPECT_EQ(OutputStatusText({false, false, true, true, 3}), "OK   _IC  25F");
  EXPECT_EQ(OutputStatusText({false, false, false, false, 1}), "OK   ___  24F");
}

}  // namespace
}  // namespace qzt
