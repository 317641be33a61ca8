// The time-code generator screen over a time-code unit whose audio streams never call back
// (the screen is about keys, fields and texts; the codecs have their own tests).
#include "screens/devices/TimecodeGeneratorScreen.h"

#include <gtest/gtest.h>

#include "screens/RunScreenFixture.h"

namespace qzt {
namespace {

// Checks the time-code generator screen through its keys, its texts and the state of the unit
// behind it. The audio streams only remember whether they were started, so no signal is produced
// or decoded. Setting outputs to false makes opening an output fail, which is how the missing
// device is tested. Tests open the screen for SMPTE or MTC, type into the fields, and then compare
// the window text with the unit's view, read under the engine's lock.
class SilentStream : public AudioStream {
 public:
  bool Start() override { return running = true; }
  void Stop() override { running = false; }
  bool Running() const override { return running; }
  bool IsNull() const override { return true; }
  bool running = false;
};

class SilentAudio : public AudioSystem {
 public:
  std::unique_ptr<AudioStream> OpenOutput(int, AudioRenderer&) override {
    return outputs ? std::make_unique<SilentStream>() : nullptr;
  }
  std::unique_ptr<AudioStream> OpenInput(AudioCapturer&) override {
    return std::make_unique<SilentStream>();
  }
  std::string LastError() const override { return "no device"; }
  std::string HostApiName() const override { return "null"; }
  bool outputs = true;
};

class TimecodeGeneratorScreenTest : public testing::Test, public RunScreenFixture {
 protected:
  // engine and context come from the RunScreenFixture base, which is complete before these members
  // are built. The MTC sender gets a clock fixed at 0.
  TimecodeGeneratorScreenTest()
      : mtc(nullptr, [] { return int64_t{0}; }), unit(engine, &audio, &mtc), tcScreen(context, unit) {}

  // The type is set on the unit before the screen opens, so the screen starts out on the right
  // kind of time code.
  void OpenWith(int type) {
    unit.Initialise(type);
    tcScreen.Open(&mainWindow);
  }
  int X(int field) { return tcScreen.Window()->x1 + tcglayout::FieldX[field]; }
  int Y(int row) { return tcScreen.Window()->y1 + row; }
  std::string FieldsText() { return Text(X(FieldHours), Y(tcglayout::FieldRow), 16); }
  TimecodeView View() { return engine.WithLock([&](Composition&) { return unit.View(); }); }
  // Walks the cursor to the field with the arrow keys, then queues the whole line before pressing
  // its first digit, since that key opens the line input which reads it. The text must therefore
  // begin with a digit.
  void TypeInto(int field, const std::string& text) {
    while (tcScreen.Field() < field) Press(vk::Right);
    while (tcScreen.Field() > field) Press(vk::Left);
    services.dialogs.TypeLine(text);
    Press(vk::Key0 + (text[0] - '0'));
  }

  SilentAudio audio;
  TMtcThread mtc;
  TimecodeUnit unit;
  TimecodeGeneratorScreen tcScreen;
};

TEST_F(TimecodeGeneratorScreenTest, TitleFieldsAndKeys) {
  OpenWith(TimeCodeSmpte);
  EXPECT_EQ(Text(tcScreen.Window()->x1 + 1, Y(0), 27), kTimecodeGeneratorTitle);
  EXPECT_EQ(Text(X(FieldHours), Y(tcglayout::HeadRow), 17), "時 分 秒 frm ﾚﾍﾞﾙ");
  EXPECT_EQ(FieldsText(), "00:00:00.00   50");
  EXPECT_EQ(screen.FuncKeyText(), kTimecodeGeneratorKeys);
  Press(vk::F11);
  EXPECT_EQ(services.helpContexts, std::vector<int>{kTimecodeGeneratorHelp});
}

TEST_F(TimecodeGeneratorScreenTest, FieldsSetTheGeneratorTimeAndLevel) {
  OpenWith(TimeCodeSmpte);
  TypeInto(FieldHours, "12");
  TypeInto(FieldMinutes, "34");
  TypeInto(FieldSeconds, "56");
  TypeInto(FieldFrames, "29");
  TypeInto(FieldLevel, "80");
  EXPECT_EQ(FieldsText(), "12:34:56.29   80");
  EXPECT_EQ(View().Generator, (TimecodeDigits{12, 34, 56, 29}));
  EXPECT_EQ(View().GenLevel, 80);
  // The record is packed, and EXPECT_EQ takes its arguments by reference, so the field is compared
  // through a copy.
  EXPECT_EQ(PackedCopy(env.Env.GenLevel), 80);  // kept in the environment record
  // Out of range: the line input does not take it.
  TypeInto(FieldHours, "24");
  TypeInto(FieldFrames, "30");
  EXPECT_EQ(View().Generator, (TimecodeDigits{12, 34, 56, 29}));
}

TEST_F(TimecodeGeneratorScreenTest, GenerateAndReadTestExcludeEachOther) {
  OpenWith(TimeCodeSmpte);
  Press(vk::F5);
  EXPECT_TRUE(View().Generating);
  EXPECT_EQ(screen.StatusText(), kGeneratingStatus);
  Press(vk::F8);  // not while generating
  EXPECT_FALSE(View().Reading);
  Press(vk::F6);
  EXPECT_FALSE(View().Generating);
  EXPECT_EQ(screen.StatusText(), "");

  Press(vk::F8);
  EXPECT_TRUE(View().Reading);
  EXPECT_EQ(screen.StatusText(), kReadTestStatus);
  EXPECT_EQ(Text(tcScreen.Window()->x1 + 2, Y(tcglayout::ReceivedRow), 5), "受信 ");
  Press(vk::F5);  // not while reading
  EXPECT_FALSE(View().Generating);
  // The level is not changed while reading.
  TypeInto(FieldLevel, "10");
  EXPECT_EQ(View().GenLevel, 50);
  // F8 works as a toggle: the same key that started the read test ends it.
  Press(vk::F8);
  EXPECT_FALSE(View().Reading);

  Press(vk::F5);
  // Unlike a stop with F6, Esc during generation both closes the screen and ends the generator.
  EXPECT_EQ(Press(vk::Escape), handler::Closed);
  EXPECT_FALSE(View().Generating);
  EXPECT_FALSE(tcScreen.IsOpen());
}

TEST_F(TimecodeGeneratorScreenTest, WithoutAnOutputTheStartIsRefused) {
  audio.outputs = false;
  OpenWith(TimeCodeSmpte);
  Press(vk::F5);
  EXPECT_FALSE(View().Generating);
  EXPECT_EQ(screen.StatusText(), kNoTimecodeOutput);
}

// MTC: the sender thread takes its time from the fields at the start; idle, the screen shows
// the sender's time; the level does not apply.
TEST_F(TimecodeGeneratorScreenTest, MtcStartsTheSenderFromTheFields) {
  OpenWith(TimeCodeMtc);
  TypeInto(FieldMinutes, "2");
  TypeInto(FieldFrames, "15");
  // The sender counts in hundredths of a second: 2 minutes are 2 * 6000, and 15 frames at 30 per
  // second are half a second, or 50.
  EXPECT_EQ(mtc.GetTime(), 2 * 6000 + 50);
  Press(vk::F5);
  EXPECT_TRUE(mtc.Running());
  EXPECT_EQ(screen.StatusText(), kGeneratingStatus);
  Press(vk::F6);
  EXPECT_FALSE(mtc.Running());
  // 360000 hundredths are one hour and 50 are half a second, which the fields show as frame 15
  // once the screen is refreshed.
  mtc.SetTime(360000 + 50);
  Refresh();
  EXPECT_EQ(FieldsText(), "01:00:00.15   50");
  TypeInto(FieldLevel, "10");
  EXPECT_EQ(View().GenLevel, 50);
}

}  // namespace
}  // namespace qzt
