#include "util/FileIo.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>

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

}  // namespace
}  // namespace qzt
