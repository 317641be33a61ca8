// A peer's DMX stream through the Art-Net node into a recording, and the recording back out
// through the node, frame for frame: the node's clock and the recorder's are the same fake
// clock, stepped by hand.
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <vector>

#include "io/ArtnetFakes.h"
#include "TempFolder.h"
#include "io/ArtnetThread.h"
#include "io/recorder/DmxRecorder.h"
#include "util/FileIo.h"

namespace qzt {
namespace {

using namespace std::chrono;
using Frame = std::vector<uint8_t>;

constexpr uint32_t kPeer = 0x02000009;

Frame PeerFrame(int k) {
  Frame f(512);
  for (int c = 0; c < 512; ++c) f[c] = static_cast<uint8_t>(k * 11 + c * 3 + 1);
  return f;
}

class RecorderOnTheNode : public ::testing::Test {
 protected:
  void SetUp() override {
    HostAddressTable hosts;
    hosts.readable = true;
    hosts.addresses = {{kLoopbackIp, 0xFF000000}, {0x02000001, 0xFF000000}};
    node = std::make_unique<TArtnetThread>(ArtnetSettings{}, socket, clock, hosts);
    node->SetOutEnabled(0, true);
    node->SetInEnabled(0, true);
    recorder = std::make_unique<DmxRecorder>(20, [this] {
      return static_cast<uint32_t>(duration_cast<milliseconds>(clock.now.time_since_epoch()).count());
    });
    node->SetOnFrame([this](uint8_t* out) {
      std::memset(out, 0, 512);
      recorder->RecorderStep(out);
    });
    node->SetOnInput([this](const uint8_t* in) { recorder->FeedRecorderInput(in); });
    ASSERT_TRUE(node->BeginLoop());
  }
  void RunMs(int ms) {
    for (int i = 0; i < ms; ++i) {
      clock.Advance(milliseconds(1));
      for (int pass = 0; pass < 3; ++pass) node->LoopOnce();
    }
  }
  void Send(const Frame& levels) {
    ArtDmxPacket packet = MakeArtDmx(node->InUniverse(0));
    std::memcpy(ArtDmxData(packet), levels.data(), 512);
    socket.Inject(std::vector<uint8_t>(packet.begin(), packet.end()), kPeer);
  }

  TempFolder dir;
  FakeArtnetSocket socket;
  FakeArtnetClock clock;
  std::unique_ptr<TArtnetThread> node;
  std::unique_ptr<DmxRecorder> recorder;
};

TEST_F(RecorderOnTheNode, APeerStreamIsRecordedAndPlayedBackFrameForFrame) {
  const std::string path = dir.Path("PEER.DAT");
  constexpr int kFrames = 60;
  RunMs(30);  // between two frames
  // Armed as the screen arms it: the file starts with the first frame that is not dark.
  recorder->SetWaitingForData(true);
  ASSERT_TRUE(recorder->StartRecording(path));
  for (int k = 0; k < kFrames; ++k) {
    Send(PeerFrame(k));
    RunMs(20);
  }
  // The node hands a received universe on after its frame: the last one is recorded a
  // frame later.
  RunMs(20);
  recorder->CloseRecorder();

  const std::string file = ReadWholeFile(path).value_or("");
  ASSERT_EQ(file.size(), 512u + kFrames * 512u);
  for (int k = 0; k < kFrames; ++k) {
    const Frame recorded(file.begin() + 512 + k * 512, file.begin() + 512 + (k + 1) * 512);
    ASSERT_EQ(recorded, PeerFrame(k)) << "frame " << k;
  }

  socket.TakeSent();
  recorder->SetRepeatCount(1);
  ASSERT_TRUE(recorder->StartPlayback(path));
  RunMs(20 * (kFrames + 3));
  std::vector<Frame> sent;
  for (const Datagram& d : socket.TakeSent()) {
    if (d.OpCode() != kOpDmx) continue;
    Frame levels(d.bytes.begin() + artnet_field::kDmxData, d.bytes.begin() + artnet_field::kDmxData + 512);
    if (sent.empty() || sent.back() != levels) sent.push_back(levels);
  }
  ASSERT_EQ(sent.size(), static_cast<std::size_t>(kFrames)) << "each frame once, none left out";
  for (int k = 0; k < kFrames; ++k) EXPECT_EQ(sent[k], PeerFrame(k)) << "frame " << k;
}

}  // namespace
}  // namespace qzt
