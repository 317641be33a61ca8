// The node on real sockets, against peers no one here wrote: tshark's Art-Net dissector reads
// what the node sends, a plain socket sends what the node must take. Each test runs in the
// namespace of the test run, on a veth pair of its own; tshark missing is a failure.
#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>

#include <gtest/gtest.h>

#include <condition_variable>
#include <cstring>
#include <mutex>
#include <sstream>
#include <thread>

#include "ArtnetTestNetwork.h"
#include "io/ArtnetThread.h"

namespace qzt {
namespace {

using std::chrono::milliseconds;
using std::chrono::seconds;

std::vector<std::string> SplitTabs(const std::string& line) {
  std::vector<std::string> fields;
  std::stringstream in(line);
  std::string field;
  while (std::getline(in, field, '\t')) fields.push_back(field);
  if (!line.empty() && line.back() == '\t') fields.emplace_back();
  return fields;
}

std::string Hex(const uint8_t* data, size_t size) {
  static const char* digits = "0123456789abcdef";
  std::string text;
  for (size_t i = 0; i < size; ++i) {
    text += digits[data[i] >> 4];
    text += digits[data[i] & 15];
  }
  return text;
}

// A plain UDP socket of a peer on this machine.
class PeerSocket {
 public:
  PeerSocket() {
    fd_ = ::socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
    int on = 1;
    ::setsockopt(fd_, SOL_SOCKET, SO_BROADCAST, &on, sizeof on);
  }
  ~PeerSocket() { ::close(fd_); }
  bool SendTo(const std::vector<uint8_t>& bytes, const char* ip) {
    sockaddr_in to{};
    to.sin_family = AF_INET;
    to.sin_port = htons(kArtnetPort);
    ::inet_pton(AF_INET, ip, &to.sin_addr);
    return ::sendto(fd_, bytes.data(), bytes.size(), 0, reinterpret_cast<sockaddr*>(&to),
                    sizeof to) == static_cast<ssize_t>(bytes.size());
  }

 private:
  int fd_ = -1;
};

namespace f = artnet_field;

std::vector<uint8_t> PeerPacket(uint16_t opCode, size_t size) {
  std::vector<uint8_t> bytes(size, 0);
  std::memcpy(bytes.data() + f::kId, "Art-Net", 8);
  PutLe16(bytes.data() + f::kOpCode, opCode);
  bytes[f::kProtVerLo] = 14;
  return bytes;
}

class ArtnetPeer : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_FALSE(OnRealNetwork())
        << "these tests send Art-Net broadcasts: run them inside `unshare -n` (scripts/test)";
    veth = std::make_unique<TestVeth>();
    ASSERT_TRUE(veth->ok()) << "could not create the veth pair (needs root in the namespace)";
  }
  void TearDown() override {
    if (node) node->Terminate();
  }

  // tshark on our veth, printing one line per Art-Net datagram; ready once capturing.
  std::unique_ptr<ChildProgram> StartTshark() {
    auto tshark = std::make_unique<ChildProgram>(std::vector<std::string>{
        "tshark", "-i", veth->name(), "-n", "-l", "-f", "udp port 6454", "-a", "duration:60",
        "-T", "fields", "-E", "separator=/t", "-e", "udp.srcport", "-e", "udp.length", "-e",
        "artnet.header.opcode", "-e", "artnet.output.universe", "-e", "artnet.output.length",
        "-e", "dmx_chan.data_filter", "-e", "artnet.poll_reply.ip_address", "-e",
        "artnet.poll_reply.short_name", "-e", "artnet.poll_reply.long_name", "-e",
        "artnet.poll_reply.node_report", "-e", "artnet.poll_reply.oem", "-e",
        "artnet.poll_reply.num_ports"});
    std::string seen;
    EXPECT_TRUE(tshark->WaitForError("Capture started", seconds(30), seen))
        << "tshark did not start capturing (is it installed? scripts/install-deps):\n" << seen;
    return tshark;
  }

  void StartNode(uint32_t outUniverse = 0) {
    node = std::make_unique<TArtnetThread>(ArtnetSettings{}, socket, clock, ReadHostAddresses());
    node->SetOutUniverse(0, outUniverse);
    node->SetNodeNames("Morvath/QZT", "Morvath/QZT");
    node->SetOutEnabled(0, true);
    node->SetInEnabled(0, true);
    node->SetOnFrame([this](uint8_t* out) { std::memcpy(out, output, sizeof output); });
    node->SetOnInput([this](const uint8_t* in) {
      std::lock_guard<std::mutex> lock(inputMutex);
      std::memcpy(input, in, sizeof input);
      ++frames;
      inputChanged.notify_all();
    });
    ASSERT_TRUE(node->Start());
  }

  // Waits until `done` holds, looking again after every frame.
  template <class Done>
  bool WaitForFrame(Done done, milliseconds timeout) {
    std::unique_lock<std::mutex> lock(inputMutex);
    return inputChanged.wait_for(lock, timeout, done);
  }
  // Waits until the input universe 0 satisfies `done`.
  template <class Done>
  bool WaitForInput(Done done, milliseconds timeout) {
    return WaitForFrame([&] { return done(input); }, timeout);
  }

  std::unique_ptr<TestVeth> veth;
  UdpArtnetSocket socket;
  SteadyArtnetClock clock;
  std::unique_ptr<TArtnetThread> node;
  uint8_t output[512] = {};  // written before Start only
  std::mutex inputMutex;
  std::condition_variable inputChanged;
  uint8_t input[512] = {};
  int frames = 0;
};

TEST_F(ArtnetPeer, TsharkReadsOurArtDmxLevels) {
  auto tshark = StartTshark();
  for (int i = 0; i < 512; ++i) output[i] = static_cast<uint8_t>(i * 7 + 3);
  StartNode(0x0121);  // Net 1, Sub-Net 2, Universe 1
  EXPECT_EQ(node->LocalIpText(), "2.0.0.1");
  EXPECT_EQ(node->InitError(), "");
  ASSERT_TRUE(node->SocketReady());

  // At its start the node may send the output area as it is (still dark); the first frame then
  // sends what OnFrame composed. Nothing else may come before it.
  const std::string dark(1024, '0');
  const std::string composed = Hex(output, 512);
  bool arrived = false;
  std::string line;
  while (!arrived && tshark->ReadLine(line, seconds(10))) {
    std::vector<std::string> f = SplitTabs(line);
    if (f.size() < 6 || f[2] != "0x5000") continue;
    EXPECT_EQ(f[0], "6454");
    EXPECT_EQ(f[1], "538");  // 8 bytes of UDP header and 530 of ArtDmx
    EXPECT_EQ(f[3], "289");
    EXPECT_EQ(f[4], "512");
    if (f[5] == composed)
      arrived = true;
    else
      EXPECT_EQ(f[5], dark);
  }
  EXPECT_TRUE(arrived) << "last line: " << line;
}

TEST_F(ArtnetPeer, ArtPollFromAPeerIsAnsweredWithOurReply) {
  auto tshark = StartTshark();
  StartNode();
  // Sent at once: the node's own first poll comes only 2 s after the start.
  PeerSocket peer;
  ASSERT_TRUE(peer.SendTo(PeerPacket(kOpPoll, 18), "2.255.255.255"));

  std::string line;
  bool peerPollSeen = false, ownPollSeen = false, answered = false;
  while (!answered && tshark->ReadLine(line, seconds(10))) {
    std::vector<std::string> f = SplitTabs(line);
    if (f.size() < 3) continue;
    if (f[2] == "0x2000") (f[0] == "6454" ? ownPollSeen : peerPollSeen) = true;
    if (f[2] != "0x2100") continue;
    ASSERT_GE(f.size(), 12u) << line;
    EXPECT_EQ(f[1], "248");  // 8 + 240
    EXPECT_EQ(f[6], "2.0.0.1");
    EXPECT_EQ(f[7], "Morvath/QZT");
    EXPECT_EQ(f[8], "Morvath/QZT");
    EXPECT_EQ(f[9], "OK");
    EXPECT_EQ(f[10], "0x0002");
    EXPECT_EQ(f[11], "0");
    answered = true;
  }
  EXPECT_TRUE(answered) << "no ArtPollReply seen; last line: " << line;
  EXPECT_TRUE(peerPollSeen);
  EXPECT_FALSE(ownPollSeen) << "the reply may have answered the node's own poll";
}

TEST_F(ArtnetPeer, ArtDmxFromAPeerArrivesThroughOnInput) {
  StartNode();
  const uint32_t in = node->InUniverse(0);
  PeerSocket peer;
  std::vector<uint8_t> dmx = PeerPacket(kOpDmx, 530);
  dmx[f::kDmxSubUni] = PortSubUni(in);
  dmx[f::kDmxNet] = PortNet(in);
  PutBe16(dmx.data() + f::kDmxLength, 512);
  for (int i = 0; i < 512; ++i) dmx[f::kDmxData + i] = static_cast<uint8_t>(255 - i);
  ASSERT_TRUE(peer.SendTo(dmx, "2.255.255.255"));
  EXPECT_TRUE(WaitForInput([](const uint8_t* in) { return in[0] == 255 && in[511] == 0; },
                           seconds(5)));
  EXPECT_TRUE(node->InReceived(0));
  EXPECT_EQ(input[100], 155);

  // The same through loopback, with only the first 24 levels.
  PutBe16(dmx.data() + f::kDmxLength, 24);
  for (int i = 0; i < 24; ++i) dmx[f::kDmxData + i] = 42;
  ASSERT_TRUE(peer.SendTo(std::vector<uint8_t>(dmx.begin(), dmx.begin() + f::kDmxData + 24),
                          "127.0.0.1"));
  EXPECT_TRUE(WaitForInput([](const uint8_t* in) { return in[23] == 42; }, seconds(5)));
  std::lock_guard<std::mutex> lock(inputMutex);
  EXPECT_EQ(input[0], 42);
  EXPECT_EQ(input[24], 255 - 24);
}

// The calls the main thread makes while the loop runs; run under ThreadSanitizer too.
TEST_F(ArtnetPeer, PublicCallsAreSafeWhileTheLoopRuns) {
  StartNode();
  PeerSocket peer;
  std::vector<uint8_t> reply = PeerPacket(kOpPollReply, 239);
  const uint8_t ip[4] = {2, 0, 0, 9};
  std::memcpy(reply.data() + f::kReplyIp, ip, 4);
  std::memcpy(reply.data() + f::kReplyShortName, "Peer", 4);
  std::vector<std::string> lines;
  // Each round races the main thread's calls against one frame of the loop.
  for (int i = 0; i < 50; ++i) {
    node->SetNodeNames(i % 2 ? "Morvath/QZT" : "QZT", "Morvath/QZT");
    node->SetOutUniverse(0, static_cast<uint32_t>(i));
    node->SetInUniverse(0, 32);
    node->SendPoll();
    ASSERT_TRUE(peer.SendTo(reply, "127.0.0.1"));
    int seen = 0;
    {
      std::lock_guard<std::mutex> lock(inputMutex);
      seen = frames;
    }
    ASSERT_TRUE(WaitForFrame([&] { return frames > seen; }, seconds(5)));
    if (i % 10 == 0) node->ResetNodes();
    node->ListNodes(lines);
    (void)node->InReceived(0);
    (void)node->Health();
  }
  node->ResetNodes();
  ASSERT_TRUE(peer.SendTo(reply, "127.0.0.1"));
  EXPECT_TRUE(WaitForFrame([&] { return node->NodeCount() >= 1; }, seconds(5)));
  node->ListNodes(lines);
  EXPECT_EQ(lines, (std::vector<std::string>{"   2.  0.  0.  9 : Peer"}));
}

}  // namespace
}  // namespace qzt
