#include "shell/DesktopTexts.h"

#include <gtest/gtest.h>

#include "shell/CommandLine.h"

namespace qzt::shell {
namespace {

TEST(DesktopTexts, FileFiltersTakeThePatternAfterTheBar) {
  EXPECT_EQ(QtFileFilter("レポートファイル (*.txt)|*.TXT"), QString("レポートファイル (*.TXT)"));
  EXPECT_EQ(QtFileFilter("背景画像ファイル (*.bmp)|*.BMP"), QString("背景画像ファイル (*.BMP)"));
  EXPECT_EQ(QtFileFilter("Text|*.TXT|Both|*.A;*.B"), QString("Text (*.TXT);;Both (*.A *.B)"));
  EXPECT_EQ(QtFileFilter(""), QString());
}

TEST(DesktopTexts, HelpPagesAreNamedByContext) {
  EXPECT_EQ(HelpPagePath("/opt/show/", 0), "/opt/show/help/index.html");
  EXPECT_EQ(HelpPagePath("/opt/show/", 1007), "/opt/show/help/1007.html");
}

ShellOptions Parse(std::initializer_list<const char*> args) {
  std::vector<const char*> argv{"/usr/bin/qzt"};
  argv.insert(argv.end(), args.begin(), args.end());
  return ParseShellOptions(int(argv.size()), argv.data());
}

TEST(CommandLine, OptionsAndTheirErrors) {
  ShellOptions o = Parse({"--folder", "/tmp/show", "--headless", "--init-if-missing", "--dry-run-clock"});
  EXPECT_EQ(o.folder, "/tmp/show/");
  EXPECT_TRUE(o.headless);
  EXPECT_TRUE(o.initIfMissing);
  EXPECT_TRUE(o.dryRunClock);
  EXPECT_FALSE(o.send);
  EXPECT_TRUE(o.error.empty());

  o = Parse({"--send", "EXSIM3", "--folder=/tmp/show"});
  EXPECT_TRUE(o.send);
  EXPECT_EQ(o.sendText, "EXSIM3");
  EXPECT_EQ(o.folder, "/tmp/show/");

  EXPECT_FALSE(Parse({"--send"}).error.empty());
  EXPECT_FALSE(Parse({"--send", ""}).error.empty());
  EXPECT_FALSE(Parse({"--verbose"}).error.empty());
  EXPECT_TRUE(Parse({"-platform", "offscreen"}).error.empty());  // for Qt
}

}  // namespace
}  // namespace qzt::shell
