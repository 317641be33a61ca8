#include "util/FileIo.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>

#include "GuardedFifo.h"
#include "OrdinaryFileAccess.h"
#include "TempFolder.h"

namespace qzt {
namespace {

TEST(FileIo, AtomicWriteReplacesTheWholeFileAndLeavesNoTemporaryFile) {
  TempFolder dir;
  std::string path = dir.Path("MRVQDAT.PAT");
  ASSERT_TRUE(WriteFileAtomic(path, std::string(1045, 'a')));
  ASSERT_TRUE(WriteFileAtomic(path, "new"));
  EXPECT_EQ(ReadWholeFile(path).value(), "new");
  EXPECT_EQ(FileSize(path).value(), 3u);
  int entries = 0;
  for ([[maybe_unused]] auto& e : std::filesystem::directory_iterator(dir.path())) ++entries;
  EXPECT_EQ(entries, 1);
}

TEST(FileIo, FailedWriteLeavesTheOldFileUntouched) {
  TempFolder dir;
  std::string path = dir.Path("MRVQDAT.ATR");
  ASSERT_TRUE(WriteFileAtomic(path, "old"));
  // A folder where the temporary file would go makes the write fail, even for root.
  std::filesystem::create_directory(path + ".tmp." + std::to_string(::getpid()));
  EXPECT_FALSE(WriteFileAtomic(path, "new"));
  EXPECT_EQ(ReadWholeFile(path).value(), "old");
}

TEST(FileIo, WriteIntoAMissingFolderFails) {
  TempFolder dir;
  EXPECT_FALSE(WriteFileAtomic(dir.Path("missing/MRVQDAT.LMT"), "x"));
  EXPECT_FALSE(FileSize(dir.Path("missing/MRVQDAT.LMT")).has_value());
  EXPECT_FALSE(ReadWholeFile(dir.Path("nothing")).has_value());
}

TEST(FileIo, OnlyRegularFilesAreReadAndOneThatCannotBeReadIsNeverWrittenOver) {
  TempFolder dir;
  const std::string missing = dir.Path("missing"), folder = dir.Path("folder");
  const std::string locked = dir.Path("locked");
  std::filesystem::create_directory(folder);
  GuardedFifo fifo(dir.Path("fifo"), std::chrono::seconds(5));
  ASSERT_TRUE(fifo.ok());
  ASSERT_TRUE(WriteFileAtomic(locked, "contents"));
  ASSERT_EQ(::chmod(locked.c_str(), 0), 0);

  using Kind = FileProblem::Kind;
  struct Case {
    std::string path;
    Kind kind;
    const char* describe;
    bool asOrdinaryUser;  // root reads any file
  };
  const Case cases[] = {
      {missing, Kind::Missing, "is missing", false},
      {folder, Kind::NotRegularFile, "cannot be read (not a regular file)", false},
      {fifo.path(), Kind::NotRegularFile, "cannot be read (not a regular file)", false},
      {locked, Kind::CannotRead, "cannot be read (Permission denied)", true},
  };
  bool skipped = false;
  for (const Case& c : cases) {
    auto check = [&] {
      FileProblem problem;
      EXPECT_FALSE(ReadWholeFile(c.path, &problem).has_value()) << c.path;
      EXPECT_EQ(problem.kind, c.kind) << c.path;
      EXPECT_EQ(problem.Describe(), c.describe) << c.path;
      EXPECT_EQ(ReadProblemOf(c.path).kind, c.kind) << c.path;
      // Only a missing file may be created; the others stay what they are.
      EXPECT_EQ(WriteFileAtomic(c.path, "defaults"), c.kind == Kind::Missing) << c.path;
    };
    if (!c.asOrdinaryUser) {
      check();
    } else if (!RunWithOrdinaryFileAccess(check)) {
      skipped = true;
    }
  }
  EXPECT_EQ(ReadWholeFile(missing).value_or(""), "defaults");
  EXPECT_TRUE(std::filesystem::is_directory(folder));
  EXPECT_TRUE(std::filesystem::is_fifo(fifo.path()));
  struct stat st {};
  ASSERT_EQ(::stat(locked.c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 07777, 0u);
  if (skipped) GTEST_SKIP() << "cannot take file permissions away from root here";
  EXPECT_EQ(ReadWholeFile(locked).value_or(""), "contents");
}

TEST(FileIo, AppendMakesTheFileAddsToItAndNeverWaitsOnAFifo) {
  TempFolder dir;
  const std::string log = dir.Path("SNTPC.LOG");
  ASSERT_TRUE(AppendFileSynced(log, "one\r\n"));
  ASSERT_TRUE(AppendFileSynced(log, "two\r\n"));
  EXPECT_EQ(ReadWholeFile(log).value_or(""), "one\r\ntwo\r\n");

  GuardedFifo fifo(dir.Path("fifo"), std::chrono::seconds(5));
  ASSERT_TRUE(fifo.ok());
  EXPECT_FALSE(AppendFileSynced(fifo.path(), "x"));  // no reader: refused at once
  std::filesystem::create_directory(dir.Path("folder"));
  EXPECT_FALSE(AppendFileSynced(dir.Path("folder"), "x"));
  EXPECT_FALSE(AppendFileSynced(dir.Path("missing/SNTPC.LOG"), "x"));
}

}  // namespace
}  // namespace qzt
