#pragma once
// The Art-Net node and the heartbeat of the playback engine. Its thread sends the output
// universe as ArtDmx 50 times a second (only what changed, plus a full resend every 1500 ms),
// receives ArtDmx for its input port, polls the network every 2 s, answers every ArtPoll and
// keeps the table of the nodes that answered. Before each frame it calls OnFrame, which
// composes the levels into the output area; after it, OnInput with the received universes.
//
// Between frames the thread sleeps in poll() until the next deadline (frame or poll), so it
// wakes for datagrams and deadlines only. The socket and the clock come from outside so that
// tests can drive the loop by hand: BeginLoop() once, then LoopOnce() as time is stepped.
#include <array>
#include <atomic>
#include <cstdint>
#include <functional>
#include <mutex>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "io/ArtnetAddresses.h"
#include "io/ArtnetClock.h"
#include "io/ArtnetNodeTable.h"
#include "io/ArtnetPackets.h"
#include "io/ArtnetSocket.h"

namespace qzt {

// Settings of the node; the program reads them from its INI file, section [General].
struct ArtnetSettings {
  bool DebugMode = false;  // key DebugMode
  int OutputPorts = 1;
  int InputPorts = 1;
  // Where ArtDmx, ArtPoll and ArtPollReply go (key ArtnetDestination). Empty: 2.255.255.255,
  // or 192.168.11.255 in DebugMode.
  std::string Destination;
  // The local address the socket listens on (key ArtnetBindAddress). Broadcasts reach only a
  // socket bound to 0.0.0.0.
  std::string BindAddress = "0.0.0.0";
  // Networks whose senders are heard (key ArtnetInputSenders), e.g. "127.0.0.0/8 2.0.0.0/8".
  // Empty: loopback and the networks this host is directly attached to.
  std::string InputSenders;
  // The thread runs above normal priority: nice -5 when the system allows it. With 1..99 it
  // asks for real-time scheduling (SCHED_FIFO) at that priority instead, for machines where
  // frames must stay on time under load (key ArtnetRealtimePriority; 0 = off).
  int RealtimePriority = 0;
};

inline constexpr const char* kArtnetNoAddressError =
    "Art-Net 用のIPアドレス(2.x.x.x)に設定されていません。";
inline constexpr const char* kArtnetSocketError = "ソケットの初期化に失敗しました";
inline constexpr const char* kArtnetInitErrorCaption = "ArtNet初期化エラー";

class TArtnetThread {
 public:
  static constexpr int kMaxPorts = 32;
  static constexpr size_t kAreaSize = kMaxPorts * kDmxChannels;  // 32 universes of 512 levels
  static constexpr uint32_t FramePeriodMs = 20;
  static constexpr uint32_t RefreshPeriodMs = 1500;
  static constexpr uint32_t PollPeriodMs = 2000;
  // Frames an input universe stays alive after its last data: 6 s.
  static constexpr int32_t kInTimeoutFrames = (1000 / FramePeriodMs) * 6;
  static constexpr size_t kReceiveBufferSize = 2048;

  using FrameCallback = std::function<void(uint8_t* outData)>;       // kAreaSize bytes
  using InputCallback = std::function<void(const uint8_t* inData)>;  // kAreaSize bytes

  // Runs the start-up of the node: chooses LocalIp from `hosts`, builds the packets, names
  // the node "PNX_Application" and opens `socket`. Failures leave their text in InitError().
  TArtnetThread(const ArtnetSettings& settings, ArtnetSocket& socket, ArtnetClock& clock,
                const HostAddressTable& hosts);
  ~TArtnetThread();
  TArtnetThread(const TArtnetThread&) = delete;
  TArtnetThread& operator=(const TArtnetThread&) = delete;

  // Set both before Start(); they run on the node's thread.
  void SetOnFrame(FrameCallback callback) { onFrame_ = std::move(callback); }
  void SetOnInput(InputCallback callback) { onInput_ = std::move(callback); }

  void Start();
  // Asks the loop to end, waits for it (at most one frame period plus the callbacks) and
  // closes the socket.
  void Terminate();

  // The thread's body, for tests that drive the loop by hand instead of Start().
  void BeginLoop();
  void LoopOnce();

  // --- calls from any thread ---
  void SetNodeNames(std::string_view shortName, std::string_view longName);
  // Sends the ArtPoll when the socket is ready.
  void SendPoll();
  // One line per known node (see NodeListLine); clears NodesChanged.
  void ListNodes(std::vector<std::string>& lines);
  std::vector<ArtNode> Nodes() const;
  int NodeCount() const;
  // Forgets every node, before a new scan.
  void ResetNodes();
  bool NodesChanged() const { return nodesChanged_.load(); }
  void SetNodesChanged() { nodesChanged_.store(true); }

  void SetInUniverse(int port, uint32_t portAddress);
  void SetOutUniverse(int port, uint32_t portAddress);
  uint32_t InUniverse(int port) const;
  uint32_t OutUniverse(int port) const;
  void SetInEnabled(int port, bool enabled);
  void SetOutEnabled(int port, bool enabled);
  bool InReceived(int port) const;

  bool SocketReady() const { return socketReady_; }
  bool DebugMode() const { return settings_.DebugMode; }
  uint32_t LocalIp() const { return localIp_; }  // host order
  const std::string& LocalIpText() const { return localIpText_; }
  uint32_t DestinationIp() const { return destinationIp_; }

  // --- main thread only ---
  const std::string& InitError() const { return initError_; }
  void ClearInitError() { initError_.clear(); }

 private:
  using TimePoint = ArtnetClock::TimePoint;

  void OpenSocket();
  void RaiseThreadPriority();
  void RunFrame(TimePoint frameStart);
  void SendOutput(int port, bool always);
  void ReceivePending();
  void HandleDatagram(const uint8_t* data, size_t size);
  void HandleDmx(const uint8_t* data, size_t size);
  void HandlePollReply(const uint8_t* data, size_t size);
  void SendPollReply();
  bool PortInRange(int port) const { return port >= 0 && port < kMaxPorts; }

  const ArtnetSettings settings_;
  ArtnetSocket& socket_;
  ArtnetClock& clock_;
  const int outputPorts_;
  const int inputPorts_;

  bool socketReady_ = false;
  uint32_t localIp_ = kLoopbackIp;
  std::string localIpText_;
  uint32_t destinationIp_ = 0;
  uint32_t bindIp_ = 0;
  SenderNetworks senders_;
  std::string initError_;

  // Written by any thread, read by the loop.
  std::array<std::atomic<uint32_t>, kMaxPorts> inUniverse_{};
  std::array<std::atomic<uint32_t>, kMaxPorts> outUniverse_{};
  std::array<std::atomic<bool>, kMaxPorts> inEnabled_{};
  std::array<std::atomic<bool>, kMaxPorts> outEnabled_{};
  std::array<std::atomic<uint32_t>, kMaxPorts> inReceived_{};
  std::atomic<bool> nodesChanged_{false};
  std::atomic<bool> terminate_{false};

  // Guards the names in the reply template.
  mutable std::mutex replyMutex_;
  ArtPollReplyPacket pollReply_{};
  // Guards the node table.
  mutable std::mutex nodesMutex_;
  ArtnetNodeTable nodes_;

  // Owned by the loop.
  const ArtPollPacket poll_;
  std::array<ArtDmxPacket, kMaxPorts> dmx_{};
  std::array<uint8_t, kAreaSize> outData_{};
  std::array<uint8_t, kAreaSize> inData_{};
  std::array<int32_t, kMaxPorts> inTimeout_{};
  std::array<uint8_t, kReceiveBufferSize> receiveBuffer_{};
  TimePoint lastFrame_{};
  TimePoint lastPoll_{};
  uint32_t frameCount_ = 0;

  FrameCallback onFrame_;
  InputCallback onInput_;
  std::thread thread_;
};

}  // namespace qzt
