// The frame loop driven by hand: a fake socket, a fake clock stepped millisecond by millisecond.
#include "io/ArtnetThread.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <vector>

#include "ArtnetFakes.h"
#include "engine/Engine.h"
#include "showdata/ShowData.h"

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

namespace f = artnet_field;

std::vector<uint8_t> Header(uint16_t opCode, size_t size) {
  std::vector<uint8_t> bytes(size, 0);
  std::memcpy(bytes.data() + f::kId, "Art-Net", 8);
  PutLe16(bytes.data() + f::kOpCode, opCode);
  bytes[f::kProtVerLo] = 14;
  return bytes;
}

std::vector<uint8_t> Dmx(uint32_t portAddress, uint16_t length, size_t dataBytes, uint8_t fill) {
  std::vector<uint8_t> bytes = Header(kOpDmx, f::kDmxData + dataBytes);
  bytes[f::kDmxSubUni] = PortSubUni(portAddress);
  bytes[f::kDmxNet] = PortNet(portAddress);
  PutBe16(bytes.data() + f::kDmxLength, length);
  std::memset(bytes.data() + f::kDmxData, fill, dataBytes);
  return bytes;
}

// A reply from a node whose port 0 is a DMX512 input on `inputAddress`.
std::vector<uint8_t> InputNodeReply(const char* shortName, uint32_t inputAddress, bool dataGood,
                                    uint8_t lastOctet = 9) {
  std::vector<uint8_t> bytes = Header(kOpPollReply, 239);
  const uint8_t ip[4] = {2, 0, 0, lastOctet};
  std::memcpy(bytes.data() + f::kReplyIp, ip, 4);
  bytes[f::kReplyNetSwitch] = PortNet(inputAddress);
  bytes[f::kReplySubSwitch] = PortSubNet(inputAddress);
  std::memcpy(bytes.data() + f::kReplyShortName, shortName, strlen(shortName));
  PutBe16(bytes.data() + f::kReplyNumPorts, 1);
  bytes[f::kReplyPortTypes] = 0x40;
  bytes[f::kReplyGoodInput] = dataGood ? 0x80 : 0x00;
  bytes[f::kReplySwIn] = PortUniverse(inputAddress);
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
  int64_t frameNumber = 0;  // the node's number of the last frame
  int inputs = 0;
  // What OnFrame writes into output universe 0 on each frame.
  std::vector<uint8_t> levels = std::vector<uint8_t>(512, 0);

  void Make(ArtnetSettings settings = {}) {
    node = std::make_unique<TArtnetThread>(settings, socket, clock, ArtnetHost());
    node->SetOutEnabled(0, true);
    node->SetInEnabled(0, true);
    node->SetOnFrame([this](uint8_t* out) {
      ++frames;
      frameNumber = node->FrameNumber();
      std::memcpy(out, levels.data(), levels.size());
    });
    node->SetOnInput([this](const uint8_t* in) {
      ++inputs;
      std::memcpy(lastInput.data(), in, lastInput.size());
    });
  }
  void Begin(ArtnetSettings settings = {}) {
    Make(settings);
    ASSERT_TRUE(node->BeginLoop());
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
    const char* destination;
    const char* bind;
    HostAddressTable hosts;
    ArtnetSocketError open;
    const char* localIp;
    uint32_t destinationIp;
    std::string error;   // the start-up box
    std::string notice;  // the status line
    bool ready;
  };
  HostAddressTable onlyLoopback;
  onlyLoopback.readable = true;
  onlyLoopback.addresses = {{kLoopbackIp, 0xFF000000}};
  HostAddressTable mixed;
  mixed.readable = true;
  mixed.addresses = {{0xC0A8010A, 0xFFFFFF00}, {0x02000005, 0xFF000000}};
  using S = ArtnetSocketStep;
  const ArtnetSocketError bound;
  const std::string unreachable10 = ArtnetUnreachableNotice(0x0A0000FF);
  const Case cases[] = {
      {"2.x host", false, "", "0.0.0.0", mixed, bound, "2.0.0.5", 0x02FFFFFF, "", "", true},
      {"no 2.x address", false, "", "0.0.0.0", onlyLoopback, bound, "127.0.0.1", 0x02FFFFFF,
       kArtnetNoAddressError, "", true},
      {"debug mode", true, "", "0.0.0.0", onlyLoopback, bound, "127.0.0.1", 0xC0A80BFF, "", "",
       true},
      {"debug mode on 2.x", true, "", "0.0.0.0", mixed, bound, "2.0.0.5", 0xC0A80BFF, "", "",
       true},
      {"socket not created", false, "", "0.0.0.0", mixed, {S::Create, EMFILE}, "2.0.0.5",
       0x02FFFFFF, kArtnetSocketError, "", false},
      {"broadcast refused", false, "", "0.0.0.0", mixed, {S::Broadcast, EACCES}, "2.0.0.5",
       0x02FFFFFF, kArtnetSocketError, "", false},
      {"bind failed", false, "", "0.0.0.0", mixed, {S::Bind, EADDRINUSE}, "2.0.0.5", 0x02FFFFFF,
       "", "", false},
      // A destination set on purpose: no 2.x rule; the address on its network is announced.
      {"own network reached", false, "192.168.1.255", "", mixed, bound, "192.168.1.10",
       0xC0A801FF, "", "", true},
      {"own network unreached", false, "10.0.0.255", "", mixed, bound, "2.0.0.5", 0x0A0000FF, "",
       unreachable10, true},
      {"bound to the Art-Net network", false, "", "2.0.0.5", mixed, bound, "2.0.0.5", 0x02FFFFFF,
       "", "", true},
      {"bound to another network", false, "", "192.168.1.10", mixed, bound, "192.168.1.10",
       0x02FFFFFF, "", ArtnetUnreachableNotice(0x02FFFFFF), true},
      {"set on a host without 2.x", false, "10.0.0.255", "", onlyLoopback, bound, "127.0.0.1",
       0x0A0000FF, "", unreachable10, true},
  };
  for (const Case& c : cases) {
    FakeArtnetSocket s;
    s.openResult = c.open;
    ArtnetSettings settings;
    settings.DebugMode = c.debug;
    settings.Destination = c.destination;
    settings.BindAddress = c.bind;
    TArtnetThread t(settings, s, clock, c.hosts);
    EXPECT_EQ(s.opens, 0) << c.what << ": construction opens nothing";
    EXPECT_EQ(t.LocalIpText(), c.localIp) << c.what;
    EXPECT_EQ(t.DestinationIp(), c.destinationIp) << c.what;
    EXPECT_EQ(t.StartupNotice(), c.notice) << c.what;
    EXPECT_EQ(t.BeginLoop(), c.ready) << c.what;
    EXPECT_EQ(t.InitError(), c.error) << c.what;
    EXPECT_EQ(t.SocketReady(), c.ready) << c.what;
    EXPECT_EQ(t.Health().lastError, c.open) << c.what;
    EXPECT_EQ(s.boundIp, ParseIpv4(c.bind).value_or(0)) << c.what;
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
  ASSERT_TRUE(node->BeginLoop());
  socket.TakeSent();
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
    EXPECT_FALSE(t.BeginLoop());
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

TEST_F(ArtnetLoop, FramesKeepAFixed20msGridAndPollsEvery2s) {
  Begin();
  RunMs(1000);
  EXPECT_EQ(frames, 50);
  EXPECT_EQ(inputs, 50);

  // A frame that starts late does not move the grid: the next one is due 20 ms after the
  // late one's due time.
  clock.Advance(milliseconds(35));  // the frame due at 1020 runs at 1035
  node->LoopOnce();
  EXPECT_EQ(frames, 51);
  RunMs(4);
  EXPECT_EQ(frames, 51);
  RunMs(1);  // 1040
  EXPECT_EQ(frames, 52);

  node.reset();
  socket.TakeSent();
  frames = 0;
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
  EXPECT_EQ(frames, 300);
}

TEST_F(ArtnetLoop, LateWakeUpsNeverAddUpAndOnlyALongStallDropsFrames) {
  // Woken only every 7 ms, a frame starts up to 6 ms late: a minute still has 3000 frames,
  // one per wake-up at most.
  Begin();
  for (int wake = 0; wake < 60000 / 7; ++wake) {
    clock.Advance(milliseconds(7));
    const int before = frames;
    for (int pass = 0; pass < 3; ++pass) node->LoopOnce();
    ASSERT_LE(frames - before, 1) << "at wake-up " << wake;
  }
  RunMs(60000 % 7);
  EXPECT_EQ(frames, 3000);
  EXPECT_EQ(frameNumber, 3000);

  // A stall of 70 ms (three frames missed): they follow at once, each with its own number,
  // and the grid is kept.
  clock.Advance(milliseconds(70));
  std::vector<int64_t> numbers;
  for (int pass = 0; pass < 6; ++pass) {
    const int before = frames;
    node->LoopOnce();
    if (frames > before) numbers.push_back(frameNumber);
  }
  EXPECT_EQ(numbers, (std::vector<int64_t>{3001, 3002, 3003}));
  RunMs(9);  // 60079
  EXPECT_EQ(frames, 3003);
  RunMs(1);  // 60080
  EXPECT_EQ(frames, 3004);
  EXPECT_EQ(frameNumber, 3004);

  // A stall of 510 ms: one frame, no burst of the 24 missed ones; the next frame comes on
  // the grid point after the stall.
  clock.Advance(milliseconds(510));  // 60590
  for (int pass = 0; pass < 6; ++pass) node->LoopOnce();
  EXPECT_EQ(frames, 3005);
  RunMs(9);  // 60599
  EXPECT_EQ(frames, 3005);
  RunMs(1);  // 60600
  EXPECT_EQ(frames, 3006);
  EXPECT_EQ(frameNumber, 3030) << "the dropped frames are counted";
}

// An engine whose program is always running, counting the ticks each frame carries.
class TickCounter final : public RunnerStepper {
 public:
  void RunnerStep(const EngineCycle&) override {}
  bool ProgramRunning() const override { return true; }
  void AddElapsedTicks(int ticks) override { perFrame.push_back(ticks); }
  std::vector<int> perFrame;
};

// The engine's monotonic clock is the node's clock.
class SharedEngineClock final : public EngineClock {
 public:
  explicit SharedEngineClock(FakeArtnetClock& clock) : clock_(clock) {}
  int64_t MonotonicMs() override {
    return std::chrono::duration_cast<milliseconds>(clock_.now.time_since_epoch()).count();
  }
  int64_t LocalWallMs() override { return 0; }

 private:
  FakeArtnetClock& clock_;
};

TEST_F(ArtnetLoop, EveryFrameCarriesOneEngineTickDespiteLateWakeUps) {
  auto data = std::make_unique<ShowData>();
  EngineMailbox mailbox;
  clock.now += std::chrono::microseconds(12345);  // the clock between two milliseconds
  SharedEngineClock engineClock(clock);
  Engine engine(*data, mailbox, engineClock, 5);
  TickCounter counter;
  EngineStepSet steps;
  steps.Runner = &counter;
  engine.SetSteps(steps);
  Make();
  node->SetOnFrame([&](uint8_t* out) { engine.EngineFrame(out); });
  // Started as the program starts it: the frame grid begins at the engine's tick 0.
  ASSERT_TRUE(node->BeginLoop(ArtnetClock::TimePoint(milliseconds(engine.StartTicks()))));

  // The thread wakes between 0 and 19.4 ms after the deadline it slept for.
  const int latenessUs[] = {0, 19400, 3100, 11000, 19000, 200, 7700, 15000, 1000, 18300, 5000};
  size_t wakes = 0;
  while (counter.perFrame.size() < 3000) {
    socket.lastWait = std::chrono::nanoseconds(-1);
    node->LoopOnce();
    if (socket.lastWait.count() < 0) continue;  // it did not sleep
    clock.now += socket.lastWait +
                 std::chrono::microseconds(latenessUs[wakes++ % std::size(latenessUs)]);
  }
  EXPECT_EQ(counter.perFrame, std::vector<int>(3000, 1));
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
  // Written out by hand: ID, OpCode 0x2100, our address 2.0.0.1, port 0x1936 low byte
  // first, version and switches 0, OEM 0x0002, UBEA, status and ESTA 0, then the names,
  // the report "OK" and no ports.
  std::vector<uint8_t> expected = {'A', 'r', 't', '-', 'N', 'e', 't', 0, 0x00, 0x21, 2, 0, 0, 1,
                                   0x36, 0x19, 0, 0, 0, 0, 0x00, 0x02, 0, 0, 0, 0};
  auto field = [&expected](std::string text, size_t width) {
    text.resize(width, '\0');
    expected.insert(expected.end(), text.begin(), text.end());
  };
  field("Morvath/QZT", 18);
  field("Morvath/QZT", 64);
  field("OK", 64);
  expected.resize(240, 0);
  for (const Datagram& d : sent) {
    EXPECT_EQ(d.bytes, expected);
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
  socket.openResult = {ArtnetSocketStep::Bind, EADDRINUSE};
  Make();
  EXPECT_FALSE(node->BeginLoop());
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

TEST_F(ArtnetLoop, SendFailuresAreCountedAndTheLastErrorKept) {
  Begin();
  EXPECT_EQ(node->Health().sendFailures, 0u);
  socket.FailSends(ENETUNREACH);
  levels[0] = 1;
  RunMs(20);     // the changed universe: one failed send
  node->SendPoll();  // from the main thread: another
  ArtnetHealth health = node->Health();
  EXPECT_TRUE(health.socketReady);
  EXPECT_TRUE(health.sendFailing);
  EXPECT_EQ(health.sendFailures, 2u);
  EXPECT_EQ(health.lastError, (ArtnetSocketError{ArtnetSocketStep::Send, ENETUNREACH}));
  EXPECT_EQ(DescribeSocketError(health.lastError),
            "sendto: Network is unreachable (errno " + std::to_string(ENETUNREACH) + ")");

  socket.FailSends(0);
  levels[0] = 2;
  RunMs(20);
  health = node->Health();
  EXPECT_FALSE(health.sendFailing);
  EXPECT_EQ(health.sendFailures, 2u);
  EXPECT_EQ(health.lastError.step, ArtnetSocketStep::Send);  // kept for the log
}

TEST_F(ArtnetLoop, StartAfterTerminateOpensTheSocketAgain) {
  Make();
  EXPECT_EQ(socket.opens, 0);
  EXPECT_TRUE(node->Start());
  EXPECT_TRUE(node->Running());
  node->Terminate();
  EXPECT_FALSE(node->Running());
  EXPECT_FALSE(node->SocketReady());
  EXPECT_FALSE(socket.IsOpen());
  node->SendPoll();
  EXPECT_EQ(node->Health().sendFailures, 0u);  // nothing is sent on a closed socket

  EXPECT_TRUE(node->Start());
  EXPECT_EQ(socket.opens, 2);
  EXPECT_TRUE(socket.IsOpen());
  EXPECT_TRUE(node->SocketReady());
  node->Terminate();
  EXPECT_EQ(node->Health().sendFailures, 0u);
}

}  // namespace
}  // namespace qzt
