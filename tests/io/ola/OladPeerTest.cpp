// The OLA output and input against a real olad, started for each test with its own
// configuration and RPC port, and an independent libola client on the other side.
#include <gtest/gtest.h>

#include <atomic>
#include <algorithm>
#include <chrono>
#include <thread>

#include "OlaPeer.h"
#include "OladServer.h"
#include "io/ArtnetTestNetwork.h"
#include "io/ola/OlaInput.h"
#include "io/ola/OlaOutput.h"

namespace qzt {
namespace {

using namespace std::chrono_literals;
using Levels = std::vector<uint8_t>;

Levels Pattern(uint8_t seed) {
  Levels levels(OlaOutput::kChannels);
  for (size_t i = 0; i < levels.size(); ++i) levels[i] = static_cast<uint8_t>(seed + i * 7);
  return levels;
}

// Offers the current frame every 20 ms, as the node's frame loop does.
class FrameLoop {
 public:
  explicit FrameLoop(OlaOutput& output) : output_(output), frame_(Pattern(0)) {
    thread_ = std::thread([this] {
      auto next = std::chrono::steady_clock::now();
      while (!stop_) {
        {
          std::lock_guard<std::mutex> lock(mutex_);
          output_.Offer(frame_.data());
        }
        next += 20ms;
        std::this_thread::sleep_until(next);
      }
    });
  }
  ~FrameLoop() {
    stop_ = true;
    thread_.join();
  }
  void Set(const Levels& frame) {
    std::lock_guard<std::mutex> lock(mutex_);
    frame_ = frame;
  }

 private:
  OlaOutput& output_;
  std::mutex mutex_;
  Levels frame_;
  std::atomic<bool> stop_{false};
  std::thread thread_;
};

template <typename Condition>
bool WaitUntil(Condition condition, std::chrono::milliseconds timeout) {
  const auto end = std::chrono::steady_clock::now() + timeout;
  while (!condition()) {
    if (std::chrono::steady_clock::now() > end) return false;
    std::this_thread::sleep_for(10ms);
  }
  return true;
}

class OladPeer : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_FALSE(OnRealNetwork()) << "starts olad: run inside `unshare -n`";
  }
  OladServer olad_;
};

TEST_F(OladPeer, EveryChangedFrameReachesAnotherClientWhole) {
  ASSERT_TRUE(olad_.Start());
  OlaReceiverPeer peer(olad_.port(), 1);
  ASSERT_TRUE(peer.ready());
  LibolaLink link;
  OlaOutput output(link, olad_.port(), 1);
  output.Start();
  // Frame by frame: each changed frame goes out, in order, all 512 channels.
  for (uint8_t seed = 1; seed <= 20; ++seed) {
    const Levels frame = Pattern(seed);
    output.Offer(frame.data());
    ASSERT_TRUE(peer.WaitFor([&](const Levels& got) { return got == frame; }, 10s)) << int(seed);
  }
  std::vector<PeerFrame> frames = peer.Frames();
  ASSERT_EQ(frames.size(), 20u);
  for (size_t i = 0; i < frames.size(); ++i) EXPECT_EQ(frames[i].levels, Pattern(i + 1));
  EXPECT_EQ(output.Status().state, OlaState::Connected);
}

TEST_F(OladPeer, InputFromAnotherClientIsMergedHighestTakes) {
  ASSERT_TRUE(olad_.Start());
  LibolaLink link;
  OlaInput input(link, olad_.port(), 2);
  input.Start();
  ASSERT_TRUE(WaitUntil([&] { return input.Status().state == OlaState::Connected; }, 10s));
  OlaSenderPeer console(olad_.port());
  ASSERT_TRUE(console.ok());
  Levels base(OlaInput::kChannels, 0);
  base[0] = 100;
  base[1] = 100;
  Levels merged;
  // The registration reaches olad a moment after the connection: send until it is heard.
  ASSERT_TRUE(WaitUntil(
      [&] {
        console.Send(2, {40, 250, 7});
        console.Send(3, {255, 255, 255});  // another universe: never taken
        merged = base;
        input.MergeInto(merged.data());
        return merged[1] == 250;
      },
      10s));
  EXPECT_EQ(merged[0], 100);
  EXPECT_EQ(merged[1], 250);
  EXPECT_EQ(merged[2], 7);
  EXPECT_EQ(merged[3], 0);
}

// olad killed under the input: the levels it brought are held for the Art-Net input's
// timeout like any silent input, and the input connects again once olad is back.
TEST_F(OladPeer, TheInputComesBackWithOlad) {
  ASSERT_TRUE(olad_.Start());
  LibolaLink link;
  OlaInput input(link, olad_.port(), 2);
  input.Start();
  ASSERT_TRUE(WaitUntil([&] { return input.Status().state == OlaState::Connected; }, 10s));
  olad_.Kill(SIGKILL);
  ASSERT_TRUE(WaitUntil([&] { return input.Status().state == OlaState::Failed; }, 10s));
  EXPECT_EQ(input.Status().error, "connection closed by olad");

  ASSERT_TRUE(olad_.Start());
  ASSERT_TRUE(WaitUntil([&] { return input.Status().state == OlaState::Connected; }, 20s));
  OlaSenderPeer console(olad_.port());
  ASSERT_TRUE(console.ok());
  Levels merged(OlaInput::kChannels, 0);
  EXPECT_TRUE(WaitUntil(
      [&] {
        console.Send(2, {33});
        std::fill(merged.begin(), merged.end(), 0);
        input.MergeInto(merged.data());
        return merged[0] == 33;
      },
      10s));
  input.Terminate();
  EXPECT_EQ(input.Status().state, OlaState::Off);
}

// olad starts after the program: the output reaches it within the retry period.
TEST_F(OladPeer, OutputReachesAnOladStartedLater) {
  LibolaLink link;
  OlaOutput output(link, olad_.port(), 1);
  output.Start();
  FrameLoop loop(output);
  const Levels frame = Pattern(3);
  loop.Set(frame);
  ASSERT_TRUE(WaitUntil([&] { return output.Status().state == OlaState::Failed; }, 5s));
  EXPECT_NE(output.Status().error.find("Connection refused"), std::string::npos)
      << output.Status().error;

  ASSERT_TRUE(olad_.Start());
  const auto up = std::chrono::steady_clock::now();
  OlaReceiverPeer peer(olad_.port(), 1);
  ASSERT_TRUE(peer.ready());
  ASSERT_TRUE(peer.WaitFor([&](const Levels& got) { return got == frame; }, 20s));
  const auto reached = peer.Frames().front().at;
  EXPECT_LT(reached - up, 6s);
  EXPECT_EQ(output.Status().state, OlaState::Connected);
}

// olad killed: the output notices, retries, and once olad is back the frames flow again.
// olad stopped: the newest frame goes out once it runs again.
TEST_F(OladPeer, AKilledOrStoppedOladCostsOnlyOlaFrames) {
  ASSERT_TRUE(olad_.Start());
  LibolaLink link;
  OlaOutput output(link, olad_.port(), 1);
  output.Start();
  FrameLoop loop(output);
  loop.Set(Pattern(1));
  ASSERT_TRUE(WaitUntil([&] { return output.Status().state == OlaState::Connected; }, 10s));

  olad_.Kill(SIGKILL);
  loop.Set(Pattern(2));  // a change makes the output talk to the dead connection
  ASSERT_TRUE(WaitUntil([&] { return output.Status().state == OlaState::Failed; }, 10s));
  ASSERT_TRUE(olad_.Start());
  {
    OlaReceiverPeer peer(olad_.port(), 1);
    ASSERT_TRUE(peer.ready());
    loop.Set(Pattern(3));
    ASSERT_TRUE(peer.WaitFor([&](const Levels& got) { return got == Pattern(3); }, 20s));
  }

  OlaReceiverPeer peer(olad_.port(), 1);
  ASSERT_TRUE(peer.ready());
  olad_.Stop();
  for (uint8_t seed = 10; seed < 60; ++seed) {
    loop.Set(Pattern(seed));
    std::this_thread::sleep_for(40ms);  // two frames each: every one is a change
  }
  olad_.Continue();
  ASSERT_TRUE(peer.WaitFor([&](const Levels& got) { return got == Pattern(59); }, 20s));
  // What the socket held while olad stood still arrives afterwards, never an older frame
  // after a newer one.
  int last = 0;
  for (const PeerFrame& f : peer.Frames()) {
    if (f.levels[0] < 10) continue;
    EXPECT_GE(f.levels[0], last);
    last = f.levels[0];
  }
  EXPECT_EQ(output.Status().state, OlaState::Connected);
}

// sACN: olad's E1.31 plugin on the test's veth sends the output universe as E1.31, and
// tshark's ACN dissector reads our levels from the wire.
TEST(OladSacn, TheOutputLeavesAsE131) {
  ASSERT_FALSE(OnRealNetwork()) << "starts olad: run inside `unshare -n`";
  TestVeth veth;
  ASSERT_TRUE(veth.ok());
  OladServer olad(std::map<std::string, std::string>{{"e131", "ip = 2.0.0.1\n"}});
  olad.Configure("ola-port.conf", "11-1-O-0 = 3\n");
  ChildProgram tshark({"tshark", "-i", veth.name(), "-n", "-l", "-f", "udp port 5568",
                       "--enable-heuristic", "acn", "-o", "acn.dmx_enable:TRUE", "-o",
                       "acn.dmx_display_zeros:TRUE", "-a", "duration:60", "-T", "fields", "-E",
                       "separator=/t", "-e", "acn.dmx.universe", "-e", "acn.dmx.data"});
  std::string seen;
  ASSERT_TRUE(tshark.WaitForError("Capture started", 30s, seen)) << seen;
  ASSERT_TRUE(olad.Start());

  LibolaLink link;
  OlaOutput output(link, olad.port(), 3);
  output.Start();
  FrameLoop loop(output);
  Levels frame(OlaOutput::kChannels, 0);
  frame[0] = 0xAB;
  frame[1] = 0x12;
  frame[2] = 0xCD;
  frame[511] = 0x77;
  loop.Set(frame);

  const auto end = std::chrono::steady_clock::now() + 20s;
  std::string line, lines;
  bool found = false;
  while (!found && tshark.ReadLine(line, std::chrono::duration_cast<std::chrono::milliseconds>(
                                             end - std::chrono::steady_clock::now()))) {
    lines += line + "\n";
    // The dissector lays the levels out in rows of twenty: "001-020: AB 12 CD  0 ...".
    const size_t last = line.find_last_not_of(' ');
    found = line.rfind("3\t", 0) == 0 && line.find("001-020: AB 12 CD  0") != std::string::npos &&
            last != std::string::npos && line.compare(last - 1, 2, "77") == 0;
  }
  EXPECT_TRUE(found) << lines.substr(0, 2000);
}

}  // namespace
}  // namespace qzt
