// The sound file screen: registering, checking by ear, deleting; its commands checked on a
// recording sound device.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "../RunScreenFixture.h"
#include "screens/devices/SoundFileScreen.h"
#include "ui/VirtualKeys.h"

namespace qzt {
namespace {

// Drives the sound file screen by key presses and checks what reaches the folder, the dialogs and
// the sound device, without playing anything. The screen's commands pass through MciSender to a
// device that logs each one and answers "stopped". A command containing "missing" returns error 3,
// so a test provokes a failure just by naming its file that way. File choices come from a value
// the test sets before pressing F1.
class RecordingMci : public MciDevice {
 public:
  int Send(std::string_view command, std::string* reply) override {
    sent.emplace_back(command);
    if (reply) *reply = "stopped";
    return command.find("missing") != std::string_view::npos ? 3 : 0;
  }
  std::string ErrorText(int) const override { return "開けません"; }
  std::vector<std::string> sent;
};

class PickingServices : public ScriptedServices {
 public:
  using ScriptedServices::ScriptedServices;
  std::optional<std::string> ChooseOpenFile(const FileDialogRequest& request) override {
    lastRequest = request;
    return chosen;
  }
  std::optional<std::string> chosen;
  FileDialogRequest lastRequest;
};

class SoundFileScreenTest : public ::testing::Test {
 protected:
  // The context repeats the fixture's parts but puts in this class's own services, so that the
  // open dialog returns the chosen file. device, mci and context are declared before screen
  // because each is needed to build what follows.
  SoundFileScreenTest()
      : services(f.screen),
        context{f.screen, f.windows, services, *f.data, f.env, f.engine, f.runner, f.cueActions,
                f.schedule, f.mailbox},
        screen(context, mci) {
    std::filesystem::create_directories(Sound(""));
  }
  std::string Sound(const std::string& name) { return f.folder.path() + "SOUND/" + name; }
  static void Touch(const std::string& path, const std::string& bytes = "RIFF") {
    std::ofstream(path, std::ios::binary) << bytes;
  }

  RunScreenFixture f;
  PickingServices services;
  ScreenContext context;
  RecordingMci device;
  MciSender mci{device};
  SoundFileScreen screen;
};

TEST_F(SoundFileScreenTest, RegistersCopiesAndRefusesNamesOverSixteenBytes) {
  TempFolder elsewhere;
  struct Case {
    std::string name;
    bool registered;
  } cases[] = {
      {"0123456789abc.wav", false},          // 17 bytes
      {"０１２３４５６７", true},            // 8 full-width characters: 16 bytes
      {"bell.wav", true},
  };
  screen.Open(&f.mainWindow);
  for (const Case& c : cases) {
    // Each file's content carries its own name, so the check on bell.wav at the end also proves
    // that the right source was copied.
    Touch(elsewhere.Path(c.name), "sound of " + c.name);
    services.chosen = elsewhere.Path(c.name);
    screen.Key(vk::F1, shift::None);
    EXPECT_EQ(std::filesystem::exists(Sound(c.name)), c.registered) << c.name;
  }
  EXPECT_EQ(services.lastRequest.title, "サウンドファイルの登録");
  EXPECT_EQ(services.lastRequest.filter, "サウンドファイル(wav, mp3)|*.WAV;*.MP3");
  ASSERT_FALSE(services.dialogs.Log().empty());
  // The 17-byte name is tried first, so its refusal is the first entry in the log.
  EXPECT_EQ(services.dialogs.Log()[0].text, "ファイル名が16文字を超えています");
  std::ifstream copied(Sound("bell.wav"));
  std::string bytes((std::istreambuf_iterator<char>(copied)), {});
  EXPECT_EQ(bytes, "sound of bell.wav");
}

TEST_F(SoundFileScreenTest, PlayOpensTheSelectedFileUnderTheCheckAlias) {
  Touch(Sound("a b.wav"));
  screen.Open(&f.mainWindow);
  screen.Key(vk::F5, shift::None);
  EXPECT_TRUE(screen.Playing());
  const std::vector<std::string> expected = {
      "close all",
      "open \"" + Sound("a b.wav") + "\" alias CHK_SOUND",
      "set CHK_SOUND time format milliseconds",
      "play CHK_SOUND  from 0",
  };
  EXPECT_EQ(device.sent, expected);
  EXPECT_NE(f.Row(f.mainWindow.y1 + 5).find("a b.wav"), std::string::npos);

  // Deleting while it plays is refused; after F6 it asks and deletes.
  screen.Key(vk::F9, shift::None);
  EXPECT_EQ(services.dialogs.Log().back().text, "再生中は削除できません");
  EXPECT_TRUE(std::filesystem::exists(Sound("a b.wav")));
  screen.Key(vk::F6, shift::None);
  EXPECT_FALSE(screen.Playing());
  services.dialogs.AnswerYes();
  screen.Key(vk::Delete, shift::None);
  EXPECT_EQ(services.dialogs.Log().back().text, "a b.wavを削除してもいいですか?");
  EXPECT_FALSE(std::filesystem::exists(Sound("a b.wav")));
  EXPECT_TRUE(f.env.SoundList.empty());

  EXPECT_EQ(screen.Key(vk::Escape, shift::None), handler::Closed);
  // Leaving the screen sends "close all" as the last command, as starting a playback sends it
  // first.
  EXPECT_EQ(device.sent.back(), "close all");
}

TEST_F(SoundFileScreenTest, AFailedOpenIsShownBelowTheList) {
  Touch(Sound("missing.wav"));
  screen.Open(&f.mainWindow);
  screen.Key(vk::F5, shift::None);
  EXPECT_FALSE(screen.Playing());
  EXPECT_EQ(mci.LastMciError(), "MCIエラー:開けません");
  std::string shown;
  // All 50 screen rows are joined, so the test doesn't depend on the row where the message
  // appears.
  for (int row = 0; row < 50; ++row) shown += f.Row(row);
  EXPECT_NE(shown.find("MCIエラー:開けません"), std::string::npos);
}

}  // namespace
}  // namespace qzt
