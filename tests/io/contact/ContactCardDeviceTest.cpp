// The contact card layer: no card, the virtual card driven through its socket, the GPIO
// backend without a chip and on a stand-in for libgpiod (how its lines are requested), and
// the engine's contact scan reading a real card in both input modes.
#include "io/contact/ContactCardDevice.h"

#include <gpiod.h>
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <atomic>
#include <map>
#include <thread>

#include "TempFolder.h"
#include "io/IpcChannel.h"
#include "io/contact/GpiodContactBackend.h"
#include "io/contact/VirtualCardCommands.h"

namespace qzt {
namespace {

class VirtualCardTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ContactCardSettings s;
    s.Card = "virtual";
    s.ProgramFolder = dir.path();
    card.OpenContactCard(s);
    ASSERT_TRUE(card.Present()) << card.LastError();
  }
  // Sends one command while the main tick serves the card.
  IpcSendResult Send(const std::string& text) {
    IpcSendResult result;
    std::atomic<bool> done{false};
    std::thread client([&] {
      result = IpcSend(dir.Path(kVirtualCardSocketName), text);
      done.store(true);
    });
    for (int i = 0; i < 2500 && !done.load(); ++i) {
      card.Service();
      std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    client.join();
    return result;
  }

  TempFolder dir;
  ContactCardDevice card;
};

TEST(ContactCardDevice, NoCardUnlessTheSettingsNameOne) {
  const ContactCardSettings defaults;
  EXPECT_EQ(defaults.Card, "none") << "a GPIO chip on the machine is no contact card";
  EXPECT_FALSE(defaults.GpioActiveLow);
  EXPECT_EQ(defaults.GpioBias, "as-is");
}

TEST(ContactCardDevice, WithoutACardReadsGiveZeroAndWritesGoNowhere) {
  for (const char* kind : {"none", "auto"}) {
    ContactCardDevice card;
    ContactCardSettings s;
    s.Card = kind;
    s.GpioChip = "/nonexistent/gpiochip9";
    card.OpenContactCard(s);
    EXPECT_FALSE(card.Present()) << kind;
    EXPECT_EQ(card.ReadContactInputs(), 0u) << kind;
    card.WriteContactOutputs(0xFF);
    EXPECT_STREQ(card.ShortName(), "---") << kind;
    EXPECT_EQ(card.LastError(), "") << kind << ": no card is no fault";
  }
  ContactCardDevice card;
  ContactCardSettings s;
  s.Card = "gpio";
  s.GpioChip = "/nonexistent/gpiochip9";
  card.OpenContactCard(s);
  EXPECT_FALSE(card.Present());
  EXPECT_NE(card.LastError().find("GPIO contact card: "), std::string::npos) << card.LastError();
  s.Card = "pci";
  card.OpenContactCard(s);
  EXPECT_NE(card.LastError().find("unknown"), std::string::npos);
  s.Card = "gpio";
  s.GpioBias = "pull-sideways";
  card.OpenContactCard(s);
  EXPECT_FALSE(card.Present());
  EXPECT_NE(card.LastError().find("bias \"pull-sideways\" unknown"), std::string::npos)
      << card.LastError();
}

// libgpiod as the backend sees it: lines of one chip, what each was requested with, and the
// physical-to-logical step left to the library (which the stand-in takes as given).
struct FakeGpiod {
  struct Line {
    bool requested = false, output = false;
    int flags = -1, value = 0;
  };
  static inline std::map<unsigned, Line> lines;
  static inline int chip = 0;
  static inline unsigned refuse = 999;  // a line offset whose request fails

  static GpiodApi Api() {
    GpiodApi api;
    api.ChipOpen = [](const char*) -> void* { return &chip; };
    api.ChipClose = [](void*) {};
    api.ChipGetLine = [](void*, unsigned offset) -> void* { return &lines[offset]; };
    api.RequestInputFlags = [](void* l, const char*, int flags) {
      return Take(l, false, flags, 0);
    };
    api.RequestOutputFlags = [](void* l, const char*, int flags, int value) {
      return Take(l, true, flags, value);
    };
    api.GetValue = [](void* l) { return static_cast<Line*>(l)->value; };
    api.SetValue = [](void* l, int v) {
      static_cast<Line*>(l)->value = v;
      return 0;
    };
    api.Release = [](void* l) { static_cast<Line*>(l)->requested = false; };
    return api;
  }
  static int Take(void* l, bool output, int flags, int value) {
    if (l == &lines[refuse]) return -1;
    *static_cast<Line*>(l) = Line{true, output, flags, value};
    return 0;
  }
};

TEST(ContactCardDevice, GpioLinesAreRequestedWithActiveLowAndTheInputBias) {
  struct Case {
    bool activeLow;
    GpioBias bias;
    int inputFlags, outputFlags;
  };
  const Case cases[] = {
      {false, GpioBias::AsIs, 0, 0},
      {true, GpioBias::PullUp,
       GPIOD_LINE_REQUEST_FLAG_ACTIVE_LOW | GPIOD_LINE_REQUEST_FLAG_BIAS_PULL_UP,
       GPIOD_LINE_REQUEST_FLAG_ACTIVE_LOW},
      {false, GpioBias::PullDown, GPIOD_LINE_REQUEST_FLAG_BIAS_PULL_DOWN, 0},
      {true, GpioBias::Disable,
       GPIOD_LINE_REQUEST_FLAG_ACTIVE_LOW | GPIOD_LINE_REQUEST_FLAG_BIAS_DISABLE,
       GPIOD_LINE_REQUEST_FLAG_ACTIVE_LOW},
  };
  for (const Case& c : cases) {
    FakeGpiod::lines.clear();
    GpiodContactBackend gpio(FakeGpiod::Api());
    ASSERT_TRUE(gpio.Open("chip", {4, 5}, {9}, GpioLineOptions{c.activeLow, c.bias}))
        << gpio.LastError();
    for (unsigned input : {4u, 5u}) {
      EXPECT_TRUE(FakeGpiod::lines[input].requested);
      EXPECT_FALSE(FakeGpiod::lines[input].output);
      EXPECT_EQ(FakeGpiod::lines[input].flags, c.inputFlags) << GpioBiasName(c.bias);
    }
    const FakeGpiod::Line& out = FakeGpiod::lines[9];
    EXPECT_TRUE(out.output);
    EXPECT_EQ(out.flags, c.outputFlags) << c.activeLow;
    EXPECT_EQ(out.value, 0) << "an output starts inactive";

    FakeGpiod::lines[5].value = 1;
    uint32_t value = 0;
    ASSERT_TRUE(gpio.ReadPort(value));
    EXPECT_EQ(value, 0x2u) << "input line k is bit k";
    gpio.WritePort(0x1);
    EXPECT_EQ(FakeGpiod::lines[9].value, 1);
    gpio.Close();
    for (unsigned line : {4u, 5u, 9u}) EXPECT_FALSE(FakeGpiod::lines[line].requested) << line;
  }

  // A line that cannot be taken gives back every line taken before it.
  FakeGpiod::lines.clear();
  FakeGpiod::refuse = 9;
  GpiodContactBackend gpio(FakeGpiod::Api());
  EXPECT_FALSE(gpio.Open("chip", {4, 5}, {9}, {}));
  EXPECT_NE(gpio.LastError().find("output line 9"), std::string::npos) << gpio.LastError();
  EXPECT_FALSE(FakeGpiod::lines[4].requested);
  EXPECT_FALSE(FakeGpiod::lines[5].requested);
  FakeGpiod::refuse = 999;
}

TEST(ContactCardDevice, BiasNamesReadInAnyCase) {
  EXPECT_EQ(ParseGpioBias("pull-up"), GpioBias::PullUp);
  EXPECT_EQ(ParseGpioBias("Pull-Down"), GpioBias::PullDown);
  EXPECT_EQ(ParseGpioBias("DISABLE"), GpioBias::Disable);
  EXPECT_EQ(ParseGpioBias("as-is"), GpioBias::AsIs);
  EXPECT_EQ(ParseGpioBias("pullup"), std::nullopt);
  EXPECT_EQ(ParseGpioBias(""), std::nullopt);
}

TEST(ContactCardDevice, GpioBackendGivesEverythingBackWhenTheChipIsMissing) {
  GpiodContactBackend gpio;
  EXPECT_FALSE(gpio.Open("/nonexistent/gpiochip9", {0, 1}, {2}));
  // The library is found on this machine (the build has it); the chip is what is missing.
  EXPECT_NE(gpio.LastError().find("/nonexistent/gpiochip9"), std::string::npos)
      << gpio.LastError();
  uint32_t value = 7;
  EXPECT_FALSE(gpio.ReadPort(value));
  EXPECT_EQ(value, 0u);
  gpio.WritePort(1);
}

TEST_F(VirtualCardTest, InputsAndOutputsGoThroughTheSocket) {
  struct stat st {};
  ASSERT_EQ(::stat(dir.Path(kVirtualCardSocketName).c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0600u);
  EXPECT_STREQ(card.ShortName(), "VIRT");

  EXPECT_EQ(Send("set 4 1").Status, IpcSendStatus::Taken);
  EXPECT_EQ(card.ReadContactInputs(), 0x8u);
  card.WriteOutputs(0x05);
  IpcSendResult out = Send("outputs");
  EXPECT_EQ(out.Status, IpcSendStatus::Taken);
  EXPECT_EQ(out.Text, "outputs 10100000");

  IpcSendResult bad = Send("fire everything");
  EXPECT_EQ(bad.Status, IpcSendStatus::NotTaken);
  EXPECT_NE(bad.Text.find("unknown command"), std::string::npos) << bad.Text;
  EXPECT_EQ(card.ReadContactInputs(), 0x8u) << "the card goes on as it was";
  EXPECT_EQ(Send("set 4 0").Status, IpcSendStatus::Taken);
  EXPECT_EQ(card.ReadContactInputs(), 0u);

  card.CloseContactCard();
  EXPECT_FALSE(card.Present());
  EXPECT_EQ(card.ReadContactInputs(), 0u);
}

TEST_F(VirtualCardTest, TheScanFiresInputsFromTheCardInBothModes) {
  auto show = std::make_unique<ShowData>();
  EngineMailbox mailbox;
  mailbox.AcceptInputs = true;
  ContactScan scan(show->Events, mailbox, &card, nullptr);
  auto triggered = [&](int input) {  // 1-based
    return show->Events.Entries[kEventInputOffset + input - 1].State == kEventTriggered;
  };
  auto cycles = [&](int n) {
    for (int i = 0; i < n; ++i) scan.Scan(false);
  };
  for (int input : {2, 7}) show->Events.Entries[kEventInputOffset + input - 1].Program = 0;

  struct Case {
    bool low;
    int closedCycles;  // cycles before the input fires
  };
  for (Case c : {Case{false, 3}, Case{true, 15}}) {
    scan.SetLowSensitivity(c.low);
    show->Events.Entries[kEventInputOffset + 1].State = kEventIdle;
    mailbox.RunnerRequest = RequestNone;
    cycles(30);  // the input is open long enough to fire again
    ASSERT_EQ(Send("set 2 1").Status, IpcSendStatus::Taken);
    cycles(c.closedCycles - 1);
    EXPECT_FALSE(triggered(2)) << c.low;
    cycles(1);
    EXPECT_TRUE(triggered(2)) << c.low;
    EXPECT_EQ(mailbox.RunnerRequest.load(), RequestContactEvent) << c.low;
    ASSERT_EQ(Send("set 2 0").Status, IpcSendStatus::Taken);
  }

  // 128 input numbers: number 100 on the port, read twice after a 0.
  scan.SetNumberedInputs(true);
  scan.SetLowSensitivity(false);
  show->Events.Entries[kEventInputOffset + 99].Program = 0;
  cycles(3);
  ASSERT_EQ(Send("port 100").Status, IpcSendStatus::Taken);
  cycles(3);
  EXPECT_TRUE(triggered(100));
  EXPECT_FALSE(triggered(7));
}

}  // namespace
}  // namespace qzt
