/*
 * Checks the conversion of bar-separated file filters to Qt's form and the choice of a help page
 * by context number.
 */
#include "shell/DesktopTexts.h"

#include <gtest/gtest.h>


namespace qzt::shell {
namespace {

TEST(DesktopTexts, FileFiltersTakeThePatternAfterTheBar) {
  EXPECT_EQ(QtFileFilter("レポートファイル (*.txt)|*.TXT"), QString("レポートファイル (*.TXT)"));
  EXPECT_EQ(QtFileFilter("背景画像ファイル (*.bmp)|*.BMP"), QString("背景画像ファイル (*.BMP)"));
  // Two label and pattern pairs become two filters joined by two semicolons; inside one pattern
  // the semicolon turns into a blank.
  EXPECT_EQ(QtFileFilter("Text|*.TXT|Both|*.A;*.B"), QString("Text (*.TXT);;Both (*.A *.B)"));
  EXPECT_EQ(QtFileFilter(""), QString());
}

TEST(DesktopTexts, HelpPagesAreNamedByContext) {
  EXPECT_EQ(HelpPagePath("/opt/show/", 0), "/opt/show/help/index.html");
  EXPECT_EQ(HelpPagePath("/opt/show/", 1007), "/opt/show/help/1007.html");
}

}  // namespace
}  // namespace qzt::shell
