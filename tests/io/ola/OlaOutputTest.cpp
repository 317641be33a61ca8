// The output's hand-over from the frame loop to its sender thread, with a link the test
// controls: which frames are handed over, and that a link that stalls or fails never holds
// up the frame loop.
#include "io/ola/OlaOutput.h"

#include <gtest/gtest.h>

#include <array>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>
#include <vector>

namespace qzt {
namespace {

using Frame = std::array<uint8_t, OlaOutput::kChannels>;
using std::chrono::seconds;

Frame FrameStartingWith(uint8_t first) {
  Frame f{};
  f[0] = first;
  return f;
}

// Records what is sent; SendDmx can be held until the test lets it go, as a stopped olad
// holds a blocking send.
class ScriptedLink final : public OlaLink {
 public:
  bool Connect(uint16_t) override {
    std::lock_guard<std::mutex> lock(mutex_);
    ++connects_;
    interrupted_ = false;
    changed_.notify_all();
    return connectable_;
  }
  void Close() override {}
  bool SendDmx(unsigned universe, std::span<const uint8_t> levels) override {
    std::unique_lock<std::mutex> lock(mutex_);
    EXPECT_EQ(universe, 7u);
    ++inSend_;
    changed_.notify_all();
    changed_.wait(lock, [&] { return !held_ || interrupted_; });
    --inSend_;
    if (interrupted_) return false;
    sent_.push_back(levels[0]);
    changed_.notify_all();
    return !failNext_;
  }
  void ReceiveDmx(unsigned, const LevelsCallback&) override {}
  void Interrupt() override {
    std::lock_guard<std::mutex> lock(mutex_);
    interrupted_ = true;
    changed_.notify_all();
  }
  std::string LastError() const override { return "connect: Connection refused"; }

  void Hold(bool held) {
    std::lock_guard<std::mutex> lock(mutex_);
    held_ = held;
    changed_.notify_all();
  }
  void SetConnectable(bool on) {
    std::lock_guard<std::mutex> lock(mutex_);
    connectable_ = on;
  }
  template <typename Condition>
  bool WaitUntil(Condition condition) {
    std::unique_lock<std::mutex> lock(mutex_);
    return changed_.wait_for(lock, seconds(10), [&] { return condition(*this); });
  }
  std::vector<uint8_t> Sent() {
    std::lock_guard<std::mutex> lock(mutex_);
    return sent_;
  }

  std::mutex mutex_;
  std::condition_variable changed_;
  std::vector<uint8_t> sent_;
  int connects_ = 0;
  int inSend_ = 0;
  bool held_ = false;
  bool interrupted_ = false;
  bool connectable_ = true;
  bool failNext_ = false;
};

TEST(OlaOutput, OnlyChangedFramesAndARefreshAtTheArtnetIntervalAreSent) {
  ScriptedLink link;
  OlaOutput output(link, 9010, 7);
  output.Start();
  ASSERT_TRUE(link.WaitUntil([](ScriptedLink& l) { return l.connects_ == 1; }));

  const Frame a = FrameStartingWith(1), b = FrameStartingWith(2);
  output.Offer(a.data());
  ASSERT_TRUE(link.WaitUntil([](ScriptedLink& l) { return l.sent_.size() == 1; }));
  // The same frame again: nothing until the refresh is due on the 75th frame.
  for (int i = 1; i < OlaOutput::RefreshFrames; ++i) output.Offer(a.data());
  output.Offer(a.data());
  ASSERT_TRUE(link.WaitUntil([](ScriptedLink& l) { return l.sent_.size() == 2; }));
  output.Offer(b.data());
  ASSERT_TRUE(link.WaitUntil([](ScriptedLink& l) { return l.sent_.size() == 3; }));
  // A change restarts the refresh count.
  for (int i = 1; i < OlaOutput::RefreshFrames; ++i) output.Offer(b.data());
  output.Terminate();
  EXPECT_EQ(link.Sent(), (std::vector<uint8_t>{1, 1, 2}));
  EXPECT_EQ(output.Status().state, OlaState::Off);
}

// A send that hangs (olad stopped) leaves the frame loop free; the frames offered meanwhile
// wait in the one-frame mailbox, where the newest wins, and go out when the send returns.
TEST(OlaOutput, AStalledSendDropsFramesAndTheNewestWins) {
  ScriptedLink link;
  OlaOutput output(link, 9010, 7);
  output.Start();
  link.Hold(true);
  Frame f = FrameStartingWith(1);
  output.Offer(f.data());
  ASSERT_TRUE(link.WaitUntil([](ScriptedLink& l) { return l.inSend_ == 1; }));
  for (uint8_t level = 2; level <= 200; ++level) {
    f[0] = level;
    output.Offer(f.data());  // returns at once while the send hangs
  }
  link.Hold(false);
  ASSERT_TRUE(link.WaitUntil([](ScriptedLink& l) { return l.sent_.size() == 2; }));
  output.Terminate();  // the count follows each send's return
  EXPECT_EQ(link.Sent(), (std::vector<uint8_t>{1, 200}));
  EXPECT_EQ(output.FramesSent(), 2u);
}

TEST(OlaOutput, TerminateEndsASendThatHangs) {
  ScriptedLink link;
  OlaOutput output(link, 9010, 7);
  output.Start();
  link.Hold(true);
  const Frame f = FrameStartingWith(5);
  output.Offer(f.data());
  ASSERT_TRUE(link.WaitUntil([](ScriptedLink& l) { return l.inSend_ == 1; }));
  output.Terminate();  // returns only once the thread has ended
  EXPECT_TRUE(link.Sent().empty());
}

// After a lost connection the newest frame is sent again at once on the next one, even when
// the frame loop has nothing new to offer.
TEST(OlaOutput, AReconnectionResendsTheNewestFrameAndAFailureIsKept) {
  ScriptedLink link;
  link.SetConnectable(false);
  OlaOutput output(link, 9010, 7);
  output.Start();
  ASSERT_TRUE(link.WaitUntil([](ScriptedLink& l) { return l.connects_ == 1; }));
  const Frame f = FrameStartingWith(9);
  output.Offer(f.data());
  auto status = output.Status();
  for (int i = 0; i < 100 && status.state != OlaState::Failed; ++i) {
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
    status = output.Status();
  }
  EXPECT_EQ(status.state, OlaState::Failed);
  EXPECT_EQ(status.error, "connect: Connection refused");
  link.SetConnectable(true);
  // The retry comes after RetryPeriod.
  ASSERT_TRUE(link.WaitUntil([](ScriptedLink& l) { return l.sent_.size() == 1; }));
  EXPECT_EQ(link.connects_, 2);
  EXPECT_EQ(link.Sent(), (std::vector<uint8_t>{9}));
  EXPECT_EQ(output.Status().state, OlaState::Connected);
}

}  // namespace
}  // namespace qzt
