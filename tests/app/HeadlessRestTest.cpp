// The headless loop of a program at rest: at the main menu with nothing to service and no
// viewer, it ticks once a second; what needs a tick (a step another thread queued, an engine
// request) wakes it at once, and a screen that shows running values or a viewer brings back
// the usual tick.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <functional>
#include <thread>

#include "JackServer.h"
#include "app/AppParts.h"
#include "app/HeadlessProgramFixture.h"
#include "app/RemoteDevices.h"
#include "app/viewers/SeamViewer.h"
#include "app/viewers/ViewerSocketServer.h"
#include "engine/Requests.h"
#include "io/IpcChannel.h"
#include "io/midi/JackMidiPeer.h"
#include "ui/VirtualKeys.h"
#include "util/IniFile.h"

namespace qzt {
namespace {

using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;

class HeadlessRestTest : public HeadlessProgramFixture {
 protected:
  void SetUp() override { StartAtRest(); }

  void StartAtRest() {
    // As the real program runs: the Art-Net node (on loopback) feeds the engine every 20 ms.
    AppOptions options = TestProgramOptions(dir_.path());
    options.StartArtnet = true;
    IniFile(ProgramIniPath(dir_.path())).WriteString("General", "ArtnetDestination", "127.0.0.1");
    StartProgram(options);
    // Past the start-up display, which ticks at the usual rate.
    const auto end = Clock::now() + 10s;
    while (!app_->AtRest() && Clock::now() < end) loop_->Step();
    ASSERT_TRUE(app_->AtRest());
  }

  // From `post`, made by another thread 200 ms after a tick (the next resting tick a second
  // away), until the loop has done what makes `taken` true; 3 s at most. A resting tick would
  // take it up 800 ms after the post.
  Clock::duration TimeToTake(const std::function<void()>& post, const std::function<bool()>& taken) {
    // A tick now (at once when the wake works, else at the resting tick).
    std::atomic<bool> ticked{false};
    app_->PostToMain([&] { ticked = true; });
    while (!ticked) loop_->Step();

    Clock::time_point postedAt;
    std::thread poster([&] {
      std::this_thread::sleep_for(200ms);
      postedAt = Clock::now();
      post();
    });
    const auto end = Clock::now() + 3s;
    while (!taken() && Clock::now() < end) loop_->Step();
    const auto takenAt = Clock::now();
    poster.join();
    return taken() ? takenAt - postedAt : Clock::duration::max();
  }

  // How often the loop ticked during `span`: each pass ends after a tick or after its wait,
  // so the passes are at most twice the ticks and at least as many.
  int PassesDuring(Clock::duration span) {
    int passes = 0;
    for (const auto end = Clock::now() + span; Clock::now() < end; ++passes) loop_->Step();
    return passes;
  }
};

TEST_F(HeadlessRestTest, AtRestTheLoopTicksOnceASecondAndAScreenOrAViewerBringsTheTickBack) {
  // 1.5 s: one or two ticks, and a wait before each (60 ms ticks would make 25 passes).
  EXPECT_LE(PassesDuring(1500ms), 5);

  app_->Router().KeyDown(vk::F3, 0);  // the cue editor shows the running levels
  EXPECT_FALSE(app_->AtRest());
  EXPECT_GE(PassesDuring(1500ms), 15);
  app_->Router().KeyDown(vk::F12, 0);
  ASSERT_TRUE(app_->MainWindowActive());
  EXPECT_TRUE(app_->AtRest());

  // A viewer watches the main menu: the screen goes out at the usual rate.
  const std::string path = IpcSocketPath(dir_.path(), kViewerSocketName);
  ViewerSocketServer server(*hub_);
  ASSERT_TRUE(server.Open(path)) << server.LastError();
  SeamViewer viewer(path, "rest", false);
  ASSERT_TRUE(viewer.Connected());
  const auto end = Clock::now() + 10s;
  while (hub_->ViewerCount() == 0 && Clock::now() < end) loop_->Step();
  ASSERT_EQ(hub_->ViewerCount(), 1);
  EXPECT_GE(PassesDuring(1500ms), 15);
  server.Close();
}

// Work for the main thread is taken up at once, not at the next resting tick: a step queued
// by another thread (the OSC listener, the web server) and a request of the engine (here the
// end of the start-up run, which opens the time-table screen).
TEST_F(HeadlessRestTest, WhatAnotherThreadLeavesForTheTickWakesTheRestingLoop) {
  EngineMailbox& mailbox = Parts(*app_).Mailbox();
  std::atomic<bool> stepRan{false};
  struct Case {
    const char* what;
    std::function<void()> post;
    std::function<bool()> taken;  // only the main thread's handling makes it true
  };
  const Case cases[] = {
      {"a queued step", [&] { app_->PostToMain([&] { stepRan = true; }); }, [&] { return stepRan.load(); }},
      {"an engine request", [&] { TryPostRequest(mailbox, RequestStartUpFinished); },
       [&] { return !app_->MainWindowActive(); }},
  };
  for (const Case& c : cases) {
    ASSERT_TRUE(app_->AtRest()) << c.what;
    const Clock::duration took = TimeToTake(c.post, c.taken);
    ASSERT_NE(took, Clock::duration::max()) << c.what << " was never taken up";
    EXPECT_LT(took, 500ms) << c.what << " waited for the resting tick";
  }
}

// A venue's show control: the MIDI input is open on a device (a JACK MIDI client here), the
// program rests, and a GO arrives. The main tick hands it on at once.
class HeadlessRestMidiTest : public HeadlessRestTest {
 protected:
  void SetUp() override {
    QZT_SKIP_WITHOUT_JACK();
    jack_ = std::make_unique<JackServer>();
    ASSERT_TRUE(jack_->ready());
    peer_ = std::make_unique<JackMidiPeer>();
    ASSERT_TRUE(peer_->ok());
    IniFile(ProgramIniPath(dir_.path())).WriteString(kMidiPortSection, kMidiApiKey, "jack");
    IniFile dataSet(dir_.Path("MRVQDAT.INI"));
    dataSet.WriteInteger(kMidiPortSection, kInDriverKey, 9);  // past the list: by name
    dataSet.WriteString(kMidiPortSection, kInNameKey, peer_->OutPortName());
    StartAtRest();
  }
  void TearDown() override {
    HeadlessRestTest::TearDown();
    app_.reset();  // its JACK clients close before the server goes
  }

  std::unique_ptr<JackServer> jack_;
  std::unique_ptr<JackMidiPeer> peer_;
};

TEST_F(HeadlessRestMidiTest, AShowControlGoAtTheMidiInputWakesTheRestingLoop) {
  ASSERT_TRUE(Parts(*app_).Remote()->Midi().InputOpen());
  ASSERT_TRUE(peer_->WaitConnected(false));
  Parts(*app_).Mailbox().AcceptInputs = false;  // shown, not performed: the menu stays
  const Clock::duration took = TimeToTake(
      [&] { peer_->Send({0xF0, 0x7F, 0x7F, 0x02, 0x01, 0x01, 0x33, 0xF7}); },  // GO, event 3
      [&] { return out_.str().find("MSC: ext 3 (disable)") != std::string::npos; });
  ASSERT_NE(took, Clock::duration::max()) << out_.str();
  // The JACK server hands the message over a period or two late (6 ms each).
  EXPECT_LT(took, 500ms) << "the GO waited for the resting tick";
}

}  // namespace
}  // namespace qzt
