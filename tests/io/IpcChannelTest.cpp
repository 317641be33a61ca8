/*
 * Runs the text channel between processes over real Unix sockets in temporary folders, and checks
 * that a folder has one SingleInstance holder at a time. An IpcServer makes progress only inside
 * Serve, so tests where IpcSend waits for an answer put the sender on its own thread while the
 * test thread pumps Serve through ServeUntil. RawSender replaces IpcSend where a text must arrive
 * in pieces or a connection must sit idle. Tests about other users fork a child that gives up
 * root, and learn its outcome through an exit code or pipes.
 */
#include "io/IpcChannel.h"

#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "TempFolder.h"
#include "io/SingleInstance.h"

namespace qzt {
namespace {

using namespace std::chrono_literals;

// Uses lstat, so a symbolic link counts as present even when its target is gone.
bool FileExistsAsAnything(const std::string& path) {
  struct stat st {};
  return ::lstat(path.c_str(), &st) == 0;
}

// Serves until `done` holds, waiting on the channel's descriptor; false when 10 s pass first.
template <class Done>
bool ServeUntil(IpcServer& server, const std::function<IpcAnswer(std::string_view)>& handler,
                Done done) {
  const auto end = std::chrono::steady_clock::now() + 10s;
  while (!done()) {
    if (std::chrono::steady_clock::now() > end) return false;
    // The 50 ms limit lets the loop look at `done` again when another thread changes it without
    // any traffic on the descriptor. Serve runs after a timeout too.
    pollfd p{server.Fd(), POLLIN, 0};
    ::poll(&p, 1, 50);
    server.Serve(handler);
  }
  return true;
}

// A sender that writes by hand, to stall and dribble as a slow or hostile one would.
class RawSender {
 public:
  explicit RawSender(const std::string& path) {
    fd_ = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_un addr{};
    addr.sun_family = AF_UNIX;
    // `addr` starts zeroed and the copy stops one byte short, so the path stays terminated even if
    // it is cut.
    std::strncpy(addr.sun_path, path.c_str(), sizeof addr.sun_path - 1);
    // The kernel completes this connect as soon as the server listens and has room in its queue,
    // so Connected() does not mean that Serve has accepted the sender.
    connected_ = ::connect(fd_, reinterpret_cast<sockaddr*>(&addr), sizeof addr) == 0;
  }
  ~RawSender() { ::close(fd_); }
  bool Connected() const { return connected_; }
  void Write(std::string_view bytes) {
    // MSG_NOSIGNAL turns a connection closed by the server into a failed assertion instead of a
    // SIGPIPE that ends the test run. A failed ASSERT leaves only Write; the calling test goes on.
    ASSERT_EQ(::send(fd_, bytes.data(), bytes.size(), MSG_NOSIGNAL),
              static_cast<ssize_t>(bytes.size()));
  }
  // Closes the writing half only: the server reads end of file, which completes the text, and the
  // answer can still come back on the same socket.
  void End() { ::shutdown(fd_, SHUT_WR); }
  // The answer line, or "" when the program closed without one (waits up to 10 s).
  std::string Answer() {
    // Reads byte by byte up to the line break, which is dropped. The 10 s wait starts anew for
    // each byte, and a timeout or close in mid-line returns what has arrived so far.
    std::string answer;
    char c;
    pollfd p{fd_, POLLIN, 0};
    while (::poll(&p, 1, 10000) > 0 && ::read(fd_, &c, 1) == 1 && c != '\n') answer += c;
    return answer;
  }

 private:
  int fd_ = -1;
  bool connected_ = false;
};

IpcAnswer TakeAll(std::string_view text) { return {true, "took " + std::string(text)}; }

TEST(IpcChannel, AnswersEachSenderWithOneLineOnlyForTheOwner) {
  TempFolder dir;
  IpcServer server;
  std::string path = IpcSocketPath(dir.path());
  ASSERT_TRUE(server.Open(path)) << server.LastError();
  struct stat st {};
  ASSERT_EQ(::stat(path.c_str(), &st), 0);
  // The mask drops the file type bits, leaving read and write for the owner alone.
  EXPECT_EQ(st.st_mode & 0777, 0600u);

  std::vector<std::string> got;
  auto handler = [&](std::string_view t) -> IpcAnswer {
    got.emplace_back(t);
    if (t == "BLKOUT") return {true, "blackout"};
    return {false, "not taken:\nno such command"};  // a line break never splits the answer
  };
  // Written by the sender thread alone and read only after join, so it needs no lock; `got` is
  // touched only on the test thread, where Serve calls the handler.
  std::vector<IpcSendResult> results;
  std::atomic<bool> sent{false};
  std::thread sender([&] {
    results.push_back(IpcSend(path, "EXSIM3\n"));
    results.push_back(IpcSend(path, "BLKOUT"));
    sent = true;
  });
  EXPECT_TRUE(ServeUntil(server, handler, [&] { return sent.load(); }));
  sender.join();
  // The first text was sent as "EXSIM3\n" but reaches the handler without its line break.
  EXPECT_EQ(got, (std::vector<std::string>{"EXSIM3", "BLKOUT"}));
  ASSERT_EQ(results.size(), 2u);
  EXPECT_EQ(results[0].Status, IpcSendStatus::NotTaken);
  EXPECT_EQ(results[0].Text, "not taken: no such command");
  EXPECT_EQ(results[1].Status, IpcSendStatus::Taken);
  EXPECT_EQ(results[1].Text, "blackout");
  EXPECT_EQ(server.Serve(handler), 0);
}

TEST(IpcChannel, WithoutARunningProgramNothingIsSent) {
  TempFolder dir;
  IpcSendResult r = IpcSend(IpcSocketPath(dir.path()), "BLKOUT");
  EXPECT_EQ(r.Status, IpcSendStatus::NotSent);
  EXPECT_NE(r.Text.find("no program is running"), std::string::npos) << r.Text;
}

TEST(IpcChannel, AProgramThatNeverAnswersIsNotReportedAsHavingTakenTheText) {
  TempFolder dir;
  IpcServer server;  // open, but its main loop never serves
  std::string path = IpcSocketPath(dir.path());
  ASSERT_TRUE(server.Open(path));
  // The connection succeeds through the listen queue although nobody accepts it, so the result is
  // NoAnswer and not NotSent.
  IpcSendResult r = IpcSend(path, "BLKOUT", 100ms);
  EXPECT_EQ(r.Status, IpcSendStatus::NoAnswer);
  EXPECT_NE(r.Text.find("no answer within 100 ms"), std::string::npos) << r.Text;
}

// A sender that stalls in the middle of its text holds neither the main thread nor the other
// senders; it keeps its connection until the deadline, and then it is told why it ends.
TEST(IpcChannel, AStalledSenderHoldsNoOneElseAndEndsAtItsDeadline) {
  TempFolder dir;
  // The server reads this variable as its clock, so time stands still until the test moves it. It
  // is declared before the server because the lambda refers to it for the server's whole life.
  IpcServer::Clock::time_point now{};
  IpcServer server([&] { return now; });
  std::string path = IpcSocketPath(dir.path());
  ASSERT_TRUE(server.Open(path));

  RawSender slow(path), stalled(path);
  ASSERT_TRUE(slow.Connected() && stalled.Connected());
  slow.Write("BLK");
  stalled.Write("EXS");
  std::vector<std::string> got;
  auto handler = [&](std::string_view t) {
    got.emplace_back(t);
    return TakeAll(t);
  };
  EXPECT_EQ(server.Serve(handler), 0);  // returns at once with both texts incomplete

  IpcSendResult quick;
  std::thread sender([&] { quick = IpcSend(path, "BLKOUT"); });
  EXPECT_TRUE(ServeUntil(server, handler, [&] { return got.size() == 1; }));
  // Nothing serves during this join, so the Serve call that ran the handler must also have sent
  // the answer.
  sender.join();
  EXPECT_EQ(quick.Status, IpcSendStatus::Taken);

  // Within its deadline the slow sender still completes its text.
  now += IpcServer::kTextDeadline - 1ms;
  slow.Write("OUT");
  slow.End();
  EXPECT_TRUE(ServeUntil(server, handler, [&] { return got.size() == 2; }));
  EXPECT_EQ(slow.Answer(), "ok took BLKOUT");

  // Together with the step above, exactly kTextDeadline has now passed (1999 ms + 1 ms = 2 s), so
  // a connection ends on reaching the deadline, not only after passing it.
  now += 1ms;
  server.Serve(handler);
  EXPECT_EQ(stalled.Answer(), "no the text did not end within 2 s");
  EXPECT_EQ(server.OpenConnections(), 0);
  // Both entries are whole texts, one from `quick` and one joined from "BLK" and "OUT"; the
  // unfinished "EXS" never reaches the handler.
  EXPECT_EQ(got, (std::vector<std::string>{"BLKOUT", "BLKOUT"}));
}

TEST(IpcChannel, AtMostABoundedNumberOfConnectionsAreOpenAndTheRestWaitTheirTurn) {
  TempFolder dir;
  IpcServer server;
  std::string path = IpcSocketPath(dir.path());
  ASSERT_TRUE(server.Open(path));
  const int extra = 4;
  std::vector<std::unique_ptr<RawSender>> senders;
  // All these connects succeed before the first Serve, so the senders are waiting in the kernel's
  // listen queue at this point.
  for (int i = 0; i < IpcServer::kMaxConnections + extra; ++i) {
    senders.push_back(std::make_unique<RawSender>(path));
    ASSERT_TRUE(senders.back()->Connected());
  }
  int delivered = 0;
  auto count = [&](std::string_view t) {
    ++delivered;
    return TakeAll(t);
  };
  // No sender has written yet, so no connection can finish and free its place: the count stops
  // exactly at the limit.
  server.Serve(count);
  EXPECT_EQ(server.OpenConnections(), IpcServer::kMaxConnections);

  // Senders not yet accepted can write as well; the kernel keeps their bytes until the server
  // takes the connection.
  for (auto& s : senders) {
    s->Write("BLKOUT");
    s->End();
  }
  EXPECT_TRUE(ServeUntil(server, count, [&] {
    return delivered == IpcServer::kMaxConnections + extra;
  }));
  for (auto& s : senders) EXPECT_EQ(s->Answer(), "ok took BLKOUT");
  EXPECT_EQ(server.OpenConnections(), 0);
}

TEST(IpcChannel, AStaleSocketFileIsReplacedAndRemovedOnClose) {
  TempFolder dir;
  std::string path = IpcSocketPath(dir.path());
  {
    IpcServer first;
    ASSERT_TRUE(first.Open(path));
  }
  EXPECT_FALSE(FileExistsAsAnything(path));
  IpcServer second;
  ASSERT_TRUE(second.Open(path));
  // `second` is still open, so its file is still at the path. Binding to an existing path fails,
  // so Open has to clear it first.
  IpcServer third;  // the file left by a crashed run is replaced as well
  EXPECT_TRUE(third.Open(path));
}

// $XDG_RUNTIME_DIR for one test.
class RuntimeFolder {
 public:
  explicit RuntimeFolder(const std::string& folder) {
    const char* old = std::getenv("XDG_RUNTIME_DIR");
    // Copied at once, because the setenv below may invalidate the pointer from getenv. `hadOld_`
    // keeps a variable that was unset apart from one that was empty, so the destructor restores
    // either state.
    if (old) old_ = old;
    hadOld_ = old != nullptr;
    ::setenv("XDG_RUNTIME_DIR", folder.c_str(), 1);
  }
  ~RuntimeFolder() {
    if (hadOld_)
      ::setenv("XDG_RUNTIME_DIR", old_.c_str(), 1);
    else
      ::unsetenv("XDG_RUNTIME_DIR");
  }

 private:
  std::string old_;
  bool hadOld_ = false;
};

TEST(IpcChannel, LongFoldersUseAPrivateFolderOfTheUser) {
  TempFolder runtime;
  // Cuts the last character of the folder's path, its closing slash, so the variable holds the
  // folder without one.
  RuntimeFolder env(runtime.path().substr(0, runtime.path().size() - 1));
  std::string folder = "/" + std::string(200, 'x') + "/";
  std::string path = IpcSocketPath(folder);
  // A Linux socket address holds 108 bytes including the terminating zero, so a path may have at
  // most 107 characters. The folder alone has 202 here.
  EXPECT_LT(path.size(), 108u);
  // Two long folders that differ only in their letters must still get different sockets, or their
  // programs would share one channel.
  EXPECT_NE(path, IpcSocketPath("/" + std::string(200, 'y') + "/"));
  const std::string priv = runtime.Path("qzt-" + std::to_string(::getuid()));
  ASSERT_EQ(path.rfind(priv + "/", 0), 0u) << path;

  {
    IpcServer server;
    ASSERT_TRUE(server.Open(path)) << server.LastError();
    struct stat st {};
    ASSERT_EQ(::lstat(priv.c_str(), &st), 0);
    EXPECT_TRUE(S_ISDIR(st.st_mode));
    EXPECT_EQ(st.st_mode & 0777, 0700u);
    EXPECT_EQ(st.st_uid, ::getuid());
  }

  // A folder of that name that others may enter, or that is no folder, is not used.
  ASSERT_EQ(::chmod(priv.c_str(), 0755), 0);
  IpcServer open;
  EXPECT_FALSE(open.Open(path));
  EXPECT_NE(open.LastError().find("not a private folder"), std::string::npos) << open.LastError();
  // rmdir removes only an empty folder, so this also shows that the closed server and the refused
  // Open left no file behind.
  ASSERT_EQ(::rmdir(priv.c_str()), 0);
  TempFolder elsewhere;
  // The link leads to a real folder, so a check that follows links would accept it; the last line
  // confirms that no socket was created through it.
  ASSERT_EQ(::symlink(elsewhere.path().c_str(), priv.c_str()), 0);
  EXPECT_FALSE(open.Open(path));
  EXPECT_FALSE(FileExistsAsAnything(elsewhere.Path(path.substr(priv.size() + 1))));
}

// Runs `child` in a process of user nobody; its exit code (or -1).
template <class Child>
int AsNobody(Child child) {
  // The child leaves through _exit, so it never returns into the test runner or runs its exit
  // handlers. Assertions made there would be lost to the parent, hence the exit code.
  pid_t pid = ::fork();
  if (pid == 0) {
    // The group must change first: after setuid the process no longer has the right to change it.
    // Code 100 marks a failed switch, so it is not mistaken for the result of `child`.
    if (::setgid(65534) != 0 || ::setuid(65534) != 0) ::_exit(100);
    ::_exit(child());
  }
  int status = 0;
  ::waitpid(pid, &status, 0);
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

TEST(IpcChannel, AnotherUserIsToldPermissionDenied) {
  if (::getuid() != 0) GTEST_SKIP() << "needs root to act as another user";
  TempFolder dir;
  IpcServer server;
  std::string path = IpcSocketPath(dir.path());
  ASSERT_TRUE(server.Open(path));
  ASSERT_EQ(::chmod(dir.path().c_str(), 0755), 0);  // only the socket's own mode protects it
  int rc = AsNobody([&] {
    IpcSendResult r = IpcSend(path, "BLKOUT");
    return r.Status == IpcSendStatus::NotSent && r.Text.rfind("permission denied", 0) == 0 ? 0 : 1;
  });
  EXPECT_EQ(rc, 0);
}

// Ends a child process by its id when the test ends, however it ends.
struct ChildKiller {
  pid_t pid;
  ~ChildKiller() {
    // Only a positive id names one process; kill with 0 or -1 would signal a whole group or every
    // process in reach. Setting `pid` to -1 disarms the destructor.
    if (pid > 0) {
      ::kill(pid, SIGKILL);
      ::waitpid(pid, nullptr, 0);
    }
  }
};

TEST(IpcChannel, NothingIsSentToAChannelServedByAnotherUser) {
  if (::getuid() != 0) GTEST_SKIP() << "needs root to act as another user";
  TempFolder dir;
  // The child creates the socket file after giving up root, so the folder must be writable for
  // everyone.
  ASSERT_EQ(::chmod(dir.path().c_str(), 0777), 0);
  std::string path = IpcSocketPath(dir.path());
  // `ready` tells the parent that the child is listening; `told` carries back every byte the child
  // receives from a sender.
  int ready[2], told[2];
  ASSERT_EQ(::pipe(ready), 0);
  ASSERT_EQ(::pipe(told), 0);
  pid_t pid = ::fork();
  if (pid == 0) {
    // Another user took the channel's name first and passes on whatever arrives.
    if (::setgid(65534) != 0 || ::setuid(65534) != 0) ::_exit(100);
    int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
    sockaddr_un addr{};
    addr.sun_family = AF_UNIX;
    std::strncpy(addr.sun_path, path.c_str(), sizeof addr.sun_path - 1);
    if (::bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0 ||
        ::chmod(path.c_str(), 0666) != 0 || ::listen(fd, 4) != 0)
      ::_exit(101);
    char byte = 1;
    // Sent only after listen has succeeded, so the parent cannot try to connect too early.
    if (::write(ready[1], &byte, 1) != 1) ::_exit(102);
    for (;;) {
      int client = ::accept(fd, nullptr, nullptr);
      char text[64];
      ssize_t n;
      while ((n = ::read(client, text, sizeof text)) > 0)
        if (::write(told[1], text, static_cast<size_t>(n)) != n) ::_exit(103);
      ::close(client);
    }
  }
  ChildKiller killer{pid};
  ::close(ready[1]);
  ::close(told[1]);
  char byte = 0;
  pollfd p{ready[0], POLLIN, 0};
  // poll also wakes when the child ends without writing; read then returns 0 and the test fails at
  // once instead of waiting.
  ASSERT_TRUE(::poll(&p, 1, 10000) == 1 && ::read(ready[0], &byte, 1) == 1);

  IpcSendResult r = IpcSend(path, "BLKOUT");
  EXPECT_EQ(r.Status, IpcSendStatus::NotSent);
  EXPECT_NE(r.Text.find("served by user 65534"), std::string::npos) << r.Text;
  ::kill(pid, SIGKILL);
  ::waitpid(pid, nullptr, 0);
  // The child is already reaped and its id may be reused, so the destructor must not signal it
  // again.
  killer.pid = -1;
  char text[16];
  // A result of 0 means end of file with nothing buffered. It needs every write end closed, which
  // is why the parent closed its own copy and ended the child first; otherwise this read would
  // block.
  EXPECT_EQ(::read(told[0], text, sizeof text), 0) << "the other user received a text";
  ::close(ready[0]);
  ::close(told[0]);
}

TEST(SingleInstance, SecondHolderIsRefusedUntilTheFirstEnds) {
  TempFolder dir;
  auto first = std::make_unique<SingleInstance>(dir.path());
  ASSERT_TRUE(first->Acquired());
  SingleInstance second(dir.path());
  EXPECT_FALSE(second.Acquired());
  first.reset();
  // `second` still exists here, so a refused holder must not keep the folder taken once the first
  // has gone.
  SingleInstance third(dir.path());
  EXPECT_TRUE(third.Acquired());
}

}  // namespace
}  // namespace qzt
