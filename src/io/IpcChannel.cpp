/*
 * Carries one text command per connection over a Unix stream socket and brings back one line
 * starting with "ok " or "no ". The sender connects, writes its text, shuts its writing side to
 * mark the end and waits for the line; the server closes the connection after answering. The
 * server side never blocks on a socket: its epoll set gathers the listener, the open connections
 * and one timer, and each Serve() call accepts, reads and times out whatever is due before it runs
 * the handler on the complete texts. Open() must succeed before Serve() does anything.
 */
#include "io/IpcChannel.h"

#include <poll.h>
#include <sys/epoll.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/timerfd.h>
#include <sys/un.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>

namespace qzt {
namespace {

// A socket path must fit sun_path; long program folders use the private folder instead,
// named after a hash of the folder so that each folder keeps its own channel.
constexpr std::size_t kMaxSocketPath = sizeof(sockaddr_un::sun_path) - 1;
constexpr int kListenQueue = 64;

// False when the path is too long. The limit is one byte less than sun_path, so the zeroed
// structure always leaves a terminating zero: on Linux sun_path has 108 bytes and a path may have
// 107.
bool MakeAddress(const std::string& path, sockaddr_un& addr) {
  if (path.size() > kMaxSocketPath) return false;
  std::memset(&addr, 0, sizeof addr);
  addr.sun_family = AF_UNIX;
  std::memcpy(addr.sun_path, path.data(), path.size());
  return true;
}

// This user's folder for channels that do not fit into their program folder. A fixed name
// anyone can predict, so it is only used after it was checked to be private (see below).
std::string PrivateFolder() {
  // An empty XDG_RUNTIME_DIR counts as unset. The user id keeps users apart under the shared /tmp:
  // user 1000 gets /tmp/qzt-1000.
  const char* runtime = ::getenv("XDG_RUNTIME_DIR");
  std::string base = (runtime && *runtime) ? runtime : "/tmp";
  return base + "/qzt-" + std::to_string(::getuid());
}

std::string ParentFolder(const std::string& path) {
  std::size_t slash = path.find_last_of('/');
  return slash == std::string::npos ? std::string() : path.substr(0, slash);
}

// Creates `folder` for this user alone, or checks that the one found is a real folder of
// this user that no one else may enter: otherwise another user could hold the channel's
// name and receive what is sent to the program.
bool MakePrivateFolder(const std::string& folder, std::string& error) {
  // A folder that already exists is no failure here; the checks below decide whether it may be
  // used.
  if (::mkdir(folder.c_str(), 0700) != 0 && errno != EEXIST) {
    error = folder + ": " + std::strerror(errno);
    return false;
  }
  struct stat st {};
  // lstat() looks at the name itself, so a symbolic link fails the S_ISDIR test even when it
  // points to a real folder.
  if (::lstat(folder.c_str(), &st) != 0) {
    error = folder + ": " + std::strerror(errno);
    return false;
  }
  // The mask 077 picks the group and other bits: mode 0700 passes, 0750 does not.
  if (!S_ISDIR(st.st_mode) || st.st_uid != ::getuid() || (st.st_mode & 077) != 0) {
    error = folder + " is not a private folder of this user";
    return false;
  }
  return true;
}

// One line of the answer; the text never breaks the line.
std::string AnswerLine(const IpcAnswer& answer) {
  // Both prefixes are three characters long; IpcSend() tests for them and strips them with
  // substr(3).
  std::string line = answer.Taken ? "ok " : "no ";
  for (char c : answer.Text) line += (c == '\n' || c == '\r') ? ' ' : c;
  return line + "\n";
}

// Whole seconds are shown as such: 2000 ms gives "2 s", 1500 ms gives "1500 ms".
std::string DurationText(std::chrono::milliseconds d) {
  return d.count() % 1000 == 0 ? std::to_string(d.count() / 1000) + " s"
                               : std::to_string(d.count()) + " ms";
}

}  // namespace

// The kernel supplies these credentials, not the peer's own words. On failure uid and pid stay as
// they were.
bool PeerCredentials(int fd, unsigned& uid, int& pid) {
  ucred cred{};
  socklen_t len = sizeof cred;
  if (::getsockopt(fd, SOL_SOCKET, SO_PEERCRED, &cred, &len) != 0) return false;
  uid = cred.uid;
  pid = cred.pid;
  return true;
}

// Credentials that cannot be read count as another user.
bool PeerIsSameUser(int fd) {
  unsigned uid = 0;
  int pid = 0;
  return PeerCredentials(fd, uid, pid) && uid == ::getuid();
}

// Returns a non-blocking listening descriptor that the caller must close, or -1 with the reason in
// `error`.
int ListenOwnerOnly(const std::string& socketPath, std::string& error) {
  sockaddr_un addr;
  if (!MakeAddress(socketPath, addr)) {
    error = "socket path too long: " + socketPath;
    return -1;
  }
  // Only the private folder is created and checked here; any other parent folder must exist
  // already.
  if (ParentFolder(socketPath) == PrivateFolder() && !MakePrivateFolder(PrivateFolder(), error))
    return -1;
  int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
  if (fd < 0) {
    error = std::strerror(errno);
    return -1;
  }
  struct stat st {};
  // bind() fails when the name exists, so a socket file left behind has to go first. A file of
  // another kind is kept, and bind() then reports it.
  if (::lstat(socketPath.c_str(), &st) == 0 && S_ISSOCK(st.st_mode)) ::unlink(socketPath.c_str());
  // The mask applies while bind() creates the file, so the socket is never open to others, not
  // even before the chmod(). It belongs to the whole process and is therefore restored right
  // after.
  mode_t old = ::umask(0177);
  int rc = ::bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr);
  ::umask(old);
  if (rc != 0 || ::chmod(socketPath.c_str(), 0600) != 0 || ::listen(fd, kListenQueue) != 0) {
    error = std::strerror(errno);
    ::close(fd);
    return -1;
  }
  return fd;
}

// The name is appended without a separator, so programFolder must end in a slash. Server and
// client must pass the same spelling of a long folder, since the hash is taken from its text.
// Names other than QZT.SOCK become a suffix, which keeps several channels of one folder apart.
std::string IpcSocketPath(const std::string& programFolder, std::string_view fileName) {
  std::string path = programFolder + std::string(fileName);
  if (path.size() <= kMaxSocketPath) return path;
  const std::string suffix = fileName == "QZT.SOCK" ? std::string() : "-" + std::string(fileName);
  return PrivateFolder() + "/" + std::to_string(std::hash<std::string>{}(programFolder)) +
         suffix + ".sock";
}

// ---------------------------------------------------------------- server

IpcServer::IpcServer(std::function<Clock::time_point()> now) : now_(std::move(now)) {}

IpcServer::~IpcServer() { Close(); }

bool IpcServer::Open(const std::string& socketPath) {
  Close();
  const int fd = ListenOwnerOnly(socketPath, error_);
  if (fd < 0) return false;
  listenFd_ = fd;
  path_ = socketPath;
  pollFd_ = ::epoll_create1(EPOLL_CLOEXEC);
  timerFd_ = ::timerfd_create(CLOCK_MONOTONIC, TFD_NONBLOCK | TFD_CLOEXEC);
  // The event data stays zero: Serve() tries every connection itself and does not ask epoll which
  // one is ready.
  epoll_event ev{};
  ev.events = EPOLLIN;
  if (pollFd_ < 0 || timerFd_ < 0 || ::epoll_ctl(pollFd_, EPOLL_CTL_ADD, timerFd_, &ev) != 0) {
    // The text is taken before Close(), whose system calls may change errno.
    error_ = std::strerror(errno);
    Close();
    return false;
  }
  WatchListener(true);
  error_.clear();
  return true;
}

// Works on a half-opened server too, which Open() relies on when it fails midway, and does nothing
// when repeated. The socket file is removed only when this object was listening on it.
void IpcServer::Close() {
  for (Connection& c : connections_) ::close(c.fd);
  connections_.clear();
  if (timerFd_ >= 0) ::close(timerFd_);
  if (pollFd_ >= 0) ::close(pollFd_);
  timerFd_ = pollFd_ = -1;
  listenerWatched_ = false;
  if (listenFd_ < 0) return;
  ::close(listenFd_);
  ::unlink(path_.c_str());
  listenFd_ = -1;
  path_.clear();
}

// Epoll keeps reporting a listener with clients waiting. Were it still watched while all places
// are taken, the set would stay readable with nothing to accept. The flag follows only a
// successful change, so a later call tries again.
void IpcServer::WatchListener(bool watch) {
  if (watch == listenerWatched_) return;
  epoll_event ev{};
  ev.events = EPOLLIN;
  if (::epoll_ctl(pollFd_, watch ? EPOLL_CTL_ADD : EPOLL_CTL_DEL, listenFd_, &ev) == 0)
    listenerWatched_ = watch;
}

// Clients beyond kMaxConnections stay in the kernel's queue until a place is free.
void IpcServer::AcceptWaiting() {
  while (connections_.size() < static_cast<std::size_t>(kMaxConnections)) {
    int fd = ::accept4(listenFd_, nullptr, nullptr, SOCK_NONBLOCK | SOCK_CLOEXEC);
    if (fd < 0) {
      if (errno == EINTR || errno == ECONNABORTED) continue;
      return;  // EAGAIN: nobody else waiting
    }
    if (!PeerIsSameUser(fd)) {
      // A refused peer gets its answer at once and never enters the list or the epoll set, so it
      // takes no place.
      Connection refused{fd, {}, {}};
      Finish(refused, {false, "refused: the channel takes commands from its own user only"});
      continue;
    }
    epoll_event ev{};
    ev.events = EPOLLIN | EPOLLRDHUP;
    if (::epoll_ctl(pollFd_, EPOLL_CTL_ADD, fd, &ev) != 0) {
      ::close(fd);
      continue;
    }
    // The deadline is set once, on accepting; a sender that trickles bytes cannot extend it.
    connections_.push_back(Connection{fd, now_() + kTextDeadline, {}});
  }
}

IpcServer::ReadState IpcServer::ReadAvailable(Connection& c) {
  char buffer[1024];
  for (;;) {
    ssize_t n = ::read(c.fd, buffer, sizeof buffer);
    if (n > 0) {
      // The size is below the limit at each read, so the subtraction cannot wrap. With 10 bytes of
      // room left, a read of 1024 keeps 10, drops the rest and completes the text.
      c.text.append(buffer, std::min(static_cast<std::size_t>(n), kMaxCommandBytes - c.text.size()));
      if (c.text.size() >= kMaxCommandBytes) return ReadState::Complete;
      continue;
    }
    if (n == 0) return ReadState::Complete;  // the sender has said all
    if (errno == EINTR) continue;
    if (errno == EAGAIN || errno == EWOULDBLOCK) return ReadState::Waiting;
    return ReadState::Failed;
  }
}

void IpcServer::Finish(Connection& c, const IpcAnswer& answer) {
  // A fresh connection's buffer always has room for one line; a sender that has gone away
  // simply misses its answer.
  std::string line = AnswerLine(answer);
  // MSG_NOSIGNAL turns a vanished peer into an error return instead of a SIGPIPE that would end
  // the program.
  ssize_t ignored = ::send(c.fd, line.data(), line.size(), MSG_NOSIGNAL | MSG_DONTWAIT);
  (void)ignored;
  ::close(c.fd);
  c.fd = -1;
}

// One timer serves all connections, set to the earliest deadline. With none open the zeroed value
// disarms it. The time is relative, so it works with whatever clock now_ supplies.
void IpcServer::ArmTimer() {
  itimerspec when{};
  if (!connections_.empty()) {
    Clock::time_point first = connections_.front().deadline;
    for (const Connection& c : connections_) first = std::min(first, c.deadline);
    auto left = std::chrono::duration_cast<std::chrono::nanoseconds>(first - now_()).count();
    // A deadline already past becomes 1 ns, so the timer fires at once.
    left = std::max<long long>(left, 1);  // 0 would disarm the timer
    when.it_value.tv_sec = static_cast<time_t>(left / 1000000000);
    when.it_value.tv_nsec = static_cast<long>(left % 1000000000);
  }
  ::timerfd_settime(timerFd_, 0, &when, nullptr);
}

// Returns how many texts reached the handler; empty, late and failed ones are not counted.
int IpcServer::Serve(const std::function<IpcAnswer(std::string_view)>& onCommand) {
  if (listenFd_ < 0) return 0;
  uint64_t expirations;
  // Reading clears the expired timer, which would otherwise keep the epoll set readable. Without
  // an expiry the non-blocking read just fails.
  ssize_t ignored = ::read(timerFd_, &expirations, sizeof expirations);
  (void)ignored;
  AcceptWaiting();

  // Complete texts leave the list before any handler runs, so that a handler may do
  // anything, even serve again.
  std::vector<Connection> complete;
  const Clock::time_point now = now_();
  for (std::size_t i = 0; i < connections_.size();) {
    Connection& c = connections_[i];
    ReadState state = ReadAvailable(c);
    // The read comes before the deadline test, so a text that is complete by now is taken even if
    // its time has run out.
    if (state == ReadState::Waiting && now < c.deadline) {
      ++i;
      continue;
    }
    if (state == ReadState::Complete) {
      complete.push_back(std::move(c));
    } else if (state == ReadState::Waiting) {
      Finish(c, {false, "the text did not end within " + DurationText(kTextDeadline)});
    } else {
      ::close(c.fd);
    }
    // The next connection moves into place i, which is why i is not advanced here.
    connections_.erase(connections_.begin() + static_cast<std::ptrdiff_t>(i));
  }
  // Fills the places just freed. These newcomers are read by the next call; their data keeps the
  // epoll set readable until then.
  AcceptWaiting();
  WatchListener(connections_.size() < static_cast<std::size_t>(kMaxConnections));
  ArmTimer();

  int delivered = 0;
  for (Connection& c : complete) {
    std::string& text = c.text;
    // Only the end is trimmed: "GO\r\n" becomes "GO", while line breaks inside the text reach the
    // handler.
    while (!text.empty() && (text.back() == '\n' || text.back() == '\r' || text.back() == '\0'))
      text.pop_back();
    if (text.empty()) {
      Finish(c, {false, "empty text"});
      continue;
    }
    // The sender waits while the handler runs, so the handler's time counts against the timeout
    // given to IpcSend().
    Finish(c, onCommand(text));
    ++delivered;
  }
  return delivered;
}

// ---------------------------------------------------------------- client

IpcSendResult IpcSend(const std::string& socketPath, std::string_view text,
                      std::chrono::milliseconds timeout) {
  using Clock = std::chrono::steady_clock;
  // Taken before connecting, so the wait for the answer gets only what connecting and sending have
  // left.
  const Clock::time_point deadline = Clock::now() + timeout;
  // Used only before the first byte goes out: NotSent means the command cannot have been carried
  // out. Later failures return NoAnswer.
  auto notSent = [](std::string why) { return IpcSendResult{IpcSendStatus::NotSent, std::move(why)}; };
  sockaddr_un addr;
  if (!MakeAddress(socketPath, addr)) return notSent("socket path too long: " + socketPath);
  int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (fd < 0) return notSent(std::strerror(errno));
  struct Closer {
    int fd;
    ~Closer() { ::close(fd); }
  } closer{fd};

  // Bounds the wait in connect() while the program's queue is full, and in send().
  timeval tv{};
  tv.tv_sec = static_cast<time_t>(timeout.count() / 1000);
  // The remainder goes into microseconds: 1500 ms is 1 s and 500000 us.
  tv.tv_usec = static_cast<suseconds_t>(timeout.count() % 1000 * 1000);
  ::setsockopt(fd, SOL_SOCKET, SO_SNDTIMEO, &tv, sizeof tv);
  if (::connect(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0) {
    switch (errno) {
      // No file, a socket file without a listener, or a path through something that is no folder
      // all mean the same to the user.
      case ENOENT: case ECONNREFUSED: case ENOTDIR:
        return notSent("no program is running on this folder (nothing listens at " + socketPath + ")");
      case EACCES: case EPERM:
        return notSent("permission denied: " + socketPath);
      // For a Unix socket this is how connect() reports that the send timeout ran out with the
      // queue still full.
      case EAGAIN:
        return notSent("the program took no connection within " + DurationText(timeout) +
                       " (busy); nothing sent");
      default:
        return notSent(socketPath + ": " + std::strerror(errno));
    }
  }
  ucred cred{};
  socklen_t len = sizeof cred;
  if (::getsockopt(fd, SOL_SOCKET, SO_PEERCRED, &cred, &len) != 0)
    return notSent(std::string("cannot tell who serves ") + socketPath + ": " + std::strerror(errno));
  // The server must belong to this user or to root, and this is settled before any of the text is
  // sent.
  if (cred.uid != ::getuid() && cred.uid != 0)
    return notSent(socketPath + " is served by user " + std::to_string(cred.uid) +
                   ", not by this user; nothing sent");

  std::string sendError;
  // Cut to the size at which the server stops reading and takes the text as complete.
  std::string_view rest = text.substr(0, IpcServer::kMaxCommandBytes);
  while (!rest.empty()) {
    ssize_t n = ::send(fd, rest.data(), rest.size(), MSG_NOSIGNAL);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) {
      sendError = std::strerror(errno);
      // A server that refuses the peer answers and closes without reading, so sending can fail
      // while its line is waiting to be read.
      break;  // the program may still have answered why
    }
    rest.remove_prefix(static_cast<std::size_t>(n));
  }
  ::shutdown(fd, SHUT_WR);

  std::string answer;
  bool ended = false;
  while (answer.find('\n') == std::string::npos && !ended) {
    auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now());
    // Less than a full millisecond rounds down to 0 and ends the wait.
    if (left.count() <= 0) break;
    pollfd p{fd, POLLIN, 0};
    int r = ::poll(&p, 1, static_cast<int>(left.count()));
    if (r < 0 && errno == EINTR) continue;
    if (r <= 0) break;
    char buffer[512];
    ssize_t n = ::read(fd, buffer, sizeof buffer);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) ended = true;
    else answer.append(buffer, static_cast<std::size_t>(n));
  }
  // A full line decides the result even when sending failed or the channel has closed since.
  std::size_t newline = answer.find('\n');
  if (newline != std::string::npos) {
    std::string line = answer.substr(0, newline);
    if (line.rfind("ok ", 0) == 0) return {IpcSendStatus::Taken, line.substr(3)};
    if (line.rfind("no ", 0) == 0) return {IpcSendStatus::NotTaken, line.substr(3)};
    return {IpcSendStatus::NoAnswer, "the program answered something unknown: " + line};
  }
  std::string unknown = "; whether the program took the command is not known";
  // A send error is named first, as the channel has often ended because of it too.
  if (!sendError.empty()) return {IpcSendStatus::NoAnswer, "sending failed: " + sendError + unknown};
  if (ended) return {IpcSendStatus::NoAnswer, "the program closed the channel without an answer" + unknown};
  return {IpcSendStatus::NoAnswer,
          "no answer within " + DurationText(timeout) + unknown};
}

}  // namespace qzt
