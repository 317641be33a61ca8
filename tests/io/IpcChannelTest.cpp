#include "io/IpcChannel.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "TempFolder.h"
#include "io/SingleInstance.h"

namespace qzt {
namespace {

bool FileExistsAsAnything(const std::string& path) {
  struct stat st {};
  return ::lstat(path.c_str(), &st) == 0;
}

TEST(IpcChannel, DeliversEachTextOnceAndOnlyToTheOwner) {
  TempFolder dir;
  IpcServer server;
  std::string path = IpcSocketPath(dir.path());
  ASSERT_TRUE(server.Open(path)) << server.LastError();
  struct stat st {};
  ASSERT_EQ(::stat(path.c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0600u);

  std::vector<std::string> got;
  std::thread sender([&] {
    std::string error;
    EXPECT_TRUE(IpcSend(path, "EXSIM3\n", error)) << error;
    EXPECT_TRUE(IpcSend(path, "BLKOUT", error)) << error;
  });
  // The sender waits for each text to be taken, so serve until both have arrived.
  for (int i = 0; i < 2000 && got.size() < 2; ++i) {
    server.Serve([&](std::string_view t) { got.emplace_back(t); });
    std::this_thread::yield();
  }
  sender.join();
  EXPECT_EQ(got, (std::vector<std::string>{"EXSIM3", "BLKOUT"}));
  EXPECT_EQ(server.Serve([&](std::string_view t) { got.emplace_back(t); }), 0);
}

TEST(IpcChannel, SendWithoutARunningProgramFails) {
  TempFolder dir;
  std::string error;
  EXPECT_FALSE(IpcSend(IpcSocketPath(dir.path()), "BLKOUT", error));
  EXPECT_FALSE(error.empty());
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
  IpcServer third;  // the file left by a crashed run is replaced as well
  EXPECT_TRUE(third.Open(path));
}

TEST(IpcChannel, LongFoldersUseAShortSocketPath) {
  std::string folder = "/" + std::string(200, 'x') + "/";
  std::string path = IpcSocketPath(folder);
  EXPECT_LT(path.size(), 108u);
  EXPECT_NE(path, IpcSocketPath("/" + std::string(200, 'y') + "/"));
}

TEST(SingleInstance, SecondHolderIsRefusedUntilTheFirstEnds) {
  TempFolder dir;
  auto first = std::make_unique<SingleInstance>(dir.path());
  ASSERT_TRUE(first->Acquired());
  SingleInstance second(dir.path());
  EXPECT_FALSE(second.Acquired());
  first.reset();
  SingleInstance third(dir.path());
  EXPECT_TRUE(third.Acquired());
}

}  // namespace
}  // namespace qzt
