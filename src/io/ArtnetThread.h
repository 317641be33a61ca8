#pragma once
// The Art-Net node and the heartbeat of the playback engine. Its thread sends the output
// universe as ArtDmx 50 times a second (only what changed, plus a full resend every 1500 ms),
// receives ArtDmx for its input port, polls the network every 2 s, answers every ArtPoll and
// keeps the table of the nodes that answered. Before each frame it calls OnFrame, which
// composes the levels into the output area; after it, OnInput with the received universes.
//
// Frames follow a fixed grid: each deadline is the previous one plus 20 ms, so wake-up
// latency never adds up and the frame count keeps step with the engine's 20 ms ticks (the
// app starts the grid at the engine's tick 0). A frame that comes late is followed by the
// missed ones at once; after a stall of more than kCatchUpFrames frames the missed frames
// are dropped and the grid goes on from its next point after now, still in step.
//
// Between frames the thread sleeps in poll() until the next deadline (frame or poll), so it
// wakes for datagrams and deadlines only. The socket and the clock come from outside so that
// tests can drive the loop by hand: BeginLoop() once, then LoopOnce() as time is stepped.
#include <array>
#include <atomic>
#include <cstdint>
#include <functional>
#include <mutex>
#include <optional>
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
  // frames must stay on time under load (key ArtnetRealtimePriority; 0 = off). Needs
  // CAP_SYS_NICE or an rtprio limit of at least that priority; refused, the thread keeps the
  // raised normal priority and RealtimeError() tells why.
  int RealtimePriority = 0;
};

inline constexpr const char* kArtnetNoAddressError =
    "Art-Net 用のIPアドレス(2.x.x.x)に設定されていません。";
inline constexpr const char* kArtnetSocketError = "ソケットの初期化に失敗しました";
inline constexpr const char* kArtnetInitErrorCaption = "ArtNet初期化エラー";
// The start-up notice when an explicitly set destination is on no attached network.
std::string ArtnetUnreachableNotice(uint32_t destination);

// How the node's network is doing, for the status line and the log.
struct ArtnetHealth {
  bool socketReady = false;
  bool sendFailing = false;    // the last send failed
  uint64_t sendFailures = 0;   // failed sends since construction
  // The failed open, else the last failed send; kept after sends succeed again.
  ArtnetSocketError lastError;
  uint64_t dmxSent = 0;  // ArtDmx packets the socket took since construction
};

class TArtnetThread {
 public:
  static constexpr int kMaxPorts = 32;
  static constexpr size_t kAreaSize = kMaxPorts * kDmxChannels;  // 32 universes of 512 levels
  static constexpr uint32_t FramePeriodMs = 20;
  static constexpr uint32_t RefreshPeriodMs = 1500;
  static constexpr uint32_t PollPeriodMs = 2000;
  // A loop this many frames behind drops the missed frames instead of sending them at once.
  static constexpr int kCatchUpFrames = 4;
  // Frames an input universe stays alive after its last data: 6 s.
  static constexpr int32_t kInTimeoutFrames = (1000 / FramePeriodMs) * 6;
  static constexpr size_t kReceiveBufferSize = 2048;

  using FrameCallback = std::function<void(uint8_t* outData)>;       // kAreaSize bytes
  using InputCallback = std::function<void(const uint8_t* inData)>;  // kAreaSize bytes

  // Prepares the node without touching the network: chooses LocalIp from `hosts`, checks
  // the addresses, builds the packets and names the node "PNX_Application". With the
  // default destination a host without a 2.x.x.x address leaves its text in InitError();
  // with an explicit destination or bind address one that no interface reaches leaves
  // StartupNotice().
  TArtnetThread(const ArtnetSettings& settings, ArtnetSocket& socket, ArtnetClock& clock,
                const HostAddressTable& hosts);
  ~TArtnetThread();
  TArtnetThread(const TArtnetThread&) = delete;
  TArtnetThread& operator=(const TArtnetThread&) = delete;

  // Set both before Start(); they run on the node's thread.
  void SetOnFrame(FrameCallback callback) { onFrame_ = std::move(callback); }
  void SetOnInput(InputCallback callback) { onInput_ = std::move(callback); }
  // Inside OnFrame: the number of the grid point whose frame is being composed (1 for the
  // one due a period after the grid's origin). Frames made up after a stall have their own
  // numbers; the frames dropped after a long stall are counted too (the number jumps).
  int64_t FrameNumber() const { return frameNumber_; }

  // Opens the socket and runs the loop on the node's own thread, frames due 20 ms after
  // `gridOrigin` (default: now) and every 20 ms from there. The loop runs even when the
  // socket fails (the engine keeps its timing); the result tells whether the socket is ready.
  bool Start(std::optional<ArtnetClock::TimePoint> gridOrigin = std::nullopt);
  // Asks the loop to end, waits for it (at most one frame period plus the callbacks) and
  // closes the socket. Start() may follow and opens it again.
  void Terminate();
  bool Running() const { return thread_.joinable(); }

  // The thread's body, for tests that drive the loop by hand instead of Start(): BeginLoop
  // opens the socket like Start() and sends the first output.
  bool BeginLoop(std::optional<ArtnetClock::TimePoint> gridOrigin = std::nullopt);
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

  bool SocketReady() const { return socketReady_.load(); }
  ArtnetHealth Health() const;
  bool DebugMode() const { return settings_.DebugMode; }
  uint32_t LocalIp() const { return localIp_; }  // host order
  const std::string& LocalIpText() const { return localIpText_; }
  uint32_t DestinationIp() const { return destinationIp_; }

  // --- main thread only ---
  const std::string& InitError() const { return initError_; }
  void ClearInitError() { initError_.clear(); }
  const std::string& StartupNotice() const { return startupNotice_; }
  const ArtnetSettings& Settings() const { return settings_; }
  // 0, or the errno with which the last Start() was refused real-time scheduling.
  int RealtimeError() const { return realtimeError_; }

 private:
  using TimePoint = ArtnetClock::TimePoint;

  void CheckAddresses(const HostAddressTable& hosts);
  void OpenSocket();
  void RequestRealtime();
  void AdvanceGrid(TimePoint now);
  void RunFrame();
  void SendOutput(int port, bool always);
  bool Send(const uint8_t* data, size_t size);  // false when the socket refused it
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

  std::atomic<bool> socketReady_{false};
  uint32_t localIp_ = kLoopbackIp;
  std::string localIpText_;
  bool addressesReadable_ = false;
  uint32_t destinationIp_ = 0;
  uint32_t bindIp_ = 0;
  SenderNetworks senders_;
  std::string initError_;
  std::string startupNotice_;
  ArtnetSocketError openError_;  // written only while the loop does not run
  int realtimeError_ = 0;

  // Sends fail on any thread.
  std::atomic<bool> sendFailing_{false};
  std::atomic<uint64_t> sendFailures_{0};
  std::atomic<uint64_t> dmxSent_{0};
  std::atomic<int> lastSendErrno_{0};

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
  TimePoint nextFrame_{};  // the grid point of the next frame
  int64_t nextFrameNumber_ = 1;  // its number
  int64_t frameNumber_ = 0;      // the number of the frame being composed
  TimePoint lastPoll_{};
  uint32_t frameCount_ = 0;

  FrameCallback onFrame_;
  InputCallback onInput_;
  std::thread thread_;
};

}  // namespace qzt
