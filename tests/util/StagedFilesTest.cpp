#include "util/StagedFiles.h"

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>

#include "TempFolder.h"
#include "util/FileIo.h"

namespace qzt {
namespace {

// The id of a process that has ended (and been reaped).
pid_t EndedProcess() {
  pid_t pid = ::fork();
  if (pid == 0) ::_exit(0);
  int status = 0;
  ::waitpid(pid, &status, 0);
  return pid;
}

TEST(StagedFiles, LeftoverTemporaryFilesOfEndedProcessesAreRemoved) {
  TempFolder dir;
  const std::string dead = std::to_string(EndedProcess());
  const std::string alive = std::to_string(::getpid());
  const std::string removed[] = {"MRVQDAT.SCN.tmp." + dead, "MRVQDAT.INI.tmp." + dead,
                                 "MRVQDAT.CUE.tmp." + dead + ".tmp." + dead};
  const std::string kept[] = {"MRVQDAT.CUE.tmp." + alive,  // a save in progress
                              "OTHER.SCN.tmp." + dead,     // another family
                              "MRVQDAT.SCN.tmp.x" + dead, "MRVQDAT.SCN", "MRVQDAT.SCN.tmp."};
  for (const auto& name : removed) ASSERT_TRUE(WriteFileAtomic(dir.Path(name), "x"));
  for (const auto& name : kept) ASSERT_TRUE(WriteFileAtomic(dir.Path(name), "x"));
  std::filesystem::create_directory(dir.Path("MRVQDAT.TPR.tmp." + dead));

  EXPECT_EQ(RemoveStaleTempFiles(dir.path(), "MRVQDAT."), 3);
  for (const auto& name : removed) EXPECT_FALSE(FileExists(dir.Path(name))) << name;
  for (const auto& name : kept) EXPECT_TRUE(FileExists(dir.Path(name))) << name;
  EXPECT_TRUE(IsDirectory(dir.Path("MRVQDAT.TPR.tmp." + dead))) << "only files are removed";
  EXPECT_EQ(RemoveStaleTempFiles(dir.Path("missing"), "MRVQDAT."), 0);
}

TEST(StagedFiles, NothingIsReplacedUntilCommitAndAnUncommittedSetLeavesNoTrace) {
  TempFolder dir;
  const std::string a = dir.Path("MRVQDAT.SCN"), b = dir.Path("MRVQDAT.CHS");
  ASSERT_TRUE(WriteFileAtomic(a, "old a"));
  {
    StagedFiles set;
    ASSERT_TRUE(set.Add(a, "new a"));
    ASSERT_TRUE(set.Add(b, "new b"));
    EXPECT_EQ(ReadWholeFile(a).value_or(""), "old a");
    EXPECT_FALSE(FileExists(b));
  }
  int entries = 0;
  for ([[maybe_unused]] auto& e : std::filesystem::directory_iterator(dir.path())) ++entries;
  EXPECT_EQ(entries, 1) << "the temporary files of an uncommitted set are removed";

  StagedFiles set;
  ASSERT_TRUE(set.Add(a, "new a"));
  ASSERT_TRUE(set.Add(b, "new b"));
  ASSERT_TRUE(set.Commit());
  EXPECT_EQ(ReadWholeFile(a).value_or(""), "new a");
  EXPECT_EQ(ReadWholeFile(b).value_or(""), "new b");
  entries = 0;
  for ([[maybe_unused]] auto& e : std::filesystem::directory_iterator(dir.path())) ++entries;
  EXPECT_EQ(entries, 2);
}

}  // namespace
}  // namespace qzt
