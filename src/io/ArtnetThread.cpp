/*
 * Runs the Art-Net node: a loop that sends DMX on a fixed time grid, polls for other nodes and
 * handles incoming datagrams between deadlines. Start opens the socket and sets the grid on the
 * caller's thread, then leaves LoopOnce to a worker; Terminate joins the worker before closing the
 * socket. In each frame outData_ goes through onFrame_ to the sends, and inData_, filled by
 * received ArtDmx, goes to onInput_. Universes are atomics that other threads may change, while
 * the reply packet and the node table each have a mutex.
 */
#include "io/ArtnetThread.h"

#include <pthread.h>
#include <sched.h>
#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>

namespace qzt {
namespace {

constexpr uint32_t kDefaultDestination = 0x02FFFFFF;  // 2.255.255.255
constexpr uint32_t kDebugDestination = 0xC0A80BFF;    // 192.168.11.255
constexpr const char* kInitialNodeName = "PNX_Application";
// Datagrams taken per wake-up before the deadlines are looked at again, so that a flood of
// input cannot delay a frame.
constexpr int kMaxDatagramsPerWake = 64;

// Keeps a count from the settings within the fixed per-port arrays, and a negative one at zero.
int ClampPorts(int count) { return std::clamp(count, 0, TArtnetThread::kMaxPorts); }

// Compares up to the NUL or the full width, so bytes after the NUL don't matter and an
// unterminated name is never read past its field.
bool SameName(const uint8_t* a, const uint8_t* b, size_t width) {
  size_t lengthA = strnlen(reinterpret_cast<const char*>(a), width);
  size_t lengthB = strnlen(reinterpret_cast<const char*>(b), width);
  return lengthA == lengthB && std::memcmp(a, b, lengthA) == 0;
}

}  // namespace

std::string ArtnetUnreachableNotice(uint32_t destination) {
  return "Art-Net の送信先 " + FormatIpv4(destination) + " に届くインターフェースがありません";
}

// Only a reference to the socket is kept, and the destructor closes it, so the socket must outlive
// this object.
TArtnetThread::TArtnetThread(const ArtnetSettings& settings, ArtnetSocket& socket,
                             ArtnetClock& clock, const HostAddressTable& hosts)
    : settings_(settings),
      socket_(socket),
      clock_(clock),
      outputPorts_(ClampPorts(settings.OutputPorts)),
      inputPorts_(ClampPorts(settings.InputPorts)),
      poll_(MakeArtPoll()) {
  for (int i = 0; i < kMaxPorts; ++i) {
    // Inputs start at Port-Address 32, which is Sub-Net 2, Universe 0; outputs start at 0.
    inUniverse_[i] = static_cast<uint32_t>(32 + i);
    outUniverse_[i] = static_cast<uint32_t>(i);
  }

  // Settles localIp_, which the address text and the poll reply below are built from.
  CheckAddresses(hosts);
  localIpText_ = FormatIpv4(localIp_);

  for (int i = 0; i < kMaxPorts; ++i) dmx_[i] = MakeArtDmx(outUniverse_[i]);
  pollReply_ = MakeArtPollReply(localIp_);
  SetNodeNames(kInitialNodeName, kInitialNodeName);

  // A malformed sender list falls back to the default, which is never wider than intended.
  std::optional<SenderNetworks> listed;
  if (!settings_.InputSenders.empty()) listed = SenderNetworks::Parse(settings_.InputSenders);
  senders_ = listed ? *listed : SenderNetworks::AttachedTo(hosts);
}

TArtnetThread::~TArtnetThread() { Terminate(); }

void TArtnetThread::CheckAddresses(const HostAddressTable& hosts) {
  const LocalIpChoice choice = ChooseLocalIp(hosts);
  localIp_ = choice.ip;
  std::optional<uint32_t> destination =
      settings_.Destination.empty()
          ? std::optional<uint32_t>(settings_.DebugMode ? kDebugDestination : kDefaultDestination)
          : ParseIpv4(settings_.Destination);
  std::optional<uint32_t> bind =
      settings_.BindAddress.empty() ? std::optional<uint32_t>(0) : ParseIpv4(settings_.BindAddress);
  if (!destination || !bind) {
    // A destination or listening address we cannot read: no traffic rather than a guess.
    initError_ = kArtnetSocketError;
    return;
  }
  // OpenSocket refuses to open until this is set, so unreadable settings keep the node silent.
  addressesReadable_ = true;
  destinationIp_ = *destination;
  bindIp_ = *bind;

  // The 2.x.x.x rule belongs to the default destination. A destination or bind address set
  // on purpose names its own network: there only a missing route is worth a notice, and the
  // node announces the address it sends from.
  const bool explicitAddresses = !settings_.Destination.empty() || bindIp_ != 0;
  if (!explicitAddresses) {
    if (!choice.onArtnetNetwork && !settings_.DebugMode) initError_ = kArtnetNoAddressError;
    return;
  }
  std::optional<uint32_t> sender = AddressTowards(hosts, bindIp_, destinationIp_);
  if (!sender) startupNotice_ = ArtnetUnreachableNotice(destinationIp_);
  // A chosen bind address is announced even when no interface reaches the destination from it.
  if (bindIp_ != 0)
    localIp_ = bindIp_;
  else if (sender)
    localIp_ = *sender;
}

void TArtnetThread::OpenSocket() {
  socketReady_ = false;
  if (!addressesReadable_) return;
  openError_ = socket_.Open(bindIp_, kArtnetPort);
  if (openError_.ok()) {
    socketReady_ = true;
    return;
  }
  // A socket that cannot be made is the start-up error; a failed bind shows only as the
  // status and the log.
  if (openError_.step != ArtnetSocketStep::Bind) initError_ = kArtnetSocketError;
}

bool TArtnetThread::Start(std::optional<TimePoint> gridOrigin) {
  // A second call while the thread runs changes nothing, and its gridOrigin is ignored.
  if (thread_.joinable()) return socketReady_;
  terminate_ = false;
  // Runs before the thread exists, so the worker finds the socket and the grid ready.
  BeginLoop(gridOrigin);
  // Started even when the socket failed: the frame callbacks keep their beat without a network. On
  // Linux the priority set by thread id applies to this thread alone.
  thread_ = std::thread([this] {
    ::pthread_setname_np(::pthread_self(), "qzt-artnet");
    // Best effort: without the right to raise it the thread keeps normal priority.
    (void)::setpriority(PRIO_PROCESS, static_cast<id_t>(::gettid()), -5);
    while (!terminate_.load()) LoopOnce();
  });
  // Needs the handle of the thread just started.
  RequestRealtime();
  return socketReady_;
}

void TArtnetThread::RequestRealtime() {
  realtimeError_ = 0;
  // Outside 1 to 99, the SCHED_FIFO range on Linux, the thread keeps normal scheduling and
  // realtimeError_ stays 0.
  if (settings_.RealtimePriority < 1 || settings_.RealtimePriority > 99) return;
  sched_param param{};
  param.sched_priority = settings_.RealtimePriority;
  // The pthread call returns its error number instead of setting errno.
  realtimeError_ = ::pthread_setschedparam(thread_.native_handle(), SCHED_FIFO, &param);
}

// The order matters: flag, join, close. The worker may be using the descriptor until it is joined.
// Its waits end at the next frame or poll deadline at the latest, so the flag is seen soon.
// Calling this again is harmless.
void TArtnetThread::Terminate() {
  terminate_ = true;
  if (thread_.joinable()) thread_.join();
  socket_.Close();
  socketReady_ = false;
}

bool TArtnetThread::BeginLoop(std::optional<TimePoint> gridOrigin) {
  OpenSocket();
  const TimePoint now = clock_.Now();
  // Frame n lies at the origin plus n periods, so the first one, number 1, comes a full period
  // after the origin. AdvanceGrid moves time and number together to keep this true.
  nextFrame_ = gridOrigin.value_or(now) + std::chrono::milliseconds(FramePeriodMs);
  nextFrameNumber_ = 1;
  // Puts the loop's first poll one poll period after the start.
  lastPoll_ = now;
  frameCount_ = 0;
  if (!socketReady_) return false;
  for (int i = 0; i < outputPorts_; ++i) {
    // Sent regardless of change, so receivers get the current levels before the first frame.
    if (outEnabled_[i]) SendOutput(i, true);
  }
  return true;
}

// Does one thing per call: a due frame, else a due poll, else a wait for input. Frames come first,
// so neither a poll nor incoming traffic is handled ahead of one that is due.
void TArtnetThread::LoopOnce() {
  using std::chrono::milliseconds;
  const TimePoint now = clock_.Now();
  const TimePoint pollDue = lastPoll_ + milliseconds(PollPeriodMs);
  if (now >= nextFrame_) {
    RunFrame();
    AdvanceGrid(now);
    return;
  }
  if (now >= pollDue) {
    if (socketReady_) Send(poll_.data(), poll_.size());
    // Also moved on without a socket; otherwise the poll would stay due and the loop would spin.
    lastPoll_ = now;
    return;
  }
  const TimePoint deadline = std::min(nextFrame_, pollDue);
  if (!socketReady_) {
    clock_.SleepUntil(deadline);
    return;
  }
  // The wait ends early on a datagram; the next call then looks at the deadlines afresh.
  if (socket_.WaitReadable(deadline - now)) ReceivePending();
}

void TArtnetThread::AdvanceGrid(TimePoint now) {
  const auto period = std::chrono::milliseconds(FramePeriodMs);
  nextFrame_ += period;
  ++nextFrameNumber_;
  const auto behind = now - nextFrame_;
  // A small delay keeps its grid points, and the late frames run one after another. The difference
  // is negative when the next frame is still ahead.
  if (behind < kCatchUpFrames * period) return;
  // A stall: the frames it missed are not sent in a burst; the grid goes on from its first
  // point after now, so it stays in step with the engine's ticks.
  const auto dropped = behind / period + 1;
  // If the next frame lies 7.4 periods back, 8 are dropped and it lands 0.6 of a period after now.
  // At exactly 7 periods 8 are dropped as well, which gives one full period ahead.
  nextFrame_ += dropped * period;
  nextFrameNumber_ += dropped;
}

void TArtnetThread::RunFrame() {
  ++frameCount_;
  // The grid number jumps over dropped frames, while frameCount_ counts the frames really run.
  frameNumber_ = nextFrameNumber_;
  // Unchanged outputs are repeated on this frame. If the two periods had a ratio of 40, it would
  // be frames 40, 80 and so on.
  const bool refresh = frameCount_ % (RefreshPeriodMs / FramePeriodMs) == 0;
  // Called before the sends, so levels it writes go out in this same frame.
  if (onFrame_) onFrame_(outData_.data());
  if (socketReady_) {
    // Checking the flag between ports lets Terminate cut a long frame short.
    for (int i = 0; i < outputPorts_ && !terminate_.load(std::memory_order_relaxed); ++i) {
      if (outEnabled_[i]) SendOutput(i, refresh);
    }
    for (int j = 0; j < inputPorts_; ++j) {
      // Fires only on the step from 1 to 0: the input is blanked once, and an idle port at 0 is
      // left alone.
      if (inTimeout_[j] > 0 && --inTimeout_[j] == 0) {
        std::memset(inData_.data() + j * kDmxChannels, 0, kDmxChannels);
        inReceived_[j] = 0;
      }
    }
  } else {
    // With no socket nothing can arrive, so onInput_ is given zeros.
    std::memset(inData_.data(), 0, inputPorts_ * kDmxChannels);
  }
  if (onInput_) onInput_(inData_.data());
}

bool TArtnetThread::Send(const uint8_t* data, size_t size) {
  const int error = socket_.SendTo(data, size, destinationIp_, kArtnetPort);
  if (error == 0) {
    sendFailing_.store(false, std::memory_order_relaxed);
    return true;
  }
  // A later success clears sendFailing_ but not this number, so Health can still name the last
  // failure after sending has recovered.
  lastSendErrno_.store(error, std::memory_order_relaxed);
  sendFailures_.fetch_add(1, std::memory_order_relaxed);
  sendFailing_.store(true, std::memory_order_relaxed);
  return false;
}

ArtnetHealth TArtnetThread::Health() const {
  ArtnetHealth health;
  health.socketReady = socketReady_.load();
  health.sendFailing = sendFailing_.load(std::memory_order_relaxed);
  health.sendFailures = sendFailures_.load(std::memory_order_relaxed);
  health.dmxSent = dmxSent_.load(std::memory_order_relaxed);
  const int sendErrno = lastSendErrno_.load(std::memory_order_relaxed);
  // While the socket is closed, the reason it failed to open takes precedence over an old send
  // error.
  if (!health.socketReady && !openError_.ok())
    health.lastError = openError_;
  else if (sendErrno != 0)
    health.lastError = ArtnetSocketError{ArtnetSocketStep::Send, sendErrno};
  return health;
}

void TArtnetThread::SendOutput(int port, bool always) {
  ArtDmxPacket& packet = dmx_[port];
  // Each port owns 512 bytes in a row: port 3 starts at byte 1536.
  const uint8_t* levels = outData_.data() + port * kDmxChannels;
  // The packet's own data is the record of what was last sent on this port.
  if (!always && std::memcmp(ArtDmxData(packet), levels, kDmxChannels) == 0) return;
  // Taken anew for every send because another thread may have changed the universe. A change of
  // universe alone does not trigger a send; it shows with the next level change or refresh.
  SetArtDmxPortAddress(packet, outUniverse_[port]);
  std::memcpy(ArtDmxData(packet), levels, kDmxChannels);
  if (Send(packet.data(), packet.size())) dmxSent_.fetch_add(1, std::memory_order_relaxed);
}

// Datagrams beyond the limit stay queued in the socket for the next call. Those from refused
// senders count towards the limit too, so they cannot hold up a frame either.
void TArtnetThread::ReceivePending() {
  for (int i = 0; i < kMaxDatagramsPerWake; ++i) {
    uint32_t sender = 0;
    int size = socket_.Receive(receiveBuffer_.data(), receiveBuffer_.size(), sender);
    if (size < 0) return;
    if (!senders_.Accepts(sender)) continue;
    HandleDatagram(receiveBuffer_.data(), static_cast<size_t>(size));
  }
}

void TArtnetThread::HandleDatagram(const uint8_t* data, size_t size) {
  switch (ArtnetOpCode(data, size)) {
    case kOpDmx:
      HandleDmx(data, size);
      break;
    case kOpPollReply:
      HandlePollReply(data, size);
      break;
    case kOpPoll:
      SendPollReply();  // every poll is answered, our own included
      break;
    default:
      break;
  }
}

// The first enabled input on the Port-Address takes the data; a second input set to the same
// address gets nothing.
void TArtnetThread::HandleDmx(const uint8_t* data, size_t size) {
  ArtDmxView dmx;
  if (!ParseArtDmx(data, size, dmx)) return;
  int port = -1;
  for (int j = 0; j < inputPorts_; ++j) {
    const uint32_t address = inUniverse_[j];
    if (inEnabled_[j] && PortSubUni(address) == dmx.subUni && PortNet(address) == dmx.net) {
      port = j;
      break;
    }
  }
  if (port < 0) return;
  // A length outside 1 to 512 copies nothing but still counts as a sign of life below. A short
  // packet of 100 levels replaces channels 1 to 100 and leaves the others as they were.
  if (dmx.length >= 1 && dmx.length <= kDmxChannels) {
    // A datagram shorter than its announced length is malformed: nothing of it is taken.
    if (!dmx.dataComplete) return;
    std::memcpy(inData_.data() + port * kDmxChannels, dmx.data, dmx.length);
  }
  // Restarts the countdown that RunFrame lowers by one each frame.
  inTimeout_[port] = kInTimeoutFrames;
  inReceived_[port] = 1;
}

void TArtnetThread::HandlePollReply(const uint8_t* data, size_t size) {
  ArtPollReplyView reply;
  if (!ParseArtPollReply(data, size, reply)) return;
  {
    std::lock_guard<std::mutex> lock(replyMutex_);
    // Our own broadcast poll can bring back our own reply, which is recognised by its short name.
    // Another node with the same short name is therefore not listed either. The lock ends with
    // this block, so it is not held together with nodesMutex_.
    if (SameName(reply.shortName, pollReply_.data() + artnet_field::kReplyShortName,
                 kShortNameSize))
      return;
  }

  // One copy of the universes serves both steps below, so a change from another thread cannot make
  // them disagree.
  std::array<uint32_t, kMaxPorts> ins{};
  std::array<uint32_t, kMaxPorts> outs{};
  for (int j = 0; j < inputPorts_; ++j) ins[j] = inUniverse_[j];
  for (int i = 0; i < outputPorts_; ++i) outs[i] = outUniverse_[i];

  // A node that reports data on its input for our input Port-Address keeps that input alive.
  for (int j = 0; j < inputPorts_; ++j) {
    if (!inEnabled_[j] || PortNet(ins[j]) != reply.netSwitch) continue;
    for (int b = 0; b < 4; ++b) {
      // Only the first port carrying the address is judged; the loop stops there whether or not it
      // reports data.
      if (!ReplyInputCarries(reply, b, ins[j])) continue;
      if (reply.goodInput[b] & 0x80) {
        inTimeout_[j] = kInTimeoutFrames;
        inReceived_[j] = 1;
      }
      break;
    }
  }

  // The set borrows the local arrays, which is enough because NodeFromReply keeps no pointer to
  // them.
  ArtNode node = NodeFromReply(reply, ArtnetPortSet{ins.data(), inputPorts_, outs.data(), outputPorts_});
  std::lock_guard<std::mutex> lock(nodesMutex_);
  if (nodes_.Add(node)) nodesChanged_ = true;
}

void TArtnetThread::SendPollReply() {
  // Held during the send so that SetNodeNames cannot change the names halfway through the packet.
  std::lock_guard<std::mutex> lock(replyMutex_);
  Send(pollReply_.data(), pollReply_.size());
}

void TArtnetThread::SetNodeNames(std::string_view shortName, std::string_view longName) {
  std::lock_guard<std::mutex> lock(replyMutex_);
  SetArtPollReplyNames(pollReply_, shortName, longName);
}

// An extra poll on request; the schedule of the loop's own polls is not moved.
void TArtnetThread::SendPoll() {
  if (socketReady_) Send(poll_.data(), poll_.size());
}

void TArtnetThread::ListNodes(std::vector<std::string>& lines) {
  lines.clear();
  std::lock_guard<std::mutex> lock(nodesMutex_);
  for (int i = 0; i < nodes_.Count(); ++i) lines.push_back(NodeListLine(nodes_.At(i)));
  // Cleared under the same lock as the listing, so a node added afterwards sets it again and is
  // not missed.
  nodesChanged_ = false;
}

// Returns copies, so the caller can read them without the lock while the worker goes on adding
// nodes.
std::vector<ArtNode> TArtnetThread::Nodes() const {
  std::lock_guard<std::mutex> lock(nodesMutex_);
  std::vector<ArtNode> copy;
  for (int i = 0; i < nodes_.Count(); ++i) copy.push_back(nodes_.At(i));
  return copy;
}

int TArtnetThread::NodeCount() const {
  std::lock_guard<std::mutex> lock(nodesMutex_);
  return nodes_.Count();
}

void TArtnetThread::ResetNodes() {
  std::lock_guard<std::mutex> lock(nodesMutex_);
  nodes_.Clear();
}

void TArtnetThread::SetInUniverse(int port, uint32_t portAddress) {
  // Bits above the 15 of a Port-Address are dropped: 0x8001 is stored as 0x0001. A port out of
  // range is ignored.
  if (PortInRange(port)) inUniverse_[port] = portAddress & kPortAddressMask;
}

void TArtnetThread::SetOutUniverse(int port, uint32_t portAddress) {
  if (PortInRange(port)) outUniverse_[port] = portAddress & kPortAddressMask;
}

uint32_t TArtnetThread::InUniverse(int port) const {
  // 0 is also a valid Port-Address, so it does not by itself reveal a bad port number.
  return PortInRange(port) ? inUniverse_[port].load() : 0;
}

uint32_t TArtnetThread::OutUniverse(int port) const {
  return PortInRange(port) ? outUniverse_[port].load() : 0;
}

void TArtnetThread::SetInEnabled(int port, bool enabled) {
  if (PortInRange(port)) inEnabled_[port] = enabled;
}

void TArtnetThread::SetOutEnabled(int port, bool enabled) {
  if (PortInRange(port)) outEnabled_[port] = enabled;
}

bool TArtnetThread::InReceived(int port) const {
  return PortInRange(port) && inReceived_[port].load() != 0;
}

}  // namespace qzt
