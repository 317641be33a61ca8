// The frame loop driven by hand: a fake socket, a fake clock stepped millisecond by millisecond.
#include "io/ArtnetThread.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <vector>

#include "ArtnetFakes.h"

namespace qzt {
namespace {

using std::chrono::milliseconds;

constexpr uint32_t kPeer = 0x02000009;     // 2.0.0.9, on the attached network
constexpr uint32_t kForeign = 0x0A000009;  // 10.0.0.9, on no attached network

HostAddressTable ArtnetHost() {
  HostAddressTable hosts;
  hosts.readable = true;
  hosts.addresses = {{kLoopbackIp, 0xFF000000}, {0x02000001, 0xFF000000}};
  return hosts;
}

std::vector<uint8_t> Header(uint16_t opCode, size_t size) {
  std::vector<uint8_t> bytes(size, 0);
  std::memcpy(bytes.data(), "Art-Net", 8);
  bytes[8] = opCode & 0xFF;
  bytes[9] = opCode >> 8;
  bytes[11] = 14;
  return bytes;
}

std::vector<uint8_t> Dmx(uint32_t portAddress, uint16_t length, size_t dataBytes, uint8_t fill) {
  std::vector<uint8_t> bytes = Header(kOpDmx, 18 + dataBytes);
  bytes[14] = PortSubUni(portAddress);
  bytes[15] = PortNet(portAddress);
  bytes[16] = length >> 8;
  bytes[17] = length & 0xFF;
  std::memset(bytes.data() + 18, fill, dataBytes);
  return bytes;
}

// A reply from a node whose port 0 is a DMX512 input on `inputAddress`.
std::vector<uint8_t> InputNodeReply(const char* shortName, uint32_t inputAddress, bool dataGood,
                                    uint8_t lastOctet = 9) {
  std::vector<uint8_t> bytes = Header(kOpPollReply, 239);
  bytes[10] = 2, bytes[11] = 0, bytes[13] = lastOctet;
  bytes[18] = PortNet(inputAddress);
  bytes[19] = PortSubNet(inputAddress);
  std::memcpy(bytes.data() + 26, shortName, strlen(shortName));
  bytes[173] = 1;
  bytes[174] = 0x40;
  bytes[178] = dataGood ? 0x80 : 0x00;
  bytes[186] = PortUniverse(inputAddress);
  return bytes;
}

std::vector<uint8_t> Cut(std::vector<uint8_t> bytes, size_t size) {
  bytes.resize(size);
  return bytes;
}

int Count(const std::vector<Datagram>& sent, uint16_t opCode) {
  int n = 0;
  for (const Datagram& d : sent) n += d.OpCode() == opCode;
  return n;
}

class ArtnetLoop : public ::testing::Test {
 protected:
  FakeArtnetSocket socket;
  FakeArtnetClock clock;
  std::unique_ptr<TArtnetThread> node;
  std::vector<uint8_t> lastInput = std::vector<uint8_t>(TArtnetThread::kAreaSize, 0xEE);
  int frames = 0;
  int inputs = 0;
  // What OnFrame writes into output universe 0 on each frame.
  std::vector<uint8_t> levels = std::vector<uint8_t>(512, 0);

  void Make(ArtnetSettings settings = {}) {
    node = std::make_unique<TArtnetThread>(settings, socket, clock, ArtnetHost());
    node->SetOutEnabled(0, true);
    node->SetInEnabled(0, true);
    node->SetOnFrame([this](uint8_t* out) {
      ++frames;
      std::memcpy(out, levels.data(), levels.size());
    });
    node->SetOnInput([this](const uint8_t* in) {
      ++inputs;
      std::memcpy(lastInput.data(), in, lastInput.size());
    });
  }
  void Begin(ArtnetSettings settings = {}) {
    Make(settings);
    node->BeginLoop();
  }
  // Steps the clock by 1 ms at a time; each step lets the loop run until it has nothing due.
  void RunMs(int ms) {
    for (int i = 0; i < ms; ++i) {
      clock.Advance(milliseconds(1));
      for (int pass = 0; pass < 3; ++pass) node->LoopOnce();
    }
  }
};

TEST_F(ArtnetLoop, StartUpChoosesAddressesAndReportsFailures) {
  struct Case {
    const char* what;
    bool debug;
    HostAddressTable hosts;
    ArtnetSocket::OpenResult open;
    const char* localIp;
    uint32_t destination;
    const char* error;
    bool ready;
  };
  HostAddressTable onlyLoopback;
  onlyLoopback.readable = true;
  onlyLoopback.addresses = {{kLoopbackIp, 0xFF000000}};
  HostAddressTable mixed;
  mixed.readable = true;
  mixed.addresses = {{0xC0A8010A, 0xFFFFFF00}, {0x02000005, 0xFF000000}};
  using R = ArtnetSocket::OpenResult;
  const Case cases[] = {
      {"2.x host", false, mixed, R::Bound, "2.0.0.5", 0x02FFFFFF, "", true},
      {"no 2.x address", false, onlyLoopback, R::Bound, "127.0.0.1", 0x02FFFFFF,
       kArtnetNoAddressError, true},
      {"debug mode", true, onlyLoopback, R::Bound, "127.0.0.1", 0xC0A80BFF, "", true},
      {"debug mode on 2.x", true, mixed, R::Bound, "2.0.0.5", 0xC0A80BFF, "", true},
      {"socket not created", false, mixed, R::CreateFailed, "2.0.0.5", 0x02FFFFFF,
       kArtnetSocketError, false},
      {"bind failed", false, mixed, R::BindFailed, "2.0.0.5", 0x02FFFFFF, "", false},
  };
  for (const Case& c : cases) {
    FakeArtnetSocket s;
    s.openResult = c.open;
    ArtnetSettings settings;
    settings.DebugMode = c.debug;
    TArtnetThread t(settings, s, clock, c.hosts);
    EXPECT_EQ(t.LocalIpText(), c.localIp) << c.what;
    EXPECT_EQ(t.DestinationIp(), c.destination) << c.what;
    EXPECT_EQ(t.InitError(), c.error) << c.what;
    EXPECT_EQ(t.SocketReady(), c.ready) << c.what;
    EXPECT_EQ(s.boundIp, 0u) << c.what;
    EXPECT_EQ(s.boundPort, kArtnetPort) << c.what;
    EXPECT_EQ(t.InUniverse(0), 32u);
    EXPECT_EQ(t.InUniverse(31), 63u);
    EXPECT_EQ(t.OutUniverse(5), 5u);
  }
}

TEST_F(ArtnetLoop, AddressSettingsAreUsedAndUnreadableOnesOpenNothing) {
  ArtnetSettings settings;
  settings.Destination = "2.0.0.255";
  settings.BindAddress = "2.0.0.1";
  Make(settings);
  EXPECT_EQ(node->DestinationIp(), 0x020000FFu);
  EXPECT_EQ(socket.boundIp, 0x02000001u);
  node->SendPoll();
  std::vector<Datagram> sent = socket.TakeSent();
  ASSERT_EQ(sent.size(), 1u);
  EXPECT_EQ(sent[0].ip, 0x020000FFu);
  EXPECT_EQ(sent[0].port, kArtnetPort);
  const ArtPollPacket poll = MakeArtPoll();
  EXPECT_EQ(sent[0].bytes, std::vector<uint8_t>(poll.begin(), poll.end()));

  for (auto [destination, bind] : {std::pair{"2.255.255", "0.0.0.0"}, std::pair{"", "any"}}) {
    FakeArtnetSocket s;
    settings.Destination = destination;
    settings.BindAddress = bind;
    TArtnetThread t(settings, s, clock, ArtnetHost());
    EXPECT_EQ(s.opens, 0) << destination << " " << bind;
    EXPECT_FALSE(t.SocketReady());
    EXPECT_EQ(t.InitError(), kArtnetSocketError);
    t.SendPoll();
    EXPECT_TRUE(s.TakeSent().empty());
  }
}

TEST_F(ArtnetLoop, UnchangedOutputIsResentEvery1500msAndChangesGoOutNextFrame) {
  node.reset();
  Make();
  node->SetOutUniverse(0, 0x0121);
  node->SetOutEnabled(1, true);  // only one output port exists: never sent
  node->BeginLoop();
  std::vector<Datagram> sent = socket.TakeSent();
  ASSERT_EQ(sent.size(), 1u);  // the first send of every enabled port
  EXPECT_EQ(sent[0].OpCode(), kOpDmx);
  EXPECT_EQ(sent[0].bytes.size(), 530u);
  EXPECT_EQ(sent[0].ip, 0x02FFFFFFu);
  EXPECT_EQ(sent[0].bytes[14], 0x21);
  EXPECT_EQ(sent[0].bytes[15], 0x01);

  RunMs(1499);  // frames 1..74: nothing changed
  EXPECT_EQ(frames, 74);
  EXPECT_EQ(Count(socket.TakeSent(), kOpDmx), 0);
  RunMs(1);  // frame 75 is the refresh
  EXPECT_EQ(Count(socket.TakeSent(), kOpDmx), 1);
  RunMs(1499);
  EXPECT_EQ(Count(socket.TakeSent(), kOpDmx), 0);

  levels[511] = 77;  // one level changes
  RunMs(20);
  sent = socket.TakeSent();
  ASSERT_EQ(Count(sent, kOpDmx), 1);
  EXPECT_EQ(sent[0].bytes[529], 77);
  EXPECT_EQ(sent[0].bytes[18], 0);
  RunMs(19);
  EXPECT_TRUE(socket.TakeSent().empty());

  node->SetOutUniverse(0, 0x0203);  // a new address goes out with the next change
  levels[0] = 1;
  RunMs(20);
  sent = socket.TakeSent();
  ASSERT_EQ(sent.size(), 1u);
  EXPECT_EQ(sent[0].bytes[14], 0x03);
  EXPECT_EQ(sent[0].bytes[15], 0x02);
}

TEST_F(ArtnetLoop, OnlyEnabledPortsOfTheNodeAreSent) {
  ArtnetSettings settings;
  settings.OutputPorts = 3;
  Make(settings);
  node->SetOutEnabled(0, false);
  node->SetOutEnabled(2, true);
  node->SetOnFrame([](uint8_t* out) {
    for (int port = 0; port < 3; ++port) out[port * 512] += 1;  // all change every frame
  });
  node->BeginLoop();
  socket.TakeSent();
  RunMs(20);
  std::vector<Datagram> sent = socket.TakeSent();
  ASSERT_EQ(sent.size(), 1u);
  EXPECT_EQ(sent[0].bytes[14], 2);  // port 2's default Port-Address
  EXPECT_EQ(sent[0].bytes[18], 1);
}

TEST_F(ArtnetLoop, FramesComeNoEarlierThan20msApartAndPollsEvery2s) {
  Begin();
  RunMs(1000);
  EXPECT_EQ(frames, 50);
  EXPECT_EQ(inputs, 50);

  // A frame that starts late moves the next one: frames never come closer than 20 ms.
  clock.Advance(milliseconds(35));
  node->LoopOnce();
  EXPECT_EQ(frames, 51);
  RunMs(19);
  EXPECT_EQ(frames, 51);
  RunMs(1);
  EXPECT_EQ(frames, 52);

  node.reset();
  socket.TakeSent();
  Begin();
  std::vector<int> pollTimes;
  for (int ms = 1; ms <= 6000; ++ms) {
    RunMs(1);
    for (const Datagram& d : socket.TakeSent()) {
      if (d.OpCode() == kOpPoll) {
        pollTimes.push_back(ms);
        EXPECT_EQ(d.bytes.size(), 18u);
        EXPECT_EQ(d.ip, 0x02FFFFFFu);
      }
    }
  }
  EXPECT_EQ(pollTimes, (std::vector<int>{2000, 4000, 6000}));
}

TEST_F(ArtnetLoop, EveryArtPollFromAHeardSenderIsAnswered) {
  Begin();
  node->SetNodeNames("Morvath/QZT", "Morvath/QZT");
  socket.TakeSent();
  socket.Inject(Header(kOpPoll, 14), kPeer);
  socket.Inject(Header(kOpPoll, 18), kLoopbackIp);  // our own poll, looped back
  socket.Inject(Header(kOpPoll, 18), kForeign);
  socket.Inject(Header(kOpPoll, 13), kPeer);  // too short
  RunMs(1);
  std::vector<Datagram> sent = socket.TakeSent();
  ASSERT_EQ(sent.size(), 2u);
  for (const Datagram& d : sent) {
    ArtPollReplyPacket expected = MakeArtPollReply(0x02000001);
    SetArtPollReplyNames(expected, "Morvath/QZT", "Morvath/QZT");
    EXPECT_EQ(d.bytes, std::vector<uint8_t>(expected.begin(), expected.end()));
    EXPECT_EQ(d.ip, 0x02FFFFFFu);
  }
}

TEST_F(ArtnetLoop, ReceivedArtDmxReachesOnInputWithinItsLength) {
  Begin();
  const uint32_t in = node->InUniverse(0);
  socket.Inject(Dmx(in, 512, 512, 0x10));
  RunMs(20);
  EXPECT_TRUE(node->InReceived(0));
  EXPECT_EQ(lastInput[0], 0x10);
  EXPECT_EQ(lastInput[511], 0x10);
  EXPECT_EQ(lastInput[512], 0);  // input port 1 does not exist

  struct Case {
    const char* what;
    std::vector<uint8_t> datagram;
    uint32_t sender;
    uint8_t first, level24, last;
  };
  const Case cases[] = {
      {"length 24 changes only 24 levels", Dmx(in, 24, 24, 0x20), kPeer, 0x20, 0x10, 0x10},
      {"length 0 copies nothing", Dmx(in, 0, 512, 0x30), kPeer, 0x20, 0x10, 0x10},
      {"length above 512 copies nothing", Dmx(in, 513, 512, 0x30), kPeer, 0x20, 0x10, 0x10},
      {"shorter than its length", Dmx(in, 512, 511, 0x40), kPeer, 0x20, 0x10, 0x10},
      {"header cut short", Cut(Dmx(in, 512, 0, 0), 17), kPeer, 0x20, 0x10, 0x10},
      {"other universe", Dmx(in + 1, 512, 512, 0x50), kPeer, 0x20, 0x10, 0x10},
      {"other Net", Dmx(in | 0x100, 512, 512, 0x50), kPeer, 0x20, 0x10, 0x10},
      {"sender outside the heard networks", Dmx(in, 512, 512, 0x60), kForeign, 0x20, 0x10, 0x10},
      {"loopback sender", Dmx(in, 512, 512, 0x70), kLoopbackIp, 0x70, 0x70, 0x70},
  };
  for (const Case& c : cases) {
    std::vector<uint8_t> datagram = c.datagram;
    socket.Inject(std::move(datagram), c.sender);
    RunMs(20);
    EXPECT_EQ(lastInput[0], c.first) << c.what;
    EXPECT_EQ(lastInput[24], c.level24) << c.what;
    EXPECT_EQ(lastInput[511], c.last) << c.what;
  }
}

TEST_F(ArtnetLoop, InputSilentFor300FramesIsZeroedAndOnlyTheFirstMatchingPortServed) {
  ArtnetSettings settings;
  settings.InputPorts = 2;
  Begin(settings);
  node->SetInEnabled(1, true);
  node->SetInUniverse(1, node->InUniverse(0));

  // Length 0 still counts as a sign of life.
  socket.Inject(Dmx(node->InUniverse(0), 0, 0, 0));
  RunMs(1);
  EXPECT_TRUE(node->InReceived(0));
  EXPECT_FALSE(node->InReceived(1));

  // Taken at 2 ms: the frames at 20, 40, ... count down, the 300th (at 6000 ms) zeroes it.
  socket.Inject(Dmx(node->InUniverse(0), 512, 512, 0x99));
  RunMs(19);
  EXPECT_EQ(lastInput[0], 0x99);
  EXPECT_EQ(lastInput[512], 0);
  RunMs(5999 - 20);
  EXPECT_TRUE(node->InReceived(0));
  EXPECT_EQ(lastInput[100], 0x99);
  RunMs(1);
  EXPECT_FALSE(node->InReceived(0));
  EXPECT_EQ(lastInput[100], 0);
}

TEST_F(ArtnetLoop, RepliesFillTheNodeTableAndKeepInputsAlive) {
  Begin();
  node->SetNodeNames("Morvath/QZT", "Morvath/QZT");
  const uint32_t in = node->InUniverse(0);

  socket.Inject(InputNodeReply("Morvath/QZT", in, true, 1), kPeer);  // our own name
  socket.Inject(InputNodeReply("quiet", in, false, 2), kPeer);
  socket.Inject(InputNodeReply("foreign", in, true, 3), kForeign);
  std::vector<uint8_t> cut = InputNodeReply("cut", in, true, 4);
  cut.resize(193);
  socket.Inject(cut, kPeer);
  RunMs(1);
  EXPECT_FALSE(node->InReceived(0));
  EXPECT_EQ(node->NodeCount(), 1);
  EXPECT_TRUE(node->NodesChanged());

  // A node reporting data on its input for our input address keeps our input alive.
  socket.Inject(InputNodeReply("Console", in, true, 5), kPeer);
  RunMs(1);
  EXPECT_TRUE(node->InReceived(0));
  RunMs(299 * 20);
  EXPECT_TRUE(node->InReceived(0));
  socket.Inject(InputNodeReply("Console", in, true, 5), kPeer);
  RunMs(200);
  EXPECT_TRUE(node->InReceived(0));
  RunMs(299 * 20);
  EXPECT_FALSE(node->InReceived(0));

  std::vector<std::string> lines{"stale"};
  node->ListNodes(lines);
  EXPECT_EQ(lines, (std::vector<std::string>{"*  2.  0.  0.  2 : quiet", "*  2.  0.  0.  5 : Console"}));
  EXPECT_FALSE(node->NodesChanged());
  std::vector<ArtNode> nodes = node->Nodes();
  ASSERT_EQ(nodes.size(), 2u);
  EXPECT_EQ(nodes[1].Matched, 1);

  node->ResetNodes();
  EXPECT_EQ(node->NodeCount(), 0);
  socket.Inject(InputNodeReply("Console 2", in, true, 5), kPeer);
  RunMs(1);
  node->ListNodes(lines);
  EXPECT_EQ(lines, (std::vector<std::string>{"*  2.  0.  0.  5 : Console 2"}));
}

TEST_F(ArtnetLoop, WithoutSocketTheLoopKeepsTimeAndInputStaysZero) {
  socket.openResult = ArtnetSocket::OpenResult::BindFailed;
  Make();
  node->BeginLoop();
  socket.Inject(Dmx(node->InUniverse(0), 512, 512, 0x55), kPeer);
  node->LoopOnce();
  EXPECT_EQ(clock.lastSleepDeadline, clock.now + milliseconds(20));
  RunMs(1000);
  EXPECT_EQ(frames, 50);
  EXPECT_EQ(inputs, 50);
  EXPECT_EQ(lastInput[0], 0);
  EXPECT_EQ(lastInput[511], 0);
  EXPECT_FALSE(node->InReceived(0));
  node->SendPoll();
  RunMs(3000);
  EXPECT_TRUE(socket.TakeSent().empty());
}

}  // namespace
}  // namespace qzt
