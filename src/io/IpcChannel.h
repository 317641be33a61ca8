#pragma once
// The local command channel through which other programs on this computer send the running
// program a short text ("EXSIM3", "BLKOUT", "DEBUG_TIME ...") and get one answer line back.
// It is a UNIX-domain socket, readable and writable by the owner only; a connection from
// another user is refused even if the file permissions were loosened.
//
// On the wire: the sender writes the text and shuts down its writing side; the program
// answers "ok TEXT\n" when it took the command or "no TEXT\n" when it did not, TEXT saying
// what it did or why not, and closes the connection.
#include <chrono>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace qzt {

// Where the channel of a program folder lives: in the folder itself, or, when that path is
// too long for a socket, in this user's private folder under $XDG_RUNTIME_DIR (or /tmp).
// Other channels of the same folder take their own file name.
std::string IpcSocketPath(const std::string& programFolder, std::string_view fileName = "QZT.SOCK");

// A listening, non-blocking UNIX socket at `socketPath` for this user alone: mode 0600, a
// stale socket file (left by a crashed run; only the single running instance gets here)
// replaced, the private folder made and checked when the path lies there. The descriptor, or
// -1 with `error` set. Every channel of the program opens its socket this way.
int ListenOwnerOnly(const std::string& socketPath, std::string& error);
// The user and process at the other end of a connected UNIX socket; false when unknown.
bool PeerCredentials(int fd, unsigned& uid, int& pid);
// The other end runs as this user. Checked on every connection, so that loosened file
// permissions never let another user in.
bool PeerIsSameUser(int fd);

// What the program answers one text.
struct IpcAnswer {
  bool Taken = false;
  std::string Text;  // one line
};

// Serves the channel on the thread that calls Serve (the main thread) without ever blocking
// it: connections are read as their bytes arrive, each one must deliver its whole text within
// kTextDeadline, and at most kMaxConnections are open at a time (later senders wait in the
// socket's queue). A text is handed on only when it is complete.
class IpcServer {
 public:
  using Clock = std::chrono::steady_clock;
  static constexpr std::size_t kMaxCommandBytes = 4096;
  static constexpr int kMaxConnections = 16;
  static constexpr std::chrono::milliseconds kTextDeadline{2000};

  // `now` is the clock of the deadlines; tests step their own.
  explicit IpcServer(std::function<Clock::time_point()> now = Clock::now);
  ~IpcServer();
  IpcServer(const IpcServer&) = delete;
  IpcServer& operator=(const IpcServer&) = delete;

  // Binds the socket (a stale socket file left by a crashed run is replaced). False with
  // LastError() set when it cannot be made.
  bool Open(const std::string& socketPath);
  void Close();
  bool IsOpen() const { return listenFd_ >= 0; }
  // For poll() in a main loop: readable whenever Serve has something to do (a new sender,
  // bytes of an open one, a deadline passed).
  int Fd() const { return pollFd_; }
  const std::string& LastError() const { return error_; }

  // Does what can be done now and returns: takes waiting senders up to the bound, reads what
  // has arrived, hands each complete text to `onCommand` and sends its answer, ends the
  // connections whose deadline has passed. Returns the number of texts handed on.
  int Serve(const std::function<IpcAnswer(std::string_view)>& onCommand);

  int OpenConnections() const { return static_cast<int>(connections_.size()); }

 private:
  struct Connection {
    int fd = -1;
    Clock::time_point deadline;
    std::string text;
  };
  enum class ReadState { Waiting, Complete, Failed };

  void AcceptWaiting();
  ReadState ReadAvailable(Connection& c);
  void Finish(Connection& c, const IpcAnswer& answer);
  void WatchListener(bool watch);
  void ArmTimer();

  std::function<Clock::time_point()> now_;
  int listenFd_ = -1;
  int pollFd_ = -1;   // epoll set of the listener, the connections and the timer
  int timerFd_ = -1;  // fires at the earliest deadline
  bool listenerWatched_ = false;
  std::vector<Connection> connections_;
  std::string path_;
  std::string error_;
};

// What came of sending one text.
enum class IpcSendStatus {
  Taken,     // the program answered that it took the command
  NotTaken,  // the program answered that it did not
  NotSent,   // nothing reached a program: none runs, permission denied, foreign channel
  NoAnswer,  // sent, but no answer came: whether it was taken is not known
};

struct IpcSendResult {
  IpcSendStatus Status = IpcSendStatus::NotSent;
  std::string Text;  // the program's answer, or what went wrong
};

// Sends one text to the program whose channel is at `socketPath` and waits up to `timeout`
// for its answer. Nothing is sent unless the channel belongs to this user (or to root).
IpcSendResult IpcSend(const std::string& socketPath, std::string_view text,
                      std::chrono::milliseconds timeout = std::chrono::seconds(5));

}  // namespace qzt
