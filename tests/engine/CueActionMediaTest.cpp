// Sound and DMX recording cues, the trigger separator, and the device half of a blackout.
#include "CueActionFixture.h"

#include <string>

namespace qzt::testkit {
namespace {

std::string TakenPlay(SoundRequests& s) {
  char alias[SoundRequests::kAliasCapacity];
  return s.TakePlay(alias) ? std::string(alias) : std::string("<none>");
}
std::string TakenPlaySync(SoundRequests& s) {
  char alias[SoundRequests::kAliasCapacity];
  return s.TakePlaySync(alias) ? std::string(alias) : std::string("<none>");
}

TEST_F(CueActionTest, SoundCuesAskForTheAlias) {
  // The alias is the file name without its extension and with spaces turned into underscores, so
  // "My Song.mp3" becomes "My_Song".
  Fire(CueTypeSound, Text("My Song.mp3"));
  EXPECT_EQ(TakenPlay(sound), "My_Song");
  EXPECT_EQ(TakenPlay(sound), "<none>");  // taken once
  Fire(CueTypeSyncSound, Text("bgm.wav"));
  EXPECT_EQ(TakenPlaySync(sound), "bgm");
  EXPECT_EQ(TakenPlay(sound), "<none>");
}

TEST_F(CueActionTest, SoundNameIsReadAsShiftJis) {
  Fire(CueTypeSound, Text("\x8b\xc8 \x96\xbc.wav"));  // 曲 名.wav
  EXPECT_EQ(TakenPlay(sound), "曲_名");
  // Seventeen bytes without a NUL are the whole name.
  Fire(CueTypeSound, Text("ABCDEFGHIJKLMNOPQ"));
  EXPECT_EQ(TakenPlay(sound), "ABCDEFGHIJKLMNOPQ");
}

TEST_F(CueActionTest, SoundCuesDoNothingWhileGeneratingOrWithoutAName) {
  runner.generating = true;
  Fire(CueTypeSound, Text("a.wav"));
  Fire(CueTypeSyncSound, Text("b.wav"));
  // Generation ends before the empty name is fired, so that cue is refused for its name alone. The
  // takes come last, which also shows that the cues fired during generation were dropped and not
  // held back for later.
  runner.generating = false;
  Fire(CueTypeSound, Text(""));
  EXPECT_EQ(TakenPlay(sound), "<none>");
  EXPECT_EQ(TakenPlaySync(sound), "<none>");
}

TEST_F(CueActionTest, DmxPlayStartsTheRecordingWithItsRepeatCount) {
  Bytes param = Text("SHOW1.DAT");
  // Byte 16 holds the repeat count, which leaves bytes 0 to 15 for the file name.
  param[16] = 3;
  Fire(CueTypeDmxPlay, param);
  EXPECT_EQ(recorder.repeatCounts, (std::vector<int>{3}));
  EXPECT_EQ(recorder.started, (std::vector<std::string>{"/show/DMXHDR/SHOW1.DAT"}));
  param = Text("\x95\x91\x91\xe4.DAT");  // 舞台.DAT
  param[16] = 100;
  Fire(CueTypeDmxPlay, param);
  EXPECT_EQ(recorder.started.back(), "/show/DMXHDR/舞台.DAT");
  EXPECT_EQ(recorder.repeatCounts.back(), 100);
}

TEST_F(CueActionTest, DmxPlayRefusesNamesThatLeaveTheFolder) {
  // Parent steps, absolute paths, subfolders and an empty name must not reach the recorder. The
  // checks at the end cover them all: the single entry in each list comes from the valid name
  // fired afterwards.
  for (const char* name : {"../x.DAT", "/etc/passwd", "sub/x.DAT", "..", ""}) {
    Fire(CueTypeDmxPlay, Text(name));
  }
  // The repeat count byte is not part of the name, even when the name fills the field.
  Bytes full = Text("0123456789ABCDEF");
  // A slash read as a seventeenth name character would get the name refused. Here it has to arrive
  // as the count 47 instead.
  full[16] = '/';
  Fire(CueTypeDmxPlay, full);
  EXPECT_EQ(recorder.started, (std::vector<std::string>{"/show/DMXHDR/0123456789ABCDEF"}));
  EXPECT_EQ(recorder.repeatCounts, (std::vector<int>{'/'}));
}

TEST_F(CueActionTest, DmxPlayPathHasOneSeparatorAfterTheFolder) {
  // Fire() goes through the fixture's own actions, which were built with "/show/", so this test
  // fills the line by hand and fires it on a second instance. The folder without a trailing slash
  // must still give a single separator before DMXHDR.
  CueActions withoutSlash(*show, parts, mailbox, CueDevices{.Recorder = &recorder}, "/show");
  show->Cues.Lines[0][0] = CueLine{};
  show->Cues.Lines[0][0].Type = CueTypeDmxPlay;
  std::copy_n("A.DAT", 5, show->Cues.Lines[0][0].Param);
  withoutSlash.FireCue(0, 0);
  EXPECT_EQ(recorder.started, (std::vector<std::string>{"/show/DMXHDR/A.DAT"}));
}

TEST_F(CueActionTest, DmxPlayNeedsTheRecorder) {
  // Neither the repeat count nor the start may be sent, so the check for the recorder has to come
  // before both calls.
  recorder.exists = false;
  Fire(CueTypeDmxPlay, Text("SHOW1.DAT"));
  EXPECT_TRUE(recorder.started.empty());
  EXPECT_TRUE(recorder.repeatCounts.empty());
}

TEST_F(CueActionTest, TriggerSeparatorPausesSoundsOnlyWhenTheRunFreezes) {
  Fire(CueTypeTriggerSeparator, {});
  EXPECT_EQ(runner.separators, 1);
  EXPECT_FALSE(sound.TakePause());
  // This flag is the one difference between the two cues. The separator reaches the runner both
  // times, but the pause request is posted only the second time.
  runner.startedTriggerRun = true;
  Fire(CueTypeTriggerSeparator, {});
  EXPECT_EQ(runner.separators, 2);
  EXPECT_TRUE(sound.TakePause());
}

TEST_F(CueActionTest, BlackoutStopsSoundsAndTheRecorder) {
  actions.BlackoutDevices();
  EXPECT_TRUE(sound.TakeStopAll());
  // Also with nothing playing: the frame a finished play left on the output goes dark.
  EXPECT_EQ(recorder.stops, 1);
  Fire(CueTypeDmxPlay, Text("SHOW1.DAT"));
  actions.BlackoutDevices();
  EXPECT_EQ(recorder.stops, 2);
}

TEST_F(CueActionTest, InertLinesAndBadAddressesTouchNothing) {
  // Byte 0 of the parameters below is 0, which serial cues read as port 1. With that port open, an
  // inert type wrongly handled as a serial cue would leave bytes to find.
  serial[1].open = true;
  for (int16_t type : std::initializer_list<int16_t>{CueTypeEmpty, CueTypeBlank, CueTypeComment, 3, 999}) {
    Fire(type, {0, 0x90, 1, 2, 3, 4, 5, 6, 7, 8});
  }
  show->Cues.Lines[0][0].Type = CueTypeMidi;
  show->Cues.Lines[0][0].Param[0] = 0x90;
  actions.FireCue(-1, 0);
  actions.FireCue(kCueLineArrays, 0);
  actions.FireCue(0, -1);
  actions.FireCue(0, kCueLinesMax);
  EXPECT_TRUE(midi.shortMessages.empty());
  EXPECT_TRUE(serial[1].written.empty());
  EXPECT_EQ(TakenPlay(sound), "<none>");
  // The cue editor's clipboard (array 8) can be fired like a program.
  Fire(CueTypeMidi, {0x90, 1, 2, 3}, 8, kCueLinesMax - 1);
  EXPECT_EQ(midi.shortMessages, (std::vector<Bytes>{{0x91, 2, 3}}));
}

TEST(CueActionNoDevices, EveryCueIsSafeWithoutDevices) {
  auto show = std::make_unique<ShowData>();
  Composition parts(*show, 3);
  EngineMailbox mailbox;
  CueActions actions(*show, parts, mailbox, CueDevices{}, "/show/");
  const int16_t types[] = {CueTypeTriggerSeparator, CueTypeContactOut, CueTypeSerialText,
                           CueTypeSerialBinary,     CueTypePlayerSearch, CueTypeMidi,
                           CueTypeMmcLocate,        CueTypeProjectorOn, CueTypeV730On,
                           CueTypeXvs1100,          CueTypeSound,       CueTypeSyncSound,
                           CueTypeDmxPlay};
  for (int16_t type : types) {
    CueLine& cue = show->Cues.Lines[1][0];
    cue = CueLine{};
    cue.Type = type;
    for (int i = 0; i < kCueParamWidth; ++i) cue.Param[i] = static_cast<uint8_t>('A' + i);
    // For the serial cues a 0 here means port 1, so they pass the port range check and get as far
    // as needing the device. The remaining bytes are nonzero letters, so counts and texts are not
    // empty.
    cue.Param[0] = 0;
    actions.FireCue(1, 0);
  }
  // Servicing and blackout also have to cope without devices, and no cue above may have left a
  // serial wait or a contact output behind.
  actions.ServiceOutputs();
  actions.BlackoutDevices();
  EXPECT_FALSE(actions.SerialBusy());
  EXPECT_EQ(actions.ContactOutputBits(), 0);
}

}  // namespace
}  // namespace qzt::testkit
