// The LTC decoder and generator against libltc, and the reader's frame filter on top.
#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "LibLtcPeer.h"
#include "engine/timecode/LtcAudio.h"
#include "engine/timecode/LtcDecoder.h"
#include "engine/timecode/LtcFrameWriter.h"
#include "engine/timecode/TimecodeReader.h"

namespace qzt {
namespace {

class FrameLog : public LtcFrameSink {
 public:
  void LtcFrame(const TimecodeDigits& d) override { frames.push_back(d); }
  void LtcInvalidFrame() override { ++invalid; }
  std::vector<TimecodeDigits> frames;
  int invalid = 0;
};

TimecodeDigits Next(TimecodeDigits d, int fps) {
  if (++d.Frames < fps) return d;
  d.Frames = 0;
  if (++d.Seconds < 60) return d;
  d.Seconds = 0;
  if (++d.Minutes < 60) return d;
  d.Minutes = 0;
  ++d.Hours;
  return d;
}

// Feeds audio in capture blocks of 50 ms, as the receive step does.
void DecodeInBlocks(LtcDecoder& decoder, const std::vector<uint8_t>& audio, FrameLog& log) {
  for (std::size_t at = 0; at < audio.size(); at += kCaptureBlock)
    decoder.Decode(audio.data() + at, std::min(kCaptureBlock, audio.size() - at), log);
}

void DecodeInBlocks(TimecodeReader& reader, const std::vector<uint8_t>& audio) {
  for (std::size_t at = 0; at < audio.size(); at += kCaptureBlock)
    reader.DecodeLtc(audio.data() + at, std::min(kCaptureBlock, audio.size() - at));
}

class LibLtcRateTest : public testing::TestWithParam<int> {};

// Every frame libltc encodes after the first sync word is read, in order and exactly,
// across second, minute and hour boundaries.
TEST_P(LibLtcRateTest, DecodesEveryFrameExactly) {
  const int fps = GetParam();
  const TimecodeDigits start{9, 59, 58, 0};
  const int count = 3 * fps;
  FrameLog log;
  LtcDecoder decoder;
  DecodeInBlocks(decoder, LibLtcAudio(fps, start, count), log);
  EXPECT_EQ(log.invalid, 0);
  // The first frame's data precedes any sync word; the last one's sync word comes with the
  // frame after it.
  ASSERT_EQ(log.frames.size(), static_cast<std::size_t>(count - 1));
  TimecodeDigits expected = Next(start, fps);
  for (const TimecodeDigits& got : log.frames) {
    ASSERT_EQ(got, expected);
    expected = Next(expected, fps);
  }
  EXPECT_EQ(log.frames.back(), (TimecodeDigits{10, 0, 0, fps - 1}));
  EXPECT_GT(decoder.Level(), 100);
}

INSTANTIATE_TEST_SUITE_P(Rates, LibLtcRateTest, testing::Values(24, 25, 30));

// The reader learns the rate where the frame number wraps: 25 fps gives TcMaxFrame 24 and
// frame 12 is 48 hundredths.
TEST(TimecodeReaderLtcTest, LearnsTheFrameRateAtTheWrap) {
  TimecodeReader reader;
  reader.Initialise();
  reader.Start();
  DecodeInBlocks(reader, LibLtcAudio(25, {1, 2, 3, 20}, 18));  // up to 01:02:04:12
  EXPECT_EQ(reader.State().TcMaxFrame, 24);
  EXPECT_TRUE(reader.State().TcValid);
  EXPECT_EQ(reader.State().TcTime, (3600 + 2 * 60 + 4) * 100 + 48);
}

// A jump by one minute: three frames mark the code invalid, the fourth is taken with
// TcRelocate; frames after it are ordinary.
TEST(TimecodeReaderLtcTest, AcceptsAJumpAtTheFourthFrame) {
  TimecodeReader reader;
  reader.Initialise();
  reader.Start();
  std::vector<uint8_t> audio = LibLtcAudio(30, {{{0, 0, 10, 0}, 30}, {{0, 1, 10, 0}, 10}});
  const std::size_t jumpAt = 30 * 1470;
  DecodeInBlocks(reader, std::vector<uint8_t>(audio.begin(), audio.begin() + jumpAt));
  ASSERT_TRUE(reader.State().TcValid);
  ASSERT_TRUE(reader.TakeRelocate());  // the code appeared
  std::vector<bool> validAfterFrame;
  bool relocated = false;
  // Frame by frame (1470 samples at 30 fps) so that each frame's effect shows.
  for (std::size_t at = jumpAt; at < audio.size(); at += 1470) {
    reader.DecodeLtc(audio.data() + at, 1470);
    validAfterFrame.push_back(reader.State().TcValid);
    if (reader.TakeRelocate()) relocated = validAfterFrame.size() == 4;
  }
  EXPECT_EQ(validAfterFrame, (std::vector<bool>{false, false, false, true, true, true, true,
                                                 true, true, true}));
  EXPECT_TRUE(relocated);  // at the fourth frame, not before
  EXPECT_EQ(reader.State().TcTime, (60 + 10) * 100 + 9 * 100 / 30);
  EXPECT_EQ(reader.State().AcceptedJumps, 2);  // the start, then the jump
}

// A dropout: silence for a second and a half. The display step counts the lost steps and
// clears TcValid; the code that comes back where it would be is a jump from the last
// position, taken at its fourth frame with TcRelocate.
TEST(TimecodeReaderLtcTest, DropoutLosesAndRegainsTheCode) {
  TimecodeReader reader;
  reader.Initialise();
  reader.Start();
  DecodeInBlocks(reader, LibLtcAudio(30, {0, 0, 0, 0}, 30));
  reader.TakeRelocate();
  std::vector<uint8_t> silence(44100 * 3 / 2, 128);
  int steps = 0;
  for (std::size_t at = 0; at < silence.size(); at += kCaptureBlock) {
    reader.DecodeLtc(silence.data() + at, kCaptureBlock);
    // 2.5 engine cycles per block, three of four with a display step.
    for (int i = 0; i < 2; ++i, ++steps) reader.DisplayStep();
  }
  EXPECT_GT(steps, TimecodeReader::kLostSteps);
  EXPECT_FALSE(reader.State().TcValid);
  EXPECT_EQ(reader.State().TcLevel, 0);
  // The first frame after the silence has no sync word before it; three more are away.
  DecodeInBlocks(reader, LibLtcAudio(30, {0, 0, 2, 15}, 8));
  EXPECT_TRUE(reader.State().TcValid);
  EXPECT_TRUE(reader.TakeRelocate());
  EXPECT_EQ(reader.State().TcTime, 2 * 100 + 22 * 100 / 30);
}

TEST(LtcDecoderTest, NoiseAndSilenceDecodeNothing) {
  std::vector<uint8_t> audio(44100);
  uint32_t x = 12345;
  for (uint8_t& s : audio) {
    x = x * 1103515245u + 12345u;
    s = static_cast<uint8_t>(x >> 24);
  }
  audio.insert(audio.end(), 44100, 128);
  FrameLog log;
  LtcDecoder decoder;
  DecodeInBlocks(decoder, audio, log);
  EXPECT_TRUE(log.frames.empty());
  EXPECT_EQ(decoder.Level(), 0);  // the last block was silent
}

// ---------------------------------------------------------------- the generator

std::vector<uint8_t> Generate(TimecodeDigits start, int frames, int level = 50) {
  std::vector<uint8_t> audio(static_cast<std::size_t>(frames) * kLtcFrameSamples);
  LtcFrameWriter writer;
  TimecodeDigits d = start;
  for (int i = 0; i < frames; ++i) {
    writer.Write(d, level, audio.data() + i * kLtcFrameSamples);
    AdvanceGeneratorFrame(d);
  }
  return audio;
}

// Across midnight: libltc takes any hour, so the frames after 23:59:59:29 are checked to be
// the next day's.
TEST(LtcFrameWriterTest, LibLtcReadsTheGeneratedFrames) {
  const TimecodeDigits start{23, 59, 59, 0};
  std::vector<TimecodeDigits> got = LibLtcDecode(Generate(start, 40), 30);
  ASSERT_GE(got.size(), 38u);
  EXPECT_EQ(got.back(), (TimecodeDigits{0, 0, 0, static_cast<int32_t>(got.size()) - 31}));
  // libltc needs the sync word after a frame's data: the first frame (sync word first)
  // is read from the second buffer on.
  TimecodeDigits expected = start;
  for (const TimecodeDigits& d : got) {
    EXPECT_EQ(d, expected);
    AdvanceGeneratorFrame(expected);
  }
}

TEST(LtcFrameWriterTest, OurDecoderReadsTheGeneratedFrames) {
  struct Case {
    TimecodeDigits start, sixth;
  } cases[] = {
      {{0, 0, 59, 25}, {0, 1, 0, 0}},
      {{23, 59, 59, 25}, {0, 0, 0, 0}},  // midnight: no hour 24, which a reader rejects
  };
  for (const Case& c : cases) {
    FrameLog log;
    LtcDecoder decoder;
    DecodeInBlocks(decoder, Generate(c.start, 10), log);
    // The last frame's final bit ends at the transition that would start the next frame.
    ASSERT_EQ(log.frames.size(), 9u);
    EXPECT_EQ(log.frames[0], c.start);
    EXPECT_EQ(log.frames[5], c.sixth);
    EXPECT_EQ(log.invalid, 0);
  }
}

TEST(LtcFrameWriterTest, SampleValuesAtLevel50) {
  std::vector<uint8_t> audio = Generate({1, 2, 3, 4}, 2);
  std::vector<uint8_t> values(audio.begin(), audio.end());
  std::sort(values.begin(), values.end());
  values.erase(std::unique(values.begin(), values.end()), values.end());
  EXPECT_EQ(values, (std::vector<uint8_t>{78, 103, 128, 153, 178}));
  // The first cell: its edges at half the level, the rest at the full level.
  EXPECT_EQ(audio[0], 153);
  EXPECT_EQ(audio[1], 178);
  // Past index 1468 the frame is silent.
  EXPECT_EQ(audio[1469], 128);
}

TEST(LtcFrameWriterTest, AdvanceCarriesIntoMinutesAndHours) {
  struct Case {
    TimecodeDigits from, to;
  } cases[] = {
      {{0, 0, 59, 29}, {0, 1, 0, 0}},
      {{0, 59, 59, 29}, {1, 0, 0, 0}},
      {{22, 59, 59, 29}, {23, 0, 0, 0}},
      {{23, 59, 59, 29}, {0, 0, 0, 0}},
      {{5, 6, 7, 8}, {5, 6, 7, 9}},
  };
  for (const Case& c : cases) {
    TimecodeDigits d = c.from;
    AdvanceGeneratorFrame(d);
    EXPECT_EQ(d, c.to);
  }
}

}  // namespace
}  // namespace qzt
