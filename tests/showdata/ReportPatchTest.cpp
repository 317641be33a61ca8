#include <gtest/gtest.h>

#include "ReportTestSupport.h"
#include "showdata/Reports.h"

namespace qzt {
namespace {

TEST(ReportPatch, RowsOfTenWithEmptyLinesBetween) {
  auto show = NewShow();  // identity patch
  int16_t* stored = show->Patch.Stored;
  stored[10] = -100;  // full
  stored[11] = -1;    // not patched
  stored[12] = 600;   // no control channel: left empty, its blank stays
  stored[511] = 0;
  show->Patch.Effective[0] = -1;  // only the stored patch is listed

  std::vector<std::string> lines = ReportLines(PatchReport(show->Patch));
  ASSERT_EQ(lines.size(), 3u + 52u + 51u + 1u);
  EXPECT_EQ(lines[0], "パッチ一覧");
  EXPECT_EQ(lines[1], "      +1   2   3   4   5    6   7   8   9  10");
  EXPECT_EQ(lines[2], Dashes(50));
  EXPECT_EQ(lines[3], "  0:   1   2   3   4   5    6   7   8   9  10 ");
  EXPECT_EQ(lines[4], "");
  EXPECT_EQ(lines[5], " 10: FUL ---   14  15   16  17  18  19  20 ");
  EXPECT_EQ(lines[6], "");
  EXPECT_EQ(lines[7], " 20:  21  22  23  24  25   26  27  28  29  30 ");
  EXPECT_EQ(lines[103], "500: 501 502 503 504 505  506 507 508 509 510 ");
  EXPECT_EQ(lines[105], "510: 511   1 ");
  EXPECT_EQ(lines[106], Dashes(50));
}

}  // namespace
}  // namespace qzt
