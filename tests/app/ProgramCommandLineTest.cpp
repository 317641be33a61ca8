// What a newcomer meets first at the command line: the usage, the version and a wrong folder,
// each a complete line from the program itself.
#include <gtest/gtest.h>

#include <cstdlib>

#include "BuiltTools.h"
#include "TempFolder.h"
#include "io/ArtnetTestNetwork.h"
#include "showdata/DataSetFiles.h"

namespace qzt {
namespace {

using std::chrono::seconds;

struct Finished {
  int exitCode = -1;
  std::vector<std::string> out, err;  // complete lines only
};

// Standard output is read until no further line comes, then the error output, and only then is the
// exit code collected with Wait.
Finished RunQzt(const std::vector<std::string>& args) {
  std::vector<std::string> argv = {BuiltTool("qzt")};
  argv.insert(argv.end(), args.begin(), args.end());
  ChildProgram program(argv);
  Finished f;
  std::string line;
  while (program.ReadLine(line, seconds(10))) f.out.push_back(line);
  while (program.ReadErrorLine(line, seconds(10))) f.err.push_back(line);
  f.exitCode = program.Wait();
  return f;
}

TEST(ProgramCommandLine, HelpVersionAndAMissingFolderAnswerInWholeLines) {
  const Finished help = RunQzt({"--help"});
  EXPECT_EQ(help.exitCode, 0);
  EXPECT_TRUE(help.err.empty()) << help.err.front();
  ASSERT_FALSE(help.out.empty());
  // With a start position of 0, rfind can only match at the very beginning, so this is a prefix
  // test; the same text further along gives npos.
  EXPECT_EQ(help.out.front().rfind("usage: qzt ", 0), 0u) << help.out.front();

  const Finished version = RunQzt({"--version"});
  EXPECT_EQ(version.exitCode, 0);
  EXPECT_EQ(version.out, std::vector<std::string>{"qzt " + ProductVersionText()});

  TempFolder dir;
  const std::string missing = dir.Path("no-such-show");
  const Finished wrong = RunQzt({"--headless", "--folder", missing});
  EXPECT_EQ(wrong.exitCode, 1);
  // The expected text is the argument plus a slash. Comparing the whole vector also rejects any
  // second error line.
  EXPECT_EQ(wrong.err, std::vector<std::string>{"qzt: no such folder: " + missing + "/"});

  // This argument begins with a valid option, so matching by prefix would print the usage and exit
  // 0 instead of 2.
  const Finished unknown = RunQzt({"--helpme"});
  EXPECT_EQ(unknown.exitCode, 2);
  ASSERT_FALSE(unknown.err.empty());
  EXPECT_EQ(unknown.err.front(), "qzt: unknown argument: --helpme");
}

}  // namespace
}  // namespace qzt
