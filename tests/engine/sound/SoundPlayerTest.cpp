// The sound player against a scripted device: which command strings go out, in which order,
// and what the player makes of the answers.
#include <gtest/gtest.h>

#include <cstring>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "engine/sound/SoundPlayer.h"

namespace qzt {
namespace {

// Opened aliases with a mode, a position and a length; everything else is "not open" (2).
// Modes change only when the test sets them, or, with commandsChangeModes, by "play",
// "pause" and "resume" as on the real device. Mode questions are counted per alias.
class ScriptedMci : public MciDevice {
 public:
  struct Sound {
    std::string mode = "stopped";
    int position = 0;
    int length = 10000;
  };
  int Send(std::string_view command, std::string* reply) override {
    std::string c(command);
    if (c.rfind("status ", 0) == 0) {
      std::string rest = c.substr(7);
      std::string alias = rest.substr(0, rest.rfind(' '));
      std::string what = rest.substr(rest.rfind(' ') + 1);
      if (what == "mode") ++modeQueries[alias];
      auto it = sounds.find(alias);
      if (it == sounds.end()) return 2;
      if (what == "mode") *reply = it->second.mode;
      if (what == "position") *reply = std::to_string(it->second.position);
      if (what == "length") {
        if (it->second.length < 0) return 7;
        *reply = std::to_string(it->second.length);
      }
      return 0;
    }
    sent.push_back(c);
    if (commandsChangeModes) {
      for (const auto& [verb, mode] : {std::pair{"play ", "playing"}, {"pause ", "paused"},
                                       {"resume ", "playing"}}) {
        if (c.rfind(verb, 0) != 0) continue;
        const std::string alias = c.substr(std::strlen(verb), c.find(' ', std::strlen(verb)) - std::strlen(verb));
        if (sounds.count(alias)) sounds[alias].mode = mode;
      }
    }
    if (c.rfind("open ", 0) == 0) {
      std::string alias = c.substr(c.rfind(' ') + 1);
      if (sounds.count(alias)) return 4;
      sounds[alias];
    }
    return 0;
  }
  std::string ErrorText(int code) const override { return "E" + std::to_string(code); }
  bool AliasOpen(std::string_view alias) override {
    return !tellsOpenAliases || sounds.count(std::string(alias)) != 0;
  }

  std::map<std::string, Sound> sounds;
  std::vector<std::string> sent;
  std::map<std::string, int> modeQueries;
  bool commandsChangeModes = false;
  bool tellsOpenAliases = false;  // otherwise AliasOpen answers "cannot tell"
};

class SoundPlayerTest : public ::testing::Test {
 protected:
  SoundPlayerTest() : show_(std::make_unique<ShowData>()) {
    show_->Cues.MaxCues = 100;
  }
  void Line(int index, int type, uint32_t time, const char* name) {
    CueLine& l = show_->Cues.Lines[0][index];
    l.Type = static_cast<int16_t>(type);
    l.StartTime = time;
    std::memset(l.Param, 0, sizeof l.Param);
    std::memcpy(l.Param, name, std::strlen(name));
  }
  SoundPlayer& Player() {
    if (!player_) player_ = std::make_unique<SoundPlayer>(*show_, sender_, requests_, "/show");
    return *player_;
  }

  std::unique_ptr<ShowData> show_;
  ScriptedMci mci_;
  MciSender sender_{mci_};
  SoundRequests requests_;
  std::unique_ptr<SoundPlayer> player_;
};

TEST_F(SoundPlayerTest, OpeningAProgramOpensEachSoundUnderItsAlias) {
  Line(0, CueTypeSound, 0, "My Song.mp3");
  Line(1, CueTypeScene, 100, "");
  Line(2, CueTypeSyncSound, 200, "click.wav");
  Line(3, CueTypeSound, 300, "a.wav");
  Line(4, CueTypeSound, 400, "a.mp3");  // the same alias: its open fails and is recorded
  Line(5, CueTypeSound, 500, "../x.wav");  // would leave the SOUND folder: skipped
  requests_.RequestOpenProgram(0);
  Player().SoundStep();

  EXPECT_FALSE(requests_.OpenPending());
  std::vector<std::string> expected = {
      "close all",
      "open \"/show/SOUND/My Song.mp3\" alias My_Song",
      "set My_Song time format milliseconds",
      "open /show/SOUND/click.wav alias SYNC_SOUND",
      "set SYNC_SOUND time format milliseconds",
      "open /show/SOUND/a.wav alias a",
      "set a time format milliseconds",
      "open /show/SOUND/a.mp3 alias a",
  };
  EXPECT_EQ(mci_.sent, expected);
  EXPECT_EQ(Player().LastMciError(), "MCIエラー:E4");
  EXPECT_EQ(Player().LastMciCommand(), "open /show/SOUND/a.mp3 alias a");
  // The run screen names the synchronising sound by its file; closing all forgets it.
  EXPECT_EQ(Player().SyncSoundName(), "click");
  requests_.RequestCloseAll();
  Player().SoundStep();
  EXPECT_EQ(Player().SyncSoundName(), "");
}

TEST_F(SoundPlayerTest, ASoundThatEndsByItselfIsNoLongerCurrent) {
  mci_.sounds["hit"];
  requests_.RequestPlay("hit");
  Player().SoundStep();
  EXPECT_EQ(mci_.sent.back(), "play hit from 0");
  mci_.sounds["hit"].mode = "playing";
  mci_.sounds["hit"].position = 1500;
  Player().SoundStep();
  EXPECT_EQ(Player().CurrentSoundPosition(), 1500);
  EXPECT_TRUE(Player().SoundsPlaying());

  mci_.sounds["hit"].mode = "stopped";
  Player().SoundStep();
  EXPECT_EQ(Player().CurrentSoundAlias(), "");
  Player().SoundStep();
  EXPECT_EQ(Player().CurrentSoundPosition(), -1);
  EXPECT_FALSE(Player().SoundsPlaying());
}

TEST_F(SoundPlayerTest, PlayingASoundThatIsNotOpenRecordsTheErrorAndSendsNothing) {
  requests_.RequestPlay("missing");
  Player().SoundStep();
  EXPECT_TRUE(mci_.sent.empty());
  EXPECT_EQ(Player().LastMciError(), "MCIエラー:E2");
}

TEST_F(SoundPlayerTest, SyncSoundPositionIsInHundredths) {
  mci_.sounds["SYNC_SOUND"] = {"paused", 12345, 60000};
  Player().SoundStep();
  EXPECT_EQ(Player().SyncSoundPosition(), 1234);
  mci_.sounds["SYNC_SOUND"].mode = "stopped";
  Player().SoundStep();
  EXPECT_EQ(Player().SyncSoundPosition(), -1);
}

TEST_F(SoundPlayerTest, ResyncStartsTheFirstSoundStillRunningAtTheTime) {
  // 0 s: a 2 s sound (over at 2 s); 1 s: a 10 s sound; 3 s: a sound not due yet.
  Line(0, CueTypeSound, 0, "short.wav");
  Line(1, CueTypeSound, 100, "long.wav");
  Line(2, CueTypeSound, 300, "later.wav");
  mci_.sounds["short"].length = 2000;
  mci_.sounds["long"].length = 10000;
  mci_.sounds["later"].length = 10000;
  requests_.RequestOpenProgram(0);
  Player().SoundStep();
  mci_.sent.clear();

  struct Case {
    int32_t time;
    std::vector<std::string> sent;
  } cases[] = {
      {150, {"play short from 1500"}},
      {250, {"play long from 1500"}},
      {1400, {}},  // after every sound has ended
  };
  for (const Case& c : cases) {
    mci_.sent.clear();
    requests_.RequestResync(c.time);
    Player().SoundStep();
    EXPECT_EQ(mci_.sent, c.sent) << c.time;
  }
}

TEST_F(SoundPlayerTest, AFailingLengthQueryIsRecordedAndTheWalkGoesOn) {
  Line(0, CueTypeSound, 0, "bad.wav");
  Line(1, CueTypeSound, 0, "good.wav");
  requests_.RequestOpenProgram(0);
  Player().SoundStep();
  mci_.sounds["bad"].length = -1;
  mci_.sent.clear();
  requests_.RequestResync(50);
  Player().SoundStep();
  EXPECT_EQ(mci_.sent, std::vector<std::string>{"play good from 500"});
  EXPECT_EQ(Player().LastMciError(), "MCIエラー:E7");
  EXPECT_EQ(Player().CurrentSoundAlias(), "good");
}

TEST_F(SoundPlayerTest, PauseAndResumeTouchOnlySoundsInTheRightMode) {
  requests_.RequestPause();
  Player().SoundStep();
  EXPECT_TRUE(mci_.sent.empty());  // nothing plays: nothing is sent

  mci_.sounds["hit"];
  mci_.sounds["SYNC_SOUND"].mode = "playing";
  requests_.RequestPlay("hit");
  Player().SoundStep();
  mci_.sounds["hit"].mode = "playing";
  mci_.sent.clear();
  requests_.RequestPause();
  Player().SoundStep();
  EXPECT_EQ(mci_.sent, (std::vector<std::string>{"pause hit", "pause SYNC_SOUND"}));

  mci_.sounds["hit"].mode = "paused";
  mci_.sent.clear();
  requests_.RequestResume();
  Player().SoundStep();
  EXPECT_EQ(mci_.sent, std::vector<std::string>{"resume hit"});
}

TEST_F(SoundPlayerTest, AQuietCycleAsksEachAliasForItsModeOnce) {
  mci_.sounds["hit"];
  mci_.sounds["SYNC_SOUND"] = {"playing", 800, 60000};
  requests_.RequestPlay("hit");
  Player().SoundStep();
  mci_.sounds["hit"] = {"playing", 1500, 10000};

  mci_.modeQueries.clear();
  Player().SoundStep();
  // The status text, the position and the playing flag share one answer per alias.
  EXPECT_EQ(mci_.modeQueries, (std::map<std::string, int>{{"hit", 1}, {"SYNC_SOUND", 1}}));
  EXPECT_EQ(Player().CurrentSoundPosition(), 1500);
  EXPECT_EQ(Player().SyncSoundPosition(), 80);
  EXPECT_TRUE(Player().SoundsPlaying());
}

TEST_F(SoundPlayerTest, AModeIsAskedAgainAfterACommandOfTheSameCycle) {
  // A resync makes the synchronising sound the current one: pausing it as the current
  // sound must not pause it a second time as the synchronising one.
  mci_.commandsChangeModes = true;
  Line(0, CueTypeSyncSound, 0, "click.wav");
  requests_.RequestOpenProgram(0);
  Player().SoundStep();
  mci_.sent.clear();
  requests_.RequestResync(50);
  requests_.RequestPause();
  Player().SoundStep();
  EXPECT_EQ(mci_.sent, (std::vector<std::string>{"play SYNC_SOUND from 500", "pause SYNC_SOUND"}));
  EXPECT_EQ(Player().CurrentSoundAlias(), "SYNC_SOUND");
  EXPECT_FALSE(Player().SoundsPlaying());

  mci_.sent.clear();
  requests_.RequestResume();
  Player().SoundStep();
  EXPECT_EQ(mci_.sent, std::vector<std::string>{"resume SYNC_SOUND"});
  EXPECT_TRUE(Player().SoundsPlaying());
}

// While nothing is open the player does not ask the device about its sounds at all; what it
// reports, a play's error and a synchronising sound opened later stay as when it asked.
TEST_F(SoundPlayerTest, AliasesTheDeviceHasNotOpenAreNotAsked) {
  mci_.tellsOpenAliases = true;
  Player().SoundStep();
  EXPECT_TRUE(mci_.modeQueries.empty());
  EXPECT_EQ(Player().CurrentSoundPosition(), -1);
  EXPECT_EQ(Player().SyncSoundPosition(), -1);
  EXPECT_FALSE(Player().SoundsPlaying());

  requests_.RequestPlay("missing");
  Player().SoundStep();
  EXPECT_EQ(Player().LastMciError(), "MCIエラー:E2");

  Line(0, CueTypeSyncSound, 0, "click.wav");
  requests_.RequestOpenProgram(0);
  Player().SoundStep();
  mci_.sounds["SYNC_SOUND"] = {"playing", 4560, 60000};
  mci_.modeQueries.clear();
  Player().SoundStep();
  EXPECT_EQ(mci_.modeQueries, (std::map<std::string, int>{{"SYNC_SOUND", 1}}));
  EXPECT_EQ(Player().SyncSoundPosition(), 456);
  EXPECT_TRUE(Player().SoundsPlaying());
}

}  // namespace
}  // namespace qzt
