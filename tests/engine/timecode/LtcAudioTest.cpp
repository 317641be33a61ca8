// The hand-over between the audio thread and the engine cycle, driven from one thread: the
// capture ring gives whole 50 ms blocks only, the playback plays queued frames in order and
// hands each finished buffer back once.
#include "engine/timecode/LtcAudio.h"

#include <gtest/gtest.h>

#include <vector>

namespace qzt {
namespace {

TEST(LtcCaptureRingTest, GivesWholeBlocksAndDropsWhatDoesNotFit) {
  LtcCaptureRing ring;
  std::vector<float> in(kCaptureBlock + 100, 0.5f);
  std::vector<uint8_t> out(kCaptureRingSize);
  ring.Capture(in.data(), in.size());
  EXPECT_EQ(ring.TakeBlocks(out.data()), 0u);  // not capturing yet
  ring.SetCapturing(true);
  ring.Capture(in.data(), 100);
  EXPECT_EQ(ring.TakeBlocks(out.data()), 0u);  // less than a block
  ring.Capture(in.data(), in.size());
  ASSERT_EQ(ring.TakeBlocks(out.data()), kCaptureBlock);
  EXPECT_EQ(out[0], 192);  // 0.5 -> 128 + 64
  // The rest stays for the next block; a full ring drops the newest samples.
  std::vector<float> lots(kCaptureRingSize, -1.0f);
  ring.Capture(lots.data(), lots.size());
  EXPECT_EQ(ring.Overruns(), 200u);
  ASSERT_EQ(ring.TakeBlocks(out.data()), kCaptureRingSize);
  EXPECT_EQ(out[0], 192);
  EXPECT_EQ(out[200], 0);
  // Starting again drops what was captured meanwhile.
  ring.Capture(in.data(), in.size());
  ring.SetCapturing(true);
  EXPECT_EQ(ring.TakeBlocks(out.data()), 0u);
}

TEST(LtcPlaybackTest, PlaysQueuedFramesAndReturnsEachFinishedBufferOnce) {
  LtcPlayback playback;
  std::vector<float> out(3000, 9.0f);
  playback.Render(out.data(), 100, 1);
  EXPECT_EQ(out[0], 0.0f);  // nothing queued: silence
  playback.Start();         // four silent buffers queued
  std::vector<int> finished;
  playback.Render(out.data(), 2 * kLtcFrameSamples + 10, 1);
  for (int i = playback.TakeFinished(); i >= 0; i = playback.TakeFinished()) finished.push_back(i);
  EXPECT_EQ(finished, (std::vector<int>{0, 1}));
  // A refilled buffer plays after the two still queued, on every channel.
  std::fill(playback.Buffer(0), playback.Buffer(0) + kLtcFrameSamples, uint8_t{255});
  playback.Queue(0);
  std::vector<float> stereo(2 * 3 * kLtcFrameSamples);
  playback.Render(stereo.data(), 3 * kLtcFrameSamples, 2);
  EXPECT_EQ(stereo[2 * (2 * kLtcFrameSamples - 10)], 255 / 128.0f - 1.0f);
  EXPECT_EQ(stereo[2 * (2 * kLtcFrameSamples - 10) + 1], 255 / 128.0f - 1.0f);
  EXPECT_EQ(stereo[2 * (2 * kLtcFrameSamples - 11)], 0.0f);
  playback.Stop();
  EXPECT_EQ(playback.TakeFinished(), -1);
  playback.Render(out.data(), 100, 1);
  EXPECT_EQ(out[50], 0.0f);
}

}  // namespace
}  // namespace qzt
