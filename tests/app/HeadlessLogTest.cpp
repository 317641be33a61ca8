// The headless log on a real pipe: lines arrive in order; a pipe that nobody reads never
// holds up a caller, what did not fit is counted and reported in its place once the reader
// drains the pipe, and a reader that never comes back does not keep the program from ending.
#include "app/HeadlessLog.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <unistd.h>

#include <future>
#include <string>
#include <vector>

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

}  // namespace
}  // namespace qzt
