// A peer's DMX stream through the Art-Net node and the engine into a recording, and the
// recording back out through them, frame for frame, as the program wires them: the engine
// takes the node's frame numbers, the recorder the engine's frames. The node's clock is a
// fake stepped by hand; it starts just before 2^32 ms (49.7 days), so every run crosses the
// point where a 32-bit millisecond count wraps.
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <vector>

#include "io/ArtnetFakes.h"
#include "TempFolder.h"
#include "engine/Engine.h"
#include "io/ArtnetThread.h"
#include "io/recorder/DmxRecorder.h"
#include "showdata/ShowData.h"
#include "util/FileIo.h"

namespace qzt {
namespace {

using namespace std::chrono;
using Frame = std::vector<uint8_t>;

constexpr uint32_t kPeer = 0x02000009;

Frame ArtnetPeerFrame(int k) {
  Frame f(512);
  for (int c = 0; c < 512; ++c) f[c] = static_cast<uint8_t>(k * 11 + c * 3 + 1);
  return f;
}

// The engine's monotonic clock is the node's clock.
class NodeClock final : public EngineClock {
 public:
  explicit NodeClock(FakeArtnetClock& clock) : clock_(clock) {}
  int64_t MonotonicMs() override {
    return duration_cast<milliseconds>(clock_.now.time_since_epoch()).count();
  }
  int64_t LocalWallMs() override { return 0; }

 private:
  FakeArtnetClock& clock_;
};

class RecorderOnTheNode : public ::testing::Test {
 protected:
  void SetUp() override {
    clock.now = ArtnetClock::TimePoint(milliseconds((int64_t{1} << 32) - 2000));
    HostAddressTable hosts;
    hosts.readable = true;
    hosts.addresses = {{kLoopbackIp, 0xFF000000}, {0x02000001, 0xFF000000}};
    node = std::make_unique<TArtnetThread>(ArtnetSettings{}, socket, clock, hosts);
    node->SetOutEnabled(0, true);
    node->SetInEnabled(0, true);
    engine.SetRecorder(&recorder);
    node->SetOnFrame([this](uint8_t* out) { engine.EngineFrame(out, node->FrameNumber()); });
    node->SetOnInput([this](const uint8_t* in) { engine.TakeInput(in); });
    // As the program starts them: the frame grid begins at the engine's tick 0.
    ASSERT_TRUE(node->BeginLoop(ArtnetClock::TimePoint(milliseconds(engine.StartTicks()))));
  }
  // Steps the clock 1 ms at a time; each step lets the loop run until nothing is due.
  void RunMs(int ms) {
    for (int i = 0; i < ms; ++i) {
      clock.Advance(milliseconds(1));
      for (int pass = 0; pass < 3; ++pass) node->LoopOnce();
    }
  }
  // The program stalls for `ms` and the loop then makes up the frames it missed.
  void Stall(int ms) {
    clock.Advance(milliseconds(ms));
    for (int pass = 0; pass < 8; ++pass) node->LoopOnce();
  }
  void Send(const Frame& levels) {
    ArtDmxPacket packet = MakeArtDmx(node->InUniverse(0));
    std::memcpy(ArtDmxData(packet), levels.data(), 512);
    socket.Inject(std::vector<uint8_t>(packet.begin(), packet.end()), kPeer);
  }
  // The output levels as they changed on the wire.
  std::vector<Frame> SentLooks() {
    std::vector<Frame> sent;
    for (const Datagram& d : socket.TakeSent()) {
      if (d.OpCode() != kOpDmx) continue;
      Frame levels(d.bytes.begin() + artnet_field::kDmxData,
                   d.bytes.begin() + artnet_field::kDmxData + 512);
      if (sent.empty() || sent.back() != levels) sent.push_back(levels);
    }
    return sent;
  }
  // Records `count` frames of the peer, one per frame period; the peer then goes dark.
  void Record(const std::string& path, int count) {
    RunMs(30);  // between two frames
    // Armed as the screen arms it: the file starts with the first frame that is not dark.
    recorder.SetWaitingForData(true);
    ASSERT_TRUE(recorder.StartRecording(path));
    for (int k = 0; k < count; ++k) {
      Send(ArtnetPeerFrame(k));
      RunMs(20);
    }
    // The node hands a received universe on after its frame: the last one is recorded a
    // frame later.
    RunMs(20);
    recorder.CloseRecorder();
    Send(Frame(512, 0));  // the input is merged into the output too
    RunMs(20);
  }

  TempFolder dir;
  FakeArtnetSocket socket;
  FakeArtnetClock clock;
  std::unique_ptr<ShowData> data = std::make_unique<ShowData>();
  EngineMailbox mailbox;
  NodeClock engineClock{clock};
  Engine engine{*data, mailbox, engineClock, 5};
  DmxRecorder recorder;
  std::unique_ptr<TArtnetThread> node;
};

TEST_F(RecorderOnTheNode, APeerStreamIsRecordedAndPlayedBackFrameForFrame) {
  const std::string path = dir.Path("PEER.DAT");
  constexpr int kFrames = 60;
  Record(path, kFrames);

  const std::string file = ReadWholeFile(path).value_or("");
  ASSERT_EQ(file.size(), 512u + kFrames * 512u);
  for (int k = 0; k < kFrames; ++k) {
    const Frame recorded(file.begin() + 512 + k * 512, file.begin() + 512 + (k + 1) * 512);
    ASSERT_EQ(recorded, ArtnetPeerFrame(k)) << "frame " << k;
  }

  socket.TakeSent();
  recorder.SetRepeatCount(1);
  ASSERT_TRUE(recorder.StartPlayback(path));
  RunMs(20 * (kFrames + 3));
  const std::vector<Frame> sent = SentLooks();
  ASSERT_EQ(sent.size(), static_cast<std::size_t>(kFrames)) << "each frame once, none left out";
  for (int k = 0; k < kFrames; ++k) EXPECT_EQ(sent[k], ArtnetPeerFrame(k)) << "frame " << k;
}

// The frame loop makes up the frames a stall of the program delayed: each of them plays the
// recording's next frame, so the wire still carries every frame once and in order.
TEST_F(RecorderOnTheNode, PlaybackThroughStallsPutsEveryFrameOnTheWireOnceInOrder) {
  const std::string path = dir.Path("STALL.DAT");
  constexpr int kFrames = 120;
  Record(path, kFrames);
  ASSERT_EQ(FileSize(path).value_or(0), 512u + kFrames * 512u);

  socket.TakeSent();
  recorder.SetRepeatCount(1);
  ASSERT_TRUE(recorder.StartPlayback(path));
  for (int step = 0; recorder.Playing() && step < 1000; ++step) {
    if (step % 10 == 3) {
      Stall(45);
    } else {
      RunMs(7);
    }
  }
  EXPECT_FALSE(recorder.Playing());
  const std::vector<Frame> sent = SentLooks();
  ASSERT_EQ(sent.size(), static_cast<std::size_t>(kFrames)) << "each frame once, none left out";
  for (int k = 0; k < kFrames; ++k) ASSERT_EQ(sent[k], ArtnetPeerFrame(k)) << "frame " << k;
}

}  // namespace
}  // namespace qzt
