// The DMXHDR header byte by byte, what a reader refuses, and the frame counts.
#include "io/recorder/DmxHdrFormat.h"

#include <gtest/gtest.h>

namespace qzt {
namespace {

TEST(DmxHdrFormat, HeaderBytes) {
  DmxHdrHeader h;
  h.Comment = "A comment longer than thirty bytes";
  h.FrameSize = 512;
  h.FrameCount = 0x01020304;
  h.PeriodMs = 20;
  const auto image = EncodeDmxHdrHeader(h);
  EXPECT_EQ(std::string(image.begin(), image.begin() + 9), std::string("!DMXHDR!\0", 9));
  for (int i = 9; i < 16; ++i) EXPECT_EQ(image[i], 0) << i;
  EXPECT_EQ(std::string(image.begin() + 16, image.begin() + 48),
            std::string("A comment longer than thirty b\0\0", 32));
  const uint8_t fields[] = {0x00, 0x02, 0, 0, 0x04, 0x03, 0x02, 0x01, 20, 0, 0, 0};
  for (int i = 0; i < 12; ++i) EXPECT_EQ(image[48 + i], fields[i]) << 48 + i;
  for (std::size_t i = 60; i < image.size(); ++i) EXPECT_EQ(image[i], 0) << i;

  DmxHdrHeader back;
  ASSERT_EQ(ParseDmxHdrHeader(image.data(), image.size(), back), DmxHdrProblem::None);
  EXPECT_EQ(back.Comment, "A comment longer than thirty b");
  EXPECT_EQ(back.FrameSize, 512);
  EXPECT_EQ(back.FrameCount, 0x01020304);
  EXPECT_EQ(back.PeriodMs, 20);
}

TEST(DmxHdrFormat, ReadersRefuseWhatIsNoDmxHdrFile) {
  auto image = EncodeDmxHdrHeader(DmxHdrHeader{});
  DmxHdrHeader h;
  EXPECT_EQ(ParseDmxHdrHeader(image.data(), 511, h), DmxHdrProblem::TooShort);
  image[8] = 'X';  // the signature must end with its NUL
  EXPECT_EQ(ParseDmxHdrHeader(image.data(), image.size(), h), DmxHdrProblem::NoSignature);
  image[8] = 0;
  image[1] = 'd';
  EXPECT_EQ(ParseDmxHdrHeader(image.data(), image.size(), h), DmxHdrProblem::NoSignature);
  EXPECT_STRNE(DmxHdrProblemText(DmxHdrProblem::NoSignature), "");
  EXPECT_STRNE(DmxHdrProblemText(DmxHdrProblem::TooShort), "");
}

TEST(DmxHdrFormat, FrameSizesAndCounts) {
  const int32_t sizes[][2] = {{300, 512}, {-5, 512}, {512, 512}, {1024, 1024}, {8192, 4096}};
  for (auto [stored, used] : sizes) EXPECT_EQ(PlaybackFrameSize(stored), used) << stored;

  DmxHdrHeader h;
  struct Case {
    int32_t count;
    uint64_t fileSize;
    int32_t frames;
  };
  const Case cases[] = {
      {500, 512 + 500 * 512, 500},
      {0, 512 + 7 * 512 + 100, 7},   // never closed: every whole frame written
      {900, 512 + 7 * 512, 7},       // a count past the end of the file
      {3, 512 + 7 * 512, 3},
      {0, 100, 0},
  };
  for (const Case& c : cases) {
    h.FrameCount = c.count;
    EXPECT_EQ(DmxHdrFramesInFile(h, c.fileSize), c.frames) << c.count << "/" << c.fileSize;
  }
}

}  // namespace
}  // namespace qzt
