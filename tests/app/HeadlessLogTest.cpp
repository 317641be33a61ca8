// The headless log on a real pipe: lines arrive in order; a pipe that nobody reads never
// holds up a caller, what did not fit is counted and reported in its place once the reader
// drains the pipe, and a reader that never comes back does not keep the program from ending.
#include "app/HeadlessLog.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>

#include <future>
#include <string>
#include <vector>

#include "app/HeadlessHost.h"

namespace qzt {
namespace {

using std::chrono::seconds;

class HeadlessLogTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_EQ(::pipe2(pipe_, O_CLOEXEC), 0);
    ASSERT_GT(::fcntl(pipe_[1], F_SETPIPE_SZ, 4096), 0);
  }
  void TearDown() override {
    ::close(pipe_[0]);
    ::close(pipe_[1]);
  }
  int WriteEnd() const { return pipe_[1]; }

  // Fills the pipe with "f" lines through a description of its own, so that the log's
  // descriptor stays blocking.
  int Fill() {
    int fd = ::open(("/proc/self/fd/" + std::to_string(pipe_[1])).c_str(),
                    O_WRONLY | O_NONBLOCK | O_CLOEXEC);
    int lines = 0;
    while (fd >= 0 && ::write(fd, "f\n", 2) == 2) ++lines;
    if (fd >= 0) ::close(fd);
    return lines;
  }

  // The next line from the pipe; false when none came within `timeout`.
  bool ReadLine(std::string& line, std::chrono::milliseconds timeout = seconds(10)) {
    for (;;) {
      if (size_t nl = buffer_.find('\n'); nl != std::string::npos) {
        line = buffer_.substr(0, nl);
        buffer_.erase(0, nl + 1);
        return true;
      }
      pollfd p{pipe_[0], POLLIN, 0};
      if (::poll(&p, 1, static_cast<int>(timeout.count())) <= 0) return false;
      char chunk[4096];
      ssize_t n = ::read(pipe_[0], chunk, sizeof chunk);
      if (n <= 0) return false;
      buffer_.append(chunk, static_cast<size_t>(n));
    }
  }

  int pipe_[2] = {-1, -1};
  std::string buffer_;
};

TEST_F(HeadlessLogTest, LinesArriveInOrderAndFinishWritesTheRest) {
  HeadlessLog log(WriteEnd());
  for (int i = 0; i < 300; ++i) log.Line("line " + std::to_string(i));
  std::string line;
  for (int i = 0; i < 150; ++i) {
    ASSERT_TRUE(ReadLine(line));
    EXPECT_EQ(line, "line " + std::to_string(i));
  }
  // The rest was written, or waits in the log; Finish waits for the reader below.
  auto reader = std::async(std::launch::async, [&] {
    std::vector<std::string> rest;
    std::string l;
    while (rest.size() < 150 && ReadLine(l)) rest.push_back(l);
    return rest;
  });
  log.Finish(seconds(10));
  std::vector<std::string> rest = reader.get();
  ASSERT_EQ(rest.size(), 150u);
  EXPECT_EQ(rest.back(), "line 299");
  EXPECT_EQ(log.DroppedLines(), 0u);
  log.Line("after the end");  // taken no more, and harmless
}

TEST_F(HeadlessLogTest, AFullPipeHoldsNoCallerAndDroppedLinesAreReportedInTheirPlace) {
  const int filler = Fill();
  ASSERT_GT(filler, 0);
  HeadlessLog log(WriteEnd(), 1024);
  constexpr int kLines = 2000;
  auto caller = std::async(std::launch::async, [&] {
    for (int i = 0; i < kLines; ++i) log.Line("line " + std::to_string(i));
  });
  ASSERT_EQ(caller.wait_for(seconds(10)), std::future_status::ready)
      << "a caller waited for the pipe";
  const uint64_t dropped = log.DroppedLines();
  ASSERT_GT(dropped, 0u) << "2000 lines fit in a 1 KiB log and a 4 KiB pipe";

  // The reader comes back: the filler, then the lines that were kept, in order, each run of
  // dropped lines counted where it was dropped.
  std::string line;
  for (int i = 0; i < filler; ++i) ASSERT_TRUE(ReadLine(line)) << i;
  const std::string notice = " lines dropped (standard output did not take them)";
  int kept = 0, counted = 0, last = -1, gap = 0;
  while (kept + counted < kLines) {
    ASSERT_TRUE(ReadLine(line)) << kept << " lines, " << counted << " counted";
    if (line.rfind("log: ", 0) == 0) {
      ASSERT_EQ(line.substr(line.find(' ', 5)), notice) << line;
      EXPECT_EQ(gap, 0) << "two counts in a row";
      gap = std::stoi(line.substr(5));
      counted += gap;
      continue;
    }
    ASSERT_EQ(line.rfind("line ", 0), 0u) << line;
    const int n = std::stoi(line.substr(5));
    EXPECT_EQ(n, last + 1 + gap) << "a count says where lines are missing, and how many";
    last = n;
    gap = 0;
    ++kept;
  }
  EXPECT_GT(counted, 0);
  EXPECT_EQ(counted, static_cast<int>(dropped)) << "every line is written or counted";
  EXPECT_EQ(last + 1 + gap, kLines);

  log.Line("after the drain");
  ASSERT_TRUE(ReadLine(line));
  EXPECT_EQ(line, "after the drain");
  EXPECT_EQ(log.DroppedLines(), dropped);
}

TEST_F(HeadlessLogTest, AReaderThatNeverComesBackDoesNotHoldTheEnd) {
  Fill();
  HeadlessLog log(WriteEnd(), 1024);
  for (int i = 0; i < 100; ++i) log.Line("line " + std::to_string(i));
  auto end = std::async(std::launch::async, [&] { log.Finish(std::chrono::milliseconds(100)); });
  EXPECT_EQ(end.wait_for(seconds(10)), std::future_status::ready);
}


TEST(JournalStream, OnlyTheVariableNamingThisDescriptorCounts) {
  int fds[2];
  ASSERT_EQ(::pipe2(fds, O_CLOEXEC), 0);
  struct stat st {};
  ASSERT_EQ(::fstat(fds[1], &st), 0);
  const std::string self = std::to_string(st.st_dev) + ":" + std::to_string(st.st_ino);
  const std::string otherInode = std::to_string(st.st_dev) + ":" + std::to_string(st.st_ino + 1);
  const std::string otherDevice = std::to_string(st.st_dev + 1) + ":" + std::to_string(st.st_ino);
  struct Case {
    const char* value;
    bool journal;
  } cases[] = {
      {nullptr, false},          {"", false},
      {self.c_str(), true},      {otherInode.c_str(), false},
      {otherDevice.c_str(), false}, {"8:1x", false},
      {"journal", false},        {(self + ":1").c_str(), false},
  };
  for (const Case& c : cases)
    EXPECT_EQ(IsJournalStream(fds[1], c.value), c.journal) << (c.value ? c.value : "(unset)");
  // The same pipe through another descriptor is the same stream.
  EXPECT_TRUE(IsJournalStream(fds[0], self.c_str()));
  ::close(fds[0]);
  ::close(fds[1]);
}

// A clock the test steps by hand.
struct StepClock {
  std::atomic<int64_t> ms{0};
  HeadlessLog::Clock::time_point Now() const {
    return HeadlessLog::Clock::time_point(std::chrono::milliseconds(ms.load()));
  }
};

TEST_F(HeadlessLogTest, ForTheJournalEachLineStartsWithItsPriorityAndHoldsNoControlCharacter) {
  HeadlessLogOptions options;
  options.journal = true;
  StepClock clock;
  options.now = [&clock] { return clock.Now(); };
  HeadlessLog log(WriteEnd(), HeadlessLog::kDefaultCapacity, options);
  log.Line("an error", LogLevel::Error);
  log.Line("a warning", LogLevel::Warning);
  log.Line("news");
  log.Line("\x1b[31mred\x1b[0m\nsecond\r", LogLevel::Info);
  std::string line;
  for (const char* expected : {"<3>an error", "<4>a warning", "<6>news", "<6> [31mred [0m second "}) {
    ASSERT_TRUE(ReadLine(line));
    EXPECT_EQ(line, expected);
  }
}

TEST_F(HeadlessLogTest, WithoutTheJournalLinesCarryNoPriority) {
  HeadlessLog log(WriteEnd());
  log.Line("an error", LogLevel::Error);
  std::string line;
  ASSERT_TRUE(ReadLine(line));
  EXPECT_EQ(line, "an error");
}

// Lines of one cause come at most once a second; the latest held back follows when its
// second is over, so the last state is never lost; other causes are not held up.
TEST_F(HeadlessLogTest, OneCauseIsWrittenAtMostOnceASecondAndItsLastLineFollows) {
  StepClock clock;
  HeadlessLogOptions options;
  options.now = [&clock] { return clock.Now(); };
  HeadlessLog log(WriteEnd(), HeadlessLog::kDefaultCapacity, options);
  log.Line("status[1]: NET:OK", LogLevel::Info, "status[1]");
  log.Line("status[1]: NET:ER", LogLevel::Info, "status[1]");
  log.Line("status[1]: NET:OK", LogLevel::Info, "status[1]");
  log.Line("send failed", LogLevel::Warning);
  log.Line("send failed", LogLevel::Warning);
  log.Line("another cause");
  std::string line;
  for (const char* expected : {"status[1]: NET:OK", "send failed", "another cause"}) {
    ASSERT_TRUE(ReadLine(line));
    EXPECT_EQ(line, expected);
  }
  EXPECT_FALSE(ReadLine(line, std::chrono::milliseconds(300))) << "held too short: " << line;

  // A second later the latest line of each held cause is written, with how many it stands for.
  clock.ms = 1000;
  std::vector<std::string> released;
  while (released.size() < 2 && ReadLine(line)) released.push_back(line);
  std::sort(released.begin(), released.end());
  EXPECT_EQ(released, (std::vector<std::string>{"send failed",
                                                "status[1]: NET:OK (and 1 more like it within 1 s)"}));

  // After a quiet second a cause is written at once again; the end writes what is held.
  clock.ms = 2500;
  log.Line("send failed", LogLevel::Warning);
  log.Line("send failed: last", LogLevel::Warning, "send failed");
  ASSERT_TRUE(ReadLine(line));
  EXPECT_EQ(line, "send failed");
  log.Finish(seconds(5));
  ASSERT_TRUE(ReadLine(line));
  EXPECT_EQ(line, "send failed: last");
}

// What the headless host writes, at which priority: failures stand out in the journal.
TEST(HeadlessHostLevels, FailuresAreWarningsAndErrorsTheRestInformation) {
  struct Recorder final : LineSink {
    std::vector<std::pair<std::string, LogLevel>> lines;
    void Line(std::string_view text, LogLevel level, std::string_view) override {
      lines.emplace_back(std::string(text), level);
    }
  } sink;
  HeadlessHost host(sink);
  host.Report("run started: program 1");
  host.ReportProblem("Art-Net: sendto: Network is unreachable");
  host.Ask().ShowError("cannot write", "");
  host.Ask().ShowWarning("careful", "");
  host.Ask().ShowInfo("done", "");
  host.SetStatusPanel(1, "NET:OK");
  ASSERT_EQ(sink.lines.size(), 6u);
  const LogLevel expected[] = {LogLevel::Info,    LogLevel::Warning, LogLevel::Error,
                               LogLevel::Warning, LogLevel::Info,    LogLevel::Info};
  for (size_t i = 0; i < 6; ++i)
    EXPECT_EQ(sink.lines[i].second, expected[i]) << sink.lines[i].first;
}

}  // namespace
}  // namespace qzt
